#pragma once

// Writes a crash report "core.dmp" into the current directory when the process dies of
// SIGSEGV, SIGABRT, SIGFPE, SIGBUS or SIGILL, then lets the signal end the process as it
// would without the handler. Each crash replaces the file.
class ZCrashHandler
{
public:
    // Installs the handler for the crash signals. Call it first thing in main, before any
    // Qt object exists. Returns false when a handler could not be installed.
    static bool install();

    // The name of the report, relative to the current directory.
    static const char *dumpFileName();

private:
    ZCrashHandler() = delete;
};
