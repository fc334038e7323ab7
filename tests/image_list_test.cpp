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

// The archive decoded on worker threads: a picture asked for first can be had before the rest,
// the list then holds that very picture, only the pictures asked for first keep their decoded
// pixels, every mask bit agrees with its pixel's alpha, and pixels released decode again to the
// same values.
TEST(ImageListTest, BackgroundLoadMasksAndReleasedPixels) {
  const std::string real = (fs::path(FROTHWICK_DATA_DIR) / "Graphic.dxg").string();
  auto load = std::make_unique<PictureLoad>(real, std::vector<std::string>{"Splash Screen"});
  const Picture* splash = load->WaitFor("Splash Screen");
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(load->WaitFor("no such picture"), nullptr);
  ImageList list;
  list.Adopt(std::move(load));
  list.LoadFromFile(real);
  EXPECT_EQ(&list.Lookup("Splash Screen"), splash);
  size_t seeThrough = 0;
  for (const std::string& name : list.Names()) {
    const Picture& p = list.Lookup(name);
    EXPECT_EQ(p.pixels.empty(), name != "Splash Screen") << name << ": decoded copy kept";
    const std::vector<uint32_t>& pixels = p.Pixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(p.sheetWidth) * p.sheetHeight) << name;
    for (int f = 0; f < p.frameCount; ++f)
      for (int y = 0; y < p.frameHeight; ++y)
        for (int x = 0; x < p.frameWidth; ++x) {
          const uint32_t px =
              pixels[static_cast<size_t>((p.FrameTop(f) + y) * p.sheetWidth + p.FrameLeft(f) + x)];
          if (p.Opaque(f, x, y) != ((px >> 24u) >= 128u)) {
            ADD_FAILURE() << name << " frame " << f << " at " << x << "," << y;
            return;
          }
          seeThrough += (px >> 24u) < 128u ? 1 : 0;
        }
  }
  EXPECT_GT(seeThrough, 0u);
  const Picture& client = list.Lookup("client_alkash");
  client.Pixels();
  const std::vector<uint32_t> before = client.pixels;
  client.ReleasePixels();
  EXPECT_TRUE(client.pixels.empty());
  EXPECT_EQ(client.Pixels(), before);
  // A picture made in memory has nothing to decode from: it keeps its pixels.
  const Picture& made = list.Add("made", 2, 1, {0xFF000000u, 0xFFFFFFFFu}, 0, 0);
  made.ReleasePixels();
  EXPECT_EQ(made.Pixels().size(), 2u);
}

// A load that holds back all but the first pictures never leaves anyone waiting: asking for a
// held picture, taking the archive, or dropping the load lets the rest go, and a good archive
// gives the same pictures held or not.
TEST(ImageListTest, HeldLoadGoesOnWhenAskedOrDropped) {
  const std::string real = (fs::path(FROTHWICK_DATA_DIR) / "Graphic.dxg").string();
  const std::vector<std::string> first{"Splash Screen"};
  {
    PictureLoad dropped(real, first, true);
    ASSERT_NE(dropped.WaitFor("Splash Screen"), nullptr);
  }  // dropped without GoOn: must not hang
  { PictureLoad droppedAtOnce(real, first, true); }
  {
    PictureLoad asked(real, first, true);
    const Picture* life = asked.WaitFor("Life");
    ASSERT_NE(life, nullptr);
    EXPECT_GT(life->frameCount, 0);
  }
  ImageList held;
  auto load = std::make_unique<PictureLoad>(real, first, true);
  ASSERT_NE(load->WaitFor("Splash Screen"), nullptr);
  held.Adopt(std::move(load));
  held.LoadFromFile(real);  // takes the archive without GoOn
  ImageList plain;
  plain.LoadFromFile(real);
  ASSERT_EQ(held.Names(), plain.Names());
  for (const std::string& name : plain.Names())
    EXPECT_EQ(held.Lookup(name).mask, plain.Lookup(name).mask) << name;
}

// A PNG written by hand: the given colour type, 8 bits, one row of pixels (filter 0) stored in an
// uncompressed deflate block; optional palette and transparency chunks.
std::vector<uint8_t> HandMadePng(uint8_t colourType, int width, const std::vector<uint8_t>& row,
                                 const std::vector<uint8_t>& palette = {},
                                 const std::vector<uint8_t>& transparency = {}) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto be32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int shift = 24; shift >= 0; shift -= 8) v.push_back(static_cast<uint8_t>(x >> shift));
  };
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : body) {
      crc ^= byte;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    out.insert(out.end(), body.begin(), body.end());
    be32(out, ~crc);
  };
  std::vector<uint8_t> header;
  be32(header, static_cast<uint32_t>(width));
  be32(header, 1);
  header.insert(header.end(), {8, colourType, 0, 0, 0});
  chunk("IHDR", header);
  if (!palette.empty()) chunk("PLTE", palette);
  if (!transparency.empty()) chunk("tRNS", transparency);
  std::vector<uint8_t> raw = {0};  // filter: none
  raw.insert(raw.end(), row.begin(), row.end());
  std::vector<uint8_t> z = {0x78, 0x01, 0x01};  // zlib header, one final stored block
  const auto n = static_cast<uint16_t>(raw.size());
  z.insert(z.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                     static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)});
  z.insert(z.end(), raw.begin(), raw.end());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  be32(z, b << 16 | a);
  chunk("IDAT", z);
  chunk("IEND", {});
  return out;
}

// Sheets of every kind of PNG decode to the same straight-alpha pixels, transparency chunks
// included (a colour key becomes alpha 0).
TEST(ImageListTest, EveryKindOfPngDecodesToTheSamePixels) {
  struct Case {
    const char* what;
    std::vector<uint8_t> png;
    std::vector<uint32_t> argb;  // what must come out
  };
  const std::vector<Case> cases = {
      {"RGBA", HandMadePng(6, 2, {255, 0, 0, 255, 0, 0, 255, 0}), {0xFFFF0000u, 0x000000FFu}},
      {"RGB", HandMadePng(2, 2, {0, 255, 0, 10, 20, 30}), {0xFF00FF00u, 0xFF0A141Eu}},
      {"RGB with a transparent colour",
       HandMadePng(2, 2, {0, 0, 255, 255, 255, 255}, {}, {0, 0, 0, 0, 0, 255}),
       {0x000000FFu, 0xFFFFFFFFu}},
      {"grey", HandMadePng(0, 2, {0x80, 0xFF}), {0xFF808080u, 0xFFFFFFFFu}},
      {"palette", HandMadePng(3, 2, {1, 0}, {0, 0, 0, 255, 0, 0}), {0xFFFF0000u, 0xFF000000u}},
      {"palette with a transparent entry",
       HandMadePng(3, 2, {1, 0}, {0, 0, 0, 255, 0, 0}, {0}),
       {0xFFFF0000u, 0x00000000u}},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_NO_THROW(DecodePng(c.png, w, h, px)) << c.what;
    ASSERT_EQ(w, 2) << c.what;
    ASSERT_EQ(h, 1) << c.what;
    ASSERT_EQ(px.size(), 2u) << c.what;
    for (size_t i = 0; i < 2; ++i) {
      // Fully transparent pixels may keep any colour.
      const uint32_t mask = (c.argb[i] >> 24u) == 0 ? 0xFF000000u : 0xFFFFFFFFu;
      EXPECT_EQ(px[i] & mask, c.argb[i] & mask) << c.what << ", pixel " << i;
    }
  }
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
