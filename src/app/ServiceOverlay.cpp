/*
 * Builds a toast bar and a dialog panel once, hidden, and keeps them in step with two services it
 * polls every frame. Awake makes the widgets and stores handles to them; LateUpdate asks each
 * service for its current item, switches the widgets on or off and rewrites texts only when the
 * content changed. A press goes back to the dialog service as a button index, and the panel closes
 * once that service has no current dialog. A null service counts as having nothing to show.
 */
#include "app/ServiceOverlay.h"

#include "platform/engine/Engine.h"
#include "platform/services/DesktopDialogService.h"
#include "platform/services/DesktopToastService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"

namespace tp {
namespace {

Text* LabelOf(const NodeHandle& h) {
    Node* n = h.Get();
    return n ? n->GetComponent<Text>() : nullptr;
}

}  // namespace

ServiceOverlay* ServiceOverlay::Create(Engine& engine, DesktopToastService* toasts, DesktopDialogService* dialogs) {
    Engine::BuildScope scope(engine);
    Node* canvas = UiFactory::MakeCanvas(engine, "ServiceOverlayCanvas", SORTING_ORDER);
    engine.DontDestroyOnLoad(canvas);
    return canvas->AddComponent<ServiceOverlay>(toasts, dialogs);
}

void ServiceOverlay::Awake() {
    using F = UiFactory;
    Node& root = GetNode();

    Image* toast = F::MakeImage(root, "Toast", "rounded", {0.5f, 0}, {0, 60}, {720, 64}, 16);
    toast->color = Color(0.08f, 0.08f, 0.1f, 0.88f);
    // Lets clicks through to whatever lies under the toast.
    toast->raycastTarget = false;
    Text* toastText = F::MakeLabel(toast->GetNode(), "ToastText", "", 24, {0.5f, 0.5f}, {0, 0}, {680, 56},
                                   TextAnchor::MiddleCenter);
    toast_ = toast->GetNode().Handle();
    toastText_ = toastText->GetNode().Handle();
    toast->GetNode().SetActive(false);

    Image* dimmer = F::MakeImage(root, "DialogDimmer", "", {0.5f, 0.5f}, {0, 0}, {0, 0});
    dimmer->GetNode().GetComponent<RectTransform>()->Stretch();
    dimmer->color = Color(0, 0, 0, 0.55f);
    Node& d = dimmer->GetNode();
    // The panel is a child of the dimmer, so switching the dimmer alone shows or hides the whole
    // dialog.
    Image* panel = F::MakeImage(d, "DialogPanel", "panel-light", {0.5f, 0.5f}, {0, 0}, {600, 320}, 28);
    Node& p = panel->GetNode();
    Text* title = F::MakeLabel(p, "DialogTitle", "", 30, {0.5f, 1}, {0, -24}, {540, 44}, TextAnchor::MiddleCenter,
                               Color::FromBytes(60, 40, 20));
    title->font = "english-bold";
    Text* message = F::MakeLabel(p, "DialogMessage", "", 22, {0.5f, 0.5f}, {0, 14}, {540, 130},
                                 TextAnchor::MiddleCenter, Color::FromBytes(50, 50, 60));
    dialog_ = d.Handle();
    title_ = title->GetNode().Handle();
    message_ = message->GetNode().Handle();
    const char* sprites[2] = {"button-green", "button-red"};
    for (int i = 0; i < 2; ++i) {
        Button* b = F::MakeButton(p, "DialogButton" + std::to_string(i), sprites[i], "", {0.5f, 0}, {0, 28},
                                  {200, 60});
        // Forwards the index only; both buttons exist from the start and serve every later dialog.
        b->onClick.AddListener([this, i] {
            if (dialogs_) dialogs_->Press(std::size_t(i));
        });
        buttons_[i] = b->GetNode().Handle();
    }
    d.SetActive(false);
    toast->GetNode().SetAsLastSibling();  // a toast shows above an open dialog, as the phone's does
}

void ServiceOverlay::LateUpdate() {
    ShowToast();
    ShowDialog();
}

void ServiceOverlay::ShowToast() {
    Node* toast = toast_.Get();
    if (!toast) return;
    auto current = toasts_ ? toasts_->Current() : std::nullopt;
    toast->SetActive(current.has_value());
    // shownToast_ outlives the toast: the label still holds that text, so the same toast shown
    // again needs no rewrite.
    if (current && current->text != shownToast_) {
        shownToast_ = current->text;
        if (Text* t = LabelOf(toastText_)) t->SetText(shownToast_);
    }
}

void ServiceOverlay::ShowDialog() {
    Node* dialog = dialog_.Get();
    if (!dialog) return;
    const DesktopDialogService::Dialog* current = dialogs_ ? dialogs_->Current() : nullptr;
    dialog->SetActive(current != nullptr);
    if (!current) {
        // Forgetting the key makes the next dialog fill the widgets afresh, even if it reads the
        // same.
        shownDialog_.clear();
        return;
    }
    // The null characters keep the parts apart: title "ab" with message "c" differs from title "a"
    // with message "bc".
    std::string key = current->title + '\0' + current->message;
    for (const auto& b : current->buttons) key += '\0' + b;
    if (key == shownDialog_) return;
    shownDialog_ = std::move(key);
    if (Text* t = LabelOf(title_)) t->SetText(current->title);
    if (Text* t = LabelOf(message_)) t->SetText(current->message);
    // The panel has two buttons: a third one in the dialog is not shown, and with none both are
    // hidden.
    std::size_t n = std::min<std::size_t>(current->buttons.size(), 2);
    for (std::size_t i = 0; i < 2; ++i) {
        Node* b = buttons_[i].Get();
        if (!b) continue;
        b->SetActive(i < n);
        if (i >= n) continue;
        // One button sits in the middle; two sit side by side.
        float x = n == 1 ? 0.0f : (i == 0 ? -120.0f : 120.0f);
        b->GetComponent<RectTransform>()->SetAnchoredPosition({x, 28});
        // Relies on the button's label being named after it, such as "DialogButton0Text" under
        // "DialogButton0".
        if (Text* caption = b->FindChild("DialogButton" + std::to_string(i) + "Text")->GetComponent<Text>())
            caption->SetText(current->buttons[i]);
    }
}

}  // namespace tp
