// The console's text attribute on an ANSI terminal. SetConsoleTextAttribute
// turns the attribute's foreground and background into SGR colours and writes
// them into standard output's own stream, so each sequence lands between the
// characters exactly in the order of the calls, whatever the buffering. That
// is why no flush is needed before an attribute change: the attribute travels
// in the same byte stream as the characters it colours.
//
// As on the platform, the call fails and writes nothing when standard output
// is not a terminal (a file, a pipe). Where it deliberately differs: a call
// that asks for the colours already in force writes nothing, and a change
// writes only the half (foreground or background) that changed; the terminal
// shows the same, from far fewer bytes. Bits above the background are ignored.
#include "text_attribute.h"

#include <windows.h>

#include <charconv>
#include <cstdio>
#include <iterator>

#include "console_state.h"

namespace posix_console {
namespace {

// Console colour bits are blue 1, green 2, red 4; ANSI's colour index has red
// 1, green 2, blue 4.
constexpr int kAnsiColorOfConsoleColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

unsigned Foreground(unsigned attribute) { return attribute & 0x0f; }
unsigned Background(unsigned attribute) { return (attribute >> 4) & 0x0f; }

// Intensity picks the bright codes (90-97, 100-107) over the normal ones.
int SgrCode(unsigned color, int normal_base, int bright_base)
{
    return ((color & 0x8) ? bright_base : normal_base) + kAnsiColorOfConsoleColor[color & 0x7];
}

} // namespace

std::string SgrForAttributeChange(std::optional<unsigned> previous, unsigned next)
{
    // Built in place rather than from strings: a picture changes colour tens
    // of thousands of times. ESC [, two codes of at most three digits, ; and m.
    char sequence[16] = {'\x1b', '['};
    char *const codes = sequence + 2;
    char *end = codes;
    auto add = [&](int code) {
        if (end != codes)
            *end++ = ';';
        end = std::to_chars(end, std::end(sequence), code).ptr;
    };
    if (!previous || Foreground(*previous) != Foreground(next))
        add(SgrCode(Foreground(next), 30, 90));
    if (!previous || Background(*previous) != Background(next))
        add(SgrCode(Background(next), 40, 100));
    if (end == codes)
        return {};
    *end++ = 'm';
    return std::string(sequence, end);
}

namespace {

// Out of line, so that the call that changes nothing stays a few instructions.
[[gnu::noinline]] void PutAttribute(ConsoleState &console, unsigned next)
{
    std::string sgr = SgrForAttributeChange(console.attribute, next);
    std::fwrite(sgr.data(), 1, sgr.size(), stdout);
    console.attribute = next;
}

} // namespace
} // namespace posix_console

HANDLE GetStdHandle(DWORD std_handle)
{
    if (std_handle != STD_OUTPUT_HANDLE)
        return INVALID_HANDLE_VALUE;
    return &posix_console::Console();
}

BOOL SetConsoleTextAttribute(HANDLE console_output, WORD attributes)
{
    auto &console = posix_console::Console();
    if (console_output != &console || !console.output_is_terminal)
        return FALSE;
    // The program sets the attribute before every cell and it seldom changes:
    // an unchanged one costs a comparison, not a sequence built and dropped.
    if (console.attribute != attributes)
        posix_console::PutAttribute(console, attributes);
    return TRUE;
}
