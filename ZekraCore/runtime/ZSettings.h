#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QVariant>

// The program's own settings file (organisation "Zekra", application "Kestrow"; on Linux
// ~/.config/Zekra/Kestrow.conf), or another INI file, kept in QSettings' INI format so that
// files written by either read the same, but read and written without QSettings' file handling:
// - QSettings writes through a QSaveFile, whose commit reports success for a file whose end
//   never reached a full disk, and so replaces the settings with an empty file. Every change
//   here is written at once through ZSafeWrite::writeSettings, merged into the keys the file
//   holds then (under the lock file QSettings takes, so concurrent writers of either kind do not
//   drop each other's keys); a write that fails leaves the file byte for byte as it was and
//   names its cause in reason(). The changed value still holds in this process and is written
//   again with the next write that succeeds (or sync()), so nothing the user set is lost.
// - QSettings keeps a process-wide cache of parsed files that it trusts while a file's size and
//   modification time stay the same, so a file replaced within the same clock tick by one of
//   equal size is served stale. Here a read compares the file's bytes with those last parsed
//   and parses them again when they differ.
// Objects are cheap; all objects of one file share the parsed keys and the unwritten changes.
// Thread-safe.
class ZEKRACORE_EXPORT ZSettings
{
public:
    // The program's settings file.
    ZSettings();
    // The INI file at path.
    explicit ZSettings(const QString &path);

    QString fileName() const { return m_path; }

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    bool contains(const QString &key) const;
    // Sets key and writes the file. False, with reason(), when the file could not be written:
    // the file is then unchanged and the value holds in this process until a write succeeds.
    bool setValue(const QString &key, const QVariant &value);
    // Removes key (and the keys below it) and writes the file; false as setValue().
    bool remove(const QString &key);
    // Writes the changes a failed write left; true when none are left.
    bool sync();
    // Why the last write of this object failed, for the user; empty after a write succeeded.
    QString reason() const { return m_reason; }

    // The path of the program's settings file.
    static QString programSettingsPath();

private:
    bool writePending();

    QString m_path;
    QString m_reason;
};
