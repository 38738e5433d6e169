// A decoder of what a terminal receives from the colour program, written
// apart from the stand-in layer so that it checks the layer rather than
// repeating it: SGR colours, the window-size request, CR, LF and printable
// characters. Anything else is reported as not understood.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct DecodedStream {
    // Per screen row: the characters, and each cell's console attribute as a
    // hex digit ('.' where nothing was written, '?' for no colour or a
    // background other than black).
    std::vector<std::string> characters;
    std::vector<std::string> attributes;

    std::vector<std::string> window_requests; // CSI 8;lines;cols t, as "lines;cols"
    bool window_request_before_text = false;
    std::size_t colour_sequences = 0;
    std::optional<int> attribute_of_first_character;
    std::optional<int> final_attribute;
    std::string not_understood; // the first thing the decoder could not read
};

DecodedStream DecodeTerminalStream(const std::string &bytes, int columns, int rows);

} // namespace test_support
