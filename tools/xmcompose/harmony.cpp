/*
 * Turns note letters and chord symbols into pitch classes and semitone sets, and picks where chord
 * and bass notes sit on the keyboard. ParseChord reads the root and any slash bass through
 * PitchClass and looks the quality up in a fixed table. Voice asks HandTones for three pitch
 * classes, then tries a range of close positions and keeps the one nearest the previous voicing
 * and the keyboard's middle. Nearest places a single pitch class close to a target within bounds.
 * No state is shared between calls.
 */
#include "harmony.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace xmcompose {

int PitchClass(const std::string& s, size_t& i) {
  // Indexed by letter minus 'a', so a is 9 and c is 0.
  static const int letters[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (i >= s.size() || s[i] < 'a' || s[i] > 'g') {
    // Capitals use the same table, so "A" and "a" both give 9.
    if (i < s.size() && s[i] >= 'A' && s[i] <= 'G') {
      const int pc = letters[s[i] - 'A'];
      ++i;
      return pc;
    }
    return -1;
  }
  return letters[s[i++] - 'a'];
}

int Accidentals(const std::string& s, size_t& i, bool allowFlatLetter) {
  int a = 0;
  while (i < s.size()) {
    if (s[i] == '#') {
      ++a;
      ++i;
    } else if (s[i] == 'b' && (allowFlatLetter || i + 1 < s.size())) {
      ++i;
      --a;
    } else {
      break;
    }
  }
  return a;
}

Chord ParseChord(const std::string& s) {
  Chord c;
  size_t i = 0;
  int pc = PitchClass(s, i);
  if (pc < 0) return c;
  // Only one accidental is read on the root; a second one becomes part of the quality and fails
  // the lookup.
  if (i < s.size() && (s[i] == '#' || s[i] == 'b')) pc += s[i++] == '#' ? 1 : -1;
  // The +12 wraps a flattened C: "Cb" gives -1 here, which becomes 11.
  c.root = (pc + 12) % 12;
  std::string q = s.substr(i);
  std::string slash;
  // The bass is split off before the lookup, so "C/G" looks up the empty quality and gets a major
  // triad.
  if (auto p = q.find('/'); p != std::string::npos) {
    slash = q.substr(p + 1);
    q.resize(p);
  }
  static const std::map<std::string, std::vector<int>> qualities{
      {"", {0, 4, 7}},          {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},
      {"m7", {0, 3, 7, 10}},    {"maj7", {0, 4, 7, 11}},  {"6", {0, 4, 7, 9}},
      {"m6", {0, 3, 7, 9}},     {"dim", {0, 3, 6, 9}},    {"dim7", {0, 3, 6, 9}},
      {"aug", {0, 4, 8}},       {"9", {0, 4, 7, 10, 14}}, {"sus", {0, 5, 7}},
      {"7sus", {0, 5, 7, 10}},  {"m7b5", {0, 3, 6, 10}},  {"7b9", {0, 4, 7, 10, 13}},
      {"mmaj7", {0, 3, 7, 11}},
  };
  auto it = qualities.find(q);
  // An unknown quality returns with `valid` false and no tones.
  if (it == qualities.end()) return c;
  c.tones = it->second;
  c.bass = c.root;
  if (!slash.empty()) {
    size_t j = 0;
    int b = PitchClass(slash, j);
    if (b < 0) return c;
    if (j < slash.size() && (slash[j] == '#' || slash[j] == 'b')) b += slash[j++] == '#' ? 1 : -1;
    // Any text after the bass letter and its one accidental rejects the whole chord.
    if (j != slash.size()) return c;
    c.bass = (b + 12) % 12;
  }
  c.valid = true;
  return c;
}

namespace {

// The three notes a comping hand plays: a triad as it is, richer chords without their root.
std::vector<int> HandTones(const Chord& c) {
  std::vector<int> pcs;
  if (c.tones.size() <= 3) {
    for (int t : c.tones) pcs.push_back((c.root + t) % 12);
  } else if (c.tones.size() == 4) {
    // All four tones of a diminished chord are a minor third apart, so dropping the root still
    // spells the chord.
    if (c.tones[1] == 3 && c.tones[2] == 6 && c.tones[3] == 9) {  // diminished: any three
      for (int k = 1; k < 4; ++k) pcs.push_back((c.root + c.tones[static_cast<size_t>(k)]) % 12);
    } else if (c.tones[3] == 9) {  // sixth chords keep the root, drop the fifth
      // For C6 this gives 0, 4 and 9, that is C, E and A.
      for (int t : {0, c.tones[1], 9}) pcs.push_back((c.root + t) % 12);
    } else {
      for (int k = 1; k < 4; ++k) pcs.push_back((c.root + c.tones[static_cast<size_t>(k)]) % 12);
    }
  } else {  // ninths: third, seventh, ninth
    // Indices 1, 3 and 4 are the third, seventh and ninth; the ninth's 14 wraps to 2 through the %
    // 12.
    for (size_t k : {size_t{1}, size_t{3}, size_t{4}}) pcs.push_back((c.root + c.tones[k]) % 12);
  }
  return pcs;
}

}  // namespace

// The close voicing nearest to the previous one (or to the middle of the keyboard).
std::vector<int> Voice(const Chord& c, const std::vector<int>& prev) {
  const std::vector<int> pcs = HandTones(c);
  std::vector<int> best;
  double bestScore = 1e9;
  // Each base from F3 (53) to G4 (67) gives one close position: every pitch class is placed at the
  // first pitch at or above the base.
  for (int base = 53; base <= 67; ++base) {
    std::vector<int> v;
    for (int pc : pcs) {
      // The double modulo keeps the offset in 0..11 when pc < base; for base 60 and pc 4 this
      // gives 64.
      int p = base + ((pc - base) % 12 + 12) % 12;
      v.push_back(p);
    }
    std::sort(v.begin(), v.end());
    double score = 0;
    // Movement counts only when the previous voicing has the same size, so an empty `prev` is
    // judged on centring alone.
    if (prev.size() == v.size()) {
      for (size_t i = 0; i < v.size(); ++i) score += std::abs(v[i] - prev[i]);
    }
    double mean = 0;
    for (int p : v) mean += p;
    mean /= static_cast<double>(v.size());
    // This pulls the average pitch toward E4 (64).
    score += 0.35 * std::fabs(mean - 64);
    if (v.back() > 76) score += 10;
    // The strict comparison keeps the lowest base among equal scores.
    if (score < bestScore) {
      bestScore = score;
      best = v;
    }
  }
  return best;
}

// The nearest pitch of class `pc` to `near`, kept within [lo, hi].
int Nearest(int pc, int near, int lo, int hi) {
  int best = -1;
  // Pitches are scanned upward and ties are not replaced, so of two equally near pitches the lower
  // wins; -1 comes back when no pitch in [lo, hi] has class `pc`.
  for (int p = lo; p <= hi; ++p)
    if (((p % 12) + 12) % 12 == pc && (best < 0 || std::abs(p - near) < std::abs(best - near)))
      best = p;
  return best;
}

}  // namespace xmcompose
