// The sound's part of the scripted driver: `effects`, the names of the effects started since the
// last dump in the order they started, and `music`, the song last started: its id, whether it is
// loaded, and its current order position as the virtual clock has rendered it; with the game's own
// view of it, `SongHandle` (a new one each time a song is started) and `LastSongOrder`.
//
// `audio-record FILE.wav` … `audio-stop` write what the sound card would have played between the
// two commands on the virtual clock: effects and songs mixed, after the limiter, 16-bit stereo.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/virtual_audio.h"
#include "platform/wav_file.h"
#include "script_driver.h"

namespace frothwick {

namespace {

std::string recordPath;

const CommandRegistrar kAudioRecord("audio-record",
                                    [](ScriptDriver& driver, const std::vector<std::string>& args) {
                                      if (args.size() != 2)
                                        throw ScriptError("usage: audio-record FILE.wav");
                                      if (driver.Mix().Recording())
                                        throw ScriptError("a recording is already running");
                                      recordPath = args[1];
                                      driver.Mix().StartRecording();
                                    });

const CommandRegistrar kAudioStop("audio-stop", [](ScriptDriver& driver,
                                                   const std::vector<std::string>& args) {
  if (args.size() != 1) throw ScriptError("usage: audio-stop");
  if (!driver.Mix().Recording()) throw ScriptError("audio-stop without audio-record");
  const std::vector<uint8_t> wav = WaveFile(driver.Mix().StopRecording(), kMixRate, 2);
  std::ofstream out(recordPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  if (!out) throw std::runtime_error("cannot write the recording " + recordPath);
});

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
