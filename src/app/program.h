// Where the game finds its data, and what it does when it ends.
#pragma once

#include <functional>
#include <string>

namespace frothwick {

class TMainForm;

struct GameFolders {
  std::string data;   // Data/: the picture and sound archives, the stand-in font, the icon
  std::string music;  // Music/: the three songs
};

// The first step of the program: a write past a file-size limit (ulimit -f) fails with an error
// instead of ending the program, so a save that cannot finish keeps the old settings file.
void IgnoreFileSizeLimitSignal();

// "Data" and "Music" in the working directory, or else beside the executable.
GameFolders FindGameFolders(const std::string& executableDir);

// Program entry up to the first showing of the window: FormCreate, then `showWindow` (the real
// window appears), then Show. A missing or damaged archive, a display that cannot be opened, or
// memory running out on the way gives false and, in `message`, what to tell the player.
bool StartGame(TMainForm& form, const std::function<void()>& showWindow, std::string& message);

// The last step of the program: opens "play.url" when it exists.
void ExitLink(TMainForm& form);

}  // namespace frothwick
