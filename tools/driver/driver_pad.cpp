// A game controller in the scripted driver: `pad-button NAME [up]` presses (or releases) a button
// and `pad-axis NAME VALUE` sets a stick axis, through the same game code as a real controller's
// events and polled sticks.
#include <string>
#include <utility>
#include <vector>

#include "menus/pad_controls.h"
#include "script_driver.h"

namespace frothwick {

namespace {

// Presses a named controller button; with a third word `up`, the name and the started game are
// still checked, but no call reaches the game.
const CommandRegistrar kPadButton("pad-button", [](ScriptDriver& driver,
                                                   const std::vector<std::string>& args) {
  static const std::vector<std::pair<std::string, PadButton>> kButtons = {
      {"a", PadButton::A},
      {"b", PadButton::B},
      {"x", PadButton::X},
      {"y", PadButton::Y},
      {"start", PadButton::Start},
      {"back", PadButton::Back},
      {"leftshoulder", PadButton::LeftShoulder},
      {"rightshoulder", PadButton::RightShoulder}};
  // Worked out before the usage check so that any third word other than "up" fails it: "pad-button
  // a down" has three words, up is false, and the usage error is thrown.
  const bool up = args.size() == 3 && args[2] == "up";
  if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && !up))
    throw ScriptError("usage: pad-button a|b|x|y|start|back|leftshoulder|rightshoulder [up]");
  // The name is looked up before the started check, so an unknown name reports itself even before
  // `start`, while a known one needs the game running.
  for (const auto& [name, button] : kButtons) {
    if (name != args[1]) continue;
    if (!driver.Started()) throw ScriptError("pad-button needs start first");
    if (!up) driver.Form().Guarded([&] { PadButtonDown(driver.Form(), button); });
    return;
  }
  throw ScriptError("unknown pad button \"" + args[1] + "\"");
});

const CommandRegistrar kPadAxis("pad-axis", [](ScriptDriver& driver,
                                               const std::vector<std::string>& args) {
  static const std::vector<std::pair<std::string, PadAxis>> kAxes = {{"leftx", PadAxis::LeftX},
                                                                     {"lefty", PadAxis::LeftY},
                                                                     {"rightx", PadAxis::RightX},
                                                                     {"righty", PadAxis::RightY}};
  // The word count is checked first, then the value, then the name: "pad-axis foo 40000" fails on
  // the range, not on the unknown name.
  if (args.size() != 3) throw ScriptError("usage: pad-axis leftx|lefty|rightx|righty VALUE");
  const long long value = ArgInt(args, 2, "axis value");
  if (value < -32768 || value > 32767) throw ScriptError("an axis value is from -32768 to 32767");
  for (const auto& [name, axis] : kAxes) {
    if (name != args[1]) continue;
    // No started game is needed here, and the cast to int keeps the value unchanged because the
    // range check held it to a signed 16-bit span.
    driver.Input().SetAxis(axis, static_cast<int>(value));
    return;
  }
  throw ScriptError("unknown pad axis \"" + args[1] + "\"");
});

}  // namespace

}  // namespace frothwick
