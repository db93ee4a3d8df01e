/*
 * Runs a package build inside a started core and turns its result into an output resource folder.
 * run checks the arguments, copies the templates into a temporary folder, points the core's
 * environment variables there and starts it with a window before calling build. It then exports
 * the package from the scratch library, reopens the library on the output folder and imports the
 * file there. The wait helpers turn the event loop on the calling thread, so window exposure and
 * icon grabs can progress meanwhile.
 */
#include "ZPackageGenerator.h"

#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <memory>

const QString ZPackageGenerator::IconFile = QStringLiteral("package-icon.png");
const char *ZPackageGenerator::s_program = "zekra_package";

namespace {

// True when every favourite folder below folder has its "icon.png".
bool iconsWritten(const QString &folder)
{
    QDirIterator it(folder, { QStringLiteral("favority.json") }, QDir::Files,
                    QDirIterator::Subdirectories);
    // Stops at the first folder without an icon. A tree with no favority.json at all also answers
    // true, so true does not prove that anything was collected.
    while (it.hasNext()) {
        const QFileInfo favorite(it.next());
        if (!QFileInfo(favorite.dir().filePath(QStringLiteral("icon.png"))).isFile())
            return false;
    }
    return true;
}

// Rebuilds the tree from each file's path relative to source: source/systemLibrary/a.json lands in
// target/systemLibrary/a.json. Only files are walked, so an empty folder is not recreated.
// QFile::copy refuses to overwrite, so a file already present in target makes the copy fail.
bool copyTemplates(const QString &source, const QString &target)
{
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = QDir(target).filePath(QDir(source).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !QFile::copy(file, copy))
            return false;
    }
    return true;
}

} // namespace

void ZPackageGenerator::fail(const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", s_program, qPrintable(message));
}

void ZPackageGenerator::spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // processEvents returns once nothing is pending, so the short sleep keeps the loop from
    // spinning at full load. Time is tested only between passes, so a slow handler can stretch the
    // wait beyond ms.
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool ZPackageGenerator::waitFor(const std::function<bool()> &done, int timeout)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is asked before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (timer.elapsed() > timeout)
            return false;
        spin(20);
    }
    return true;
}

bool ZPackageGenerator::waitForIcons(const QString &folder, int timeout)
{
    const bool written = waitFor([&folder] { return iconsWritten(folder); }, timeout);
    if (!written) {
        fail(QStringLiteral("the icons of the collected items were not written:"));
        QDirIterator it(folder, { QStringLiteral("favority.json") }, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo favorite(it.next());
            if (!QFileInfo(favorite.dir().filePath(QStringLiteral("icon.png"))).isFile())
                fail(QStringLiteral("  ") + favorite.absolutePath());
        }
    }
    // What follows a grab (the copy of a document template's icon) runs on the same turn.
    spin(100);
    // This is the answer from before the last spin; an icon arriving during it does not turn a
    // failure into success.
    return written;
}

int ZPackageGenerator::run(
    int argc, char **argv, const char *program, const QString &packageGuid,
    const std::function<bool(const QString &scratch, const QString &output)> &build)
{
    s_program = program;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    // A generator never touches the settings of the user who runs it.
    QStandardPaths::setTestModeEnabled(true);
    // QApplication takes the options it knows, such as -platform, out of argc and argv, so the
    // count comes after it: the program name and two folders make 3.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEMPLATE_FOLDER OUTPUT_FOLDER\n", program);
        return 2;
    }
    const QString templates = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    if (!QFileInfo(templates + QStringLiteral("/systemLibrary")).isDir()) {
        fail(templates + QStringLiteral(" holds no systemLibrary folder"));
        return 2;
    }
    if (QDir(output).exists() && !QDir(output).isEmpty()) {
        fail(output + QStringLiteral(" is not empty"));
        return 2;
    }

    // The core works on a copy of the templates and on a scratch resource folder.
    QTemporaryDir scratch;
    // The conditions run in order and stop at the first failure, so output is created only once
    // the templates have been copied.
    if (!scratch.isValid() || !QDir(scratch.path()).mkpath(QStringLiteral("Resource")) ||
        !copyTemplates(templates, scratch.filePath(QStringLiteral("Template"))) ||
        !QDir().mkpath(output)) {
        fail(QStringLiteral("the working folders could not be made"));
        return 1;
    }
    const QString scratchTemplates = scratch.filePath(QStringLiteral("Template/"));
    qputenv("ZEKRA_TEMPLATE_PATH", QFile::encodeName(scratchTemplates));
    qputenv("ZEKRA_RESOURCE_PATH",
            QFile::encodeName(scratch.filePath(QStringLiteral("Resource/"))));

    auto *engine = new QQmlEngine;
    if (!zekraInitialize(engine, QUrl(), true, false)) {
        fail(QStringLiteral("the core did not start"));
        return 1;
    }
    // The page view that shows the pages while their icons are rendered.
    std::unique_ptr<QQuickView> window(new QQuickView(engine, nullptr));
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    window->resize(1000, 800);
    auto *view = new ZExplorer(window->contentItem());
    view->setSize(QSizeF(1000, 800));
    window->show();
    waitFor([&window] { return window->isExposed(); }, 10000);

    // From here a failure only clears done, so later steps are skipped but the teardown at the end
    // still runs.
    bool done = build(scratch.path(), output);

    // Exported to a package file, then imported into the output folder as a user imports it.
    const QString packageFile = scratch.filePath(QStringLiteral("package.zpk"));
    if (done && !resource().exportPackage(QUrl::fromLocalFile(packageFile), packageGuid)) {
        fail(QStringLiteral("the package could not be exported"));
        done = false;
    }
    if (done) {
        resource().uninitialize();
        // The library now opens on the output folder; if that fails, imported stays null and the
        // failure is reported below as a failed import.
        done = resource().initialize(QUrl::fromLocalFile(scratchTemplates),
                                     QUrl::fromLocalFile(output + QLatin1Char('/')));
        auto *imported = done ? qobject_cast<ZResourcePackage *>(
                                    resource().importPackage(QUrl::fromLocalFile(packageFile)))
                              : nullptr;
        if (imported && imported->guid() == packageGuid) {
            // The import leaves the kinds of the categories it made unnamed in their indexes;
            // the library names them when it loads them, and saves them so.
            resource().uninitialize();
            done = resource().initialize(QUrl::fromLocalFile(scratchTemplates),
                                         QUrl::fromLocalFile(output + QLatin1Char('/')));
            resource().save();
            // Looked up again, since the pointer from the import belongs to the library state that
            // uninitialize closed.
            imported = done ? resource().findPackageByGuid(packageGuid) : nullptr;
        }
        if (!imported || imported->guid() != packageGuid) {
            fail(QStringLiteral("the package file could not be imported"));
            done = false;
        } else if (!resource().modifyPackageIcon(imported,
                                                 QUrl::fromLocalFile(scratch.filePath(IconFile)))) {
            // An import takes the categories only; the icon is set as the manager sets it.
            fail(QStringLiteral("the package icon could not be set"));
            done = false;
        }
    }

    // The view was built on the window's content item, so it goes first, then the window, and the
    // core last.
    delete view;
    window.reset();
    zekraUninitialize();
    if (done)
        std::printf("package %s written into %s\n", qPrintable(packageGuid),
                    qPrintable(QDir(output).filePath(QStringLiteral("Packages"))));
    return done ? 0 : 1;
}
