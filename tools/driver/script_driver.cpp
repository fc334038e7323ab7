#include "script_driver.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "app/frame_loop.h"
#include "platform/audio_output.h"
#include "platform/error.h"
#include "platform/sdl_surface.h"

namespace frothwick {

// ---- registries ----

namespace {

std::map<std::string, CommandFn>& Commands() {
  static std::map<std::string, CommandFn> commands;
  return commands;
}

std::vector<DumpFn>& DumpParts() {
  static std::vector<DumpFn> parts;
  return parts;
}

}  // namespace

CommandRegistrar::CommandRegistrar(const std::string& name, CommandFn fn) {
  Commands()[name] = std::move(fn);
}

DumpRegistrar::DumpRegistrar(DumpFn fn) {
  DumpParts().push_back(std::move(fn));
}

long long ArgInt(const std::vector<std::string>& args, size_t i, const char* what) {
  if (i >= args.size()) throw ScriptError(std::string("missing ") + what);
  try {
    size_t used = 0;
    const long long v = std::stoll(args[i], &used, 10);
    if (used != args[i].size()) throw std::invalid_argument("trailing");
    return v;
  } catch (const std::logic_error&) {
    throw ScriptError(std::string("bad ") + what + " \"" + args[i] + "\"");
  }
}

// ---- ScriptedRandom ----

int32_t ScriptedRandom::Random(int32_t n) {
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
  if (scripted && (v < 0 || v >= std::max(n, 1)))
    throw ScriptError("a queued random value " + std::to_string(v) +
                      " does not fit the call Random(" + std::to_string(n) + ")");
  log_.emplace_back(n, v);
  return v;
}

void ScriptedRandom::Seed(uint64_t seed) {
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
  auto out = std::move(log_);
  log_.clear();
  return out;
}

// ---- ScriptDriver ----

namespace {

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

// Texts are single-byte Latin-1; JSON wants UTF-8.
std::string Utf8(const std::string& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6u));
      out += static_cast<char>(0x80 | (c & 0x3Fu));
    }
  }
  return out;
}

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
  return "arrow";
}

std::vector<int32_t> IntArgs(const std::vector<std::string>& args, size_t from) {
  std::vector<int32_t> out;
  for (size_t i = from; i < args.size(); ++i)
    out.push_back(static_cast<int32_t>(ArgInt(args, i, "value")));
  return out;
}

Direction ParseDirection(const std::vector<std::string>& args) {
  if (args.size() != 2) throw ScriptError("expected up, down, left or right");
  const std::string& d = args[1];
  if (d == "up") return Direction::Up;
  if (d == "down") return Direction::Down;
  if (d == "left") return Direction::Left;
  if (d == "right") return Direction::Right;
  throw ScriptError("unknown direction \"" + d + "\"");
}

}  // namespace

struct ScriptDriver::Impl {
  std::unique_ptr<ErrorReporter> reporter;
  std::unique_ptr<AudioOutput> audio;
  VirtualWaveList waves;
  VirtualMusicLibrary music;
};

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
  form_ = std::make_unique<TMainForm>(*services_);
}

ScriptDriver::~ScriptDriver() {
  form_.reset();
}

VirtualWaveList& ScriptDriver::Waves() {
  return impl_->waves;
}
VirtualMusicLibrary& ScriptDriver::Music() {
  return impl_->music;
}

void ScriptDriver::AdvanceTo(int64_t target) {
  while (true) {
    const auto due = NextTickDue(*form_);
    if (!due || *due > target || form_->Terminated()) break;
    if (*due > clock_.NowMs()) clock_.Set(*due);
    impl_->music.AdvanceTo(clock_.NowMs());
    RunOneDueTick(*form_);
  }
  if (clock_.NowMs() < target) clock_.Set(target);
  impl_->music.AdvanceTo(clock_.NowMs());
}

nlohmann::json ScriptDriver::Dump(bool consume) {
  consuming_ = consume;
  using nlohmann::json;
  TMainForm& f = *form_;
  json d;
  d["time_ms"] = clock_.NowMs();
  d["scene"] = f.Scene;
  d["caption"] = Utf8(window_.Caption());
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
    texts.push_back({{"text", Utf8(t.text)}, {"x", t.x}, {"y", t.y}, {"size", t.size}});
  d["texts"] = texts;
  json reported = json::array();
  for (const std::string& e : errors) reported.push_back(Utf8(e));
  d["errors"] = reported;
  for (const DumpFn& part : DumpParts()) part(*this, d);
  consuming_ = true;
  return d;
}

void ScriptDriver::Execute(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> args;
  for (std::string w; in >> w;) args.push_back(w);
  if (args.empty()) return;
  const std::string& cmd = args[0];
  TMainForm& f = *form_;
  auto needStarted = [&] {
    if (!started_) throw ScriptError("\"" + cmd + "\" needs `start` first");
  };

  if (cmd == "seed") {
    if (args.size() != 2) throw ScriptError("usage: seed N");
    random_.forcedSeed = static_cast<uint64_t>(ArgInt(args, 1, "seed"));
    random_.Seed(*random_.forcedSeed);
  } else if (cmd == "random") {
    random_.QueueAny(IntArgs(args, 1));
  } else if (cmd == "random-for") {
    if (args.size() < 3) throw ScriptError("usage: random-for N V1 V2 ...");
    random_.QueueFor(static_cast<int32_t>(ArgInt(args, 1, "n")), IntArgs(args, 2));
  } else if (cmd == "random-default") {
    if (args.size() != 3) throw ScriptError("usage: random-default N V|off");
    const auto n = static_cast<int32_t>(ArgInt(args, 1, "n"));
    if (args[2] == "off") {
      random_.SetDefault(n, std::nullopt);
    } else {
      const auto v = static_cast<int32_t>(ArgInt(args, 2, "value"));
      if (v < 0 || v >= std::max(n, 1))
        throw ScriptError("default value " + args[2] + " does not fit Random(" + args[1] + ")");
      random_.SetDefault(n, v);
    }
  } else if (cmd == "start") {
    if (started_) throw ScriptError("already started");
    if (args.size() != 1) throw ScriptError("usage: start");
    started_ = true;
    try {
      f.FormCreate();
      f.Show();
    } catch (const PlatformError& e) {
      throw ScriptError(std::string("the game could not start: ") + e.what());
    }
  } else if (cmd == "advance") {
    needStarted();
    if (args.size() != 2) throw ScriptError("usage: advance MS");
    const long long ms = ArgInt(args, 1, "milliseconds");
    if (ms < 0) throw ScriptError("advance needs a non-negative time");
    AdvanceTo(clock_.NowMs() + ms);
  } else if (cmd == "frames") {
    needStarted();
    if (args.size() != 2) throw ScriptError("usage: frames N");
    const long long n = ArgInt(args, 1, "frame count");
    if (n < 0) throw ScriptError("frames needs a non-negative count");
    AdvanceTo(clock_.NowMs() + n * FrameTimer::kIntervalMs);
  } else if (cmd == "key") {
    needStarted();
    if (args.size() < 2) throw ScriptError("usage: key VK [alt] [ctrl] [shift] [repeat]");
    const long long code = ArgInt(args, 1, "key code");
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
    f.Guarded([&] { f.FormKeyDown(static_cast<uint16_t>(code), shift); });
  } else if (cmd == "hold" || cmd == "release") {
    input_.Set(ParseDirection(args), cmd == "hold");
  } else if (cmd == "mouse-move") {
    needStarted();
    if (args.size() != 3) throw ScriptError("usage: mouse-move X Y");
    const auto x = static_cast<int>(ArgInt(args, 1, "x"));
    const auto y = static_cast<int>(ArgInt(args, 2, "y"));
    f.Guarded([&] { f.DXDrawMouseMove(x, y); });
  } else if (cmd == "mouse-down") {
    needStarted();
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
    f.Guarded([&] { f.DXDrawMouseDown(b, f.MouseX, f.MouseY); });
  } else if (cmd == "close") {
    needStarted();
    f.Guarded([&] { f.FormClose(); });
  } else if (cmd == "focus-lost") {
    needStarted();
    f.DXTimerDeactivate();
  } else if (cmd == "focus-gained") {
    needStarted();
    f.DXTimerActivate();
  } else if (cmd == "maximise") {
    needStarted();
    window_.SetMaximised(true);
    f.FormResize();
  } else if (cmd == "resize") {
    needStarted();
    f.FormResize();
  } else if (cmd == "dump") {
    std::cout << Dump(true).dump() << std::endl;
  } else if (cmd == "expect" || cmd == "expect-not") {
    if (args.size() < 3) throw ScriptError("usage: expect /json/pointer VALUE");
    const std::string rest = line.substr(line.find(args[1]) + args[1].size());
    const std::string text = rest.substr(rest.find_first_not_of(" \t"));
    nlohmann::json want;
    try {
      want = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
      want = text;
    }
    const nlohmann::json state = Dump(false);
    nlohmann::json got;
    try {
      got = state.at(nlohmann::json::json_pointer(args[1]));
    } catch (const nlohmann::json::exception&) {
      got = nullptr;
    }
    bool same = got == want;
    if (!same && got.is_number() && want.is_number())
      same = std::fabs(got.get<double>() - want.get<double>()) < 1e-9;
    if (same != (cmd == "expect"))
      throw std::runtime_error("expected " + args[1] + (cmd == "expect" ? " = " : " != ") +
                               want.dump() + ", found " + got.dump());
  } else if (cmd == "expect-count") {
    if (args.size() != 3) throw ScriptError("usage: expect-count CLASS N");
    const long long want = ArgInt(args, 2, "count");
    long long got = 0;
    for (int i = 0; i < f.SpriteEngine.Count(); ++i)
      if (f.SpriteEngine.Items(i)->ClassName() == args[1] && !f.SpriteEngine.Items(i)->Dead())
        ++got;
    if (got != want)
      throw std::runtime_error("expected " + std::to_string(want) + " live " + args[1] +
                               ", found " + std::to_string(got));
  } else if (cmd == "screenshot") {
    needStarted();
    if (args.size() != 2) throw ScriptError("usage: screenshot FILE.png");
    if (!surface_->SavePng(args[1]))
      throw std::runtime_error("cannot write the screenshot " + args[1] +
                               " (is the driver running with --no-render?)");
  } else if (cmd == "pictures") {
    if (!started_) f.ImageList.LoadFromFile(f.DataPath("Graphic.dxg"));
    for (const std::string& name : f.ImageList.Names()) {
      const Picture& p = f.ImageList.Lookup(name);
      std::cout << '"' << name << "\" " << p.frameWidth << ' ' << p.frameHeight << ' '
                << p.frameCount << "\n";
    }
  } else if (auto it = Commands().find(cmd); it != Commands().end()) {
    it->second(*this, args);
  } else {
    throw ScriptError("unknown command \"" + cmd + "\"");
  }
}

}  // namespace frothwick
