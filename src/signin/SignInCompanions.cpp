/*
 * Puts the sign-in components on the session node and the analytics wrapper on a node of its own,
 * reusing what already exists, so a repeated call adds no second copy.
 */
#include "signin/SignInCompanions.h"

#include "core/GameManager.h"
#include "platform/engine/Engine.h"
#include "signin/AnalyticsManager.h"
#include "signin/GoogleLoginManager.h"
#include "signin/LoginManager.h"

namespace tp {

void SignInCompanions::Attach(GameManager& session, const SignInServices& services) {
    Node& node = session.GetNode();
    if (node.GetComponent<LoginManager>() == nullptr) node.AddComponent<LoginManager>(services);
    // Looked up again instead of kept from AddComponent, so the session's pointer is also set when
    // the controller was already there.
    session.loginManager = node.GetComponent<LoginManager>();
    if (node.GetComponent<GoogleLoginManager>() == nullptr)
        node.AddComponent<GoogleLoginManager>(services.signIn, services.webClientId);
    if (AnalyticsManager::Instance == nullptr && session.GetEngine().FindObjectOfType<AnalyticsManager>(true) == nullptr) {
        session.GetEngine().CreateNode("AnalyticsManager")->AddComponent<AnalyticsManager>(
            services.analytics, session.Services().deviceId);
    }
}

}  // namespace tp
