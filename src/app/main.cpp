// Program entry of the real game: a window on the desktop, sound through the sound card, the frame
// loop on the steady clock.
#include <chrono>
#include <filesystem>
#include <iostream>

#include "app/events.h"
#include "app/frame_loop.h"
#include "app/main_form.h"
#include "app/program.h"
#include "app/scenes.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/heap.h"
#include "platform/http_client.h"
#include "platform/quit_signals.h"
#include "platform/random.h"
#include "platform/sdl_platform.h"
#include "platform/sdl_shell.h"

using namespace frothwick;

namespace {

class MessageBoxReporter final : public ErrorReporter {
 public:
  void Report(const std::string& message) override { SdlPlatform::ShowError(message); }
};

}  // namespace

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  IgnoreFileSizeLimitSignal();
  InstallQuitSignalHandlers();
  const GameFolders folders = FindGameFolders(SdlPlatform::ExecutableDir());
  // The splash is decoded on another thread while the window and its renderer are made; the rest
  // of the archive waits until the splash is on screen, so that the window has the processors to
  // itself until then.
  auto pictures =
      std::make_unique<PictureLoad>((std::filesystem::path(folders.data) / "Graphic.dxg").string(),
                                    std::vector<std::string>{kSplashPicture}, true);
  PictureLoad& firstPictures = *pictures;
  SdlPlatform sdl;
  std::string why;
  if (!sdl.OpenWindow(folders.data, why)) {
    SdlPlatform::ShowError("The game window cannot be opened: " + why);
    return 1;
  }
  sdl.PrepareFirstPicture();
  if (const Picture* splash = firstPictures.WaitFor(kSplashPicture)) sdl.ShowFirstPicture(*splash);
  ReturnLargeBlocksWhenFreed();
  firstPictures.GoOn();
  sdl.FinishOpening();
  SteadyClock clock;
  Pcg32 random;
  MessageBoxReporter errors;
  std::unique_ptr<AudioOutput> audio = OpenAudioOutput();
  DirectionInput& input = sdl.Input();
  Services services{clock, random,         sdl.Surface(),  sdl.MainWindow(),
                    input, audio->Waves(), audio->Music(), errors};
  services.dataDir = folders.data;
  services.musicDir = folders.music;
  const std::unique_ptr<HttpClient> http = MakeHttpClient();
  SdlShell shell(sdl.NativeWindow());
  services.http = http.get();
  services.shell = &shell;
  services.seed =
      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());

  TMainForm form(services);
  form.ImageList.Adopt(std::move(pictures));
  if (!StartGame(
          form, [&] { sdl.ShowWindow(); }, why)) {
    SdlPlatform::ShowError(why);
    return 1;
  }

  // Start-up freed much (decoded pictures and sounds): give it back.
  GiveBackFreeMemory();

  // The message loop: sleep until the next event or tick is due, never spin.
  bool endedBySignal = false;
  while (!form.Terminated()) {
    if (PendingQuitSignal() != 0) {
      EndOnQuitRequest(form);
      endedBySignal = true;
      break;
    }
    const auto due = NextTickDue(form);
    const int64_t now = clock.NowMs();
    const int timeout = due ? static_cast<int>(std::clamp<int64_t>(*due - now, 0, 1000)) : 1000;
    // Messages first: a frame only ticks when none is waiting.
    PlatformEvent e;
    if (sdl.WaitEvent(timeout, e)) {
      do {
        DispatchEvent(form, e);
      } while (!form.Terminated() && sdl.WaitEvent(0, e));
    }
    while (!form.Terminated() && RunOneDueTick(form)) {
    }
  }
  // A logout or Ctrl+C ends the game without opening a browser.
  if (!endedBySignal) ExitLink(form);
  return 0;
}
