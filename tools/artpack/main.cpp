// artpack: builds the picture archive from the SVG sources and the recipe.
//
//   artpack pack --art DIR --font FACE.otf --out Graphic.dxg [--icon icon.png]
//   artpack sheet --font FACE.otf --archive Graphic.dxg --out contact-sheet.png
//   artpack scene --font FACE.otf --archive Graphic.dxg --out still.png NAME@X,Y[#FRAME] ...
//   artpack icons --art DIR --font FACE.otf --out DIR --sizes 16,32,...
//
// `pack` reads DIR/pictures.txt, renders every picture and writes the archive (and the window
// icon); `sheet` renders a contact sheet of an archive for review; `scene` draws pictures at given
// places, a still for checking a layout; `icons` renders the game's desktop icon as
// DIR/frothwick-SIZE.png for each size and as the scalable DIR/frothwick.svg.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "archive.h"
#include "contact.h"
#include "recipe.h"
#include "render.h"
#include "styles.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: artpack pack --art DIR --font FACE --out ARCHIVE [--icon PNG]\n"
               "       artpack sheet --font FACE --archive ARCHIVE --out PNG\n"
               "       artpack scene --font FACE --archive ARCHIVE --out PNG NAME@X,Y[#F]...\n"
               "       artpack icons --art DIR --font FACE --out DIR --sizes N,N,...\n");
  return 2;
}

std::string SafeFileName(const std::string& name, std::map<std::string, int>& used) {
  std::string f;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    f += ok ? c : '_';
  }
  const int n = used[f]++;
  if (n > 0) {
    f += '-';
    f += std::to_string(n);
  }
  return f + ".png";
}

void WriteFile(const std::string& path, const std::string_view data) {
  const std::string tmp = path + ".tmp";
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  out.close();
  if (!out || std::rename(tmp.c_str(), path.c_str()) != 0)
    throw artpack::RecipeError("cannot write " + path);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  WriteFile(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// "16,32,48" -> {16, 32, 48}; anything else is refused.
std::vector<int> ParseSizes(const std::string& text) {
  std::vector<int> sizes;
  size_t pos = 0;
  while (pos <= text.size()) {
    const size_t comma = std::min(text.find(',', pos), text.size());
    const std::string item = text.substr(pos, comma - pos);
    char* end = nullptr;
    const long n = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || n < 1 || n > 4096)
      throw artpack::RecipeError("bad icon size \"" + item + "\"");
    sizes.push_back(static_cast<int>(n));
    pos = comma + 1;
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  std::map<std::string, std::string> opt;
  std::vector<std::string> rest;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--", 0) == 0) {
      if (i + 1 >= argc) return Usage();
      opt[a] = argv[++i];
    } else {
      rest.push_back(a);
    }
  }
  if (command != "scene" && !rest.empty()) return Usage();
  // Archive entry times are fixed local times: make local time the same everywhere.
  setenv("TZ", "UTC", 1);
  tzset();
  try {
    if (opt.count("--font") == 0 || opt.count("--out") == 0) return Usage();
    artpack::UseOnlyFace(opt["--font"]);
    if (command == "pack") {
      if (opt.count("--art") == 0) return Usage();
      const std::string dir = opt["--art"];
      const artpack::Recipe recipe = artpack::LoadRecipe(dir + "/pictures.txt");
      for (const auto& item : recipe.items) artpack::CheckStyle(item);
      const artpack::Renderer renderer(dir, recipe);
      std::vector<artpack::RenderedPicture> pictures;
      std::map<std::string, int> used;
      for (const auto& spec : recipe.pictures) {
        pictures.push_back(renderer.Render(spec));
        pictures.back().file = SafeFileName(spec.name, used);
      }
      artpack::WriteArchive(opt["--out"], pictures);
      if (opt.count("--icon") != 0) WriteFile(opt["--icon"], renderer.RenderIcon());
      std::printf("artpack: %zu pictures in %s\n", pictures.size(), opt["--out"].c_str());
      return 0;
    }
    if (command == "icons") {
      if (opt.count("--art") == 0 || opt.count("--sizes") == 0) return Usage();
      const std::string dir = opt["--art"];
      const artpack::Recipe recipe = artpack::LoadRecipe(dir + "/pictures.txt");
      const artpack::Renderer renderer(dir, recipe);
      const std::vector<int> sizes = ParseSizes(opt["--sizes"]);
      const std::string out = opt["--out"];
      for (const int size : sizes)
        WriteFile(out + "/frothwick-" + std::to_string(size) + ".png", renderer.RenderIcon(size));
      WriteFile(out + "/frothwick.svg", renderer.RenderIconSvg(sizes.back()));
      std::printf("artpack: %zu icons and a scalable icon in %s\n", sizes.size(), out.c_str());
      return 0;
    }
    if (command == "sheet") {
      if (opt.count("--archive") == 0) return Usage();
      artpack::MakeContactSheet(opt["--archive"], opt["--out"]);
      std::printf("artpack: contact sheet %s\n", opt["--out"].c_str());
      return 0;
    }
    if (command == "scene") {
      if (opt.count("--archive") == 0) return Usage();
      artpack::MakeScene(opt["--archive"], opt["--out"], rest);
      return 0;
    }
    return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artpack: %s\n", e.what());
    return 1;
  }
}
