// The picture archive as the game reads it: good pictures, and clear errors for bad archives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "platform/image_list.h"

namespace frothwick {
namespace {

namespace fs = std::filesystem;

std::string ErrorOf(const std::string& path) {
  ImageList list;
  try {
    list.LoadFromFile(path);
  } catch (const PlatformError& e) {
    return e.what();
  }
  return {};
}

TEST(ImageListTest, BadArchivesGiveAClearErrorAndLeaveTheListAsItWas) {
  const fs::path dir = fs::temp_directory_path() / "frothwick-image-list-test";
  fs::create_directories(dir);
  const fs::path real = fs::path(FROTHWICK_DATA_DIR) / "Graphic.dxg";
  ASSERT_TRUE(fs::exists(real));
  {
    std::ofstream(dir / "noise.dxg", std::ios::binary) << "this is not a zip archive at all";
    std::ofstream(dir / "empty.dxg", std::ios::binary);
    std::ifstream in(real, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir / "cut.dxg", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  for (const char* name : {"missing.dxg", "noise.dxg", "empty.dxg", "cut.dxg"}) {
    const std::string error = ErrorOf((dir / name).string());
    EXPECT_NE(error.find("picture archive"), std::string::npos) << name << ": " << error;
    EXPECT_NE(error.find(name), std::string::npos) << name << ": " << error;
  }
  ImageList list;
  list.LoadFromFile(real.string());
  const size_t count = list.Count();
  EXPECT_THROW(list.LoadFromFile((dir / "noise.dxg").string()), PlatformError);
  EXPECT_EQ(list.Count(), count);  // a failed load keeps the pictures it had
  fs::remove_all(dir);
}

TEST(ImageListTest, LookupNamesAMissingPictureAndFramesComeFromTheGrid) {
  ImageList list;
  std::vector<uint32_t> px(12 * 4, 0xFF112233u);
  px[0] = 0xFFFF00FFu;  // the transparent colour
  const Picture& p = list.Add("sheet", 12, 4, px, 4, 2, 0xFF00FF);
  EXPECT_EQ(p.frameCount, 6);
  EXPECT_EQ(p.columns, 3);
  EXPECT_EQ(p.FrameLeft(4), 4);
  EXPECT_EQ(p.FrameTop(4), 2);
  EXPECT_FALSE(p.Opaque(0, 0, 0));  // transparent colour
  EXPECT_TRUE(p.Opaque(0, 1, 0));
  EXPECT_FALSE(p.Opaque(6, 1, 0));  // no such frame
  const Picture& whole = list.Add("whole", 12, 4, px, 0, 0);
  EXPECT_EQ(whole.frameCount, 1);
  EXPECT_EQ(whole.frameWidth, 12);
  try {
    list.Lookup("High Score_Back");
    FAIL();
  } catch (const PlatformError& e) {
    EXPECT_NE(std::string(e.what()).find("\"High Score_Back\""), std::string::npos);
  }
}

}  // namespace
}  // namespace frothwick
