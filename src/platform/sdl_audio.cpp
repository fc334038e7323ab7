/*
 * Plays the game's sound through SDL2_mixer. SdlWaveList turns each archive sound into a mixer
 * chunk with its volume already applied, and gives each playing copy its own channel.
 * SdlMusicLibrary renders a libxmp module from the mixer's music hook on the audio thread.
 * SdlAudioOutput opens the device, installs the music hook and a post-mix limiter, and on
 * destruction removes both hooks before freeing the objects they point to, then closes the device.
 * When no device opens, OpenSdlAudio returns a silent output and reports the reason once.
 */
#include "platform/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <xmp.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/error.h"
#include "platform/soft_limiter.h"
#include "platform/virtual_audio.h"
#include "platform/wav_file.h"
#include "platform/xmp_module.h"

namespace frothwick {

namespace {

// This one rate goes to both the device and libxmp, and Open fails rather than accept another.
constexpr int kDeviceRate = 44100;
// The channel pool starts at 16 and grows by 8 while every channel is busy; at 128, FreeChannel
// takes channel 0.
constexpr int kFirstChannels = 16;
constexpr int kMostChannels = 128;

// Left and right gains (0..255) of a pan from -100 (left) to 100 (right); the centre is 255, 255.
void PanGains(int pan, uint8_t& left, uint8_t& right) {
  // The min caps the nearer side at full. Example: pan -40 gives left 255 and right 255 * 60 / 100
  // = 153.
  left = static_cast<uint8_t>(255 * std::min(100, 100 - pan) / 100);
  right = static_cast<uint8_t>(255 * std::min(100, 100 + pan) / 100);
}

// This is what OpenSdlAudio returns when the device cannot be opened.
class SilentAudioOutput final : public AudioOutput {
 public:
  WaveList& Waves() override { return waves_; }
  MusicLibrary& Music() override { return music_; }

 private:
  VirtualWaveList waves_{false};
  NullMusicLibrary music_;
};

}  // namespace

// ---- SdlWaveList ----

SdlWaveList::~SdlWaveList() {
  Release();
}

void SdlWaveList::Release() {
  // Every channel is halted first, so no channel still plays a chunk when it is freed.
  Mix_HaltChannel(-1);
  for (auto& [name, w] : waves_) Mix_FreeChunk(w.chunk);
  waves_.clear();
}

void SdlWaveList::LoadFromFile(const std::string& path) {
  // Loading the same archive again keeps the chunks and only stops what plays; an empty list
  // forces a real load.
  if (path == loadedPath_ && !waves_.empty()) {
    StopAll();
    return;
  }
  std::vector<SoundWave> decoded = ReadSoundArchive(path);
  std::map<std::string, Wave> loaded;
  // New chunks go into a separate map, so a failure part way frees only those and leaves the
  // current list playing.
  try {
    for (SoundWave& s : decoded) {
      // The volume goes into the samples, with the mix's headroom; the chunk plays at full.
      const std::vector<uint8_t> file =
          MonoWaveFile(MixReadyEffect(s.samples, s.volume), s.frequency);
      std::vector<int16_t>().swap(s.samples);  // the chunk below holds the sound now
      // With freesrc set to 1, the RWops is closed by the load, and the chunk decodes into its own
      // buffer, so `file` can go at the end of the iteration.
      SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
      Mix_Chunk* chunk = rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr;
      if (chunk == nullptr)
        throw PlatformError("The sound \"" + s.name + "\" of \"" + path +
                            "\" cannot be loaded: " + Mix_GetError());
      Mix_VolumeChunk(chunk, MIX_MAX_VOLUME);
      Wave& w = loaded[s.name];
      w.chunk = chunk;
      w.pan = s.pan;
      w.loop = s.loop;
      w.copies = s.copies;
    }
  } catch (...) {
    for (auto& [name, w] : loaded) Mix_FreeChunk(w.chunk);
    throw;
  }
  // The old chunks are dropped only after every new one has loaded.
  Release();
  waves_ = std::move(loaded);
  loadedPath_ = path;
}

// Play, Stop and PlayingCopies all go through here, so an unknown name throws with the sound's
// name.
SdlWaveList::Wave& SdlWaveList::Find(const std::string& name) {
  auto it = waves_.find(name);
  if (it == waves_.end())
    throw PlatformError("The sound \"" + name + "\" is not in the sound archive.");
  return it->second;
}

// A channel number can be reused by another chunk (FreeChannel takes channel 0 when full), so only
// channels still playing this chunk are kept.
void SdlWaveList::Prune(Wave& w) {
  std::erase_if(w.channels,
                [&](int ch) { return Mix_Playing(ch) == 0 || Mix_GetChunk(ch) != w.chunk; });
}

// Takes the first idle channel. If none is idle, it adds 8: with 16 busy, it returns 16 and 24
// exist.
int SdlWaveList::FreeChannel() {
  const int n = Mix_AllocateChannels(-1);
  for (int ch = 0; ch < n; ++ch)
    if (Mix_Playing(ch) == 0) return ch;
  if (n >= kMostChannels) {
    Mix_HaltChannel(0);
    return 0;
  }
  Mix_AllocateChannels(n + 8);
  return n;
}

void SdlWaveList::Play(const std::string& name) {
  Wave& w = Find(name);
  Prune(w);
  int ch;
  // A copies value of 0 sets no limit. With copies 2 and two live channels, the oldest is
  // restarted.
  if ((w.loop && !w.channels.empty()) ||
      (w.copies > 0 && static_cast<int>(w.channels.size()) >= w.copies)) {
    // A looped wave restarts; a wave at its limit of copies restarts its oldest copy.
    ch = w.channels.front();
    w.channels.erase(w.channels.begin());
    Mix_HaltChannel(ch);
  } else {
    ch = FreeChannel();
  }
  // The mixer drops a channel's panning when it stops, so set it before every play.
  uint8_t left, right;
  PanGains(w.pan, left, right);
  Mix_SetPanning(ch, left, right);
  // Only a started channel is recorded; a loop of -1 repeats until halted.
  if (Mix_PlayChannel(ch, w.chunk, w.loop ? -1 : 0) >= 0) w.channels.push_back(ch);
}

void SdlWaveList::Stop(const std::string& name) {
  Wave& w = Find(name);
  Prune(w);
  for (int ch : w.channels) Mix_HaltChannel(ch);
  w.channels.clear();
}

void SdlWaveList::StopAll() {
  Mix_HaltChannel(-1);
  for (auto& [name, w] : waves_) w.channels.clear();
}

std::vector<int> SdlWaveList::PlayingCopies(const std::string& name) {
  Wave& w = Find(name);
  Prune(w);
  // This is a pruned copy of the list, oldest first.
  return w.channels;
}

// ---- SdlMusicLibrary ----

struct SdlMusicLibrary::Song {
  // An owned libxmp context, torn down as player, then module, then context.
  xmp_context ctx = nullptr;
  ~Song() {
    if (ctx != nullptr) {
      xmp_end_player(ctx);
      xmp_release_module(ctx);
      xmp_free_context(ctx);
    }
  }
};

SdlMusicLibrary::SdlMusicLibrary(int rate) : rate_(rate) {}

SdlMusicLibrary::~SdlMusicLibrary() {
  // Taking the lock waits for any render in progress before the songs are destroyed.
  std::lock_guard<std::mutex> lock(mutex_);
  playing_ = nullptr;
}

uint32_t SdlMusicLibrary::SongLoadFromFile(const std::string& path) {
  auto song = std::make_unique<Song>();
  song->ctx = LoadXmpModule(path, rate_);
  // A module libxmp cannot load gives handle 0, which no song gets, since handles start at 1 and
  // only grow.
  if (song->ctx == nullptr) return 0;
  xmp_set_player(song->ctx, XMP_PLAYER_VOLUME, kMusicVolume);
  const uint32_t handle = nextHandle_++;
  songs_[handle] = std::move(song);
  return handle;
}

void SdlMusicLibrary::SongPlay(uint32_t handle) {
  auto it = songs_.find(handle);
  // songs_ is read without the lock because only the game thread changes it; the lock guards what
  // the hook reads.
  if (it == songs_.end()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  playing_ = it->second.get();
  playingHandle_ = handle;
  order_ = 0;
}

void SdlMusicLibrary::SongFree(uint32_t handle) {
  auto it = songs_.find(handle);
  if (it == songs_.end()) return;
  {
    // The song is unhooked under the lock before it is erased, so the audio thread never renders a
    // freed context.
    std::lock_guard<std::mutex> lock(mutex_);
    if (playing_ == it->second.get()) {
      playing_ = nullptr;
      playingHandle_ = 0;
      order_ = 0;
    }
  }
  songs_.erase(it);  // the hook no longer sees it
}

int32_t SdlMusicLibrary::SongGetOrder(uint32_t handle) {
  // Only the playing handle reports its order; any other handle, and 0, give 0.
  return handle != 0 && handle == playingHandle_.load() ? order_.load() : 0;
}

void SdlMusicLibrary::Hook(void* self, uint8_t* stream, int len) {
  // The mixer calls a plain function with the pointer given at install, so this forwards to the
  // instance.
  static_cast<SdlMusicLibrary*>(self)->Mix(stream, len);
}

void SdlMusicLibrary::Mix(uint8_t* stream, int len) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (playing_ == nullptr) return;
  if (xmp_play_buffer(playing_->ctx, stream, len, 0) < 0) {
    playing_ = nullptr;
    return;
  }
  // Each 16-bit sample counts, both channels included, so len / 2 samples.
  ApplyHeadroom(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 2);
  xmp_frame_info fi;
  xmp_get_frame_info(playing_->ctx, &fi);
  // This is the order position the game polls through SongGetOrder.
  order_ = fi.pos;
}

// ---- SdlAudioOutput ----

SdlAudioOutput::SdlAudioOutput(int rate)
    : waves_(std::make_unique<SdlWaveList>()),
      music_(std::make_unique<SdlMusicLibrary>(rate)),
      limiter_(std::make_unique<SoftLimiter>(rate)) {}

// A frame is 2 channels of 2 bytes, so len / 4 frames; a 1024-frame buffer is 4096 bytes.
void SdlAudioOutput::PostMix(void* self, uint8_t* stream, int len) {
  // The whole mix (music and every channel) of one device buffer, signed 16-bit stereo.
  static_cast<SdlAudioOutput*>(self)->limiter_->Process(reinterpret_cast<int16_t*>(stream),
                                                        static_cast<size_t>(len) / 4);
}

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  // No changes allowed: libxmp renders signed 16-bit stereo at the rate it is given.
  if (Mix_OpenAudioDevice(kDeviceRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kFirstChannels);
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput(kDeviceRate));
  // Both hooks receive raw addresses, which hold still because the objects live behind unique_ptrs
  // until the destructor removes the hooks.
  Mix_HookMusic(&SdlMusicLibrary::Hook, out->music_.get());
  Mix_SetPostMix(&SdlAudioOutput::PostMix, out.get());
  return out;
}

SdlAudioOutput::~SdlAudioOutput() {
  // The hooks come off first, so the audio thread stops reaching music_ and limiter_ before they
  // go.
  Mix_HookMusic(nullptr, nullptr);
  Mix_SetPostMix(nullptr, nullptr);
  // Chunks and song contexts are freed while the mixer is still open.
  waves_.reset();
  music_.reset();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<AudioOutput> OpenSdlAudio() {
  std::string why;
  if (std::unique_ptr<SdlAudioOutput> out = SdlAudioOutput::Open(why)) return out;
  // The static flag makes the message appear once per process, however often sound is opened.
  static bool said = false;
  if (!said) {
    std::cerr << "Frothwick: no sound device (" << why << "); the game runs without sound.\n";
    said = true;
  }
  return std::make_unique<SilentAudioOutput>();
}

}  // namespace frothwick
