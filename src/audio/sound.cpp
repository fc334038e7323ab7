/*
 * Wraps the platform's wave and music players behind the game's sound and music switches. The
 * current song's handle is kept in form.Audio, so each new song frees the old one first. The
 * song's order position is also tracked between frames.
 */
#include "audio/sound.h"

#include "app/main_form.h"

namespace frothwick {

void PlayEffect(TMainForm& form, const std::string& name) {
  if (form.Flags.GameSound) form.platform.waves.Play(name);
}

void StopEffect(TMainForm& form, const std::string& name) {
  if (name == "all") {
    form.platform.waves.StopAll();
  } else if (name == "button_up") {
    form.platform.waves.Stop(name);
  }
}

void PlayMusic(TMainForm& form, const std::string& id) {
  if (!form.Flags.GameMusic) return;
  form.Audio.LastSongOrder = 0;
  MusicLibrary& music = form.platform.music;
  // The old song is freed before the load, so at most one handle is held. A handle of 0 from the
  // load is never played.
  if (form.Audio.SongHandle != 0) music.SongFree(form.Audio.SongHandle);
  form.Audio.SongHandle = music.SongLoadFromFile(form.MusicPath(id + ".xm"));
  if (form.Audio.SongHandle != 0) music.SongPlay(form.Audio.SongHandle);
}

void StopMusic(TMainForm& form) {
  if (form.Audio.SongHandle != 0) form.platform.music.SongFree(form.Audio.SongHandle);
  form.Audio.SongHandle = 0;
}

void MusicKeepAlive(TMainForm& form) {
  if (form.Audio.SongHandle == 0) return;
  MusicLibrary& music = form.platform.music;
  const int32_t order = music.SongGetOrder(form.Audio.SongHandle);
  // A restart needs order 0 now after a nonzero order at the previous frame. For example, orders 5
  // then 0 restart the song, while 0 then 0 only records the position.
  if (order != 0 || form.Audio.LastSongOrder == 0) {
    form.Audio.LastSongOrder = music.SongGetOrder(form.Audio.SongHandle);
    return;
  }
  PlayMusic(form, SceneSongId(form.Scene));
}

const char* SceneSongId(uint8_t scene) {
  switch (scene) {
    case 3:
      return "2";
    case 8:
      return "3";
    default:
      return "1";
  }
}

}  // namespace frothwick
