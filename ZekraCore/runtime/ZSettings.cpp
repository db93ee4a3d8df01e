#include "runtime/ZSettings.h"

#include "runtime/ZSafeFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>
#include <vector>

namespace {

// One edit that the next successful write applies to the file: a key's new value, or the
// removal of a key together with every key under it.
struct Change
{
    QString key;
    bool removed = false;
    QVariant value;
};

struct FileState
{
    bool parsed = false;
    QByteArray bytes; // the file's bytes when last parsed
    QVariantMap values; // parsed from bytes
    std::vector<Change> pending; // in the order they were made
};

QMutex g_settingsMutex;
QHash<QString, FileState> g_settingsFiles;

// A settings file larger than this is not one the program wrote; it is read as empty.
const qint64 kMaxSettingsBytes = 16 * 1024 * 1024;

// The key as QSettings keeps it: "/" as separator, no empty segments.
QString normalizedKey(const QString &key)
{
    QString text = key;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// The keys and values of the INI text bytes, parsed by QSettings from a private copy under a
// name of its own: QSettings could serve the settings file itself from its cache.
QVariantMap parseSettings(const QByteArray &bytes, const QString &path)
{
    QVariantMap values;
    if (bytes.isEmpty())
        return values;
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/zekra-settings-XXXXXX.ini"));
    QString source = path;
    if (copy.open() && copy.write(bytes) == bytes.size() && copy.flush())
        source = copy.fileName();
    else
        // No room for the copy: the file itself, which is right unless it was replaced by
        // one of the same size within the clock tick of its last read in this process.
        qWarning() << "can't copy the settings to parse them; reading" << path << "in place";
    const QSettings settings(source, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        values.insert(key, settings.value(key));
    return values;
}

// Brings state up to the file's current bytes. A file that cannot be read keeps the keys
// last read; a missing one has none. Only a regular file (or a link to one) is read: a pipe or
// a device at the settings' name would block the read or never end it.
void refresh(FileState &state, const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        qWarning() << "the settings" << path << "are not a regular file and are not read";
        return;
    }
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.read(kMaxSettingsBytes + 1);
        if (file.error() != QFileDevice::NoError) {
            qWarning() << "can't read the settings" << path << file.errorString();
            return;
        }
        if (bytes.size() > kMaxSettingsBytes) {
            qWarning() << "the settings file" << path << "is too large to be read";
            bytes.clear();
        }
    } else if (QFileInfo::exists(path)) {
        qWarning() << "can't read the settings" << path << file.errorString();
        return;
    }
    if (state.parsed && bytes == state.bytes)
        return;
    state.values = parseSettings(bytes, path);
    state.bytes = bytes;
    state.parsed = true;
}

// The value of key after the unwritten changes: found (true, with *value; an invalid value for
// a removed key), or not decided by them (false).
bool pendingValue(const FileState &state, const QString &key, QVariant *value)
{
    for (auto change = state.pending.rbegin(); change != state.pending.rend(); ++change) {
        if (change->key == key) {
            *value = change->removed ? QVariant() : change->value;
            return true;
        }
        if (change->removed && key.startsWith(change->key + QLatin1Char('/'))) {
            *value = QVariant();
            return true;
        }
    }
    return false;
}

} // namespace

ZSettings::ZSettings() : m_path(programSettingsPath()) { }

ZSettings::ZSettings(const QString &path) : m_path(QFileInfo(path).absoluteFilePath()) { }

QString ZSettings::programSettingsPath()
{
    static QMutex mutex;
    static QString path;
    QMutexLocker lock(&mutex);
    // Where QSettings keeps the program's settings (it follows the test mode of QStandardPaths
    // and XDG_CONFIG_HOME), so existing settings are found where they always were.
    if (path.isEmpty())
        path = QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zekra"),
                         QStringLiteral("Kestrow"))
                   .fileName();
    return path;
}

QVariant ZSettings::value(const QString &key, const QVariant &defaultValue) const
{
    const QString name = normalizedKey(key);
    QMutexLocker lock(&g_settingsMutex);
    FileState &state = g_settingsFiles[m_path];
    QVariant value;
    if (pendingValue(state, name, &value))
        return value.isValid() ? value : defaultValue;
    refresh(state, m_path);
    return state.values.value(name, defaultValue);
}

bool ZSettings::contains(const QString &key) const
{
    const QString name = normalizedKey(key);
    QMutexLocker lock(&g_settingsMutex);
    FileState &state = g_settingsFiles[m_path];
    QVariant value;
    if (pendingValue(state, name, &value))
        return value.isValid();
    refresh(state, m_path);
    return state.values.contains(name);
}

bool ZSettings::setValue(const QString &key, const QVariant &value)
{
    const QString name = normalizedKey(key);
    if (name.isEmpty())
        return false;
    QMutexLocker lock(&g_settingsMutex);
    FileState &state = g_settingsFiles[m_path];
    refresh(state, m_path);
    if (state.pending.empty() && state.values.contains(name) && state.values.value(name) == value) {
        m_reason.clear();
        return true;
    }
    auto &pending = state.pending;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&name](const Change &change) { return change.key == name; }),
                  pending.end());
    pending.push_back({ name, false, value });
    return writePending();
}

bool ZSettings::remove(const QString &key)
{
    const QString name = normalizedKey(key);
    QMutexLocker lock(&g_settingsMutex);
    FileState &state = g_settingsFiles[m_path];
    refresh(state, m_path);
    const QString below = name + QLatin1Char('/');
    // Nothing to remove: the file is not written (nor made when there is none).
    const bool held = name.isEmpty()
        ? !state.values.isEmpty()
        : std::any_of(state.values.keyBegin(), state.values.keyEnd(),
                      [&](const QString &key) { return key == name || key.startsWith(below); });
    if (state.pending.empty() && !held) {
        m_reason.clear();
        return true;
    }
    auto &pending = state.pending;
    // Earlier changes of the key and of the keys below it are overtaken.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const Change &change) {
                                     return name.isEmpty() || change.key == name ||
                                         change.key.startsWith(below);
                                 }),
                  pending.end());
    pending.push_back({ name, true, QVariant() });
    return writePending();
}

bool ZSettings::sync()
{
    QMutexLocker lock(&g_settingsMutex);
    if (g_settingsFiles[m_path].pending.empty()) {
        m_reason.clear();
        return true;
    }
    return writePending();
}

// With g_settingsMutex held.
bool ZSettings::writePending()
{
    FileState &state = g_settingsFiles[m_path];
    const std::vector<Change> changes = state.pending;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSettings' own lock file: a writer of either kind in another process waits for this
    // write, so neither drops the other's keys. A lock that cannot be had (a full disk, a
    // holder that does not let go) does not stop the write, which replaces the file whole.
    QLockFile lockFile(m_path + QStringLiteral(".lock"));
    const bool locked = lockFile.tryLock(2000);
    QString cause;
    const bool written = ZSafeWrite::writeSettings(
        m_path,
        [&changes](QSettings &settings) {
            for (const Change &change : changes) {
                if (change.removed)
                    settings.remove(change.key);
                else
                    settings.setValue(change.key, change.value);
            }
        },
        &cause);
    if (locked)
        lockFile.unlock();
    if (!written) {
        m_reason = cause;
        return false;
    }
    state.pending.clear();
    m_reason.clear();
    refresh(state, m_path);
    return true;
}
