// The built sound archive and songs, measured: every effect's length, peak and loudness against its
// target; every song loads, plays without gaps for its expected length and comes back to its first
// order; every instrument is in tune.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/virtual_audio.h"

namespace frothwick {
namespace {

double Db(double v) {
  return 20 * std::log10(std::max(v, 1e-12));
}

// Loudness as the effects are matched: the loudest 50 ms window's RMS, in dBFS.
double LoudestWindowDb(const std::vector<double>& x, int rate) {
  const size_t w = static_cast<size_t>(rate / 20);
  double best = 0;
  std::vector<double> prefix(x.size() + 1, 0.0);
  for (size_t i = 0; i < x.size(); ++i) prefix[i + 1] = prefix[i] + x[i] * x[i];
  if (x.size() <= w)
    return 10 * std::log10(std::max(prefix.back() / static_cast<double>(w), 1e-24));
  for (size_t s = 0; s + w <= x.size(); ++s) best = std::max(best, prefix[s + w] - prefix[s]);
  return 10 * std::log10(std::max(best / static_cast<double>(w), 1e-24));
}

struct EffectTarget {
  const char* name;
  double minSeconds, maxSeconds;
  double loudnessDb;
  int copies;
};

// The effects the game plays, with the loudness each is matched to: the hover tick sits well under
// the rest, the brawl and the breaking glass on top.
const EffectTarget kEffects[] = {
    {"bg", 2.5, 4.0, -16, 1},
    {"pause", 0.4, 1.0, -18, 1},
    {"after_pause", 0.4, 1.0, -18, 1},
    {"rig_fatboy", 0.8, 1.8, -16, 4},
    {"rig_vandrel", 0.6, 1.5, -16, 4},
    {"rig_fatlady", 0.8, 1.8, -16, 4},
    {"rig_noname", 0.8, 1.8, -16, 4},
    {"player_dead", 1.5, 3.0, -14, 1},
    {"cup_dead", 0.5, 1.2, -15, 4},
    {"button_up", 0.02, 0.08, -26, 1},
    {"button_down", 0.05, 0.15, -19, 2},
};

TEST(AudioAssets, EveryEffectMeetsItsLengthPeakAndLoudness) {
  const std::vector<SoundWave> waves = ReadSoundArchive(FROTHWICK_DATA_DIR "/Music.dxw");
  std::map<std::string, const SoundWave*> byName;
  for (const SoundWave& w : waves) byName[w.name] = &w;
  EXPECT_EQ(byName.size(), std::size(kEffects))
      << "the archive holds other effects than the game's";
  for (const EffectTarget& t : kEffects) {
    SCOPED_TRACE(t.name);
    ASSERT_TRUE(byName.count(t.name));
    const SoundWave& w = *byName[t.name];
    EXPECT_EQ(w.copies, t.copies);
    EXPECT_FALSE(w.loop);
    EXPECT_EQ(w.pan, 0);
    EXPECT_EQ(w.volume, 100);
    std::vector<double> x;
    double peak = 0, sum = 0;
    for (int16_t s : w.samples) {
      x.push_back(s / 32768.0);
      peak = std::max(peak, std::fabs(x.back()));
      sum += x.back();
    }
    ASSERT_FALSE(x.empty());
    const double seconds = static_cast<double>(x.size()) / w.frequency;
    EXPECT_GE(seconds, t.minSeconds);
    EXPECT_LE(seconds, t.maxSeconds);
    EXPECT_LE(Db(peak), -0.9) << "peaks leave 1 dB of headroom";
    EXPECT_NEAR(LoudestWindowDb(x, w.frequency), t.loudnessDb, 0.5);
    EXPECT_LT(std::fabs(sum / static_cast<double>(x.size())), 0.002) << "DC offset";
    // Faded in and out: no click where the sound starts or stops.
    EXPECT_LT(std::fabs(x.front()), 0.002);
    EXPECT_LT(std::fabs(x.back()), 0.002);
    EXPECT_LT(*std::max_element(x.begin(), x.begin() + std::min<size_t>(x.size(), 22)), 0.05)
        << "the first half millisecond rises gently";
  }
}

// ---- songs ----

struct Rendered {
  std::vector<double> mono;  // one pass of the song, up to the point it loops
  int rate = 22050;
  int orders = 0;
  int durationMs = 0;
  int highestOrder = 0;
  int orderAfterLoop = -1;
  int clipped = 0;
};

Rendered RenderOnce(const std::string& path, int rate = 22050) {
  Rendered r;
  r.rate = rate;
  xmp_context c = xmp_create_context();
  if (xmp_load_module(c, path.c_str()) != 0) {
    xmp_free_context(c);
    ADD_FAILURE() << path << " does not load";
    return r;
  }
  xmp_module_info mi;
  xmp_get_module_info(c, &mi);
  r.orders = mi.mod->len;
  r.durationMs = mi.seq_data[0].duration;
  xmp_start_player(c, rate, 0);
  xmp_frame_info fi;
  for (int guard = 0; guard < 200000 && xmp_play_frame(c) == 0; ++guard) {
    xmp_get_frame_info(c, &fi);
    if (fi.loop_count > 0) {
      r.orderAfterLoop = fi.pos;
      break;
    }
    r.highestOrder = std::max(r.highestOrder, fi.pos);
    const auto* s = static_cast<const int16_t*>(fi.buffer);
    for (int i = 0; i < fi.buffer_size / 4; ++i) {
      r.mono.push_back((s[2 * i] + s[2 * i + 1]) / 65536.0);
      r.clipped += std::abs(s[2 * i]) >= 32767 || std::abs(s[2 * i + 1]) >= 32767;
    }
  }
  xmp_end_player(c);
  xmp_release_module(c);
  xmp_free_context(c);
  return r;
}

struct SongTarget {
  const char* id;
  double minSeconds, maxSeconds;
};

// The menu theme runs at least 45 s before it loops, the game's song a minute, game over 20 s.
const SongTarget kSongs[] = {{"1", 45, 120}, {"2", 60, 150}, {"3", 20, 60}};

TEST(AudioAssets, EverySongPlaysWithoutGapsAndReturnsToItsFirstOrder) {
  for (const SongTarget& t : kSongs) {
    SCOPED_TRACE(std::string("song ") + t.id);
    const Rendered r = RenderOnce(std::string(FROTHWICK_MUSIC_DIR "/") + t.id + ".xm");
    ASSERT_FALSE(r.mono.empty());
    EXPECT_GT(r.orders, 1);
    const double seconds = static_cast<double>(r.mono.size()) / r.rate;
    EXPECT_GE(seconds, t.minSeconds);
    EXPECT_LE(seconds, t.maxSeconds);
    EXPECT_NEAR(seconds * 1000, r.durationMs, 500) << "the player's own idea of the length";
    EXPECT_EQ(r.highestOrder, r.orders - 1) << "every order is played";
    EXPECT_EQ(r.orderAfterLoop, 0) << "the song comes back to its first order";
    EXPECT_EQ(r.clipped, 0);
    // No gap: every quarter second has sound in it.
    const size_t w = static_cast<size_t>(r.rate / 4);
    for (size_t s = 0; s + w <= r.mono.size(); s += w) {
      double e = 0;
      for (size_t i = s; i < s + w; ++i) e += r.mono[i] * r.mono[i];
      const double db = 10 * std::log10(e / static_cast<double>(w) + 1e-24);
      ASSERT_GT(db, -45) << "silence at " << static_cast<double>(s) / r.rate << " s";
    }
  }
}

// The pitch of a steady stretch, by normalised autocorrelation (first peak near the best one).
double PitchHz(const std::vector<double>& x, int rate) {
  const int minLag = rate / 1500, maxLag = rate / 50;
  std::vector<double> ac(static_cast<size_t>(maxLag + 2), 0.0);
  for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
    double s = 0, e1 = 0, e2 = 0;
    for (size_t i = 0; i + static_cast<size_t>(lag) < x.size(); ++i) {
      s += x[i] * x[i + static_cast<size_t>(lag)];
      e1 += x[i] * x[i];
      e2 += x[i + static_cast<size_t>(lag)] * x[i + static_cast<size_t>(lag)];
    }
    ac[static_cast<size_t>(lag)] = s / std::sqrt(e1 * e2 + 1e-24);
  }
  double best = 0;
  for (int l = minLag; l <= maxLag; ++l) best = std::max(best, ac[static_cast<size_t>(l)]);
  for (int l = minLag; l <= maxLag; ++l) {
    const double a = ac[static_cast<size_t>(l - 1)], b = ac[static_cast<size_t>(l)],
                 c = ac[static_cast<size_t>(l + 1)];
    if (b > 0.9 * best && b >= a && b >= c) return rate / (l + 0.5 * (a - c) / (a - 2 * b + c));
  }
  return 0;
}

TEST(AudioAssets, EveryInstrumentIsInTune) {
  // The tuning module plays A3 then A4 on each pitched instrument, one pattern per instrument.
  const std::string path = FROTHWICK_BUILD_DIR "/assets/music/tuning.xm";
  xmp_context c = xmp_create_context();
  ASSERT_EQ(xmp_load_module(c, path.c_str()), 0) << path;
  xmp_module_info mi;
  xmp_get_module_info(c, &mi);
  const int rate = 44100;
  xmp_start_player(c, rate, 0);
  std::vector<std::vector<double>> perOrder(static_cast<size_t>(mi.mod->len));
  xmp_frame_info fi;
  while (xmp_play_frame(c) == 0) {
    xmp_get_frame_info(c, &fi);
    if (fi.loop_count > 0) break;
    const auto* s = static_cast<const int16_t*>(fi.buffer);
    for (int i = 0; i < fi.buffer_size / 4; ++i)
      perOrder[static_cast<size_t>(fi.pos)].push_back((s[2 * i] + s[2 * i + 1]) / 65536.0);
  }
  ASSERT_GE(mi.mod->len, 5);
  for (int p = 0; p < mi.mod->len; ++p) {
    const std::vector<double>& v = perOrder[static_cast<size_t>(p)];
    SCOPED_TRACE(mi.mod->xxi[p].name);
    const size_t half = v.size() / 2;
    ASSERT_GT(half, static_cast<size_t>(rate / 2));
    // The middle of each note, past the strike.
    const std::vector<double> low(v.begin() + static_cast<long>(half / 4),
                                  v.begin() + static_cast<long>(half * 3 / 4));
    const std::vector<double> high(v.begin() + static_cast<long>(half + half / 4),
                                   v.begin() + static_cast<long>(half + half * 3 / 4));
    EXPECT_NEAR(1200 * std::log2(PitchHz(low, rate) / 220.0), 0, 5) << "A3, in cents";
    EXPECT_NEAR(1200 * std::log2(PitchHz(high, rate) / 440.0), 0, 5) << "A4, in cents";
  }
  xmp_end_player(c);
  xmp_release_module(c);
  xmp_free_context(c);
}

}  // namespace
}  // namespace frothwick
