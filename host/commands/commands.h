// The subcommands of qvhost, each callable on its own (the tests and the
// benchmark call them without a shell). Each returns the process exit code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/session/plugin_call.h"

namespace qvhost {

struct InfoOptions {
    std::string bundle;
    std::string className;  // --class: one audio class; empty: every one
    bool json = false;
    int timeout = kCallTimeoutSeconds;  // seconds one plug-in call may take
};
int runInfo(const InfoOptions& options, std::ostream& out, std::ostream& err);

struct RenderOptions {
    std::string bundle;
    std::string className;  // --class NAME|CID
    std::string input;
    std::string output;
    std::vector<std::string> inputs;  // with --output-dir: every input
    std::string outputDir;
    int jobs = 0;                       // renders at once with --output-dir; 0: one per processor
    std::string tail;                   // --tail SECONDS or "auto"; empty: none
    std::string format;                 // --format: the output's type, else from its extension
    std::string bits;                   // --bits 8|16|24|32|float
    std::vector<std::string> settings;  // NAME=VALUE, plain units
    std::string automation;             // automation file, or empty
    int block = 1024;
    std::string stateIn;
    std::string preset;  // a .vstpreset applied before rendering, or empty
    std::string stateOut;
    int channel = 0;  // input channel to use, from 1; 0: all of them
    bool quiet = false;
    bool json = false;
};
int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err);

struct CheckOptions {
    std::string bundle;
    std::string className;
    bool strict = false;  // warnings fail the run too
    bool json = false;
    std::vector<std::string> only;
    bool list = false;
    bool isolate = true;
    int timeout = kCallTimeoutSeconds;  // seconds one plug-in call may take
};
int runCheck(const CheckOptions& options, std::ostream& out, std::ostream& err);

struct PlotOptions {
    std::string bundle;
    std::string className;
    std::vector<std::string> settings;
    std::string output;
    double seconds = 2.0;
    int rate = 48000;
    int block = 1024;
};
int runPlot(const PlotOptions& options, std::ostream& out, std::ostream& err);

struct GenerateOptions {
    std::string output;
    double seconds = 4.5;
    int rate = 48000;
};
int runGenerate(const GenerateOptions& options, std::ostream& out, std::ostream& err);

struct PresetSaveOptions {
    std::string bundle;
    std::string className;  // --class NAME|CID
    std::string output;
    std::vector<std::string> settings;  // NAME=VALUE, plain units
    std::string stateIn;                // a raw state loaded first, or empty
    std::string name;                   // empty: the output's file name without extension
};
int runPresetSave(const PresetSaveOptions& options, std::ostream& out, std::ostream& err);

struct PresetShowOptions {
    std::string file;
    std::string bundle;     // empty: the file alone
    std::string className;  // --class NAME|CID
};
int runPresetShow(const PresetShowOptions& options, std::ostream& out, std::ostream& err);

struct ModuleInfoOptions {
    std::string bundle;
    std::string output;   // file to write; empty: standard output
    std::string version;  // the module's version; empty: its classes' version
};
int runModuleInfo(const ModuleInfoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qvhost
