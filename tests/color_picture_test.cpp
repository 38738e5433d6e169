// color_picture, run as a user would run it: with standard output in a file,
// and inside a terminal of the console's size, whose byte stream is decoded
// cell by cell.
#include <gtest/gtest.h>

#include <cctype>

#include "color_figures.h"
#include "support/child_process.h"
#include "support/pictures.h"
#include "support/terminal_stream.h"

using namespace test_support;
using std::chrono::milliseconds;

namespace {

// The grids take 1.9 MB of the stack; the program must fit in 2 MiB.
constexpr rlim_t kStackLimit = 2 * 1024 * 1024;

const ChildOptions kColorPicture{{COLOR_PICTURE}, kStackLimit};

// Runs of equal attributes with the rows read as one stream.
std::size_t StreamRuns(const Rows &attributes)
{
    std::string stream;
    for (const std::string &row : attributes)
        stream += row;
    std::size_t runs = 0;
    for (std::size_t i = 0; i < stream.size(); ++i)
        runs += i == 0 || stream[i] != stream[i - 1];
    return runs;
}

TEST(ColorPicture, WritesOnlyTheLettersToAFile)
{
    DetachedResult run = RunDetached(kColorPicture);
    EXPECT_TRUE(run.ending.ExitedWith(0)) << Describe(run.ending);
    EXPECT_EQ(run.errors, "");
    ASSERT_EQ(run.output.size(), 376752u);
    EXPECT_EQ(run.output, TextModeLines(Rows(501, std::string(750, 'E'))));
}

TEST(ColorPicture, ShowsEveryCellInItsAttributeOnATerminal)
{
    PtyRun program(kColorPicture, 751, 502);
    ASSERT_TRUE(program.ReadLines(501, milliseconds(20000)));
    ASSERT_TRUE(program.WaitForSettings([](const termios &now) { return !(now.c_lflag & ECHO); },
                                        milliseconds(5000)));
    EXPECT_TRUE(program.Running());
    program.Type("k");
    Ending ending = program.WaitForEnd(milliseconds(5000));
    EXPECT_TRUE(ending.ExitedWith(0)) << Describe(ending);
    EXPECT_TRUE(SameSettings(program.Settings(), program.SettingsAtStart()));

    DecodedStream screen = DecodeTerminalStream(program.output(), 751, 502);
    ASSERT_EQ(screen.not_understood, "");
    EXPECT_EQ(screen.window_requests, std::vector<std::string>{"502;751"});
    EXPECT_TRUE(screen.window_request_before_text);
    EXPECT_EQ(screen.attribute_of_first_character, 9);
    EXPECT_EQ(screen.final_attribute, 14);

    Rows expected = ColorPictureRows();
    for (int r = 0; r < 501; ++r) {
        EXPECT_EQ(screen.characters[r], std::string(750, 'E') + '\0') << "row " << r;
        EXPECT_EQ(screen.attributes[r], expected[r] + '.') << "row " << r;
    }
    EXPECT_EQ(screen.characters[501], std::string(751, '\0'));
    // One colour sequence per change of colour, none for a cell that keeps it.
    EXPECT_EQ(screen.colour_sequences, StreamRuns(expected));

    // What the terminal shows has every figure of the picture.
    color_figures::AttributeGrid shown(501, std::vector<int>(750));
    for (int r = 0; r < 501; ++r)
        for (int c = 0; c < 750; ++c)
            shown[r][c] = std::isxdigit(static_cast<unsigned char>(screen.attributes[r][c]))
                              ? std::stoi(std::string(1, screen.attributes[r][c]), nullptr, 16)
                              : 0;
    for (const color_figures::FigureMismatch &figure : color_figures::CheckFigures(shown))
        ADD_FAILURE() << figure.name << ": expected " << figure.expected << ", shown "
                      << figure.actual;
}

} // namespace
