/*
 * Serializes a Module into XM bytes. WriteXm checks every limit it enforces up front, then writes
 * the header and the fixed 256-entry order table. After that come the patterns, each packed by
 * PackPattern, and then the instruments, each with its one delta-encoded 16-bit sample. Writer
 * appends little-endian values to a single byte buffer. TuneSample sets a sample's pitch fields
 * from a playback rate.
 */
#include "xm.h"

#include <cmath>
#include <stdexcept>

namespace xmcompose {

namespace {

class Writer {
 public:
  void U8(unsigned v) { b.push_back(static_cast<uint8_t>(v & 0xFF)); }
  void U16(unsigned v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // Always writes exactly `size` bytes, truncating longer strings and padding shorter ones.
  void Text(const std::string& s, size_t size, char pad) {
    for (size_t i = 0; i < size; ++i) U8(static_cast<uint8_t>(i < s.size() ? s[i] : pad));
  }
  void Zeros(size_t n) {
    for (size_t i = 0; i < n; ++i) U8(0);
  }
  std::vector<uint8_t> b;
};

// A cell with all five fields nonzero is written raw in five bytes, one fewer than the flagged
// form. Otherwise a flag byte 0x80|mask precedes only the nonzero fields, so an empty cell is the
// single byte 0x80.
std::vector<uint8_t> PackPattern(const Pattern& p) {
  Writer w;
  for (int r = 0; r < p.rows; ++r) {
    for (int c = 0; c < p.channels; ++c) {
      const Cell& x = p.At(r, c);
      unsigned mask = 0;
      if (x.note) mask |= 0x01;
      if (x.instrument) mask |= 0x02;
      if (x.volume) mask |= 0x04;
      if (x.effect) mask |= 0x08;
      if (x.param) mask |= 0x10;
      if (mask == 0x1F) {
        w.U8(x.note);
        w.U8(x.instrument);
        w.U8(x.volume);
        w.U8(x.effect);
        w.U8(x.param);
        continue;
      }
      w.U8(0x80 | mask);
      if (x.note) w.U8(x.note);
      if (x.instrument) w.U8(x.instrument);
      if (x.volume) w.U8(x.volume);
      if (x.effect) w.U8(x.effect);
      if (x.param) w.U8(x.param);
    }
  }
  return w.b;
}

}  // namespace

void TuneSample(Sample& s, double rate) {
  // Semitones above the 8363 Hz reference: rate 16726 gives 12, so rel 12 and fine 0.
  const double semis = 12.0 * std::log2(rate / 8363.0);
  int rel = static_cast<int>(std::floor(semis));
  int fine = static_cast<int>(std::lround((semis - rel) * 128.0));
  // Rounding a fraction near 1 can give 128, which is carried into the relative note.
  if (fine >= 128) {
    fine -= 128;
    ++rel;
  }
  if (rel < -96 || rel > 95) throw std::runtime_error("sample rate out of the XM range");
  s.relativeNote = static_cast<int8_t>(rel);
  s.finetune = static_cast<int8_t>(fine > 127 ? 127 : fine);
}

std::vector<uint8_t> WriteXm(const Module& m) {
  if (m.orders.empty() || m.orders.size() > 256) throw std::runtime_error("1 to 256 orders");
  if (m.patterns.size() > 256) throw std::runtime_error("at most 256 patterns");
  if (m.instruments.size() > 128) throw std::runtime_error("at most 128 instruments");
  if (m.channels < 2 || m.channels > 32) throw std::runtime_error("2 to 32 channels");
  if (m.restart < 0 || m.restart >= static_cast<int>(m.orders.size()))
    throw std::runtime_error("restart position outside the order list");
  // Every order entry must index an existing pattern.
  for (uint8_t o : m.orders)
    if (o >= m.patterns.size()) throw std::runtime_error("order names a missing pattern");
  Writer w;
  w.Text("Extended Module: ", 17, ' ');
  w.Text(m.name, 20, '\0');
  w.U8(0x1A);
  w.Text("frothwick xmcompose", 20, ' ');
  w.U16(0x0104);
  // 276 counts this size field itself (4 bytes), the eight 16-bit fields (16) and the 256-byte
  // order table.
  w.U32(276);
  w.U16(static_cast<unsigned>(m.orders.size()));
  w.U16(static_cast<unsigned>(m.restart));
  w.U16(static_cast<unsigned>(m.channels));
  w.U16(static_cast<unsigned>(m.patterns.size()));
  w.U16(static_cast<unsigned>(m.instruments.size()));
  w.U16(1);  // linear frequency table
  w.U16(static_cast<unsigned>(m.speed));
  w.U16(static_cast<unsigned>(m.bpm));
  for (size_t i = 0; i < 256; ++i) w.U8(i < m.orders.size() ? m.orders[i] : 0);

  for (const Pattern& p : m.patterns) {
    if (p.rows < 1 || p.rows > 256 || p.channels != m.channels)
      throw std::runtime_error("bad pattern shape");
    const std::vector<uint8_t> packed = PackPattern(p);
    if (packed.size() > 65535) throw std::runtime_error("pattern too large");
    // Pattern header length: 4 for this field, 1 packing type, 2 row count, 2 packed size.
    w.U32(9);
    w.U8(0);
    w.U16(static_cast<unsigned>(p.rows));
    w.U16(static_cast<unsigned>(packed.size()));
    w.b.insert(w.b.end(), packed.begin(), packed.end());
  }

  for (const Instrument& ins : m.instruments) {
    // Kept so the header length can be checked against 263 once all fields are written.
    const size_t start = w.b.size();
    w.U32(263);
    w.Text(ins.name, 22, '\0');
    w.U8(0);
    w.U16(1);     // one sample
    w.U32(40);    // sample header size
    w.Zeros(96);  // every note plays sample 0
    if (ins.volumeEnvelope.size() > 12) throw std::runtime_error("at most 12 envelope points");
    for (size_t i = 0; i < 12; ++i) {
      if (i < ins.volumeEnvelope.size()) {
        w.U16(ins.volumeEnvelope[i].tick);
        w.U16(ins.volumeEnvelope[i].value);
      } else {
        w.U32(0);
      }
    }
    w.Zeros(48);  // no panning envelope
    w.U8(static_cast<unsigned>(ins.volumeEnvelope.size()));
    w.U8(0);
    // A sustain point of -1 is written as 0, but the type byte then leaves the sustain bit clear.
    w.U8(ins.sustainPoint >= 0 ? static_cast<unsigned>(ins.sustainPoint) : 0);
    w.U8(0);
    w.U8(0);
    w.Zeros(3);
    // Bit 1 turns the volume envelope on; bit 2 adds sustain, and only when there is an envelope.
    unsigned type = ins.volumeEnvelope.empty() ? 0 : 1;
    if (!ins.volumeEnvelope.empty() && ins.sustainPoint >= 0) type |= 2;
    w.U8(type);
    w.U8(0);
    w.U8(ins.vibratoType);
    w.U8(ins.vibratoSweep);
    w.U8(ins.vibratoDepth);
    w.U8(ins.vibratoRate);
    w.U16(ins.fadeout);
    w.Zeros(22);
    if (w.b.size() - start != 263) throw std::runtime_error("instrument header size");

    const Sample& s = ins.sample;
    // XM gives sample lengths in bytes, so 16-bit sample counts are doubled.
    w.U32(static_cast<uint32_t>(s.data.size() * 2));
    w.U32(s.loop ? s.loopStart * 2 : 0);
    w.U32(s.loop ? s.loopLength * 2 : 0);
    w.U8(s.volume);
    w.U8(static_cast<uint8_t>(s.finetune));
    w.U8(0x10 | (s.loop ? 1u : 0u));  // 16-bit, forward loop
    w.U8(s.pan);
    w.U8(static_cast<uint8_t>(s.relativeNote));
    w.U8(0);
    w.Text(s.name, 22, '\0');
    // Each value is stored as its difference from the previous one, wrapping in 16 bits: 100, 90
    // become 100, -10.
    int16_t prev = 0;
    for (int16_t v : s.data) {
      w.U16(static_cast<uint16_t>(static_cast<int16_t>(v - prev)));
      prev = v;
    }
  }
  return w.b;
}

}  // namespace xmcompose
