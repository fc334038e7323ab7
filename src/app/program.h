// Where the game finds its data, and what it does when it ends.
#pragma once

#include <string>

namespace frothwick {

class TMainForm;

struct GameFolders {
  std::string data;   // Data/: the picture and sound archives, the stand-in font, the icon
  std::string music;  // Music/: the three songs
};

// "Data" and "Music" in the working directory, or else beside the executable.
GameFolders FindGameFolders(const std::string& executableDir);

// The last step of the program: opens "play.url" when it exists.
void ExitLink(TMainForm& form);

}  // namespace frothwick
