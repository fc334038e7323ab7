#include "platform/audio_output.h"

namespace frothwick {

namespace {

class SilentOutput final : public AudioOutput {
 public:
  WaveList& Waves() override { return waves_; }
  MusicLibrary& Music() override { return music_; }

 private:
  SilentWaveList waves_;
  NullMusicLibrary music_;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenAudioOutput() { return std::make_unique<SilentOutput>(); }

}  // namespace frothwick
