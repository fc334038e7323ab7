// Playing effects and songs: the sound archive's checks, the real wave list on SDL's dummy device
// (copy limits, the oldest copy restarted, looped waves, stopping), the song player's mixer hook,
// and the virtual wave list and music library of the scripted driver.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/sdl_audio.h"
#include "platform/virtual_audio.h"

namespace frothwick {
namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV of a quiet sine.
std::string SineWave(double seconds, int rate = 22050) {
  std::string b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint32_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
  };
  const auto n = static_cast<uint32_t>(seconds * rate);
  b += "RIFF";
  u32(36 + n * 2);
  b += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  b += "data";
  u32(n * 2);
  for (uint32_t i = 0; i < n; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(i * 0.05))));
  return b;
}

// Writes a sound archive from (entry name, contents) pairs.
void WriteArchive(const fs::path& path,
                  const std::vector<std::pair<std::string, std::string>>& files) {
  fs::remove(path);
  int err = 0;
  zip_t* za = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const auto& [name, data] : files) {
    zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
    ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(za), 0);
}

class AudioPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("frothwick-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    long_ = SineWave(8);
    WriteArchive(Archive(), {{"manifest.txt",
                              "frothwick-sounds 1\n"
                              "# name\tfile\tfrequency\tpan\tvolume\tloop\tcopies\n"
                              "pair\tlong.wav\t22050\t-100\t80\t0\t2\n"
                              "many\tlong.wav\t22050\t100\t100\t0\t0\n"
                              "hum\tlong.wav\t11025\t0\t50\t1\t0\n"},
                             {"long.wav", long_}});
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Archive() const { return (dir_ / "fixture.dxw").string(); }

  fs::path dir_;
  std::string long_;
};

TEST_F(AudioPlayback, DamagedArchivesAreReportedNotCrashedOn) {
  const std::string good = "pair\tlong.wav\t22050\t0\t100\t0\t2\n";
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
  } cases[] = {
      {"no manifest", {{"long.wav", long_}}},
      {"wrong first line", {{"manifest.txt", "sounds\n" + good}, {"long.wav", long_}}},
      {"missing wave", {{"manifest.txt", "frothwick-sounds 1\n" + good}}},
      {"six fields",
       {{"manifest.txt", "frothwick-sounds 1\npair\tlong.wav\t22050\t0\t100\t0\n"},
        {"long.wav", long_}}},
      {"pan out of range",
       {{"manifest.txt", "frothwick-sounds 1\npair\tlong.wav\t22050\t101\t100\t0\t2\n"},
        {"long.wav", long_}}},
      {"not a number",
       {{"manifest.txt", "frothwick-sounds 1\npair\tlong.wav\t22050\t0\tloud\t0\t2\n"},
        {"long.wav", long_}}},
      {"repeated name",
       {{"manifest.txt", "frothwick-sounds 1\n" + good + good}, {"long.wav", long_}}},
      {"not a wave", {{"manifest.txt", "frothwick-sounds 1\n" + good}, {"long.wav", "RIFF...."}}},
      {"truncated wave",
       {{"manifest.txt", "frothwick-sounds 1\n" + good}, {"long.wav", long_.substr(0, 60)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = dir_ / "bad.dxw";
    WriteArchive(p, c.files);
    EXPECT_THROW(ReadSoundArchive(p.string()), PlatformError);
  }
  const fs::path junk = dir_ / "junk.dxw";
  { std::ofstream(junk) << "this is no zip"; }
  EXPECT_THROW(ReadSoundArchive(junk.string()), PlatformError);
  EXPECT_THROW(ReadSoundArchive((dir_ / "absent.dxw").string()), PlatformError);

  const std::vector<SoundWave> ok = ReadSoundArchive(Archive());
  ASSERT_EQ(ok.size(), 3u);
  EXPECT_EQ(ok[0].pan, -100);
  EXPECT_EQ(ok[0].volume, 80);
  EXPECT_EQ(ok[0].copies, 2);
  EXPECT_TRUE(ok[2].loop);
  EXPECT_EQ(ok[2].frequency, 11025);
  EXPECT_EQ(ok[0].samples.size(), 8u * 22050);
}

// The real wave list on SDL's dummy device (the test environment sets SDL_AUDIODRIVER=dummy).
TEST_F(AudioPlayback, RealWaveListKeepsCopyLimitsAndStops) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string why;
  std::unique_ptr<SdlAudioOutput> out = SdlAudioOutput::Open(why);
  if (!out) GTEST_SKIP() << "no audio device: " << why;
  SdlWaveList& waves = out->SdlWaves();
  waves.LoadFromFile(Archive());

  // Two copies at most; a third play restarts the oldest copy.
  waves.Play("pair");
  waves.Play("pair");
  const std::vector<int> two = waves.PlayingCopies("pair");
  ASSERT_EQ(two.size(), 2u);
  waves.Play("pair");
  EXPECT_EQ(waves.PlayingCopies("pair"), (std::vector<int>{two[1], two[0]}));

  // No limit: every play is a new copy, beyond the channels first allocated.
  for (int i = 0; i < 20; ++i) waves.Play("many");
  EXPECT_EQ(waves.PlayingCopies("many").size(), 20u);

  // A looped wave is restarted, never copied.
  waves.Play("hum");
  waves.Play("hum");
  EXPECT_EQ(waves.PlayingCopies("hum").size(), 1u);

  waves.Stop("pair");
  EXPECT_TRUE(waves.PlayingCopies("pair").empty());
  EXPECT_EQ(waves.PlayingCopies("many").size(), 20u);
  waves.StopAll();
  EXPECT_TRUE(waves.PlayingCopies("many").empty());
  EXPECT_TRUE(waves.PlayingCopies("hum").empty());

  EXPECT_THROW(waves.Play("absent"), PlatformError);
  EXPECT_THROW(waves.Stop("absent"), PlatformError);

  // Loading the archive again (a display-mode switch does) cuts what plays.
  waves.Play("many");
  waves.LoadFromFile(Archive());
  EXPECT_TRUE(waves.PlayingCopies("many").empty());
  // A failed load keeps the effects that were there.
  EXPECT_THROW(waves.LoadFromFile((dir_ / "absent.dxw").string()), PlatformError);
  waves.Play("pair");
  EXPECT_EQ(waves.PlayingCopies("pair").size(), 1u);

  // The game's own archive loads on the device.
  waves.LoadFromFile(FROTHWICK_DATA_DIR "/Music.dxw");
  waves.Play("cup_dead");
  EXPECT_EQ(waves.PlayingCopies("cup_dead").size(), 1u);
}

// Each display-mode switch loads the sound archive again: the sounds are kept decoded, so the
// file is not read again (here it is damaged in between, and both lists still load and play),
// while another archive is read as usual.
TEST_F(AudioPlayback, LoadingTheSameArchiveAgainReadsNothing) {
  std::string why;
  std::unique_ptr<SdlAudioOutput> out = SdlAudioOutput::Open(why);
  if (!out) GTEST_SKIP() << "no audio device: " << why;
  SdlWaveList& real = out->SdlWaves();
  VirtualWaveList virtualList;
  real.LoadFromFile(Archive());
  virtualList.LoadFromFile(Archive());
  real.Play("hum");
  { std::ofstream(Archive(), std::ios::trunc) << "damaged since"; }
  ASSERT_THROW(ReadSoundArchive(Archive()), PlatformError);
  for (int i = 0; i < 3; ++i) {
    real.LoadFromFile(Archive());
    virtualList.LoadFromFile(Archive());
  }
  EXPECT_TRUE(real.PlayingCopies("hum").empty()) << "the chunks were not rebuilt";
  real.Play("hum");
  EXPECT_EQ(real.PlayingCopies("hum").size(), 1u);
  virtualList.Play("pair");
  EXPECT_THROW(real.LoadFromFile((dir_ / "absent.dxw").string()), PlatformError);
  EXPECT_THROW(virtualList.LoadFromFile((dir_ / "absent.dxw").string()), PlatformError);
}

// The song player's mixer hook, called directly on buffers of our own (no device needed).
TEST_F(AudioPlayback, SongPlayerRendersThroughItsHookAndReportsTheOrder) {
  SdlMusicLibrary music(44100);
  EXPECT_EQ(music.SongLoadFromFile((dir_ / "absent.xm").string()), 0u);
  EXPECT_EQ(music.SongLoadFromFile(Archive()), 0u) << "not a module";
  const uint32_t song = music.SongLoadFromFile(FROTHWICK_MUSIC_DIR "/3.xm");
  ASSERT_NE(song, 0u);

  std::vector<int16_t> buffer(2 * 4410);  // 0.1 s of stereo
  auto mix = [&] {
    std::fill(buffer.begin(), buffer.end(), int16_t{0});
    SdlMusicLibrary::Hook(&music, reinterpret_cast<uint8_t*>(buffer.data()),
                          static_cast<int>(buffer.size() * 2));
    int peak = 0;
    for (int16_t s : buffer) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
  };
  EXPECT_EQ(mix(), 0) << "loaded but not started";
  music.SongPlay(song);
  int loudest = 0;
  std::vector<int32_t> orders;
  for (int i = 0; i < 400; ++i) {  // 40 s: past the end of the 33 s song
    loudest = std::max(loudest, mix());
    const int32_t o = music.SongGetOrder(song);
    if (orders.empty() || orders.back() != o) orders.push_back(o);
  }
  EXPECT_GT(loudest, 1000);
  EXPECT_EQ(orders, (std::vector<int32_t>{0, 1, 2, 0})) << "the order moves on and wraps to 0";

  music.SongFree(song);
  EXPECT_EQ(music.SongGetOrder(song), 0);
  EXPECT_EQ(mix(), 0) << "a freed song is silent";
}

TEST_F(AudioPlayback, VirtualWaveListChecksNamesAndRecordsWhatStarted) {
  VirtualWaveList waves;
  EXPECT_THROW(waves.Play("cup_dead"), PlatformError) << "nothing loaded yet";
  EXPECT_THROW(waves.LoadFromFile((dir_ / "absent.dxw").string()), PlatformError);
  waves.LoadFromFile(FROTHWICK_DATA_DIR "/Music.dxw");
  waves.Play("cup_dead");
  waves.Play("bg");
  waves.Play("cup_dead");
  waves.Stop("button_up");
  waves.StopAll();
  EXPECT_THROW(waves.Play("fanfare"), PlatformError);
  EXPECT_EQ(waves.TakeStarted(), (std::vector<std::string>{"cup_dead", "bg", "cup_dead"}));
  EXPECT_TRUE(waves.TakeStarted().empty());

  VirtualWaveList silent(false);
  silent.LoadFromFile(FROTHWICK_DATA_DIR "/Music.dxw");
  silent.Play("bg");
  EXPECT_TRUE(silent.Started().empty()) << "the silent fallback remembers nothing";
}

TEST_F(AudioPlayback, VirtualMusicFollowsTheVirtualClockDeterministically) {
  // Song 3 has three orders, about 13.3 s, 13.3 s and 6.7 s long.
  auto run = [&](VirtualMusicLibrary& music) {
    const uint32_t song = music.SongLoadFromFile(FROTHWICK_MUSIC_DIR "/3.xm");
    EXPECT_NE(song, 0u);
    music.AdvanceTo(1000);
    EXPECT_EQ(music.SongGetOrder(song), 0) << "not started: no time passes for it";
    music.SongPlay(song);
    std::vector<std::pair<int64_t, int32_t>> changes;
    int32_t last = 0;
    for (int64_t t = 1000; t <= 40000; t += 30) {
      music.AdvanceTo(t);
      const int32_t o = music.SongGetOrder(song);
      if (o != last) changes.emplace_back(t - 1000, o);
      last = o;
    }
    return changes;
  };
  VirtualMusicLibrary a, b;
  const auto changes = run(a);
  EXPECT_EQ(changes, run(b));
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_NEAR(static_cast<double>(changes[0].first), 13333, 100);
  EXPECT_EQ(changes[0].second, 1);
  EXPECT_NEAR(static_cast<double>(changes[1].first), 26667, 100);
  EXPECT_EQ(changes[1].second, 2);
  EXPECT_NEAR(static_cast<double>(changes[2].first), 33333, 100);
  EXPECT_EQ(changes[2].second, 0);
  const SongInfo info = a.Info();
  EXPECT_EQ(info.song, "3");
  EXPECT_TRUE(info.loaded);

  // A file that fails to load gives no handle, and the dump says so.
  EXPECT_EQ(a.SongLoadFromFile((dir_ / "9.xm").string()), 0u);
  EXPECT_EQ(a.Info().song, "9");
  EXPECT_FALSE(a.Info().loaded);
  EXPECT_EQ(a.Info().order, 0);
}

}  // namespace
}  // namespace frothwick
