/*
 * Implements sprites that enter their engine's lists when made and leave them when destroyed, with
 * image sprites that animate, hit-test and draw frames, and background sprites that draw one
 * picture or tile it. The engine keeps three pointer lists: creation order for moving, Z order for
 * drawing, and marking order for Sweep. Move and Draw walk copies of the lists and raise
 * passDepth_, so sprites freed meanwhile are parked in graveyard_ and deleted when the outermost
 * pass ends. Clear bumps generation_ and every removal bumps removals_, so a walk can tell that
 * the lists changed under it.
 */
#include "platform/sprite_engine.h"

#include <algorithm>
#include <cmath>

namespace frothwick {

// ---- TSprite ----

TSprite::TSprite(SpriteEngine& engine) : engine_(engine) {
  engine_.Register(this);
}

TSprite::~TSprite() {
  // Sprites freed by FreeLater are already unregistered, so this returns at once for them.
  engine_.Unregister(this);
}

void TSprite::SetZ(int32_t z) {
  z_ = z;
  engine_.PlaceInDrawOrder(this);
}

void TSprite::Kill() {
  // A second Kill does not add the sprite to the dead list again.
  if (dead_) return;
  dead_ = true;
  engine_.MarkDead(this);
}

bool TSprite::BoxMeets(const TSprite& o) const {
  const int l1 = BoxLeft(), t1 = BoxTop(), r1 = l1 + Width, b1 = t1 + Height;
  const int l2 = o.BoxLeft(), t2 = o.BoxTop(), r2 = l2 + o.Width, b2 = t2 + o.Height;
  // Edges are exclusive: a box at X 0 with width 10 does not meet one at X 10.
  return l1 < r2 && l2 < r1 && t1 < b2 && t2 < b1;
}

bool TSprite::MeetsSurface() const {
  const int l = BoxLeft(), t = BoxTop();
  return l < kSurfaceWidth && 0 < l + Width && t < kSurfaceHeight && 0 < t + Height;
}

int TSprite::CheckHits() {
  if (dead_ || !Collides) return 0;
  int hits = 0;
  bool done = false;
  // Walk a snapshot: Collided may create sprites; they are not tested in this walk.
  const std::vector<TSprite*> others = engine_.items_;
  // CheckHits raises no pass depth, so a Clear inside Collided deletes sprites at once; the
  // changed generation then stops the walk before it reads anything more.
  const uint64_t generation = engine_.generation_;
  for (TSprite* o : others) {
    if (o == this || !o->Collides) continue;
    if (!BoxMeets(*o)) continue;
    // Both sprites' hit tests must agree before Collided runs.
    if (!HitTest(*o) || !o->HitTest(*this)) continue;
    ++hits;
    Collided(*o, done);
    if (engine_.generation_ != generation) break;
    // Collided can end the walk by setting done, turning off Collides or killing this sprite.
    if (done || !Collides || dead_) break;
  }
  return hits;
}

// ---- TImageSprite ----

void TImageSprite::SetImage(const Picture& picture) {
  Image = &picture;
  Width = picture.frameWidth;
  Height = picture.frameHeight;
}

void TImageSprite::FrameMove(int32_t moveCount) {
  FramePos += FrameSpeed * moveCount;
  if (FrameLoop) {
    if (FrameCount <= 0) {
      FramePos = 0;
    } else {
      // Wraps in both directions: with 4 frames, -0.5 becomes 3.5.
      FramePos = std::fmod(FramePos, static_cast<double>(FrameCount));
      if (FramePos < 0) FramePos += FrameCount;
    }
  } else {
    // Without a loop the position stops at the last frame (4.2 becomes 3 with 4 frames) and the
    // speed drops to 0; with no frames it ends at 0.
    if (FramePos >= FrameCount) {
      FramePos = FrameCount - 1;
      FrameSpeed = 0;
    }
    if (FramePos < 0) {
      FramePos = 0;
      FrameSpeed = 0;
    }
  }
}

int TImageSprite::ImageLeft() const {
  // Centred by integer division: a box 40 wide and a frame 32 wide give an offset of 4.
  return BoxLeft() + (Image != nullptr ? (Width - Image->frameWidth) / 2 : 0);
}

int TImageSprite::ImageTop() const {
  return BoxTop() + (Image != nullptr ? (Height - Image->frameHeight) / 2 : 0);
}

bool TImageSprite::HitTest(const TSprite& other) const {
  // Without pixel testing, or against a sprite that is not an image sprite, the box test made by
  // the caller decides.
  if (!PixelExact) return true;
  const auto* o = dynamic_cast<const TImageSprite*>(&other);
  if (o == nullptr) return true;
  if (Image == nullptr || o->Image == nullptr) return false;
  const int f1 = CurrentFrame(), f2 = o->CurrentFrame();
  if (f1 < 0 || f1 >= Image->frameCount || f2 < 0 || f2 >= o->Image->frameCount) return false;
  const int ax = ImageLeft(), ay = ImageTop();
  const int bx = o->ImageLeft(), by = o->ImageTop();
  // The overlap of the two frames in surface coordinates; when it is empty the loops run no times
  // and the result is false.
  const int left = std::max(ax, bx),
            right = std::min(ax + Image->frameWidth, bx + o->Image->frameWidth);
  const int top = std::max(ay, by),
            bottom = std::min(ay + Image->frameHeight, by + o->Image->frameHeight);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (Image->Opaque(f1, x - ax, y - ay) && o->Image->Opaque(f2, x - bx, y - by)) return true;
  return false;
}

void TImageSprite::Draw(SurfaceBackend& surface) {
  if (Image == nullptr) return;
  const int frame = CurrentFrame();
  if (frame < 0 || frame >= Image->frameCount) return;
  surface.DrawFrame(*Image, frame, ImageLeft(), ImageTop());
}

// ---- TBackgroundSprite ----

TBackgroundSprite::TBackgroundSprite(SpriteEngine& engine) : TSprite(engine) {
  Collides = false;
}

void TBackgroundSprite::SetCells(int width, int height) {
  cellsW_ = width;
  cellsH_ = height;
}

bool TBackgroundSprite::MeetsSurface() const {
  // A tiled background covers the whole surface wherever it sits.
  if (Tiled) return true;
  if (Image == nullptr) return false;
  const int l = BoxLeft(), t = BoxTop();
  const int w = Image->frameWidth * std::max(cellsW_, 1),
            h = Image->frameHeight * std::max(cellsH_, 1);
  return l < kSurfaceWidth && 0 < l + w && t < kSurfaceHeight && 0 < t + h;
}

void TBackgroundSprite::Draw(SurfaceBackend& surface) {
  // Zero cells stop drawing here, though MeetsSurface counts them as 1.
  if (Image == nullptr || cellsW_ <= 0 || cellsH_ <= 0) return;
  const int w = Image->frameWidth, h = Image->frameHeight;
  if (w <= 0 || h <= 0) return;
  if (!Tiled) {
    surface.DrawFrame(*Image, 0, BoxLeft(), BoxTop());
    return;
  }
  // Repeat the picture over the whole surface, aligned to the sprite's position.
  int startX = BoxLeft() % w;
  if (startX > 0) startX -= w;
  int startY = BoxTop() % h;
  if (startY > 0) startY -= h;
  for (int y = startY; y < kSurfaceHeight; y += h)
    for (int x = startX; x < kSurfaceWidth; x += w) surface.DrawFrame(*Image, 0, x, y);
}

// ---- SpriteEngine ----

SpriteEngine::~SpriteEngine() {
  Clear();
  for (TSprite* s : graveyard_) delete s;
  graveyard_.clear();
}

void SpriteEngine::Register(TSprite* s) {
  s->registered_ = true;
  // A new sprite has Z 0 and goes in front of the first sprite with Z ≥ 0.
  items_.push_back(s);
  drawOrder_.insert(std::find_if(drawOrder_.begin(), drawOrder_.end(),
                                 [z = s->z_](const TSprite* o) { return o->z_ >= z; }),
                    s);
}

void SpriteEngine::Unregister(TSprite* s) {
  if (!s->registered_) return;
  s->registered_ = false;
  // Lets a running Move notice that sprites may be gone.
  ++removals_;
  std::erase(items_, s);
  std::erase(drawOrder_, s);
  std::erase(deadList_, s);
}

void SpriteEngine::PlaceInDrawOrder(TSprite* s) {
  std::erase(drawOrder_, s);
  auto it = std::find_if(drawOrder_.begin(), drawOrder_.end(),
                         [z = s->z_](const TSprite* o) { return o->z_ >= z; });
  drawOrder_.insert(it, s);
}

void SpriteEngine::MarkDead(TSprite* s) {
  deadList_.push_back(s);
}

void SpriteEngine::FreeLater(std::vector<TSprite*> doomed) {
  // Out of the lists in one sweep of each, however many go.
  for (TSprite* s : doomed) {
    // Clearing the flag first lets each list be swept once with erase_if, instead of once per
    // sprite.
    if (!s->registered_) continue;
    s->registered_ = false;
    ++removals_;
  }
  const auto gone = [](const TSprite* s) { return !s->registered_; };
  std::erase_if(items_, gone);
  std::erase_if(drawOrder_, gone);
  std::erase_if(deadList_, gone);
  for (TSprite* s : doomed) {
    // During a pass the delete waits, so the memory behind the pass's snapshot is not freed before
    // the pass ends.
    if (passDepth_ > 0) {
      graveyard_.push_back(s);
    } else {
      delete s;
    }
  }
}

void SpriteEngine::Move(int32_t moveCount) {
  ++passDepth_;
  const uint64_t generation = generation_;
  const uint64_t removals = removals_;
  // Only the sprites that exist now move in this pass.
  const std::vector<TSprite*> snapshot = items_;
  for (TSprite* s : snapshot) {
    if (generation_ != generation) break;  // the scene was cleared by a sprite
    // A sprite freed during the pass does not move (looked up only once any has been freed).
    if (removals_ != removals && std::find(items_.begin(), items_.end(), s) == items_.end())
      continue;
    if (s->Moving) s->FrameMove(moveCount);
  }
  // Only the outermost pass deletes parked sprites.
  if (--passDepth_ == 0) {
    for (TSprite* s : graveyard_) delete s;
    graveyard_.clear();
  }
}

void SpriteEngine::Sweep() {
  // Reversed, so the sprite marked last is freed first.
  std::vector<TSprite*> doomed(deadList_.rbegin(), deadList_.rend());
  deadList_.clear();
  FreeLater(std::move(doomed));
}

void SpriteEngine::Draw(SurfaceBackend& surface) {
  ++passDepth_;
  const std::vector<TSprite*> order = drawOrder_;
  for (TSprite* s : order)
    if (s->Visible && s->MeetsSurface()) s->Draw(surface);
  if (--passDepth_ == 0) {
    for (TSprite* s : graveyard_) delete s;
    graveyard_.clear();
  }
}

void SpriteEngine::Clear() {
  ++generation_;
  // Reversed, so the sprite created last is freed first; the dead list empties because every
  // sprite goes.
  std::vector<TSprite*> doomed(items_.rbegin(), items_.rend());
  deadList_.clear();
  FreeLater(std::move(doomed));
}

}  // namespace frothwick
