// The sound output the real game opens: the sound card through SDL2_mixer and libxmp, or silence
// when there is no sound device (said once on standard error; the game still starts).
#pragma once

#include <memory>

#include "platform/audio_device.h"

namespace frothwick {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual WaveList& Waves() = 0;
  virtual MusicLibrary& Music() = 0;
};

std::unique_ptr<AudioOutput> OpenAudioOutput();

// Effects that play nowhere: no sound device. Names are still checked against the archive's.
class SilentWaveList final : public WaveList {
 public:
  void LoadFromFile(const std::string& path) override { (void)path; }
  void Play(const std::string& name) override { (void)name; }
  void Stop(const std::string& name) override { (void)name; }
  void StopAll() override {}
};

}  // namespace frothwick
