// The SDL side of the platform, run for real: offscreen drawing read back from a PNG, and the key
// codes the game receives.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/image_list.h"
#include "platform/sdl_platform.h"
#include "platform/sdl_surface.h"

namespace frothwick {
namespace {

std::vector<uint32_t> ReadBack(SdlSurface& surface, int& w, int& h) {
  // One file per test process: the tests run in parallel.
  const auto path = std::filesystem::temp_directory_path() /
                    ("frothwick-surface-test-" + std::to_string(::getpid()) + ".png");
  EXPECT_TRUE(surface.SavePng(path.string()));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint32_t> px;
  DecodePng(png, w, h, px);
  std::filesystem::remove(path);
  return px;
}

TEST(SdlSurfaceTest, DrawsFramesWithoutTheirTransparentColourAndTextInTheStandInFace) {
  SdlSurface surface(nullptr, FindDistressFont(FROTHWICK_DATA_DIR));
  std::string why;
  ASSERT_TRUE(surface.Initialize(false, why)) << why;
  ImageList list;
  // Two 2x2 frames side by side: frame 0 red with a magenta (transparent) corner, frame 1 green.
  std::vector<uint32_t> sheet = {0xFFFF00FFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u,
                                 0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u};
  const Picture& pic = list.Add("p", 4, 2, sheet, 2, 2, 0xFF00FF);
  surface.Fill(0x000040);
  surface.DrawFrame(pic, 0, 10, 10);
  surface.DrawFrame(pic, 1, 20, 10);
  surface.DrawFrame(pic, 7, 30, 10);  // no such frame: nothing
  surface.TextOut(100, 100, "Score 120", 15, 0xFFFF00);
  surface.Flip();
  int w = 0, h = 0;
  const auto px = ReadBack(surface, w, h);
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)] & 0xFFFFFFu; };
  EXPECT_EQ(at(10, 10), 0x000040u);  // transparent corner shows the fill
  EXPECT_EQ(at(11, 10), 0xFF0000u);
  EXPECT_EQ(at(20, 11), 0x00FF00u);
  EXPECT_EQ(at(30, 10), 0x000040u);
  int yellow = 0;
  for (int y = 95; y < 140; ++y)
    for (int x = 95; x < 260; ++x)
      if (at(x, y) == 0xFFFF00u) ++yellow;
  EXPECT_GT(yellow, 50) << "the text was not drawn";
  EXPECT_EQ(at(400, 400), 0x000040u);
}

// Many new texts at once pass the text cache's limit. Texts keep being drawn whole (with their
// shadow) as the cache makes room, the cache stays within its limit, and a text drawn every frame
// is never rendered again.
TEST(SdlSurfaceTest, TextCacheMakesRoomWithoutLosingTextsInUse) {
  SdlSurface surface(nullptr, FindDistressFont(FROTHWICK_DATA_DIR));
  std::string why;
  ASSERT_TRUE(surface.Initialize(false, why)) << why;
  int w = 0, h = 0;
  constexpr int kPerFrame = 8;  // new texts a frame, each with its shadow
  auto frame = [&](int n, bool readBack) {
    surface.Fill(0x000040);
    surface.TextOut(10, 10, "Lives 3", 15, 0xFFFF00);
    for (int i = 0; i < kPerFrame; ++i)
      surface.TextOut(100, 60 + 60 * i, "Score " + std::to_string(n * 10 + i), 15, 0xFFFF00);
    surface.Flip();
    return readBack ? ReadBack(surface, w, h) : std::vector<uint32_t>();
  };
  frame(0, false);
  const uint64_t firstRenders = surface.TextRenders();
  // The limit is passed near this frame, well within the frames texts are kept for anyway.
  const int atLimit = static_cast<int>(SdlSurface::kTextCacheLimit / (2 * kPerFrame));
  ASSERT_LT(static_cast<uint64_t>(3 * atLimit), SdlSurface::kKeptFrames);
  for (int n = 1; n < 3 * atLimit; ++n) {
    // There each first drawing must look exactly like the same texts drawn again.
    const bool near = n > atLimit - 3 && n < atLimit + 3;
    const auto first = frame(n, near);
    if (near) {
      EXPECT_EQ(first, frame(n, true)) << "frame " << n << " drawn without a shadow";
    }
    ASSERT_LE(surface.CachedTexts(), SdlSurface::kTextCacheLimit);
  }
  // "Lives 3" was drawn every frame: only the scores were rendered after the first frame.
  EXPECT_EQ(surface.TextRenders() - firstRenders,
            static_cast<uint64_t>(2 * kPerFrame * (3 * atLimit - 1)));
}

// Texts not drawn for a while go when a new one is rendered, well before the cache is full: a
// long game's old scores do not stay.
TEST(SdlSurfaceTest, IdleTextsGoWhenANewOneComes) {
  SdlSurface surface(nullptr, FindDistressFont(FROTHWICK_DATA_DIR));
  std::string why;
  ASSERT_TRUE(surface.Initialize(false, why)) << why;
  auto frame = [&](std::initializer_list<const char*> texts) {
    for (const char* t : texts) surface.TextOut(10, 10, t, 15, 0xFFFF00);
    surface.Flip();
  };
  frame({"Score 10", "Lives 3"});
  for (uint64_t i = 0; i <= SdlSurface::kKeptFrames; ++i) frame({"Lives 3"});
  EXPECT_EQ(surface.CachedTexts(), 4u) << "nothing new was rendered: nothing need go";
  const uint64_t renders = surface.TextRenders();
  frame({"Lives 3", "Score 20"});
  EXPECT_EQ(surface.CachedTexts(), 4u) << "\"Score 10\" and its shadow stayed";
  EXPECT_EQ(surface.TextRenders() - renders, 2u);
}

// A fill is left out only where an opaque picture covers the whole surface; anything less (a
// shifted picture, a single see-through pixel) still shows the fill colour.
TEST(SdlSurfaceTest, AFillIsSkippedOnlyUnderAPictureThatCoversEverything) {
  SdlSurface surface(nullptr, "");
  std::string why;
  ASSERT_TRUE(surface.Initialize(false, why)) << why;
  ImageList list;
  std::vector<uint32_t> blue(800 * 600, 0xFF0000FFu);
  const Picture& full = list.Add("full", 800, 600, blue, 0, 0);
  blue[static_cast<size_t>(300 * 800 + 400)] = 0xFFFF00FFu;
  const Picture& holed = list.Add("holed", 800, 600, blue, 0, 0, 0xFF00FF);
  ASSERT_TRUE(full.opaque);
  ASSERT_FALSE(holed.opaque);
  struct Case {
    const char* name;
    const Picture* picture;
    int x;
    uint32_t atLeft;    // pixel (0, 0)
    uint32_t atCentre;  // pixel (400, 300)
  };
  const Case cases[] = {
      {"covering", &full, 0, 0x0000FFu, 0x0000FFu},
      {"shifted right", &full, 10, 0xFF0000u, 0x0000FFu},
      {"one see-through pixel", &holed, 0, 0x0000FFu, 0xFF0000u},
      {"nothing drawn", nullptr, 0, 0xFF0000u, 0xFF0000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    surface.Fill(0x00FF00);  // an earlier frame's colour, to see that each fill still happens
    surface.Flip();
    surface.Fill(0xFF0000);
    if (c.picture != nullptr) surface.DrawFrame(*c.picture, 0, c.x, 0);
    surface.Flip();
    int w = 0, h = 0;
    const auto px = ReadBack(surface, w, h);
    ASSERT_EQ(w, 800);
    EXPECT_EQ(px[0] & 0xFFFFFFu, c.atLeft);
    EXPECT_EQ(px[static_cast<size_t>(300 * w + 400)] & 0xFFFFFFu, c.atCentre);
  }
}

// In a window, a frame that draws exactly what the window shows is not presented again, unless
// the window was invalidated; pictures are sampled pixel for pixel at 800x600 and smoothly when
// scaled.
TEST(SdlSurfaceTest, AWindowPresentsOnlyFramesThatDifferOrWereInvalidated) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window =
      SDL_CreateWindow("test", 0, 0, 800, 600, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    SdlSurface surface(window, FindDistressFont(FROTHWICK_DATA_DIR), true);
    ImageList list;
    const Picture& pic = list.Add("p", 4, 4, std::vector<uint32_t>(16, 0xFF808080u), 0, 0);
    const Picture& backdrop =
        list.Add("bg", 800, 600, std::vector<uint32_t>(800 * 600, 0xFF102030u), 0, 0);
    // The first picture shown at once; the game's Initialize then keeps that renderer.
    ASSERT_TRUE(surface.ShowPicture(backdrop));
    EXPECT_EQ(surface.FramesPresented(), 1u);
    std::string why;
    ASSERT_TRUE(surface.Initialize(false, why)) << why;
    EXPECT_FALSE(surface.Smooth());
    // The first frames of a new renderer are always shown (on a cleared window); counting starts
    // after them, as if the window showed one frame so far.
    uint64_t presentedBefore = 0, skippedBefore = 0;
    auto frame = [&](int x, const char* text) {
      surface.Fill(0);
      surface.DrawFrame(backdrop, 0, 0, 0);
      surface.DrawFrame(pic, 0, x, 10);
      if (text != nullptr) surface.TextOut(5, 5, text, 15, 0xFFFF00);
      surface.Flip();
      return std::make_pair(surface.FramesPresented() - presentedBefore,
                            surface.FramesSkipped() - skippedBefore);
    };
    for (int i = 0; i < 4; ++i) frame(9, nullptr);
    presentedBefore = surface.FramesPresented() - 1;
    skippedBefore = surface.FramesSkipped();
    using Counts = std::pair<uint64_t, uint64_t>;
    EXPECT_EQ(frame(10, nullptr), Counts(2, 0));
    EXPECT_EQ(frame(10, nullptr), Counts(2, 1)) << "identical: skipped";
    EXPECT_EQ(frame(11, nullptr), Counts(3, 1)) << "a picture moved";
    EXPECT_EQ(frame(11, "Score 10"), Counts(4, 1)) << "a text came";
    EXPECT_EQ(frame(11, "Score 10"), Counts(4, 2));
    EXPECT_EQ(frame(11, "Score 20"), Counts(5, 2)) << "the text changed";
    surface.Invalidate();
    EXPECT_EQ(frame(11, "Score 20"), Counts(6, 2)) << "the window lost its content";
    // A larger window scales the surface: drawn again, now smoothly.
    SDL_SetWindowSize(window, 1000, 750);
    SDL_PumpEvents();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &ow, &oh);
    ASSERT_EQ(ow, 1000);
    EXPECT_EQ(frame(11, "Score 20"), Counts(7, 2));
    EXPECT_TRUE(surface.Smooth());
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Pictures' textures of scenes left behind go once the textures pass their budget, while what
// is drawn every frame stays however large; a picture whose texture went is drawn again exactly,
// decoded anew from the archive.
TEST(SdlSurfaceTest, IdlePictureTexturesGoBeyondTheBudgetAndComeBackExactly) {
  SdlSurface surface(nullptr, "");
  std::string why;
  ASSERT_TRUE(surface.Initialize(false, why)) << why;
  ImageList list;
  list.LoadFromFile(std::string(FROTHWICK_DATA_DIR) + "/Graphic.dxg");
  const Picture& splash = list.Lookup("Splash Screen");
  const Picture& menu = list.Lookup("menu");
  const Picture& bar = list.Lookup("main");
  const Picture& over = list.Lookup("bgGameOver");
  const Picture& scores = list.Lookup("fon_high_scores");
  const size_t backdrop = 800 * 600 * 4;
  ASSERT_GT(3 * backdrop, SdlSurface::kPictureTextureBudget);
  auto frame = [&](std::initializer_list<const Picture*> pictures) {
    for (const Picture* p : pictures) surface.DrawFrame(*p, 0, 0, 0);
    surface.Flip();
  };
  // Three backdrops drawn every frame: over the budget, but all in use.
  for (uint64_t i = 0; i < 2 * SdlSurface::kKeptFrames; ++i) frame({&menu, &bar, &over});
  EXPECT_EQ(surface.PictureTextures(), 3u);
  // A new picture while the others were drawn just before: they stay.
  frame({&bar, &splash});
  EXPECT_EQ(surface.PictureTextures(), 4u);
  // Then only the bar for a while: the others go once a new texture passes the budget.
  for (uint64_t i = 0; i <= SdlSurface::kKeptFrames; ++i) frame({&bar});
  EXPECT_EQ(surface.PictureTextures(), 4u) << "nothing new was made: nothing need go";
  frame({&bar, &scores});
  EXPECT_EQ(surface.PictureTextures(), 2u);
  EXPECT_EQ(surface.PictureTextureBytes(), 2 * backdrop);
  // The menu comes back from the archive, pixel for pixel.
  frame({&menu});
  int w = 0, h = 0;
  const std::vector<uint32_t> shown = ReadBack(surface, w, h);
  const std::vector<uint32_t>& decoded = menu.Pixels();
  ASSERT_EQ(shown.size(), decoded.size());
  for (size_t i = 0; i < shown.size(); ++i)
    if ((shown[i] & 0xFFFFFFu) != (decoded[i] & 0xFFFFFFu)) {
      ADD_FAILURE() << "pixel " << i % 800 << "," << i / 800 << " differs";
      break;
    }
}

TEST(SdlKeysTest, KeysArriveAsWindowsVirtualKeyCodes) {
  struct Case {
    int keycode;
    int scancode;
    uint16_t vk;
  };
  const Case cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 65},
      {SDLK_p, SDL_SCANCODE_P, 80},
      {SDLK_z, SDL_SCANCODE_Z, 90},
      {SDLK_0, SDL_SCANCODE_0, 48},
      {SDLK_9, SDL_SCANCODE_9, 57},
      {SDLK_KP_1, SDL_SCANCODE_KP_1, 97},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
      {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 107},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
      {SDLK_F1, SDL_SCANCODE_F1, 112},
      {SDLK_F12, SDL_SCANCODE_F12, 123},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
      {SDLK_LALT, SDL_SCANCODE_LALT, 18},
      // A non-Latin layout: the letter comes from the key's position.
      {0x0439, SDL_SCANCODE_Q, 81},
      {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.keycode, c.scancode), c.vk) << c.keycode;
}

}  // namespace
}  // namespace frothwick
