/*
 * Opens addresses through SDL, logging any failure to standard error, and shows information boxes
 * modal over owner_.
 */
#include "platform/sdl_shell.h"

#include <SDL.h>

#include <iostream>

namespace frothwick {

void SdlShell::OpenUrl(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0)
    std::cerr << "frothwick: the browser did not open " << url << ": " << SDL_GetError() << "\n";
}

void SdlShell::ShowMessage(const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Frothwick", text.c_str(), owner_);
}

}  // namespace frothwick
