/*
 * Runs a program as a child process and collects its output and its ending within a deadline.
 * RunDetached does this in one call over plain descriptors, while PtyRun keeps the child inside a
 * pseudo-terminal across many calls. Both prepare descriptors and argv before fork and finish in
 * Exec. Afterwards they alternate short polls, Drain and Reap until the child is gone or Kill ends
 * it. A child can be reaped only once, so the Ending must be kept when it is first obtained;
 * PtyRun holds it in ending_.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Reports errno, so it must directly follow the system call whose result it tests.
void Check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void Exec(const ChildOptions &options, std::vector<char *> &argv)
{
    // Set after fork, so the limit binds the program and leaves the test process alone. Soft and
    // hard limits are equal, so an unprivileged program cannot raise it again.
    if (options.stack_limit) {
        rlimit limit{*options.stack_limit, *options.stack_limit};
        setrlimit(RLIMIT_STACK, &limit);
    }
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves the stdio buffers and exit handlers inherited
    // from the test untouched; 127 is the shell's code for a command that cannot be found.
    _exit(127);
}

// The pointers borrow from options.argv, which must outlive the result. Callers build this before
// fork because growing a vector allocates, which is not allowed between fork and exec. execv does
// no PATH search, so the first argument has to be a path.
std::vector<char *> ArgvOf(const ChildOptions &options)
{
    std::vector<char *> argv;
    for (const std::string &arg : options.argv)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Appends what fd has to offer now to `into`; false once it is at its end.
bool Drain(int fd, std::string &into)
{
    // The loop stops only when a read would block, so fd must be non-blocking; on a blocking
    // descriptor it would wait here past the caller's deadline.
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Never blocks: WNOHANG makes waitpid return 0 while the child runs, which gives nullopt.
std::optional<Ending> Reap(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid)
        return std::nullopt;
    Ending ending;
    ending.status = status;
    return ending;
}

// SIGKILL cannot be caught or ignored, so the blocking waitpid that follows collects the child
// instead of leaving a zombie.
Ending Kill(pid_t pid)
{
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    Ending ending;
    ending.timed_out = true;
    ending.status = status;
    return ending;
}

std::string ReadWholeFile(int fd)
{
    std::string content;
    // The child wrote through a duplicate of this descriptor and so moved the shared file offset;
    // without the rewind, reading would begin where the child stopped.
    lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, static_cast<std::size_t>(got));
    return content;
}

} // namespace

// A run that was timed out matches no exit code and, in KilledBy, no signal: KilledBy(SIGKILL) is
// false when the SIGKILL came from the deadline.
bool Ending::ExitedWith(int code) const
{
    return !timed_out && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

bool Ending::KilledBy(int signal) const
{
    return !timed_out && WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

std::string Describe(const Ending &ending)
{
    if (ending.timed_out)
        return "did not end in time and was killed";
    if (WIFEXITED(ending.status))
        return "exited with " + std::to_string(WEXITSTATUS(ending.status));
    if (WIFSIGNALED(ending.status))
        return std::string("was ended by signal ") + strsignal(WTERMSIG(ending.status));
    return "status " + std::to_string(ending.status);
}

DetachedResult RunDetached(const ChildOptions &options, Output output, milliseconds timeout)
{
    int errors[2], pipe_out[2] = {-1, -1};
    // With O_CLOEXEC the program keeps only the copies dup2 makes, as dup2 clears the flag.
    // Otherwise it would itself hold the read end of pipe_out, and its writes would not fail once
    // the test closes its own.
    Check(pipe2(errors, O_CLOEXEC) == 0, "pipe");
    if (output == Output::VanishingReader)
        Check(pipe2(pipe_out, O_CLOEXEC) == 0, "pipe");
    FILE *file = output == Output::File ? std::tmpfile() : nullptr;
    int full = output == Output::Full ? open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
    std::vector<char *> argv = ArgvOf(options);

    pid_t pid = fork();
    Check(pid >= 0, "fork");
    if (pid == 0) {
        // A new session has no controlling terminal, so the program cannot reach the user's
        // through /dev/tty.
        setsid();
        int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        switch (output) {
        case Output::File: dup2(fileno(file), STDOUT_FILENO); break;
        case Output::Closed: close(STDOUT_FILENO); break;
        case Output::Full: dup2(full, STDOUT_FILENO); break;
        case Output::VanishingReader: dup2(pipe_out[1], STDOUT_FILENO); break;
        }
        dup2(errors[1], STDERR_FILENO);
        Exec(options, argv);
    }

    close(errors[1]);
    if (full >= 0)
        close(full);
    if (pipe_out[1] >= 0)
        close(pipe_out[1]);
    // Only the error pipe goes through Drain. pipe_out stays blocking and is read once per turn,
    // after poll has reported it ready.
    SetNonBlocking(errors[0]);

    DetachedResult result;
    std::string piped;
    auto deadline = Clock::now() + timeout;
    std::optional<Ending> ending;
    // Each turn checks for the end, then waits at most 10 ms for output. Emptying the error pipe
    // here also keeps a talkative child from blocking on a full pipe.
    while (!(ending = Reap(pid))) {
        if (Clock::now() > deadline) {
            ending = Kill(pid);
            break;
        }
        pollfd fds[2] = {{errors[0], POLLIN, 0}, {pipe_out[0], POLLIN, 0}};
        poll(fds, pipe_out[0] >= 0 ? 2 : 1, 10);
        Drain(errors[0], result.errors);
        if (pipe_out[0] >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buffer[100];
            // Asks only for what is missing from 100 bytes: with 60 already held, at most 40 more
            // are taken.
            ssize_t got = read(pipe_out[0], buffer, sizeof buffer - piped.size());
            if (got > 0)
                piped.append(buffer, static_cast<std::size_t>(got));
            if (got <= 0 || piped.size() == sizeof buffer) {
                close(pipe_out[0]); // the reader goes away
                pipe_out[0] = -1;
            }
        }
    }
    // Catches what the child wrote between the last turn's drain and its end.
    Drain(errors[0], result.errors);
    close(errors[0]);
    if (pipe_out[0] >= 0)
        close(pipe_out[0]);
    if (file) {
        result.output = ReadWholeFile(fileno(file));
        std::fclose(file);
    }
    result.ending = *ending;
    return result;
}

// The order matters: terminal settings and typed-ahead input must be in place before fork, so that
// the program finds them when it starts.
PtyRun::PtyRun(const ChildOptions &options, unsigned short columns, unsigned short rows,
               const std::string &typed_ahead)
{
    // winsize takes rows first, the reverse of the constructor's parameters.
    winsize size{rows, columns, 0, 0};
    Check(openpty(&master_, &slave_, nullptr, nullptr, &size) == 0, "openpty");
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // The test sees exactly the bytes the program wrote, without the
    // terminal's own line-end translation.
    termios settings;
    tcgetattr(slave_, &settings);
    settings.c_oflag &= ~OPOST;
    tcsetattr(slave_, TCSANOW, &settings);
    // Taken after OPOST is cleared, so a later comparison with these settings does not count that
    // change as the program's.
    settings_at_start_ = Settings();
    Type(typed_ahead);

    std::vector<char *> argv = ArgvOf(options);
    // slave_ doubles as the mark for "not redirected"; the parent checks for it below so as not to
    // close the end it keeps.
    int input = options.input_from_null ? open("/dev/null", O_RDONLY | O_CLOEXEC) : slave_;
    int output = options.output_file
                     ? open(options.output_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                     : slave_;
    Check(input >= 0 && output >= 0, "open");
    pid_ = fork();
    Check(pid_ >= 0, "fork");
    if (pid_ == 0) {
        setsid();
        // Only a session leader without a terminal can take one, hence setsid first. Standard
        // error stays on the terminal even when the output goes to a file.
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(slave_, STDERR_FILENO);
        Exec(options, argv);
    }
    if (input != slave_)
        close(input);
    if (output != slave_)
        close(output);
    // Needed by Drain. From here on Type also writes without blocking, and a short write counts as
    // a failure there.
    SetNonBlocking(master_);
}

PtyRun::~PtyRun()
{
    // Once ending_ is set the pid has been reaped and may belong to another process, so it must
    // not be signalled.
    if (pid_ > 0 && !ending_)
        Kill(pid_);
    close(master_);
    close(slave_);
}

void PtyRun::ReadFor(milliseconds period)
{
    // The period limits the wait for the first bytes; once some arrive, they are drained and the
    // call returns early.
    pollfd terminal{master_, POLLIN, 0};
    if (poll(&terminal, 1, static_cast<int>(period.count())) > 0)
        Drain(master_, output_);
}

bool PtyRun::ReadUntil(const std::function<bool()> &done, milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    // The condition is tested before the clock, so output collected earlier can satisfy it at
    // once.
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        ReadFor(milliseconds(10));
    }
    return true;
}

bool PtyRun::ReadUntilEndsWith(const std::string &suffix, milliseconds timeout)
{
    return ReadUntil(
        [&] {
            // The size test keeps the subtraction from wrapping below zero. The suffix must be the
            // last thing received: if more text arrives in the same drain, it is not noticed.
            return output_.size() >= suffix.size() &&
                   output_.compare(output_.size() - suffix.size(), suffix.size(), suffix) == 0;
        },
        timeout);
}

bool PtyRun::ReadLines(std::size_t count, milliseconds timeout)
{
    // Counts from the start of all output, not from this call. The search resumes after the last
    // match, so a split line end is still found: "a\r\nb\r" gives one line and searched = 3, and a
    // later "\n" completes the second at 4.
    std::size_t lines = 0, searched = 0;
    return ReadUntil(
        [&] {
            for (std::size_t at; (at = output_.find("\r\n", searched)) != std::string::npos;
                 searched = at + 2)
                ++lines;
            return lines >= count;
        },
        timeout);
}

void PtyRun::Type(const std::string &keys)
{
    Check(write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()), "write");
}

termios PtyRun::Settings() const
{
    termios settings;
    Check(tcgetattr(slave_, &settings) == 0, "tcgetattr");
    return settings;
}

bool PtyRun::Running()
{
    // Keeps the ending from the first successful Reap, as a second waitpid would find no child.
    if (!ending_)
        ending_ = Reap(pid_);
    return !ending_;
}

void PtyRun::Signal(int signal) { kill(pid_, signal); }

Ending PtyRun::WaitForEnd(milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    while (Running()) {
        if (Clock::now() > deadline) {
            ending_ = Kill(pid_);
            break;
        }
        ReadFor(milliseconds(10));
    }
    // Output written just before the end can still sit in the terminal after the child is reaped.
    ReadFor(milliseconds(0));
    return *ending_;
}

std::string PtyRun::UnreadInput()
{
    // In line mode with CR mapped to LF, this completes the pending line: an unread "x" arrives as
    // "x\n" and is returned as "x". The program must have left the terminal in that mode.
    Type("\r");
    std::string line;
    pollfd terminal{slave_, POLLIN, 0};
    if (poll(&terminal, 1, 1000) > 0) {
        char buffer[256];
        ssize_t got = read(slave_, buffer, sizeof buffer);
        if (got > 0)
            line.assign(buffer, static_cast<std::size_t>(got));
    }
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

bool SameSettings(const termios &a, const termios &b)
{
    // Compared by field, since memcmp over the whole struct could trip on padding bytes.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

} // namespace test_support
