#pragma once

#include "core/PlayerData.h"
#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tp {

class Animator;
class Button;
class Image;
class ReelStrip;
class Text;

// The slots scene's controller: the stake and the number of automatic spins, the spin request, the reels running
// to the server's cards and the result. The server decides every spin; a refusal or a failed request is no spin,
// and the controls come back for whatever the balance still allows.
class SlotsManager : public Component {
public:
    static constexpr std::int64_t MIN_BET = 1000000;
    static constexpr int MAX_SPINS = 50;
    static constexpr double REEL_SECONDS = 5.0;

    Text* chipsText = nullptr;
    int numberOfSpins = 10;
    Text* numberOfSpinsText = nullptr;
    std::int64_t betAmount = MIN_BET;
    Text* betAmountText = nullptr;
    Animator* slideAnim = nullptr;
    Text* pairText = nullptr;
    Text* colorText = nullptr;
    Text* seqText = nullptr;
    Text* pureSeqText = nullptr;
    Text* trailText = nullptr;
    Button* spinDecreaseButton = nullptr;
    Button* spinIncreaseButton = nullptr;
    Button* betAmountDecreaseButton = nullptr;
    Button* betAmountIncreaseButton = nullptr;
    Button* maxButton = nullptr;
    Button* spinButton = nullptr;
    Button* autoSpinButton = nullptr;
    Image* spinButtonImage = nullptr;
    Text* spinButtonText = nullptr;  // the spin button's caption, "SPIN" or "STOP" with its picture
    std::string spinImage = "button-green";
    std::string stopImage = "button-red";
    std::array<ReelStrip*, 3> slots{};
    Text* winnerText = nullptr;
    Text* winningTextPro = nullptr;
    bool isPlayingAutoBet = false;
    std::array<float, 3> offset{0.923f, 0.923f, 0.923f};
    std::array<float, 3> cardOffsets{};
    float gameIndex = 0;
    std::vector<NodeHandle> winningParticle;

    // Controls.
    void IncreaseSpin();
    void DecreaseSpin();
    void IncreaseChips();
    void DecreaseChips();
    void MaxCall();
    void SpinSlots();
    void AutoSpin();
    void SlideInfo();
    void OpenMainMenu();

    void AssignValues();
    void PlaySlots();
    void DisableAllButtons();
    void EnableAllButtons();
    void AutoSpinSlots();
    // The reel's target offset for a card text of the running spin.
    float reCardIndex(const std::string& card) const;
    // True while a spin is on its way or its reels run.
    bool IsSpinning() const { return spinning_; }

    std::string_view TypeName() const override { return "SlotsManager"; }

protected:
    void Start() override;

private:
    void SendSpin();
    void OnSpinAnswer(const PlayerData& data);
    void OnRefused(const PlayerData& data, const std::string& message);
    void AssignSlotCards(const PlayerData& data);
    void CompleteSpinCallback(const PlayerData& data);
    void BackToIdle();
    void ShowBet();
    void ShowSpins();
    std::int64_t Balance() const;
    std::int64_t MaxBet() const;

    bool spinning_ = false;
};

}  // namespace tp
