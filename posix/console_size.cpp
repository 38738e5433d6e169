// The console size command. On the platform, system("mode con cols=C lines=L")
// has the command processor resize the console. Here it becomes the xterm
// window-size request (CSI 8 ; lines ; cols t) written to the controlling
// terminal, not to standard output, so a redirected file keeps its exact
// bytes. No shell runs for it. It returns 0 when there was a terminal to ask,
// and 1 when there was none; whether the terminal obeys cannot be known, just
// as the program does not check it on the platform. Every other command line
// goes to the ordinary system().
//
// The program's call reaches this file through the linker's symbol wrapping
// (--wrap=system, set on the layer's target): the program source calls the
// runtime's system() by its own name and stays untouched, and this file can
// still hand other commands to the real one.
#include "console_size.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "console_state.h"

namespace posix_console {
namespace {

std::string Lowercase(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A positive count of columns or lines, or none.
std::optional<std::string> Count(const std::string &digits)
{
    if (digits.empty() || digits.size() > 5 || digits[0] == '0')
        return std::nullopt;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    return digits;
}

} // namespace

std::optional<std::string> ResizeRequestFor(const char *command_line)
{
    if (command_line == nullptr)
        return std::nullopt;
    std::istringstream stream(Lowercase(command_line));
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    if (words.size() < 3 || words[0] != "mode" || (words[1] != "con" && words[1] != "con:"))
        return std::nullopt;

    std::optional<std::string> cols, lines;
    for (std::size_t i = 2; i < words.size(); ++i) {
        std::size_t equals = words[i].find('=');
        std::string key = words[i].substr(0, equals);
        std::optional<std::string> *size = key == "cols" ? &cols : key == "lines" ? &lines : nullptr;
        if (equals == std::string::npos || size == nullptr || *size)
            return std::nullopt;
        *size = Count(words[i].substr(equals + 1));
        if (!*size)
            return std::nullopt;
    }
    // An omitted size keeps the terminal's current one.
    return "\x1b[8;" + lines.value_or("") + ";" + cols.value_or("") + "t";
}

} // namespace posix_console

extern "C" int __real_system(const char *command_line);

extern "C" int __wrap_system(const char *command_line)
{
    // Whatever the program wrote before stands on the console before the
    // command runs, as with the platform's unbuffered console output.
    std::fflush(stdout);

    std::optional<std::string> request = posix_console::ResizeRequestFor(command_line);
    if (!request)
        return __real_system(command_line);

    int terminal = posix_console::OpenControllingTerminal(O_WRONLY);
    if (terminal < 0)
        return 1;
    posix_console::WriteAll(terminal, request->data(), request->size());
    close(terminal);
    return 0;
}
