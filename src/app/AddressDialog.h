#pragma once

#include <string>

namespace tp {

class Clipboard;
class DialogService;
class ToastService;

// Where no browser or mail program can take an address, the player still gets it: a dialog shows it (a mail
// link as its mailbox) with a button that copies it to the clipboard.
class AddressDialog {
public:
    AddressDialog(DialogService& dialogs, Clipboard& clipboard, ToastService& toasts)
        : dialogs_(dialogs), clipboard_(clipboard), toasts_(toasts) {}

    void Show(const std::string& url);

    // What the player is shown and copies: a mail link's mailbox, any other address whole.
    static std::string ShownAddress(const std::string& url);

private:
    DialogService& dialogs_;
    Clipboard& clipboard_;
    ToastService& toasts_;
};

}  // namespace tp
