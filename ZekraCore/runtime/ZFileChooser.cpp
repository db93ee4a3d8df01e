/*
 * Answers file questions through one replaceable chooser, whose default shows Qt's static dialogs
 * and returns an empty path, like a cancel, when no QApplication exists.
 */
#include "runtime/ZFileChooser.h"

#include <QApplication>
#include <QDebug>
#include <QFileDialog>

namespace {
ZFileChooser *s_installedChooser = nullptr;

// File dialogs are widgets: without a widgets application they cannot be shown.
bool canShowDialogs()
{
    // The cast also gives null before an application object exists, so an early call counts as a
    // cancel.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    qWarning() << "A file dialog needs a widgets application; the choice is cancelled";
    return false;
}
} // namespace

ZFileChooser::ZFileChooser() = default;
ZFileChooser::~ZFileChooser()
{
    // Destroying a chooser that is not installed must leave the installed one in use.
    if (s_installedChooser == this)
        s_installedChooser = nullptr;
}

QString ZFileChooser::openFileName(const QString &caption, const QString &folder,
                                   const QString &filter)
{
    if (!canShowDialogs())
        return QString();
    return QFileDialog::getOpenFileName(nullptr, caption, folder, filter);
}

QString ZFileChooser::saveFileName(const QString &caption, const QString &folder,
                                   const QString &filter)
{
    if (!canShowDialogs())
        return QString();
    return QFileDialog::getSaveFileName(nullptr, caption, folder, filter);
}

ZFileChooser *ZFileChooser::instance()
{
    // Built on the first call, even while another chooser is installed.
    static ZFileChooser defaultChooser;
    return s_installedChooser ? s_installedChooser : &defaultChooser;
}

void ZFileChooser::setInstance(ZFileChooser *chooser)
{
    s_installedChooser = chooser;
}
