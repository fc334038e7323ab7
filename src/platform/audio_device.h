// Sound as the game needs it: a wave list of named effects loaded from the sound archive
// "Data/Music.dxw", and a music library that plays one XM module at a time and reports its order
// position. The real game plays through SDL2_mixer and libxmp; the scripted driver renders on the
// virtual clock with no device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frothwick {

class WaveList {
 public:
  virtual ~WaveList() = default;
  // Replaces the effects by those of the archive (cuts every playing copy). Throws PlatformError.
  // The archive loaded last is not read again: its sounds are kept decoded in memory.
  virtual void LoadFromFile(const std::string& path) = 0;
  // Starts the named effect with its stored frequency, pan and volume, within its copy limit.
  // A name the list lacks is a PlatformError.
  virtual void Play(const std::string& name) = 0;
  // Stops every playing copy of the named effect.
  virtual void Stop(const std::string& name) = 0;
  virtual void StopAll() = 0;
};

// The music library: the four calls the game makes of it.
class MusicLibrary {
 public:
  virtual ~MusicLibrary() = default;
  // A handle, or 0 when the file fails to load.
  virtual uint32_t SongLoadFromFile(const std::string& path) = 0;
  virtual void SongPlay(uint32_t handle) = 0;
  virtual void SongFree(uint32_t handle) = 0;
  // The current position in the song's order list, 0 at its beginning.
  virtual int32_t SongGetOrder(uint32_t handle) = 0;
};

// Effects that are only remembered: tests of the game logic.
class RecordingWaveList final : public WaveList {
 public:
  void LoadFromFile(const std::string& path) override { loads.push_back(path); }
  void Play(const std::string& name) override { played.push_back(name); }
  void Stop(const std::string& name) override { stopped.push_back(name); }
  void StopAll() override { stopped.emplace_back("all"); }
  std::vector<std::string> loads, played, stopped;
};

class NullMusicLibrary final : public MusicLibrary {
 public:
  uint32_t SongLoadFromFile(const std::string&) override { return 0; }
  void SongPlay(uint32_t) override {}
  void SongFree(uint32_t) override {}
  int32_t SongGetOrder(uint32_t) override { return 0; }
};

}  // namespace frothwick
