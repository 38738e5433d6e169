// pane_colors: reads what `tmux capture-pane -p -e` prints and writes, for
// each line of the pane, one character per cell: the console attribute its
// colours stand for, as a hex digit, the way the colour picture's data file
// gives them. A cell in the terminal's default foreground is written as '-',
// and one with a background colour, or a colour outside the sixteen, as '?':
// neither can be a cell of the picture.
//
// tmux writes a colour change only where it happens, also across line ends,
// so the colour in force is carried from cell to cell through the whole text.
#include <cstdio>
#include <string>

namespace {

enum : int { kDefault = -1, kOther = -2 };

// A terminal's colour index (bit 0 red, bit 2 blue) as a console attribute
// (bit 0 blue, bit 2 red).
int ConsoleColor(int terminal_color)
{
    return (terminal_color & 2) | (terminal_color & 1) << 2 | (terminal_color & 4) >> 2;
}

struct Colors {
    int foreground = kDefault;
    int background = kDefault;
};

// Applies the parameters of one SGR sequence (ESC [ parameters m).
void ApplySgr(const std::string &parameters, Colors &colors)
{
    std::size_t start = 0;
    while (start <= parameters.size()) {
        std::size_t end = parameters.find(';', start);
        if (end == std::string::npos)
            end = parameters.size();
        int p = end > start ? std::stoi(parameters.substr(start, end - start)) : 0;
        if (p == 0)
            colors = Colors{};
        else if (p >= 30 && p <= 37)
            colors.foreground = ConsoleColor(p - 30);
        else if (p >= 90 && p <= 97)
            colors.foreground = 8 + ConsoleColor(p - 90);
        else if (p == 39)
            colors.foreground = kDefault;
        else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107))
            colors.background = kOther;
        else if (p == 49)
            colors.background = kDefault;
        else if (p == 38 || p == 48) {
            // 256-colour or direct colour: the rest of the sequence belongs to it.
            (p == 38 ? colors.foreground : colors.background) = kOther;
            return;
        }
        start = end + 1;
    }
}

char CellDigit(const Colors &colors)
{
    if (colors.background != kDefault || colors.foreground == kOther)
        return '?';
    if (colors.foreground == kDefault)
        return '-';
    return "0123456789abcdef"[colors.foreground];
}

} // namespace

int main()
{
    Colors colors;
    std::string out;
    for (int c; (c = std::getchar()) != EOF;) {
        if (c == '\x1b') {
            if (std::getchar() != '[')
                continue;
            std::string parameters;
            int final_byte;
            while ((final_byte = std::getchar()) != EOF && final_byte >= 0x20 && final_byte < 0x40)
                parameters += static_cast<char>(final_byte);
            if (final_byte == 'm')
                ApplySgr(parameters, colors);
        } else if (c == '\n') {
            out += '\n';
        } else if ((c & 0xc0) != 0x80) { // one cell per character, not per UTF-8 byte
            out += CellDigit(colors);
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
