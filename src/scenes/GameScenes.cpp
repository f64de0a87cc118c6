/*
 * Ties each scene's NAME to a lambda that calls its Build, so the engine can build scenes by name.
 * The builders get the engine from the call and the client context from the lambda's capture.
 */
#include "scenes/GameScenes.h"

#include "platform/engine/Engine.h"
#include "scenes/AndarBaharScene.h"
#include "scenes/ClientContext.h"
#include "scenes/LoadingScene.h"
#include "scenes/LoginScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/SelectLanguageScene.h"
#include "scenes/TableScene.h"
#include "scenes/SlotsScene.h"

namespace tp {

// The lambdas capture the context by reference, so Build reads its fields as they stand when the
// scene is built, not as they stood at registration.
void RegisterGameScenes(Engine& engine, ClientContext& context) {
    // One line per scene: engine.Scenes().RegisterScene(NAME, [&context](Engine& e) { Build(e, context); });
    engine.Scenes().RegisterScene(MainMenuScene::NAME, [&context](Engine& e) { MainMenuScene::Build(e, context); });
    engine.Scenes().RegisterScene(LoadingScene::NAME, [&context](Engine& e) { LoadingScene::Build(e, context); });
    engine.Scenes().RegisterScene(LoginScene::NAME, [&context](Engine& e) { LoginScene::Build(e, context); });
    engine.Scenes().RegisterScene(SelectLanguageScene::NAME, [&context](Engine& e) { SelectLanguageScene::Build(e, context); });
    engine.Scenes().RegisterScene(TableScene::NAME, [&context](Engine& e) { TableScene::Build(e, context); });
    engine.Scenes().RegisterScene(SlotsScene::NAME, [&context](Engine& e) { SlotsScene::Build(e, context); });
    engine.Scenes().RegisterScene(AndarBaharScene::NAME, [&context](Engine& e) { AndarBaharScene::Build(e, context); });
}

}  // namespace tp
