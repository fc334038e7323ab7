// The contact sheet: every picture of an archive, every frame, on a checkerboard with its name and
// size, in one PNG for review.
#pragma once

#include <string>
#include <vector>

namespace artpack {

void MakeContactSheet(const std::string& archivePath, const std::string& outPath);

// A still of a scene for checking the layout: pictures of an archive drawn in the given order on
// a black 800x600 surface, each placement written NAME@X,Y or NAME@X,Y#FRAME (top-left corner).
void MakeScene(const std::string& archivePath, const std::string& outPath,
               const std::vector<std::string>& placements);

}  // namespace artpack
