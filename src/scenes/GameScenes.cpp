#include "scenes/GameScenes.h"

#include "platform/engine/Engine.h"
#include "scenes/ClientContext.h"

namespace tp {

void RegisterGameScenes(Engine& engine, ClientContext& context) {
    // One line per scene: engine.Scenes().RegisterScene(NAME, [&context](Engine& e) { Build(e, context); });
    (void)engine;
    (void)context;
}

}  // namespace tp
