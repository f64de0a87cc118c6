#pragma once

#include <vector>

namespace tp {

class Button;

// The part of the table view that a gift download locks: the buttons of the local gift items. The table view
// implements it next to its Component base, so a download offer finds it in the scene by type.
class LocalGiftItemsView {
public:
    virtual ~LocalGiftItemsView() = default;
    virtual std::vector<Button*> LocalGiftItems() const = 0;

    // Downloads that hold the buttons locked; they unlock when the last one ends.
    int runningDownloads = 0;
};

}  // namespace tp
