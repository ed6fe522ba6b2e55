/*
 * Renders a signal through the plug-in inside the test process, makes the signal to feed it, and
 * compares two results. renderDirectly opens and prepares a session, then walks the input in
 * blocks, turning the points of each block into parameter queues that go along with that block's
 * process call. Problems are reported as gtest failures, not exceptions; a session that does not
 * open gives an empty result.
 */
#include "tests/host/direct_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "host/session/parameter_changes.h"
#include "host/session/parameter_list.h"
#include "host/session/plugin_session.h"
#include "tests/support/plugin_bundle.h"
#include "tests/support/seeded_noise.h"

namespace qvtest {

std::vector<float> renderDirectly(const std::vector<float>& input, double rate, std::int32_t block,
                                  const std::vector<BlockPoint>& points)
{
    qvhost::PluginSession session;
    if (!session.open(audioClass()) || !session.prepare(rate, block)) {
        ADD_FAILURE() << session.error();
        return {};
    }
    Steinberg_Vst_IEditController* controller = session.controller();
    const auto parameters = qvhost::describeParameters(controller);
    // A copy, because the channel pointers handed to process are not const.
    std::vector<float> in = input;
    std::vector<float> out(input.size());
    for (std::size_t index = 0, start = 0; start < in.size(); ++index, start += static_cast<std::size_t>(block)) {
        // The last block may be short: 1000 samples in blocks of 256 give 256, 256, 256 and 232.
        const auto n =
            static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(block), in.size() - start));
        qvhost::ParameterChanges changes;
        for (const BlockPoint& p : points) {
            if (p.block != index) continue;
            const qvhost::ParameterDescription* d = qvhost::findParameter(parameters, p.parameter);
            if (d == nullptr) {
                ADD_FAILURE() << "no parameter " << p.parameter;
                continue;
            }
            qvhost::ParamValueQueue* queue = nullptr;
            for (auto& q : changes.queues)
                if (q.id == d->id) queue = &q;
            // Points of one parameter in the same block share a queue, in the order the caller
            // listed them; nothing sorts them by offset.
            if (queue == nullptr) queue = &changes.add(d->id);
            queue->points.emplace_back(p.offset,
                                       controller->lpVtbl->plainParamToNormalized(controller, d->id, p.plain));
        }
        // The address of a single pointer serves as a one-entry channel array, so the render is
        // mono.
        float* i = in.data() + start;
        float* o = out.data() + start;
        session.process(&i, &o, n, changes.changes());
    }
    return out;
}

std::vector<float> testSignal(std::size_t samples, double rate, std::uint32_t seed)
{
    std::vector<float> signal(samples);
    qvtest::SeededNoise noise(seed);
    for (std::size_t n = 0; n < samples; ++n) {
        const double wobble = noise.next(0.5f);
        signal[n] = static_cast<float>(0.4 * std::sin(2.0 * 3.141592653589793 * 440.0 * static_cast<double>(n) / rate) +
                                       0.1 * wobble);
    }
    return signal;
}

void expectSameBits(const std::vector<float>& expected, const std::vector<float>& actual, const std::string& what)
{
    ASSERT_EQ(expected.size(), actual.size()) << what;
    // Bits are compared because == would accept -0.0 for 0.0 and would reject two identical NaNs.
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(expected[i]), std::bit_cast<std::uint32_t>(actual[i]))
            << what << ": sample " << i << " is " << actual[i] << ", directly " << expected[i];
}

}  // namespace qvtest
