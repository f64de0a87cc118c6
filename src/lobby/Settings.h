#pragma once

#include "lobby/LobbyServices.h"
#include "platform/engine/Component.h"

#include <string>

namespace tp {

class Image;
class Text;

// The settings view kept by the session (GameManager::sCanvas): the player's name, id and picture, and the links
// to the privacy page, this app's store page and the game's Facebook page.
class Settings : public Component {
public:
    explicit Settings(LobbyServices services = {}) : services_(std::move(services)) {}

    Text* settingsNameText = nullptr;
    Text* settingsIDText = nullptr;
    Image* settingsProfileImage = nullptr;
    std::string defaultSprite = "avatar";

    void OpenAboutUsPage() { Open(services_.privacyUrl); }
    void OpenTermsPage() { Open(services_.privacyUrl); }
    void OpenRateUsPage() { Open(services_.storePageUrl + services_.packageId); }
    void OpenFBLikeUsPage() { Open(services_.facebookPageUrl); }

    std::string_view TypeName() const override { return "Settings"; }

private:
    void Open(const std::string& address) const;
    LobbyServices services_;
};

}  // namespace tp
