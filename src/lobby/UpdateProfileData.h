#pragma once

#include "core/PlayerData.h"
#include "platform/engine/Component.h"

#include <string>
#include <vector>

namespace tp {

class FillMainMenu;
class Text;
class Toggle;

// The profile chooser of a social account: the display name (the toggles' labels) and the picture (the toggles'
// object names: "-1" the account's photo, then "0", "1", ... the stock pictures); the server keeps the choice.
class UpdateProfileData : public Component {
public:
    static constexpr const char* SAVED_TOAST = "Name & Profile updated successfully.";

    FillMainMenu* fillMainMenu = nullptr;
    Text* proText = nullptr;
    std::vector<Toggle*> nameToggles;
    std::vector<Toggle*> profileToggles;

    void ChangeNameAndProfile();
    // The label text a name toggle offers.
    static std::string LabelOf(const Toggle& toggle);

    std::string_view TypeName() const override { return "UpdateProfileData"; }

private:
    void OnSaved(const PlayerData& answer);
};

}  // namespace tp
