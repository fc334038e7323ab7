// The sprite engine: every object on screen is a sprite owned by the engine. Sprites are created
// with the engine as parent and are never deleted by the game: the game marks them dead with Kill,
// and the engine frees them at the next Sweep (or all at once with Clear when a scene is left).
//
// Rules the game relies on:
//  - Move(count) runs FrameMove of every moving sprite in creation order. A pass covers the
//    sprites that existed when it began; a sprite created during the pass first moves in the next.
//  - Draw visits sprites by ascending Z. A new sprite enters with Z = 0, and assigning Z moves the
//    sprite in front of the first sprite whose Z is greater than or equal to the new value, so
//    among equal Z the sprite placed last lies beneath the others.
//  - Sweep frees the sprites marked dead, the last-marked first; Clear frees all, the last created
//    first.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/image_list.h"
#include "platform/surface.h"

namespace frothwick {

class SpriteEngine;

// Each sprite class names itself for the scripted driver's dump.
#define FROTHWICK_SPRITE_CLASS(name)            \
  std::string_view ClassName() const override { \
    return #name;                               \
  }

class TSprite {
 public:
  explicit TSprite(SpriteEngine& engine);
  virtual ~TSprite();
  TSprite(const TSprite&) = delete;
  TSprite& operator=(const TSprite&) = delete;

  virtual std::string_view ClassName() const { return "TSprite"; }

  double X = 0.0;
  double Y = 0.0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Visible = true;
  bool Moving = true;
  bool Collides = true;

  int32_t Z() const { return z_; }
  void SetZ(int32_t z);

  // Marks the sprite for freeing at the next sweep; it still moves and draws until then.
  void Kill();
  bool Dead() const { return dead_; }

  // Calls Collided for every sprite whose box meets this one's and whose hit tests hold both ways.
  // Returns the number of hits.
  int CheckHits();

  virtual void FrameMove(int32_t moveCount) { (void)moveCount; }
  virtual void Collided(TSprite& other, bool& done) {
    (void)other;
    (void)done;
  }
  virtual bool HitTest(const TSprite& other) const {
    (void)other;
    return true;
  }
  virtual void Draw(SurfaceBackend& surface) { (void)surface; }
  // The box used for drawing and collisions: (trunc X, trunc Y, Width, Height).
  virtual bool MeetsSurface() const;

  int BoxLeft() const { return static_cast<int>(X); }
  int BoxTop() const { return static_cast<int>(Y); }
  bool BoxMeets(const TSprite& other) const;

  SpriteEngine& Engine() const { return engine_; }

 private:
  friend class SpriteEngine;
  SpriteEngine& engine_;
  int32_t z_ = 0;
  bool dead_ = false;
  bool registered_ = false;  // in the engine's lists
};

class TImageSprite : public TSprite {
 public:
  using TSprite::TSprite;
  FROTHWICK_SPRITE_CLASS(TImageSprite)

  const Picture* Image = nullptr;
  int32_t FirstFrame = 0;
  int32_t FrameCount = 0;
  double FramePos = 0.0;
  double FrameSpeed = 0.0;
  bool FrameLoop = true;
  bool PixelExact = false;

  // Sets the picture and the box to the picture's frame size.
  void SetImage(const Picture& picture);
  // The frame drawn now: FirstFrame + trunc(FramePos).
  int CurrentFrame() const { return FirstFrame + static_cast<int>(FramePos); }

  void FrameMove(int32_t moveCount) override;
  bool HitTest(const TSprite& other) const override;
  void Draw(SurfaceBackend& surface) override;
  // Top-left corner of the picture on the surface: centred in the box.
  int ImageLeft() const;
  int ImageTop() const;
};

class TBackgroundSprite : public TSprite {
 public:
  explicit TBackgroundSprite(SpriteEngine& engine);
  FROTHWICK_SPRITE_CLASS(TBackgroundSprite)

  const Picture* Image = nullptr;
  bool Tiled = false;
  void SetCells(int width, int height);
  int CellWidth() const { return cellsW_; }
  int CellHeight() const { return cellsH_; }

  void Draw(SurfaceBackend& surface) override;
  bool MeetsSurface() const override;

 private:
  int cellsW_ = 0;
  int cellsH_ = 0;
};

class SpriteEngine {
 public:
  SpriteEngine() = default;
  ~SpriteEngine();
  SpriteEngine(const SpriteEngine&) = delete;
  SpriteEngine& operator=(const SpriteEngine&) = delete;

  // Creates a sprite owned by the engine: new T(engine, args...).
  template <class T, class... Args>
  T* Add(Args&&... args) {
    return new T(*this, std::forward<Args>(args)...);
  }

  void Move(int32_t moveCount);
  void Sweep();
  // Draws every visible sprite whose box meets the surface, in drawing order.
  void Draw(SurfaceBackend& surface);
  // Frees every sprite at once, the last created first.
  void Clear();

  // The sprites in creation order.
  int Count() const { return static_cast<int>(items_.size()); }
  TSprite* Items(int i) const { return items_[static_cast<size_t>(i)]; }
  const std::vector<TSprite*>& DrawOrder() const { return drawOrder_; }

  // Marks every sprite of class T (or derived from it) dead.
  template <class T>
  void KillAll() {
    for (TSprite* s : items_)
      if (dynamic_cast<T*>(s) != nullptr) s->Kill();
  }
  template <class T>
  int CountOf(bool includeDead = false) const {
    int n = 0;
    for (TSprite* s : items_)
      if (dynamic_cast<T*>(s) != nullptr && (includeDead || !s->Dead())) ++n;
    return n;
  }

 private:
  friend class TSprite;
  void Register(TSprite* s);
  void Unregister(TSprite* s);
  void PlaceInDrawOrder(TSprite* s);
  void MarkDead(TSprite* s);
  void FreeLater(std::vector<TSprite*> doomed);

  std::vector<TSprite*> items_;      // creation order
  std::vector<TSprite*> drawOrder_;  // ascending Z
  std::vector<TSprite*> deadList_;   // marking order
  int passDepth_ = 0;                // > 0 while Move or Draw walks the lists
  uint64_t removals_ = 0;            // sprites taken out of the lists so far
  uint64_t generation_ = 0;          // bumped by Clear
  std::vector<TSprite*> graveyard_;  // freed by Clear during a pass, deleted when it ends
};

}  // namespace frothwick
