// Whatever becomes of standard output, and with no terminal to resize or to
// read a key from, every program runs to its end and exits with 0, silently:
// on the platform a failing write or console call changes nothing.
#include <gtest/gtest.h>

#include "support/child_process.h"

using namespace test_support;

namespace {

TEST(FailingOutput, ChangesNeitherTheEndNorTheExitCode)
{
    const struct {
        const char *name;
        Output output;
    } outputs[] = {
        {"no terminal, output to a file", Output::File},
        {"output closed", Output::Closed},
        {"output full", Output::Full},
        {"reader gone after 100 bytes", Output::VanishingReader},
    };
    for (const char *program : {SHADE_PICTURE, MONO_PICTURE, COLOR_PICTURE}) {
        for (const auto &output : outputs) {
            SCOPED_TRACE(std::string(program) + ", " + output.name);
            DetachedResult run = RunDetached({{program}, 2 * 1024 * 1024}, output.output);
            EXPECT_TRUE(run.ending.ExitedWith(0)) << Describe(run.ending);
            EXPECT_EQ(run.errors, "");
        }
    }
}

} // namespace
