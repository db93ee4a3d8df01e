#include "ZCrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

// Everything the signal handler calls is async-signal-safe: open, write, close, sigaction,
// pthread_sigmask, raise, nanosleep, gettid, and backtrace/backtrace_symbols_fd, whose one
// allocation (loading the unwinder) happens at installation.
namespace {
const int kCrashSignals[] = { SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL };
const int kMaxFrames = 128;

// The handler runs on its own stack so a stack overflow can still be reported.
alignas(16) char s_alternateStack[64 * 1024];
// The thread that writes the report; 0 before any crash.
std::atomic<pid_t> s_reportingThread { 0 };
static_assert(std::atomic<pid_t>::is_always_lock_free, "used in a signal handler");

size_t textLength(const char *text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

void writeAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        length -= size_t(written);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, textLength(text));
}

void writeNumber(int fd, uintptr_t value, unsigned base)
{
    char digits[2 + sizeof(value) * 8];
    size_t pos = sizeof(digits);
    do {
        const unsigned digit = unsigned(value % base);
        digits[--pos] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0);
    if (base == 16) {
        digits[--pos] = 'x';
        digits[--pos] = '0';
    }
    writeAll(fd, digits + pos, sizeof(digits) - pos);
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGFPE:
        return "SIGFPE";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    default:
        return "unknown signal";
    }
}

void writeReport(int sig, const siginfo_t *info)
{
    const int fd = open(ZCrashHandler::dumpFileName(),
                        O_CREAT | O_TRUNC | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeText(fd, "crash: signal ");
    writeNumber(fd, uintptr_t(sig), 10);
    writeText(fd, " (");
    writeText(fd, signalName(sig));
    writeText(fd, ")\n");
    if (info) {
        writeText(fd, "code: ");
        writeNumber(fd, uintptr_t(info->si_code), 10);
        if (sig != SIGABRT) {
            writeText(fd, "\naddress: ");
            writeNumber(fd, reinterpret_cast<uintptr_t>(info->si_addr), 16);
        }
        writeText(fd, "\n");
    }
    writeText(fd, "process: ");
    writeNumber(fd, uintptr_t(getpid()), 10);
    writeText(fd, "\nbacktrace:\n");
    void *frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
}

void endWithDefaultAction(int sig)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(sig);
    // A fault signal that raise() could not deliver comes back when the faulting
    // instruction runs again after the return, now with the default action.
}

void crashSignalHandler(int sig, siginfo_t *info, void *)
{
    const pid_t self = gettid();
    pid_t reporter = 0;
    if (s_reportingThread.compare_exchange_strong(reporter, self)) {
        const int savedErrno = errno;
        writeReport(sig, info);
        errno = savedErrno;
    } else if (reporter != self) {
        // Another thread is writing the report and ends the process when done; give it
        // time rather than cutting the report short.
        for (int i = 0; i < 50; ++i) {
            struct timespec pause = { 0, 100 * 1000 * 1000 };
            nanosleep(&pause, nullptr);
        }
    }
    // A crash inside the report itself, or the end of the wait, ends the process here.
    endWithDefaultAction(sig);
}
} // namespace

const char *ZCrashHandler::dumpFileName()
{
    return "core.dmp";
}

bool ZCrashHandler::install()
{
    // The first call of backtrace() loads the unwinder, which allocates; doing it here keeps
    // the handler free of allocations.
    void *frames[1];
    backtrace(frames, 1);

    stack_t stack = {};
    stack.ss_sp = s_alternateStack;
    stack.ss_size = sizeof(s_alternateStack);
    const bool haveStack = sigaltstack(&stack, nullptr) == 0;

    bool ok = true;
    for (const int sig : kCrashSignals) {
        struct sigaction action = {};
        action.sa_sigaction = crashSignalHandler;
        action.sa_flags = SA_SIGINFO | SA_RESETHAND | (haveStack ? SA_ONSTACK : 0);
        sigemptyset(&action.sa_mask);
        ok = sigaction(sig, &action, nullptr) == 0 && ok;
    }
    return ok;
}
