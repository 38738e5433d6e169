// color_picture in a real terminal emulator: tmux draws what the program
// sends, and its screen, read back with colours, must be the picture.
#include <gtest/gtest.h>

#include "support/pictures.h"
#include "support/terminal_stream.h"
#include "support/tmux_session.h"
#include "support/tools.h"

using namespace test_support;

namespace {

// capture-pane ends lines with a bare line feed.
std::string WithCarriageReturns(const std::string &lines)
{
    std::string text;
    for (char c : lines) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

TEST(ColorPictureInTmux, ShowsThePictureAndEndsOnAKey)
{
    REQUIRE_TOOL(TMUX_PROGRAM, "tmux");
    TmuxSession tmux(TMUX_PROGRAM, "ulimit -s 2048 && '" COLOR_PICTURE "'", 751, 502);

    const std::string last_row = std::string(750, 'E');
    DecodedStream screen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        screen = DecodeTerminalStream(WithCarriageReturns(tmux.Capture(0, 500)), 751, 502);
        ASSERT_EQ(screen.not_understood, "");
    } while (screen.characters[500].compare(0, 750, last_row) != 0 &&
             std::chrono::steady_clock::now() < deadline);

    Rows expected = ColorPictureRows();
    for (int r = 0; r < 501; ++r) {
        EXPECT_EQ(screen.characters[r].substr(0, 750), last_row) << "row " << r;
        EXPECT_EQ(screen.attributes[r].substr(0, 750), expected[r]) << "row " << r;
    }

    EXPECT_EQ(tmux.ExitStatus(milliseconds(300)), std::nullopt) << "ended without a key";
    tmux.SendKeys("Enter");
    EXPECT_EQ(tmux.ExitStatus(milliseconds(10000)), 0);
}

} // namespace
