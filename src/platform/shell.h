// The desktop around the game: the player's browser and modal message boxes.
#pragma once

#include <string>

namespace frothwick {

class Shell {
 public:
  virtual ~Shell() = default;
  // Hands an address to the desktop's browser; whether it opened is not reported.
  virtual void OpenUrl(const std::string& url) = 0;
  // A modal information box with one OK button; returns when the player has closed it.
  virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace frothwick
