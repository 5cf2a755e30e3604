// rioconsole-field: presses the simulated module's inputs from a terminal
// of its own, one key each, by rewriting the inputs file that the module
// reads at each read (simmodule/settings.cpp).
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "simmodule/field/field.hpp"
#include "simmodule/field/fieldscreen.hpp"
#include "simmodule/field/inputsfile.hpp"

namespace {

const char usage[] =
    "usage: rioconsole-field [--file FILE] [--rest]\n"
    "Presses the inputs of the simulated module (rioconsole-sim) from a second\n"
    "terminal, one key each, by rewriting the inputs file that it reads at\n"
    "each read (RIOSIM_INPUTS_FILE).\n"
    "  --file FILE  the inputs file; default $XDG_RUNTIME_DIR/rioconsole-sim/inputs\n"
    "  --rest       put every input off, unless a rioconsole-field presses the\n"
    "               file, and print the file's name\n";

// The signal handler writes one byte to wakepipe[1]. The poll in press also watches wakepipe[0],
// so it returns at once, and stopped then ends the loop.
int wakepipe[2] = {-1, -1};
volatile std::sig_atomic_t stopped = 0;

void onsignal(int /*signal*/)
{
    stopped = 1;
    const char byte = 0;
    const ssize_t written = write(wakepipe[1], &byte, 1);
    (void)written;
}

int64_t millisecondsnow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Options {
    std::string path;
    bool rest = false;
    bool help = false;
};

// Accepts --file FILE, --file=FILE, --rest, --help and -h. An empty file name, a --file without a
// name, or any other word makes parse fail, and main then prints the usage and returns 2.
bool parse(int argc, char** argv, Options& options)
{
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--file" && index + 1 < argc && argv[index + 1][0] != '\0') {
            options.path = argv[++index];
        } else if (argument.rfind("--file=", 0) == 0 && argument.size() > 7) {
            options.path = argument.substr(7);
        } else if (argument == "--rest") {
            options.rest = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else {
            return false;
        }
    }
    return true;
}

// The terminal without line editing or echo, so that each key counts at
// once; Ctrl-C still ends.
struct Terminal {
    bool raw = false;
    termios saved{};
};

void makeraw(Terminal& terminal)
{
    if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &terminal.saved) != 0) {
        return;
    }
    termios raw = terminal.saved;
    // ISIG stays on, so Ctrl-C still raises SIGINT. VMIN 1 and VTIME 0 make a read wait for at
    // least one key.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminal.raw = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

// Only a terminal that makeraw changed is set back.
void restore(const Terminal& terminal)
{
    if (terminal.raw) {
        (void)tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved);
    }
}

void writeout(const std::string& text)
{
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    (void)written;
}

// On a terminal the screen, drawn again in place; elsewhere a line for
// each text written to the file.
void show(const std::string& screen, bool onterminal)
{
    if (!onterminal) {
        return;
    }
    // The cursor goes home and each line clears the rest of its row with ESC[K. ESC[J then clears
    // below the last line, so a shorter screen leaves nothing of the one before.
    std::string text = "\033[H";
    for (size_t start = 0; start < screen.size();) {
        const size_t end = screen.find('\n', start);
        text += screen.substr(start, end - start) + "\033[K\n";
        start = end + 1;
    }
    writeout(text + "\033[J");
}

void installsignals()
{
    // sa_flags stays 0, without SA_RESTART, so a signal ends a waiting read with EINTR. Ignoring
    // SIGPIPE makes a write to a closed output fail instead of ending the program.
    struct sigaction action {};
    action.sa_handler = onsignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        (void)sigaction(signal, &action, nullptr);
    }
    (void)std::signal(SIGPIPE, SIG_IGN);
}

// Reads the keys that are there; false at the end of standard input.
bool readkeys(field::Field& state)
{
    char keys[64];
    const ssize_t count = read(STDIN_FILENO, keys, sizeof keys);
    // EINTR and EAGAIN keep the keys open; any other error ends them, like the end of input does.
    if (count < 0) {
        return errno == EINTR || errno == EAGAIN;
    }
    for (ssize_t index = 0; index < count; ++index) {
        field::presskey(state, keys[index], millisecondsnow());
    }
    return count > 0;
}

int press(const std::string& path, bool onterminal)
{
    field::Field state;
    std::string written;
    std::string problem;
    bool keysopen = true;
    std::string shown;
    for (;;) {
        field::advance(state, millisecondsnow());
        const std::string text = field::filetext(state);
        // The file is rewritten only when its text changes. After a failed write, written keeps
        // the old text, so the next pass tries again, and problem goes on the screen.
        if (text != written && field::writeatomic(path, text, problem)) {
            written = text;
            // Off a terminal, each text that is written goes to standard output as a line.
            if (!onterminal) {
                writeout(text);
            }
        }
        const std::string screen = field::screen(state, path, problem);
        if (screen != shown) {
            show(screen, onterminal);
            shown = screen;
        }
        const int64_t next = field::nextchange(state);
        // At the end of the keys, once what was typed is done: held inputs wait for no one.
        if (state.ended || stopped != 0 || (!keysopen && next == field::never)) {
            break;
        }
        const int64_t now = millisecondsnow();
        // A failed write is tried again a moment later.
        int timeout = next == field::never ? -1 : static_cast<int>(next > now ? next - now : 0);
        // Example: when the next change is 1500 ms away and the last write failed, poll waits only
        // 200 ms.
        if (text != written && (timeout < 0 || timeout > 200)) {
            timeout = 200;
        }
        // Once the keys are closed, the descriptor -1 makes poll skip standard input, leaving only
        // the wake pipe and the timeout.
        pollfd waits[2] = {{keysopen ? STDIN_FILENO : -1, POLLIN, 0}, {wakepipe[0], POLLIN, 0}};
        // POLLHUP also leads to a read, which then returns 0 and closes the keys.
        if (poll(waits, 2, timeout) > 0 && (waits[0].revents & (POLLIN | POLLHUP)) != 0) {
            keysopen = readkeys(state);
        }
    }
    // The field is let go: every input off, the bus back.
    const bool rested = field::writeatomic(path, field::filetext(field::Field{}), problem);
    if (!rested) {
        (void)std::fprintf(stderr, "rioconsole-field: %s\n", problem.c_str());
    }
    // The exit status tells only whether the final rest text was written.
    return rested ? 0 : 1;
}

} // namespace

// Order: the options, the folder, the lock; then, for a press run, the wake pipe before the
// signals that write into it, then raw mode and the press loop, and the terminal is restored
// after.
int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        (void)std::fputs(usage, stderr);
        return 2;
    }
    if (options.help) {
        (void)std::fputs(usage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::string problem;
    if (options.path.empty()) {
        // Only the default path gets its folder made and checked; a --file path is used as given.
        options.path = field::defaultpath();
        if (!field::makedefaultfolder(options.path, problem)) {
            (void)std::fprintf(stderr, "rioconsole-field: %s\n", problem.c_str());
            return 1;
        }
    }
    bool busy = false;
    // The lock is taken for --rest too, to learn whether another press program runs. Its
    // descriptor stays open, holding the lock until exit.
    const int lock = field::lockinputs(options.path, busy, problem);
    if (options.rest) {
        // A running press program keeps what it presses.
        if (!busy && (lock < 0 || !field::writeatomic(options.path, field::filetext(field::Field{}),
                                                      problem))) {
            (void)std::fprintf(stderr, "rioconsole-field: %s\n", problem.c_str());
            return 1;
        }
        (void)std::printf("%s\n", options.path.c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (lock < 0) {
        (void)std::fprintf(stderr, "rioconsole-field: %s\n", problem.c_str());
        return 1;
    }
    if (pipe2(wakepipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        (void)std::fprintf(stderr, "rioconsole-field: %s\n", std::strerror(errno));
        return 1;
    }
    installsignals();
    Terminal terminal;
    makeraw(terminal);
    // Output to a terminal shows the screen redrawn in place; otherwise only the file's texts are
    // written.
    const bool onterminal = isatty(STDOUT_FILENO) != 0;
    if (onterminal) {
        writeout("\033[H\033[J");
    }
    const int status = press(options.path, onterminal);
    restore(terminal);
    return status;
}
