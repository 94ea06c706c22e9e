// SPDX-License-Identifier: MIT
// The message path every game line and key press takes.
#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

class Sink : public BLooper {
public:
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'rgMS')
            handled.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<int64> handled {0};
};

// Builds an 'rgMS' line as game_message does and reads it back.
void BM_MessageBuildAndFind(benchmark::State& state)
{
    const uint8 color[4] = {255, 255, 255, 255};
    for (auto _ : state) {
        BMessage m('rgMS');
        m.AddString("msg", "The orc hits you for 3 damage.");
        m.AddInt32("mode", 1);
        m.AddData("color", 'RAWT', color, 4);
        const char* text = nullptr;
        int32 mode = 0;
        const void* data = nullptr;
        ssize_t size = 0;
        m.FindString("msg", &text);
        m.FindInt32("mode", &mode);
        m.FindData("color", 'RAWT', &data, &size);
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_MessageBuildAndFind);

// Sends through a messenger into a running looper; per batch of 1000 the
// benchmark waits until the looper has handled them all.
void BM_SendAndHandle1000(benchmark::State& state)
{
    auto* sink = new Sink;
    sink->Run();
    BMessenger messenger(sink);
    BMessage line('rgMS');
    line.AddString("msg", "Saving dungeon level 1");
    for (auto _ : state) {
        for (int i = 0; i < 1000; i++)
            messenger.SendMessage(&line);
        sink->WaitForIdle();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    sink->Lock();
    sink->Quit();
}
BENCHMARK(BM_SendAndHandle1000)->Unit(benchmark::kMicrosecond);

void BM_LockUnlockFromAnotherThread(benchmark::State& state)
{
    auto* sink = new Sink;
    sink->Run();
    for (auto _ : state) {
        sink->Lock();
        sink->Unlock();
    }
    sink->Lock();
    sink->Quit();
}
BENCHMARK(BM_LockUnlockFromAnotherThread);

} // namespace
