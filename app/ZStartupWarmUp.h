#pragma once

#include <QSemaphore>
#include <QStringList>

#include <memory>
#include <vector>

class QPluginLoader;
class QThread;

// Loads, on a thread of its own, the shared libraries the main window needs before its first
// frame, while the GUI thread starts the core and makes the window's items: first the plugins
// of the window's QML modules (the window's compile waits for them), then the image format
// plugins, then the OpenGL driver (for the software renderer, LLVM with it), which is by far
// the largest. Loading the driver holds the dynamic loader's lock for the whole time: any other
// library loaded meanwhile waits for it, and so does any thread started meanwhile (the C
// library sets a new thread's thread-local storage up under the same lock). The plugins loaded
// first are the ones the core's start and the window's QML would otherwise load during that
// time, and the threads the start needs are best started before this one. A plugin loaded here
// is the one the QML engine uses: its loader stays alive until this object goes, so the engine
// finds the library loaded.
class ZStartupWarmUp
{
public:
    // Called before the application exists, while the program has no other thread: Qt reads
    // the setting when the first window is made. Qt's check makes a context of its own on the
    // GUI thread at that moment, loading the driver there, only to rule out drivers that cannot
    // draw from a thread of their own (Mesa before 17, the remote renderer of old virtual
    // machines); no system this program is built for has one. A setting of the user's own
    // stays.
    static void skipRedundantCheck();

    // The QML modules whose plugins the main window's imports load, as folders below Qt's QML
    // import folder.
    static QStringList windowModules();

    // modules: folders below Qt's QML import folder (or absolute folders) whose qmldir names a
    // plugin; a folder that is missing, names none or names a missing file is skipped.
    explicit ZStartupWarmUp(const QStringList &modules = windowModules());
    // Waits for the thread.
    ~ZStartupWarmUp();
    ZStartupWarmUp(const ZStartupWarmUp &) = delete;
    ZStartupWarmUp &operator=(const ZStartupWarmUp &) = delete;

    // Starts the thread (once; needs the application). The driver is loaded only where windows
    // are drawn with OpenGL through the X server.
    void start();

    // Returns once the plugins are loaded (at once when the thread was never started), so that
    // the QML engine loads none of them at the same time.
    void waitForPlugins();

    // The plugin files this object loads, in order: those the modules' qmldir files name that
    // exist.
    QStringList pluginFiles() const;

private:
    static bool drawsWithOpenGL();

    QStringList m_pluginFiles;
    // Made and loaded on the thread; this object reads them only once the thread has ended.
    std::vector<std::unique_ptr<QPluginLoader>> m_plugins;
    std::unique_ptr<QThread> m_thread;
    QSemaphore m_pluginsLoaded;
};
