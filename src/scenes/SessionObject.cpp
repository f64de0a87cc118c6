/*
 * Puts the session together on one node: the helper components go on first, then GameManager,
 * which is linked to the loading overlay and returned to the caller.
 */
#include "scenes/SessionObject.h"

#include "core/AppConfig.h"
#include "core/EncDec.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/URL.h"
#include "platform/engine/Engine.h"
#include "scenes/ClientContext.h"
#include "startup/LoadingCanvas.h"

namespace tp {

GameManager* SessionObject::Create(Engine& engine, ClientContext& context) {
    Node* node = engine.CreateNode("GameManager");
    node->AddComponent<NumberFormat>();
    // Without a config, EncDec and URL are default-constructed, so the node carries the same
    // components either way.
    if (context.config != nullptr) {
        node->AddComponent<EncDec>(context.config->aesKey, context.config->aesIv);
        node->AddComponent<URL>(*context.config);
    } else {
        node->AddComponent<EncDec>();
        node->AddComponent<URL>();
    }
    auto* loading = node->AddComponent<LoadingCanvas>();
    auto* session = node->AddComponent<GameManager>(context.core);
    session->loadingCanvas = loading;
    return session;
}

}  // namespace tp
