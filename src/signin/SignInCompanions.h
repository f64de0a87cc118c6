#pragma once

#include "signin/SignInServices.h"

namespace tp {

class GameManager;

// The sign-in's objects that live for the whole run: the login controller and the Google sign-in wrapper on the
// session object, and the analytics wrapper on its own object. Each is made only when missing.
class SignInCompanions {
public:
    static void Attach(GameManager& session, const SignInServices& services);
};

}  // namespace tp
