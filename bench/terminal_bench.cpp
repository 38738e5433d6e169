// Times a picture program against `cat` of its own output, interleaved.
//
//   terminal_bench SINK LINES COLS ROWS ROUNDS WORK_DIR -- PROGRAM [ARGS...]
//
// SINK is where standard output goes:
//   pty   a pseudo-terminal of COLS x ROWS with a terminal's usual settings
//         (output processing on; echo off, so that the key does not come
//         back), drained as fast as reads allow; a run is complete when the
//         LINES-th line feed has arrived (the last row's line end), then a
//         key is sent so that the program ends;
//   file  a regular file in WORK_DIR, the program in a session of its own with
//         no terminal, timed to its exit;
//   null  /dev/null, likewise.
// First the program's own output for that sink is captured once (for the pty
// with the terminal's output processing off, so exactly the bytes the program
// wrote); that capture is what `cat` writes. After one warm-up pair, ROUNDS
// pairs run program, cat, program, cat, ... so that drift on the machine hits
// both alike.
//
// Prints one line of tab-separated fields:
//   program_ms_median program_ms_min program_ms_max
//   cat_ms_median cat_ms_min cat_ms_max ratio_median bytes
//   peak_kib data_kib code_kib
// bytes is the program's own output for the sink (for the pty: what it wrote
// to the terminal, before the terminal's output processing). peak_kib is the
// program's peak resident set (VmHWM), read while it waits for the key, so it
// covers the picture's whole run and nothing of the harness that forked it;
// at that moment nothing has been given back, so it splits into anonymous
// memory (data_kib: stack, buffers) and pages mapped from the binary
// (code_kib). All three are 0 for the file and null sinks, where the program
// does not wait.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A run that takes longer than this is stuck: the program is killed and the
// benchmark fails rather than hangs.
constexpr unsigned kRunTimeoutSeconds = 30;

enum class Sink { pty, file, null };

struct Memory {
    long peak_kib = 0, data_kib = 0, code_kib = 0;
};

struct Run {
    double milliseconds = 0;
    std::size_t bytes = 0;
    Memory memory;
};

[[noreturn]] void Fail(const std::string &what)
{
    throw std::runtime_error(what + (errno ? std::string(": ") + std::strerror(errno) : ""));
}

double Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

volatile std::sig_atomic_t timed_out = 0;
void OnAlarm(int) { timed_out = 1; }

// Makes a blocking read return EINTR once the run has taken too long.
void ArmTimeout()
{
    struct sigaction action {};
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr); // no SA_RESTART
    timed_out = 0;
    alarm(kRunTimeoutSeconds);
}

[[noreturn]] void ExecChild(const std::vector<char *> &command)
{
    execvp(command[0], command.data());
    _exit(127);
}

Memory MemoryOf(pid_t pid)
{
    Memory memory;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        auto field = [&](const char *name, long &kib) {
            if (line.rfind(name, 0) == 0)
                kib = std::stol(line.substr(std::strlen(name)));
        };
        field("VmHWM:", memory.peak_kib);
        field("RssAnon:", memory.data_kib);
        field("RssFile:", memory.code_kib);
    }
    return memory;
}

void WaitForExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            Fail("waitpid");
        if (timed_out) {
            kill(pid, SIGKILL);
            timed_out = 0;
        }
    }
    alarm(0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the command did not exit with 0");
}

// Runs command on the slave side of a fresh pty of cols x rows and reads the
// master until the lines-th line feed, then sends a key and drains to the end.
// With capture set, the terminal's output processing is off and the bytes
// received are kept in it.
Run RunInPty(const std::vector<char *> &command, int cols, int rows, long lines,
             std::string *capture)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        Fail("posix_openpt");
    std::string slave_name = ptsname(master);
    int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        Fail("open " + slave_name);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(slave, TIOCSWINSZ, &size);
    termios settings;
    tcgetattr(slave, &settings);
    // The key the harness sends is not part of the output.
    settings.c_lflag &= ~ECHO;
    if (capture)
        settings.c_oflag &= ~OPOST;
    tcsetattr(slave, TCSANOW, &settings);

    static char buffer[1 << 16];
    Run run;
    ArmTimeout();
    double start = Now();
    pid_t pid = fork();
    if (pid < 0)
        Fail("fork");
    if (pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        ExecChild(command);
    }
    close(slave);

    long line_feeds = 0;
    bool key_sent = false;
    for (;;) {
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR && !timed_out)
            continue;
        if (got < 0 && errno == EINTR) {
            kill(pid, SIGKILL);
            close(master);
            waitpid(pid, nullptr, 0);
            throw std::runtime_error("timed out after " + std::to_string(line_feeds) +
                                     " line ends");
        }
        if (got <= 0)
            break; // EIO: every slave descriptor is closed
        if (line_feeds < lines) {
            line_feeds += std::count(buffer, buffer + got, '\n');
            run.bytes += static_cast<std::size_t>(got);
            if (capture)
                capture->append(buffer, static_cast<std::size_t>(got));
            if (line_feeds >= lines)
                run.milliseconds = Now() - start;
        } else {
            // Whatever comes after the picture still reached the terminal.
            run.bytes += static_cast<std::size_t>(got);
            if (capture)
                capture->append(buffer, static_cast<std::size_t>(got));
        }
        if (line_feeds >= lines && !key_sent) {
            run.memory = MemoryOf(pid);
            if (write(master, "x", 1) != 1)
                Fail("sending the key");
            key_sent = true;
        }
    }
    close(master);
    WaitForExit(pid);
    if (line_feeds < lines)
        throw std::runtime_error("the output ended after " + std::to_string(line_feeds) +
                                 " of " + std::to_string(lines) + " line ends");
    return run;
}

// Runs command in a session of its own, without a terminal, stdin from
// /dev/null and stdout to path, timed to its exit.
Run RunToPath(const std::vector<char *> &command, const std::string &path)
{
    ArmTimeout();
    double start = Now();
    pid_t pid = fork();
    if (pid < 0)
        Fail("fork");
    if (pid == 0) {
        setsid();
        int in = open("/dev/null", O_RDONLY);
        int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || err < 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        ExecChild(command);
    }
    WaitForExit(pid);
    Run run;
    run.milliseconds = Now() - start;
    struct stat written {};
    if (stat(path.c_str(), &written) == 0 && S_ISREG(written.st_mode))
        run.bytes = static_cast<std::size_t>(written.st_size);
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Options {
    Sink sink;
    long lines;
    int cols, rows, rounds;
    std::string work_dir;
    std::vector<char *> program;
};

Options Parse(int argc, char **argv)
{
    if (argc < 9 || std::string(argv[7]) != "--")
        throw std::runtime_error(
            "usage: terminal_bench pty|file|null LINES COLS ROWS ROUNDS WORK_DIR -- PROGRAM [ARGS...]");
    Options o;
    std::string sink = argv[1];
    if (sink == "pty")
        o.sink = Sink::pty;
    else if (sink == "file")
        o.sink = Sink::file;
    else if (sink == "null")
        o.sink = Sink::null;
    else
        throw std::runtime_error("unknown sink '" + sink + "'");
    o.lines = std::stol(argv[2]);
    o.cols = std::stoi(argv[3]);
    o.rows = std::stoi(argv[4]);
    o.rounds = std::stoi(argv[5]);
    o.work_dir = argv[6];
    o.program.assign(argv + 8, argv + argc);
    o.program.push_back(nullptr);
    return o;
}

void Benchmark(const Options &o)
{
    std::string name = o.program[0];
    std::string stem = o.work_dir + "/" + name.substr(name.find_last_of('/') + 1);
    std::string capture_path = stem + "." + (o.sink == Sink::pty ? "pty" : "out");
    std::string sink_path = o.sink == Sink::null ? "/dev/null" : stem + ".sink";

    // The program's own output for this sink, which cat then writes.
    std::size_t bytes = 0;
    if (o.sink == Sink::pty) {
        std::string capture;
        RunInPty(o.program, o.cols, o.rows, o.lines, &capture);
        std::ofstream(capture_path, std::ios::binary) << capture;
        bytes = capture.size();
    } else {
        bytes = RunToPath(o.program, capture_path).bytes;
    }
    std::vector<char *> cat = {const_cast<char *>("cat"), capture_path.data(), nullptr};

    auto run = [&](const std::vector<char *> &command) {
        return o.sink == Sink::pty ? RunInPty(command, o.cols, o.rows, o.lines, nullptr)
                                   : RunToPath(command, sink_path);
    };

    run(o.program);
    run(cat);
    std::vector<double> program_ms, cat_ms, ratios;
    Memory peak;
    for (int i = 0; i < o.rounds; ++i) {
        Run a = run(o.program);
        Run b = run(cat);
        if (a.bytes != b.bytes)
            throw std::runtime_error("the program and cat delivered different byte counts");
        program_ms.push_back(a.milliseconds);
        cat_ms.push_back(b.milliseconds);
        ratios.push_back(a.milliseconds / b.milliseconds);
        if (a.memory.peak_kib > peak.peak_kib)
            peak = a.memory;
    }
    std::printf("%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%zu\t%ld\t%ld\t%ld\n",
                Median(program_ms),
                *std::min_element(program_ms.begin(), program_ms.end()),
                *std::max_element(program_ms.begin(), program_ms.end()), Median(cat_ms),
                *std::min_element(cat_ms.begin(), cat_ms.end()),
                *std::max_element(cat_ms.begin(), cat_ms.end()), Median(ratios), bytes,
                peak.peak_kib, peak.data_kib, peak.code_kib);
}

} // namespace

int main(int argc, char **argv)
{
    try {
        Benchmark(Parse(argc, argv));
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "terminal_bench: %s\n", e.what());
        return 1;
    }
}
