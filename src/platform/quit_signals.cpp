#include "platform/quit_signals.h"

#include <csignal>
#include <initializer_list>

namespace frothwick {

namespace {

volatile std::sig_atomic_t pendingSignal = 0;
bool installed = false;

extern "C" void NoteQuitSignal(int sig) {
  pendingSignal = sig;
}

}  // namespace

void InstallQuitSignalHandlers() {
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = NoteQuitSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and writes carry on; the handler is used once, so a second signal of the
  // same kind takes its default course.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

int PendingQuitSignal() {
  return pendingSignal;
}

}  // namespace frothwick
