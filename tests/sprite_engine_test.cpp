// The sprite engine's rules: drawing order, move passes, sweep and clear order, hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/sprite_engine.h"

namespace frothwick {
namespace {

// Records what is drawn and destroyed, by name.
std::vector<std::string> g_log;

class Named : public TImageSprite {
 public:
  Named(SpriteEngine& e, std::string name) : TImageSprite(e), name_(std::move(name)) {
    Width = 10;
    Height = 10;
  }
  ~Named() override { g_log.push_back("free " + name_); }
  void Draw(SurfaceBackend&) override { g_log.push_back("draw " + name_); }
  void FrameMove(int32_t count) override {
    g_log.push_back("move " + name_);
    if (onMove) onMove(count);
  }
  void Collided(TSprite& other, bool& done) override {
    g_log.push_back("hit " + name_ + ">" + static_cast<Named&>(other).name_);
    if (stopAfterHit) done = true;
    if (killOnHit) Kill();
  }
  std::function<void(int32_t)> onMove;
  bool stopAfterHit = false;
  bool killOnHit = false;

 private:
  std::string name_;
};

class Derived : public Named {
 public:
  using Named::Named;
};

class SpriteEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  NullSurfaceBackend surface;
};

TEST_F(SpriteEngineTest, DrawsByAscendingZWithTheLastPlacedBeneathAmongEquals) {
  SpriteEngine e;
  auto* a = e.Add<Named>("a");
  auto* b = e.Add<Named>("b");
  auto* c = e.Add<Named>("c");
  c->SetZ(5);
  a->SetZ(5);  // placed last among the 5s: lies beneath c
  b->SetZ(-1);
  e.Draw(surface);
  EXPECT_EQ(g_log, (std::vector<std::string>{"draw b", "draw a", "draw c"}));
  // A new sprite enters at Z 0 in front of the first sprite whose Z is >= 0.
  g_log.clear();
  e.Add<Named>("d");
  e.Draw(surface);
  EXPECT_EQ(g_log, (std::vector<std::string>{"draw b", "draw d", "draw a", "draw c"}));
}

TEST_F(SpriteEngineTest, DrawSkipsInvisibleSpritesAndBoxesOffTheSurface) {
  SpriteEngine e;
  struct Case {
    const char* name;
    double x, y;
    int w, h;
    bool drawn;
  };
  const Case cases[] = {
      {"inside", 10, 10, 10, 10, true},    {"left-edge", -10, 0, 10, 10, false},
      {"left-in", -9.5, 0, 10, 10, true},  {"right-edge", 800, 0, 10, 10, false},
      {"bottom-in", 0, 599, 10, 10, true}, {"zero-inside", 5, 5, 0, 0, true},
      {"zero-corner", 0, 0, 0, 0, false},  {"below", 0, 600, 10, 10, false},
  };
  for (const Case& c : cases) {
    auto* s = e.Add<Named>(c.name);
    s->X = c.x;
    s->Y = c.y;
    s->Width = c.w;
    s->Height = c.h;
  }
  e.Add<Named>("hidden")->Visible = false;
  e.Draw(surface);
  for (const Case& c : cases) {
    const bool drawn =
        std::find(g_log.begin(), g_log.end(), std::string("draw ") + c.name) != g_log.end();
    EXPECT_EQ(drawn, c.drawn) << c.name;
  }
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "draw hidden"), 0);
}

TEST_F(SpriteEngineTest, MovePassCoversOnlySpritesThatExistedWhenItBegan) {
  SpriteEngine e;
  auto* a = e.Add<Named>("a");
  e.Add<Named>("b")->Moving = false;
  a->onMove = [&](int32_t count) {
    EXPECT_EQ(count, 16);
    if (e.Count() == 2) e.Add<Named>("born");
  };
  e.Move(16);
  EXPECT_EQ(g_log, (std::vector<std::string>{"move a"}));
  g_log.clear();
  e.Move(16);
  EXPECT_EQ(g_log, (std::vector<std::string>{"move a", "move born"}));
}

TEST_F(SpriteEngineTest, SweepFreesTheLastMarkedFirstAndClearTheLastCreatedFirst) {
  SpriteEngine e;
  auto* a = e.Add<Named>("a");
  auto* b = e.Add<Named>("b");
  e.Add<Named>("c");
  b->Kill();
  a->Kill();
  b->Kill();  // twice is harmless
  EXPECT_EQ(e.Count(), 3);
  e.Draw(surface);  // killed sprites still draw until the sweep
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "draw a"), 1);
  g_log.clear();
  e.Sweep();
  EXPECT_EQ(g_log, (std::vector<std::string>{"free a", "free b"}));
  EXPECT_EQ(e.Count(), 1);
  g_log.clear();
  e.Add<Named>("d");
  e.Clear();
  EXPECT_EQ(g_log, (std::vector<std::string>{"free d", "free c"}));
  EXPECT_EQ(e.Count(), 0);
}

// Sprites swept while a move pass runs are out of the pass at once and freed when it ends; the
// others keep their order.
TEST_F(SpriteEngineTest, SpritesSweptDuringAMovePassDoNotMove) {
  SpriteEngine e;
  auto* a = e.Add<Named>("a");
  auto* b = e.Add<Named>("b");
  e.Add<Named>("c")->SetZ(-1);
  auto* d = e.Add<Named>("d");
  a->onMove = [&](int32_t) {
    b->Kill();
    d->Kill();
    e.Sweep();
    EXPECT_EQ(e.Count(), 2);
  };
  e.Move(16);
  EXPECT_EQ(g_log, (std::vector<std::string>{"move a", "move c", "free d", "free b"}));
  g_log.clear();
  e.Draw(surface);
  EXPECT_EQ(g_log, (std::vector<std::string>{"draw c", "draw a"}));
}

TEST_F(SpriteEngineTest, ClearDuringAMovePassStopsThePassSafely) {
  SpriteEngine e;
  auto* a = e.Add<Named>("a");
  e.Add<Named>("b");
  a->onMove = [&](int32_t) { e.Clear(); };
  e.Move(16);
  EXPECT_EQ(e.Count(), 0);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "move b"), 0);
}

TEST_F(SpriteEngineTest, KillAllAcceptsDerivedClasses) {
  SpriteEngine e;
  e.Add<Named>("base");
  e.Add<Derived>("derived");
  e.Add<TImageSprite>();
  e.KillAll<Named>();
  EXPECT_EQ(e.CountOf<Named>(), 0);
  EXPECT_EQ(e.CountOf<TImageSprite>(), 1);
}

TEST_F(SpriteEngineTest, CheckHitsStopsOnDoneOrWhenTheCallerDies) {
  SpriteEngine e;
  auto* s = e.Add<Named>("s");
  auto* o1 = e.Add<Named>("o1");
  auto* o2 = e.Add<Named>("o2");
  auto* far = e.Add<Named>("far");
  far->X = 100;
  auto* off = e.Add<Named>("off");
  off->Collides = false;
  o2->Kill();  // dead sprites are still found
  EXPECT_EQ(s->CheckHits(), 2);
  EXPECT_EQ(g_log, (std::vector<std::string>{"hit s>o1", "hit s>o2"}));

  g_log.clear();
  s->stopAfterHit = true;
  EXPECT_EQ(s->CheckHits(), 1);
  g_log.clear();
  s->stopAfterHit = false;
  s->killOnHit = true;
  EXPECT_EQ(s->CheckHits(), 1);
  EXPECT_EQ(s->CheckHits(), 0);   // a dead sprite finds nothing
  EXPECT_EQ(o1->CheckHits(), 2);  // o1 still meets s (dead) and o2
}

// Two 4x4 frames: frame 0 opaque only in its left column, frame 1 only in its right column.
const Picture& ColumnPicture(ImageList& list) {
  std::vector<uint32_t> px(8 * 4, 0);
  for (int y = 0; y < 4; ++y) {
    px[static_cast<size_t>(y * 8 + 0)] = 0xFFFF0000u;
    px[static_cast<size_t>(y * 8 + 7)] = 0xFF00FF00u;
  }
  return list.Add("columns", 8, 4, px, 4, 4);
}

TEST_F(SpriteEngineTest, PixelExactHitsCompareOpaquePixelsOfTheCurrentFrames) {
  ImageList list;
  const Picture& pic = ColumnPicture(list);
  ASSERT_EQ(pic.frameCount, 2);
  SpriteEngine e;
  auto* a = e.Add<TImageSprite>();
  auto* b = e.Add<TImageSprite>();
  a->SetImage(pic);
  b->SetImage(pic);
  a->PixelExact = true;
  b->X = 3;  // boxes overlap in a's column 3 / b's column 0
  a->FrameCount = b->FrameCount = 2;
  EXPECT_FALSE(a->HitTest(*b));  // a's column 3 is clear in frame 0
  a->FramePos = 1;               // frame 1: a's right column is opaque
  EXPECT_TRUE(a->HitTest(*b));
  b->FramePos = 1;  // b's left column now clear
  EXPECT_FALSE(a->HitTest(*b));
  a->PixelExact = false;
  EXPECT_TRUE(a->HitTest(*b));  // boxes only
  // A sprite box wider than its picture draws the picture centred, and tests it there.
  a->PixelExact = true;
  a->FramePos = 0;
  b->FramePos = 1;
  b->X = 0;
  a->Width = 8;  // picture now at x 2..5; its opaque column is x 2; b's is x 3
  EXPECT_FALSE(a->HitTest(*b));
  b->X = -1;  // b's opaque column moves to x 2
  EXPECT_TRUE(a->HitTest(*b));
}

TEST_F(SpriteEngineTest, DefaultFrameMoveWrapsOrStops) {
  SpriteEngine e;
  auto* s = e.Add<TImageSprite>();
  s->FrameCount = 4;
  s->FrameSpeed = 0.25;
  s->FrameLoop = true;
  s->FrameMove(16);  // 4 frames: wraps to 0
  EXPECT_DOUBLE_EQ(s->FramePos, 0.0);
  s->FrameMove(10);
  EXPECT_DOUBLE_EQ(s->FramePos, 2.5);
  s->FrameLoop = false;
  s->FrameMove(16);
  EXPECT_DOUBLE_EQ(s->FramePos, 3.0);
  EXPECT_DOUBLE_EQ(s->FrameSpeed, 0.0);
  s->FrameSpeed = -1;
  s->FrameMove(16);
  EXPECT_DOUBLE_EQ(s->FramePos, 0.0);
  EXPECT_DOUBLE_EQ(s->FrameSpeed, 0.0);
  s->FrameLoop = true;
  s->FrameCount = 0;
  s->FramePos = 3;
  s->FrameMove(1);
  EXPECT_DOUBLE_EQ(s->FramePos, 0.0);
}

}  // namespace
}  // namespace frothwick
