// The one place where the stand-in layer keeps what it knows about the
// console it imitates. Each facility file reads and updates it; nothing else
// in the layer holds state of its own.
#pragma once

#include <csignal>
#include <cstddef>
#include <optional>

#include <termios.h>

namespace posix_console {

struct ConsoleState {
    // Where standard output's bytes go, and whether that is a terminal, as
    // found when the process started.
    int output_fd = -1;
    bool output_is_terminal = false;

    // Buffers of the text-mode stream that stands in for stdout.
    static constexpr std::size_t output_buffer_size = 64 * 1024;
    char output_buffer[output_buffer_size];
    char translated[2 * output_buffer_size];

    // The text attribute last put on the terminal; none until the first.
    std::optional<unsigned> attribute;

    // The terminal's settings while a key read has changed them.
    std::optional<termios> saved_terminal;

    // Set by the key read's signal catchers, acted on by the key read itself:
    // a signal that ends the process, and a continue after a stop.
    volatile std::sig_atomic_t pending_signal = 0;
    volatile std::sig_atomic_t continued = 0;
};

ConsoleState &Console();

// Opens the controlling terminal (the console the platform would read and
// resize), close-on-exec and never on descriptors 0-2, so that a closed
// standard stream is not silently replaced by the terminal. Returns -1 when
// the process has no controlling terminal.
int OpenControllingTerminal(int flags);

// Writes all of data to fd, resuming after interrupts and partial writes, and
// waiting where fd is non-blocking. Returns false on the first error.
bool WriteAll(int fd, const char *data, std::size_t size);

} // namespace posix_console
