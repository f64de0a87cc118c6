#pragma once

#include "platform/engine/Color.h"

namespace tp {

class Engine;
class LocalizationManager;
class Node;
struct ClientContext;
struct StartupServices;

// The first scene: it creates the objects that live for the whole run (the session with its companions, the
// server address holder, the loading overlay, the keyed texts, the sound player) and the loading screen of
// LoadLevel: title, card fan, progress bar with its percentage and status line, version, and the upgrade and
// maintenance popups.
class LoadingScene {
public:
    static constexpr const char* NAME = "LoadingScene";
    // The app's own version, compared with the server's.
    static constexpr const char* VERSION_NUMBER = "1.0";

    static void Build(Engine& engine, ClientContext& context);
    // The start-up components' view of the context.
    static StartupServices StartupServicesOf(const ClientContext& context);
    // A dimmed full-screen layer with a centred panel and a gold title; hidden until opened. Returns the layer.
    static Node* MakePopup(Node& canvas, const char* name, const char* title, float width, float height);
    // The start-up screens' backdrop, stretched over the canvas.
    static void MakeBackground(Node& canvas);
    // The session with its companions and the loading overlay, made when not there yet (a later scene opened
    // directly makes it itself).
    static void CreateSession(Engine& engine, ClientContext& context);
    // The keyed-text store and the sound player that live for the whole run, each made when not there yet (a
    // later scene opened directly makes them itself). The text store made by this call, or nullptr when there
    // was one already.
    static LocalizationManager* CreateLocalizationManager(Engine& engine, ClientContext& context);
    static void CreateAudioManager(Engine& engine, ClientContext& context);

    static constexpr Color GOLD{242 / 255.0f, 193 / 255.0f, 78 / 255.0f};
    static constexpr Color SOFT{214 / 255.0f, 220 / 255.0f, 236 / 255.0f};
};

}  // namespace tp
