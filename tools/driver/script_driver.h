// The scripted driver: runs the game headless on a virtual clock and reads commands, one per line.
// Subsystems add their own commands and their own parts of the `dump` object by registering them
// from their own source files in this folder (see CommandRegistrar and DumpRegistrar).
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"

namespace frothwick {

// A script error: the driver stops with a message naming the line and exit code 2.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& what) : std::runtime_error(what) {}
};

class ScriptDriver;
using CommandFn = std::function<void(ScriptDriver&, const std::vector<std::string>& args)>;
using DumpFn = std::function<void(ScriptDriver&, nlohmann::json& dump)>;

// Registers a command by name (static object in a driver source file).
struct CommandRegistrar {
  CommandRegistrar(const std::string& name, CommandFn fn);
};
// Registers a contribution to `dump` (static object in a driver source file).
struct DumpRegistrar {
  explicit DumpRegistrar(DumpFn fn);
};

// Parses an integer argument or raises ScriptError naming it.
long long ArgInt(const std::vector<std::string>& args, size_t i, const char* what);

}  // namespace frothwick
