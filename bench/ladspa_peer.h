// A LADSPA effect loaded with dlopen and run through its descriptor, as a
// reference for the engine's speed.
#pragma once

#include <cstddef>
#include <vector>

// The vibrato both benchmarks run beside ours.
inline constexpr const char* peer_vibrato_library = "/usr/lib/ladspa/tap_vibrato.so";
inline constexpr const char* peer_vibrato_label = "tap_vibrato";

struct _LADSPA_Descriptor;

struct ladspa_control {
    const char* port_name;  // exact name of an input control port
    float value;
};

// The peer's controls for a Rate (Hz) and an Amount (semitones) of ours:
// depth 10 %, or 0 at Amount 0; the dry signal off, as ours outputs only the
// delayed one.
inline std::vector<ladspa_control> peer_vibrato_controls(float rate, float amount)
{
    return {{"Frequency [Hz]", rate},
            {"Depth [%]", amount == 0.0f ? 0.0f : 10.0f},
            {"Dry Level [dB]", -90.0f},
            {"Wet Level [dB]", 0.0f}};
}

class ladspa_peer {
public:
    // Loads `label` from `library`; ok() says whether it worked.
    ladspa_peer(const char* library, const char* label);
    ~ladspa_peer();
    ladspa_peer(const ladspa_peer&) = delete;
    ladspa_peer& operator=(const ladspa_peer&) = delete;

    bool ok() const { return descriptor_ != nullptr; }

    // A new activated instance at `fs` with these controls; returns its number.
    std::size_t add_instance(float fs, const std::vector<ladspa_control>& controls);
    // New values for the controls of an instance, taken up by its next run.
    void set_controls(std::size_t instance, const std::vector<ladspa_control>& controls);
    // Connects the audio ports to the block and runs one instance over it.
    void run(std::size_t instance, const float* in, float* out, std::size_t n);

private:
    struct instance {
        void* handle;
        std::vector<float> controls;  // one cell per port, so each port has a place to live
    };
    void* library_ = nullptr;
    const _LADSPA_Descriptor* descriptor_ = nullptr;
    unsigned long in_port_ = 0;
    unsigned long out_port_ = 0;
    std::vector<instance> instances_;
};
