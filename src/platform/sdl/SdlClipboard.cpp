/*
 * Copies text between std::string and SDL's clipboard, first checking that video is up.
 */
#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>

namespace tp {

bool SdlClipboard::SetText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string SdlClipboard::GetText() const {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return {};
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return {};
    std::string out(text);
    // SDL allocated this buffer, so it is released only after the copy.
    SDL_free(text);
    return out;
}

}  // namespace tp
