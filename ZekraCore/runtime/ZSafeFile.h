#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <functional>

class QSettings;

// A file that is written in full or not at all.
//
// The bytes go to a new temporary file in the target's folder (".zekra-XXXXXX.tmp"); every
// write is checked (a short write is a failure), and commit() syncs the bytes to the disk,
// closes the file and only then renames it over the target. When anything fails on the way
// the target is left exactly as it was, the temporary file is removed, and reason() names the
// cause from the system's error number in words for the user ("磁盘空间不足（No space left
// on device）"). A write that may have failed counts as failed.
//
// The target is refused at open() when it names a folder, a device, a pipe, a socket or
// another file that is not a regular file, also through a symbolic link: such a target is
// never written to or replaced, nor is a file the user may not write. A link to a regular file
// is kept, and the file it points to is replaced. A replaced file keeps its permission bits; a
// new one gets 0666 less the umask.
//
// Writers that need a file name rather than a device (a library that opens the file itself)
// write to temporaryPath() after open() and report their own failure with fail().
//
// The device is unbuffered and seekable, so the picture writers that seek back (TIFF) work on
// it. close() without commit() discards what was written, as does the destructor.
// One thread at a time per object.
class ZEKRACORE_EXPORT ZSafeFile : public QIODevice
{
public:
    explicit ZSafeFile(const QString &target, QObject *parent = nullptr);
    ~ZSafeFile() override;

    // The target as given.
    QString fileName() const { return m_target; }
    // The temporary file while open; empty otherwise.
    QString temporaryPath() const { return m_temporary; }

    // Creates the temporary file. mode must include WriteOnly (ReadOnly may be added for
    // writers that read back what they wrote); Append and Truncate are not used. False, with
    // reason(), when the target is refused or the temporary file cannot be created.
    bool open(OpenMode mode) override;
    // Syncs, closes and renames the temporary file over the target. False, with reason(),
    // when any write, the sync, the close or the rename failed: the target is then unchanged.
    bool commit();
    // Discards what was written; the target is unchanged. Also what close() does.
    void cancel();
    void close() override;

    // Marks the write as failed with reason (a writer's own failure); commit() then refuses.
    // The first failure is kept.
    void fail(const QString &reason);
    // fail() with "写入被取消", as QSaveFile's cancelWriting(): a later commit() reports false.
    void cancelWriting();
    // Gives the file these permissions when it takes the target's place (before any byte is
    // written, so the bytes are never readable by others). False when the file is not open.
    bool setPermissions(QFileDevice::Permissions permissions);
    bool failed() const { return !m_reason.isEmpty(); }
    // Why the write failed, for the user; empty while nothing failed.
    QString reason() const { return m_reason; }
    // The system's error number of the failure (0 when there was none or it came from fail()).
    int errorNumber() const { return m_errno; }
    // The temporary file's descriptor while open, else -1.
    int handle() const { return m_fd; }

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void failWith(int error);
    void removeTemporary();

    QString m_target;
    QString m_final; // the file that is replaced: the target, or what its link points to
    QString m_temporary;
    QString m_reason;
    int m_errno = 0;
    int m_fd = -1;
    qint64 m_written = 0;
    qint64 m_failAfter = -1; // the test hook's limit for this file
};

namespace ZSafeWrite {

// Why path cannot be written as a file (a folder, a device or another file that is not a
// regular file, also through a link), in words for the user; empty when it can.
ZEKRACORE_EXPORT QString targetProblem(const QString &path);

// Why a file beside path cannot be written now, for a writer that failed without saying why (a
// library): a probe of 64 KB is written and synced beside path through a ZSafeFile and
// discarded, and its failure's reason is given ("磁盘空间不足（…）"); empty when the probe was
// written.
ZEKRACORE_EXPORT QString probeWriteFailure(const QString &path);

// Writes bytes to path through a ZSafeFile. False, with reason (when given), on any failure;
// the file at path is then unchanged.
ZEKRACORE_EXPORT bool writeFile(const QString &path, const QByteArray &bytes,
                                QString *reason = nullptr);

// Copies the file source to target through a ZSafeFile. False, with reason (when given), when
// source cannot be read or target cannot be written; the file at target is then unchanged.
ZEKRACORE_EXPORT bool copyFile(const QString &source, const QString &target,
                               QString *reason = nullptr);

// Writes an INI file through QSettings without trusting QSettings' own write (it goes through
// QSaveFile, whose commit in Qt 5.15 reports success for a file whose buffered end failed to
// reach a full disk):
// the file at path (when there is one) is copied beside it, fill changes the copy through a
// QSettings, the copy is read back and compared key by key, synced, and only then renamed over
// path. False, with reason (when given), on any failure; the file at path is then unchanged.
ZEKRACORE_EXPORT bool writeSettings(const QString &path,
                                    const std::function<void(QSettings &settings)> &fill,
                                    QString *reason = nullptr);

} // namespace ZSafeWrite

namespace zsafe_test {
// Test hook: every ZSafeFile (or, with folder given, every one whose target lies in that folder)
// accepts only the first bytes bytes written to it and then fails its writes with the error
// number error, as a disk that fills up would. A negative bytes turns it off.
ZEKRACORE_EXPORT void setFailAfter(qint64 bytes, int error, const QString &folder = QString());
} // namespace zsafe_test
