#pragma once

#include <QString>
#include <QStringList>

// The program's export from the command line:
//   ZekraApp --export OUTPUT [--dpi N] [--pages A-B] DOCUMENT
// writes OUTPUT by its suffix (.pdf, .svg, .png, .jpg, .tif) without showing a window, prints
// nothing but errors (and, for a document that opens only in part, what was left out) and
// returns the exit code.

// The parsed command line of an export.
struct ZExportCommand
{
    QString output;
    QString document;
    double dpi = 0; // 0: the document's resolution
    int firstPage = 0; // 0 and 0: every page
    int lastPage = 0;
};

// Whether the arguments (the program path first) ask for an export.
bool zekraIsExportCommand(const QStringList &arguments);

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
