// The driver's own commands: the generator, start-up, time, input, window events, the state
// (`dump`, `expect`, `expect-count`), screenshots and the picture list. They sit in the same table
// as the commands each subsystem adds from its own file.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "script_driver.h"

namespace frothwick {

namespace {

using Args = std::vector<std::string>;

// Parses every argument from index `from` on with ArgInt and narrows each to int32 by a cast. With
// no arguments left, it returns an empty list.
std::vector<int32_t> IntArgs(const Args& args, size_t from) {
  std::vector<int32_t> out;
  for (size_t i = from; i < args.size(); ++i)
    out.push_back(static_cast<int32_t>(ArgInt(args, i, "value")));
  return out;
}

// Expects exactly one word after the command name.
Direction ParseDirection(const Args& args) {
  if (args.size() != 2) throw ScriptError("expected up, down, left or right");
  const std::string& d = args[1];
  if (d == "up") return Direction::Up;
  if (d == "down") return Direction::Down;
  if (d == "left") return Direction::Left;
  if (d == "right") return Direction::Right;
  throw ScriptError("unknown direction \"" + d + "\"");
}

// ---- the generator ----

const CommandRegistrar kSeed("seed", [](ScriptDriver& driver, const Args& args) {
  if (args.size() != 2) throw ScriptError("usage: seed N");
  ScriptedRandom& rng = driver.Rng();
  // Stores the seed in forcedSeed and reseeds at once, so the next draws already follow it.
  rng.forcedSeed = static_cast<uint64_t>(ArgInt(args, 1, "seed"));
  rng.Seed(*rng.forcedSeed);
});

const CommandRegistrar kRandom("random", [](ScriptDriver& driver, const Args& args) {
  // Every argument after the command goes to QueueAny; a bare `random` passes an empty list.
  driver.Rng().QueueAny(IntArgs(args, 1));
});

const CommandRegistrar kRandomFor("random-for", [](ScriptDriver& driver, const Args& args) {
  // N comes first and at least one value must follow it.
  if (args.size() < 3) throw ScriptError("usage: random-for N V1 V2 ...");
  driver.Rng().QueueFor(static_cast<int32_t>(ArgInt(args, 1, "n")), IntArgs(args, 2));
});

const CommandRegistrar kRandomDefault("random-default", [](ScriptDriver& driver, const Args& args) {
  if (args.size() != 3) throw ScriptError("usage: random-default N V|off");
  const auto n = static_cast<int32_t>(ArgInt(args, 1, "n"));
  if (args[2] == "off") {
    driver.Rng().SetDefault(n, std::nullopt);
  } else {
    const auto v = static_cast<int32_t>(ArgInt(args, 2, "value"));
    // A default must be a result Random(N) could give, so 0 ≤ V < N; an N below 1 counts as 1, so
    // only 0 passes. For example, N=6 allows 0 to 5. The word "off" passes nullopt instead.
    if (v < 0 || v >= std::max(n, 1))
      throw ScriptError("default value " + args[2] + " does not fit Random(" + args[1] + ")");
    driver.Rng().SetDefault(n, v);
  }
});

// ---- start-up and time ----

const CommandRegistrar kStart("start", [](ScriptDriver& driver, const Args& args) {
  // Checked before the argument count, so a second `start` always reports "already started".
  if (driver.Started()) throw ScriptError("already started");
  if (args.size() != 1) throw ScriptError("usage: start");
  driver.Start();
});

const CommandRegistrar kAdvance("advance", [](ScriptDriver& driver, const Args& args) {
  driver.RequireStarted(args[0]);
  if (args.size() != 2) throw ScriptError("usage: advance MS");
  // Zero is allowed and moves the clock to its current time.
  const long long ms = ArgInt(args, 1, "milliseconds");
  if (ms < 0) throw ScriptError("advance needs a non-negative time");
  driver.AdvanceTo(driver.Clock().NowMs() + ms);
});

const CommandRegistrar kFrames("frames", [](ScriptDriver& driver, const Args& args) {
  driver.RequireStarted(args[0]);
  if (args.size() != 2) throw ScriptError("usage: frames N");
  const long long n = ArgInt(args, 1, "frame count");
  if (n < 0) throw ScriptError("frames needs a non-negative count");
  // Converts frames to milliseconds with the frame timer's interval.
  driver.AdvanceTo(driver.Clock().NowMs() + n * FrameTimer::kIntervalMs);
});

// ---- input ----

const CommandRegistrar kKey("key", [](ScriptDriver& driver, const Args& args) {
  driver.RequireStarted(args[0]);
  if (args.size() < 2) throw ScriptError("usage: key VK [alt] [ctrl] [shift] [repeat]");
  const long long code = ArgInt(args, 1, "key code");
  // Limited to 16 bits because the code is cast to uint16_t for FormKeyDown.
  if (code < 0 || code > 0xFFFF) throw ScriptError("key code out of range");
  ShiftState shift;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "alt")
      shift.alt = true;
    else if (args[i] == "ctrl")
      shift.ctrl = true;
    else if (args[i] == "shift")
      shift.shift = true;
    else if (args[i] != "repeat")
      throw ScriptError("unknown key modifier \"" + args[i] + "\"");
  }
  TMainForm& f = driver.Form();
  f.Guarded([&] { f.FormKeyDown(static_cast<uint16_t>(code), shift); });
});

// One handler serves both commands: the command name decides whether the direction is held or
// released. It does not call RequireStarted.
void HoldOrRelease(ScriptDriver& driver, const Args& args) {
  driver.Input().Set(ParseDirection(args), args[0] == "hold");
}
const CommandRegistrar kHold("hold", HoldOrRelease);
const CommandRegistrar kRelease("release", HoldOrRelease);

const CommandRegistrar kMouseMove("mouse-move", [](ScriptDriver& driver, const Args& args) {
  driver.RequireStarted(args[0]);
  if (args.size() != 3) throw ScriptError("usage: mouse-move X Y");
  const auto x = static_cast<int>(ArgInt(args, 1, "x"));
  const auto y = static_cast<int>(ArgInt(args, 2, "y"));
  TMainForm& f = driver.Form();
  f.Guarded([&] { f.DXDrawMouseMove(x, y); });
});

const CommandRegistrar kMouseDown("mouse-down", [](ScriptDriver& driver, const Args& args) {
  driver.RequireStarted(args[0]);
  if (args.size() != 2) throw ScriptError("usage: mouse-down left|right|middle");
  MouseButton b;
  if (args[1] == "left")
    b = MouseButton::Left;
  else if (args[1] == "right")
    b = MouseButton::Right;
  else if (args[1] == "middle")
    b = MouseButton::Middle;
  else
    throw ScriptError("unknown mouse button \"" + args[1] + "\"");
  TMainForm& f = driver.Form();
  // The button goes down at the form's last known mouse position, so a script sets it with
  // mouse-move first.
  f.Guarded([&] { f.DXDrawMouseDown(b, f.MouseX, f.MouseY); });
});

// ---- window events ----

const CommandRegistrar kClose("close", [](ScriptDriver& driver, const Args& args) {
  driver.RequireStarted(args[0]);
  TMainForm& f = driver.Form();
  f.Guarded([&] { f.FormClose(); });
});

const CommandRegistrar kFocusLost("focus-lost", [](ScriptDriver& driver, const Args& args) {
  driver.RequireStarted(args[0]);
  driver.Form().DXTimerDeactivate();
});

const CommandRegistrar kFocusGained("focus-gained", [](ScriptDriver& driver, const Args& args) {
  driver.RequireStarted(args[0]);
  driver.Form().DXTimerActivate();
});

const CommandRegistrar kMaximise("maximise", [](ScriptDriver& driver, const Args& args) {
  driver.RequireStarted(args[0]);
  // Sets the window maximised before FormResize, so the form sees the new state.
  driver.MainWindow().SetMaximised(true);
  driver.Form().FormResize();
});

const CommandRegistrar kResize("resize", [](ScriptDriver& driver, const Args& args) {
  driver.RequireStarted(args[0]);
  driver.Form().FormResize();
});

// ---- the state ----

const CommandRegistrar kDump("dump", [](ScriptDriver& driver, const Args&) {
  // Dump(true) is the consuming dump, which takes the lists it reports, such as the started
  // effects; `expect` reads with Dump(false) and leaves them.
  std::cout << driver.Dump(true).dump() << std::endl;
});

// `expect /pointer VALUE`: VALUE is the rest of the line as written (JSON, else a plain string).
void Expect(ScriptDriver& driver, const Args& args) {
  const bool positive = args[0] == "expect";
  if (args.size() < 3) throw ScriptError("usage: expect /json/pointer VALUE");
  const std::string& line = driver.Line();
  // VALUE is taken from the raw line after the first occurrence of the pointer text, with leading
  // spaces and tabs skipped. So `expect /Level 3` compares the number 3, and text that does not
  // parse as JSON is compared as a plain string.
  const std::string rest = line.substr(line.find(args[1]) + args[1].size());
  const std::string text = rest.substr(rest.find_first_not_of(" \t"));
  nlohmann::json want;
  try {
    want = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception&) {
    want = text;
  }
  const nlohmann::json state = driver.Dump(false);
  nlohmann::json got;
  try {
    got = state.at(nlohmann::json::json_pointer(args[1]));
  } catch (const nlohmann::json::exception&) {
    // A pointer that is missing from the state reads as null, so `expect /X null` passes when X is
    // absent.
    got = nullptr;
  }
  bool same = got == want;
  if (!same && got.is_number() && want.is_number())
    same = std::fabs(got.get<double>() - want.get<double>()) < 1e-9;
  // expect-not inverts the test and reports with " != ".
  if (same != positive)
    throw std::runtime_error("expected " + args[1] + (positive ? " = " : " != ") + want.dump() +
                             ", found " + got.dump());
}
const CommandRegistrar kExpect("expect", Expect);
const CommandRegistrar kExpectNot("expect-not", Expect);

const CommandRegistrar kExpectCount("expect-count", [](ScriptDriver& driver, const Args& args) {
  if (args.size() != 3) throw ScriptError("usage: expect-count CLASS N");
  const long long want = ArgInt(args, 2, "count");
  const SpriteEngine& engine = driver.Form().SpriteEngine;
  long long got = 0;
  // Counts only sprites whose ClassName matches exactly and that are not dead, so sprites awaiting
  // removal are left out.
  for (int i = 0; i < engine.Count(); ++i)
    if (engine.Items(i)->ClassName() == args[1] && !engine.Items(i)->Dead()) ++got;
  if (got != want)
    throw std::runtime_error("expected " + std::to_string(want) + " live " + args[1] + ", found " +
                             std::to_string(got));
});

// ---- pictures ----

const CommandRegistrar kScreenshot("screenshot", [](ScriptDriver& driver, const Args& args) {
  driver.RequireStarted(args[0]);
  if (args.size() != 2) throw ScriptError("usage: screenshot FILE.png");
  // A false result from SavePng becomes an error naming the file.
  if (!driver.Surface().SavePng(args[1]))
    throw std::runtime_error("cannot write the screenshot " + args[1] +
                             " (is the driver running with --no-render?)");
});

const CommandRegistrar kPictures("pictures", [](ScriptDriver& driver, const Args&) {
  TMainForm& f = driver.Form();
  // Before start, it loads Graphic.dxg itself so the list can be printed without starting the
  // game. Each line gives the quoted name, then the frame width, frame height and frame count.
  if (!driver.Started()) f.ImageList.LoadFromFile(f.DataPath("Graphic.dxg"));
  for (const std::string& name : f.ImageList.Names()) {
    const Picture& p = f.ImageList.Lookup(name);
    std::cout << '"' << name << "\" " << p.frameWidth << ' ' << p.frameHeight << ' ' << p.frameCount
              << "\n";
  }
});

}  // namespace

}  // namespace frothwick
