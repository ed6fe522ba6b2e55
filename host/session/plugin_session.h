// One plug-in instance as a DAW holds it: the audio processor component of
// one audio module class, the edit controller that it names,
// the buses set up and the processor activated. Every step it took is undone
// in the right order by close().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "abi/vst3_abi.h"
#include "host/session/plugin_class.h"

namespace qvhost {

// The most a plug-in may report; more is refused by name before anything is
// sized by it.
inline constexpr Steinberg_int32 kMaxBuses = 1024;          // of each kind and direction
inline constexpr Steinberg_int32 kMaxChannels = 1024;       // of a main bus
inline constexpr Steinberg_int32 kMaxParameters = 1 << 20;  // of the controller

class PluginSession {
public:
    PluginSession() = default;
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;
    ~PluginSession() { close(); }

    // create() then start(): a processor and controller ready for prepare().
    bool open(const PluginClass& plugin);

    // Creates processor and controller, uninitialized. False with error().
    bool create(const PluginClass& plugin);
    // initialize(), attachController(), setupBuses() and the parameter count checked.
    bool start();
    // Initializes the controller, gives it the handler and the processor's state.
    bool attachController();

    // Sets up processing and activates: false with error() when refused.
    bool prepare(double sampleRate, std::int32_t maxBlock, std::int32_t processMode = Steinberg_Vst_kOffline);
    // Stops processing and deactivates.
    void unprepare();
    // Undoes every step taken, in reverse order, and releases the objects.
    void close();

    // One block through the main buses; `changes` may be null.
    Steinberg_tresult process(float* const* inputs, float* const* outputs, std::int32_t samples,
                              Steinberg_Vst_IParameterChanges* changes = nullptr,
                              std::int32_t processMode = Steinberg_Vst_kOffline);

    // The processor's state (getState), or nothing when it refuses.
    std::optional<std::vector<unsigned char>> saveState();
    // A state given to the processor (setState) and then to the controller
    // (setComponentState), as a DAW restores a project.
    bool loadState(const std::vector<unsigned char>& bytes);
    // The controller takes up the processor's current state.
    bool syncController();

    // Single steps for the lifecycle checks; the session keeps track of
    // them so that close() undoes what they did.
    Steinberg_tresult initialize();
    Steinberg_tresult terminate();
    Steinberg_tresult setActive(bool state);
    Steinberg_tresult setupProcessing(double sampleRate, std::int32_t maxBlock, std::int32_t processMode);
    bool setupBuses();

    Steinberg_Vst_IComponent* component() const { return component_; }
    Steinberg_Vst_IAudioProcessor* processor() const { return processor_; }
    Steinberg_Vst_IEditController* controller() const { return controller_; }
    const std::string& className() const { return className_; }
    std::int32_t inputChannels() const { return inputChannels_; }
    std::int32_t outputChannels() const { return outputChannels_; }
    const std::string& error() const { return error_; }

private:
    bool fail(std::string message);
    bool countsInRange();
    bool channelsOutOfRange(const char* direction, const Steinberg_Vst_BusInfo& bus);
    bool parameterCountInRange();

    Steinberg_Vst_IComponent* component_ = nullptr;
    Steinberg_Vst_IAudioProcessor* processor_ = nullptr;
    Steinberg_Vst_IEditController* controller_ = nullptr;
    bool controllerIsComponent_ = false;  // a single-object plug-in
    bool initialized_ = false;
    bool controllerInitialized_ = false;
    bool active_ = false;
    bool processing_ = false;
    std::int32_t inputChannels_ = 0;
    std::int32_t outputChannels_ = 0;
    std::string className_;
    std::string error_;
};

}  // namespace qvhost
