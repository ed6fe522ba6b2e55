// The parameter pass as a host sees it: every process call, active or not,
// asks the host's change list for its count twice, once per pass, and each
// pass asks only once it has tried the state lock. A getState or setState
// that the host starts on another thread from inside that count therefore
// waits for the pass, yielding the processor, and completes after it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "tests/processor/processor_host.h"
#include "tests/processor/yield_counter.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

namespace {

// An empty change list that counts the module's getParameterCount calls and
// runs `inside` at each, numbered from 1 within the process call.
struct CountingChanges {
    qvhost::ParameterChanges list;
    Steinberg_Vst_IParameterChangesVtbl table;
    int calls = 0;
    std::function<void(int)> inside;

    CountingChanges() : table(*list.lpVtbl)
    {
        table.getParameterCount = count;
        list.lpVtbl = &table;
        current = this;
    }
    ~CountingChanges() { current = nullptr; }

    static Steinberg_int32 SMTG_STDCALL count(void*)
    {
        ++current->calls;
        if (current->inside) current->inside(current->calls);
        return 0;
    }
    static inline CountingChanges* current = nullptr;
};

void processOnce(Processor& p, CountingChanges& changes)
{
    changes.calls = 0;
    std::vector<float> in(64, 0.25f), out(64);
    p.process(in.data(), out.data(), 64, changes.list.changes());
}

}  // namespace

TEST(ParameterPass, EveryProcessCallAsksTheHostsListTwice)
{
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        Processor p;
        if (active) p.prepare(48000.0);
        CountingChanges changes;
        for (int call = 0; call < 8; ++call) {
            // A load and a save in between change nothing in how the host is asked.
            if (call == 3) {
                ASSERT_EQ(p.setState(blobOf(5.0f, 1.0f)), Steinberg_kResultOk);
            }
            if (call == 5) (void)p.state();
            processOnce(p, changes);
            EXPECT_EQ(changes.calls, 2) << "call " << call;
        }
        std::printf("%s: getParameterCount called 2 times in each of 8 process calls with an empty list\n",
                    active ? "active" : "inactive");
    }
}

TEST(ParameterPass, StateOperationsStartedInsideTheCountWaitForThePass)
{
    ASSERT_NE(factory(), nullptr);
    if (!watchModuleYields(factory()->lpVtbl)) GTEST_SKIP() << "no way to count the module's yields here";
    struct Row {
        const char* operation;
        int pass;  // 1 before the audio, 2 after it
        bool active;
    };
    const Row rows[] = {
        {"getState", 1, true}, {"getState", 2, true},  {"setState", 1, true},
        {"setState", 2, true}, {"getState", 1, false}, {"setState", 2, false},
    };
    for (const Row& row : rows) {
        const std::string name = std::string(row.operation) + (row.pass == 1 ? ", pass before" : ", pass after") +
                                 " the audio, " + (row.active ? "active" : "inactive");
        SCOPED_TRACE(name);
        const bool load = std::string(row.operation) == "setState";
        Processor p;
        if (row.active) p.prepare(48000.0);
        ASSERT_EQ(p.setState(blobOf(2.0f, 0.5f)), Steinberg_kResultOk);

        std::atomic<bool> done{false};
        Steinberg_tresult result = Steinberg_kResultFalse;
        Blob saved;
        std::thread host;
        int yieldsWhileInside = 0;
        bool doneWhileInside = true;
        CountingChanges changes;
        changes.inside = [&](int call) {
            if (call != row.pass) return;
            const int before = countedYields();
            host = std::thread([&] {
                countYieldsOnThisThread();
                if (load)
                    result = p.setState(blobOf(7.0f, 1.5f));
                else
                    saved = p.state();
                done = true;
            });
            // Until the operation has yielded at least once (bounded, so a
            // fault fails instead of hanging).
            for (int wait = 0; wait < 10000 && countedYields() == before && !done; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            yieldsWhileInside = countedYields() - before;
            doneWhileInside = done;
        };
        processOnce(p, changes);
        ASSERT_TRUE(host.joinable());
        host.join();

        EXPECT_FALSE(doneWhileInside) << "completed while the pass asked the host";
        EXPECT_GT(yieldsWhileInside, 0) << "never yielded while waiting";
        EXPECT_TRUE(done);
        if (load) {
            EXPECT_EQ(result, Steinberg_kResultOk);
            EXPECT_EQ(p.state(), blobOf(7.0f, 1.5f));
        } else {
            EXPECT_EQ(saved, blobOf(2.0f, 0.5f)) << "the save sees what the pass took over";
        }
        std::printf("%s: waited through %d yields while the pass held the lock, completed %s\n", name.c_str(),
                    yieldsWhileInside, doneWhileInside ? "inside the pass" : "after it");
    }
}
