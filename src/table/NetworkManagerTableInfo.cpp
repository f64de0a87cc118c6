/*
 * Applies the server's table messages to the shared TableElements view and to the seats. Each
 * handler reads message_ and does nothing unless the message reports success. OnGetTableInfo fills
 * in the table's type, limits, code and pot from the first response entry. A variation round runs
 * through three methods: OnSelectVariations opens the chooser for the local player and marks the
 * other seats, Select_Variations sends the pick, and OnSetVariations closes the chooser and shows
 * the result.
 */
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/SelectVariationJSON.h"
#include "core/SettingsKeys.h"
#include "core/URL.h"
#include "platform/engine/Node.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "table/GetPlayersWithPosition.h"
#include "table/NetworkManager.h"
#include "table/PlayerController.h"
#include "table/PlayerElements.h"
#include "table/TableElements.h"

#include <array>

namespace tp {

namespace {

// varType is the key compared with the server's text, so its spelling and case must match exactly.
// The hindi text is shown in the session's Hindi font, so text and font have to change together.
struct Caption {
    std::string_view varType;
    std::string_view english;
    std::string_view hindi;
};

constexpr std::array<Caption, 4> CAPTIONS{{
    {"muflis", "Muflis", "mufils"},
    {"AK47", "AK47", "AK47"},
    {"LowJoker", "Lowest Joker", "^ae$a jaekr"},
    {"HighJoker", "Highest Joker", "b@a jaekr"},
}};

void SetText(Text* label, const std::string& text) {
    if (label != nullptr) label->SetText(text);
}

void ShowControl(const Component* control, bool shown) {
    if (control != nullptr) control->GetNode().SetActive(shown);
}

void SetShown(const NodeHandle& handle, bool shown) {
    if (Node* n = handle.Get()) n->SetActive(shown);
}

// Text that does not parse counts as 0 and is still shown as an amount. Without a session or
// formatter the plain digits are used, so a label is never left without a value.
std::string InfoAmount(const std::string& text) {
    const std::int64_t value = RecordMapper::ParseInt64(text).value_or(0);
    const GameManager* session = GameManager::Instance;
    return session != nullptr && session->format != nullptr ? session->format->FormatNumberOnTableInfo(value)
                                                            : std::to_string(value);
}

bool IsHindi() {
    const GameManager* session = GameManager::Instance;
    const SettingsStore* settings = session != nullptr ? session->Services().settings : nullptr;
    return settings != nullptr && settings->GetInt(SettingsKeys::LANGUAGE) == 1;
}

}  // namespace

// In Hindi the font is set before the text, while in English the label's font is not touched. A
// type that is not in CAPTIONS leaves the label's text as it was.
void NetworkManager::SetVariationText(Text* _text, const std::string& _varType) {
    if (_text == nullptr) return;
    const GameManager* session = GameManager::Instance;
    const bool hindi = IsHindi();
    if (hindi && session != nullptr) _text->font = session->defaulthindiFont;
    for (const Caption& c : CAPTIONS) {
        if (c.varType != _varType) continue;
        if (!hindi) {
            _text->SetText(std::string(c.english));
            return;
        }
        // The AK47 caption uses Latin letters in both languages, so the Hindi font set above is
        // replaced by the English one for this entry.
        if (c.varType == "AK47" && session != nullptr) _text->font = session->defaultenglishFont;
        _text->SetText(std::string(c.hindi));
        return;
    }
}

// Sends the choice and changes nothing on the table. The chooser stays open until OnSetVariations
// closes it.
void NetworkManager::Select_Variations(const std::string& _variationType) {
    PlaySound("click");
    SelectVariationJSON body;
    body.var_type = _variationType;
    EmitAction("set_variations", body.ToJSON());
}

// Fields are guarded by Has, so a partial message updates just what it carries. The type is
// handled first because later steps build on it: limits may overwrite "No Limit", and the private
// code step tests tableType.
void NetworkManager::OnGetTableInfo() {
    if (!message_.IsSuccess() || message_.response.empty() || tableElements == nullptr) return;
    const auto& e = message_.response.front();
    TableElements& table = *tableElements;
    // Both limits appear twice, on the table and in the info panel, so all four labels are written
    // together to keep the copies equal.
    auto noLimit = [&] {
        for (Text* t :
             {table.maxChaalText, table.maxChaalText_Info, table.maxPotLimitText, table.maxPotLimitText_Info}) {
            SetText(t, "No Limit");
        }
    };
    // A type outside these branches changes neither tableType nor the buttons. OLC is the one type
    // that shows liveButton, and private is the one that hides switchButton.
    if (e.Has("type")) {
        const std::string& type = e.type;
        if (type == "limit") {
            table.tableType = type;
            ShowControl(table.switchButton, true);
            ShowControl(liveButton, false);
        } else if (type == "nolimit") {
            table.tableType = type;
            noLimit();
            ShowControl(table.switchButton, true);
            ShowControl(liveButton, false);
        } else if (type == "variation_limit" || type == "variation_nolimit") {
            table.tableType = type;
            if (type == "variation_nolimit") noLimit();
            ShowControl(table.switchButton, true);
            if (e.Has("var_type")) {
                URL::DebugPrint((type == "variation_limit" ? "Limit : " : "No Limit : ") + e.var_type);
                if (!e.var_type.empty()) SetShown(table.variationTableCodeGO, true);
                SetVariationText(table.variationTableCodeText, e.var_type);
            }
            ShowControl(liveButton, false);
        } else if (type == "private") {
            table.tableType = type;
            ShowControl(table.switchButton, false);
            ShowControl(liveButton, false);
        } else if (type == "OLC") {
            table.tableType = type;
            ShowControl(table.switchButton, true);
            ShowControl(liveButton, true);
        }
    }
    if (e.Has("bootedAmountChips") && !e.bootedAmountChips.empty()) {
        SetText(table.bootAmountText, InfoAmount(e.bootedAmountChips));
        SetText(table.bootAmountText_Info, InfoAmount(e.bootedAmountChips));
    }
    // This runs after the type branch, so a non-empty limit replaces a "No Limit" written there.
    // The label gets the formatted amount while maxChaalLimit keeps the number; an empty value
    // leaves both unchanged.
    if (e.Has("chaalAmountLimit") && !e.chaalAmountLimit.empty()) {
        SetText(table.maxChaalText, InfoAmount(e.chaalAmountLimit));
        SetText(table.maxChaalText_Info, InfoAmount(e.chaalAmountLimit));
        table.maxChaalLimit = RecordMapper::ParseInt64(e.chaalAmountLimit).value_or(0);
    }
    if (e.Has("tableAmountLimit") && !e.tableAmountLimit.empty()) {
        SetText(table.maxPotLimitText, InfoAmount(e.tableAmountLimit));
        SetText(table.maxPotLimitText_Info, InfoAmount(e.tableAmountLimit));
        table.maxTableLimit = RecordMapper::ParseInt64(e.tableAmountLimit).value_or(0);
    }
    // An empty code hides the panel, and the stored code and label are emptied with it, so an old
    // code does not linger.
    if (e.Has("private_table_code")) {
        SetShown(table.privateTableCodeGO, !e.private_table_code.empty());
        table.privateTableCode = e.private_table_code;
        SetText(table.privateTableCodeText, e.private_table_code);
        // The lobby's rejoin button offers the boot of the last private table only.
        GameManager* session = GameManager::Instance;
        SettingsStore* settings = session != nullptr ? session->Services().settings : nullptr;
        // The test uses the stored type, not e.type, so a message without a type still counts as
        // private if an earlier one said so. The boot is saved as the raw text, unformatted.
        if (settings != nullptr && table.tableType == "private") {
            settings->SetString(SettingsKeys::PREVIOUS_BOOT_AMOUNT, e.bootedAmountChips);
        }
    }
    if (e.Has("totalAmount")) {
        const std::int64_t pot = RecordMapper::ParseInt64(e.totalAmount).value_or(0);
        // A total that is zero, negative or unreadable is ignored, so it does not overwrite the
        // pot already on the table.
        if (pot > 0) table.GetTotalAmountOnTable(pot);
    }
    // The info panel is opened only between games; while one is being played it is left as it is.
    if (!table.isGamePlaying) SetShown(table.tableInfoGO, true);
    const std::string boot = InfoAmount(e.bootedAmountChips);
    LogEvent("Table : " + e.type + " - Boot Amount : " + boot);
    googleAnalyticsString = "C Table : " + e.type + " - Boot Amount : " + boot;
}

void NetworkManager::OnSelectVariations() {
    if (!message_.IsSuccess()) return;
    // pElements is used without a test, so the seats handed to this callback must have it set.
    ForEachEntrySeat([this](std::int32_t, PlayerController& seat) {
        if (seat.pElements->isLocalPlayer) {
            if (tableElements != nullptr) tableElements->OpenSelectVariationCanvas();
        } else {
            SetShown(seat.pElements->selectingVariationGO, true);
        }
    });
}

// The chooser closes and isVariation is cleared even when the response has no entry; then just the
// caption keeps its earlier text.
void NetworkManager::OnSetVariations() {
    if (!message_.IsSuccess() || tableElements == nullptr) return;
    tableElements->CloseSelectVariationCanvas();
    SetShown(tableElements->variationTableCodeGO, true);
    if (!message_.response.empty())
        SetVariationText(tableElements->variationTableCodeText, message_.response.front().var_type);
    tableElements->isVariation = false;
    if (players == nullptr) return;
    // Clears the marker on all seats instead of the message's entries, so it does not matter which
    // seat was choosing.
    for (auto& p : players->_players) {
        if (p.pController != nullptr && p.pController->pElements != nullptr) {
            SetShown(p.pController->pElements->selectingVariationGO, false);
        }
    }
}

void NetworkManager::OnViewCardsVar() {
    if (!message_.IsSuccess()) return;
    ForEachEntrySeat([this](std::int32_t entry, PlayerController& seat) {
        // The cards turn after a delay, with auto view on and the extra card animation off. The
        // view button is hidden right away, since AssignCards would not hide it until the delay is
        // over.
        seat.pElements->AssignCardsAfterDelay(message_, entry, true, false);
        if (seat.pElements->viewCardButton != nullptr) seat.pElements->viewCardButton->GetNode().SetActive(false);
    });
}

void NetworkManager::OnOLCWinningAmount() {
    if (!message_.IsSuccess()) return;
    StopSideEffect();
    const GameManager* session = GameManager::Instance;
    for (const auto& e : message_.response) {
        // An entry whose player has no seat here is skipped, and the loop goes on to the next
        // winner.
        PlayerController* seat = SeatOfPlayer(e.playerId);
        if (seat == nullptr || tableElements == nullptr) continue;
        const std::int64_t amount = RecordMapper::ParseInt64(e.amount).value_or(0);
        const std::string won = session != nullptr && session->format != nullptr ? session->format->FormatNumber(amount)
                                                                                 : std::to_string(amount);
        std::string facebook = e.facebook;
        // Lowercasing lets "True" and "true" both count. The cast to unsigned char is needed
        // because tolower is undefined for negative char values.
        for (char& c : facebook)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string line = IsLocal(e.playerId)
                                     ? "You've won " + won
                                     : URL::TrimNameForOthers(e.name, facebook == "true", e.tempname) + " won " + won;
        TableElements::SetPlayerText(tableElements->tableMessageText, line);
    }
}

}  // namespace tp
