// The stand-in layer's translations, byte for byte.
#include <gtest/gtest.h>

#include "console_size.h"
#include "text_attribute.h"

using posix_console::ResizeRequestFor;
using posix_console::SgrForAttributeChange;

namespace {

TEST(TextAttribute, SgrSequences)
{
    const struct {
        std::optional<unsigned> previous;
        unsigned next;
        const char *sgr;
    } cases[] = {
        // First attribute: foreground and background, so the picture stands
        // on black whatever the terminal's own colours.
        {std::nullopt, 0x09, "\x1b[94;40m"}, // bright blue
        {std::nullopt, 0x0e, "\x1b[93;40m"}, // bright yellow
        {std::nullopt, 0x08, "\x1b[90;40m"}, // dark grey
        {std::nullopt, 0x0f, "\x1b[97;40m"},
        {std::nullopt, 0x07, "\x1b[37;40m"}, // no intensity: normal codes
        {std::nullopt, 0x01, "\x1b[34;40m"},
        {std::nullopt, 0x04, "\x1b[31;40m"},
        {std::nullopt, 0x06, "\x1b[33;40m"},
        {std::nullopt, 0x1e, "\x1b[93;44m"}, // blue background
        {std::nullopt, 0xc0, "\x1b[30;101m"}, // bright red background
        // Later: only the half that changed, nothing when neither did.
        {0x09, 0x0a, "\x1b[92m"},
        {0x0b, 0x0d, "\x1b[95m"},
        {0x0c, 0x0c, ""},
        {0x09, 0x19, "\x1b[44m"},
        {0x1f, 0x0e, "\x1b[93;40m"},
        {0x09, 0x4009, ""}, // bits above the background do not show
    };
    for (const auto &c : cases)
        EXPECT_EQ(SgrForAttributeChange(c.previous, c.next), c.sgr)
            << std::hex << "0x" << c.next << " after "
            << (c.previous ? std::to_string(*c.previous) : "nothing");
}

TEST(ConsoleSize, ModeCommandBecomesAWindowSizeRequest)
{
    const struct {
        const char *command_line;
        std::optional<std::string> request;
    } cases[] = {
        {"mode con cols=167 lines=67", "\x1b[8;67;167t"},
        {"mode con cols=751 lines=502", "\x1b[8;502;751t"},
        {"MODE CON: LINES=30 COLS=100", "\x1b[8;30;100t"},
        {"  mode  con  cols=80  ", "\x1b[8;;80t"}, // a size not given stays
        {"mode con lines=25", "\x1b[8;25;t"},
        // Not the console size command: for the ordinary system().
        {"mode con", std::nullopt},
        {"mode com1 cols=80", std::nullopt},
        {"mode con cols=0 lines=25", std::nullopt},
        {"mode con cols=80x lines=25", std::nullopt},
        {"mode con cols=80 cols=90", std::nullopt},
        {"mode con cols=80; rm -rf x", std::nullopt},
        {"echo mode con cols=80", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResizeRequestFor(c.command_line), c.request)
            << (c.command_line ? c.command_line : "(null)");
}

} // namespace
