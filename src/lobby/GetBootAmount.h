#pragma once

#include "core/SocketData.h"
#include "lobby/GameType.h"
#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

#include <string>

namespace tp {

class FillMainMenu;
class Text;

// One boot-amount slot of the lobby: locked while the player has fewer chips than its amount; tapping it asks the
// server for a table of its kind (a private slot only remembers its amount for the create button).
class GetBootAmount : public Component {
public:
    GameType gameType = GameType::Limit;  // scene data
    std::string bootAmount = "0";
    Text* bootAmountText = nullptr;
    NodeHandle lockImageGO;            // child "LockImage", found when created
    FillMainMenu* fillMenu = nullptr;  // found when created

    void SelectBootAmount();
    void CreatePrivateTable();
    void JoinPreviousTable();
    // The table finder: "findTable" with playerId, type and bootAmount; success fills the table address and
    // loads the table scene, a refusal shows the server's text in a dialog.
    void PlayCO(const std::string& playerId, const std::string& type, const std::string& amount);

    void PlayNowButton(const std::string& amount) { Find("limit", amount); }
    void NoLimitButton(const std::string& amount) { Find("nolimit", amount); }
    void VariationButton(const std::string& amount) { Find("variation_limit", amount); }
    void VariationNoLimitButton(const std::string& amount) { Find("variation_nolimit", amount); }
    void PrivateButton(const std::string& amount) { Find("private", amount); }
    void TournamentButton() { Find("OLC", "1000"); }

    // Clears a pending private choice; usable exactly with chips >= the amount, the lock shown otherwise.
    void ApplyLock();

    std::string_view TypeName() const override { return "GetBootAmount"; }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void Find(const std::string& type, const std::string& amount);
    void OnFound(const SocketData& answer);
    FillMainMenu* Menu();
};

}  // namespace tp
