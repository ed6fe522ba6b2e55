/*
 * Takes one plug-in instance through its life: create() obtains the processor and controller,
 * start() initializes them and sets up the buses, prepare() activates, process() runs blocks and
 * close() takes it all down. Each step records its success in a flag or pointer, and the teardown
 * reads those, so it can start from a session that stopped halfway. Steps that return bool leave
 * their message through fail(), while the single steps hand back the plug-in's own result code.
 * State passes between processor and controller as bytes in a MemoryStream. Calls into the plug-in
 * run under a PluginCall mark that names them.
 */
#include "host/session/plugin_session.h"

#include <algorithm>

#include "host/session/table_slots.h"
#include "host/session/host_context.h"
#include "host/session/memory_stream.h"
#include "host/session/plugin_call.h"
#include "host/text/message_text.h"
#include "host/text/result_text.h"
#include "host/text/utf16.h"

namespace qvhost {

namespace {

// Takes the pointer by reference and nulls it, so a second close() finds nothing left to release.
template <class Interface>
void release(Interface*& object)
{
    PluginCall call("release");
    if (object != nullptr) object->lpVtbl->release(object);
    object = nullptr;
}

const char* busKind(Steinberg_Vst_MediaType media, Steinberg_Vst_BusDirection direction)
{
    if (media == Steinberg_Vst_kAudio) return direction == Steinberg_Vst_kInput ? "audio input" : "audio output";
    return direction == Steinberg_Vst_kInput ? "event input" : "event output";
}

}  // namespace

// Returns false so that a caller can write `return fail(...)`. The message is not cleared by a
// later success, so error() means something only right after a step returned false.
bool PluginSession::fail(std::string message)
{
    error_ = std::move(message);
    return false;
}

// When start() fails, the created objects stay in the members until close(), the next create() or
// the destructor.
bool PluginSession::open(const PluginClass& plugin) { return create(plugin) && start(); }

bool PluginSession::create(const PluginClass& plugin)
{
    // A session can be used again: whatever an earlier plug-in left is undone before the new one
    // is created.
    close();
    Steinberg_IPluginFactory3* factory = plugin.factory;
    if (factory == nullptr) return fail("no plug-in factory");
    className_ = plugin.name;

    PluginCall call("createInstance");
    void* obj = nullptr;
    Steinberg_tresult r =
        factory->lpVtbl->createInstance(factory, plugin.cid.bytes, Steinberg_Vst_IComponent_iid.bytes, &obj);
    if (r != Steinberg_kResultOk || obj == nullptr)
        return fail("cannot create the processor " + tuidText(plugin.cid.bytes) + ": " + resultText(r));
    // Kept in the member at once, so that a failure further down still leaves close() the
    // reference to release.
    component_ = static_cast<Steinberg_Vst_IComponent*>(obj);
    if (auto empty = emptyComponentSlots(component_); !empty.empty())
        return fail("the processor's IComponent table has empty slots: " + joined(empty));

    obj = nullptr;
    r = component_->lpVtbl->queryInterface(component_, Steinberg_Vst_IAudioProcessor_iid.bytes, &obj);
    if (r != Steinberg_kResultOk || obj == nullptr)
        return fail("the processor offers no IAudioProcessor: " + resultText(r));
    processor_ = static_cast<Steinberg_Vst_IAudioProcessor*>(obj);
    if (auto empty = emptyProcessorSlots(processor_); !empty.empty())
        return fail("the processor's IAudioProcessor table has empty slots: " + joined(empty));

    Steinberg_TUID controllerCid{};
    obj = nullptr;
    // A processor that names a controller class must be able to create it: failure there ends
    // create() and does not fall back to asking the component. The component is queried for
    // IEditController only when it names no class.
    if (component_->lpVtbl->getControllerClassId(component_, controllerCid) == Steinberg_kResultOk) {
        r = factory->lpVtbl->createInstance(factory, controllerCid, Steinberg_Vst_IEditController_iid.bytes, &obj);
        if (r != Steinberg_kResultOk || obj == nullptr)
            return fail("cannot create the edit controller " + tuidText(controllerCid) + ": " + resultText(r));
    } else if (component_->lpVtbl->queryInterface(component_, Steinberg_Vst_IEditController_iid.bytes, &obj) ==
                   Steinberg_kResultOk &&
               obj != nullptr) {
        // Same object, but queryInterface added a reference of its own, so close() releases
        // controller_ here too. The flag keeps attachController() from initializing the object a
        // second time.
        controllerIsComponent_ = true;
    } else {
        return fail("the processor names no edit controller");
    }
    controller_ = static_cast<Steinberg_Vst_IEditController*>(obj);
    if (auto empty = emptyControllerSlots(controller_); !empty.empty())
        return fail("the controller's IEditController table has empty slots: " + joined(empty));
    return true;
}

bool PluginSession::start()
{
    // The processor comes first because attachController() already asks it for its state. Nothing
    // is rolled back on failure; initialized_ tells close() what to undo.
    if (Steinberg_tresult r = initialize(); r != Steinberg_kResultOk)
        return fail("initialize of the processor: " + resultText(r));
    return attachController() && setupBuses() && parameterCountInRange();
}

bool PluginSession::parameterCountInRange()
{
    PluginCall call("getParameterCount");
    const Steinberg_int32 count = controller_->lpVtbl->getParameterCount(controller_);
    // 0 and 1048576 (1 << 20) both pass; a negative count is refused along with one that is too
    // large.
    if (count >= 0 && count <= kMaxParameters) return true;
    return fail("the controller reports " + std::to_string(count) + " parameters; qvhost takes 0 to " +
                std::to_string(kMaxParameters));
}

// Every bus count, before any is used to size a list.
bool PluginSession::countsInRange()
{
    PluginCall call("getBusCount");
    for (Steinberg_Vst_MediaType media : {Steinberg_Vst_kAudio, Steinberg_Vst_kEvent})
        for (Steinberg_Vst_BusDirection direction : {Steinberg_Vst_kInput, Steinberg_Vst_kOutput}) {
            const Steinberg_int32 count = component_->lpVtbl->getBusCount(component_, media, direction);
            // Only the upper limit is checked. A negative count passes here, and setupBuses() then
            // treats negative inputs as none and refuses fewer than one output.
            if (count > kMaxBuses)
                return fail("the plug-in reports " + std::to_string(count) + " " + busKind(media, direction) +
                            " buses; qvhost takes at most " + std::to_string(kMaxBuses));
        }
    return true;
}

bool PluginSession::attachController()
{
    // Skipped for a single-object plug-in, which was initialized as the component, and on a
    // repeated call. The handler and the state are given again each time.
    if (!controllerIsComponent_ && !controllerInitialized_) {
        PluginCall call("the controller's initialize");
        const Steinberg_tresult r = controller_->lpVtbl->initialize(controller_, hostContext());
        if (r != Steinberg_kResultOk) return fail("initialize of the controller: " + resultText(r));
        controllerInitialized_ = true;
    }
    {
        PluginCall call("setComponentHandler");
        controller_->lpVtbl->setComponentHandler(controller_, componentHandler());
    }
    syncController();  // a plug-in without state is not an error here
    return true;
}

Steinberg_tresult PluginSession::initialize()
{
    PluginCall call("initialize");
    const Steinberg_tresult r = component_->lpVtbl->initialize(component_, hostContext());
    // Set on success alone, so close() terminates only a component that accepted initialize.
    if (r == Steinberg_kResultOk) initialized_ = true;
    return r;
}

Steinberg_tresult PluginSession::terminate()
{
    // Cleared before the call and whatever it answers, so close() does not terminate the component
    // again.
    initialized_ = false;
    PluginCall call("terminate");
    return component_->lpVtbl->terminate(component_);
}

Steinberg_tresult PluginSession::setActive(bool state)
{
    PluginCall call(state ? "setActive(true)" : "setActive(false)");
    const Steinberg_tresult r = component_->lpVtbl->setActive(component_, state ? 1 : 0);
    // A refused activation counts as inactive, and so does any setActive(false), even one the
    // plug-in answers with an error; unprepare() will not repeat it.
    active_ = state && r == Steinberg_kResultOk;
    return r;
}

Steinberg_tresult PluginSession::setupProcessing(double sampleRate, std::int32_t maxBlock, std::int32_t processMode)
{
    // Filled by position: mode, sample size, largest block, rate. VST3 expects this call while the
    // component is inactive, which prepare() sees to by calling unprepare() first.
    Steinberg_Vst_ProcessSetup setup{processMode, Steinberg_Vst_kSample32, maxBlock, sampleRate};
    PluginCall call("setupProcessing");
    return processor_->lpVtbl->setupProcessing(processor_, &setup);
}

bool PluginSession::setupBuses()
{
    // Has to come before the vectors below, which are sized by the counts the plug-in reports.
    if (!countsInRange()) return false;
    PluginCall call("the bus calls (getBusCount, getBusArrangement, setBusArrangements, getBusInfo, activateBus)");
    const auto audio = Steinberg_Vst_kAudio;
    const Steinberg_int32 inputBuses = component_->lpVtbl->getBusCount(component_, audio, Steinberg_Vst_kInput);
    const Steinberg_int32 outputBuses = component_->lpVtbl->getBusCount(component_, audio, Steinberg_Vst_kOutput);
    if (outputBuses < 1) return fail("the plug-in has no audio output bus");

    // Keep each bus at the arrangement it reports.
    std::vector<Steinberg_Vst_SpeakerArrangement> ins(static_cast<std::size_t>(std::max(inputBuses, 0)));
    std::vector<Steinberg_Vst_SpeakerArrangement> outs(static_cast<std::size_t>(outputBuses));
    // The results are not looked at: an entry the plug-in does not write stays 0 and is passed on
    // like that.
    for (std::size_t i = 0; i < ins.size(); ++i)
        processor_->lpVtbl->getBusArrangement(processor_, Steinberg_Vst_kInput, static_cast<Steinberg_int32>(i),
                                              &ins[i]);
    for (std::size_t i = 0; i < outs.size(); ++i)
        processor_->lpVtbl->getBusArrangement(processor_, Steinberg_Vst_kOutput, static_cast<Steinberg_int32>(i),
                                              &outs[i]);
    const Steinberg_tresult r =
        processor_->lpVtbl->setBusArrangements(processor_, ins.data(), static_cast<Steinberg_int32>(ins.size()),
                                               outs.data(), static_cast<Steinberg_int32>(outs.size()));
    if (r != Steinberg_kResultTrue) return fail("the plug-in refuses its own bus arrangements: " + resultText(r));

    // Only the main buses carry audio here; others stay inactive.
    Steinberg_Vst_BusInfo bus{};
    // Reset first, so a repeated setup that finds no usable input bus does not keep the old count.
    // No input bus is acceptable, as with an instrument; the output bus is required.
    inputChannels_ = 0;
    if (inputBuses > 0 &&
        component_->lpVtbl->getBusInfo(component_, audio, Steinberg_Vst_kInput, 0, &bus) == Steinberg_kResultOk) {
        // Checked before the bus is activated: 1024 channels pass, 1025 are refused.
        if (bus.channelCount < 0 || bus.channelCount > kMaxChannels) return channelsOutOfRange("input", bus);
        inputChannels_ = bus.channelCount;
        component_->lpVtbl->activateBus(component_, audio, Steinberg_Vst_kInput, 0, 1);
    }
    if (component_->lpVtbl->getBusInfo(component_, audio, Steinberg_Vst_kOutput, 0, &bus) != Steinberg_kResultOk)
        return fail("the plug-in gives no information on its output bus");
    if (bus.channelCount < 0 || bus.channelCount > kMaxChannels) return channelsOutOfRange("output", bus);
    outputChannels_ = bus.channelCount;
    component_->lpVtbl->activateBus(component_, audio, Steinberg_Vst_kOutput, 0, 1);
    return true;
}

bool PluginSession::channelsOutOfRange(const char* direction, const Steinberg_Vst_BusInfo& bus)
{
    return fail("the plug-in's audio " + std::string(direction) + " bus 0 has " + std::to_string(bus.channelCount) +
                " channels; qvhost takes 0 to " + std::to_string(kMaxChannels));
}

// Can be called again with another rate or block size without close(). The order matters: the
// setup must reach the plug-in before it is activated, and processing is switched on last. After a
// refusal processing_ is still false.
bool PluginSession::prepare(double sampleRate, std::int32_t maxBlock, std::int32_t processMode)
{
    unprepare();
    Steinberg_tresult sizes = Steinberg_kResultOk;
    {
        PluginCall call("canProcessSampleSize");
        sizes = processor_->lpVtbl->canProcessSampleSize(processor_, Steinberg_Vst_kSample32);
    }
    if (sizes != Steinberg_kResultTrue) return fail("the plug-in cannot process 32-bit samples: " + resultText(sizes));
    if (Steinberg_tresult r = setupProcessing(sampleRate, maxBlock, processMode); r != Steinberg_kResultOk)
        return fail("setupProcessing at " + std::to_string(sampleRate) + " Hz: " + resultText(r));
    if (Steinberg_tresult r = setActive(true); r != Steinberg_kResultOk) return fail("setActive: " + resultText(r));
    // Plug-ins may not implement setProcessing; the call is still made.
    PluginCall call("setProcessing(true)");
    processor_->lpVtbl->setProcessing(processor_, 1);
    // Set whatever setProcessing answered, so that unprepare() makes the matching call with 0.
    processing_ = true;
    return true;
}

void PluginSession::unprepare()
{
    // The reverse of prepare(): processing stops before the component is deactivated. With both
    // flags false this makes no plug-in call, so it may be repeated.
    if (processing_) {
        PluginCall call("setProcessing(false)");
        processor_->lpVtbl->setProcessing(processor_, 0);
    }
    processing_ = false;
    if (active_) setActive(false);
}

// Runs from any stage, including a create() that failed halfway, and more than once. className_
// and error_ are left alone, so the reason for a failure can still be read afterwards.
void PluginSession::close()
{
    if (component_ != nullptr && processor_ != nullptr) unprepare();
    // The controller is terminated before the processor, the reverse of start(). For a
    // single-object plug-in the flag is false and the object is terminated once, as the component.
    if (controllerInitialized_) {
        PluginCall call("the controller's terminate");
        controller_->lpVtbl->terminate(controller_);
    }
    controllerInitialized_ = false;
    if (initialized_) terminate();
    // Released only after both terminate calls, since those still go through these pointers.
    release(controller_);
    release(processor_);
    release(component_);
    controllerIsComponent_ = false;
    inputChannels_ = outputChannels_ = 0;
}

// Nothing is checked here: prepare() must have succeeded, and `samples` should not exceed its
// maxBlock. `inputs` and `outputs` need one pointer per channel, as counted by inputChannels() and
// outputChannels(), each to at least `samples` floats.
Steinberg_tresult PluginSession::process(float* const* inputs, float* const* outputs, std::int32_t samples,
                                         Steinberg_Vst_IParameterChanges* changes, std::int32_t processMode)
{
    Steinberg_Vst_AudioBusBuffers in{};
    in.numChannels = inputChannels_;
    in.channelBuffers32 = const_cast<float**>(inputs);
    Steinberg_Vst_AudioBusBuffers out{};
    out.numChannels = outputChannels_;
    out.channelBuffers32 = const_cast<float**>(outputs);
    // Value-initialized, so the fields not set below, such as events, output parameter changes and
    // process context, reach the plug-in as null.
    Steinberg_Vst_ProcessData data{};
    data.processMode = processMode;
    data.symbolicSampleSize = Steinberg_Vst_kSample32;
    data.numSamples = samples;
    // An input bus with 0 channels is passed as no input at all; the bus struct is still pointed
    // to but not counted.
    data.numInputs = inputChannels_ > 0 ? 1 : 0;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = changes;
    PluginCall call("process");
    return processor_->lpVtbl->process(processor_, &data);
}

std::optional<std::vector<unsigned char>> PluginSession::saveState()
{
    MemoryStream stream;
    PluginCall call("getState");
    // A refusal gives nullopt, whereas a plug-in that accepts and writes nothing gives an empty
    // vector.
    if (component_->lpVtbl->getState(component_, stream.stream()) != Steinberg_kResultOk) return std::nullopt;
    return std::move(stream.bytes);
}

bool PluginSession::loadState(const std::vector<unsigned char>& bytes)
{
    MemoryStream forProcessor(bytes);
    PluginCall call("setState, then the controller's setComponentState");
    // The processor goes first. If the controller refuses afterwards, the processor keeps the new
    // state and the two may differ, although the result is false.
    if (Steinberg_tresult r = component_->lpVtbl->setState(component_, forProcessor.stream()); r != Steinberg_kResultOk)
        return fail("the processor refuses the state: " + resultText(r));
    // A fresh stream, because the processor's reading has moved the position of the first one.
    MemoryStream forController(bytes);
    if (Steinberg_tresult r = controller_->lpVtbl->setComponentState(controller_, forController.stream());
        r != Steinberg_kResultOk)
        return fail("the controller refuses the state: " + resultText(r));
    return true;
}

bool PluginSession::syncController()
{
    MemoryStream stream;
    PluginCall call("getState, then the controller's setComponentState");
    if (component_->lpVtbl->getState(component_, stream.stream()) != Steinberg_kResultOk)
        return fail("the processor gives no state");
    // Writing left the position behind the last byte: after 64 bytes it is 64, and the controller
    // would find nothing to read from there.
    stream.position = 0;
    if (Steinberg_tresult r = controller_->lpVtbl->setComponentState(controller_, stream.stream());
        r != Steinberg_kResultOk)
        return fail("the controller refuses the processor's state: " + resultText(r));
    return true;
}

}  // namespace qvhost
