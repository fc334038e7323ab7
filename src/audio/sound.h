// Sound effects by name and the song of each scene.
#pragma once

#include <cstdint>
#include <string>

namespace frothwick {

class TMainForm;

// Starts the named effect when sound is on.
void PlayEffect(TMainForm& form, const std::string& name);
// "all" stops every effect; "button_up" stops the hover tick; other names do nothing.
void StopEffect(TMainForm& form, const std::string& name);
// Loads and starts the song with that id ("1", "2" or "3") when music is on.
void PlayMusic(TMainForm& form, const std::string& id);
void StopMusic(TMainForm& form);
// The last step of every frame: a song that came back to its first order is started again, as the
// song of the scene current then.
void MusicKeepAlive(TMainForm& form);
// The song of a scene: "1" for the menus, "2" for the game, "3" for game over.
const char* SceneSongId(uint8_t scene);

}  // namespace frothwick
