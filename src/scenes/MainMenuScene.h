#pragma once

namespace tp {

class Engine;
struct ClientContext;
struct LobbyServices;

// The lobby: profile and balances, the table chooser with its six boot-amount lists and the private tables, the
// daily bonus with its chest, the rewarded video, and the exit, promotion, booted-out, VIP and profile popups. It
// also makes the store and settings canvases that live with the session, when they are not there yet (the
// settings: profile, sound and vibration switches, links, sharing and the language choice).
class MainMenuScene {
public:
    static constexpr const char* NAME = "MainMenuScene";

    static void Build(Engine& engine, ClientContext& context);
    static LobbyServices LobbyServicesOf(const ClientContext& context);
};

}  // namespace tp
