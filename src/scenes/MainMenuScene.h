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
    // The session, the sound player, the settings and store canvases and the adverts, each made when not there yet:
    // a table opened straight after the login (a held seat) has them as the lobby does.
    static void CreateSessionCanvases(Engine& engine, ClientContext& context);
    static LobbyServices LobbyServicesOf(const ClientContext& context);
};

}  // namespace tp
