// Cost of a frame's drawing: walking the gallery's node tree into a draw list, and presenting it with the SDL
// software renderer off-screen (text cache warm, so labels are not laid out again).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/engine/Engine.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/SceneDrawer.h"
#include "scenes/WidgetGalleryScene.h"

namespace {

void LoadGallery(tp::Engine& engine) {
    engine.Scenes().RegisterScene(tp::WidgetGalleryScene::NAME, tp::WidgetGalleryScene::Build);
    engine.Scenes().LoadScene(tp::WidgetGalleryScene::NAME);
    engine.RunFor(0.5);
}

void BuildDrawList(benchmark::State& state) {
    tp::Engine engine;
    LoadGallery(engine);
    std::size_t commands = 0;
    for (auto _ : state) {
        tp::DrawList list = tp::SceneDrawer::Build(engine, {1280, 720}, nullptr);
        commands = list.commands.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["commands"] = double(commands);
}
BENCHMARK(BuildDrawList);

void PresentOffscreen(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    tp::BackendOptions options;
    options.offscreen = true;
    options.audio = false;
    options.assetDir = TP_ASSETS;
    std::string error;
    auto backend = tp::SdlBackend::Create(options, &error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    tp::Engine engine;
    LoadGallery(engine);
    tp::DrawList list = tp::SceneDrawer::Build(engine, backend->ScreenSize(), backend.get());
    backend->Present(list);
    for (auto _ : state) backend->Present(list);
    state.counters["textRenders"] = double(backend->TextRenders());
}
BENCHMARK(PresentOffscreen)->Unit(benchmark::kMillisecond);

}  // namespace
