// The song that plays now, as the game tracks it.
#pragma once

#include <cstdint>

namespace frothwick {

struct AudioState {
  uint32_t SongHandle = 0;    // the loaded song; 0 when none
  int32_t LastSongOrder = 0;  // the song's order position seen at the previous frame
};

}  // namespace frothwick
