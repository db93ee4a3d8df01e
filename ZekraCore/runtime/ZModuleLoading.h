#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <dlfcn.h>

// The two steps the core takes to open a module it loads on first use (the geodata and the
// picture analysis modules) before the module fills the core's table of its functions, and
// what the core keeps of how that went.

// Whether such a module loaded and, when it did not, why (the text the user is shown); the
// module's table is filled under mutex.
struct ZModuleState
{
    QMutex mutex;
    bool loaded = false;
    QString error;

    // Both read under the lock.
    bool isLoaded()
    {
        QMutexLocker lock(&mutex);
        return loaded;
    }
    QString loadError()
    {
        QMutexLocker lock(&mutex);
        return error;
    }
};

// The module file: the path in the environment variable when it is set (a packager's
// layout), otherwise lib<name>.so beside the library that holds inCore (an address in the
// core library), where the build and the installation put it; the bare name, for the loader's
// search, when that library cannot be told.
inline QString zekraModuleFile(const char *variable, const QString &name, void *inCore)
{
    const QByteArray set = qgetenv(variable);
    if (!set.isEmpty())
        return QFile::decodeName(set);
    Dl_info info {};
    if (dladdr(inCore, &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() +
            QStringLiteral("/lib") + name + QStringLiteral(".so");
    return name;
}

// Loads file, resolves the module's fill function fillName (of type Fill) and calls
// callFill(fill), which hands the fill function the core's table and says whether the module
// filled it. False, with reason saying why, when the file does not load, has no such function
// or refuses the table (a module of another build of the core). The library is never
// unloaded: the libraries a module links keep threads of their own until the process ends.
template <typename Fill, typename CallFill>
bool zekraOpenModule(const QString &file, const char *fillName, CallFill callFill, QString &reason)
{
    auto *library = new QLibrary(file);
    const auto fill =
        reinterpret_cast<Fill>(library->load() ? library->resolve(fillName) : nullptr);
    if (!fill) {
        reason = library->errorString();
        return false;
    }
    if (!callFill(fill)) {
        reason = QStringLiteral("%1 belongs to another build of the core").arg(file);
        return false;
    }
    return true;
}
