/*
 * Keeps the process-wide choice of the runner that shows modal dialogs, with a built-in one as
 * fallback.
 */
#include "runtime/ZDialogRunner.h"

#include <QDialog>

namespace {
ZDialogRunner *s_installedRunner = nullptr;
}

ZDialogRunner::ZDialogRunner() = default;
ZDialogRunner::~ZDialogRunner()
{
    // Destroying a runner that is not installed leaves the installed one in place.
    if (s_installedRunner == this)
        s_installedRunner = nullptr;
}

int ZDialogRunner::run(QDialog &dialog)
{
    return dialog.exec();
}

ZDialogRunner *ZDialogRunner::instance()
{
    static ZDialogRunner defaultRunner;
    return s_installedRunner ? s_installedRunner : &defaultRunner;
}

void ZDialogRunner::setInstance(ZDialogRunner *runner)
{
    s_installedRunner = runner;
}
