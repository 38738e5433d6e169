// A program in a tmux window on a tmux server of the test's own, so that no
// session of the user's is touched. The server ends with the object.
#pragma once

#include <optional>
#include <string>

#include "child_process.h"

namespace test_support {

class TmuxSession {
public:
    TmuxSession(std::string tmux, const std::string &shell_command, int columns, int rows);
    ~TmuxSession();
    TmuxSession(const TmuxSession &) = delete;
    TmuxSession &operator=(const TmuxSession &) = delete;

    // The screen's lines from `first` to `last`, with their colours as SGR.
    std::string Capture(int first, int last);
    void SendKeys(const std::string &keys);
    // The command's exit status once it has ended, waiting up to `timeout`.
    std::optional<int> ExitStatus(milliseconds timeout);

private:
    std::string Tmux(std::vector<std::string> arguments);

    std::string tmux_;
    std::string socket_;
    std::string status_file_;
};

} // namespace test_support
