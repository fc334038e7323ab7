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

}  // namespace frothwick
