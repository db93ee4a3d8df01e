#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QAbstractSocket>
#include <QFileDevice>
#include <QString>

// Why a file or network operation failed, in words for the user of the Chinese interface: a
// Chinese reason followed by the system's own text in full-width brackets, which support
// still needs to tell causes apart ("文件夹不存在（No such file or directory）"). When the
// system gave no text, or only Qt's "Unknown error", the Chinese reason stands alone.
// Thread-safe.
//
// The system text names the cause more precisely than the file device's error code does
// (every failed open is an OpenError), so the text is first matched against the texts the
// system gives for the errno values the table knows; the error code is the fallback.
namespace ZErrorReason {

// Whether the failed operation read an existing file or wrote one: a missing entry is the
// file itself when reading, and its folder when writing a file that is to be created.
enum class Access { Read, Write };

// The reason for errno value error, with the system's text for it.
ZEKRACORE_EXPORT QString ofErrno(int error, Access access);
// The reason for a file device's last failure (a QFile, a QSaveFile, ...).
ZEKRACORE_EXPORT QString ofFile(const QFileDevice &file, Access access);
// The reason for a file device's error code and its errorString().
ZEKRACORE_EXPORT QString ofFile(QFileDevice::FileError error, const QString &systemText,
                                Access access);
// The reason for a socket's or a server's error code and its errorString().
ZEKRACORE_EXPORT QString ofSocket(QAbstractSocket::SocketError error, const QString &systemText);

} // namespace ZErrorReason
