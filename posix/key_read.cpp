// _getch: the platform's raw console read of one key press, without echo.
// It reads the controlling terminal, as the platform reads the console, so a
// redirected standard input changes nothing. For the read the terminal's line
// editing, echo, signal keys and flow control are off: every key ends the
// wait, Ctrl-C, Ctrl-Z, Ctrl-\ and Ctrl-D included, as they do on the
// platform. A key that sends several bytes (an arrow, a function key, a UTF-8
// character) is read whole, so none of it turns up at the shell prompt later.
// Keys typed while the picture was being written are already waiting, and
// count. Standard output is flushed first, so the whole picture stands on the
// terminal during the wait.
//
// The terminal's settings are put back on every path. A signal that ends the
// process during the wait (SIGHUP, SIGINT, SIGQUIT, SIGTERM) is only recorded
// by its catcher; the read then restores the terminal and lets the signal take
// its ordinary course.
//
// Where it deliberately differs: with no controlling terminal at all (a
// service, a CI job) it returns EOF at once instead of waiting for a console
// that does not exist. On the platform an extended key yields its code over
// two calls; here one call consumes the whole key.
#include <conio.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console_state.h"

namespace posix_console {
namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// The bytes of one key arrive together; a pause this long (ms) ends the key.
constexpr int kKeyBytesWindow = 50;

void RecordSignal(int signal_number) { Console().pending_signal = signal_number; }

// Catches the ending signals for its lifetime, except those the process was
// told to ignore. They stay blocked but while waiting for input, so that one
// cannot slip in between checking for it and starting to wait.
class SignalCatcher {
public:
    SignalCatcher()
    {
        sigset_t ending;
        sigemptyset(&ending);
        for (int s : kEndingSignals)
            sigaddset(&ending, s);
        sigprocmask(SIG_BLOCK, &ending, &previous_mask_);
        wait_mask_ = previous_mask_;

        struct sigaction catcher {};
        catcher.sa_handler = RecordSignal;
        sigemptyset(&catcher.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            int s = kEndingSignals[i];
            sigaction(s, nullptr, &previous_actions_[i]);
            if (previous_actions_[i].sa_handler == SIG_IGN)
                continue;
            sigaction(s, &catcher, nullptr);
            sigdelset(&wait_mask_, s);
        }
    }
    ~SignalCatcher()
    {
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &previous_actions_[i], nullptr);
        sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
    }
    SignalCatcher(const SignalCatcher &) = delete;
    SignalCatcher &operator=(const SignalCatcher &) = delete;

    const sigset_t &wait_mask() const { return wait_mask_; }

private:
    sigset_t previous_mask_;
    sigset_t wait_mask_;
    struct sigaction previous_actions_[std::size(kEndingSignals)];
};

// The terminal in raw mode for its lifetime; the settings it found are kept
// in the console state and put back exactly.
class RawTerminal {
public:
    explicit RawTerminal(int fd) : fd_(fd)
    {
        termios settings;
        if (tcgetattr(fd_, &settings) != 0)
            return;
        Console().saved_terminal = settings;
        settings.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
        settings.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        // TCSANOW rather than TCSAFLUSH: keys already typed must survive.
        tcsetattr(fd_, TCSANOW, &settings);
    }
    ~RawTerminal()
    {
        auto &saved = Console().saved_terminal;
        if (!saved)
            return;
        tcsetattr(fd_, TCSANOW, &*saved);
        saved.reset();
    }
    RawTerminal(const RawTerminal &) = delete;
    RawTerminal &operator=(const RawTerminal &) = delete;

    bool active() const { return Console().saved_terminal.has_value(); }

private:
    int fd_;
};

// Reads one byte within timeout_ms (forever when negative). False on a
// timeout, a signal, or when the terminal has gone.
bool ReadByte(int fd, int timeout_ms, const sigset_t &wait_mask, unsigned char &byte)
{
    for (;;) {
        if (Console().pending_signal != 0)
            return false;
        pollfd terminal{fd, POLLIN, 0};
        timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
        int ready = ppoll(&terminal, 1, timeout_ms < 0 ? nullptr : &timeout, &wait_mask);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || !(terminal.revents & POLLIN))
            return false;
        ssize_t got = read(fd, &byte, 1);
        if (got == 1)
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
}

void ReadBytes(int fd, int count, const sigset_t &wait_mask)
{
    unsigned char byte;
    for (int i = 0; i < count && ReadByte(fd, kKeyBytesWindow, wait_mask, byte); ++i) {
    }
}

int ContinuationBytes(unsigned char lead)
{
    if ((lead & 0xe0) == 0xc0)
        return 1;
    if ((lead & 0xf0) == 0xe0)
        return 2;
    if ((lead & 0xf8) == 0xf0)
        return 3;
    return 0;
}

// After an Escape: a lone Escape, Alt with a key, or a control sequence
// (CSI ... final byte, SS3 and one byte, the Linux console's CSI [ letter).
void ReadRestOfEscape(int fd, const sigset_t &wait_mask)
{
    unsigned char byte;
    if (!ReadByte(fd, kKeyBytesWindow, wait_mask, byte))
        return;
    if (byte == 'O') {
        ReadBytes(fd, 1, wait_mask);
    } else if (byte == '[') {
        bool first = true;
        while (ReadByte(fd, kKeyBytesWindow, wait_mask, byte)) {
            if (first && byte == '[') {
                ReadBytes(fd, 1, wait_mask);
                break;
            }
            first = false;
            if (byte >= 0x40 && byte <= 0x7e)
                break;
        }
    } else {
        ReadBytes(fd, ContinuationBytes(byte), wait_mask);
    }
}

int ReadKey(int fd, const sigset_t &wait_mask)
{
    unsigned char first;
    if (!ReadByte(fd, -1, wait_mask, first))
        return EOF;
    if (first == 0x1b)
        ReadRestOfEscape(fd, wait_mask);
    else
        ReadBytes(fd, ContinuationBytes(first), wait_mask);
    return first;
}

} // namespace
} // namespace posix_console

int _getch()
{
    using namespace posix_console;
    std::fflush(stdout);

    int terminal = OpenControllingTerminal(O_RDWR);
    if (terminal < 0)
        return EOF;

    int key = EOF;
    Console().pending_signal = 0;
    {
        SignalCatcher catcher;
        RawTerminal raw(terminal);
        if (raw.active())
            key = ReadKey(terminal, catcher.wait_mask());
    }
    close(terminal);

    // The terminal is itself again; now the signal may end the process as
    // it would have without us.
    if (int signal_number = Console().pending_signal; signal_number != 0)
        std::raise(signal_number);
    return key;
}
