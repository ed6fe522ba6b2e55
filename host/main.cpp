// qvhost: loads a VST 3 bundle as a DAW does and renders audio files
// through it, describes it, checks it, and draws what it does to a tone.
#include <CLI/CLI.hpp>

#include <iostream>

#include "host/commands.h"
#include "qv_version.h"

int main(int argc, char** argv)
{
    CLI::App app{"qvhost: a command-line VST 3 host for audio files, checks and pitch plots"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "qvhost " QV_VERSION_TEXT, "print qvhost's version and exit");

    std::string infoBundle;
    CLI::App* info = app.add_subcommand("info", "show the factory, classes, buses, parameters, latency and tail");
    info->add_option("BUNDLE", infoBundle, "the .vst3 bundle folder")->required();

#if QV_HOST_AUDIO_FILES
    qvhost::RenderOptions render;
    CLI::App* renderCommand = app.add_subcommand("render", "render an audio file through the plug-in");
    renderCommand->add_option("BUNDLE", render.bundle, "the .vst3 bundle folder")->required();
    renderCommand->add_option("IN", render.input, "input audio file (WAV, AIFF, FLAC; PCM or float)")->required();
    renderCommand->add_option("OUT", render.output, "output file, written as 32-bit float WAV")->required();
    renderCommand->add_option("--set", render.settings, "NAME=VALUE in the parameter's unit, e.g. Rate=5")->take_all();
    renderCommand->add_option("--automation", render.automation,
                              "automation file: lines of TIME PARAMETER VALUE (see README)");
    renderCommand->add_option("--block", render.block, "samples per process call (default 1024)");
    renderCommand->add_option("--state-in", render.stateIn, "load this plug-in state before rendering");
    renderCommand->add_option("--state-out", render.stateOut, "save the plug-in state after rendering");
    renderCommand->add_option("--channel", render.channel, "use only this input channel (from 1)");
    renderCommand->add_flag("--quiet", render.quiet, "print nothing on success");

    qvhost::GenerateOptions generate;
    CLI::App* generateCommand = app.add_subcommand("generate", "write a short test tune as a 32-bit float WAV");
    generateCommand->add_option("OUT", generate.output, "the WAV file to write")->required();
    generateCommand->add_option("--seconds", generate.seconds, "length (default 4.5)");
    generateCommand->add_option("--rate", generate.rate, "sample rate (default 48000)");
#endif

    qvhost::ModuleInfoOptions moduleInfo;
    CLI::App* moduleInfoCommand =
        app.add_subcommand("moduleinfo", "write the bundle's moduleinfo.json from what its factory reports");
    moduleInfoCommand->add_option("BUNDLE", moduleInfo.bundle, "the .vst3 bundle folder")->required();
    moduleInfoCommand->add_option("-o,--output", moduleInfo.output, "the file to write (default: standard output)");
    moduleInfoCommand->add_option("--module-version", moduleInfo.version,
                                  "the module's version (default: its classes' version)");

    qvhost::CheckOptions check;
    bool noFork = false;
    CLI::App* checkCommand = app.add_subcommand("check", "run the named conformance checks");
    checkCommand->add_option("BUNDLE", check.bundle, "the .vst3 bundle folder");
    checkCommand->add_option("--only", check.only, "run only these checks (repeatable)");
    checkCommand->add_flag("--list", check.list, "list the checks and what each one tests");
    checkCommand->add_flag("--no-fork", noFork, "run the checks in this process (for debuggers)");

    qvhost::PlotOptions plot;
    CLI::App* plotCommand = app.add_subcommand("plot", "draw the pitch deviation of a 1 kHz tone as SVG");
    plotCommand->add_option("BUNDLE", plot.bundle, "the .vst3 bundle folder")->required();
    plotCommand->add_option("--set", plot.settings, "NAME=VALUE in the parameter's unit, e.g. Amount=1")->take_all();
    plotCommand->add_option("-o,--output", plot.output, "the SVG file to write")->required();
    plotCommand->add_option("--seconds", plot.seconds, "length of the tone (default 2)");
    plotCommand->add_option("--rate", plot.rate, "sample rate (default 48000)");
    plotCommand->add_option("--block", plot.block, "samples per process call (default 1024)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }

    if (*info) return qvhost::runInfo(infoBundle, std::cout, std::cerr);
    if (*moduleInfoCommand) return qvhost::runModuleInfo(moduleInfo, std::cout, std::cerr);
#if QV_HOST_AUDIO_FILES
    if (*renderCommand) return qvhost::runRender(render, std::cout, std::cerr);
    if (*generateCommand) return qvhost::runGenerate(generate, std::cout, std::cerr);
#endif
    if (*checkCommand) {
        if (check.bundle.empty() && !check.list) {
            std::cerr << "qvhost check: error: BUNDLE is required\n";
            return 1;
        }
        check.isolate = !noFork;
        return qvhost::runCheck(check, std::cout, std::cerr);
    }
    return qvhost::runPlot(plot, std::cout, std::cerr);
}
