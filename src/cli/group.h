#pragma once
// Handlers of group commands that double as the short form of their `show` command.
#include <functional>
#include <string>

#include "cmd/command.h"

namespace vorl::cli {

/// With exactly one argument runs `show` with it; without arguments prints the help.
cmd::Handler showOrHelp(std::function<void(cmd::Command&, const std::string&)> show);

}  // namespace vorl::cli
