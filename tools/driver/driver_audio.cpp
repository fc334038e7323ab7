// The sound's part of the scripted driver: `effects`, the names of the effects started since the
// last dump in the order they started, and `music`, the song last started: its id, whether it is
// loaded, and its current order position as the virtual clock has rendered it; with the game's own
// view of it, `SongHandle` (a new one each time a song is started) and `LastSongOrder`.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/virtual_audio.h"
#include "script_driver.h"

namespace frothwick {

namespace {

const DumpRegistrar audioDump([](ScriptDriver& driver, nlohmann::json& dump) {
  nlohmann::json effects = nlohmann::json::array();
  if (auto* waves = dynamic_cast<VirtualWaveList*>(&driver.Waves())) {
    // `expect` looks without taking; `dump` takes the list.
    const std::vector<std::string> started =
        driver.Consuming() ? waves->TakeStarted() : waves->Started();
    for (const std::string& name : started) effects.push_back(name);
  }
  dump["effects"] = effects;
  SongInfo info;
  if (auto* music = dynamic_cast<VirtualMusicLibrary*>(&driver.Music())) info = music->Info();
  const AudioState& game = driver.Form().Audio;
  dump["music"] = {{"song", info.song},
                   {"loaded", info.loaded},
                   {"order", info.order},
                   {"SongHandle", game.SongHandle},
                   {"LastSongOrder", game.LastSongOrder}};
});

}  // namespace

}  // namespace frothwick
