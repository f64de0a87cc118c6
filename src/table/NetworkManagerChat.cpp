/*
 * Sends the player's chat lines and gifts to the table and shows the ones the server reports back.
 * Sending draws nothing: chat bubbles, the closing of the windows and the gift animations wait for
 * the server's message, which the handlers read from message_. A gift message first puts its two
 * parties' seats in firstGiftPos and secGiftPos, then either starts the emoticon coroutine or
 * throws a copy of a table item from one seat to the other. The animations outlast the handler, so
 * their later steps keep NodeHandles and look each node up again before touching it.
 */
#include "core/ChaatJSON.h"
#include "core/GameManager.h"
#include "core/GiftItemsJSON.h"
#include "core/URL.h"
#include "media/DownloadAssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RoutineWait.h"
#include "platform/services/AssetBundle.h"
#include "platform/services/AssetBundleService.h"
#include "platform/storage/SettingsStore.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "presentation/InstantiateGiftsAnimation.h"
#include "table/GetPlayersWithPosition.h"
#include "table/NetworkManager.h"
#include "table/PlayerController.h"
#include "table/PlayerElements.h"
#include "table/TableElements.h"

#include <algorithm>

namespace tp {

namespace {

void SetInteractable(const std::vector<Button*>& buttons, bool interactable) {
    for (Button* b : buttons) {
        if (b != nullptr) b->SetInteractable(interactable);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------- actions

void NetworkManager::Send_Chat(Text* chatText) {
    if (chatText == nullptr || chatText->GetText().empty()) return;
    ChaatJSON chat;
    chat.playerId = GameManager::Instance != nullptr ? GameManager::Instance->localPlayerID : std::string();
    chat.messages = chatText->GetText();
    EmitAction("send_message", chat.ToJSON());
}

// The field keeps its text here. OnSendMessage clears it once the player's own line comes back, so
// a line refused while the link is down is not lost.
void NetworkManager::Send_Chat_Input() {
    InputField* field = tableElements != nullptr ? tableElements->chatInputField : nullptr;
    if (field == nullptr || field->GetText().empty()) return;
    ChaatJSON chat;
    chat.playerId = GameManager::Instance != nullptr ? GameManager::Instance->localPlayerID : std::string();
    chat.messages = field->GetText();
    EmitAction("send_message", chat.ToJSON());
}

// Despite its name the argument is text, not a number: OnSendItems passes a local item on to be
// looked up in localGiftBundles.
void NetworkManager::SendLocalGiftItems(const std::string& _giftNumber) {
    SendGift("local", _giftNumber, localButtons);
}

// The number is an index into tableElements->nonLocalGiftItems, sent as text (3 becomes "3") and
// parsed again in OnSendItems.
void NetworkManager::SendNonLocalGiftItems(std::int32_t _giftNumber) {
    SendGift("nonlocal", std::to_string(_giftNumber), nonLocalButtons);
}

// The receiver is whatever secondPlayerNameForGifts holds at this moment, so it has to be set
// before an item is picked.
void NetworkManager::SendGift(const char* type, const std::string& item, const std::vector<Button*>& buttons) {
    const GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    GiftItemsJSON gift;
    gift.type = type;
    gift.firstPerson = session->localPlayerID;
    gift.secondPerson = session->secondPlayerNameForGifts;
    gift.itemNumber = item;
    // EmitAction returns false while the link is down. Leaving here keeps the buttons usable for
    // another try.
    if (!EmitAction("send_items", gift.ToJSON())) return;
    // The window's buttons come back when it opens again.
    SetInteractable(buttons, false);
}

// ---------------------------------------------------------------------------------------------- messages

void NetworkManager::OnSendMessage() {
    if (!message_.IsSuccess()) return;
    for (const auto& e : message_.response) {
        PlayerController* seat = SeatOfPlayer(e.playerId);
        if (seat == nullptr || seat->pElements == nullptr) continue;
        seat->pElements->DisplayChatHead(e.messages);
        // Only the player's own line closes the chat window and empties the field; a line from
        // someone else must not wipe what is being typed.
        if (seat->pElements->isLocalPlayer && tableElements != nullptr) {
            tableElements->CloseChatCanvas();
            if (tableElements->chatInputField != nullptr) tableElements->chatInputField->SetText("");
        }
    }
}

void NetworkManager::OnSendItems() {
    if (!message_.IsSuccess() || message_.response.empty()) return;
    const auto& e = message_.response.front();
    // The parties of this gift only: a gift from or to a player who is not seated has nowhere to go.
    firstGiftPos = {};
    secGiftPos = {};
    // An unseated sender leaves firstGiftPos empty, and ThrowGift then returns before creating
    // anything.
    if (PlayerController* sender = SeatOfPlayer(e.firstPerson); sender != nullptr && sender->pElements != nullptr) {
        firstGiftPos = sender->GetNode().Handle();
        if (sender->pElements->isLocalPlayer && tableElements != nullptr) {
            tableElements->CloseGiftPopup();
            tableElements->CloseEmojiPopup();
        }
    }
    // The receiver's gift icon is handled before the item is checked, so it reacts to both gift
    // types, even when no animation follows.
    if (PlayerController* receiver = SeatOfPlayer(e.secondPerson);
        receiver != nullptr && receiver->pElements != nullptr) {
        secGiftPos = receiver->GetNode().Handle();
        receiver->pElements->DisableAndEnableGiftIcon();
    }
    if (e.type == "local") {
        StartCoroutine(DownloadAssetBundle(e.itemNumber));
        return;
    }
    // With five items "4" passes, while "5" and "-1" are logged and dropped. The check also covers
    // the narrowing cast and the unchecked indexing in ThrowGift.
    const auto number = RecordMapper::ParseInt64(e.itemNumber);
    if (!number || *number < 0 || tableElements == nullptr ||
        *number >= static_cast<std::int64_t>(tableElements->nonLocalGiftItems.size())) {
        URL::DebugPrint("Gift item out of range: " + e.itemNumber);
        return;
    }
    ThrowGift(static_cast<std::int32_t>(*number));
}

// Needs a non-null tableElements and an itemNumber inside nonLocalGiftItems; the caller checks
// both.
void NetworkManager::ThrowGift(std::int32_t itemNumber) {
    const Node* item = tableElements->nonLocalGiftItems[static_cast<std::size_t>(itemNumber)].Get();
    Node* from = firstGiftPos.Get();
    const Node* to = secGiftPos.Get();
    if (item == nullptr || from == nullptr || to == nullptr) return;
    Node* copy = GetEngine().Instantiate(*item, item->Parent(), from->WorldPosition());
    copy->SetActive(true);
    copy->SetLocalScale({0, 0, 0});
    const NodeHandle copyHandle = copy->Handle();
    // The target is a fixed position taken now, so the flight can finish even if the receiver's
    // node goes away meanwhile.
    const Vec3 target = to->WorldPosition();
    auto& grow = ScaleTo(*copy, 1.0f, 0.3).SetEase(Ease::OutSine);
    // Each step starts from the previous one's completion: 0.3 s growing, 1 s flying, then 4 s of
    // the gift's animation and 0.3 s shrinking, about 5.6 s in all. The callbacks capture handles
    // and values but not this controller, hence the engine is taken from the node.
    grow.OnComplete([copyHandle, target] {
        Node* flying = copyHandle.Get();
        if (flying == nullptr) return;
        MoveTo(*flying, target, 1.0).OnComplete([copyHandle] {
            Node* arrived = copyHandle.Get();
            if (arrived == nullptr) return;
            Engine& engine = arrived->GetEngine();
            const auto* gift = arrived->GetComponent<InstantiateGiftsAnimation>();
            const Node* animation = gift != nullptr ? gift->giftAnimation.Get() : nullptr;
            if (animation != nullptr) {
                Node* shown = engine.Instantiate(*animation, arrived->Parent(), arrived->WorldPosition());
                shown->SetActive(true);
                const NodeHandle shownHandle = shown->Handle();
                MakeSequence(*shown)
                    .AppendInterval(4.0)
                    .Append(ScaleTo(*shown, 0.0f, 0.3).SetEase(Ease::OutSine))
                    .OnComplete([shownHandle] {
                        if (Node* n = shownHandle.Get()) n->GetEngine().Destroy(n);
                    });
            }
            // Destroyed last, because the animation's template, parent and position are all read
            // through this node. An item without an animation just disappears on arrival.
            engine.Destroy(arrived);
        });
    });
}

// The argument is a bundle name from which the address is built. It is taken by value because the
// coroutine runs on after the caller's message entry may have been replaced.
Routine NetworkManager::DownloadAssetBundle(std::string _url) {
    const GameManager* session = GameManager::Instance;
    const SettingsStore* settings = session != nullptr ? session->Services().settings : nullptr;
    // Only the table's own emoticons, and only once this device has downloaded them.
    if (std::find(localGiftBundles.begin(), localGiftBundles.end(), _url) == localGiftBundles.end()) co_return;
    if (settings == nullptr || !settings->HasKey(_url) || services_.bundles == nullptr) co_return;
    const std::string address = tp::DownloadAssetBundle::BundleAddress(_url);
    URL::DebugPrint("Download Started : " + address);
    auto request = services_.bundles->LoadFromCacheOrDownload(address, tp::DownloadAssetBundle::BUNDLE_VERSION);
    if (request == nullptr) co_return;
    co_await WaitFor(request);
    if (!request->Succeeded()) {
        URL::LogError("Emoticon bundle not loaded: " + request->Error());
        co_return;
    }
    URL::DebugPrint("Download Finished");
    const auto object = request->Bundle()->MainObject();
    if (!object) co_return;
    URL::DebugPrint("Download Name " + object->name);
    // Unloaded before the seat check, so that exit is covered too; the object is still needed
    // below for its name.
    request->Bundle()->Unload(false);
    // Looked up after the wait, since the seat may have gone while the bundle was loading.
    Node* seat = firstGiftPos.Get();
    if (seat == nullptr) co_return;
    Node* shown = GetEngine().CreateNode(object->name, seat);
    shown->SetLocalScale({0, 0, 0});
    const NodeHandle handle = shown->Handle();
    ScaleTo(*shown, 1.0f, 0.3).SetEase(Ease::OutSine);
    // The wait starts together with the growth, so the emoticon stands at full size for about 5.7
    // s and is gone after about 6.1 s.
    co_await WaitForSeconds(6.0);
    if (Node* n = handle.Get()) {
        ScaleTo(*n, 0.0f, 0.1).OnComplete([handle] {
            if (Node* gone = handle.Get()) gone->GetEngine().Destroy(gone);
        });
    }
}

}  // namespace tp
