#pragma once

#include <optional>
#include <string>

namespace posix_console {

// The terminal request that does what the platform's "mode con cols=C lines=L"
// does to its console, or none when the command line is not such a command.
std::optional<std::string> ResizeRequestFor(const char *command_line);

} // namespace posix_console
