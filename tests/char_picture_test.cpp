// mono_picture and shade_picture, run as a user would run them: with standard
// output in a file, and inside a terminal.
#include <gtest/gtest.h>

#include <csignal>

#include "support/child_process.h"
#include "support/pictures.h"

using namespace test_support;
using std::chrono::milliseconds;

namespace {

// Window size request of 67 rows and 167 columns, one more each way than the 66 lines of 166
// characters. It is 11 bytes long, which counts in the total size checked below.
const std::string kResizeRequest = "\x1b[8;67;167t";

// One program and what it must print. rows drives the whole-output comparison; row0 and row57 are
// separate constants, so a mistake in deriving rows, for instance in MonoRowsOf, still shows up.
struct Program {
    const char *path;
    Rows rows;
    std::string row0, row57, alphabet;
};

std::vector<Program> Programs()
{
    Rows shade = ShadePictureRows();
    return {{SHADE_PICTURE, shade, kShadeRow0, kShadeRow57, "0123456789abcdefghijklmno"},
            {MONO_PICTURE, MonoRowsOf(shade), kMonoRow0, kMonoRow57, "01"}};
}

// Splits at each carriage return and line feed pair and leaves the pair out. Text after the last
// pair is dropped, and a lone line feed stays inside its line, where the length and alphabet
// checks then catch it.
Rows LinesOf(const std::string &text)
{
    Rows lines;
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Each program runs once bare and once with three arguments. Both runs must give the same bytes,
// so arguments must not influence the picture.
TEST(CharPicture, WritesExactlyItsPictureToAFile)
{
    for (const Program &program : Programs()) {
        for (const std::vector<std::string> &arguments :
             std::vector<std::vector<std::string>>{{}, {"x", "--help", "cols=1 lines=1"}}) {
            ChildOptions options{{program.path}, std::nullopt};
            options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
            SCOPED_TRACE(std::string(program.path) + " with " + std::to_string(arguments.size()) +
                         " arguments");

            DetachedResult run = RunDetached(options);
            EXPECT_TRUE(run.ending.ExitedWith(0)) << Describe(run.ending);
            EXPECT_EQ(run.errors, "");
            // 66 lines of 166 characters plus two line-end bytes: 66 x 168 = 11088. A wrong size
            // stops the test before the long comparison.
            ASSERT_EQ(run.output.size(), 11088u);
            EXPECT_EQ(run.output, TextModeLines(program.rows));

            Rows lines = LinesOf(run.output);
            ASSERT_EQ(lines.size(), 66u);
            EXPECT_EQ(lines[0], program.row0);
            EXPECT_EQ(lines[57], program.row57);
            for (const std::string &line : lines) {
                EXPECT_EQ(line.size(), 166u);
                EXPECT_EQ(line.find_first_not_of(program.alphabet), std::string::npos) << line;
            }
        }
    }
}

// Compares the two programs' real output with each other, so they must agree on the picture
// whatever the expected rows say.
TEST(CharPicture, MonoIsShadeCutAtTheMiddleLevel)
{
    DetachedResult shade = RunDetached({{SHADE_PICTURE}, std::nullopt});
    DetachedResult mono = RunDetached({{MONO_PICTURE}, std::nullopt});
    EXPECT_EQ(LinesOf(mono.output), MonoRowsOf(LinesOf(shade.output)));
}

// Inside a terminal of the console's size, with the picture drawn and the
// program waiting for its key.
class WaitingCharPicture : public ::testing::Test {
protected:
    // Waits in two steps: first for the whole picture, then for echo to go off, which shows that
    // the program has begun waiting for its key. The looping tests below call this again to start
    // a fresh program.
    void SetUp() override
    {
        program_ = std::make_unique<PtyRun>(ChildOptions{{SHADE_PICTURE}, std::nullopt}, 167, 67);
        before_ = program_->SettingsAtStart();
        std::string picture = TextModeLines(ShadePictureRows());
        ASSERT_TRUE(program_->ReadUntilEndsWith(picture, milliseconds(10000)))
            << program_->output().size() << " bytes arrived";
        // The resize request is the first thing the terminal receives, and
        // nothing but the picture follows it.
        ASSERT_EQ(program_->output(), kResizeRequest + picture);
        ASSERT_TRUE(program_->WaitForSettings(
            [](const termios &now) { return !(now.c_lflag & ECHO); }, milliseconds(5000)))
            << "echo stays on while the program waits";
    }

    // Null after a loop has finished with one program, which is the sign to call SetUp for the
    // next round.
    std::unique_ptr<PtyRun> program_;
    termios before_{};
};

// Reads on for 300 ms without typing. The size must stay at 11 + 11088 = 11099 bytes, so nothing
// more is printed during the wait.
TEST_F(WaitingCharPicture, WaitsForAKey)
{
    program_->ReadFor(milliseconds(300));
    EXPECT_TRUE(program_->Running());
    EXPECT_EQ(program_->output().size(), kResizeRequest.size() + 11088);
}

TEST_F(WaitingCharPicture, AnyKeyEndsItAndLeavesTheTerminalAsItWas)
{
    struct Key {
        const char *name;
        std::string bytes;
    };
    const Key keys[] = {
        {"letter", "x"},         {"Enter", "\r"},        {"Escape", "\x1b"},
        {"Ctrl-C", "\x03"},      {"Ctrl-Z", "\x1a"},     {"Ctrl-\\", "\x1c"},
        {"Ctrl-D", "\x04"},      {"arrow", "\x1b[A"},    {"F5", "\x1b[15~"},
        {"F1 (SS3)", "\x1bOP"},  {"Alt-x", "\x1bx"},     {"UTF-8 character", "\xc3\xa9"},
        {"4-byte UTF-8", "\xf0\x9f\x98\x80"},
    };
    for (const Key &key : keys) {
        SCOPED_TRACE(key.name);
        if (!program_)
            SetUp();
        program_->Type(key.bytes);
        Ending ending = program_->WaitForEnd(milliseconds(5000));
        EXPECT_TRUE(ending.ExitedWith(0)) << Describe(ending);
        EXPECT_TRUE(SameSettings(program_->Settings(), before_));
        EXPECT_EQ(program_->UnreadInput(), "") << "bytes of the key were left behind";
        program_.reset();
    }
}

// The input is a down arrow (escape, [, B) followed by "ls". Reading has to stop exactly at the
// end of the first key's sequence.
TEST_F(WaitingCharPicture, KeysAfterTheFirstAreLeftForTheShell)
{
    program_->Type("\x1b[Bls");
    EXPECT_TRUE(program_->WaitForEnd(milliseconds(5000)).ExitedWith(0));
    EXPECT_EQ(program_->UnreadInput(), "ls");
}

// The settings must be put back and the process must still die of the very signal it received, so
// that its parent sees the true cause.
TEST_F(WaitingCharPicture, ASignalDuringTheWaitRestoresTheTerminal)
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        if (!program_)
            SetUp();
        program_->Signal(signal);
        Ending ending = program_->WaitForEnd(milliseconds(5000));
        EXPECT_TRUE(ending.KilledBy(signal)) << Describe(ending);
        EXPECT_TRUE(SameSettings(program_->Settings(), before_));
        program_.reset();
    }
}

// The "q" is handed over when the terminal is set up, ahead of the wait. It must survive the
// switch to key reading, end the program and be consumed.
TEST(CharPicture, AKeyTypedBeforeTheWaitCounts)
{
    PtyRun program({{SHADE_PICTURE}, std::nullopt}, 167, 67, "q");
    Ending ending = program.WaitForEnd(milliseconds(10000));
    EXPECT_TRUE(ending.ExitedWith(0)) << Describe(ending);
    EXPECT_TRUE(SameSettings(program.Settings(), program.SettingsAtStart()));
    EXPECT_EQ(program.UnreadInput(), "");
}

} // namespace
