/*
 * Opens the game's sound output by handing the choice wholly to the SDL audio layer.
 */
#include "platform/audio_output.h"

#include "platform/sdl_audio.h"

namespace frothwick {

std::unique_ptr<AudioOutput> OpenAudioOutput() {
  return OpenSdlAudio();
}

}  // namespace frothwick
