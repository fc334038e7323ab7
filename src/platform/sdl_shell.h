// The real desktop: addresses open in the player's browser, messages in modal boxes over the game
// window.
#pragma once

#include "platform/shell.h"

struct SDL_Window;

namespace frothwick {

class SdlShell final : public Shell {
 public:
  explicit SdlShell(SDL_Window* owner) : owner_(owner) {}
  void OpenUrl(const std::string& url) override;
  void ShowMessage(const std::string& text) override;

 private:
  SDL_Window* owner_;
};

}  // namespace frothwick
