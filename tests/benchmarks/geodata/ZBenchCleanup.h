#pragma once

#include <QString>
#include <QStringList>

// The geodata benchmark's temporary folder goes with an interrupted run: on SIGINT, SIGTERM or
// SIGHUP the process stops the child program it waits for, removes the folder and then ends
// as the signal would have ended it. The handler uses only calls that are safe in a signal
// handler (kill, waitpid, openat, getdents64, unlinkat).
namespace ZBenchCleanup {

// Removes folder (and all it holds) when one of those signals ends the process. The first
// folder named stays the one removed: a later one lies inside it.
void removeOnSignal(const QString &folder);

// Runs program with arguments and waits for it; the child is stopped first if a signal ends
// this process meanwhile. Returns its exit code, -1 when it did not start or crashed.
int execute(const QString &program, const QStringList &arguments);

// The process id of the child being waited for (0 for none); execute sets it itself.
void setChild(long long pid);

} // namespace ZBenchCleanup
