#include "ZStartupWarmUp.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QThread>

namespace {
// The plugin file a module's qmldir names ("plugin NAME [FOLDER]"), or an empty string.
QString modulePlugin(const QString &moduleFolder)
{
    QFile qmldir(moduleFolder + QStringLiteral("/qmldir"));
    if (!qmldir.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    while (!qmldir.atEnd()) {
        const QStringList words =
            QString::fromUtf8(qmldir.readLine()).simplified().split(QLatin1Char(' '));
        if (words.size() < 2 || words.first() != QLatin1String("plugin"))
            continue;
        const QDir folder(words.size() > 2 ? QDir(moduleFolder).filePath(words.at(2))
                                           : moduleFolder);
        return folder.filePath(QStringLiteral("lib") + words.at(1) + QStringLiteral(".so"));
    }
    return QString();
}
} // namespace

void ZStartupWarmUp::skipRedundantCheck()
{
    if (!qEnvironmentVariableIsSet("QT_OPENGL_NO_SANITY_CHECK"))
        qputenv("QT_OPENGL_NO_SANITY_CHECK", "1");
}

QStringList ZStartupWarmUp::windowModules()
{
    // The order the engine imports them in; the dialogs module imports the widget dialogs'.
    return { QStringLiteral("QtQuick.2"),        QStringLiteral("QtQuick/Window.2"),
             QStringLiteral("QtQuick/Controls"), QStringLiteral("QtQml"),
             QStringLiteral("QtQuick/Dialogs"),  QStringLiteral("QtQuick/PrivateWidgets") };
}

ZStartupWarmUp::ZStartupWarmUp(const QStringList &modules)
{
    const QDir imports(QLibraryInfo::location(QLibraryInfo::Qml2ImportsPath));
    for (const QString &module : modules) {
        const QString plugin = modulePlugin(imports.filePath(module));
        if (!plugin.isEmpty() && QFile::exists(plugin))
            m_pluginFiles << plugin;
    }
}

ZStartupWarmUp::~ZStartupWarmUp()
{
    if (m_thread)
        m_thread->wait();
}

void ZStartupWarmUp::start()
{
    if (m_thread)
        return;
    const bool driver =
        QGuiApplication::platformName() == QLatin1String("xcb") && drawsWithOpenGL();
    m_thread.reset(QThread::create([this, driver] {
        // Only the libraries: the engine makes the plugin objects on its own thread. The
        // loaders are made here too, as making one reads the file's plugin data. They come
        // first: the window's compile waits for them.
        for (const QString &file : qAsConst(m_pluginFiles)) {
            m_plugins.push_back(std::make_unique<QPluginLoader>(file));
            m_plugins.back()->load();
        }
        m_pluginsLoaded.release();
        // Asking for the formats loads every image format plugin: the first picture read
        // without a format would load them all to ask each whether it reads the file.
        QImageReader::supportedImageFormats();
        if (driver) {
            // A context made and thrown away leaves the driver loaded and its screen set up
            // for the whole process; the window's own context finds both ready.
            QOpenGLContext context;
            context.create();
        }
    }));
    m_thread->start();
}

void ZStartupWarmUp::waitForPlugins()
{
    if (!m_thread)
        return;
    m_pluginsLoaded.acquire();
    m_pluginsLoaded.release();
}

QStringList ZStartupWarmUp::pluginFiles() const
{
    return m_pluginFiles;
}

bool ZStartupWarmUp::drawsWithOpenGL()
{
    // The software renderer, chosen in the environment, needs no driver.
    for (const char *name : { "QT_QUICK_BACKEND", "QMLSCENE_DEVICE" }) {
        const QByteArray backend = qgetenv(name);
        if (!backend.isEmpty() && backend != "opengl")
            return false;
    }
    return true;
}
