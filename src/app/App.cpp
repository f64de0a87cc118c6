#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/ServiceOverlay.h"
#include "platform/services/DesktopDialogService.h"
#include "platform/services/DesktopToastService.h"
#include "platform/sdl/NullBackend.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/SceneDrawer.h"
#include "scenes/WidgetGalleryScene.h"

#ifndef TP_DEFAULT_ASSET_DIR
#define TP_DEFAULT_ASSET_DIR "assets"
#endif

namespace tp {

App::App(AppOptions options) : options_(std::move(options)) {
    if (options_.assetDir.empty()) options_.assetDir = TP_DEFAULT_ASSET_DIR;
    if (options_.fps <= 0) options_.fps = 60.0;
    RegisterScenes();
    CreateServices();
    engine_.Scenes().AddObserver([](const std::string& name) {
        std::printf("scene %s\n", name.c_str());
        std::fflush(stdout);
    });
}

App::~App() = default;

void App::RegisterScenes() { engine_.Scenes().RegisterScene(WidgetGalleryScene::NAME, WidgetGalleryScene::Build); }

void App::CreateServices() {
    toasts_ = std::make_unique<DesktopToastService>(engine_.GetClock());
    dialogs_ = std::make_unique<DesktopDialogService>(engine_.Queue());
    ServiceOverlay::Create(engine_, toasts_.get(), dialogs_.get());
}

std::string App::StartScene() {
    if (!options_.scene.empty()) return options_.scene;
    return engine_.Scenes().HasScene("LoadingScene") ? "LoadingScene" : WidgetGalleryScene::NAME;
}

bool App::OpenBackend(std::string* error) {
    bool screenshot = !options_.screenshot.empty();
    if (options_.headless && !screenshot) {
        backend_ = std::make_unique<NullBackend>(Vec2{float(options_.width), float(options_.height)});
        return true;
    }
    BackendOptions b;
    b.width = options_.width;
    b.height = options_.height;
    b.offscreen = screenshot;
    b.assetDir = options_.assetDir;
    b.audio = !screenshot;
    backend_ = SdlBackend::Create(b, error);
    return backend_ != nullptr;
}

void App::Draw() {
    Vec2 screen = backend_->ScreenSize();
    DrawList list = SceneDrawer::Build(engine_, screen, backend_.get());
    for (auto& overlay : overlays_) overlay(list, screen);
    backend_->Present(list);
}

int App::Run() {
    std::string error;
    if (!OpenBackend(&error)) {
        std::fprintf(stderr, "cannot open the screen: %s\n", error.c_str());
        return 1;
    }
    std::string start = StartScene();
    if (!engine_.Scenes().HasScene(start)) {
        std::fprintf(stderr, "unknown scene %s\n", start.c_str());
        return 2;
    }
    EventSystem& input = engine_.System<EventSystem>();
    input.SetScreenSize(backend_->ScreenSize());
    engine_.Scenes().LoadScene(start);
    const double frame = 1.0 / options_.fps;

    if (!options_.screenshot.empty()) {
        // Virtual time in fixed frames, so the picture is the same on every run.
        engine_.Step(0.0);
        while (engine_.GetClock().Time() + 1e-9 < options_.screenshotAt) engine_.Step(frame);
        Draw();
        if (!backend_->SaveFrame(options_.screenshot)) {
            std::fprintf(stderr, "cannot write %s\n", options_.screenshot.c_str());
            return 1;
        }
        return 0;
    }

    // The one place that reads the wall clock: each frame gets its real duration, at a steady rate.
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto next = last;
    double elapsed = 0.0;
    engine_.Step(0.0);
    while (true) {
        Backend::Events events = backend_->PumpEvents(input);
        if (events.quitRequested) break;
        if (events.paused) engine_.SetApplicationPaused(*events.paused);
        input.SetScreenSize(backend_->ScreenSize());
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        elapsed += dt;
        engine_.Step(dt);
        Draw();
        if (options_.quitAfter >= 0 && elapsed >= options_.quitAfter) break;
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame));
        if (next < Clock::now()) next = Clock::now();
        std::this_thread::sleep_until(next);
    }
    return 0;
}

}  // namespace tp
