#pragma once

#include <cstdlib>
#include <cstring>

// Skips the test when a tool it needs is not installed, with a message that
// says which; in CI (CI=true) a missing tool fails the test instead, so that
// a run that tested nothing cannot pass.
#define REQUIRE_TOOL(path, name)                                                          \
    do {                                                                                  \
        if (std::strlen(path) == 0) {                                                     \
            const char *ci = std::getenv("CI");                                           \
            if (ci && std::strcmp(ci, "true") == 0)                                       \
                FAIL() << name << " is not installed";                                    \
            GTEST_SKIP() << name << " is not installed";                                  \
        }                                                                                 \
    } while (0)
