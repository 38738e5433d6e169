/*
 * Keeps one console state for the whole layer, built on first use, and reaches the terminal
 * through descriptors kept clear of the standard streams and written to in full.
 */
#include "console_state.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace posix_console {

ConsoleState &Console()
{
    static ConsoleState state;
    return state;
}

int OpenControllingTerminal(int flags)
{
    int fd = open("/dev/tty", flags | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    // If descriptor 0 was closed, open returns 0; the duplicate lands on 3 or above, and closing
    // the original leaves 0 closed again.
    int high_fd = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return high_fd;
}

bool WriteAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // A descriptor that another process left non-blocking: wait until
            // it takes more, as a blocking write would.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{fd, POLLOUT, 0};
                // The result can be ignored, since the retried write reports any error itself.
                poll(&ready, 1, -1);
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace posix_console
