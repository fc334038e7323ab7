// The game's side of sound: effects switched by the Sound flag, stopping rules, songs started and
// freed, and the keep-alive step that restarts a song once it has come back to its first order, as
// the song of the scene current then.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "audio/sound.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "platform/virtual_audio.h"
#include "platform/window.h"

namespace frothwick {
namespace {

class QuietReporter final : public ErrorReporter {
 public:
  void Report(const std::string& message) override { ADD_FAILURE() << message; }
};

// A music library whose order position the test sets, logging every call.
class ScriptedMusic final : public MusicLibrary {
 public:
  uint32_t SongLoadFromFile(const std::string& path) override {
    log.push_back("load " + SongIdOf(path));
    return failLoads ? 0 : next++;
  }
  void SongPlay(uint32_t h) override { log.push_back("play " + std::to_string(h)); }
  void SongFree(uint32_t h) override { log.push_back("free " + std::to_string(h)); }
  int32_t SongGetOrder(uint32_t) override { return order; }
  std::vector<std::string> log;
  int32_t order = 0;
  uint32_t next = 1;
  bool failLoads = false;
};

// A main window on a virtual clock whose sound goes to the given wave list and music library.
struct SoundForm {
  VirtualClock clock;
  Pcg32 random;
  NullSurfaceBackend surface;
  HeadlessWindow window;
  ManualDirectionInput input;
  QuietReporter errors;
  std::unique_ptr<Services> services;
  std::unique_ptr<TMainForm> form;
  SoundForm(WaveList& waves, MusicLibrary& music) {
    services = std::make_unique<Services>(
        Services{clock, random, surface, window, input, waves, music, errors});
    services->dataDir = FROTHWICK_DATA_DIR;
    services->musicDir = FROTHWICK_MUSIC_DIR;
    form = std::make_unique<TMainForm>(*services);
  }
};

TEST(AudioSound, EffectsFollowTheSoundFlagAndTheStoppingRules) {
  RecordingWaveList waves;
  NullMusicLibrary music;
  SoundForm f(waves, music);
  PlayEffect(*f.form, "cup_dead");
  f.form->Flags.GameSound = false;
  PlayEffect(*f.form, "bg");
  EXPECT_EQ(waves.played, std::vector<std::string>{"cup_dead"});

  // Stopping works whether sound is on or off; only "all" and the hover tick stop anything.
  const struct {
    const char* name;
    std::vector<std::string> stopped;
  } cases[] = {{"all", {"all"}}, {"button_up", {"button_up"}}, {"cup_dead", {}}, {"", {}}};
  for (bool sound : {true, false}) {
    f.form->Flags.GameSound = sound;
    for (const auto& c : cases) {
      waves.stopped.clear();
      StopEffect(*f.form, c.name);
      EXPECT_EQ(waves.stopped, c.stopped) << c.name << (sound ? " sound on" : " sound off");
    }
  }
}

TEST(AudioSound, SongsStartFreeAndStop) {
  VirtualWaveList waves;
  ScriptedMusic music;
  SoundForm f(waves, music);
  AudioState& a = f.form->Audio;

  PlayMusic(*f.form, "1");
  PlayMusic(*f.form, "2");  // the song before is freed first
  EXPECT_EQ(music.log,
            (std::vector<std::string>{"load 1", "play 1", "free 1", "load 2", "play 2"}));
  EXPECT_EQ(a.SongHandle, 2u);

  music.log.clear();
  StopMusic(*f.form);
  StopMusic(*f.form);  // nothing left to free
  EXPECT_EQ(music.log, std::vector<std::string>{"free 2"});
  EXPECT_EQ(a.SongHandle, 0u);

  // Music off: nothing is loaded, and the keep-alive has nothing to keep.
  music.log.clear();
  f.form->Flags.GameMusic = false;
  PlayMusic(*f.form, "1");
  MusicKeepAlive(*f.form);
  EXPECT_TRUE(music.log.empty());

  // A song that fails to load leaves no handle and plays nothing; the next call tries again.
  f.form->Flags.GameMusic = true;
  music.failLoads = true;
  PlayMusic(*f.form, "3");
  EXPECT_EQ(a.SongHandle, 0u);
  music.failLoads = false;
  PlayMusic(*f.form, "3");
  EXPECT_EQ(music.log, (std::vector<std::string>{"load 3", "load 3", "play 3"}));
  EXPECT_EQ(a.LastSongOrder, 0);
}

TEST(AudioSound, KeepAliveRestartsASongThatCameBackToItsFirstOrder) {
  const struct {
    const char* what;
    std::vector<int32_t> orders;  // the player's order position at each frame
    std::vector<int> restarts;    // the frames that start the song again
  } cases[] = {
      {"plays through and wraps", {0, 0, 1, 2, 2, 0, 0, 1}, {5}},
      {"wraps twice", {0, 1, 0, 0, 1, 0}, {2, 5}},
      {"one order: loops in the player", {0, 0, 0, 0}, {}},
      {"loops back to a later order", {0, 1, 2, 3, 1, 2, 3, 1}, {}},
      {"first seen past its start", {2, 0}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualWaveList waves;
    ScriptedMusic music;
    SoundForm f(waves, music);
    f.form->Scene = 3;
    PlayMusic(*f.form, SceneSongId(f.form->Scene));
    std::vector<int> restarts;
    for (size_t i = 0; i < c.orders.size(); ++i) {
      music.order = c.orders[i];
      const uint32_t before = f.form->Audio.SongHandle;
      MusicKeepAlive(*f.form);
      if (f.form->Audio.SongHandle != before) restarts.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(restarts, c.restarts);
  }

  // The song started again is the current scene's, whichever song had been playing.
  const struct {
    uint8_t scene;
    const char* song;
  } scenes[] = {{1, "1"}, {2, "1"}, {3, "2"}, {4, "1"}, {5, "1"}, {6, "1"}, {8, "3"}};
  for (const auto& s : scenes) {
    VirtualWaveList waves;
    ScriptedMusic music;
    SoundForm f(waves, music);
    PlayMusic(*f.form, "3");
    music.order = 1;
    MusicKeepAlive(*f.form);
    f.form->Scene = s.scene;
    music.order = 0;
    MusicKeepAlive(*f.form);
    EXPECT_EQ(music.log.back(), std::string("play 2"));
    EXPECT_EQ(music.log[music.log.size() - 2], std::string("load ") + s.song) << int(s.scene);
  }
}

TEST(AudioSound, GameOverSongRestartsAtItsEndOnTheVirtualClock) {
  VirtualWaveList waves;
  VirtualMusicLibrary music;
  SoundForm f(waves, music);
  f.form->Scene = 8;
  PlayMusic(*f.form, "3");
  const uint32_t first = f.form->Audio.SongHandle;
  ASSERT_NE(first, 0u);
  // Frames of 30 ms: the 33.3 s song wraps and is loaded again at the next frame.
  int64_t restartedAt = -1;
  for (int64_t t = 0; t <= 40000 && restartedAt < 0; t += 30) {
    music.AdvanceTo(t);
    MusicKeepAlive(*f.form);
    if (f.form->Audio.SongHandle != first) restartedAt = t;
  }
  EXPECT_NEAR(static_cast<double>(restartedAt), 33333, 100);
  EXPECT_EQ(music.Info().song, "3");
  EXPECT_TRUE(music.Info().loaded);
  EXPECT_EQ(music.Info().order, 0);
}

}  // namespace
}  // namespace frothwick
