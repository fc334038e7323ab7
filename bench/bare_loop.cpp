// The yardstick of the real-window comparison: the least an SDL2 program must do to show an
// 800x600 picture every 30 ms. It opens a window like the game's, makes the same kind of renderer,
// and then presents one 800x600 texture on a 30 ms deadline, sleeping in between and reading every
// event. With FROTHWICK_PRESENT_LOG set it writes one line per present (wall-clock nanoseconds),
// like the game does, so both are timed the same way.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

int64_t WallNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "bare-loop: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("bare loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    std::fprintf(stderr, "bare-loop: %s\n", SDL_GetError());
    return 1;
  }
  const char* software = std::getenv("FROTHWICK_SOFTWARE_RENDERER");
  SDL_Renderer* renderer = nullptr;
  if (software == nullptr || software[0] != '1')
    renderer = SDL_CreateRenderer(
        window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr)
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr) {
    std::fprintf(stderr, "bare-loop: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RenderSetLogicalSize(renderer, 800, 600);
  // A picture with some structure, so nothing can take a shortcut for a flat colour.
  std::vector<uint32_t> pixels(800 * 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      pixels[static_cast<size_t>(y * 800 + x)] =
          0xFF000000u | static_cast<uint32_t>((x * 255 / 799) << 16) |
          static_cast<uint32_t>((y * 255 / 599) << 8) | static_cast<uint32_t>(((x ^ y) & 0xFF));
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 800, 600);
  SDL_UpdateTexture(texture, nullptr, pixels.data(), 800 * 4);
  pixels.clear();
  pixels.shrink_to_fit();

  FILE* log = nullptr;
  if (const char* path = std::getenv("FROTHWICK_PRESENT_LOG"); path != nullptr && path[0] != 0)
    log = std::fopen(path, "w");

  SDL_ShowWindow(window);
  Uint64 deadline = SDL_GetTicks64();
  bool running = true;
  while (running) {
    const Uint64 now = SDL_GetTicks64();
    if (now >= deadline) {
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      if (log != nullptr) {
        std::fprintf(log, "%lld\n", static_cast<long long>(WallNs()));
        std::fflush(log);
      }
      deadline += 30;
      if (deadline <= now) deadline = now + 30;  // after a stall: restart from now
      continue;
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(deadline - now)) != 0) {
      do {
        if (e.type == SDL_QUIT) running = false;
      } while (SDL_PollEvent(&e) != 0);
    }
  }
  if (log != nullptr) std::fclose(log);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
