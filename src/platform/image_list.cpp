/*
 * Turns PNG sheets into pictures with frame geometry, a keyed-out transparent colour and a hit
 * mask, and loads a whole picture archive in the background. A PictureLoad reads the manifest and
 * every sheet's bytes on its own thread, then decodes the sheets from a queue shared by at most
 * four threads, with the pictures asked for first at its front; the rest can be held back until
 * GoOn, WaitFor or Take ends the hold. WaitFor hands out one picture once it is decoded, and Take
 * waits for all of them and yields the name-to-picture map that ImageList keeps. Pictures outside
 * the first group drop their pixels and decode again from their kept PNG bytes when Pixels is next
 * asked.
 */
#include "platform/image_list.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <sstream>
#include <system_error>

#include "platform/error.h"
#include "platform/zip_reader.h"

namespace frothwick {

namespace {

// Incremented by every thread that builds pictures, so each picture built in the process gets a
// different id, starting at 1.
std::atomic<uint64_t> g_nextPictureId{1};

// Manifest colour: "-" or empty means no transparent colour and gives 0xFFFFFFFF; otherwise "#"
// and six hex digits, so "#FF00FF" gives 0xFF00FF. Any other length, or a missing "#", throws
// PlatformError.
uint32_t ParseColour(const std::string& s) {
  if (s == "-" || s.empty()) return 0xFFFFFFFFu;
  if (s.size() != 7 || s[0] != '#') throw PlatformError("bad transparent colour \"" + s + "\"");
  return static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
}

// Splits a manifest line at tabs and drops every CR; an empty field between two tabs is kept, so n
// tabs give n+1 fields.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == '\t') {
      out.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

}  // namespace

// Decodes a PNG into packed ARGB8888 rows and reports its size. The header is checked before
// decoding, so a sheet that declares a size beyond the limits is refused before anything is
// allocated for it.
void DecodePng(const std::vector<uint8_t>& png, int& width, int& height,
               std::vector<uint32_t>& pixels) {
  // The header says the size before anything is decoded: the signature, then the IHDR chunk.
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 24 bytes reach the end of the IHDR size fields: 8 bytes of signature, a 4-byte chunk length
  // and a 4-byte type, then width at 16 and height at 20.
  if (png.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin()) ||
      std::string(png.begin() + 12, png.begin() + 16) != "IHDR")
    throw PlatformError("not a readable PNG: no PNG header");
  // PNG stores its integers big-endian.
  const auto be32 = [&png](size_t at) {
    return static_cast<uint32_t>(png[at]) << 24u | static_cast<uint32_t>(png[at + 1]) << 16u |
           static_cast<uint32_t>(png[at + 2]) << 8u | static_cast<uint32_t>(png[at + 3]);
  };
  const uint32_t declaredWidth = be32(16);
  const uint32_t declaredHeight = be32(20);
  // The product is taken in 64 bits, so two sides within the side limit cannot overflow before
  // they are compared with the pixel limit.
  if (declaredWidth > kMostPictureSide || declaredHeight > kMostPictureSide ||
      uint64_t{declaredWidth} * declaredHeight > kMostPicturePixels)
    throw PlatformError("the picture is too large (" + std::to_string(declaredWidth) + "x" +
                        std::to_string(declaredHeight) + ")");
  // The stream is closed here whether or not the load succeeded; the surface it gave, if any, is
  // freed on every path below.
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  SDL_Surface* loaded = rw != nullptr ? IMG_LoadPNG_RW(rw) : nullptr;
  if (rw != nullptr) SDL_RWclose(rw);
  if (loaded == nullptr) throw PlatformError(std::string("not a readable PNG: ") + IMG_GetError());
  // The limits above were checked against the header's numbers, so a decoded size that differs is
  // refused.
  if (static_cast<uint32_t>(loaded->w) != declaredWidth ||
      static_cast<uint32_t>(loaded->h) != declaredHeight) {
    SDL_FreeSurface(loaded);
    throw PlatformError("not a readable PNG: its size differs from its header");
  }
  // Palette pictures and those with a transparent colour key go through a converted copy (which
  // turns the key into alpha); the others are converted straight into the result, so that a sheet
  // being decoded never takes more than twice its pixels.
  SDL_Surface* source = loaded;
  if (SDL_ISPIXELFORMAT_INDEXED(loaded->format->format) || SDL_HasColorKey(loaded)) {
    source = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (source == nullptr)
      throw PlatformError(std::string("PNG conversion failed: ") + SDL_GetError());
  }
  width = source->w;
  height = source->h;
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  SDL_LockSurface(source);
  // A destination pitch of width*4 bytes leaves no padding between rows, matching the vector sized
  // width × height; the source may have a wider pitch.
  const int converted =
      SDL_ConvertPixels(width, height, source->format->format, source->pixels, source->pitch,
                        SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
  SDL_UnlockSurface(source);
  SDL_FreeSurface(source);
  // Cleared so that a caller never keeps a half-converted buffer along with the error.
  if (converted != 0) {
    pixels.clear();
    throw PlatformError(std::string("PNG conversion failed: ") + SDL_GetError());
  }
}

namespace {

// Keys out the transparent colour in place.
void KeyOut(std::vector<uint32_t>& argb, uint32_t transparent) {
  if (transparent == 0xFFFFFFFFu) return;
  // Compares RGB alone, whatever the alpha: with the key 0xFF00FF, the pixel 0x80FF00FF becomes 0,
  // which is fully transparent black.
  for (auto& px : argb)
    if ((px & 0xFFFFFFu) == transparent) px = 0;
}

// A frame size of 0 or less means the whole sheet. Frames run in columns across the sheet and in
// whole rows down it.
std::unique_ptr<Picture> BuildPicture(std::string name, int sheetWidth, int sheetHeight,
                                      std::vector<uint32_t> argb, int frameWidth, int frameHeight,
                                      uint32_t transparent) {
  auto p = std::make_unique<Picture>();
  p->name = std::move(name);
  p->sheetWidth = sheetWidth;
  p->sheetHeight = sheetHeight;
  p->frameWidth = frameWidth > 0 ? frameWidth : sheetWidth;
  p->frameHeight = frameHeight > 0 ? frameHeight : sheetHeight;
  if (p->frameWidth > sheetWidth || p->frameHeight > sheetHeight || p->frameWidth <= 0 ||
      p->frameHeight <= 0)
    throw PlatformError("The picture \"" + p->name + "\" has a frame larger than its sheet.");
  // Example: a 100×64 sheet of 30×32 frames gives 3 columns and 2 rows, so 6 frames; its last 10
  // pixel columns belong to no frame.
  p->columns = sheetWidth / p->frameWidth;
  p->frameCount = p->columns * (sheetHeight / p->frameHeight);
  if (p->frameCount > kMostFrames)
    throw PlatformError("The picture \"" + p->name + "\" has more than " +
                        std::to_string(kMostFrames) + " frames.");
  if (argb.size() != static_cast<size_t>(sheetWidth) * static_cast<size_t>(sheetHeight))
    throw PlatformError("The picture \"" + p->name + "\" does not hold its sheet's pixels.");
  p->transparent = transparent;
  KeyOut(argb, transparent);
  // Decided after keying, so a keyed colour present in the sheet makes the picture not opaque.
  p->opaque =
      std::all_of(argb.begin(), argb.end(), [](uint32_t px) { return (px >> 24u) == 0xFFu; });
  // One bit per pixel, 64 to a word, set where alpha is at least 128; the word count rounds up, so
  // 100 pixels take 2 words.
  p->mask.assign((argb.size() + 63) / 64, 0);
  for (size_t i = 0; i < argb.size(); ++i)
    if ((argb[i] >> 24u) >= 128u) p->mask[i / 64] |= uint64_t{1} << (i % 64);
  p->pixels = std::move(argb);
  p->id = g_nextPictureId++;
  return p;
}

}  // namespace

// Only a picture whose pixels were released decodes again, from its kept PNG bytes, and gets its
// transparent colour keyed out as at build time; a picture without PNG bytes returns its pixels as
// they are.
const std::vector<uint32_t>& Picture::Pixels() const {
  if (pixels.empty() && png != nullptr) {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> px;
    DecodePng(*png, w, h, px);
    // The frame geometry and the mask were built for the first decode, so a different size is
    // refused.
    if (w != sheetWidth || h != sheetHeight)
      throw PlatformError("The picture \"" + name + "\" changed its size.");
    KeyOut(px, transparent);
    pixels = std::move(px);
  }
  return pixels;
}

// Only a picture that can decode again gives up its pixels; swapping with an empty vector frees
// the memory, which clear() would keep.
void Picture::ReleasePixels() const {
  if (png == nullptr) return;
  std::vector<uint32_t>().swap(pixels);
}

// The picture is built first, so a failing build throws before the map is touched; a picture
// already under that name is then replaced, and references to it no longer point to a live
// picture.
const Picture& ImageList::Add(std::string name, int sheetWidth, int sheetHeight,
                              std::vector<uint32_t> argb, int frameWidth, int frameHeight,
                              uint32_t transparent) {
  auto p = BuildPicture(name, sheetWidth, sheetHeight, std::move(argb), frameWidth, frameHeight,
                        transparent);
  auto& slot = pictures_[name];
  slot = std::move(p);
  return *slot;
}

// ---- PictureLoad ----

struct PictureLoad::Job {
  std::string name;
  // The manifest line, which decides which error wins and which of two same-named pictures Take
  // keeps.
  int lineNo = 0;
  // Shared with the built picture so that the picture can decode again after releasing its pixels.
  std::shared_ptr<const std::vector<uint8_t>> png;
  int frameWidth = 0;
  int frameHeight = 0;
  uint32_t transparent = 0xFFFFFFFFu;
  // Set under the mutex once the picture or the error is stored; WaitFor waits on it.
  bool done = false;
  std::unique_ptr<Picture> picture;
  std::exception_ptr error;
};

// The loading thread starts at once. With holdRest set, sheets not named in first wait until GoOn,
// a WaitFor of one of them, or Take.
PictureLoad::PictureLoad(std::string path, std::vector<std::string> first, bool holdRest)
    : path_(std::move(path)), first_(std::move(first)), holding_(holdRest) {
  thread_ = std::thread([this] { Run(); });
}

// Sets stopping and joins the loading thread, which joins its helpers first. A worker finishes the
// sheet it is decoding but takes no further one. Reading the manifest is not interrupted.
PictureLoad::~PictureLoad() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PictureLoad::GoOn() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = false;
  }
  changed_.notify_all();
}

// Reads the manifest and every sheet's bytes in one pass, publishes the queue, decodes with helper
// threads, then picks the error to report and marks the load finished.
void PictureLoad::Run() {
  // Reading the archive is quick and done here; decoding the sheets is shared among threads.
  std::vector<Job> jobs;
  std::exception_ptr readError;  // reading stops at the first error: it comes after every job
  try {
    ZipReader archive(path_, "picture", kPictureArchiveLimits);
    const auto manifest = archive.Read("manifest.tsv");
    std::istringstream in(std::string(manifest.begin(), manifest.end()));
    std::string line;
    int lineNo = 0;
    // Each side is clamped to the side limit before multiplying, so one absurd header cannot
    // overflow the sum.
    uint64_t totalPixels = 0;
    while (std::getline(in, line)) {
      ++lineNo;
      // Blank lines and lines starting with "#" are skipped but still counted, so errors name the
      // true line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      const auto f = SplitTabs(line);
      const std::string damagedManifest = "The picture archive \"" + path_ +
                                          "\" has a damaged manifest (line " +
                                          std::to_string(lineNo) + ").";
      // Fields: name, file in the archive, frame width, frame height, transparent colour.
      if (f.size() != 5) throw PlatformError(damagedManifest);
      if (jobs.size() >= kMostPictures)
        throw PlatformError("The picture archive \"" + path_ + "\" holds more than " +
                            std::to_string(kMostPictures) + " pictures.");
      Job job;
      job.name = f[0];
      job.lineNo = lineNo;
      // Errors in reading a sheet or its colour are prefixed with the archive and picture names;
      // the PNG itself is decoded later, by the workers.
      try {
        job.png = std::make_shared<const std::vector<uint8_t>>(archive.Read(f[1]));
        // The sheets' sizes, from their headers, bound what decoding them all may cost.
        const std::vector<uint8_t>& png = *job.png;
        // A sheet shorter than a PNG header adds nothing here; DecodePng refuses it later.
        if (png.size() >= 24) {
          const auto be32 = [&png](size_t at) {
            return uint64_t{png[at]} << 24u | uint64_t{png[at + 1]} << 16u |
                   uint64_t{png[at + 2]} << 8u | uint64_t{png[at + 3]};
          };
          totalPixels += std::min<uint64_t>(be32(16), kMostPictureSide) *
                         std::min<uint64_t>(be32(20), kMostPictureSide);
        }
        if (totalPixels > kMostArchivePixels)
          throw PlatformError("the pictures hold more than " + std::to_string(kMostArchivePixels) +
                              " pixels in all");
        job.transparent = ParseColour(f[4]);
      } catch (const PlatformError& e) {
        throw PlatformError("The picture archive \"" + path_ + "\" is damaged: picture \"" + f[0] +
                            "\": " + e.what());
      }
      try {
        // stoi reads a leading number and ignores what follows, so "32px" reads as 32; a
        // non-number or an out-of-range value throws.
        job.frameWidth = std::stoi(f[2]);
        job.frameHeight = std::stoi(f[3]);
      } catch (const std::logic_error&) {
        throw PlatformError(damagedManifest);
      }
      jobs.push_back(std::move(job));
    }
  } catch (...) {
    // Every job listed before the failing line is still decoded, so an earlier line's own decoding
    // error can be reported instead.
    readError = std::current_exception();
  }
  // The pictures asked for first go to the front of the queue.
  const auto rest = std::stable_partition(jobs.begin(), jobs.end(), [this](const Job& j) {
    return std::find(first_.begin(), first_.end(), j.name) != first_.end();
  });
  {
    // From here on the workers and WaitFor read jobs_, and listed_ lets WaitFor look up names.
    std::lock_guard<std::mutex> lock(mutex_);
    firstJobs_ = static_cast<size_t>(rest - jobs.begin());
    jobs_ = std::move(jobs);
    listed_ = true;
  }
  changed_.notify_all();

  // hardware_concurrency may report 0, hence the floor of 1.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers;
  // Counting this thread, at most four decode, and never more than there are sheets: 8 cores and 3
  // sheets give 2 helpers plus this thread.
  const size_t extra = std::min<size_t>({cores, 4u, jobs_.size()});
  try {
    for (size_t i = 1; i < extra; ++i) helpers.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // No more threads to be had: the ones there are do the work.
  }
  // This thread works too, so decoding goes on even when no helper could start.
  Work();
  for (auto& t : helpers) t.join();

  // The error of the earliest manifest line wins, as if the sheets were read one by one.
  std::exception_ptr error;
  int errorLine = std::numeric_limits<int>::max();
  for (const Job& j : jobs_)
    if (j.error != nullptr && j.lineNo < errorLine) {
      error = j.error;
      errorLine = j.lineNo;
    }
  // A decoding error on any listed line therefore hides the reading error.
  if (error == nullptr) error = readError;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = error;
    finished_ = true;
  }
  changed_.notify_all();
}

// Takes the next job in queue order under the lock, decodes it outside the lock, and stores the
// outcome under the lock again. While the hold lasts, only the first group is handed out.
void PictureLoad::Work() {
  for (;;) {
    Job* job = nullptr;
    bool keepPixels = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !holding_ || nextJob_ < firstJobs_; });
      // Returns when stopping or when every job has been taken.
      if (stopping_ || nextJob_ >= jobs_.size()) return;
      // Pictures asked for first keep their decoded pixels; all others drop them once built.
      keepPixels = nextJob_ < firstJobs_;
      // jobs_ is not resized while workers run, so this pointer stays valid outside the lock.
      job = &jobs_[nextJob_++];
    }
    std::unique_ptr<Picture> picture;
    std::exception_ptr error;
    try {
      int w = 0;
      int h = 0;
      std::vector<uint32_t> px;
      DecodePng(*job->png, w, h, px);
      picture = BuildPicture(job->name, w, h, std::move(px), job->frameWidth, job->frameHeight,
                             job->transparent);
      picture->png = job->png;
      // Decoded copies of the whole archive would cost more memory than the pictures on screen
      // at any time; the surface decodes a picture again when it first draws it.
      if (!keepPixels) picture->ReleasePixels();
    } catch (const PlatformError& e) {
      error = std::make_exception_ptr(PlatformError("The picture archive \"" + path_ +
                                                    "\" is damaged: picture \"" + job->name +
                                                    "\": " + e.what()));
    } catch (...) {
      // Other exceptions, such as bad_alloc, are stored unchanged.
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->picture = std::move(picture);
      job->error = error;
      job->done = true;
    }
    changed_.notify_all();
  }
}

// Waits until the manifest is listed, then for the first queued job of that name to finish.
// Returns null when no job has that name or its sheet failed. With a repeated name this may not be
// the picture Take keeps. The picture stays owned by the load; Take moves ownership without moving
// the object, so the pointer stays valid after Take.
const Picture* PictureLoad::WaitFor(const std::string& name) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return listed_; });
  for (size_t i = 0; i < jobs_.size(); ++i) {
    Job& job = jobs_[i];
    if (job.name != name) continue;
    // A held picture is asked for, so the hold ends for all of them.
    if (i >= firstJobs_ && holding_) {
      holding_ = false;
      changed_.notify_all();
    }
    changed_.wait(lock, [&job] { return job.done; });
    return job.picture.get();
  }
  return nullptr;
}

// Ends any hold, waits for every sheet, and rethrows the chosen error. On success it hands over
// every picture and empties the queue, so a second Take returns an empty map.
std::map<std::string, std::unique_ptr<Picture>> PictureLoad::Take() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (holding_) {
    holding_ = false;
    changed_.notify_all();
  }
  changed_.wait(lock, [this] { return finished_; });
  if (error_ != nullptr) std::rethrow_exception(error_);
  // Later manifest lines of the same name replace earlier ones.
  std::sort(jobs_.begin(), jobs_.end(),
            [](const Job& a, const Job& b) { return a.lineNo < b.lineNo; });
  std::map<std::string, std::unique_ptr<Picture>> out;
  // Assigning in line order lets the last line of a name win; a failed job's empty pointer is
  // never stored because Take threw before.
  for (Job& job : jobs_) out[job.name] = std::move(job.picture);
  jobs_.clear();
  return out;
}

// A pending load for the same path is reused; otherwise a new one reads the archive. Either way
// the load is dropped after Take, and if Take throws, the current pictures stay as they were.
void ImageList::LoadFromFile(const std::string& path) {
  std::unique_ptr<PictureLoad> load = std::move(pending_);
  if (load == nullptr || load->Path() != path) load = std::make_unique<PictureLoad>(path);
  pictures_ = load->Take();
}

// Throws for an unknown name instead of returning null.
const Picture& ImageList::Lookup(const std::string& name) const {
  auto it = pictures_.find(name);
  if (it == pictures_.end())
    throw PlatformError("The picture \"" + name + "\" is not in the picture archive.");
  return *it->second;
}

// Names come out in the map's sorted order.
std::vector<std::string> ImageList::Names() const {
  std::vector<std::string> out;
  out.reserve(pictures_.size());
  for (const auto& [name, pic] : pictures_) out.push_back(name);
  return out;
}

}  // namespace frothwick
