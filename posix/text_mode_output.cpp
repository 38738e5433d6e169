// Text-mode standard output, as the platform's C runtime writes it: every line
// feed leaves the process as a carriage return and a line feed, whatever the
// output is (terminal, file or pipe). A stream of our own that translates on
// its way out replaces stdout before main runs, so putchar and printf go
// through it unchanged.
//
// Where it deliberately differs: the platform writes to a console unbuffered;
// here the stream is fully buffered, which gives the terminal the same bytes in
// the same order in far fewer writes. It is flushed before a key is awaited
// (key_read.cpp), before the console is resized (console_size.cpp) and at exit.
// The stream takes no lock, as the programs are single-threaded.
// A reader that went away makes the write fail with EPIPE instead of ending the
// process with SIGPIPE: on the platform a failing write changes nothing.
#include "console_state.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <stdio_ext.h>
#include <unistd.h>

namespace posix_console {
namespace {

bool WriteWithoutSigpipe(int fd, const char *data, std::size_t size)
{
    sigset_t sigpipe_only, previous_mask;
    sigemptyset(&sigpipe_only);
    sigaddset(&sigpipe_only, SIGPIPE);
    sigprocmask(SIG_BLOCK, &sigpipe_only, &previous_mask);

    sigset_t pending;
    sigpending(&pending);
    bool sigpipe_was_pending = sigismember(&pending, SIGPIPE) == 1;

    bool written = WriteAll(fd, data, size);
    if (!written && errno == EPIPE && !sigpipe_was_pending) {
        const timespec no_wait{};
        sigtimedwait(&sigpipe_only, nullptr, &no_wait);
    }
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    return written;
}

ssize_t WriteInTextMode(void *cookie, const char *data, std::size_t size)
{
    auto &console = *static_cast<ConsoleState *>(cookie);
    // Large writes can bypass the stream's buffer, so translate piece by piece;
    // a piece of one buffer's size always fits the translation buffer.
    for (std::size_t done = 0; done < size;) {
        std::size_t piece = std::min(size - done, ConsoleState::output_buffer_size);
        const char *in = data + done;
        const char *end = in + piece;
        char *out = console.translated;
        // Line by line rather than byte by byte: the text between line feeds
        // is copied whole.
        while (in != end) {
            auto *line_feed = static_cast<const char *>(std::memchr(in, '\n', end - in));
            const char *line_end = line_feed ? line_feed : end;
            out = std::copy(in, line_end, out);
            if (!line_feed)
                break;
            *out++ = '\r';
            *out++ = '\n';
            in = line_feed + 1;
        }
        if (!WriteWithoutSigpipe(console.output_fd, console.translated,
                                 static_cast<std::size_t>(out - console.translated)))
            return -1;
        done += piece;
    }
    return static_cast<ssize_t>(size);
}

void InstallTextModeOutput()
{
    auto &console = Console();
    console.output_fd = STDOUT_FILENO;
    console.output_is_terminal = isatty(STDOUT_FILENO) == 1;

    cookie_io_functions_t functions{};
    functions.write = WriteInTextMode;
    FILE *stream = fopencookie(&console, "w", functions);
    if (stream == nullptr)
        return; // untranslated output is better than none
    setvbuf(stream, console.output_buffer, _IOFBF, sizeof console.output_buffer);
    // putchar would take the stream's lock for every character, an atomic
    // operation that costs more than storing the character.
    __fsetlocking(stream, FSETLOCKING_BYCALLER);
    stdout = stream;
}

// Runs during the runtime's own start-up, before main, like the platform's
// initialisation of its standard streams.
const struct TextModeOutputInstaller {
    TextModeOutputInstaller() { InstallTextModeOutput(); }
} installer;

} // namespace
} // namespace posix_console

// putchar, called once per character (the compiler turns the programs'
// printf("%c") into it too), reaches this through the linker's symbol
// wrapping (--wrap=putchar): the same character into the same stream, without
// the runtime's per-call lock bookkeeping that this stream has no use for.
extern "C" int __wrap_putchar(int c) { return putc_unlocked(c, stdout); }
