// Packing the rendered pictures into the picture archive: a zip of manifest.tsv and PNG sheets.
#pragma once

#include <string>
#include <vector>

#include "render.h"

namespace artpack {

// The manifest text: one line per picture, name TAB file TAB frame width TAB frame height TAB
// transparent colour.
std::string Manifest(const std::vector<RenderedPicture>& pictures);

// Writes the archive (through a temporary file, so a failed run leaves no half archive). The bytes
// depend only on the pictures: entry order, times and attributes are fixed.
void WriteArchive(const std::string& path, const std::vector<RenderedPicture>& pictures);

}  // namespace artpack
