// The built picture archive against what the game needs of it: every picture the game names, the
// sizes and frame counts it relies on, and the layout rules the pictures must keep on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/image_list.h"

namespace frothwick {
namespace {

class ArtArchiveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    list_ = new ImageList();
    list_->LoadFromFile(std::string(FROTHWICK_DATA_DIR) + "/Graphic.dxg");
  }
  static void TearDownTestSuite() {
    delete list_;
    list_ = nullptr;
  }
  static const Picture& Pic(const std::string& name) { return list_->Lookup(name); }
  static ImageList* list_;
};

ImageList* ArtArchiveTest::list_ = nullptr;

constexpr int kBarmanX = 60;
int BarmanY(int counter) {
  return 10 + 130 * (counter - 1);
}

// Every picture the game looks up by name.
const std::vector<std::string>& GameNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {"Splash Screen",
                                  "GameName",
                                  "menu",
                                  "main",
                                  "fon_all",
                                  "fon_high_scores",
                                  "bgGameOver",
                                  "logo",
                                  "Start Game",
                                  "Help",
                                  "Options",
                                  "High Score",
                                  "Visit Web Site",
                                  "Exit",
                                  "Help_word",
                                  "Help_arrows",
                                  "Help_back_n",
                                  "Help_Up",
                                  "Help_Down",
                                  "Help_Back_p",
                                  "Options_word",
                                  "Options_display",
                                  "Options_music",
                                  "Options_sound",
                                  "Options_country",
                                  "Options_back_n",
                                  "Options_window_mode",
                                  "Options_full_screen",
                                  "Options_music_on",
                                  "Options_music_off",
                                  "Options_sound_on",
                                  "Options_sound_off",
                                  "HighScore_Clear",
                                  "High Score_Back",
                                  "HighScore_View",
                                  "Exit_Main",
                                  "Exit_Main_Word",
                                  "HighScore_Clear_Word",
                                  "Exit_Main_Yes",
                                  "Exit_Main_No",
                                  "Enter_Name",
                                  "Enter_Name_Send",
                                  "palka",
                                  "client_alkash",
                                  "fight",
                                  "pricel",
                                  "bottle",
                                  "Life",
                                  "Dollar",
                                  "med",
                                  "bomb"};
    for (int c = 0; c < 4; ++c) {
      for (int k = 0; k < 4; ++k)
        n.push_back("client_" + std::to_string(k) + "_" + std::to_string(c));
      n.push_back("player" + std::to_string(c));
      n.push_back("cup" + std::to_string(c) + "_anim");
    }
    return n;
  }();
  return names;
}

TEST_F(ArtArchiveTest, HoldsEveryPictureTheGameNames) {
  for (const auto& name : GameNames()) EXPECT_TRUE(list_->Contains(name)) << '"' << name << '"';
}

TEST_F(ArtArchiveTest, BackdropsFillTheSurface) {
  for (const char* name :
       {"Splash Screen", "menu", "main", "fon_all", "fon_high_scores", "bgGameOver"}) {
    const Picture& p = Pic(name);
    EXPECT_EQ(p.frameWidth, 800) << name;
    EXPECT_EQ(p.frameHeight, 600) << name;
    EXPECT_EQ(p.frameCount, 1) << name;
    // A backdrop is drawn first and must hide whatever the last frame left.
    EXPECT_TRUE(std::all_of(p.pixels.begin(), p.pixels.end(),
                            [](uint32_t px) { return (px >> 24) == 0xFF; }))
        << name << " has see-through pixels";
  }
}

TEST_F(ArtArchiveTest, AnimationsHaveTheFramesTheGameRelies) {
  // The gauge: one frame per tenth of the first level's goal, so each served client shows.
  EXPECT_EQ(Pic("bottle").frameCount, 11);
  const int throwFrames = Pic("player0").frameCount;
  EXPECT_GE(throwFrames, 4);
  EXPECT_LE(throwFrames, 6);
  for (int c = 0; c < 4; ++c) {
    const Picture& barman = Pic("player" + std::to_string(c));
    const Picture& cup = Pic("cup" + std::to_string(c) + "_anim");
    // A caught portion swaps his picture mid-throw: all four must move alike.
    EXPECT_EQ(barman.frameCount, throwFrames) << barman.name;
    EXPECT_EQ(barman.frameWidth, Pic("player0").frameWidth) << barman.name;
    EXPECT_EQ(barman.frameHeight, Pic("player0").frameHeight) << barman.name;
    EXPECT_GE(cup.frameCount, 5) << cup.name;
    EXPECT_LE(cup.frameCount, 7) << cup.name;
  }
  EXPECT_GE(Pic("fight").frameCount, 6);
  EXPECT_LE(Pic("fight").frameCount, 8);
  EXPECT_GE(Pic("pricel").frameCount, 2);
}

TEST_F(ArtArchiveTest, ClientsFitTheirSlotAndRow) {
  for (int kind = 0; kind < 4; ++kind) {
    const Picture& first = Pic("client_" + std::to_string(kind) + "_0");
    for (int c = 0; c < 4; ++c) {
      const Picture& p = Pic("client_" + std::to_string(kind) + "_" + std::to_string(c));
      // Slots are 68 apart; the counter above ends 80 above a client's feet.
      EXPECT_LE(p.frameWidth, 64) << p.name;
      EXPECT_LE(p.frameHeight, 80) << p.name;
      EXPECT_EQ(p.frameWidth, first.frameWidth) << "colours of one kind differ: " << p.name;
      EXPECT_EQ(p.frameHeight, first.frameHeight) << "colours of one kind differ: " << p.name;
    }
  }
  EXPECT_LE(Pic("client_alkash").frameWidth, 64);
  EXPECT_LE(Pic("client_alkash").frameHeight, 80);
}

// A portion starts with its top at the barman's y + 10; it must ride on the counter top, below the
// line the clients stand on (y 155 on the top counter) or they would hide it.
TEST_F(ArtArchiveTest, PortionsRideOnTheCounterTop) {
  for (int c = 0; c < 4; ++c) {
    const Picture& cup = Pic("cup" + std::to_string(c) + "_anim");
    int top = cup.frameHeight, bottom = -1;
    for (int y = 0; y < cup.frameHeight; ++y)
      for (int x = 0; x < cup.frameWidth; ++x)
        if (cup.Opaque(0, x, y)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    const int screenTop = BarmanY(1) + 10 + top;
    const int screenBottom = BarmanY(1) + 10 + bottom;
    EXPECT_GE(screenTop, 154) << cup.name;     // not hidden behind the clients
    EXPECT_LE(screenBottom, 192) << cup.name;  // not below the counter's front lip
  }
}

// Pixel-exact touch between the barman at one counter and a bonus created at another, with the
// positions the game gives them.
bool Touches(const Picture& barman, int frame, int barmanCounter, const Picture& bonus,
             int bonusCounter) {
  const int bx = 150 - bonus.frameWidth / 2;
  const int by = BarmanY(bonusCounter) + bonus.frameHeight / 2;
  const int px = kBarmanX;
  const int py = BarmanY(barmanCounter);
  for (int y = 0; y < bonus.frameHeight; ++y)
    for (int x = 0; x < bonus.frameWidth; ++x)
      if (bonus.Opaque(0, x, y) && barman.Opaque(frame, bx + x - px, by + y - py)) return true;
  return false;
}

TEST_F(ArtArchiveTest, BonusesTouchTheBarmanOnlyAtHisOwnCounter) {
  for (const char* bonusName : {"Life", "Dollar", "med", "bomb"}) {
    const Picture& bonus = Pic(bonusName);
    for (int c = 0; c < 4; ++c) {
      const Picture& barman = Pic("player" + std::to_string(c));
      for (int f = 0; f < barman.frameCount; ++f) {
        EXPECT_TRUE(Touches(barman, f, 2, bonus, 2))
            << bonusName << " " << barman.name << " #" << f;
        EXPECT_FALSE(Touches(barman, f, 2, bonus, 1)) << bonusName << " above, #" << f;
        EXPECT_FALSE(Touches(barman, f, 2, bonus, 3)) << bonusName << " below, #" << f;
      }
    }
  }
}

// Highlights are laid over their entries at fixed places; each must cover the rectangle in which
// the pointer selects its entry.
TEST_F(ArtArchiveTest, HighlightsCoverTheirSelectingRectangles) {
  struct Case {
    const char* name;
    int x, y;            // where the game places the highlight
    int x0, y0, x1, y1;  // the selecting rectangle
  };
  const Case cases[] = {
      {"Start Game", 173, 23, 195, 45, 560, 87},
      {"Help", 267, 101, 304, 132, 450, 173},
      {"Options", 230, 188, 260, 220, 502, 260},
      {"High Score", 197, 278, 220, 306, 547, 345},
      {"Visit Web Site", 148, 367, 172, 395, 590, 436},
      {"Exit", 204, 457, 232, 480, 540, 523},
      {"Help_Up", 36, 193, 50, 205, 110, 275},
      {"Help_Down", 37, 276, 50, 280, 110, 350},
      {"Help_Back_p", 319, 517, 330, 535, 465, 585},
      {"HighScore_Clear", 47, 474, 92, 488, 294, 570},
      {"High Score_Back", 301, 504, 335, 538, 465, 580},
      {"HighScore_View", 441, 476, 475, 490, 725, 570},
      {"Exit_Main_Yes", 295, 298, 310, 310, 385, 350},
      {"Exit_Main_No", 405, 299, 430, 310, 490, 350},
  };
  for (const auto& c : cases) {
    const Picture& p = Pic(c.name);
    EXPECT_LE(c.x, c.x0) << c.name;
    EXPECT_LE(c.y, c.y0) << c.name;
    EXPECT_GE(c.x + p.frameWidth - 1, c.x1) << c.name;
    // The bottom highlights may end at the surface's edge.
    EXPECT_GE(std::min(599, c.y + p.frameHeight - 1), std::min(599, c.y1)) << c.name;
    // The lit entry shows where the pointer is: its middle is opaque.
    EXPECT_TRUE(p.Opaque(0, (c.x0 + c.x1) / 2 - c.x, (c.y0 + c.y1) / 2 - c.y)) << c.name;
  }
}

TEST_F(ArtArchiveTest, PanelsHoldTheirBoxes) {
  // The confirmation panel is centred 5 px above the middle and holds Yes and No.
  const Picture& exitPanel = Pic("Exit_Main");
  const double ex = (800 - exitPanel.frameWidth) / 2.0;
  const double ey = (600 - exitPanel.frameHeight) / 2.0 - 5;
  EXPECT_LE(ex, 310);
  EXPECT_GE(ex + exitPanel.frameWidth, 491);
  EXPECT_LE(ey, 230);
  EXPECT_GE(ey + exitPanel.frameHeight, 351);
  // The name-entry panel is centred and holds the score line, the name box and the send box.
  const Picture& namePanel = Pic("Enter_Name");
  const double nx = (800 - namePanel.frameWidth) / 2.0;
  const double ny = (600 - namePanel.frameHeight) / 2.0;
  EXPECT_LE(nx, 215);
  EXPECT_GE(nx + namePanel.frameWidth, 581);
  EXPECT_LE(ny, 195);
  EXPECT_GE(ny + namePanel.frameHeight, 421);
  // The gauge stands on the floor of the surface.
  EXPECT_LE(353 + Pic("bottle").frameHeight, 600);
}

}  // namespace
}  // namespace frothwick
