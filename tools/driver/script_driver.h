// The scripted driver: runs the game headless on a virtual clock and reads commands, one per line.
// Every command, the driver's own (driver_core.cpp) and those of each subsystem, is registered by
// name from a source file in this folder (CommandRegistrar); subsystems add their own parts of the
// `dump` object the same way (DumpRegistrar).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "platform/virtual_audio.h"
#include "platform/window.h"

namespace frothwick {

// A script error: the driver stops with a message naming the line and exit code 2.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& what) : std::runtime_error(what) {}
};

class ScriptDriver;
using CommandFn = std::function<void(ScriptDriver&, const std::vector<std::string>& args)>;
using DumpFn = std::function<void(ScriptDriver&, nlohmann::json& dump)>;

// Registers a command by name (static object in a driver source file). The function gets the words
// of the line, the command's name first; two commands of the same name stop the driver at start.
struct CommandRegistrar {
  CommandRegistrar(const std::string& name, CommandFn fn);
};
// Registers a contribution to `dump` (static object in a driver source file).
struct DumpRegistrar {
  explicit DumpRegistrar(DumpFn fn);
};
// Registers a step that fills in services of the game before it is created (static object in a
// driver source file), e.g. the HTTP client and the shell.
using ServicesFn = std::function<void(Services& services)>;
struct ServicesRegistrar {
  explicit ServicesRegistrar(ServicesFn fn);
};

// The random source of a script: queued values first, then the seeded generator.
//  - `random V...`          the next calls, whatever their n, return these values in order;
//  - `random-for N V...`    the next calls of Random(N) return these (taken before the general
//  queue);
//  - `random-default N V`   every call of Random(N) that no queue serves returns V.
// Every call is logged as [n, value] for the dump.
class ScriptedRandom final : public RandomSource {
 public:
  int32_t Random(int32_t n) override;
  void Seed(uint64_t seed) override;
  void QueueAny(std::vector<int32_t> values);
  void QueueFor(int32_t n, std::vector<int32_t> values);
  void SetDefault(int32_t n, std::optional<int32_t> value);
  std::vector<std::pair<int32_t, int32_t>> TakeLog();
  // Forces the seed that start-up gives the generator (the `seed` command).
  std::optional<uint64_t> forcedSeed;

 private:
  Pcg32 generator_;
  std::deque<int32_t> any_;
  std::map<int32_t, std::deque<int32_t>> perN_;
  std::map<int32_t, int32_t> defaults_;
  std::vector<std::pair<int32_t, int32_t>> log_;
};

class ScriptDriver {
 public:
  ScriptDriver(std::string dataDir, std::string musicDir, bool render);
  ~ScriptDriver();

  TMainForm& Form() { return *form_; }
  VirtualClock& Clock() { return clock_; }
  ScriptedRandom& Rng() { return random_; }
  HeadlessWindow& MainWindow() { return window_; }
  ManualDirectionInput& Input() { return input_; }
  VirtualWaveList& Waves();
  VirtualMusicLibrary& Music();
  // The rendered sound: effects and songs after the limiter (`audio-record`).
  VirtualMix& Mix();
  SurfaceBackend& Surface() { return *surface_; }
  bool Started() const { return started_; }
  // True while `dump` builds its object (lists "since the last dump" are taken and cleared);
  // false while `expect` looks at the state (nothing is taken).
  bool Consuming() const { return consuming_; }

  // Runs one script line (without its comment); raises ScriptError.
  void Execute(const std::string& line);
  // The line being run, as written (for commands that take the rest of the line verbatim).
  const std::string& Line() const { return line_; }
  // Program entry up to the first showing of the window; raises ScriptError when it fails.
  void Start();
  // Raises ScriptError when the game has not been started yet.
  void RequireStarted(const std::string& command) const;
  // Moves the virtual clock to `target`, running every tick due on the way in time order.
  void AdvanceTo(int64_t target);
  nlohmann::json Dump(bool consume);
  // Errors the game reported to the player since start.
  std::vector<std::string> errors;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  VirtualClock clock_;
  ScriptedRandom random_;
  HeadlessWindow window_;
  ManualDirectionInput input_;
  std::unique_ptr<SurfaceBackend> surface_;
  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<Services> services_;
  std::string dataDir_;
  std::string musicDir_;
  std::string line_;
  bool started_ = false;
  bool consuming_ = true;
};

// Parses an integer argument or raises ScriptError naming it.
long long ArgInt(const std::vector<std::string>& args, size_t i, const char* what);
// The value of a hexadecimal digit (either case), or -1.
int HexDigit(char c);

}  // namespace frothwick
