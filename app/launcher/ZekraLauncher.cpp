// ZekraApp: starts the program, ZekraApp-bin in the folder of this executable (the build tree)
// or else in the installed program folder relative to it (<prefix>/lib/zekra beside
// <prefix>/bin), in this very
// process with glibc's malloc tuned for the program's start-up. glibc reads its tunables only
// when a process starts, so they have to be in the environment the program is executed with.
// The process id stays the same (whoever started ZekraApp may wait on it or signal it), and the
// arguments, the first included, reach the program unchanged.
//
// Plain libc and POSIX: this runs before every start of the program, so it stays small.
#include "ZekraLauncherSettings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// The installed program folder relative to the launcher's folder, set by the build from the
// install layout.
#ifndef ZEKRA_LAUNCHER_PROGRAM_DIR
#define ZEKRA_LAUNCHER_PROGRAM_DIR "../lib/zekra/"
#endif

namespace {
// The program, in the folder of this executable or in the installed program folder.
const char kProgramName[] = "ZekraApp-bin";
const char kInstalledProgramName[] = ZEKRA_LAUNCHER_PROGRAM_DIR "ZekraApp-bin";

const int kCannotStart = 127;

int fail(const char *what, const char *path, int error)
{
    std::fprintf(stderr, "ZekraApp: %s %s: %s\n", what, path, std::strerror(error));
    return kCannotStart;
}
} // namespace

int main(int, char **argv)
{
    // The program's path: this executable's folder, as the kernel names it (not argv[0] or
    // PATH, which the caller chooses), and the program's name.
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length < 0)
        return fail("cannot find", "/proc/self/exe", errno);
    if (static_cast<size_t>(length) >= sizeof path)
        return fail("cannot find", "/proc/self/exe", ENAMETOOLONG);
    path[length] = '\0';
    char *const slash = std::strrchr(path, '/');
    const size_t folder = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    if (folder + sizeof kInstalledProgramName > sizeof path)
        return fail("cannot start the program beside", path, ENAMETOOLONG);
    // Beside the launcher first; the installed folder only when it holds the program, so a
    // program that is missing everywhere is reported beside the launcher.
    std::memcpy(path + folder, kProgramName, sizeof kProgramName);
    if (access(path, F_OK) != 0) {
        char installed[PATH_MAX];
        std::memcpy(installed, path, folder);
        std::memcpy(installed + folder, kInstalledProgramName, sizeof kInstalledProgramName);
        if (access(installed, F_OK) == 0)
            std::memcpy(path, installed, folder + sizeof kInstalledProgramName);
    }

    // A setting of the user's own wins, and then there is nothing for the program to remove.
    // The marker tells the program to remove both again, so that the processes it starts get
    // the user's environment.
    if (!std::getenv(kZekraTunablesVariable)) {
        setenv(kZekraTunablesVariable, kZekraMallocTunables, 1);
        setenv(kZekraLauncherMarker, "1", 1);
    }

    execv(path, argv);
    return fail("cannot start", path, errno);
}
