// Requests from outside to end the game: SIGTERM (a logout, `kill`), SIGINT (Ctrl+C) and SIGHUP (a
// closed terminal or session). The handler only notes the request; the message loop sees it at its
// next wake-up, saves the settings and leaves. A second signal of the same kind ends the process at
// once, for a game that no longer answers.
#pragma once

namespace frothwick {

// Installs the handlers (once; later calls do nothing).
void InstallQuitSignalHandlers();
// The signal number of a request not yet handled, or 0.
int PendingQuitSignal();

}  // namespace frothwick
