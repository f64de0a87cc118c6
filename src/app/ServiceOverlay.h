#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

class DesktopDialogService;
class DesktopToastService;
class Engine;
class Node;

// Shows the in-window stand-ins of the phone's toast and native dialog as widgets on a canvas above every scene:
// the toast at the bottom while it lasts, the top dialog centred over a dimmer that takes every click below it.
// Dialog buttons are named "DialogButton0" and "DialogButton1".
class ServiceOverlay : public Component {
public:
    static constexpr int SORTING_ORDER = 1000;

    ServiceOverlay(DesktopToastService* toasts, DesktopDialogService* dialogs) : toasts_(toasts), dialogs_(dialogs) {}

    // Builds the overlay canvas (kept through scene changes).
    static ServiceOverlay* Create(Engine& engine, DesktopToastService* toasts, DesktopDialogService* dialogs);

    std::string_view TypeName() const override { return "ServiceOverlay"; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void ShowToast();
    void ShowDialog();

    DesktopToastService* toasts_;
    DesktopDialogService* dialogs_;
    NodeHandle toast_, toastText_, dialog_, title_, message_, buttons_[2];
    std::string shownToast_;
    std::string shownDialog_;  // title, message and buttons of the dialog on screen
};

}  // namespace tp
