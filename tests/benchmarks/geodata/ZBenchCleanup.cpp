/*
 * Deletes one temporary folder when SIGINT, SIGTERM or SIGHUP ends the program, after stopping the
 * child process it was running. removeOnSignal stores the path and installs the handler, and
 * execute publishes the running child's pid through setChild. The handler reads both from static
 * variables and uses plain system calls, as it may interrupt the program inside Qt or the
 * allocator.
 */
#include "ZBenchCleanup.h"

#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZBenchCleanup {

namespace {

    // The folder's path, written before the handler is installed.
    char s_folder[4096];
    volatile sig_atomic_t s_child = 0;

    // Mirrors the record layout that getdents64 writes, so the order and types of the fields must
    // stay. The name runs past its one declared byte up to a terminating zero, and length is the
    // step to the next record.
    struct DirectoryEntry
    {
        unsigned long long inode;
        long long offset;
        unsigned short length;
        unsigned char type;
        char name[1];
    };

    bool isDots(const char *name)
    {
        return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
    }

    // Removes what the directory open at fd holds; symbolic links are removed, never followed.
    void emptyDirectory(int fd, int depth)
    {
        alignas(8) char buffer[4096];
        bool removed = true;
        // Entries are read again after a pass that removed some, as removing moves the
        // directory's read position.
        while (removed) {
            removed = false;
            lseek(fd, 0, SEEK_SET);
            for (;;) {
                const long read = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
                if (read <= 0)
                    break;
                for (long at = 0; at < read;) {
                    const auto *entry = reinterpret_cast<const DirectoryEntry *>(buffer + at);
                    at += entry->length;
                    if (isDots(entry->name))
                        continue;
                    // Without AT_REMOVEDIR this fails on a directory, which is then opened and
                    // emptied below.
                    if (unlinkat(fd, entry->name, 0) == 0) {
                        removed = true;
                        continue;
                    }
                    // Each level keeps its own 4096-byte buffer on the stack, so the depth is
                    // bounded; a directory found at depth 64 is left in place.
                    if (depth >= 64)
                        continue;
                    const int child =
                        openat(fd, entry->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (child < 0)
                        continue;
                    emptyDirectory(child, depth + 1);
                    close(child);
                    if (unlinkat(fd, entry->name, AT_REMOVEDIR) == 0)
                        removed = true;
                }
            }
        }
    }

    void onSignal(int signal)
    {
        const pid_t child = pid_t(s_child);
        if (child > 0) {
            kill(child, SIGTERM);
            int status = 0;
            // Waits for the child's end, so that it no longer writes into the folder being
            // emptied.
            waitpid(child, &status, 0);
        }
        if (s_folder[0]) {
            const int fd = open(s_folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                emptyDirectory(fd, 0);
                close(fd);
            }
            rmdir(s_folder);
        }
        // The signal is blocked while its handler runs, so the raised one takes effect on return
        // and the parent sees a death by signal.
        std::signal(signal, SIG_DFL);
        raise(signal);
    }

} // namespace

void removeOnSignal(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // Only the first folder is kept. The longest path accepted is 4095 bytes, which leaves room
    // for the terminating zero copied below.
    if (s_folder[0] || path.isEmpty() || size_t(path.size()) >= sizeof s_folder)
        return;
    std::memcpy(s_folder, path.constData(), size_t(path.size()) + 1);
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaction(signal, &action, nullptr);
}

void setChild(long long pid)
{
    s_child = sig_atomic_t(pid);
}

// Returns the program's exit code, or -1 when it fails to start or crashes.
int execute(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return -1;
    setChild(process.processId());
    process.waitForFinished(-1);
    // Once the process is reaped its pid may be reused; zero makes the handler skip the kill.
    setChild(0);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace ZBenchCleanup
