#pragma once

namespace tp {

class Engine;
struct ClientContext;

// Registers the builders of every game scene ("LoadingScene", "SelectLanguage", "LoginScene", "MainMenuScene", …)
// with the engine. The context must outlive the engine's scenes.
void RegisterGameScenes(Engine& engine, ClientContext& context);

}  // namespace tp
