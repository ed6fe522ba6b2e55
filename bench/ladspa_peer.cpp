/*
 * Drives one LADSPA effect through its C descriptor. The constructor finds the descriptor and its
 * audio ports, and everything after that calls through it, so add_instance and run need ok() to be
 * true. Control values live in the per-instance cells the plug-in is connected to, while audio
 * ports are reconnected for each block.
 */
#include "ladspa_peer.h"

#include <dlfcn.h>
#include <ladspa.h>

#include <cstdio>
#include <cstring>

ladspa_peer::ladspa_peer(const char* library, const char* label)
{
    library_ = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        std::fprintf(stderr, "cannot load %s: %s\n", library, dlerror());
        return;
    }
    auto find = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library_, "ladspa_descriptor"));
    // The plug-in ends its list with a null descriptor; without the entry point the loop never
    // starts and the label counts as not found.
    for (unsigned long i = 0; find; ++i) {
        const LADSPA_Descriptor* d = find(i);
        if (!d) break;
        if (std::strcmp(d->Label, label) == 0) descriptor_ = d;
    }
    if (!descriptor_) {
        std::fprintf(stderr, "no %s in %s\n", label, library);
        return;
    }
    for (unsigned long p = 0; p < descriptor_->PortCount; ++p) {
        const LADSPA_PortDescriptor pd = descriptor_->PortDescriptors[p];
        if (LADSPA_IS_PORT_AUDIO(pd) && LADSPA_IS_PORT_INPUT(pd)) in_port_ = p;
        if (LADSPA_IS_PORT_AUDIO(pd) && LADSPA_IS_PORT_OUTPUT(pd)) out_port_ = p;
    }
}

ladspa_peer::~ladspa_peer()
{
    for (instance& i : instances_) {
        if (descriptor_->deactivate) descriptor_->deactivate(i.handle);
        descriptor_->cleanup(i.handle);
    }
    // Last, because the descriptor and the functions called above live in the library.
    if (library_) dlclose(library_);
}

std::size_t ladspa_peer::add_instance(float fs, const std::vector<ladspa_control>& controls)
{
    instances_.push_back({descriptor_->instantiate(descriptor_, static_cast<unsigned long>(fs)),
                          std::vector<float>(descriptor_->PortCount, 0.0f)});
    set_controls(instances_.size() - 1, controls);
    instance& i = instances_.back();
    // The plug-in keeps these addresses. They survive growth of instances_, since moving a vector
    // leaves its heap cells in place.
    for (unsigned long p = 0; p < descriptor_->PortCount; ++p)
        if (LADSPA_IS_PORT_CONTROL(descriptor_->PortDescriptors[p]))
            descriptor_->connect_port(i.handle, p, &i.controls[p]);
    if (descriptor_->activate) descriptor_->activate(i.handle);
    return instances_.size() - 1;
}

void ladspa_peer::set_controls(std::size_t index, const std::vector<ladspa_control>& controls)
{
    instance& i = instances_[index];
    for (unsigned long p = 0; p < descriptor_->PortCount; ++p) {
        if (!LADSPA_IS_PORT_CONTROL(descriptor_->PortDescriptors[p])) continue;
        // A name that matches no port is ignored, and a port not named keeps its value, 0 at
        // first.
        for (const ladspa_control& c : controls)
            if (std::strcmp(descriptor_->PortNames[p], c.port_name) == 0) i.controls[p] = c.value;
    }
}

void ladspa_peer::run(std::size_t index, const float* in, float* out, std::size_t n)
{
    void* h = instances_[index].handle;
    descriptor_->connect_port(h, in_port_, const_cast<float*>(in));
    descriptor_->connect_port(h, out_port_, out);
    descriptor_->run(h, n);
}
