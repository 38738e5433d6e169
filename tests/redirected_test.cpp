// Each program started from a terminal with its standard input and output
// redirected, as in `program < /dev/null > picture.txt`: the file gets the
// picture's bytes and nothing else, the terminal gets the size request and
// nothing else, and the key is still read from the terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/child_process.h"
#include "support/pictures.h"

using namespace test_support;
using std::chrono::milliseconds;

namespace {

TEST(Redirected, FileGetsThePictureAndTheTerminalTheRequest)
{
    const struct {
        const char *program;
        unsigned short columns, rows;
        std::string picture;
    } cases[] = {
        {SHADE_PICTURE, 167, 67, TextModeLines(ShadePictureRows())},
        {MONO_PICTURE, 167, 67, TextModeLines(MonoRowsOf(ShadePictureRows()))},
        {COLOR_PICTURE, 751, 502, TextModeLines(Rows(501, std::string(750, 'E')))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        const std::string file = testing::TempDir() + "redirected_output";
        ChildOptions options({c.program}, 2 * 1024 * 1024);
        options.input_from_null = true;
        options.output_file = file;
        PtyRun program(options, c.columns, c.rows);
        ASSERT_TRUE(program.WaitForSettings([](const termios &now) { return !(now.c_lflag & ECHO); },
                                            milliseconds(10000)));
        program.Type("x");
        Ending ending = program.WaitForEnd(milliseconds(5000));
        EXPECT_TRUE(ending.ExitedWith(0)) << Describe(ending);

        const std::string request = "\x1b[8;" + std::to_string(c.rows) + ";" +
                                    std::to_string(c.columns) + "t";
        EXPECT_EQ(program.output(), request);
        std::ostringstream written;
        written << std::ifstream(file, std::ios::binary).rdbuf();
        EXPECT_EQ(written.str(), c.picture);
        std::remove(file.c_str());
    }
}

} // namespace
