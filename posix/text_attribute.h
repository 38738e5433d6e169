#pragma once

#include <optional>
#include <string>

namespace posix_console {

// The escape sequence that takes a terminal showing the console attribute
// `previous` (none: unknown) to `next`; empty when the colours are the same.
std::string SgrForAttributeChange(std::optional<unsigned> previous, unsigned next);

} // namespace posix_console
