/*
 * Turns failures of system calls, Qt files and sockets into one Chinese sentence for the user,
 * followed by the system's own text in brackets when that adds something. Three switch tables hold
 * the wording for errno values, file errors and socket errors. Because a QFileDevice reports only
 * a coarse code and a text, the file path looks that text up in a reverse table to recover the
 * errno, then tries Qt's own messages, and uses the coarse code last. Each route ends in the same
 * step that appends the system text.
 */
#include "runtime/ZErrorReason.h"

#include <QCoreApplication>
#include <QHash>

#include <cerrno>

namespace {

using Access = ZErrorReason::Access;

// The texts between the markers are shown to the user as written; the translation check
// (scripts/check-translations.sh) fails on any of them that is not Chinese.
// chinese-texts: begin
QString errnoText(int error, Access access)
{
    // Access decides the wording for two codes only. A missing file is no obstacle to writing,
    // since it would be created, so ENOENT there is put down to the folder; when reading it means
    // the file itself.
    const bool writing = access == Access::Write;
    switch (error) {
    case ENOENT:
        return writing ? QStringLiteral("文件夹不存在") : QStringLiteral("文件不存在");
    case ENOTDIR:
        return QStringLiteral("路径中的某一级不是文件夹");
    case EISDIR:
        return QStringLiteral("这是一个文件夹，不是文件");
    case EACCES:
        return writing ? QStringLiteral("没有写入权限") : QStringLiteral("没有读取权限");
    case EPERM:
        return QStringLiteral("操作不被允许");
    case EROFS:
        return QStringLiteral("磁盘是只读的，不能写入");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("超出了磁盘配额");
    case EFBIG:
        return QStringLiteral("文件太大");
    case ENAMETOOLONG:
        return QStringLiteral("文件名或路径太长");
    case EEXIST:
        return QStringLiteral("文件已存在");
    case ENOTEMPTY:
        return QStringLiteral("文件夹不是空的");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("同时打开的文件太多");
    case ELOOP:
        return QStringLiteral("符号链接的层数太多");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被占用");
    case EXDEV:
        return QStringLiteral("不能跨磁盘移动文件");
    case EINVAL:
        return QStringLiteral("文件名或参数无效");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("设备不存在");
    case ENOMEM:
        return QStringLiteral("内存不足");
    case ESTALE:
        return QStringLiteral("网络上的文件已失效");
    case ETIMEDOUT:
        return QStringLiteral("操作超时");
    case EAGAIN:
        return QStringLiteral("资源暂时不可用，请稍后再试");
    case EINTR:
        return QStringLiteral("操作被中断");
    case EOPNOTSUPP:
        return QStringLiteral("系统不支持这个操作");
    // An empty string means "no wording for this code"; ofErrno() tests for it and substitutes the
    // unknown-error text.
    default:
        return QString();
    }
}

// The last resort of ofFile(), used when the error text is not recognised. Access matters only for
// OpenError.
QString fileErrorText(QFileDevice::FileError error, Access access)
{
    const bool writing = access == Access::Write;
    switch (error) {
    case QFileDevice::ReadError:
        return QStringLiteral("读取文件时出错");
    case QFileDevice::WriteError:
        return QStringLiteral("写入文件时出错");
    case QFileDevice::FatalError:
        return QStringLiteral("发生了严重错误");
    case QFileDevice::ResourceError:
        return QStringLiteral("系统资源不足（磁盘空间或内存）");
    case QFileDevice::OpenError:
        return writing ? QStringLiteral("无法创建文件") : QStringLiteral("无法打开文件");
    case QFileDevice::AbortError:
        return QStringLiteral("操作被中止");
    case QFileDevice::TimeOutError:
        return QStringLiteral("操作超时");
    case QFileDevice::RemoveError:
        return QStringLiteral("无法删除文件");
    case QFileDevice::RenameError:
        return QStringLiteral("无法替换原来的文件");
    case QFileDevice::PositionError:
        return QStringLiteral("无法定位到文件中的位置");
    case QFileDevice::ResizeError:
        return QStringLiteral("无法改变文件大小");
    case QFileDevice::PermissionsError:
        return QStringLiteral("无法修改文件权限");
    case QFileDevice::CopyError:
        return QStringLiteral("无法复制文件");
    case QFileDevice::NoError:
    case QFileDevice::UnspecifiedError:
        break;
    }
    // Reached for NoError and UnspecifiedError, and for a value outside the enumeration. ofErrno()
    // passes UnspecifiedError on purpose to get this text.
    return QStringLiteral("未知错误");
}

// Failures of a save file that Qt names in its own words, not the system's.
enum class SaveFileFailure { NotWritable, Directory, Cancelled };

QString saveFileText(SaveFileFailure failure)
{
    switch (failure) {
    case SaveFileFailure::NotWritable:
        return QStringLiteral("原来的文件是只读的，不能覆盖");
    case SaveFileFailure::Directory:
        return QStringLiteral("这是一个文件夹，不是文件");
    case SaveFileFailure::Cancelled:
        break;
    }
    return QStringLiteral("写入被取消");
}

QString socketErrorText(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral("端口已被占用");
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("没有使用这个端口的权限");
    case QAbstractSocket::SocketResourceError:
        return QStringLiteral("系统资源不足");
    case QAbstractSocket::SocketAddressNotAvailableError:
        return QStringLiteral("这个地址不属于本机");
    case QAbstractSocket::UnsupportedSocketOperationError:
        return QStringLiteral("系统不支持这个网络操作");
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("对方拒绝了连接");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("对方关闭了连接");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("找不到对方的主机");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("连接超时");
    case QAbstractSocket::TemporaryError:
        return QStringLiteral("网络暂时不可用，请稍后再试");
    // Codes without wording of their own, such as proxy or TLS failures, share this general text;
    // the system text that ofSocket() appends then carries the detail.
    default:
        return QStringLiteral("网络错误");
    }
}
// chinese-texts: end

// The errno values the table names, keyed by the text the system gives for each; built once.
const QHash<QString, int> &errnoByText()
{
    // The keys are the texts in force at the first call and are not rebuilt, so the locale and
    // translators must be set up before then; texts produced in another language later would not
    // be found here.
    static const QHash<QString, int> table = [] {
        // Keep in step with the cases of errnoText(). A code listed here without a case there
        // would give ofFile() an empty reason, leaving just the bracketed system text.
        static const int known[] = { ENOENT,    ENOTDIR, EISDIR, EACCES,       EPERM,  EROFS,
                                     ENOSPC,    EDQUOT,  EFBIG,  ENAMETOOLONG, EEXIST, ENOTEMPTY,
                                     EMFILE,    ENFILE,  ELOOP,  EIO,          EBUSY,  ETXTBSY,
                                     EXDEV,     EINVAL,  ENXIO,  ENODEV,       ENOMEM, ESTALE,
                                     ETIMEDOUT, EAGAIN,  EINTR,  EOPNOTSUPP };
        QHash<QString, int> byText;
        for (const int error : known) {
            const QString text = qt_error_string(error);
            // If two codes share a text, the one listed first keeps it.
            if (!text.isEmpty() && !byText.contains(text))
                byText.insert(text, error);
        }
        return byText;
    }();
    return table;
}

// True when text is one of Qt's own texts (in the loaded translation), with its one "%1" (if
// any) filled in.
bool matchesTemplate(const QString &text, const char *context, const char *source)
{
    // Translated at each call, unlike the errno table, so it follows the translator installed at
    // the moment.
    const QString pattern = QCoreApplication::translate(context, source);
    const int at = pattern.indexOf(QLatin1String("%1"));
    if (at < 0)
        return text == pattern;
    const QString before = pattern.left(at);
    const QString after = pattern.mid(at + 2);
    // The length test keeps the two ends from overlapping: with the pattern "ab%1ba", the text
    // "aba" starts with "ab" and ends with "ba", but its 3 characters are fewer than the 4
    // required. An empty filling is accepted.
    return text.size() >= before.size() + after.size() && text.startsWith(before) &&
        text.endsWith(after);
}

// The reason with the system's text after it, unless the text adds nothing.
QString withSystemText(const QString &reason, const QString &systemText)
{
    const QString text = systemText.trimmed();
    // Qt's "Unknown error" is what a device reports when it has no message, so showing it would
    // tell the user nothing.
    if (text.isEmpty() || text == reason || matchesTemplate(text, "QIODevice", "Unknown error"))
        return reason;
    return reason + QStringLiteral("（") + text + QStringLiteral("）");
}

} // namespace

namespace ZErrorReason {

QString ofErrno(int error, Access access)
{
    QString reason = errnoText(error, access);
    if (reason.isEmpty())
        reason = fileErrorText(QFileDevice::UnspecifiedError, access);
    // Zero is no failure code, so it gives the unknown-error text alone, without asking the system
    // to describe it.
    return withSystemText(reason, error != 0 ? qt_error_string(error) : QString());
}

// Reads the error the file holds now, so call it before the file is reopened or its error is
// cleared.
QString ofFile(const QFileDevice &file, Access access)
{
    return ofFile(file.error(), file.errorString(), access);
}

QString ofFile(QFileDevice::FileError error, const QString &systemText, Access access)
{
    // Trimmed so that the lookup and the exact template comparisons are not defeated by
    // surrounding white space.
    const QString text = systemText.trimmed();
    const auto known = errnoByText().constFind(text);
    QString reason;
    // The errno comes first because it is more precise than the file error: OpenError with "No
    // such file or directory" and Write access gives "文件夹不存在（No such file or directory）", not
    // "无法创建文件". Qt's own wording for opening a directory is mapped to EISDIR, so both sources read
    // alike. The QSaveFile messages have no errno and are matched by template.
    if (known != errnoByText().constEnd())
        reason = errnoText(known.value(), access);
    else if (matchesTemplate(text, "QIODevice", "file to open is a directory"))
        reason = errnoText(EISDIR, access);
    else if (matchesTemplate(text, "QSaveFile", "Existing file %1 is not writable"))
        reason = saveFileText(SaveFileFailure::NotWritable);
    else if (matchesTemplate(text, "QSaveFile", "Filename refers to a directory"))
        reason = saveFileText(SaveFileFailure::Directory);
    else if (matchesTemplate(text, "QSaveFile", "Writing canceled by application"))
        reason = saveFileText(SaveFileFailure::Cancelled);
    else
        reason = fileErrorText(error, access);
    return withSystemText(reason, text);
}

QString ofSocket(QAbstractSocket::SocketError error, const QString &systemText)
{
    // The socket code alone selects the reason; the text is only appended, never searched for an
    // errno.
    return withSystemText(socketErrorText(error), systemText);
}

} // namespace ZErrorReason
