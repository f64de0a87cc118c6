#pragma once

namespace tp {

class Engine;
struct ClientContext;
struct SignInServices;

// The login screen: the game's title and card art, the Google sign-in with its chip bonus, the guest login, the
// terms toggle with its link, and the blocked-account notice with its unblock mail. LoadLoginElements is its
// controller; the login controller (LoginManager) lives on the session. StartupManager keeps a waiting panel in
// place of the login panel until the keyed texts are ready.
class LoginScene {
public:
    static constexpr const char* NAME = "LoginScene";
    // Autoplay taps the guest login this long after the screen starts.
    static constexpr double AUTOPLAY_DELAY = 1.0;

    static void Build(Engine& engine, ClientContext& context);

    // The sign-in's view of the context.
    static SignInServices SignInServicesOf(const ClientContext& context);
    // Wires the sign-in into the context before the first scene: its companions join the session object when it
    // is made, the connectivity watch logs in again through the login controller, and the session's analytics
    // phrases go to the analytics wrapper. The context must outlive the engine.
    static void Install(ClientContext& context);
};

}  // namespace tp
