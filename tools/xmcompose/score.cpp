/*
 * Parses a score's text into a Score of settings, tracks, sections and an order list. ScoreParser
 * strips comments from every line up front. Parse then walks the lines, keeping the 1-based line
 * number in `n_` so Fail can put it in every message. A "section" line opens a section that
 * gathers tempo, chord and part lines until "end", when Finish checks that its bars agree. Checks
 * run against what has been read so far: channels are checked against the channel count in effect
 * when the track line is read, and a part line must name a track declared above it. The order and
 * instruments lines are verified only after the last line.
 */
#include "score.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "text.h"

namespace xmcompose {

namespace {

class ScoreParser {
 public:
  ScoreParser(const std::string& text, std::string where) : where_(std::move(where)) {
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) lines_.push_back(StripComment(raw));
  }

  Score Parse() {
    Score s;
    Section* sec = nullptr;
    // `n_` is a member so the helpers' Fail calls report the current line.
    for (n_ = 1; n_ <= static_cast<int>(lines_.size()); ++n_) {
      const std::vector<std::string> w = Words(lines_[static_cast<size_t>(n_ - 1)]);
      if (w.empty()) continue;
      const std::string& k = w[0];
      // Inside a section, any first word other than end, tempo or chords is taken as a track name.
      if (sec) {
        if (k == "end") {
          Finish(s, *sec);
          sec = nullptr;
        } else if (k == "tempo") {
          sec->tempo = Int(w, 1, 32, 255);
        } else if (k == "chords") {
          ParseChords(s, *sec, w);
        } else {
          ParsePart(s, *sec, w);
        }
        continue;
      }
      if (k == "title") {
        std::string t;
        // Title words are rejoined with single spaces.
        for (size_t i = 1; i < w.size(); ++i) t += (i > 1 ? " " : "") + w[i];
        s.title = t;
      } else if (k == "tempo") {
        s.tempo = Int(w, 1, 32, 255);
      } else if (k == "meter") {
        s.meter = Int(w, 1, 2, 8);
      } else if (k == "speed") {
        s.speed = Int(w, 1, 1, 31);
      } else if (k == "channels") {
        s.channels = Int(w, 1, 2, 32);
      } else if (k == "instruments") {
        if (w.size() != 2) Fail("instruments FILE");
        s.instrumentsPath = w[1];
      } else if (k == "track") {
        ParseTrack(s, w);
      } else if (k == "section") {
        if (w.size() != 2) Fail("section NAME");
        for (const auto& o : s.sections)
          if (o.name == w[1]) Fail("section " + w[1] + " defined twice");
        // Sections are added only while no section is open, so `sec` never points into a vector
        // that has since grown.
        s.sections.push_back({});
        sec = &s.sections.back();
        sec->name = w[1];
        sec->line = n_;
      } else if (k == "order") {
        // A later order line replaces an earlier one; a section may appear in it more than once.
        s.order.assign(w.begin() + 1, w.end());
      } else {
        Fail("unknown line \"" + k + "\"");
      }
    }
    if (sec) throw ScoreError(where_ + ": section " + sec->name + " has no \"end\"");
    if (s.order.empty()) throw ScoreError(where_ + ": no order line");
    for (const auto& o : s.order) {
      bool found = false;
      for (const auto& x : s.sections) found |= x.name == o;
      if (!found) throw ScoreError(where_ + ": the order names an unknown section " + o);
    }
    if (s.instrumentsPath.empty()) throw ScoreError(where_ + ": no instruments line");
    return s;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw ScoreError(where_ + ":" + std::to_string(n_) + ": " + what);
  }

  int Int(const std::vector<std::string>& w, size_t i, int lo, int hi) const {
    double v;
    // Whole numbers only: "3.5", values outside [lo, hi] and a missing word all fail.
    if (i >= w.size() || !ToNumber(w[i], v) || v != std::floor(v) || v < lo || v > hi)
      Fail("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v);
  }

  void ParseTrack(Score& s, const std::vector<std::string>& w) {
    // track NAME melody|comp|bass|drum INSTRUMENT ch N... [vol V] [pan P] [glide G] [vibrato V]
    if (w.size() < 6) Fail("track NAME KIND INSTRUMENT ch N...");
    Track t;
    t.name = w[1];
    if (w[2] == "melody")
      t.kind = TrackKind::Melody;
    else if (w[2] == "comp")
      t.kind = TrackKind::Comp;
    else if (w[2] == "bass")
      t.kind = TrackKind::Bass;
    else if (w[2] == "drum")
      t.kind = TrackKind::Drum;
    else
      Fail("track kind is melody, comp, bass or drum");
    t.instrument = w[3];
    size_t i = 4;
    // The size check guarantees that w[4] exists.
    if (w[i] != "ch") Fail("expected ch");
    ++i;
    while (i < w.size()) {
      double v;
      // Channel numbers end at the first word that is not a number, and each must be below the
      // channel count, so 8 channels allow 0..7.
      if (!ToNumber(w[i], v)) break;
      t.channels.push_back(Int(w, i, 0, s.channels - 1));
      ++i;
    }
    // A comp track needs three channels; every other kind needs one.
    const size_t need = t.kind == TrackKind::Comp ? 3 : 1;
    if (t.channels.size() != need)
      Fail(std::string("this track takes ") + (need == 3 ? "three channels" : "one channel"));
    while (i < w.size()) {
      if (w[i] == "vol")
        t.volume = Int(w, ++i, 0, 64);
      else if (w[i] == "pan")
        t.pan = Int(w, ++i, 0, 255);
      else if (w[i] == "glide")
        t.glide = Int(w, ++i, 1, 255);
      else if (w[i] == "vibrato")
        t.vibrato = Int(w, ++i, 1, 255);
      else
        Fail("unknown track setting \"" + w[i] + "\"");
      ++i;
    }
    // Track names must be unique, and no channel may belong to two tracks.
    for (const auto& o : s.tracks) {
      if (o.name == t.name) Fail("track " + t.name + " defined twice");
      for (int c : o.channels)
        for (int d : t.channels)
          if (c == d) Fail("channel " + std::to_string(c) + " already belongs to " + o.name);
    }
    s.tracks.push_back(t);
  }

  const Track& FindTrack(const Score& s, const std::string& name) const {
    for (const auto& t : s.tracks)
      if (t.name == name) return t;
    Fail("unknown track or setting \"" + name + "\"");
  }

  int RowsPerBar(const Score& s) const { return s.meter * kRowsPerBeat; }

  void ParseChords(const Score& s, Section& sec, const std::vector<std::string>& w) {
    const int rpb = RowsPerBar(s);
    // Each bar's rows are shared evenly among its chords: a 16-row bar takes two chords of 8 rows,
    // but three chords fail.
    for (const auto& bar : Bars(w, 1)) {
      if (bar.empty() || rpb % static_cast<int>(bar.size()) != 0)
        Fail("bar " + std::to_string(sec.chordBars + 1) + ": " + std::to_string(bar.size()) +
             " chords do not divide the bar evenly");
      const int each = rpb / static_cast<int>(bar.size());
      for (const auto& sym : bar) {
        Chord c;
        if (sym == ".") {
          // "." repeats the previous chord, across bar lines too, but it cannot open a section.
          if (sec.chordAt.empty()) Fail("a section cannot start with \".\"");
          c = sec.chordAt.back();
        } else {
          c = ParseChord(sym);
          if (!c.valid) Fail("not a chord: \"" + sym + "\"");
        }
        // `chordAt` holds one chord per row of the section.
        for (int r = 0; r < each; ++r) sec.chordAt.push_back(c);
      }
      ++sec.chordBars;
    }
  }

  Note ParseNote(const std::string& tok, int& lastLen) const {
    Note n;
    size_t i = 0;
    // A rest gets pitch -1 and '-' gets -2; neither has a letter or an octave.
    if (tok[0] == 'r') {
      n.pitch = -1;
      i = 1;
    } else if (tok[0] == '-') {
      n.pitch = -2;
      i = 1;
    } else {
      int pc = PitchClass(tok, i);
      if (pc < 0) Fail("not a note: \"" + tok + "\"");
      // A 'b' counts as a flat here only when something follows it, and an octave digit always
      // must, so "Bb3" reads as B flat.
      pc += Accidentals(tok, i, false);
      if (i >= tok.size() || tok[i] < '0' || tok[i] > '8')
        Fail("note without octave: \"" + tok + "\"");
      const int octave = tok[i++] - '0';
      // C4 gives (4 + 1) × 12 = 60; the allowed range 12..107 runs from C0 to B7.
      n.pitch = (octave + 1) * 12 + pc;
      if (n.pitch < 12 || n.pitch > 107) Fail("note out of range: \"" + tok + "\"");
    }
    // The length is in sixteenths (grid rows). Without "/N", a note keeps the previous note's
    // length.
    if (i < tok.size() && tok[i] == '/') {
      ++i;
      int value = 0;
      while (i < tok.size() && tok[i] >= '0' && tok[i] <= '9')
        value = value * 10 + (tok[i++] - '0');
      int len = 0;
      switch (value) {
        case 1:
          len = 16;
          break;
        case 2:
          len = 8;
          break;
        case 4:
          len = 4;
          break;
        case 8:
          len = 2;
          break;
        case 16:
          len = 1;
          break;
        default:
          Fail("note value must be 1, 2, 4, 8 or 16: \"" + tok + "\"");
      }
      if (i < tok.size() && tok[i] == '.') {
        if (len < 2) Fail("a dotted sixteenth does not fit the grid: \"" + tok + "\"");
        // A dot adds half: "/8." gives 3 rows; "/16." is rejected because half a row does not
        // exist.
        len += len / 2;
        ++i;
      }
      lastLen = len;
    }
    n.len = lastLen;
    // Flags may follow in any order and may repeat.
    for (; i < tok.size(); ++i) {
      switch (tok[i]) {
        case '!':
          n.accent = true;
          break;
        case '?':
          n.soft = true;
          break;
        case '~':
          n.glide = true;
          break;
        case 'v':
          n.vibrato = true;
          break;
        case '\'':
          n.staccato = true;
          break;
        default:
          Fail("unexpected \"" + std::string(1, tok[i]) + "\" in \"" + tok + "\"");
      }
    }
    return n;
  }

  void ParsePart(const Score& s, Section& sec, const std::vector<std::string>& w) {
    const Track& t = FindTrack(s, w[0]);
    // operator[] creates the part on first use, and further lines for the same track in the
    // section add bars.
    Part& p = sec.parts[t.name];
    size_t i = 1;
    if (i < w.size() && w[i] != "|") {
      // An instrument for this section and/or a generator style.
      while (i < w.size() && w[i] != "|") {
        // "@NAME" selects this section's instrument; any other word is a style for comp and bass,
        // or the start of the grid for drums.
        if (w[i].rfind("@", 0) == 0) {
          p.instrument = w[i].substr(1);
        } else if (t.kind == TrackKind::Comp || t.kind == TrackKind::Bass) {
          p.style = w[i];
        } else if (t.kind == TrackKind::Drum) {
          break;
        } else {
          Fail("unexpected \"" + w[i] + "\"");
        }
        ++i;
      }
    }
    const int rpb = RowsPerBar(s);
    if (t.kind == TrackKind::Drum) {
      std::vector<std::string> rest(w.begin() + static_cast<long>(i), w.end());
      std::vector<std::vector<std::string>> bars;
      // A drum line without "|" is joined into a single bar; with "|" it is split into bars first.
      if (!rest.empty() && rest[0] != "|") {
        bars = {rest};
      } else {
        bars = Bars(rest, 0);
      }
      for (const auto& bar : bars) {
        std::string g;
        for (const auto& x : bar) g += x;
        // One character per row, so the grid must be exactly one bar long.
        if (static_cast<int>(g.size()) != rpb)
          Fail("a drum bar has " + std::to_string(rpb) + " steps, not " + std::to_string(g.size()));
        for (char c : g)
          if (std::string(".xXo").find(c) == std::string::npos) Fail("drum steps are . x X o");
        p.grid.push_back(g);
      }
      return;
    }
    // A part without notes must at least have a style.
    if (i >= w.size()) {
      if (p.style.empty()) Fail("no notes and no style for " + t.name);
      return;
    }
    if (t.kind == TrackKind::Comp) Fail("a comp track takes a style, not notes");
    // A note without a length at the start of a line is a quarter (4 rows).
    int lastLen = 4;
    for (const auto& bar : Bars(w, i)) {
      int used = 0;
      for (const auto& tok : bar) {
        Note n = ParseNote(tok, lastLen);
        // Rows count from the start of the section, across all bars given for this part.
        n.row = p.bars * rpb + used;
        used += n.len;
        p.notes.push_back(n);
      }
      if (used != rpb)
        Fail(t.name + " bar " + std::to_string(p.bars + 1) + " of section " + sec.name + " holds " +
             std::to_string(used) + " sixteenths, not " + std::to_string(rpb));
      ++p.bars;
    }
  }

  void Finish(const Score& s, Section& sec) {
    // The section lasts as long as its chords or its longest part with notes, and every part with
    // notes must then match that length.
    sec.bars = sec.chordBars;
    for (auto& [name, p] : sec.parts)
      if (!p.notes.empty()) sec.bars = std::max(sec.bars, p.bars);
    if (sec.bars == 0) Fail("section " + sec.name + " has no bars");
    for (auto& [name, p] : sec.parts) {
      if (!p.notes.empty() && p.bars != sec.bars)
        Fail("section " + sec.name + ": " + name + " has " + std::to_string(p.bars) +
             " bars, the section " + std::to_string(sec.bars));
      const Track& t = FindTrack(s, name);
      // Comp parts, and bass parts without notes, whose style is not "rest" need a chord for every
      // bar.
      if ((t.kind == TrackKind::Comp || (t.kind == TrackKind::Bass && p.notes.empty())) &&
          !p.style.empty() && p.style != "rest" && sec.chordBars != sec.bars)
        Fail("section " + sec.name + ": " + name + " needs chords for every bar");
    }
    // An XM pattern holds at most 256 rows.
    if (sec.bars * RowsPerBar(s) > 256) Fail("section " + sec.name + " is longer than 256 rows");
  }

  std::vector<std::string> lines_;
  std::string where_;
  int n_ = 0;
};

}  // namespace

Score ParseScore(const std::string& text, const std::string& where) {
  return ScoreParser(text, where).Parse();
}

}  // namespace xmcompose
