// The contact sheet: every picture of an archive, every frame, on a checkerboard with its name and
// size, in one PNG for review.
#pragma once

#include <string>

namespace artpack {

void MakeContactSheet(const std::string& archivePath, const std::string& outPath);

}  // namespace artpack
