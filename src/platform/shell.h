// The desktop around the game: the player's browser and modal message boxes.
#pragma once

#include <string>
#include <vector>

namespace frothwick {

class Shell {
 public:
  virtual ~Shell() = default;
  // Hands an address to the desktop's browser; whether it opened is not reported.
  virtual void OpenUrl(const std::string& url) = 0;
  // A modal information box with one OK button; returns when the player has closed it.
  virtual void ShowMessage(const std::string& text) = 0;
};

// The headless shell of the driver and the tests: it opens nothing and shows nothing, and keeps
// every address and message in order.
class RecordingShell final : public Shell {
 public:
  void OpenUrl(const std::string& url) override { urls.push_back(url); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> urls;
  std::vector<std::string> messages;
};

}  // namespace frothwick
