#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

// Asks the user for a file through the system's modal file dialogs. The installed chooser can
// be replaced, so that tests answer with a prepared path instead of blocking in a dialog.
class ZEKRACORE_EXPORT ZFileChooser
{
public:
    ZFileChooser();
    virtual ~ZFileChooser();

    // The path of an existing file to open, or an empty string when the user cancelled.
    virtual QString openFileName(const QString &caption, const QString &folder,
                                 const QString &filter);
    // The path to save to, or an empty string when the user cancelled. When the path names an
    // existing file, the user has agreed to replace it.
    virtual QString saveFileName(const QString &caption, const QString &folder,
                                 const QString &filter);

    // The chooser in use: the one installed last, else the one that shows QFileDialog.
    static ZFileChooser *instance();
    // Installs chooser (not owned; it must outlive its use); null restores the default one.
    static void setInstance(ZFileChooser *chooser);

private:
    Q_DISABLE_COPY(ZFileChooser)
};
