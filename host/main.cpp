// qvhost: loads a VST 3 bundle as a DAW does and renders audio files
// through it, describes it, checks it, and draws what it does to a tone.
#include <CLI/CLI.hpp>

#include <charconv>
#include <exception>
#include <functional>
#include <iostream>
#include <new>
#include <string_view>

#include "host/commands/command_support.h"
#include "host/commands/commands.h"
#include "generated/qv_version.h"
#include "host/commands/exit_codes.h"
#include "host/text/message_text.h"
#include "host/commands/render_batch.h"

// render and generate read and write audio files through libsndfile; a
// test builds qvhost as if it had none, to see what it says then.
#if QV_HOST_AUDIO_FILES && !QV_HOST_WITHOUT_AUDIO_FILES
#define QV_HOST_RENDERS 1
#else
// render and generate are then left out of the parser, and kAbsentCommands lists them instead, so
// that the help and checkCommandWords can say why they are missing.
#define QV_HOST_RENDERS 0
#endif

namespace {

constexpr const char* kExitCodes =
    "Exit codes: 0 success, 1 failure (a file, the plug-in, a value it refuses), 2 usage error (an unknown "
    "option, a missing argument, or a value of the wrong form or range).";

// A whole number from `low` to `high`, checked as text before CLI11 converts
// it (which takes an empty value for 0).
CLI::Validator wholeNumber(long long low, long long high)
{
    // Built once and captured by value, as are the limits, because CLI11 keeps the validator long
    // after this function has returned.
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            long long value = 0;
            const char* end = text.data() + text.size();
            // from_chars skips no white space, takes no leading plus and ignores the locale. It
            // stops at the first character that does not fit, so "12x" leaves `ptr` before the 'x'
            // and is refused, and a number too large for long long shows in `ec`. Only then is the
            // range compared.
            const auto [ptr, ec] = std::from_chars(text.data(), end, value);
            if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high)
                return "expected a whole number from " + range + ", found " + qvhost::quotedValue(text);
            // To CLI11 an empty string means that the value is accepted; other text becomes the
            // error.
            return {};
        },
        "");
}

// A number with an optional fraction, as the option takes it.
CLI::Validator decimalNumber()
{
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0;
            const char* end = text.data() + text.size();
            // Checks the form only: "4.5" passes and "4.5s" does not. No range is applied, so a
            // negative length also gets past the parser and is left to the command.
            const auto [ptr, ec] = std::from_chars(text.data(), end, value);
            if (text.empty() || ec != std::errc() || ptr != end)
                return "expected a number, found " + qvhost::quotedValue(text);
            return {};
        },
        "");
}

// One subcommand: its options filled in by the parser, then run.
using Command = std::pair<CLI::App*, std::function<int()>>;

constexpr const char* kClassHelp =
    "the audio class to use, by name or class identifier (needed when the module "
    "offers several)";

// --timeout: how long one plug-in call may take before it is taken to hang.
void addTimeout(CLI::App& command, int& seconds)
{
    // CLI11 keeps a reference to `seconds` and writes to it during the parse, so it must be a
    // field that outlives the parser, here one in main's option structs.
    command
        .add_option("--timeout", seconds,
                    "seconds one plug-in call may take before the plug-in is taken to hang (default " +
                        std::to_string(qvhost::kCallTimeoutSeconds) + ")")
        ->check(wholeNumber(1, 86400));
}

// Like the other add functions, this ties each option to a field of a struct owned by main and
// returns the command with the call that runs it. Both the parser and the lambda hold references
// to that struct, so it must stay alive and in place until the command has run.
Command addInfo(CLI::App& app, qvhost::InfoOptions& info)
{
    CLI::App* command = app.add_subcommand("info", "show the factory, classes, buses, parameters, latency and tail");
    command->add_option("BUNDLE", info.bundle, "the .vst3 bundle folder")->required();
    command->add_option("--class", info.className, "describe only this audio class (name or class identifier)");
    command->add_flag("--json", info.json, "print JSON instead of text");
    addTimeout(*command, info.timeout);
    return {command, [&info] { return qvhost::runInfo(info, std::cout, std::cerr); }};
}

#if QV_HOST_RENDERS
// FILES means two things: an input and an output, or a list of inputs when --output-dir is given.
// The parser cannot tell which while it reads, so it collects them all in `inputs` and the
// returned function sorts them out afterwards.
Command addRender(CLI::App& app, qvhost::RenderOptions& render)
{
    CLI::App* command = app.add_subcommand("render", "render an audio file through the plug-in, or many into a folder");
    command->add_option("BUNDLE", render.bundle, "the .vst3 bundle folder")->required();
    command
        ->add_option("FILES", render.inputs,
                     "IN OUT: input audio file (any type libsndfile reads) and output file, whose extension "
                     "(wav, flac, aiff, ogg, ...) sets its type; with --output-dir: the input files")
        ->required();
    command->add_option("--output-dir", render.outputDir,
                        "render every input into this folder, under its own name, several at once");
    command
        ->add_option("--jobs", render.jobs,
                     "renders at once with --output-dir (default: one per processor, up to " +
                         std::to_string(qvhost::kMaxRenderJobs) + ")")
        ->check(wholeNumber(1, qvhost::kMaxRenderJobs));
    command->add_option("--class", render.className, kClassHelp);
    // take_all gathers the values of repeated --set options into one list.
    command
        ->add_option("--set", render.settings,
                     "NAME=VALUE in the parameter's unit or one of its value texts, e.g. Rate=5, Bypass=On")
        ->take_all();
    command->add_option("--automation", render.automation,
                        "automation file: lines of TIME PARAMETER VALUE (see README)");
    command->add_option("--block", render.block, "samples per process call (default 1024)")
        ->check(wholeNumber(1, 1 << 20));
    command->add_option("--tail", render.tail,
                        "render on past the input's end: SECONDS, or auto (the plug-in's reported tail, else until "
                        "the output has stayed below -120 dBFS for half a second, at most 30 s)");
    command->add_option("--format", render.format, "output type instead of the extension's: wav, flac, aiff, ogg, ...");
    command->add_option("--bits", render.bits, "output samples: 8, 16, 24, 32 (integer), float or double");
    command->add_option("--state-in", render.stateIn, "load this plug-in state (raw bytes) before rendering");
    command->add_option("--preset", render.preset, "apply this .vstpreset to processor and controller first");
    command->add_option("--state-out", render.stateOut, "save the plug-in state after rendering");
    // Counted from 1, so 0 is refused here as a usage error.
    command->add_option("--channel", render.channel, "use only this input channel (from 1), for every plug-in input")
        ->check(wholeNumber(1, 1 << 16));
    command->add_flag("--quiet", render.quiet, "print nothing on success");
    command->add_flag("--json", render.json, "print a JSON summary");
    return {command, [&render] {
                // Without a folder there must be exactly two names. One alone most likely lacks
                // its output and gets a message of its own; three or more suggest that several
                // renders were meant. None at all cannot occur, as FILES is required.
                if (render.outputDir.empty()) {
                    if (render.inputs.size() == 1)
                        return qvhost::reportUsageError(std::cerr, "render",
                                                        "OUT is required (or --output-dir DIR for the outputs)");
                    if (render.inputs.size() != 2)
                        return qvhost::reportUsageError(
                            std::cerr, "render", "expected IN OUT; give --output-dir DIR to render several files");
                    // "render B in.wav out.wav" ends with input "in.wav", output "out.wav" and an
                    // empty list. Clearing `inputs` leaves names in it only when there is an
                    // output folder, so runRender gets one form or the other, not a mix.
                    render.input = render.inputs[0];
                    render.output = render.inputs[1];
                    render.inputs.clear();
                }
                return qvhost::runRender(render, std::cout, std::cerr);
            }};
}

Command addGenerate(CLI::App& app, qvhost::GenerateOptions& generate)
{
    CLI::App* command = app.add_subcommand("generate", "write a short test tune as a 32-bit float WAV");
    command->add_option("OUT", generate.output, "the WAV file to write")->required();
    // decimalNumber looks only at the form, while the rate below is also held to its range.
    command->add_option("--seconds", generate.seconds, "length (default 4.5)")->check(decimalNumber());
    command->add_option("--rate", generate.rate, "sample rate (default 48000)")->check(wholeNumber(8000, 384000));
    return {command, [&generate] { return qvhost::runGenerate(generate, std::cout, std::cerr); }};
}
#endif

// "render", or "preset save" for a command below another.
std::string commandName(const CLI::App* command)
{
    std::string name = command->get_name();
    // The top-level app is the only one without a parent, and the loop stops before it so that
    // "qvhost" stays out of the name. For "save" the first step up finds "preset" and gives
    // "preset save"; the next is the app itself, and the loop ends.
    for (const CLI::App* up = command->get_parent(); up != nullptr && up->get_parent() != nullptr;
         up = up->get_parent())
        name = up->get_name() + " " + name;
    return name;
}

// "preset save" and "preset show", one command each.
std::vector<Command> addPreset(CLI::App& app, qvhost::PresetSaveOptions& save, qvhost::PresetShowOptions& show)
{
    CLI::App* preset = app.add_subcommand("preset", "save and show .vstpreset files");
    // "preset" does nothing by itself; exactly one of its subcommands must follow.
    preset->require_subcommand(1);
    CLI::App* s = preset->add_subcommand("save", "write the plug-in's state as a .vstpreset file");
    s->add_option("BUNDLE", save.bundle, "the .vstpreset's plug-in: the .vst3 bundle folder")->required();
    s->add_option("OUT", save.output, "the .vstpreset file to write")->required();
    s->add_option("--class", save.className, kClassHelp);
    s->add_option("--set", save.settings, "NAME=VALUE in the parameter's unit, e.g. Rate=5")->take_all();
    s->add_option("--state-in", save.stateIn, "start from this plug-in state (raw bytes)");
    s->add_option("--name", save.name, "the preset's name (default: OUT's file name)");
    CLI::App* w = preset->add_subcommand("show", "print a .vstpreset's header, chunks and meta information");
    w->add_option("FILE", show.file, "the .vstpreset file")->required();
    // Not required: without a bundle the file is shown on its own.
    w->add_option("BUNDLE", show.bundle, "also load it into this plug-in and print the parameter values");
    w->add_option("--class", show.className, kClassHelp);
    // Only the two subcommands are returned. "preset" also counts as parsed when one of them is
    // used, but it has no function to run and so stays out of main's list.
    return {{s, [&save] { return qvhost::runPresetSave(save, std::cout, std::cerr); }},
            {w, [&show] { return qvhost::runPresetShow(show, std::cout, std::cerr); }}};
}

Command addModuleInfo(CLI::App& app, qvhost::ModuleInfoOptions& moduleInfo)
{
    CLI::App* command =
        app.add_subcommand("moduleinfo", "write the bundle's moduleinfo.json from what its factory reports");
    command->add_option("BUNDLE", moduleInfo.bundle, "the .vst3 bundle folder")->required();
    command->add_option("-o,--output", moduleInfo.output, "the file to write (default: standard output)");
    command->add_option("--module-version", moduleInfo.version, "the module's version (default: its classes' version)");
    return {command, [&moduleInfo] { return qvhost::runModuleInfo(moduleInfo, std::cout, std::cerr); }};
}

// The option is worded as a refusal, so it is read into a flag of its own and turned round into
// `isolate` just before the run. `noFork` is held by reference and must live as long as the
// options.
Command addCheck(CLI::App& app, qvhost::CheckOptions& check, bool& noFork)
{
    CLI::App* command = app.add_subcommand("check", "run the named conformance checks");
    // Not marked as required, since --list works without a bundle; the returned function asks for
    // one in the other cases.
    command->add_option("BUNDLE", check.bundle, "the .vst3 bundle folder");
    command->add_option("--class", check.className, kClassHelp);
    command->add_option("--only", check.only, "run only these checks (repeatable)");
    command->add_flag("--strict", check.strict, "fail on warnings (recommended checks that fail) too");
    command->add_flag("--json", check.json, "print JSON: each check's name, result, level and message");
    command->add_flag("--list", check.list,
                      "list the checks, whether each is required or recommended, and what it tests");
    command->add_flag("--no-fork", noFork, "run the checks in this process (for debuggers)");
    addTimeout(*command, check.timeout);
    return {command, [&check, &noFork] {
                if (check.bundle.empty() && !check.list)
                    return qvhost::reportUsageError(std::cerr, "check", "BUNDLE is required (or give --list)");
                // Set on each run, so the value that `isolate` had before does not matter.
                check.isolate = !noFork;
                return qvhost::runCheck(check, std::cout, std::cerr);
            }};
}

Command addPlot(CLI::App& app, qvhost::PlotOptions& plot)
{
    CLI::App* command = app.add_subcommand("plot", "draw the pitch deviation of a 1 kHz tone as SVG");
    command->add_option("BUNDLE", plot.bundle, "the .vst3 bundle folder")->required();
    command->add_option("--class", plot.className, kClassHelp);
    command->add_option("--set", plot.settings, "NAME=VALUE in the parameter's unit, e.g. Amount=1")->take_all();
    // Required although it is written as an option: plot has no default place for its drawing.
    command->add_option("-o,--output", plot.output, "the SVG file to write")->required();
    command->add_option("--seconds", plot.seconds, "length of the tone (default 2)")->check(decimalNumber());
    command->add_option("--rate", plot.rate, "sample rate (default 48000)")->check(wholeNumber(8000, 384000));
    command->add_option("--block", plot.block, "samples per process call (default 1024)")
        ->check(wholeNumber(1, 1 << 20));
    return {command, [&plot] { return qvhost::runPlot(plot, std::cout, std::cerr); }};
}

// The commands (or subcommands) directly below `parent`, in the order added.
std::vector<std::string> commandNames(CLI::App& parent)
{
    std::vector<std::string> names;
    // The filter accepting all is needed: without one, get_subcommands gives only those the parser
    // has met, which before the parse is none.
    for (const CLI::App* sub : parent.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(sub->get_name());
    return names;
}

// Commands this qvhost was built without, and why.
struct AbsentCommand {
    const char* name;
    const char* reason;
};
#if QV_HOST_RENDERS
// An array cannot have zero elements, so a build that lacks nothing holds one entry with null
// names. Code that walks the array must skip it, as both loops do.
constexpr AbsentCommand kAbsentCommands[1] = {{nullptr, nullptr}};
#else
constexpr const char* kNoAudioFiles = "it was built without libsndfile, which reads and writes its audio files";
constexpr AbsentCommand kAbsentCommands[] = {{"render", kNoAudioFiles}, {"generate", kNoAudioFiles}};
#endif

// The command words of the command line, checked before the parser sees
// them, so that a missing or mistyped one is named with the real ones:
// -1 when they are fine (or only help or the version is asked for), else the
// exit code of the error reported.
int checkCommandWords(CLI::App& app, int argc, char** argv)
{
    // Walks down the tree of commands, one word a turn. For "preset save B OUT", "preset" moves to
    // that command and "save" to the one below it, which has no commands of its own, and the walk
    // ends with -1. Nothing is stored: the parser goes through the same words again.
    CLI::App* level = &app;
    std::string path;  // "" at the top, "preset" below it
    int i = 1;
    for (;;) {
        const std::vector<std::string> names = commandNames(*level);
        // The last command word has been passed; what follows are options and arguments, which are
        // left to the parser.
        if (names.empty()) return -1;
        const std::string kind = path.empty() ? "command" : "subcommand";
        const std::string list = "; the " + kind + "s are " + qvhost::joined(names);
        const std::string where = path.empty() ? "qvhost" : "qvhost " + path;
        // The bound must be tested before the argument is read. An empty argument begins with the
        // terminating zero, so it is not taken for an option and ends up as an unknown command.
        if (i < argc && argv[i][0] == '-') {
            // Help (and at the top the version) is the parser's to answer;
            // no other option comes before the command.
            const std::string_view option = argv[i];
            // --version exists only at the top, so "preset --version" is reported as an unknown
            // option.
            if (option == "-h" || option == "--help" || (path.empty() && option == "--version")) return -1;
            std::cerr << where << ": error: unknown option " << qvhost::printable(qvhost::quotedValue(option))
                      << " before the " << kind << list << "; run " << where << " --help for more\n";
            return qvhost::kExitUsage;
        }
        // Reached at the top by a bare "qvhost" and one level down by "qvhost preset". It must
        // come before the word is read from argv.
        if (i == argc) {
            std::cerr << where << ": error: no " << kind << " given" << list << "; run " << where
                      << " --help for more\n";
            return qvhost::kExitUsage;
        }
        const std::string word = argv[i];
        CLI::App* next = nullptr;
        // Only the exact name matches, with no abbreviations.
        for (CLI::App* sub : level->get_subcommands([](const CLI::App*) { return true; }))
            if (sub->get_name() == word) next = sub;
        if (next == nullptr) {
            // A command this build lacks is a correct word, so it gets its reason through
            // reportError instead of being listed as a usage error. The names are top-level ones,
            // hence the test for an empty path: "preset render" is simply unknown.
            for (const AbsentCommand& absent : kAbsentCommands)
                if (path.empty() && absent.name != nullptr && word == absent.name)
                    return qvhost::reportError(std::cerr, absent.name,
                                               word + " is not built into this qvhost: " + absent.reason);
            std::cerr << where << ": error: unknown " << kind << " " << qvhost::printable(qvhost::quotedValue(word))
                      << list << "; run " << where << " --help for more\n";
            return qvhost::kExitUsage;
        }
        // All three move together: the level to search, the words that name it in messages, and
        // the next argument.
        level = next;
        path = path.empty() ? word : path + " " + word;
        ++i;
    }
}

}  // namespace

// Sets up the commands, checks the command words, parses, then runs the one command that was
// given. The option structs are declared here because the parser and the run functions refer to
// them until the end; none may move into a narrower block. The order in which commands are added
// is the order in which messages list them.
int main(int argc, char** argv)
{
    CLI::App app{"qvhost: a command-line VST 3 host for audio files, checks and pitch plots"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "qvhost " QV_VERSION_TEXT, "print qvhost's version and exit");

    qvhost::InfoOptions info;
    qvhost::CheckOptions check;
    bool noFork = false;
    qvhost::PlotOptions plot;
    qvhost::ModuleInfoOptions moduleInfo;
    // Pairs each command that can run with its function. The App pointers belong to `app`, so the
    // list must not be used after it.
    std::vector<Command> commands{addInfo(app, info)};
#if QV_HOST_RENDERS
    qvhost::RenderOptions render;
    qvhost::GenerateOptions generate;
    commands.push_back(addRender(app, render));
#endif
    commands.push_back(addCheck(app, check, noFork));
    commands.push_back(addPlot(app, plot));
    qvhost::PresetSaveOptions presetSave;
    qvhost::PresetShowOptions presetShow;
    // The vector returned lives until the loop ends, so its entries can be moved out.
    for (Command& c : addPreset(app, presetSave, presetShow)) commands.push_back(std::move(c));
#if QV_HOST_RENDERS
    commands.push_back(addGenerate(app, generate));
#endif
    commands.push_back(addModuleInfo(app, moduleInfo));

    std::string footer = kExitCodes;
    // Goes through kAbsentCommands in either build; the null entry adds nothing to the footer.
    for (const AbsentCommand& absent : kAbsentCommands)
        if (absent.name != nullptr)
            footer += std::string("\n") + absent.name + " is not built into this qvhost: " + absent.reason + ".";
    app.footer(footer);
    // The exit codes are repeated under each runnable command, as its own help does not show the
    // footer of the app.
    for (const auto& [command, run] : commands) command->footer(kExitCodes);

    // Must come before the parse, so that a wrong command word gets the message that lists the
    // real ones. Only -1 lets the program go on; an exit code is never negative here.
    if (const int code = checkCommandWords(app, argc, argv); code >= 0) return code;
    try {
        // CLI11 reports requests for help and the version by throwing too, so the handler has to
        // tell them from real errors.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Exit code 0 also covers --version; app.exit prints the text asked for and returns the
        // code for main.
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        // Called without a filter, this gives the commands the parser had reached when it failed,
        // so the message can name the one concerned.
        const std::vector<CLI::App*> parsed = app.get_subcommands();
        // The parse failed before any command was taken, so the message can only point to the
        // general help.
        if (parsed.empty()) {
            std::cerr << "qvhost: error: " << qvhost::printable(e.what()) << "; the commands are "
                      << qvhost::joined(commandNames(app)) << "; run qvhost --help for more\n";
            return qvhost::kExitUsage;
        }
        // Follows the parsed commands to the innermost one: an error in the options of "preset
        // save" must send the user to "qvhost preset save --help", not to the help of "preset".
        const CLI::App* deepest = parsed.back();
        while (!deepest->get_subcommands().empty()) deepest = deepest->get_subcommands().back();
        const std::string name = commandName(deepest);
        return qvhost::reportUsageError(std::cerr, name.c_str(),
                                        std::string(e.what()) + "; run qvhost " + name + " --help for the options");
    }
    for (const auto& [command, run] : commands) {
        // An App converts to true once it has been parsed, which picks out the command that was
        // given.
        if (!*command) continue;
        const std::string name = commandName(command);
        // Nothing may end the tool with an uncaught exception.
        try {
            // Returning from inside the loop means that at most one command runs, and its result
            // is the exit code of the process.
            return run();
        } catch (const std::bad_alloc&) {
            // This handler must stay above the next one: bad_alloc derives from std::exception and
            // would be caught there with its less helpful text.
            return qvhost::reportError(std::cerr, name.c_str(), "out of memory");
        } catch (const std::exception& e) {
            return qvhost::reportError(std::cerr, name.c_str(), e.what());
        }
    }
    // Reached only when the parse succeeded without any command in the list having been parsed.
    return qvhost::kExitUsage;
}
