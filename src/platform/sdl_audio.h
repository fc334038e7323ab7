// The game's real sound: effects through SDL2_mixer, songs rendered by libxmp and fed to the mixer
// through its music hook (so the player can say which order it is at). The game thread starts and
// stops sounds; the mixer's audio thread renders them. The two share the song through a mutex held
// only while a song is swapped or a buffer rendered, and the order position through an atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/audio_output.h"
#include "platform/virtual_audio.h"

struct Mix_Chunk;

namespace frothwick {

class SoftLimiter;

class SdlWaveList final : public WaveList {
 public:
  SdlWaveList() = default;
  ~SdlWaveList() override;
  SdlWaveList(const SdlWaveList&) = delete;
  SdlWaveList& operator=(const SdlWaveList&) = delete;

  void LoadFromFile(const std::string& path) override;
  void Play(const std::string& name) override;
  void Stop(const std::string& name) override;
  void StopAll() override;

  // The mixer channels playing copies of the wave, oldest first.
  std::vector<int> PlayingCopies(const std::string& name);

 private:
  struct Wave {
    Mix_Chunk* chunk = nullptr;
    int pan = 0;
    bool loop = false;
    int copies = 0;
    std::vector<int> channels;  // copies started, oldest first (some may have ended)
  };
  Wave& Find(const std::string& name);
  void Prune(Wave& w);
  int FreeChannel();
  void Release();
  std::map<std::string, Wave> waves_;
  // The archive the chunks were made from: loading it again (each display mode switch does) only
  // stops what plays and keeps the chunks.
  std::string loadedPath_;
};

class SdlMusicLibrary final : public MusicLibrary {
 public:
  // `rate` is the device's rate; the device plays signed 16-bit stereo.
  explicit SdlMusicLibrary(int rate);
  ~SdlMusicLibrary() override;
  SdlMusicLibrary(const SdlMusicLibrary&) = delete;
  SdlMusicLibrary& operator=(const SdlMusicLibrary&) = delete;

  uint32_t SongLoadFromFile(const std::string& path) override;
  void SongPlay(uint32_t handle) override;
  void SongFree(uint32_t handle) override;
  int32_t SongGetOrder(uint32_t handle) override;

  // The mixer's music hook: renders the playing song into `stream` (already silence), `len` bytes
  // of signed 16-bit stereo. Runs on the audio thread.
  static void Hook(void* self, uint8_t* stream, int len);
  void Mix(uint8_t* stream, int len);

 private:
  struct Song;
  int rate_;
  std::mutex mutex_;  // guards playing_ and the contexts while the hook renders
  Song* playing_ = nullptr;
  std::atomic<uint32_t> playingHandle_{0};
  std::atomic<int32_t> order_{0};
  std::map<uint32_t, std::unique_ptr<Song>> songs_;  // game thread only
  uint32_t nextHandle_ = 1;
};

// The sound card, opened at 44.1 kHz, signed 16-bit stereo, exactly (no format changes allowed).
class SdlAudioOutput final : public AudioOutput {
 public:
  // Opens the device; on failure returns null with the reason in `why`.
  static std::unique_ptr<SdlAudioOutput> Open(std::string& why);
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  WaveList& Waves() override { return *waves_; }
  MusicLibrary& Music() override { return *music_; }
  SdlWaveList& SdlWaves() { return *waves_; }
  // The mixer's post-mix hook: the soft limiter over the finished mix. Runs on the audio thread.
  static void PostMix(void* self, uint8_t* stream, int len);

 private:
  explicit SdlAudioOutput(int rate);
  std::unique_ptr<SdlWaveList> waves_;
  std::unique_ptr<SdlMusicLibrary> music_;
  std::unique_ptr<SoftLimiter> limiter_;
};

// The sound card when there is one; otherwise silent effects and music, said once on standard
// error, so the game never fails to start for lack of sound.
std::unique_ptr<AudioOutput> OpenSdlAudio();

}  // namespace frothwick
