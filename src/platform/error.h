// The platform's error: raised by a failing platform operation (a missing picture or sound name, an
// unreadable archive, a refused display mode). The application frame reports it to the player and
// abandons the handler that was running: what that handler had done stays done and the game goes on
// with the next event, so one bad picture or sound costs one step rather than the whole game.
#pragma once

#include <stdexcept>
#include <string>

namespace frothwick {

class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace frothwick
