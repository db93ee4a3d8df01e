#include "runtime/ZEngine.h"

#include "runtime/ZCompositing.h"
#include "runtime/ZDocumentHost.h"
#include "runtime/ZPopupHost.h"
#include "runtime/ZShellHost.h"
#include "runtime/ZekraCore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQmlProperty>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ZEngine::s_needClearTempPath = false;

namespace {
// Deeper trees than this are left in place when the temporary folder is emptied; every level
// holds two open descriptors.
const int kMaxRemoveDepth = 128;

ZColorDialogHelper *s_colorDialogHelper = nullptr;

void deleteColorDialogHelper()
{
    delete s_colorDialogHelper;
    s_colorDialogHelper = nullptr;
}

bool isPrivateDirectory(const struct stat &info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0777) == 0700;
}

// Removes everything inside the directory open at dirFd. Entries are examined with
// AT_SYMLINK_NOFOLLOW and subdirectories opened with O_NOFOLLOW, so a symbolic link is removed
// itself and what it points to is never touched.
bool removeContents(int dirFd, int depth)
{
    if (depth > kMaxRemoveDepth)
        return false;
    const int listFd = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (listFd < 0)
        return false;
    DIR *dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return false;
    }
    bool ok = true;
    while (struct dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info;
        if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const int childFd =
                openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) {
                ok = false;
                continue;
            }
            ok = removeContents(childFd, depth + 1) && ok;
            close(childFd);
            if (unlinkat(dirFd, name, AT_REMOVEDIR) != 0)
                ok = false;
        } else if (unlinkat(dirFd, name, 0) != 0) {
            ok = false;
        }
    }
    closedir(dir);
    return ok;
}

// Empties a private folder of this user. The folder is opened without following a symbolic
// link and checked again on the open descriptor, so it cannot be swapped after the check.
bool emptyPrivateFolder(const QString &folder)
{
    const int fd = open(QFile::encodeName(folder).constData(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && isPrivateDirectory(info);
    if (ok)
        ok = removeContents(fd, 0);
    close(fd);
    return ok;
}

bool pathExists(const QString &path)
{
    struct stat info;
    return lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Creates the folder with mode 0700 when it is missing; its parents get the default mode.
void createPrivateFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(path);
    QDir().mkpath(QFileInfo(folder).path());
    mkdir(QFile::encodeName(folder).constData(), 0700);
}

// A file or a link (also a dangling one) of that name is taken.
bool nameTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString documentFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
        QStringLiteral("/document/");
    QDir().mkpath(folder);
    return folder;
}

// QML is loaded from local files and resources only, never from the network.
bool isLocalQmlUrl(const QUrl &url)
{
    return url.isLocalFile() || url.scheme() == QLatin1String("qrc") ||
        (url.scheme().isEmpty() && url.host().isEmpty());
}

bool onGuiThread(const QObject *object)
{
    const QCoreApplication *app = QCoreApplication::instance();
    return QThread::currentThread() == (app ? app->thread() : object->thread());
}

// The compiled components of the QML files objects were made from, by URL, for the engine
// they were compiled in (GUI thread only). A page of thousands of symbols makes each symbol
// from its template's component without setting up a component per symbol. The components
// are children of their engine and go with it.
struct ComponentCache
{
    QPointer<QQmlEngine> engine;
    QHash<QUrl, QPointer<QQmlComponent>> components;
};

ComponentCache &componentCache()
{
    static ComponentCache cache;
    return cache;
}

void clearComponentCache()
{
    ComponentCache &cache = componentCache();
    for (const QPointer<QQmlComponent> &component : qAsConst(cache.components))
        delete component.data();
    cache.components.clear();
    cache.engine = nullptr;
}

// The ready component of url in engine, made and kept on first use; null with the errors in
// the debug log when the file does not compile (such a component is not kept, so a later call
// tries again).
QQmlComponent *readyComponent(QQmlEngine *engine, const QUrl &url)
{
    ComponentCache &cache = componentCache();
    if (cache.engine != engine) {
        clearComponentCache();
        cache.engine = engine;
    }
    QQmlComponent *component = cache.components.value(url).data();
    if (component)
        return component;
    component = new QQmlComponent(engine, url, QQmlComponent::PreferSynchronous, engine);
    if (!component->isReady()) {
        const QList<QQmlError> errors = component->errors();
        for (const QQmlError &error : errors)
            qDebug().noquote() << error.toString();
        delete component;
        return nullptr;
    }
    cache.components.insert(url, component);
    return component;
}
} // namespace

ZEngine::ZEngine(QObject *parent) : QObject(parent)
{
    m_compositing = ZCompositing::active();
    // A compositing manager that starts or stops is seen at the next change of the
    // application's state (a window activated or left).
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] {
            const bool now = ZCompositing::active();
            if (now == m_compositing)
                return;
            m_compositing = now;
            emit compositingChanged();
        });
}

ZEngine::~ZEngine() = default;

bool ZEngine::initialize(QQmlEngine *engine, bool enableDesign, const QString &tempPath)
{
    if (m_engine)
        return false;
    m_engine = engine;
    m_enableDesign = enableDesign;
    if (!tempPath.isEmpty()) {
        setTempPath(tempPath);
        if (s_needClearTempPath)
            prepareTempFolder(m_tempPath);
        else
            qDebug() << "keep temp folder";
    } else {
        setTempPath(QCoreApplication::applicationDirPath() + QStringLiteral("/TempPath"));
    }
    createPrivateFolder(m_tempPath);
    return true;
}

// Empties the temporary folder of the first running instance, but only a folder that is
// missing or a private directory of this user: a link or a folder others may write to could
// hold files that are not ours.
void ZEngine::prepareTempFolder(const QString &path)
{
    // Without a trailing "/", so that lstat looks at a link itself.
    const QString folder = QDir::cleanPath(path);
    if (pathExists(folder) && !zekraIsPrivateFolder(folder)) {
        qWarning().noquote() << "keep temp folder" << folder
                             << "(not a private directory of this user, so it is not emptied)";
        return;
    }
    qDebug() << "remove temp folder";
    if (!emptyPrivateFolder(folder))
        qWarning().noquote() << "could not empty the temporary folder" << folder;
}

void ZEngine::uninitialize()
{
    clearComponentCache();
    m_engine = nullptr;
}

void ZEngine::setNeedClearTempPath(bool needClear)
{
    s_needClearTempPath = needClear;
}
bool ZEngine::needClearTempPath()
{
    return s_needClearTempPath;
}

void ZEngine::loadApplicationConfig() { }
void ZEngine::saveApplicationConfig() { }

void ZEngine::setAsMobile()
{
    m_isMobile = true;
}
bool ZEngine::isMobile() const
{
    return m_isMobile;
}
bool ZEngine::enableDesign() const
{
    return m_enableDesign;
}
QQmlEngine *ZEngine::qmlEngine() const
{
    return m_engine;
}

QString ZEngine::getWriteablePath() const
{
    return QCoreApplication::applicationDirPath();
}

// The folder holds files that ship with the program; nothing writes there, so it is never
// made: a missing folder reads as missing files.
QString ZEngine::configPath() const
{
    const QString program = QCoreApplication::applicationDirPath();
    const QString shipped = zekraShippedDataFolder(program);
    return (shipped.isEmpty() ? program : shipped) + QStringLiteral("/config/");
}

QString ZEngine::userFolder() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
        QStringLiteral("/Kestrow");
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    return folder;
}

QUrl ZEngine::defaultSaveDocumentPath() const
{
    const QDir folder(documentFolder());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    // Two saves within one second must not share a name, or the second overwrites the first.
    QString path = folder.absoluteFilePath(stamp + QStringLiteral(".zis"));
    for (int counter = 1; nameTaken(path); ++counter)
        path = folder.absoluteFilePath(stamp + QLatin1Char('_') + QString::number(counter) +
                                       QStringLiteral(".zis"));
    return QUrl::fromLocalFile(path);
}

QUrl ZEngine::dialogFolder(const QString &path) const
{
    const QFileInfo folder(path);
    if (!path.isEmpty() && folder.isAbsolute() && folder.isDir())
        return QUrl::fromLocalFile(folder.absoluteFilePath());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return QUrl::fromLocalFile(documents);
    return QUrl::fromLocalFile(QDir::homePath());
}

namespace {
QString dialogFolderKey(const QString &kind)
{
    return QStringLiteral("file_dialog_folder_") + kind;
}
} // namespace

QUrl ZEngine::dialogFolderOf(const QString &kind) const
{
    return dialogFolder(kind.isEmpty() ? QString()
                                       : m_settings.value(dialogFolderKey(kind)).toString());
}

void ZEngine::rememberDialogFolder(const QString &kind, const QUrl &chosen, bool chosenIsFolder)
{
    const QString path = chosen.toLocalFile();
    if (kind.isEmpty() || path.isEmpty())
        return;
    m_settings.setValue(dialogFolderKey(kind), chosenIsFolder ? path : QFileInfo(path).path());
}

bool ZEngine::presetShownFileDialog(const QString &fileName, bool confirmOverwrite)
{
    QFileDialog *shown = nullptr;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (dialog && dialog->isVisible()) {
            shown = dialog;
            // The modal one, when several are shown, is the one the user answers.
            if (dialog == QApplication::activeModalWidget())
                break;
        }
    }
    if (!shown)
        return false;
    shown->setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    if (!fileName.isEmpty()) {
        shown->selectFile(fileName);
        if (auto *edit = shown->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            if (!edit->hasFocus())
                edit->setFocus();
            edit->selectAll();
        }
    }
    return true;
}

bool ZEngine::pathTaken(const QUrl &url) const
{
    const QString path = url.toLocalFile();
    return !path.isEmpty() && (QFileInfo::exists(path) || QFileInfo(path).isSymLink());
}

QString ZEngine::tempPath() const
{
    return m_tempPath;
}

void ZEngine::setTempPath(const QString &path)
{
    qDebug() << "Temp Path:" << path;
    qDebug() << "is temp path exist:" << QFileInfo::exists(path);
    if (path == m_tempPath)
        return;
    m_tempPath = path;
    emit tempPathChanged();
}

QUrl ZEngine::fromLocalFile(const QString &filename) const
{
    return QUrl::fromLocalFile(filename);
}

QString ZEngine::toLocalFile(const QUrl &url) const
{
    return url.toLocalFile();
}

bool ZEngine::urlEnable(const QUrl &url) const
{
    return !url.isLocalFile() || QFileInfo::exists(url.toLocalFile());
}

bool ZEngine::compositing() const
{
    return m_compositing;
}

bool ZEngine::fitWindowToPanel(QObject *window, const QRectF &panel)
{
    return ZCompositing::fitToPanel(qobject_cast<QWindow *>(window), panel.toRect());
}

void ZEngine::setKeyValue(const QString &key, const QVariant &value)
{
    m_settings.setValue(key, value);
}

QVariant ZEngine::keyValue(const QString &key, const QVariant &defaultValue) const
{
    return m_settings.value(key, defaultValue);
}

QVariant ZEngine::keyValue(const QString &key) const
{
    return m_settings.value(key);
}

QVariant ZEngine::contextProperty(const QString &name) const
{
    if (!m_engine)
        return QVariant();
    return m_engine->rootContext()->contextProperty(name);
}

void ZEngine::registerContextProperty(const QString &name, QObject *p)
{
    if (!m_engine) {
        qWarning() << "registerContextProperty without a QML engine:" << name;
        return;
    }
    // The main window registers itself once it is complete: the document named at start-up
    // can be opened now. The document refuses to open the same document twice.
    if (name == QLatin1String("zMainWindow") && zekraValid()) {
        if (ZDocumentHost *host = ZDocumentHost::installed())
            host->openStartupDocument();
    }
    m_engine->rootContext()->setContextProperty(name, p);
}

QObject *ZEngine::createQmlObjectByUrl(const QUrl &url)
{
    if (!m_engine) {
        qWarning() << "createQmlObjectByUrl without a QML engine:" << url;
        return nullptr;
    }
    if (!isLocalQmlUrl(url)) {
        qWarning() << "QML is loaded only from local files and resources, not from" << url;
        return nullptr;
    }
    QQmlComponent *component = readyComponent(m_engine, url);
    if (!component)
        return nullptr;
    QObject *object = component->create(m_engine->rootContext());
    if (!object) {
        const QList<QQmlError> errors = component->errors();
        for (const QQmlError &error : errors)
            qDebug().noquote() << error.toString();
        return nullptr;
    }
    object->setParent(this);
    // An editable item is the owner of the page arguments its attribute object holds.
    if (ZDocumentHost *host = ZDocumentHost::installed())
        host->adoptCreatedObject(object);
    return object;
}

void ZEngine::cacheQmlObject(const QUrl &url)
{
    if (!m_engine || !isLocalQmlUrl(url))
        return;
    // Compiling is enough: the engine keeps the compiled type in its cache.
    QQmlComponent component(m_engine, url, QQmlComponent::Asynchronous);
}

void ZEngine::destoryQmlObject(QObject *obj)
{
    delete obj;
}

bool ZEngine::getQmlObjectProperty(QObject *obj, const QString &name, QVariant &value)
{
    value = QQmlProperty(obj, name).read();
    return true;
}

bool ZEngine::setQmlObjectProperty(QObject *obj, const QString &name, const QVariant &value)
{
    return QQmlProperty(obj, name).write(value);
}

void ZEngine::gc()
{
    if (m_engine)
        m_engine->collectGarbage();
}

void ZEngine::showWaitProgress()
{
    if (ZShellHost *shell = ZShellHost::installed())
        shell->showProgress();
}

void ZEngine::hideWaitProgress()
{
    if (ZShellHost *shell = ZShellHost::installed())
        shell->hideProgress();
}

void ZEngine::showFontWarning(const QList<QString> &fonts)
{
    if (ZPopupHost *popups = ZPopupHost::installed())
        popups->closeAllPopups();
    if (ZShellHost *shell = ZShellHost::installed())
        shell->showFontWarning(fonts);
}

bool ZEngine::sendConfirm(const QString &message)
{
    if (!onGuiThread(this)) {
        qWarning() << "sendConfirm called off the GUI thread, not asked:" << message;
        return false;
    }
    bool ok = false;
    emit confirm(message, &ok);
    return ok;
}

bool ZEngine::sendProgress(float percent, const QString &message)
{
    if (!onGuiThread(this)) {
        qWarning() << "sendProgress called off the GUI thread, not reported:" << message;
        return false;
    }
    bool cancel = false;
    emit progress(percent, message, &cancel);
    return cancel;
}

void ZEngine::setOpenProgress(double) { }

QString ZEngine::supportedReadImage() const
{
    QString patterns;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats)
        patterns += QStringLiteral("*.") + QString::fromLatin1(format) + QLatin1Char(' ');
    return patterns;
}

QList<QString> ZEngine::supportedWriteImage() const
{
    QList<QString> filters;
    QSet<QString> listed;
    const auto add = [&filters, &listed](const QString &format) {
        if (listed.contains(format))
            return;
        listed.insert(format);
        filters.append(QStringLiteral("图片文件 (*.") + format + QLatin1Char(')'));
    };
    for (const char *format : { "png", "jpg", "jpeg", "bmp" })
        add(QString::fromLatin1(format));
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    for (const QByteArray &format : formats)
        add(QString::fromLatin1(format).toLower());
    return filters;
}

double ZEngine::version() const
{
    return m_version;
}
QString ZEngine::versionStr() const
{
    return m_versionStr;
}
QString ZEngine::lastVersion() const
{
    return m_lastVersion;
}

void ZEngine::setLastVersion(const QString &version)
{
    if (version == m_lastVersion)
        return;
    m_lastVersion = version;
    emit lastVersionChanged();
}

QObject *ZEngine::colorDialogHelper() const
{
    if (!s_colorDialogHelper) {
        // Shared by every colour dialog; deleted by the application object's destructor, while
        // the GUI still exists.
        s_colorDialogHelper = new ZColorDialogHelper();
        QQmlEngine::setObjectOwnership(s_colorDialogHelper, QQmlEngine::CppOwnership);
        qAddPostRoutine(deleteColorDialogHelper);
    }
    return s_colorDialogHelper;
}
