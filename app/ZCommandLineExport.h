#pragma once

#include <QString>
#include <QStringList>

// The program's export from the command line:
//   ZekraApp --export OUTPUT [--dpi N] [--pages A-B] [--page-picture] DOCUMENT
// writes OUTPUT by its suffix (.pdf, .svg, .png, .jpg, .tif) without showing a window, prints
// nothing but errors (and, for a document that opens only in part, what was left out), in
// Chinese as the interface speaks, and returns the exit code. A .tif of pages that each hold
// one map sheet is the sheet's georeferenced GeoTIFF; --page-picture writes the page's plain
// picture instead. It needs no display: without one it runs on Qt's offscreen platform.

// The parsed command line of an export.
struct ZExportCommand
{
    QString output;
    QString document;
    double dpi = 0; // 0: the document's resolution
    int firstPage = 0; // 0 and 0: every page
    int lastPage = 0;
    bool pagePicture = false; // a .tif of a map page as the page's picture, not the GeoTIFF
};

// Whether the arguments (the program path first) ask for an export.
bool zekraIsExportCommand(const QStringList &arguments);
bool zekraIsExportCommand(int argc, char **argv);

// Before the application object exists, for an export: chooses the platform so that the export
// runs without a display. With neither DISPLAY nor WAYLAND_DISPLAY set it is Qt's offscreen
// platform; otherwise the usual one, falling back to offscreen when its display cannot be
// opened. A platform the user named (-platform, QT_QPA_PLATFORM) is tried first. Also drops
// Qt's notes while the platform is chosen (a display that cannot be opened is no error here)
// and turns a fatal error into exit code kExportFailed with its message, without a core dump.
void zekraPrepareExportPlatform();

// Parses an export's arguments; false with error set for a malformed command line.
bool zekraParseExportCommand(const QStringList &arguments, ZExportCommand *command, QString *error);

// Exit codes of the export.
enum ZExportExit {
    kExportDone = 0,
    kExportFailed = 1, // the export could not be written (the message says why)
    kExportUsage = 2, // malformed command line or unknown suffix
    kExportDocumentUnreadable = 3, // the document is missing or cannot be read
    kExportCoreFailed = 4, // the core did not start
};

// Runs the export in the running application (after its names are set): starts the core,
// opens the document, writes the output and shuts the core down. Returns the exit code; every
// failure is printed on standard error with its cause.
int zekraRunExportCommand(const QStringList &arguments);
