/*
 * Implements the scripted driver on top of three static registries (commands, dump parts and
 * service steps) that registrar objects fill before main runs. ScriptedRandom serves the game's
 * random calls from queues set by script commands and logs every call. ScriptDriver wires the
 * virtual clock, random source, window, input, surface and audio into a Services object, creates
 * the form from it, and then runs commands that the caller feeds in through Execute. AdvanceTo
 * moves the virtual clock by running due ticks in order. Dump turns the form's state into JSON and
 * lets each registered part add to it.
 */
#include "script_driver.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "app/frame_loop.h"
#include "app/program.h"
#include "platform/audio_output.h"
#include "platform/error.h"
#include "platform/latin1.h"
#include "platform/quit_signals.h"
#include "platform/sdl_surface.h"

namespace frothwick {

// ---- registries ----

namespace {

// A function-local static is built on first use, so registrar objects in other source files can
// add entries during static initialisation whatever order those files are initialised in.
std::map<std::string, CommandFn>& Commands() {
  static std::map<std::string, CommandFn> commands;
  return commands;
}

std::vector<DumpFn>& DumpParts() {
  static std::vector<DumpFn> parts;
  return parts;
}

std::vector<ServicesFn>& ServiceSteps() {
  static std::vector<ServicesFn> steps;
  return steps;
}

}  // namespace

CommandRegistrar::CommandRegistrar(const std::string& name, CommandFn fn) {
  // emplace leaves the map unchanged and returns false when the name already exists, so a
  // duplicate command stops the program at start-up instead of silently replacing the first one.
  if (!Commands().emplace(name, std::move(fn)).second) {
    std::cerr << "frothwick-script: the command \"" << name << "\" is registered twice\n";
    std::abort();
  }
}

DumpRegistrar::DumpRegistrar(DumpFn fn) {
  DumpParts().push_back(std::move(fn));
}

ServicesRegistrar::ServicesRegistrar(ServicesFn fn) {
  ServiceSteps().push_back(std::move(fn));
}

long long ArgInt(const std::vector<std::string>& args, size_t i, const char* what) {
  if (i >= args.size()) throw ScriptError(std::string("missing ") + what);
  // std::stoll raises std::invalid_argument or std::out_of_range, which both derive from
  // std::logic_error, so the one catch below turns non-numbers, values too large for the type, and
  // the "trailing" case into a ScriptError.
  try {
    size_t used = 0;
    const long long v = std::stoll(args[i], &used, 10);
    // Rejects partial parses: for "12x", stoll reads 12 with used = 2, the argument is 3
    // characters long, and the call fails as "bad <what> \"12x\"".
    if (used != args[i].size()) throw std::invalid_argument("trailing");
    return v;
  } catch (const std::logic_error&) {
    throw ScriptError(std::string("bad ") + what + " \"" + args[i] + "\"");
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- ScriptedRandom ----

int32_t ScriptedRandom::Random(int32_t n) {
  // Sources are tried in a fixed order: the queue for this n, then the general queue, then the
  // default for n, then the seeded generator. For example, with [2] queued for 6 and [5] in the
  // general queue, Random(6) returns 2 and the next Random(6) returns 5.
  int32_t v = 0;
  bool scripted = true;
  if (auto it = perN_.find(n); it != perN_.end() && !it->second.empty()) {
    v = it->second.front();
    it->second.pop_front();
  } else if (!any_.empty()) {
    v = any_.front();
    any_.pop_front();
  } else if (auto d = defaults_.find(n); d != defaults_.end()) {
    v = d->second;
  } else {
    v = generator_.Random(n);
    scripted = false;
  }
  // Only scripted values are range-checked, against [0, n). std::max makes Random(0) accept only 0
  // instead of rejecting every value.
  if (scripted && (v < 0 || v >= std::max(n, 1)))
    throw ScriptError("a queued random value " + std::to_string(v) +
                      " does not fit the call Random(" + std::to_string(n) + ")");
  // Every call is logged, including values from the generator, so the dump shows the whole
  // sequence the game drew.
  log_.emplace_back(n, v);
  return v;
}

void ScriptedRandom::Seed(uint64_t seed) {
  // A forced seed overrides whatever seed the game passes at start-up.
  generator_.Seed(forcedSeed.value_or(seed));
}

void ScriptedRandom::QueueAny(std::vector<int32_t> values) {
  any_.insert(any_.end(), values.begin(), values.end());
}

void ScriptedRandom::QueueFor(int32_t n, std::vector<int32_t> values) {
  auto& q = perN_[n];
  q.insert(q.end(), values.begin(), values.end());
}

void ScriptedRandom::SetDefault(int32_t n, std::optional<int32_t> value) {
  if (value)
    defaults_[n] = *value;
  else
    defaults_.erase(n);
}

std::vector<std::pair<int32_t, int32_t>> ScriptedRandom::TakeLog() {
  // A moved-from vector is only guaranteed to be valid, not empty, so clear() guarantees that the
  // next log starts empty.
  auto out = std::move(log_);
  log_.clear();
  return out;
}

// ---- ScriptDriver ----

namespace {

// Echoes each game error to stderr and appends it to the driver's public errors list, which Dump
// reports. The reference points at a member of the driver that owns this reporter.
class CollectingReporter final : public ErrorReporter {
 public:
  explicit CollectingReporter(std::vector<std::string>& sink) : sink_(sink) {}
  void Report(const std::string& message) override {
    std::cerr << "frothwick-script: the game reports: " << message << "\n";
    sink_.push_back(message);
  }

 private:
  std::vector<std::string>& sink_;
};

const char* CursorName(Cursor c) {
  switch (c) {
    case Cursor::Arrow:
      return "arrow";
    case Cursor::Hand:
      return "hand";
    case Cursor::IBeam:
      return "ibeam";
    case Cursor::Hidden:
      return "hidden";
  }
  // Reached only for a value outside the four named cursors.
  return "arrow";
}

}  // namespace

// mix is declared after waves and music because its initialiser refers to them, and members are
// built in declaration order.
struct ScriptDriver::Impl {
  std::unique_ptr<ErrorReporter> reporter;
  std::unique_ptr<AudioOutput> audio;
  VirtualWaveList waves;
  VirtualMusicLibrary music;
  VirtualMix mix{waves, music};
};

// Services holds references to the driver's own clock, random source, window, input and surface,
// so those members must stay alive as long as the form. Registered service steps run after the
// paths and seed are set and before the form is built from the services.
ScriptDriver::ScriptDriver(std::string dataDir, std::string musicDir, bool render)
    : impl_(std::make_unique<Impl>()),
      dataDir_(std::move(dataDir)),
      musicDir_(std::move(musicDir)) {
  impl_->reporter = std::make_unique<CollectingReporter>(errors);
  if (render) {
    surface_ = std::make_unique<SdlSurface>(nullptr, FindDistressFont(dataDir_));
  } else {
    surface_ = std::make_unique<NullSurfaceBackend>();
  }
  services_ = std::make_unique<Services>(
      Services{clock_, random_, *surface_, window_, input_, Waves(), Music(), *impl_->reporter});
  services_->dataDir = dataDir_;
  services_->musicDir = musicDir_;
  services_->seed = 0;
  for (const ServicesFn& step : ServiceSteps()) step(*services_);
  form_ = std::make_unique<TMainForm>(*services_);
}

ScriptDriver::~ScriptDriver() {
  // form_ is declared before services_, so the default reverse-order destruction would destroy
  // services_ first. Resetting form_ here destroys the form before the services it was built from.
  form_.reset();
}

VirtualWaveList& ScriptDriver::Waves() {
  return impl_->waves;
}
VirtualMusicLibrary& ScriptDriver::Music() {
  return impl_->music;
}
VirtualMix& ScriptDriver::Mix() {
  return impl_->mix;
}

// Each pass jumps the clock to the next due tick and renders audio up to that instant before the
// tick runs. For example, with the clock at 100, ticks due at 116 and 132, and a target of 125:
// the clock moves to 116, that tick runs, 132 is past the target so the loop stops, and the clock
// is set to 125.
void ScriptDriver::AdvanceTo(int64_t target) {
  while (true) {
    // As the real loop, the game notices a termination signal whenever it wakes up.
    if (PendingQuitSignal() != 0 && !form_->Terminated()) EndOnQuitRequest(*form_);
    const auto due = NextTickDue(*form_);
    if (!due || *due > target || form_->Terminated()) break;
    // An overdue tick runs at the current time; the clock never moves backwards.
    if (*due > clock_.NowMs()) clock_.Set(*due);
    impl_->mix.AdvanceTo(clock_.NowMs());
    RunOneDueTick(*form_);
  }
  if (clock_.NowMs() < target) clock_.Set(target);
  impl_->mix.AdvanceTo(clock_.NowMs());
}

nlohmann::json ScriptDriver::Dump(bool consume) {
  // Dump parts read this through Consuming(). It goes back to true afterwards, the state in which
  // commands other than dump and expect run.
  consuming_ = consume;
  using nlohmann::json;
  TMainForm& f = *form_;
  json d;
  d["time_ms"] = clock_.NowMs();
  d["scene"] = f.Scene;
  d["caption"] = Latin1ToUtf8(window_.Caption());
  d["cursor"] = CursorName(window_.CurrentCursor());
  d["terminated"] = f.Terminated();
  d["flags"] = {{"GameFullScreen", f.Flags.GameFullScreen},
                {"GameSound", f.Flags.GameSound},
                {"GameMusic", f.Flags.GameMusic},
                {"GameMainExit", f.Flags.GameMainExit},
                {"GameEnterName", f.Flags.GameEnterName},
                {"GameSendResult", f.Flags.GameSendResult},
                {"GamegoEdit", f.Flags.GamegoEdit},
                {"GameClearHighScore", f.Flags.GameClearHighScore}};
  d["timer1"] = {{"enabled", f.Timer1.Enabled()}, {"interval", f.Timer1.Interval()}};
  d["dxtimer"] = {{"enabled", f.DXTimer.Enabled()}};
  d["countdowns"] = {{"LeftKeyDelay", f.LeftKeyDelay},
                     {"RightKeyDelay", f.RightKeyDelay},
                     {"UpKeyDelay", f.UpKeyDelay},
                     {"DownKeyDelay", f.DownKeyDelay},
                     {"CaretBlink", f.CaretBlink}};
  d["AppInactive"] = f.AppInactive;
  d["ResizeSeen"] = f.ResizeSeen;
  d["BackFromGame"] = f.BackFromGame;
  d["SplashTitleShown"] = f.SplashTitleShown;
  d["HelpPage"] = f.HelpPage;
  d["MouseX"] = f.MouseX;
  d["MouseY"] = f.MouseY;
  d["HoverSoundArmed"] = f.HoverSoundArmed;
  d["EditTextWidth"] = f.EditTextWidth;
  d["surface"] = {{"initialized", f.SurfaceInitialized()},
                  {"fullScreen", f.SurfaceFullScreen()},
                  {"bordered", window_.Bordered()},
                  {"maximised", window_.Maximised()}};
  // The random log is taken, and so cleared, only by a consuming dump, so a look at the state does
  // not lose calls.
  if (consume) {
    json calls = json::array();
    for (const auto& [n, v] : random_.TakeLog()) calls.push_back({n, v});
    d["random"] = calls;
  }
  json sprites = json::array();
  for (int i = 0; i < f.SpriteEngine.Count(); ++i) {
    const TSprite* s = f.SpriteEngine.Items(i);
    json j = {{"class", std::string(s->ClassName())},
              {"x", s->X},
              {"y", s->Y},
              {"z", s->Z()},
              {"w", s->Width},
              {"h", s->Height},
              {"visible", s->Visible},
              {"dead", s->Dead()}};
    // Image and background sprites also report their image name (empty when there is none) and
    // their frame, fixed at 0 for backgrounds; other sprites have no such keys.
    if (const auto* img = dynamic_cast<const TImageSprite*>(s)) {
      j["image"] = img->Image != nullptr ? img->Image->name : "";
      j["frame"] = img->CurrentFrame();
    } else if (const auto* bg = dynamic_cast<const TBackgroundSprite*>(s)) {
      j["image"] = bg->Image != nullptr ? bg->Image->name : "";
      j["frame"] = 0;
    }
    sprites.push_back(j);
  }
  d["sprites"] = sprites;
  json texts = json::array();
  for (const DrawnText& t : f.LastFrameTexts())
    texts.push_back({{"text", Latin1ToUtf8(t.text)}, {"x", t.x}, {"y", t.y}, {"size", t.size}});
  d["texts"] = texts;
  json reported = json::array();
  // errors is never cleared here, so every dump lists all errors reported since start.
  for (const std::string& e : errors) reported.push_back(Latin1ToUtf8(e));
  d["errors"] = reported;
  // Registered parts run after the core keys are filled in, so they can add keys or overwrite
  // them.
  for (const DumpFn& part : DumpParts()) part(*this, d);
  consuming_ = true;
  return d;
}

void ScriptDriver::Start() {
  // started_ is set before the attempt, so it stays true even when StartGame fails and the error
  // is raised.
  started_ = true;
  std::string why;
  if (!StartGame(*form_, nullptr, why)) throw ScriptError("the game could not start: " + why);
}

void ScriptDriver::RequireStarted(const std::string& command) const {
  if (!started_) throw ScriptError("\"" + command + "\" needs `start` first");
}

void ScriptDriver::Execute(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> args;
  for (std::string w; in >> w;) args.push_back(w);
  // Blank or whitespace-only lines are ignored.
  if (args.empty()) return;
  const auto it = Commands().find(args[0]);
  if (it == Commands().end()) throw ScriptError("unknown command \"" + args[0] + "\"");
  // The raw line is stored only once the command is known and before it runs, so the command can
  // read Line() verbatim.
  line_ = line;
  it->second(*this, args);
}

}  // namespace frothwick
