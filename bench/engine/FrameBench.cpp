/*
 * Measures the time of one engine step over a large, busy scene, and of making and finishing short
 * tweens. The global operator new is replaced to count heap allocations for the whole process, so
 * BM_Frame subtracts a reading taken after setup to get the allocations of its steps alone. The
 * replaced delete operators belong with it: memory from malloc must go back through free.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/tween/Tweening.h"

// Counts heap allocations, to show that a steady frame makes none.
namespace {
// Atomic because any thread may allocate; relaxed order is enough, as only the total matters.
std::atomic<long long> allocations{0};
}  // namespace

// malloc(0) may return null, which would look like exhausted memory, so a zero size asks for one
// byte. The default array form calls this one, so new[] is counted too.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tp {
namespace {

// A typical widget: a little state read each frame.
struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += static_cast<float>(GetClock().DeltaTime()) * 10.0f; }
};

struct Looper : Component {
    int ticks = 0;
    // Never ends, so the routine count stays steady. Even variants resume every frame; odd ones
    // wait 0.05 s, which is three frames at 60 steps a second.
    Routine Loop(int variant) {
        while (true) {
            ++ticks;
            if (variant % 2 == 0) {
                co_await NextFrame();
            } else {
                co_await WaitForSeconds(0.05);
            }
        }
    }
};

// 2,000 nodes (40 panels of 48 widgets under 10 roots, 30 loose), a component on each, 300 running tweens, 50 routines.
void BM_Frame(benchmark::State& state) {
    Engine engine;
    std::vector<Node*> nodes;
    for (int r = 0; r < 10; ++r) {
        Node* root = engine.CreateNode("Root" + std::to_string(r));
        nodes.push_back(root);
        for (int p = 0; p < 4; ++p) {
            Node* panel = root->AddChild("Panel" + std::to_string(p));
            nodes.push_back(panel);
            for (int w = 0; w < 48; ++w)
                nodes.push_back(panel->AddChild("Widget" + std::to_string(w)));
        }
    }
    while (nodes.size() < 2000)
        nodes.push_back(engine.CreateNode("Extra"));
    for (Node* n : nodes)
        n->AddComponent<Spinner>();
    for (int i = 0; i < 300; ++i) {
        // Indices run from 5 to 299 * 6 + 5 = 1799, inside the 2000 nodes, and no node gets two of
        // these tweens.
        Node& n = *nodes[static_cast<std::size_t>(i * 6 + 5)];
        switch (i % 3) {
            case 0:
                // Endless loops keep all tweens running while frames are timed. Durations grow
                // with i, so the moves do not all turn in the same frame.
                LocalMoveTo(n, {100, 50, 0}, 1.0 + i * 0.01).SetLoops(-1, LoopType::Yoyo);
                break;
            case 1:
                ScaleTo(n, 1.5f, 0.7).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
                break;
            default:
                ShakePosition(n, 2.0, 3.0f).SetLoops(-1);
                break;
        }
    }
    for (int i = 0; i < 50; ++i) {
        auto* looper = nodes[static_cast<std::size_t>(i * 40)]->AddComponent<Looper>();
        looper->StartCoroutine(looper->Loop(i));
    }
    engine.RunFor(0.5, 60);  // past the starts

    // Read only after the warm-up, or the allocations of building the scene would be charged to
    // the frames.
    const long long before = allocations.load();
    for (auto _ : state)
        engine.Step(1.0 / 60.0);
    state.counters["allocs/frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["nodes"] = static_cast<double>(engine.NodeCount());
    state.counters["tweens"] = static_cast<double>(TweenManager::Of(engine).ActiveCount());
    state.counters["routines"] = static_cast<double>(engine.Routines().Count());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// Making and finishing short tweens, as views do on every server message.
void BM_TweenChurn(benchmark::State& state) {
    Engine engine;
    Node* n = engine.CreateNode("n");
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i)
            ScaleTo(*n, 1.1f, 0.05);
        // The step of 0.1 is twice the tween length, so a batch can end within its own iteration
        // instead of piling up.
        engine.Step(0.1);
    }
}
BENCHMARK(BM_TweenChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tp
