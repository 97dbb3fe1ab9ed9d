// The message for an option that no command takes: it names the option and the nearest one
// the command does take, so that a typo is not reported as some other problem.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace cli {

// After a parse of `root` that stopped on arguments nothing took: "draw: unknown option
// --profil; did you mean --profile?" (or what else helps), when one of them is an option.
std::optional<std::string> unknownOptionMessage(const CLI::App& root);

}  // namespace cli
