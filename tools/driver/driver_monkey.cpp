// The monkey: a random script through every scene, with the game's invariants checked after every
// command.
//
//   monkey SEED STEPS [echo]   before `start`: lays out a settings file (none, valid, damaged,
//                              unreadable), starts the game and runs STEPS random commands; the
//                              same SEED always gives the same script, so a failure replays
//                              exactly. With `echo` every command is printed first, which gives
//                              the script as plain driver lines.
//   invariants                 checks the invariants once (for hand-written scripts)
//
// The commands are ordinary driver lines (keys with every modifier, the mouse anywhere, held
// directions, focus, maximise, resize, close, Alt+Enter, bursts of arrivals that end games, names
// typed, and now and then a termination signal at the end). A broken invariant stops the script
// with exit code 1 and a message naming the seed, the step and the command. The last line of
// output sums up the run: `# monkey seed S: C commands, V virtual ms, ...` (a comment, so echoed
// output replays as it is).
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/bar.h"
#include "persist/base32_codec.h"
#include "persist/config_file.h"
#include "screens/text_entry.h"
#include "script_driver.h"

namespace frothwick {

namespace {

using Args = std::vector<std::string>;

// More sprites than any scene can hold at once: clients, portions, carets, bonuses and the rest.
constexpr int kSpriteBound = 200;

// splitmix64: small, fast and the same everywhere, so a seed means the same script on any machine.
class MonkeyRandom {
 public:
  explicit MonkeyRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // lo .. hi, over the whole range of int
  int Between(int lo, int hi) {
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
    return static_cast<int>(lo + static_cast<int64_t>(Next() % span));
  }
  bool Percent(int p) { return Below(100) < p; }
  // An index chosen by weight.
  size_t Weighted(const std::vector<int>& weights) {
    int total = 0;
    for (int w : weights) total += w;
    int pick = Below(total);
    for (size_t i = 0; i < weights.size(); ++i) {
      if (pick < weights[i]) return i;
      pick -= weights[i];
    }
    return weights.size() - 1;
  }

 private:
  uint64_t state_;
};

// The places on the screens that do something: menu entries, page turns, switches, answers, the
// name and country boxes, the send tick (x1, x2, y1, y2, inclusive).
constexpr std::array<std::array<int, 4>, 24> kHotRects = {{
    {195, 560, 45, 87},   {304, 450, 132, 173}, {260, 502, 220, 260}, {220, 547, 306, 345},
    {172, 590, 395, 436}, {232, 540, 480, 523}, {50, 110, 205, 275},  {50, 110, 280, 350},
    {330, 465, 535, 585}, {277, 465, 155, 205}, {476, 728, 155, 205}, {391, 457, 224, 274},
    {472, 551, 224, 274}, {377, 444, 292, 340}, {455, 537, 292, 340}, {380, 765, 355, 410},
    {92, 294, 488, 570},  {335, 465, 538, 580}, {475, 725, 490, 570}, {310, 385, 310, 350},
    {430, 490, 310, 350}, {215, 580, 350, 385}, {220, 305, 400, 420}, {0, 799, 0, 599},
}};

// The main menu's quit item and the Yes answer among them.
constexpr size_t kQuitItem = 5;
constexpr size_t kYes = 19;

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string Word(MonkeyRandom& r, int maxLength) {
  static constexpr std::string_view kChars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string w;
  const int n = r.Below(maxLength + 1);
  for (int i = 0; i < n; ++i)
    w += kChars[static_cast<size_t>(r.Below(static_cast<int>(kChars.size())))];
  return w;
}

// What a settings file of the game holds, chosen at random: sometimes a table whose scores any game
// reaches, sometimes one out of order or with negative scores.
ConfigSettings RandomSettings(MonkeyRandom& r) {
  ConfigSettings s;
  s.fullScreen = r.Percent(20);
  s.music = r.Percent(50);
  s.sound = r.Percent(50);
  s.country = Word(r, 14);
  s.playerName = r.Percent(50) ? std::string() : Word(r, 11);
  const int style = r.Below(4);
  int32_t score = style == 0 ? 200 : 5000;
  for (TLocal_HighScores& e : s.highScores) {
    e.Name = Word(r, 12);
    switch (style) {
      case 0:  // low: every game qualifies
        e.Score = score;
        score -= r.Below(30);
        break;
      case 1:  // best first, as the game keeps it
        e.Score = score;
        score -= r.Below(700);
        break;
      case 2:  // out of order, negatives
        e.Score = r.Between(-1000, 3000);
        break;
      default:
        e.Score = r.Percent(50) ? 0 : r.Between(-5, 5);
        break;
    }
  }
  return s;
}

class Monkey {
 public:
  Monkey(ScriptDriver& driver, uint64_t seed, bool echo)
      : driver_(driver), r_(seed), seed_(seed), echo_(echo) {}

  void Run(long long steps) {
    LayOutSettings();
    Do("seed " + std::to_string(r_.Next() % 1000000007ull));
    Do("start");
    startedSorted_ = Sorted();
    Check();
    for (long long step = 0; step < steps && !driver_.Form().Terminated(); ++step) {
      step_ = step;
      Step();
    }
    if (!driver_.Form().Terminated() && r_.Percent(5)) {
      static const char* kNames[] = {"TERM", "INT", "HUP"};
      Do(std::string("signal ") + kNames[r_.Below(3)]);
      Do("advance 0");
      if (!driver_.Form().Terminated()) Fail("a termination signal did not end the game");
    }
    std::cout << "# monkey seed " << seed_ << ": " << commands_ << " commands, "
              << driver_.Clock().NowMs() << " virtual ms, " << gamesStarted_ << " games, "
              << gameOvers_ << " game overs, " << namesStored_ << " names stored, scenes";
    for (int s : scenesSeen_) std::cout << ' ' << s;
    std::cout << ", at most " << maxSprites_ << " sprites"
              << (driver_.Form().Terminated() ? ", quit" : "") << std::endl;
  }

  // Every invariant of the game; a broken one stops the script.
  void Check() {
    const TMainForm& f = driver_.Form();
    const GameState& g = f.Game;
    static const std::set<int> kScenes = {1, 2, 3, 4, 5, 6, 8};
    if (kScenes.count(f.Scene) == 0) Fail("scene " + std::to_string(f.Scene));
    for (size_t r = 0; r < 4; ++r) {
      if (g.QueueLength[r] > 8 || g.QueueLength[r] != g.Queues[r].Size())
        Fail("queue " + std::to_string(r) + " holds " + std::to_string(g.Queues[r].Size()) +
             " clients but its length is " + std::to_string(g.QueueLength[r]));
    }
    if (g.Fight == 0) {
      GameState rebuilt = g;
      RebuildSlots(rebuilt);
      if (rebuilt.Slots != g.Slots) Fail("Slots do not match the queues outside a fight");
    }
    if (f.Scene == 3) {
      if (f.Lives < 1 || f.Lives > 3) Fail("Lives " + std::to_string(f.Lives) + " in play");
      // A timed phase always has its tick coming while nothing holds the game.
      const bool phase = g.Fight || g.LifeLost || g.LevelCompleted || g.LevelIntro;
      const bool held = g.Paused || f.Flags.GameMainExit || f.Flags.GameEnterName;
      if (phase && !held && !f.Timer1.Enabled()) Fail("a timed phase waits for a stopped Timer1");
    }
    if (f.Flags.GameEnterName && f.Scene != 3 && f.Scene != 8) Fail("name entry outside play");
    if (f.Flags.GameMainExit && f.Scene != 2 && f.Scene != 3) Fail("quit question elsewhere");
    if (f.Flags.GameClearHighScore && f.Scene != 6) Fail("reset question elsewhere");
    if (startedSorted_ && !Sorted()) Fail("the high-score table is out of order");
    const int sprites = f.SpriteEngine.Count();
    maxSprites_ = std::max(maxSprites_, sprites);
    if (sprites > kSpriteBound) Fail(std::to_string(sprites) + " sprites");
    if (!driver_.errors.empty()) Fail("the game reported: " + driver_.errors.back());
    CheckConfigFile();
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("monkey seed " + std::to_string(seed_) + " step " +
                             std::to_string(step_) + " after \"" + last_ + "\": " + what);
  }

  void Do(const std::string& line) {
    if (echo_) std::cout << line << std::endl;
    last_ = line;
    const uint8_t sceneBefore = driver_.Started() ? driver_.Form().Scene : 0;
    driver_.Execute(line);
    ++commands_;
    if (!driver_.Started()) return;
    const TMainForm& f = driver_.Form();
    scenesSeen_.insert(f.Scene);
    if (f.Scene == 3 && sceneBefore != 3) ++gamesStarted_;
    if (f.Scene == 8 && sceneBefore != 8) ++gameOvers_;
    if (f.Scene == 6 && (sceneBefore == 3 || sceneBefore == 8)) ++namesStored_;
    Check();
  }

  bool Sorted() const {
    const HighScoreTable& t = driver_.Form().HighScores;
    for (size_t k = 1; k < t.size(); ++k)
      if (t[k].Score > t[k - 1].Score) return false;
    return true;
  }

  // Config.cfg, whenever it is not the folder the script made: 25 lines, each of alphabet
  // characters ended by CR LF; the flags read "true" or "false" and every score a number.
  void CheckConfigFile() {
    if (configFolder_) return;
    const std::string& path = driver_.Form().platform.configPath;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
      if (driver_.Started()) Fail("Config.cfg is missing");
      return;
    }
    if (!S_ISREG(st.st_mode)) Fail("Config.cfg is not a regular file");
    if (static_cast<uint64_t>(st.st_size) == lastConfigSize_ &&
        st.st_mtim.tv_sec == lastConfigTime_.tv_sec &&
        st.st_mtim.tv_nsec == lastConfigTime_.tv_nsec)
      return;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
      const size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) Fail("Config.cfg ends without CR LF");
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    if (lines.size() != static_cast<size_t>(kConfigLineCount))
      Fail("Config.cfg has " + std::to_string(lines.size()) + " lines");
    for (size_t i = 0; i < lines.size(); ++i) {
      for (char c : lines[i])
        if (Base32Value(c) < 0)
          Fail("Config.cfg line " + std::to_string(i + 1) + " holds a stray byte");
      if (i < 3 && lines[i] != EncodeText("true") && lines[i] != EncodeText("false"))
        Fail("Config.cfg line " + std::to_string(i + 1) + " is no flag");
      if (i >= 5 && (i - 5) % 2 == 1 && !ParseScore(StripPercent(DecodeText(lines[i]))))
        Fail("Config.cfg line " + std::to_string(i + 1) + " is no score");
    }
    lastConfigSize_ = static_cast<uint64_t>(st.st_size);
    lastConfigTime_ = st.st_mtim;
  }

  void LayOutSettings() {
    switch (r_.Weighted({20, 35, 15, 15, 5})) {
      case 0:  // no file
        break;
      case 1:  // a file as the game writes it
        Do("config-raw " + Hex(ConfigText(RandomSettings(r_))));
        break;
      case 2: {  // random bytes, with line ends among them
        std::string bytes;
        const int n = r_.Below(400);
        for (int i = 0; i < n; ++i)
          bytes +=
              r_.Percent(8) ? (r_.Percent(50) ? '\n' : '\r') : static_cast<char>(r_.Below(256));
        Do(bytes.empty() ? "config-raw" : "config-raw " + Hex(bytes));
        break;
      }
      case 3: {  // a good file damaged: cut, bytes changed, line ends changed
        std::string bytes = ConfigText(RandomSettings(r_));
        const int damage = r_.Between(1, 6);
        for (int d = 0; d < damage && !bytes.empty(); ++d) {
          const size_t at = static_cast<size_t>(r_.Below(static_cast<int>(bytes.size())));
          switch (r_.Below(4)) {
            case 0:
              bytes.resize(at);
              break;
            case 1:
              bytes[at] = static_cast<char>(r_.Below(256));
              break;
            case 2:
              bytes.erase(at, 1);
              break;
            default:
              bytes.insert(at, std::string(static_cast<size_t>(r_.Below(5000)), 'H'));
              break;
          }
        }
        Do(bytes.empty() ? "config-raw" : "config-raw " + Hex(bytes));
        break;
      }
      default:
        Do("config-folder");
        configFolder_ = true;
        break;
    }
  }

  std::string RandomKey() {
    int key = 0;
    switch (r_.Weighted({10, 8, 6, 8, 3, 10, 3, 3, 2, 2, 3, 1})) {
      case 0:
        key = 13;
        break;
      case 1:
        key = 27;
        break;
      case 2:
        key = 32;
        break;
      case 3:
        key = 80;
        break;
      case 4:
        key = 8;
        break;
      case 5:
        key = 'A' + r_.Below(26);
        break;
      case 6:
        key = '0' + r_.Below(10);
        break;
      case 7:
        key = 96 + r_.Below(16);  // the keypad
        break;
      case 8:
        key = 112 + r_.Below(12);  // F1..F12
        break;
      case 9:
        key = 37 + r_.Below(4);  // arrows
        break;
      case 10:
        key = r_.Below(256);
        break;
      default:
        key = r_.Below(65536);
        break;
    }
    std::string line = "key " + std::to_string(key);
    if (r_.Percent(4)) line += " alt";
    if (r_.Percent(8)) line += " ctrl";
    if (r_.Percent(8)) line += " shift";
    if (r_.Percent(8)) line += " repeat";
    return line;
  }

  void Step() {
    const TMainForm& f = driver_.Form();
    const bool typing = f.Flags.GamegoEdit;
    const bool playing = f.Scene == 3 && !f.Flags.GameEnterName;
    // The pointer on Yes of the main menu's question: a click would end the script.
    const bool quitting = f.Scene == 2 && f.Flags.GameMainExit && f.MouseX >= 310 &&
                          f.MouseX <= 385 && f.MouseY >= 310 && f.MouseY <= 350;
    const bool naming = f.Flags.GameEnterName && !typing;
    static const char* kDirections[] = {"up", "down", "left", "right"};
    static const char* kButtons[] = {"left", "right", "middle"};
    // The close box comes more often over a paused game or an open question.
    const int closing = f.Game.Paused != 0 || f.Flags.GameMainExit ? 6 : 2;
    switch (r_.Weighted({22, 8, 2, 22, typing ? 25 : 0, 16, 4, 2, 6, 6, closing, 3, 1, 1, 1,
                         playing ? 3 : 0, naming ? 10 : 0})) {
      case 0:
        Do("frames " + std::to_string(r_.Between(1, 10)));
        break;
      case 1:
        Do("advance " + std::to_string(r_.Between(0, 3000)));
        break;
      case 2:
        Do("advance " + std::to_string(r_.Between(3000, 12000)));
        break;
      case 3:
        Do(RandomKey());
        break;
      case 4: {  // a name or a country typed, then often Enter
        const int n = r_.Between(1, 12);
        for (int i = 0; i < n; ++i) {
          Do("key " + std::to_string(r_.Percent(80) ? 'A' + r_.Below(26) : 96 + r_.Below(16)));
          if (r_.Percent(40)) Do("frames 1");
        }
        if (r_.Percent(60)) Do("key 13");
        break;
      }
      case 5: {  // onto something that answers, and often a click there
        size_t pick = static_cast<size_t>(r_.Below(kHotRects.size()));
        // Quitting from the main menu ends the script: seldom.
        const bool mainMenu = f.Scene == 2;
        while (mainMenu && (pick == kQuitItem || pick == kYes) && r_.Percent(90))
          pick = static_cast<size_t>(r_.Below(kHotRects.size()));
        const auto& rect = kHotRects[pick];
        Do("mouse-move " + std::to_string(r_.Between(rect[0], rect[1])) + " " +
           std::to_string(r_.Between(rect[2], rect[3])));
        const bool onYes = f.Scene == 2 && f.Flags.GameMainExit && f.MouseX >= 310 &&
                           f.MouseX <= 385 && f.MouseY >= 310 && f.MouseY <= 350;
        if (r_.Percent(60) && !(onYes && r_.Percent(90))) Do("mouse-down left");
        break;
      }
      case 6:
        Do("mouse-move " + std::to_string(r_.Between(-20, 820)) + " " +
           std::to_string(r_.Between(-20, 620)));
        break;
      case 7:  // far outside
        Do("mouse-move " + std::to_string(r_.Between(-2000000000, 2000000000)) + " " +
           std::to_string(r_.Between(-2000000000, 2000000000)));
        break;
      case 8:
        if (quitting && r_.Percent(90)) {
          Do("key 27");
        } else {
          Do(std::string("mouse-down ") + kButtons[r_.Percent(80) ? 0 : 1 + r_.Below(2)]);
        }
        break;
      case 9:
        Do(std::string(r_.Percent(60) ? "hold " : "release ") + kDirections[r_.Below(4)]);
        break;
      case 10:
        Do("close");
        break;
      case 11:
        Do(f.AppInactive ? "focus-gained" : (r_.Percent(50) ? "focus-lost" : "focus-gained"));
        break;
      case 12:
        Do("maximise");
        break;
      case 13:
        Do("resize");
        break;
      case 14:
        Do("key 13 alt");
        break;
      case 16:  // a stored name confirmed at once
        Do("key 13");
        break;
      default: {  // a run of arrivals at one counter: fights, lost lives, game overs
        const int row = r_.Below(4);
        std::ostringstream arrivals;
        std::ostringstream rows;
        arrivals << "random-for 120";
        rows << "random-for 4";
        const int n = r_.Between(3, 12);
        for (int i = 0; i < n; ++i) {
          arrivals << " 0";
          rows << ' ' << row;
        }
        Do(arrivals.str());
        Do(rows.str());
        Do("frames " + std::to_string(n));
        break;
      }
    }
  }

  ScriptDriver& driver_;
  MonkeyRandom r_;
  uint64_t seed_;
  bool echo_;
  std::string last_;
  long long step_ = -1;
  long long commands_ = 0;
  int gamesStarted_ = 0;
  int gameOvers_ = 0;
  int namesStored_ = 0;
  int maxSprites_ = 0;
  std::set<int> scenesSeen_;
  bool configFolder_ = false;
  bool startedSorted_ = false;
  uint64_t lastConfigSize_ = ~0ull;
  timespec lastConfigTime_{};
};

const CommandRegistrar kMonkey("monkey", [](ScriptDriver& driver, const Args& args) {
  if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && args[3] != "echo"))
    throw ScriptError("usage: monkey SEED STEPS [echo]");
  if (driver.Started())
    throw ScriptError("\"monkey\" starts the game itself: put it before `start`");
  const long long seed = ArgInt(args, 1, "seed");
  const long long steps = ArgInt(args, 2, "step count");
  if (seed < 0 || steps < 0) throw ScriptError("monkey needs a non-negative seed and step count");
  Monkey monkey(driver, static_cast<uint64_t>(seed), args.size() == 4);
  monkey.Run(steps);
});

const CommandRegistrar kInvariants("invariants", [](ScriptDriver& driver, const Args&) {
  if (!driver.Started()) throw ScriptError("\"invariants\" needs `start` first");
  Monkey(driver, 0, false).Check();
});

}  // namespace

}  // namespace frothwick
