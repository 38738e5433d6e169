/*
 * Replays a byte stream onto a blank grid of cells, recording the character and colour attribute
 * of each one written. DecodeTerminalStream walks the bytes once; colour sequences go through
 * Parameters into a Colours state that stays in force until the next change. The first byte or
 * sequence outside the accepted set stops decoding, and the result then holds what was read so far
 * plus a message with the position.
 */
#include "terminal_stream.h"

#include <cstdio>

namespace test_support {
namespace {

// ANSI colour index (red 1, green 2, blue 4) to console colour bits (blue 1,
// green 2, red 4).
int ConsoleColor(int ansi)
{
    // Swaps bits 0 and 2 and keeps green: ANSI 3 (red and green) becomes 4 | 2 = 6.
    return ((ansi & 1) ? 4 : 0) | (ansi & 2) | ((ansi & 4) ? 1 : 0);
}

// An empty value means the terminal's own default colour, which has no console number.
struct Colours {
    std::optional<int> foreground, background;

    // Applies the codes of one SGR sequence; false at a code it does not know.
    bool Apply(const std::vector<int> &codes)
    {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            int code = codes[i];
            // -1 is how Parameters marks an omitted number, which SGR reads as 0, a reset.
            if (code == 0 || code == -1)
                foreground = background = std::nullopt;
            else if (code == 39)
                foreground = std::nullopt;
            else if (code == 49)
                background = std::nullopt;
            else if (code >= 30 && code <= 37)
                foreground = ConsoleColor(code - 30);
            else if (code >= 90 && code <= 97)
                foreground = 8 | ConsoleColor(code - 90);
            else if (code >= 40 && code <= 47)
                background = ConsoleColor(code - 40);
            else if (code >= 100 && code <= 107)
                background = 8 | ConsoleColor(code - 100);
            else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5 &&
                     codes[i + 2] >= 0 && codes[i + 2] < 16) {
                // One of the 16 colours by number: 0-7 normal, 8-15 bright.
                int n = codes[i + 2];
                (code == 38 ? foreground : background) = (n & 8) | ConsoleColor(n & 7);
                // Skips the two codes just used. For 38;5;9, n is 9 and the foreground becomes 8 |
                // 4 = 12.
                i += 2;
            } else
                return false;
        }
        return true;
    }
    std::optional<int> Attribute() const
    {
        // Both colours must have been set explicitly; a default background is not taken for black.
        // Foreground 7 on background 1 gives 7 + 16 = 23.
        if (!foreground || !background)
            return std::nullopt;
        return *foreground | *background << 4;
    }
};

// Expects only digits and semicolons, which the caller has checked. Empty text gives a single -1,
// and "1;;5" gives 1, -1, 5.
std::vector<int> Parameters(const std::string &text)
{
    std::vector<int> values;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(';', start);
        std::string part = text.substr(start, end - start);
        values.push_back(part.empty() ? -1 : std::stoi(part));
        if (end == std::string::npos)
            return values;
        start = end + 1;
    }
}

} // namespace

DecodedStream DecodeTerminalStream(const std::string &bytes, int columns, int rows)
{
    DecodedStream decoded;
    decoded.characters.assign(rows, std::string(columns, '\0'));
    decoded.attributes.assign(rows, std::string(columns, '.'));
    Colours colours;
    int row = 0, column = 0;
    bool text_seen = false;
    auto fail = [&](std::size_t at, const std::string &what) {
        char where[64];
        std::snprintf(where, sizeof where, " at byte %zu (row %d, column %d)", at, row, column);
        decoded.not_understood = what + where;
        return decoded;
    };

    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\x1b') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '[')
                return fail(i, "an escape that is not a control sequence");
            // Finds the nearest 'm' or 't', then requires that nothing but digits and semicolons
            // precede it. In "ESC[2J" followed by text with an 'm', the 'J' is met first and the
            // sequence is refused.
            std::size_t final = bytes.find_first_of("mt", i + 2);
            if (final == std::string::npos ||
                bytes.find_first_not_of("0123456789;", i + 2) != final)
                return fail(i, "a control sequence other than SGR or a window request");
            std::string parameters = bytes.substr(i + 2, final - i - 2);
            if (bytes[final] == 't') {
                if (parameters.rfind("8;", 0) != 0)
                    return fail(i, "a window operation other than resize");
                decoded.window_requests.push_back(parameters.substr(2));
                // Overwritten by each request, so it speaks for the last one.
                decoded.window_request_before_text = !text_seen;
            } else {
                if (!colours.Apply(Parameters(parameters)))
                    return fail(i, "SGR \"" + parameters + "\"");
                ++decoded.colour_sequences;
            }
            // The loop's own increment then steps past the final letter.
            i = final;
        } else if (byte == '\r') {
            column = 0;
        } else if (byte == '\n') {
            // A line feed keeps the column; only CR returns it to 0.
            if (++row >= rows)
                return fail(i, "a line feed past the bottom of the screen");
        } else if (byte >= 0x20 && byte < 0x7f) {
            // There is no wrapping: column may equal columns after a full row, and only a further
            // character fails.
            if (column >= columns)
                return fail(i, "a character past the right edge");
            std::optional<int> attribute = colours.Attribute();
            if (!text_seen)
                decoded.attribute_of_first_character = attribute;
            text_seen = true;
            decoded.characters[row][column] = static_cast<char>(byte);
            // Values of 16 and up have a background other than black and no single hex digit.
            decoded.attributes[row][column] =
                attribute && *attribute < 16 ? "0123456789abcdef"[*attribute] : '?';
            ++column;
        } else {
            return fail(i, "control byte " + std::to_string(byte));
        }
    }
    decoded.final_attribute = colours.Attribute();
    return decoded;
}

} // namespace test_support
