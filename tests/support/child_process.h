// Running a program under test so that it can never hang the test: either in
// a session of its own with no terminal, or inside a pseudo-terminal that the
// test drives; every wait has a deadline, after which the program is killed.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

namespace test_support {

using std::chrono::milliseconds;

struct ChildOptions {
    ChildOptions(std::vector<std::string> argv, std::optional<rlim_t> stack_limit = std::nullopt)
        : argv(std::move(argv)), stack_limit(stack_limit)
    {
    }

    std::vector<std::string> argv;
    // RLIMIT_STACK for the program, when it must run with less than the default.
    std::optional<rlim_t> stack_limit;
    // Inside a terminal: standard input from /dev/null and standard output
    // to this file instead of the terminal.
    bool input_from_null = false;
    std::optional<std::string> output_file;
};

// How a finished program ended; `timed_out` when the test had to kill it.
struct Ending {
    bool timed_out = false;
    int status = 0; // as from waitpid

    bool ExitedWith(int code) const;
    bool KilledBy(int signal) const;
};

std::string Describe(const Ending &ending);

// Where a detached program's standard output goes.
enum class Output {
    File,             // a fresh file; its bytes are returned
    Closed,           // descriptor 1 closed
    Full,             // /dev/full: every write fails with ENOSPC
    VanishingReader,  // a pipe whose reader takes 100 bytes and goes away
};

struct DetachedResult {
    Ending ending;
    std::string output; // Output::File only
    std::string errors; // everything written to standard error
};

// Runs the program in a new session (no controlling terminal), standard
// input from /dev/null.
DetachedResult RunDetached(const ChildOptions &options, Output output = Output::File,
                           milliseconds timeout = milliseconds(60000));

// A program inside a pseudo-terminal of the given size. The test keeps both
// ends of the terminal, so it can read the terminal's settings at any time
// and read what is left in its input after the program has gone.
class PtyRun {
public:
    // `typed_ahead` is in the terminal's input before the program starts.
    PtyRun(const ChildOptions &options, unsigned short columns, unsigned short rows,
           const std::string &typed_ahead = "");
    ~PtyRun();
    PtyRun(const PtyRun &) = delete;
    PtyRun &operator=(const PtyRun &) = delete;

    // Reads what the program writes until `output()` ends with `suffix`
    // (true) or the timeout passes (false).
    bool ReadUntilEndsWith(const std::string &suffix, milliseconds timeout);
    // Reads until `output()` holds `count` line ends (CR LF), or the timeout passes.
    bool ReadLines(std::size_t count, milliseconds timeout);
    // Reads whatever arrives within `period`.
    void ReadFor(milliseconds period);
    const std::string &output() const { return output_; }

    void Type(const std::string &keys);
    termios Settings() const;
    // The settings the terminal had when the program started.
    const termios &SettingsAtStart() const { return settings_at_start_; }
    // Waits until the terminal's settings satisfy `done`.
    template <typename Predicate> bool WaitForSettings(Predicate done, milliseconds timeout);

    bool Running();
    void Signal(int signal);
    // Waits for the program to end, reading its output meanwhile.
    Ending WaitForEnd(milliseconds timeout);

    // After the program has ended: types a line end and reads the line the
    // terminal then delivers, i.e. whatever input the program left unread.
    std::string UnreadInput();

private:
    bool ReadUntil(const std::function<bool()> &done, milliseconds timeout);

    int master_ = -1;
    int slave_ = -1;
    termios settings_at_start_{};
    pid_t pid_ = -1;
    std::optional<Ending> ending_;
    std::string output_;
};

template <typename Predicate> bool PtyRun::WaitForSettings(Predicate done, milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done(Settings())) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        ReadFor(milliseconds(5));
    }
    return true;
}

bool SameSettings(const termios &a, const termios &b);

} // namespace test_support
