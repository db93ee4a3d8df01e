#pragma once

#include <QString>

#include <cstdio>

// Keeps what libraries print on their own (libpng's and libtiff's default error handlers,
// GDAL's, fontconfig's: all write to C's stderr stream) away from the messages the program
// itself prints on standard error. While an object lives, the stream stderr names is the log
// file given (or nothing, when it cannot be opened), and the program's messages go to
// programStream(), which writes to the original standard error. Writes made to file
// descriptor 2 directly (the crash report, a sanitizer's) still reach standard error. The
// streams are never closed (a library may hold on to the one it found in stderr).
// Main thread; one object at a time.
class ZLibraryOutput
{
public:
    explicit ZLibraryOutput(const QString &logFile);
    ~ZLibraryOutput();
    ZLibraryOutput(const ZLibraryOutput &) = delete;
    ZLibraryOutput &operator=(const ZLibraryOutput &) = delete;

    // The stream for the program's own messages: standard error as it was (stderr when no
    // object lives).
    static FILE *programStream();

private:
    FILE *m_formerStderr = nullptr;
    FILE *m_log = nullptr;
};
