// qvhost: loads a VST 3 bundle as a DAW does and renders audio files
// through it, describes it, checks it, and draws what it does to a tone.
#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>

#include "host/commands.h"
#include "generated/qv_version.h"

namespace {

// One subcommand: its options filled in by the parser, then run.
using Command = std::pair<CLI::App*, std::function<int()>>;

Command addInfo(CLI::App& app, std::string& bundle)
{
    CLI::App* info = app.add_subcommand("info", "show the factory, classes, buses, parameters, latency and tail");
    info->add_option("BUNDLE", bundle, "the .vst3 bundle folder")->required();
    return {info, [&bundle] { return qvhost::runInfo(bundle, std::cout, std::cerr); }};
}

#if QV_HOST_AUDIO_FILES
Command addRender(CLI::App& app, qvhost::RenderOptions& render)
{
    CLI::App* command = app.add_subcommand("render", "render an audio file through the plug-in");
    command->add_option("BUNDLE", render.bundle, "the .vst3 bundle folder")->required();
    command->add_option("IN", render.input, "input audio file (WAV, AIFF, FLAC; PCM or float)")->required();
    command->add_option("OUT", render.output, "output file, written as 32-bit float WAV")->required();
    command->add_option("--set", render.settings, "NAME=VALUE in the parameter's unit, e.g. Rate=5")->take_all();
    command->add_option("--automation", render.automation,
                        "automation file: lines of TIME PARAMETER VALUE (see README)");
    command->add_option("--block", render.block, "samples per process call (default 1024)");
    command->add_option("--state-in", render.stateIn, "load this plug-in state before rendering");
    command->add_option("--state-out", render.stateOut, "save the plug-in state after rendering");
    command->add_option("--channel", render.channel, "use only this input channel (from 1)");
    command->add_flag("--quiet", render.quiet, "print nothing on success");
    return {command, [&render] { return qvhost::runRender(render, std::cout, std::cerr); }};
}

Command addGenerate(CLI::App& app, qvhost::GenerateOptions& generate)
{
    CLI::App* command = app.add_subcommand("generate", "write a short test tune as a 32-bit float WAV");
    command->add_option("OUT", generate.output, "the WAV file to write")->required();
    command->add_option("--seconds", generate.seconds, "length (default 4.5)");
    command->add_option("--rate", generate.rate, "sample rate (default 48000)");
    return {command, [&generate] { return qvhost::runGenerate(generate, std::cout, std::cerr); }};
}
#endif

Command addModuleInfo(CLI::App& app, qvhost::ModuleInfoOptions& moduleInfo)
{
    CLI::App* command =
        app.add_subcommand("moduleinfo", "write the bundle's moduleinfo.json from what its factory reports");
    command->add_option("BUNDLE", moduleInfo.bundle, "the .vst3 bundle folder")->required();
    command->add_option("-o,--output", moduleInfo.output, "the file to write (default: standard output)");
    command->add_option("--module-version", moduleInfo.version, "the module's version (default: its classes' version)");
    return {command, [&moduleInfo] { return qvhost::runModuleInfo(moduleInfo, std::cout, std::cerr); }};
}

Command addCheck(CLI::App& app, qvhost::CheckOptions& check, bool& noFork)
{
    CLI::App* command = app.add_subcommand("check", "run the named conformance checks");
    command->add_option("BUNDLE", check.bundle, "the .vst3 bundle folder");
    command->add_option("--only", check.only, "run only these checks (repeatable)");
    command->add_flag("--list", check.list, "list the checks and what each one tests");
    command->add_flag("--no-fork", noFork, "run the checks in this process (for debuggers)");
    return {command, [&check, &noFork] {
                if (check.bundle.empty() && !check.list) {
                    std::cerr << "qvhost check: error: BUNDLE is required\n";
                    return 1;
                }
                check.isolate = !noFork;
                return qvhost::runCheck(check, std::cout, std::cerr);
            }};
}

Command addPlot(CLI::App& app, qvhost::PlotOptions& plot)
{
    CLI::App* command = app.add_subcommand("plot", "draw the pitch deviation of a 1 kHz tone as SVG");
    command->add_option("BUNDLE", plot.bundle, "the .vst3 bundle folder")->required();
    command->add_option("--set", plot.settings, "NAME=VALUE in the parameter's unit, e.g. Amount=1")->take_all();
    command->add_option("-o,--output", plot.output, "the SVG file to write")->required();
    command->add_option("--seconds", plot.seconds, "length of the tone (default 2)");
    command->add_option("--rate", plot.rate, "sample rate (default 48000)");
    command->add_option("--block", plot.block, "samples per process call (default 1024)");
    return {command, [&plot] { return qvhost::runPlot(plot, std::cout, std::cerr); }};
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"qvhost: a command-line VST 3 host for audio files, checks and pitch plots"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "qvhost " QV_VERSION_TEXT, "print qvhost's version and exit");

    std::string infoBundle;
    qvhost::CheckOptions check;
    bool noFork = false;
    qvhost::PlotOptions plot;
    qvhost::ModuleInfoOptions moduleInfo;
    std::vector<Command> commands{addInfo(app, infoBundle)};
#if QV_HOST_AUDIO_FILES
    qvhost::RenderOptions render;
    qvhost::GenerateOptions generate;
    commands.push_back(addRender(app, render));
    commands.push_back(addGenerate(app, generate));
#endif
    commands.push_back(addModuleInfo(app, moduleInfo));
    commands.push_back(addCheck(app, check, noFork));
    commands.push_back(addPlot(app, plot));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    for (const auto& [command, run] : commands)
        if (*command) return run();
    return 1;
}
