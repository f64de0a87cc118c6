#pragma once

namespace tp {

// The keys the UI reacts to. Escape doubles as the phone's back key.
enum class Key { Escape, Backspace, Return, Tab, Delete, Left, Right, Other };

}  // namespace tp
