// The mix's headroom and soft limiter: one sound keeps its level, any number of sounds together
// never reaches full scale; and the rendered mix of the scripted driver plays effects as the
// sound card does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/soft_limiter.h"
#include "platform/virtual_audio.h"

namespace frothwick {
namespace {

int Peak(const std::vector<int16_t>& s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

int FullScale(const std::vector<int16_t>& s) {
  return static_cast<int>(
      std::count_if(s.begin(), s.end(), [](int16_t v) { return v == 32767 || v == -32768; }));
}

double Db(double ratio) {
  return 20 * std::log10(ratio);
}

// A stereo sine of `level` (1 = full scale) as it enters the limiter: at the mix's headroom.
std::vector<int16_t> MixedSine(double level, int frames) {
  std::vector<int16_t> s(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double v = level * kMixHeadroom * 32767 * std::sin(i * 2 * M_PI * 440 / 44100);
    s[2 * static_cast<size_t>(i)] = s[2 * static_cast<size_t>(i) + 1] =
        static_cast<int16_t>(std::lround(v));
  }
  return s;
}

TEST(SoftLimiterTest, QuietSoundsPassAndLoudSumsNeverReachFullScale) {
  struct Case {
    double level;       // of full scale, before the headroom
    double mostLossDb;  // how much quieter the peak may come out
  };
  const Case cases[] = {
      {0.25, 0.02}, {0.70, 0.02},  // under the threshold: untouched (up to rounding)
      {0.89, 1.0},                 // one effect at its loudest (-1 dBFS): under 1 dB less
      {2.0, 99},    {8.0, 99},     // many effects together: limited
  };
  for (const Case& c : cases) {
    std::vector<int16_t> s = MixedSine(c.level, 44100 / 2);
    SoftLimiter limiter(44100);
    limiter.Process(s.data(), s.size() / 2);
    const int peak = Peak(s);
    EXPECT_EQ(FullScale(s), 0) << c.level;
    EXPECT_LE(peak, static_cast<int>(SoftLimiter::kCeiling * 32768) + 1) << c.level;
    const double want = std::min(c.level, 1.0) * 32767;
    EXPECT_GE(Db(peak / want), -c.mostLossDb) << c.level;
  }
}

class VirtualMixTest : public ::testing::Test {
 protected:
  VirtualMixTest() { waves.LoadFromFile(FROTHWICK_DATA_DIR "/Music.dxw"); }
  // Records `ms` of the mix after `start` runs at its beginning.
  template <class F>
  std::vector<int16_t> Record(int64_t ms, F start) {
    VirtualMix mix(waves, music);
    mix.StartRecording();
    start();
    mix.AdvanceTo(music.Now() + ms);
    return mix.StopRecording();
  }
  VirtualWaveList waves{false};
  VirtualMusicLibrary music;
};

TEST_F(VirtualMixTest, ManyVoicesAtOnceStayUnderFullScaleAndOneKeepsItsLevel) {
  const std::vector<SoundWave> archive = ReadSoundArchive(FROTHWICK_DATA_DIR "/Music.dxw");
  const auto raw = std::find_if(archive.begin(), archive.end(),
                                [](const SoundWave& w) { return w.name == "player_dead"; });
  ASSERT_NE(raw, archive.end());
  int rawPeak = 0;
  for (int16_t v : raw->samples) rawPeak = std::max(rawPeak, std::abs(v * raw->volume / 100));

  const std::vector<int16_t> one = Record(1500, [&] { waves.Play("player_dead"); });
  ASSERT_EQ(one.size(), 2u * 44100 * 3 / 2);
  EXPECT_GE(Db(static_cast<double>(Peak(one)) / rawPeak), -1.0) << "one effect is as loud";

  const std::vector<int16_t> many = Record(1500, [&] {
    for (const char* name :
         {"player_dead", "rig_fatboy", "rig_vandrel", "rig_fatlady", "rig_noname", "cup_dead",
          "rig_vandrel", "rig_fatboy", "player_dead", "bg"})
      waves.Play(name);
  });
  EXPECT_EQ(FullScale(many), 0);
  EXPECT_GT(Peak(many), Peak(one));
}

TEST_F(VirtualMixTest, CopiesAndStopsAsTheSoundCardPlaysThem) {
  // rig_vandrel allows 4 copies: a fifth restarts the oldest.
  VirtualMix mix(waves, music);
  mix.StartRecording();
  for (int i = 0; i < 6; ++i) waves.Play("rig_vandrel");
  EXPECT_EQ(waves.PlayingVoices(), 4u);
  waves.Stop("rig_vandrel");
  EXPECT_EQ(waves.PlayingVoices(), 0u);
  waves.Play("cup_dead");
  mix.AdvanceTo(5000);  // longer than the effect: it ends by itself
  EXPECT_EQ(waves.PlayingVoices(), 0u);
  const std::vector<int16_t> heard = mix.StopRecording();
  EXPECT_GT(Peak(heard), 500);
  waves.Play("cup_dead");
  EXPECT_EQ(waves.PlayingVoices(), 0u) << "nothing plays into a mix that is not recorded";
}

}  // namespace
}  // namespace frothwick
