#include "platform/virtual_audio.h"

#include <xmp.h>

#include <algorithm>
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

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// PCM WAV (8 or 16 bits, mono or stereo) to mono 16-bit samples.
std::vector<int16_t> DecodeWave(const std::vector<uint8_t>& b, const std::string& what) {
  auto bad = [&](const std::string& why) { return PlatformError(what + ": " + why); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    throw bad("not a WAV file");
  int channels = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t size = Le32(&b[at + 4]);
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
    at += 8 + size + (size & 1);
  }
  if (channels < 1 || channels > 2 || (bits != 8 && bits != 16)) throw bad("unsupported format");
  if (data == nullptr) throw bad("no sound data");
  const size_t frameBytes = static_cast<size_t>(channels * bits / 8);
  const size_t frames = dataSize / frameBytes;
  std::vector<int16_t> out(frames);
  for (size_t i = 0; i < frames; ++i) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) {
      const uint8_t* p = data + i * frameBytes + static_cast<size_t>(c * bits / 8);
      sum += bits == 16 ? static_cast<int16_t>(Le16(p)) : (static_cast<int>(*p) - 128) * 256;
    }
    out[i] = static_cast<int16_t>(sum / channels);
  }
  return out;
}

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
  if (!std::getline(in, line) || (line != "frothwick-sounds 1" && line != "frothwick-sounds 1\r"))
    throw PlatformError("The sound archive \"" + path + "\" has no sound manifest.");
  std::set<std::string> names;
  int n = 1;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty() || line[0] == '#' || line == "\r") continue;
    const std::string where = "The sound archive \"" + path + "\", line " + std::to_string(n);
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 7) throw PlatformError(where + ": expected 7 fields.");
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
    w.samples = DecodeWave(archive.Read(f[1]), where + " (" + f[1] + ")");
    waves.push_back(std::move(w));
  }
  return waves;
}

// ---- VirtualWaveList ----

void VirtualWaveList::LoadFromFile(const std::string& path) {
  if (path == loadedPath_ && !names_.empty()) return;
  std::vector<std::string> names;
  for (const SoundWave& w : ReadSoundArchive(path)) names.push_back(w.name);
  names_ = std::move(names);
  loadedPath_ = path;
}

bool VirtualWaveList::Has(const std::string& name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

void VirtualWaveList::Check(const std::string& name) const {
  if (!Has(name)) throw PlatformError("The sound \"" + name + "\" is not in the sound archive.");
}

void VirtualWaveList::Play(const std::string& name) {
  Check(name);
  if (record_) started_.push_back(name);
}

void VirtualWaveList::Stop(const std::string& name) {
  Check(name);
}

std::vector<std::string> VirtualWaveList::TakeStarted() {
  std::vector<std::string> out;
  out.swap(started_);
  return out;
}

// ---- VirtualMusicLibrary ----

namespace {
constexpr int kVirtualRate = 8000;  // positions only: a low rate renders quickly
}

struct VirtualMusicLibrary::Song {
  xmp_context ctx = nullptr;
  bool playing = false;
  int64_t startMs = 0;
  int64_t renderedFrames = 0;
  int order = 0;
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

uint32_t VirtualMusicLibrary::SongLoadFromFile(const std::string& path) {
  lastId_ = SongIdOf(path);
  lastHandle_ = 0;
  auto song = std::make_unique<Song>();
  song->ctx = LoadXmpModule(path, kVirtualRate);
  if (song->ctx == nullptr) return 0;
  const uint32_t handle = nextHandle_++;
  songs_[handle] = std::move(song);
  lastHandle_ = handle;
  return handle;
}

void VirtualMusicLibrary::SongPlay(uint32_t handle) {
  auto it = songs_.find(handle);
  if (it == songs_.end() || it->second->playing) return;
  it->second->playing = true;
  it->second->startMs = now_;
  it->second->renderedFrames = 0;
}

void VirtualMusicLibrary::SongFree(uint32_t handle) {
  songs_.erase(handle);
}

int32_t VirtualMusicLibrary::SongGetOrder(uint32_t handle) {
  auto it = songs_.find(handle);
  return it == songs_.end() ? 0 : it->second->order;
}

void VirtualMusicLibrary::AdvanceTo(int64_t ms) {
  if (ms <= now_) return;
  now_ = ms;
  std::vector<int16_t> buffer(2 * 1024);
  for (auto& [handle, song] : songs_) {
    if (!song->playing) continue;
    const int64_t target = (now_ - song->startMs) * kVirtualRate / 1000;
    while (song->renderedFrames < target) {
      const int64_t n = std::min<int64_t>(target - song->renderedFrames, 1024);
      if (xmp_play_buffer(song->ctx, buffer.data(), static_cast<int>(n * 4), 0) < 0) {
        song->playing = false;
        break;
      }
      song->renderedFrames += n;
    }
    xmp_frame_info fi;
    xmp_get_frame_info(song->ctx, &fi);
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

}  // namespace frothwick
