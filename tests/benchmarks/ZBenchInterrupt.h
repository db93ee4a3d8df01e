#pragma once

// What every benchmark program does first: it answers --help (or -h) with its usage and ends
// without measuring anything, and when SIGINT or SIGTERM ends it, it removes the temporary
// folders it made, so an interrupted run leaves nothing behind.
//
// The signal handler only writes the signal's number into a pipe (all a handler may safely
// do); a thread waiting on the pipe removes the folders and ends the program with the
// signal's status. The signal mask stays as it was, so the programs a benchmark starts still
// end on these signals.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zbench {

inline std::mutex &interruptMutex()
{
    static std::mutex mutex;
    return mutex;
}

inline std::vector<QString> &interruptFolders()
{
    static std::vector<QString> folders;
    return folders;
}

inline bool &interrupted()
{
    static bool value = false;
    return value;
}

inline int &interruptPipe()
{
    static int writeEnd = -1;
    return writeEnd;
}

// Prints usage and tells true when an argument asks for help.
inline bool wantsHelp(int argc, char **argv, const char *usage)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
    }
    return false;
}

// Passes the signal on to the programs this one started and to theirs (a timing wrapper such
// as GNU time ignores it and would leave its program writing into the folders about to be
// removed), then waits until its own children have ended.
inline void endChildren(int signal)
{
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "PID (NAME) STATE PPID ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields.at(1).toLongLong()].append(pid);
    }
    QList<qint64> descendants = children.value(qint64(getpid()));
    for (int i = 0; i < descendants.size(); ++i)
        descendants += children.value(descendants.at(i));
    for (const qint64 pid : qAsConst(descendants))
        kill(pid_t(pid), signal);
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) { }
}

// Removes the registered folders when SIGINT or SIGTERM arrives, then ends the program.
inline void cleanUpOnInterrupt()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    interruptPipe() = ends[1];
    std::thread([readEnd = ends[0]] {
        unsigned char number = 0;
        while (read(readEnd, &number, 1) < 0) { } // a read interrupted by a signal is asked again
        std::vector<QString> folders;
        {
            std::lock_guard<std::mutex> lock(interruptMutex());
            interrupted() = true;
            folders = interruptFolders();
        }
        endChildren(number);
        // The program's own threads may still be writing into them: a folder that gained a
        // file while it was being removed is removed again (once it is gone, writes into it fail).
        for (const QString &folder : folders) {
            for (int attempt = 0; attempt < 10 && QDir(folder).exists(); ++attempt)
                QDir(folder).removeRecursively();
        }
        std::fprintf(stderr, "interrupted: the temporary files are removed\n");
        _exit(128 + number);
    }).detach();
    struct sigaction action = {};
    action.sa_handler = [](int signal) {
        const unsigned char number = static_cast<unsigned char>(signal);
        if (write(interruptPipe(), &number, 1) < 0) { } // nothing more a handler can do
    };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// A folder (of the program's own making) to remove on an interrupt. Once an interrupt has come,
// a folder made meanwhile is removed at once and the calling thread waits for the end.
inline void removeOnInterrupt(const QString &folder)
{
    if (folder.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> lock(interruptMutex());
        if (!interrupted()) {
            interruptFolders().push_back(folder);
            return;
        }
    }
    QDir(folder).removeRecursively();
    for (;;)
        pause();
}

} // namespace zbench
