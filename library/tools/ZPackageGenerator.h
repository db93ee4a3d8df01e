#pragma once

#include <QString>

#include <functional>

// What the generators of the shipped packages share: the start-up of the core on a scratch
// copy of the shipped templates with a page view that renders icons, the waits on the event
// loop, and the package's way out of the scratch library (exported to a package file, then
// imported into an empty resource folder, as a user imports it, which gives the package folder
// and the packages index that are shipped).
class ZPackageGenerator
{
public:
    // The name of the package icon that a build draws into its scratch folder.
    static const QString IconFile;

    // How a generator is called, checked, started and finished:
    //   PROGRAM TEMPLATE_FOLDER OUTPUT_FOLDER
    // TEMPLATE_FOLDER holds the shipped templates ("systemLibrary/..."); OUTPUT_FOLDER must not
    // exist or be empty, and receives "Packages/<packageGuid>/..." and "Packages/index.json".
    // The core runs on a copy of the templates and an empty scratch resource folder; build
    // receives the scratch folder and the output folder and makes the package packageGuid
    // there, drawing its icon into scratch/IconFile. The answer is the program's exit code:
    // 0 on success, 2 for wrong arguments, 1 when a step failed.
    static int run(int argc, char **argv, const char *program, const QString &packageGuid,
                   const std::function<bool(const QString &scratch, const QString &output)> &build);

    // Prints "program: message" on the error output.
    static void fail(const QString &message);
    // Runs the event loop for ms milliseconds.
    static void spin(int ms);
    // Runs the event loop until done() holds; false after timeout ms.
    static bool waitFor(const std::function<bool()> &done, int timeout);
    // Waits until every favourite folder below folder (one holding "favority.json") has its
    // "icon.png", the grabs a collect asked for having all been written; false after timeout
    // ms, with the folders that lack their icon printed.
    static bool waitForIcons(const QString &folder, int timeout);

private:
    static const char *s_program;
};
