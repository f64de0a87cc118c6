#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

class Animator;
class Button;
class Cards;
class EventTrigger;
class Image;
class InputField;
class ShareService;
class Slider;
class Text;
class Toggle;

// The table scene's view of everything that belongs to the table rather than a seat: limits, the pot with its
// count-up, the local player's action bar and pre-selection bar, raise and lower, busy covers, the side-show panel
// and its timer, the variation countdown and the table's popups. Popups are animators with the flag "isopen".
class TableElements : public Component {
public:
    // Sharing the private code needs the share sheet and the game's download link (deployment settings).
    struct Services {
        ShareService* share = nullptr;
        std::string downloadUrl;
    };

    static constexpr const char* SHARE_TITLE = "Teen Patti Marigold Private Table Code";
    static constexpr const char* SHARE_TEXT_START =
        "Waiting for you to join my table on Teen Patti Marigold, #1 card game. Use this code : ";
    static constexpr const char* SHARE_TEXT_END = " to join me or click here to download the game ";
    // The variation countdown's length for the scene's slider: the server's choice time.
    static constexpr float VARIATION_COUNTDOWN = 10.0f;
    // Longest player-written text put on a label (the server's own chat limit).
    static constexpr std::size_t MAX_PLAYER_TEXT_BYTES = 200;

    TableElements() = default;
    explicit TableElements(Services services) : services_(std::move(services)) {}

    // --- scene references and values, in declaration order
    NodeHandle tableInfoGO;
    NodeHandle cardDistributePos;
    Text* bootAmountText = nullptr;
    Text* bootAmountText_Info = nullptr;
    Text* maxChaalText = nullptr;
    Text* maxChaalText_Info = nullptr;
    Text* maxPotLimitText = nullptr;
    Text* maxPotLimitText_Info = nullptr;
    Text* messageText = nullptr;       // plain
    Text* tableMessageText = nullptr;  // plain: it may carry another player's name
    Text* maxNumberOfBlindText = nullptr;
    std::string maxNumberOfBlind;
    std::int64_t maxChaalLimit = 0;
    std::int64_t maxTableLimit = 0;
    std::string tableType;
    bool isGamePlaying = false;
    std::string defaultSprite;  // scene data: profile picture of an empty seat
    std::vector<Button*> localGiftItems;
    std::vector<NodeHandle> nonLocalGiftItems;
    NodeHandle totalAmountOnTableGO;
    Text* totalAmountOnTableText = nullptr;
    std::int64_t totalAmountOnTable = 0;
    std::int64_t tempTotalAmountOnTable = 0;
    std::string privateTableCode;
    NodeHandle privateTableCodeGO;
    Text* privateTableCodeText = nullptr;
    NodeHandle variationTableCodeGO;
    Text* variationTableCodeText = nullptr;  // plain
    std::int64_t forceDeduct = 0;
    Text* forceDeductText = nullptr;
    Animator* chipsBounceAnim = nullptr;
    Button* increaseButton = nullptr;
    Button* decreaseButton = nullptr;
    NodeHandle tableTotalAmountGO;
    NodeHandle loadingBlindButton;
    NodeHandle loadingShowButton;
    NodeHandle loadingPackButton;
    NodeHandle loadingForceButton;
    NodeHandle loadingBlindParticle;
    NodeHandle loadingShowParticle;
    NodeHandle loadingPackParticle;
    NodeHandle loadingForceParticle;
    NodeHandle chaalMenuGO;
    NodeHandle chaalNONMenuGO;
    Text* chaalAmountText = nullptr;
    Text* chaalNONAmountText = nullptr;
    Text* forceSideShowCountText = nullptr;
    std::int64_t amountMultiplier = 0;
    std::int64_t amount = 1;
    std::int64_t tempAmount = 1;
    Text* amountText = nullptr;
    Button* showButton = nullptr;
    Button* chaalButton = nullptr;
    Button* forcesideshowButton = nullptr;
    EventTrigger* showButtonEvent = nullptr;
    EventTrigger* chaalButtonEvent = nullptr;
    EventTrigger* forcesideshowButtonEvent = nullptr;
    EventTrigger* packButtonEvent = nullptr;
    Toggle* showButtonToggle = nullptr;
    Toggle* chaalButtonToggle = nullptr;
    Toggle* packButtonToggle = nullptr;
    Text* chaalButtonText = nullptr;  // plain
    Text* chaalToggleText = nullptr;  // plain
    NodeHandle userShowGO;
    NodeHandle userSideShowGO;
    NodeHandle userForceSideShowGO;
    NodeHandle sideShowPanelGO;
    Text* acceptSideShowText = nullptr;  // plain: it carries another player's name
    bool isSideShowSliderOn = false;
    Slider* sideShowSlider = nullptr;
    Color packColor = Color::White();
    Color playColor = Color::White();
    Color waitColor = Color::White();
    Animator* emojiGO = nullptr;
    Animator* giftsGO = nullptr;
    float chipCountDuration = 0.0f;
    Animator* leaveCanvas = nullptr;
    Button* switchButton = nullptr;
    Animator* selectVariationCanvas = nullptr;
    Animator* chatCanvas = nullptr;
    InputField* chatInputField = nullptr;
    Animator* mainTableInfoPanel = nullptr;
    std::vector<NodeHandle> tableInfoPanels;  // pages 0, 1, 2
    bool isVariation = false;
    Slider* variationSliderValue = nullptr;
    Image* variationSliderImage = nullptr;
    Color variationSliderNormalColor = Color::White();
    Color variationSliderHighlitedColor = Color::White();
    Text* valriationSliderText = nullptr;
    Cards* _cards = nullptr;  // found by type when created

    // --- operations
    void ResetTableElements();
    void InvokeSwitch();
    void OnSwitchButton(float _delay);
    void OffSwitchButton();
    void EnableLoadingButtons(bool _buttonLoading, bool _blindParticle, bool _showParticle, bool _packParticle,
                              bool _forceParticle);
    void DisableLoadingButtons();
    void SetTotalAmountOnTable(std::int64_t _amount);
    void GetTotalAmountOnTable(std::int64_t _amount);
    void DisableEmojis();
    void MyTurn();
    void NotMyTurn();
    void NotMyTurnSS();
    void OpenSideShowPanel();
    void CloseSideShowPanel();
    void UserPackLocally();
    void CloseEmojiPopup();
    void CloseGiftPopup();
    void IncreaseAmount();
    void DecreaseAmount();
    void ResetAmountMultiplier(std::int64_t _amount);
    void OpenSettingCanvas();
    void OpenLeaveCanvas();
    void CloseLeaveCanvas();
    void OpenSelectVariationCanvas();
    void CloseSelectVariationCanvas();
    void OpenTableInfoPanelCanvas();
    void CloseTableInfoPanelCanvas();
    void OpenChatCanvas();
    void CloseChatCanvas();
    void OpenInApp();
    // Shares the private code; nothing without a code (the button is hidden then).
    void SharePCode();

    // Capped tables bound raising by their limits.
    static bool IsCappedTable(std::string_view tableType);
    // The information page of a table type: 0, 1, 2, or -1 for none.
    static int InfoPageOf(std::string_view tableType);
    // The countdown text: at least two integer digits and exactly two decimals ("09.50").
    static std::string CountdownText(float seconds);
    // Amounts in the session's formats (a default formatter without a session).
    static std::string FormatNumber(std::int64_t num);
    static std::string FormatNumberOnTable(std::int64_t num);
    // Plays a named sound when the sound player exists.
    static void PlaySound(const std::string& name);
    // Text written by another player, shown literally: markup is taken out of rich labels, and it is cut to
    // MAX_PLAYER_TEXT_BYTES on a character boundary.
    static void SetPlayerText(Text* label, std::string_view text);

    const Services& GetServices() const { return services_; }
    std::string_view TypeName() const override { return "TableElements"; }

protected:
    void Awake() override;
    void Update() override;

private:
    void SetBottomArea(bool chaalMenu, bool chaalNONMenu, bool tableInfo);
    void SetPopup(Animator* popup, bool open, const char* sound);
    void ShowTableAmount(std::int64_t amount);
    void ShowTempAmount();

    Services services_;
    bool isColorChanging = false;
};

}  // namespace tp
