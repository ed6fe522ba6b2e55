// The subcommands of qvhost, each callable on its own (the tests and the
// benchmark call them without a shell). Each returns the process exit code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qvhost {

int runInfo(const std::string& bundle, std::ostream& out, std::ostream& err);

struct RenderOptions {
    std::string bundle;
    std::string input;
    std::string output;
    std::vector<std::string> settings;  // NAME=VALUE, plain units
    std::string automation;             // automation file, or empty
    int block = 1024;
    std::string stateIn;
    std::string stateOut;
    int channel = 0;  // input channel to use, from 1; 0: all of them
    bool quiet = false;
};
int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err);

struct CheckOptions {
    std::string bundle;
    std::vector<std::string> only;
    bool list = false;
    bool isolate = true;
};
int runCheck(const CheckOptions& options, std::ostream& out, std::ostream& err);

struct PlotOptions {
    std::string bundle;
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

struct ModuleInfoOptions {
    std::string bundle;
    std::string output;   // file to write; empty: standard output
    std::string version;  // the module's version; empty: its classes' version
};
int runModuleInfo(const ModuleInfoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qvhost
