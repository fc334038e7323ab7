/*
 * Reads the sound archive into checked mono waves and plays them, with songs, on the virtual clock
 * instead of a device. ReadSoundArchive parses the manifest and decodes each WAV. VirtualWaveList
 * turns those into panned, resampled waves and keeps the playing voices. VirtualMusicLibrary
 * renders libxmp modules so that each playing song has produced exactly the mix frames up to the
 * clock's time. VirtualMix drives both: StartRecording turns effect mixing on, each AdvanceTo
 * renders songs and then effects into a 32-bit buffer that is clamped and limited, and
 * StopRecording hands the samples back and drops the voices.
 */
#include "platform/virtual_audio.h"

#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/error.h"
#include "platform/xmp_module.h"
#include "platform/zip_reader.h"

namespace frothwick {

namespace {

// RIFF fields are little-endian; the caller guarantees 4 readable bytes (2 for Le16).
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// PCM WAV (8 or 16 bits, mono or stereo) to mono 16-bit samples.
std::vector<int16_t> DecodeWave(const std::vector<uint8_t>& b, const std::string& what) {
  // Builds the error, prefixed with the caller's description; the caller throws it.
  auto bad = [&](const std::string& why) { return PlatformError(what + ": " + why); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    throw bad("not a WAV file");
  int channels = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t at = 12;
  // Walks the chunks after the 12-byte header; unknown chunks are skipped, and a tail shorter than
  // a chunk header is ignored.
  while (at + 8 <= b.size()) {
    const uint32_t size = Le32(&b[at + 4]);
    // The size is compared with the bytes left by subtraction, so at + 8 + size cannot overflow
    // before the check.
    if (size > b.size() - at - 8) throw bad("a chunk runs past the end");
    const uint8_t* body = &b[at + 8];
    if (std::memcmp(&b[at], "fmt ", 4) == 0) {
      if (size < 16) throw bad("short format chunk");
      if (Le16(body) != 1) throw bad("not PCM");
      channels = Le16(body + 2);
      bits = Le16(body + 14);
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      data = body;
      dataSize = size;
    }
    // Chunk bodies are padded to an even length: a 7-byte chunk advances 8 + 7 + 1 = 16 bytes.
    at += 8 + size + (size & 1);
  }
  // Checked after the loop, so the format chunk may come before or after the data.
  if (channels < 1 || channels > 2 || (bits != 8 && bits != 16)) throw bad("unsupported format");
  if (data == nullptr) throw bad("no sound data");
  const size_t frameBytes = static_cast<size_t>(channels * bits / 8);
  // A trailing partial frame is dropped: 16-bit stereo has 4-byte frames, so 10 data bytes give 2
  // frames.
  const size_t frames = dataSize / frameBytes;
  std::vector<int16_t> out(frames);
  for (size_t i = 0; i < frames; ++i) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) {
      const uint8_t* p = data + i * frameBytes + static_cast<size_t>(c * bits / 8);
      // 8-bit samples are unsigned around 128 and scaled by 256: 255 gives 32512 and 0 gives
      // -32768.
      sum += bits == 16 ? static_cast<int16_t>(Le16(p)) : (static_cast<int>(*p) - 128) * 256;
    }
    // Channels are averaged rather than summed, so stereo 32767 and 32767 stays 32767 instead of
    // wrapping.
    out[i] = static_cast<int16_t>(sum / channels);
  }
  return out;
}

// Accepts only an integer that uses the whole field and lies in [lo, hi]; stoi's invalid_argument
// and out_of_range both end in the same error as trailing text such as "5x".
int Field(const std::string& s, int lo, int hi, const std::string& what) {
  int v = 0;
  size_t used = 0;
  try {
    v = std::stoi(s, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != s.size() || v < lo || v > hi)
    throw PlatformError(what + ": \"" + s + "\" is not a number from " + std::to_string(lo) +
                        " to " + std::to_string(hi) + ".");
  return v;
}

// There is always at least one field, empty fields are kept and carriage returns are dropped:
// "a\t\tb" gives "a", "" and "b".
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t')
      out.emplace_back();
    else if (c != '\r')
      out.back() += c;
  }
  return out;
}

}  // namespace

std::vector<SoundWave> ReadSoundArchive(const std::string& path) {
  ZipReader archive(path, "sound", kSoundArchiveLimits);
  std::vector<SoundWave> waves;
  const std::vector<uint8_t> m = archive.Read("manifest.txt");
  std::istringstream in(std::string(m.begin(), m.end()));
  std::string line;
  // The header may keep the carriage return of a CRLF file.
  if (!std::getline(in, line) || (line != "frothwick-sounds 1" && line != "frothwick-sounds 1\r"))
    throw PlatformError("The sound archive \"" + path + "\" has no sound manifest.");
  std::set<std::string> names;
  // n is the file's line number, counting the header and skipped lines, so errors point at the
  // right line.
  int n = 1;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty() || line[0] == '#' || line == "\r") continue;
    const std::string where = "The sound archive \"" + path + "\", line " + std::to_string(n);
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 7) throw PlatformError(where + ": expected 7 fields.");
    // Checked before adding, so at most kMostSounds waves are accepted.
    if (waves.size() >= kMostSounds)
      throw PlatformError(where + ": more than " + std::to_string(kMostSounds) + " sounds.");
    SoundWave w;
    w.name = f[0];
    if (w.name.empty() || !names.insert(w.name).second)
      throw PlatformError(where + ": empty or repeated name \"" + w.name + "\".");
    w.frequency = Field(f[2], 1000, 192000, where);
    w.pan = Field(f[3], -100, 100, where);
    w.volume = Field(f[4], 0, 100, where);
    w.loop = Field(f[5], 0, 1, where) == 1;
    w.copies = Field(f[6], 0, 64, where);
    // The WAV named in the second field is read and decoded only after every numeric field has
    // passed.
    w.samples = DecodeWave(archive.Read(f[1]), where + " (" + f[1] + ")");
    waves.push_back(std::move(w));
  }
  return waves;
}

// ---- VirtualWaveList ----

void VirtualWaveList::LoadFromFile(const std::string& path) {
  // Only a load that gave at least one wave is reused; an archive with no waves is read again each
  // time.
  if (path == loadedPath_ && !waves_.empty()) {
    voices_.clear();  // a reload cuts every playing copy
    return;
  }
  // Built in a local list so that a throwing ReadSoundArchive leaves the previous waves and path
  // in place.
  std::vector<Wave> waves;
  for (const SoundWave& w : ReadSoundArchive(path)) {
    Wave v;
    v.name = w.name;
    // For example, 22050 Hz at 44100 gives a step of 0.5, so each source sample spans two mix
    // frames.
    v.step = static_cast<double>(w.frequency) / kMixRate;
    // The sound card's panning: full level on the side panned to, less on the other.
    v.left = static_cast<float>(std::min(100, 100 - w.pan)) / 100.0f;
    // Pan -50 gives left min(100, 150) = 100, so 1.0, and right min(100, 50) = 50, so 0.5.
    v.right = static_cast<float>(std::min(100, 100 + w.pan)) / 100.0f;
    v.loop = w.loop;
    v.copies = w.copies;
    v.samples = MixReadyEffect(w.samples, w.volume);
    waves.push_back(std::move(v));
  }
  waves_ = std::move(waves);
  loadedPath_ = path;
  voices_.clear();  // a reload cuts every playing copy
}

// A linear search; an unknown name throws, so Play and Stop with it throw too.
size_t VirtualWaveList::Index(const std::string& name) const {
  for (size_t i = 0; i < waves_.size(); ++i)
    if (waves_[i].name == name) return i;
  throw PlatformError("The sound \"" + name + "\" is not in the sound archive.");
}

bool VirtualWaveList::Has(const std::string& name) const {
  return std::any_of(waves_.begin(), waves_.end(), [&](const Wave& w) { return w.name == name; });
}

void VirtualWaveList::Play(const std::string& name) {
  const size_t index = Index(name);
  // The name is validated first and is recorded even while mixing is off, when no voice starts.
  if (record_) started_.push_back(name);
  if (!mixing_) return;
  const Wave& w = waves_[index];
  const auto mine = [&](const Voice& v) { return v.wave == index; };
  const auto playing = std::count_if(voices_.begin(), voices_.end(), mine);
  // For example, with copies 2 and two playing, the oldest (front) voice goes and the new one
  // joins at the back; a looped wave never has more than one voice.
  if ((w.loop && playing > 0) || (w.copies > 0 && playing >= w.copies)) {
    // A looped wave restarts; a wave at its limit of copies restarts its oldest copy.
    voices_.erase(std::find_if(voices_.begin(), voices_.end(), mine));
  }
  voices_.push_back(Voice{index, 0.0});
}

void VirtualWaveList::Stop(const std::string& name) {
  const size_t index = Index(name);
  // Stops every copy of the wave.
  std::erase_if(voices_, [&](const Voice& v) { return v.wave == index; });
}

void VirtualWaveList::SetMixing(bool on) {
  mixing_ = on;
  if (!on) voices_.clear();
}

// Each voice advances by its wave's step per frame; a finished voice is marked with a negative
// position and removed after every voice has been mixed.
void VirtualWaveList::MixInto(std::vector<int32_t>& mix, size_t frames) {
  for (Voice& v : voices_) {
    const Wave& w = waves_[v.wave];
    const size_t n = w.samples.size();
    if (n == 0) {
      v.pos = -1.0;
      continue;
    }
    for (size_t f = 0; f < frames; ++f) {
      // A looped voice wraps by subtracting the length, so its fractional position carries over; a
      // one-shot voice ends here.
      if (v.pos >= static_cast<double>(n)) {
        if (!w.loop) {
          v.pos = -1.0;
          break;
        }
        v.pos -= static_cast<double>(n);
      }
      // Linear interpolation between the two source samples around the position.
      const auto i = static_cast<size_t>(v.pos);
      const double frac = v.pos - static_cast<double>(i);
      // The last sample of a looped wave blends towards the first; a one-shot wave holds its last
      // sample.
      const size_t next = i + 1 < n ? i + 1 : (w.loop ? 0 : i);
      const double s = w.samples[i] + (w.samples[next] - w.samples[i]) * frac;
      // The sum is held in 32 bits, so several sources can exceed the 16-bit range until
      // VirtualMix clamps it.
      mix[2 * f] += static_cast<int32_t>(std::lround(s * w.left));
      mix[2 * f + 1] += static_cast<int32_t>(std::lround(s * w.right));
      v.pos += w.step;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.pos < 0.0; });
}

std::vector<std::string> VirtualWaveList::TakeStarted() {
  std::vector<std::string> out;
  // The swap leaves the recorded list empty for the next call.
  out.swap(started_);
  return out;
}

// ---- VirtualMusicLibrary ----

struct VirtualMusicLibrary::Song {
  xmp_context ctx = nullptr;
  bool playing = false;
  int64_t startFrame = 0;  // the mix frame where it started
  int64_t renderedFrames = 0;
  int order = 0;
  // Erasing a song from songs_ runs this, which stops the player and frees the module and context.
  ~Song() {
    if (ctx != nullptr) {
      xmp_end_player(ctx);
      xmp_release_module(ctx);
      xmp_free_context(ctx);
    }
  }
};

VirtualMusicLibrary::VirtualMusicLibrary() = default;
VirtualMusicLibrary::~VirtualMusicLibrary() = default;

std::string SongIdOf(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

// The id is set even when loading fails; lastHandle_ stays 0 then, so Info reports nothing loaded.
uint32_t VirtualMusicLibrary::SongLoadFromFile(const std::string& path) {
  lastId_ = SongIdOf(path);
  lastHandle_ = 0;
  auto song = std::make_unique<Song>();
  song->ctx = LoadXmpModule(path, kMixRate);
  // 0 means failure; handles start at 1, so 0 is never a real handle.
  if (song->ctx == nullptr) return 0;
  xmp_set_player(song->ctx, XMP_PLAYER_VOLUME, kMusicVolume);
  const uint32_t handle = nextHandle_++;
  songs_[handle] = std::move(song);
  lastHandle_ = handle;
  return handle;
}

// An unknown or already playing song is left alone; rendering starts at the mix frame of the
// current virtual time.
void VirtualMusicLibrary::SongPlay(uint32_t handle) {
  auto it = songs_.find(handle);
  if (it == songs_.end() || it->second->playing) return;
  it->second->playing = true;
  it->second->startFrame = MixFrameAt(now_);
  it->second->renderedFrames = 0;
}

void VirtualMusicLibrary::SongFree(uint32_t handle) {
  songs_.erase(handle);
}

int32_t VirtualMusicLibrary::SongGetOrder(uint32_t handle) {
  auto it = songs_.find(handle);
  return it == songs_.end() ? 0 : it->second->order;
}

void VirtualMusicLibrary::AdvanceTo(int64_t ms, std::vector<int32_t>* mix) {
  if (ms <= now_) return;
  const int64_t firstFrame = MixFrameAt(now_);
  now_ = ms;
  const int64_t lastFrame = MixFrameAt(now_);
  std::vector<int16_t> buffer(2 * 1024);
  for (auto& [handle, song] : songs_) {
    if (!song->playing) continue;
    const int64_t target = lastFrame - song->startFrame;
    // Each song renders up to the frame count the clock implies, in chunks of 1024 stereo frames:
    // from 0 to 1000 ms that is 44100 frames, 43 full chunks and one of 68.
    while (song->renderedFrames < target) {
      const int64_t n = std::min<int64_t>(target - song->renderedFrames, 1024);
      // The size is in bytes: 2 channels of 2 bytes a frame. A negative result stops the song but
      // keeps it loaded.
      if (xmp_play_buffer(song->ctx, buffer.data(), static_cast<int>(n * 4), 0) < 0) {
        song->playing = false;
        break;
      }
      if (mix != nullptr) {
        ApplyHeadroom(buffer.data(), static_cast<size_t>(2 * n));
        // The offset of this chunk within mix; samples falling outside it are skipped by the
        // bounds check.
        const int64_t at = song->startFrame + song->renderedFrames - firstFrame;
        for (int64_t i = 0; i < 2 * n; ++i)
          if (at >= 0 && static_cast<size_t>(2 * at + i) < mix->size())
            (*mix)[static_cast<size_t>(2 * at + i)] += buffer[static_cast<size_t>(i)];
      }
      song->renderedFrames += n;
    }
    xmp_frame_info fi;
    xmp_get_frame_info(song->ctx, &fi);
    // The reported order is libxmp's position after the last chunk rendered.
    song->order = fi.pos;
  }
}

SongInfo VirtualMusicLibrary::Info() const {
  SongInfo info;
  info.song = lastId_;
  auto it = songs_.find(lastHandle_);
  info.loaded = it != songs_.end();
  info.order = info.loaded ? it->second->order : 0;
  return info;
}

// ---- VirtualMix ----

VirtualMix::VirtualMix(VirtualWaveList& waves, VirtualMusicLibrary& music)
    : waves_(waves), music_(music) {}

void VirtualMix::AdvanceTo(int64_t ms) {
  // Without recording, or when time does not move forward, the songs only advance and nothing is
  // mixed.
  if (!recording_ || ms <= music_.Now()) {
    music_.AdvanceTo(ms);
    return;
  }
  // Counting from absolute frames keeps steps from drifting: 0 to 15 ms gives 661 frames and 15 to
  // 30 ms gives 662, 1323 in all.
  const auto frames = static_cast<size_t>(MixFrameAt(ms) - MixFrameAt(music_.Now()));
  std::vector<int32_t> mix(2 * frames, 0);
  music_.AdvanceTo(ms, &mix);
  waves_.MixInto(mix, frames);
  const size_t at = recorded_.size();
  recorded_.resize(at + 2 * frames);
  // Sources are summed with saturation, as the sound card's mixer sums its channels.
  for (size_t i = 0; i < mix.size(); ++i)
    recorded_[at + i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
  // The limiter runs only over the frames just appended, keeping its state between calls.
  limiter_.Process(recorded_.data() + at, frames);
}

void VirtualMix::StartRecording() {
  recorded_.clear();
  // A fresh limiter, so one recording's level state does not carry into the next.
  limiter_ = SoftLimiter(kMixRate);
  recording_ = true;
  // Only effects started from now on get voices, because Play adds none while mixing is off.
  waves_.SetMixing(true);
}

std::vector<int16_t> VirtualMix::StopRecording() {
  recording_ = false;
  // Turning mixing off drops every playing voice; the recording is handed over and left empty.
  waves_.SetMixing(false);
  std::vector<int16_t> out;
  out.swap(recorded_);
  return out;
}

}  // namespace frothwick
