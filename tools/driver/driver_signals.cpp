// Termination signals in the scripted driver:
//
//   signal TERM|INT|HUP   installs the game's handlers and sends the signal to the driver itself;
//                         the game acts on it when the clock next moves (`advance`, `frames`)
#include <csignal>
#include <map>
#include <string>

#include "platform/quit_signals.h"
#include "script_driver.h"

namespace frothwick {

namespace {

const CommandRegistrar kSignal("signal",
                               [](ScriptDriver& driver, const std::vector<std::string>& args) {
                                 static const std::map<std::string, int> kSignals = {
                                     {"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}};
                                 if (!driver.Started())
                                   throw ScriptError("\"signal\" needs `start` first");
                                 if (args.size() != 2 || kSignals.count(args[1]) == 0)
                                   throw ScriptError("usage: signal TERM|INT|HUP");
                                 InstallQuitSignalHandlers();
                                 std::raise(kSignals.at(args[1]));
                               });

}  // namespace

}  // namespace frothwick
