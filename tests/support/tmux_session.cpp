/*
 * Drives a program in a detached tmux session by running one short tmux command per request
 * through RunDetached. The socket name contains this process's id, which keeps the server apart
 * from others but means two sessions alive in one process would share it. The exit status travels
 * through a file that the shell writes and ExitStatus polls.
 */
#include "tmux_session.h"

#include <cstdio>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace test_support {

TmuxSession::TmuxSession(std::string tmux, const std::string &shell_command, int columns,
                         int rows)
    : tmux_(std::move(tmux)), socket_("pictures-test-" + std::to_string(getpid())),
      status_file_(std::string(P_tmpdir) + "/" + socket_ + ".status")
{
    // A file left by an earlier process with the same id would be read as this command's status.
    std::remove(status_file_.c_str());
    // The shell records the exit status itself: tmux's own record of it
    // (#{pane_dead_status}) now and then never arrives.
    // The command is for a POSIX shell, whatever the user's own shell is.
    Tmux({"-f", "/dev/null", "start-server", ";", "set-option", "-g", "default-shell", "/bin/sh",
          ";", "new-session", "-d", "-s", "test", "-x", std::to_string(columns),
          "-y", std::to_string(rows),
          shell_command + "; echo $? > '" + status_file_ + "'; sleep 60"});
}

TmuxSession::~TmuxSession()
{
    Tmux({"kill-server"});
    std::remove(status_file_.c_str());
}

std::string TmuxSession::Tmux(std::vector<std::string> arguments)
{
    // Without -L and the socket name, the command would go to the user's default server.
    arguments.insert(arguments.begin(), {tmux_, "-L", socket_});
    return RunDetached({arguments, std::nullopt}, Output::File, milliseconds(10000)).output;
}

std::string TmuxSession::Capture(int first, int last)
{
    return Tmux({"capture-pane", "-p", "-e", "-t", "test", "-S", std::to_string(first), "-E",
                 std::to_string(last)});
}

void TmuxSession::SendKeys(const std::string &keys) { Tmux({"send-keys", "-t", "test", keys}); }

std::optional<int> TmuxSession::ExitStatus(milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        int status;
        // The shell creates the file before echo fills it, so an empty file fails to parse and is
        // tried again.
        if (std::ifstream(status_file_) >> status)
            return status;
        std::this_thread::sleep_for(milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

} // namespace test_support
