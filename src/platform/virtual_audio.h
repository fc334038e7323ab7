// Sound without a sound device, for the scripted driver and for a machine with no sound card: the
// sound archive is read and checked as the real wave list reads it, and songs are rendered on the
// virtual clock, so their order position moves exactly as the clock does.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/soft_limiter.h"
#include "platform/zip_reader.h"

namespace frothwick {

// One effect of the sound archive "Data/Music.dxw": a zip holding "manifest.txt" (a line
// "frothwick-sounds 1", then one tab-separated line per wave: name, file, frequency, pan, volume,
// loop, copies) and the WAV files it names.
struct SoundWave {
  std::string name;
  int frequency = 44100;         // playback rate in Hz
  int pan = 0;                   // -100 left … 100 right
  int volume = 100;              // percent
  bool loop = false;             // a looped wave restarts instead of copying
  int copies = 0;                // simultaneous copies; 0 = no limit
  std::vector<int16_t> samples;  // mono PCM
};

// What the sound archive may hold, whatever it declares.
inline constexpr ZipLimits kSoundArchiveLimits{256u << 20, 64u << 20, 256u << 20};
inline constexpr size_t kMostSounds = 1024;

// Reads and checks the whole archive. A missing, damaged or inconsistent archive is a
// PlatformError naming the file.
std::vector<SoundWave> ReadSoundArchive(const std::string& path);

// The rate of the rendered mix: the sound card's rate in the real game.
constexpr int kMixRate = 44100;

// The frame of the mix at virtual time `ms`.
constexpr int64_t MixFrameAt(int64_t ms) {
  return ms * kMixRate / 1000;
}

// Effects that play nowhere: the names are checked against the archive like the real wave list
// does, and the names started are remembered for the scripted driver (unless `record` is off).
// While mixing is on, the effects started also play into MixInto, as the sound card would play
// them: with their frequency, pan, volume, loop and limit of copies.
class VirtualWaveList final : public WaveList {
 public:
  explicit VirtualWaveList(bool record = true) : record_(record) {}
  void LoadFromFile(const std::string& path) override;
  void Play(const std::string& name) override;
  void Stop(const std::string& name) override;
  void StopAll() override { voices_.clear(); }
  // The names started since the last call, in order; the list is cleared.
  std::vector<std::string> TakeStarted();
  const std::vector<std::string>& Started() const { return started_; }
  bool Has(const std::string& name) const;

  // Turning mixing off drops every playing voice.
  void SetMixing(bool on);
  // Adds the next `frames` stereo frames of the playing effects (at kMixRate, with the mix's
  // headroom) to `mix`, which holds at least 2 × frames values.
  void MixInto(std::vector<int32_t>& mix, size_t frames);
  size_t PlayingVoices() const { return voices_.size(); }

 private:
  struct Wave {
    std::string name;
    double step = 1.0;  // source samples per mix frame
    float left = 1.0f, right = 1.0f;
    bool loop = false;
    int copies = 0;
    std::vector<int16_t> samples;  // at the wave's volume, with the headroom
  };
  struct Voice {
    size_t wave = 0;
    double pos = 0.0;
  };
  size_t Index(const std::string& name) const;
  bool record_;
  std::string loadedPath_;  // the archive read last: loading it again reads nothing
  bool mixing_ = false;
  std::vector<Wave> waves_;
  std::vector<Voice> voices_;  // oldest first
  std::vector<std::string> started_;
};

struct SongInfo {
  std::string song;  // the id of the song last loaded ("1" for …/1.xm), empty before any
  bool loaded = false;
  int order = 0;  // the order position of the song playing, 0 when none
};

// The music library on the virtual clock: songs are rendered with libxmp as the clock advances,
// deterministically and with no device.
class VirtualMusicLibrary final : public MusicLibrary {
 public:
  VirtualMusicLibrary();
  ~VirtualMusicLibrary() override;
  VirtualMusicLibrary(const VirtualMusicLibrary&) = delete;
  VirtualMusicLibrary& operator=(const VirtualMusicLibrary&) = delete;

  uint32_t SongLoadFromFile(const std::string& path) override;
  void SongPlay(uint32_t handle) override;
  void SongFree(uint32_t handle) override;
  int32_t SongGetOrder(uint32_t handle) override;

  // Renders every playing song up to the virtual time `ms` (earlier times do nothing). With `mix`,
  // the songs' sound from the previous time to `ms` (with the mix's headroom) is added to it: it
  // holds the stereo frames MixFrameAt(previous) … MixFrameAt(ms).
  void AdvanceTo(int64_t ms, std::vector<int32_t>* mix = nullptr);
  int64_t Now() const { return now_; }
  SongInfo Info() const;

 private:
  struct Song;
  std::map<uint32_t, std::unique_ptr<Song>> songs_;
  uint32_t nextHandle_ = 1;
  uint32_t lastHandle_ = 0;
  std::string lastId_;
  int64_t now_ = 0;
};

// What the sound card would play, rendered on the virtual clock: songs and effects mixed, the
// soft limiter over the sum, recorded between StartRecording and StopRecording.
class VirtualMix {
 public:
  VirtualMix(VirtualWaveList& waves, VirtualMusicLibrary& music);
  // Moves the songs on to the virtual time `ms`; while recording, also renders the mix up to it.
  void AdvanceTo(int64_t ms);
  // Starts a recording at the songs' current time; effects started from now on are heard.
  void StartRecording();
  // Ends the recording: interleaved 16-bit stereo frames at kMixRate.
  std::vector<int16_t> StopRecording();
  bool Recording() const { return recording_; }

 private:
  VirtualWaveList& waves_;
  VirtualMusicLibrary& music_;
  bool recording_ = false;
  SoftLimiter limiter_{kMixRate};
  std::vector<int16_t> recorded_;
};

// The song id of a module file name: "Music/2.xm" → "2".
std::string SongIdOf(const std::string& path);

}  // namespace frothwick
