#include "ZLibraryOutput.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {
FILE *s_program = nullptr;
}

ZLibraryOutput::ZLibraryOutput(const QString &logFile)
{
    const int copy = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    FILE *program = copy >= 0 ? ::fdopen(copy, "w") : nullptr;
    if (!program) {
        if (copy >= 0)
            ::close(copy);
        return;
    }
    std::setvbuf(program, nullptr, _IONBF, 0);
    FILE *log = logFile.isEmpty() ? nullptr : std::fopen(QFile::encodeName(logFile), "ae");
    if (!log)
        log = std::fopen("/dev/null", "we");
    if (!log) {
        std::fclose(program);
        return;
    }
    std::fflush(stderr);
    m_formerStderr = stderr;
    m_log = log;
    s_program = program;
    stderr = log;
}

// The two streams stay open until the process ends: a library may keep the stream it found in
// stderr (GDAL's default error handler does) and write to it later.
ZLibraryOutput::~ZLibraryOutput()
{
    if (!m_log)
        return;
    std::fflush(m_log);
    stderr = m_formerStderr;
    s_program = nullptr;
}

FILE *ZLibraryOutput::programStream()
{
    return s_program ? s_program : stderr;
}
