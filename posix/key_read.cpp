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
// its ordinary course. A job stopped during the wait finds its terminal reset
// by the shell; when it is continued, raw mode is put back.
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
void RecordContinue(int) { Console().continued = 1; }

// Catches the ending signals and SIGCONT for its lifetime, except ending
// signals the process was told to ignore or keeps blocked. Catchers do not
// restart system calls, so a stop inside tcsetattr (a job in the background)
// can still be ended.
class SignalCatcher {
public:
    SignalCatcher()
    {
        sigprocmask(SIG_SETMASK, nullptr, &previous_mask_);
        sigemptyset(&caught_);
        Catch(SIGCONT, RecordContinue, 0);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            Catch(kEndingSignals[i], RecordSignal, i + 1);
    }
    ~SignalCatcher()
    {
        for (std::size_t i = 0; i < std::size(previous_actions_); ++i)
            if (sigismember(&caught_, SignalAt(i)))
                sigaction(SignalAt(i), &previous_actions_[i], nullptr);
        sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
    }
    SignalCatcher(const SignalCatcher &) = delete;
    SignalCatcher &operator=(const SignalCatcher &) = delete;

    // From here on the caught signals arrive only while waiting for input
    // (with wait_mask()), so that none slips in between checking for one and
    // starting to wait.
    void BlockOutsideWaits() { sigprocmask(SIG_BLOCK, &caught_, nullptr); }
    const sigset_t &wait_mask() const { return previous_mask_; }

private:
    static int SignalAt(std::size_t i) { return i == 0 ? SIGCONT : kEndingSignals[i - 1]; }

    void Catch(int signal_number, void (*catcher)(int), std::size_t slot)
    {
        sigaction(signal_number, nullptr, &previous_actions_[slot]);
        if (previous_actions_[slot].sa_handler == SIG_IGN ||
            sigismember(&previous_mask_, signal_number))
            return;
        struct sigaction action {};
        action.sa_handler = catcher;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number, &action, nullptr);
        sigaddset(&caught_, signal_number);
    }

    sigset_t previous_mask_;
    sigset_t caught_;
    struct sigaction previous_actions_[1 + std::size(kEndingSignals)];
};

// Sets the terminal's settings, resuming after interrupts unless a signal is
// to end the process. A job in the background stops here until it is brought
// to the foreground, as any program that changes the terminal does.
void SetTerminal(int fd, const termios &settings)
{
    while (tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR &&
           Console().pending_signal == 0) {
    }
}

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
        raw_ = settings;
        raw_.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
        raw_.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
        raw_.c_cc[VMIN] = 1;
        raw_.c_cc[VTIME] = 0;
        Apply();
    }
    ~RawTerminal()
    {
        auto &saved = Console().saved_terminal;
        if (!saved)
            return;
        // Putting back what was found must not wait for the foreground,
        // also for a job that was sent to the background during the wait.
        sigset_t sigttou, previous;
        sigemptyset(&sigttou);
        sigaddset(&sigttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &sigttou, &previous);
        while (tcsetattr(fd_, TCSANOW, &*saved) != 0 && errno == EINTR) {
        }
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        saved.reset();
    }
    RawTerminal(const RawTerminal &) = delete;
    RawTerminal &operator=(const RawTerminal &) = delete;

    bool active() const { return Console().saved_terminal.has_value(); }
    // TCSANOW rather than TCSAFLUSH: keys already typed must survive.
    void Apply() { SetTerminal(fd_, raw_); }

private:
    int fd_;
    termios raw_{};
};

// Reads one key from the terminal, which is open non-blocking: a byte that
// another reader of the terminal took between the wait and the read must not
// leave this one blocked in read() with its signals held back.
class KeyReader {
public:
    KeyReader(int fd, RawTerminal &raw, const sigset_t &wait_mask)
        : fd_(fd), raw_(raw), wait_mask_(wait_mask)
    {
    }

    int ReadKey()
    {
        unsigned char first;
        if (!ReadByte(-1, first))
            return EOF;
        if (first == 0x1b)
            ReadRestOfEscape();
        else
            ReadBytes(ContinuationBytes(first));
        return first;
    }

private:
    // Reads one byte within timeout_ms (forever when negative). False on a
    // timeout, a signal, or when the terminal has gone.
    bool ReadByte(int timeout_ms, unsigned char &byte)
    {
        for (;;) {
            if (Console().pending_signal != 0)
                return false;
            if (Console().continued != 0) {
                Console().continued = 0;
                raw_.Apply();
            }
            pollfd terminal{fd_, POLLIN, 0};
            timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
            int ready = ppoll(&terminal, 1, timeout_ms < 0 ? nullptr : &timeout, &wait_mask_);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || !(terminal.revents & POLLIN))
                return false;
            ssize_t got = read(fd_, &byte, 1);
            if (got == 1)
                return true;
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            return false;
        }
    }

    void ReadBytes(int count)
    {
        unsigned char byte;
        for (int i = 0; i < count && ReadByte(kKeyBytesWindow, byte); ++i) {
        }
    }

    static int ContinuationBytes(unsigned char lead)
    {
        if ((lead & 0xe0) == 0xc0)
            return 1;
        if ((lead & 0xf0) == 0xe0)
            return 2;
        if ((lead & 0xf8) == 0xf0)
            return 3;
        return 0;
    }

    // After an Escape: a lone Escape, Alt with a key (Alt with an escape
    // sequence too), or a control sequence: CSI ... final byte, SS3 and one
    // byte, the Linux console's CSI [ letter.
    void ReadRestOfEscape()
    {
        unsigned char byte;
        do {
            if (!ReadByte(kKeyBytesWindow, byte))
                return;
        } while (byte == 0x1b);
        if (byte == 'O') {
            ReadBytes(1);
        } else if (byte == '[') {
            bool first = true;
            while (ReadByte(kKeyBytesWindow, byte)) {
                if (first && byte == '[') {
                    ReadBytes(1);
                    break;
                }
                first = false;
                if (byte >= 0x40 && byte <= 0x7e)
                    break;
            }
        } else {
            ReadBytes(ContinuationBytes(byte));
        }
    }

    int fd_;
    RawTerminal &raw_;
    const sigset_t &wait_mask_;
};

} // namespace
} // namespace posix_console

int _getch()
{
    using namespace posix_console;
    std::fflush(stdout);

    int terminal = OpenControllingTerminal(O_RDWR | O_NONBLOCK);
    if (terminal < 0)
        return EOF;

    int key = EOF;
    Console().pending_signal = 0;
    Console().continued = 0;
    {
        SignalCatcher catcher;
        RawTerminal raw(terminal);
        if (raw.active()) {
            catcher.BlockOutsideWaits();
            key = KeyReader(terminal, raw, catcher.wait_mask()).ReadKey();
        }
    }
    close(terminal);

    // The terminal is itself again; now the signal may end the process as
    // it would have without us.
    if (int signal_number = Console().pending_signal; signal_number != 0)
        std::raise(signal_number);
    return key;
}
