// The pictures as their data files give them, read independently of the
// build's generators, and the bytes the programs must write for them.
#pragma once

#include <string>
#include <vector>

namespace test_support {

using Rows = std::vector<std::string>;

// Rows 0 and 57 of both character pictures, as they must stand.
inline const std::string kShadeRow0 =
    "77778999aadeeffffedddddddddddccccbbcddddeffgfeeeeeeeeddddeeeefgggggggfffeeeeddccccbcbbbbcccccbbaaa99988777777666666666788766666666777777777779abbbbbbbbbbbccdddeeeffhh";
inline const std::string kShadeRow57 =
    "22223345688699888888449ab9ba8ab96554444355445567bca8766777accbfdej731213jlmnnmklllllllllnonmlj414746hiefdada7788998aac9878878a6744443432343233342323232330322322232121";
inline const std::string kMonoRow0 =
    "0000000000111111111111111111100000001111111111111111111111111111111111111111110000000000000000000000000000000000000000000000000000000000000000000000000000001111111111";
inline const std::string kMonoRow57 =
    "0000000000000000000000000000000000000000000000000000000000000011110000001111111111111111111111000000111110100000000000000000000000000000000000000000000000000000000000";

Rows ReadRows(const std::string &path);
Rows ShadePictureRows();
Rows ColorPictureRows(); // one hex digit per cell: its console attribute
// The two-level picture: levels 0-12 are "0", 13-24 are "1".
Rows MonoRowsOf(const Rows &shade_rows);
// Rows of text, each followed by CR LF: standard output in text mode.
std::string TextModeLines(const Rows &rows);

} // namespace test_support
