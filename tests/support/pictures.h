// The pictures as their data files give them, read independently of the
// build's generators, and the bytes the programs must write for them.
#pragma once

#include <string>
#include <vector>

namespace test_support {

using Rows = std::vector<std::string>;

Rows ReadRows(const std::string &path);
Rows ShadePictureRows();
Rows ColorPictureRows(); // one hex digit per cell: its console attribute
// The two-level picture: levels 0-12 are "0", 13-24 are "1".
Rows MonoRowsOf(const Rows &shade_rows);
// Rows of text, each followed by CR LF: standard output in text mode.
std::string TextModeLines(const Rows &rows);

} // namespace test_support
