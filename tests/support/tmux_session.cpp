#include "tmux_session.h"

#include <cctype>
#include <thread>

#include <unistd.h>

namespace test_support {

TmuxSession::TmuxSession(std::string tmux, const std::string &shell_command, int columns,
                         int rows)
    : tmux_(std::move(tmux)), socket_("pictures-test-" + std::to_string(getpid()))
{
    // remain-on-exit keeps the window, and so the program's exit status,
    // after the program has ended.
    Tmux({"-f", "/dev/null", "new-session", "-d", "-s", "test", "-x", std::to_string(columns),
          "-y", std::to_string(rows), shell_command, ";", "set-option", "-g", "remain-on-exit",
          "on"});
}

TmuxSession::~TmuxSession() { Tmux({"kill-server"}); }

std::string TmuxSession::Tmux(std::vector<std::string> arguments)
{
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
        std::string state = Tmux({"display-message", "-p", "-t", "test",
                                  "#{pane_dead} #{pane_dead_status}"});
        // The window dies when the program's terminal closes; its status
        // follows once tmux has reaped it.
        if (state.rfind("1 ", 0) == 0 && state.size() > 2 && std::isdigit(static_cast<unsigned char>(state[2])))
            return std::stoi(state.substr(2));
        std::this_thread::sleep_for(milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

} // namespace test_support
