#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QtGlobal>

class QDialog;

// Runs a dialog modally. The installed runner can be replaced, so that tests answer a
// dialog through its events instead of blocking in a nested event loop.
class ZEKRACORE_EXPORT ZDialogRunner
{
public:
    ZDialogRunner();
    virtual ~ZDialogRunner();

    // Shows dialog modally and returns its result code (QDialog::Accepted or Rejected).
    virtual int run(QDialog &dialog);

    // The runner in use: the one installed last, else the one that calls QDialog::exec.
    static ZDialogRunner *instance();
    // Installs runner (not owned; it must outlive its use); null restores the default one.
    static void setInstance(ZDialogRunner *runner);

private:
    Q_DISABLE_COPY(ZDialogRunner)
};
