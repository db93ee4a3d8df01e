#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QString>

// The payloads of the link's commands, written and read with QDataStream version Qt_5_5 in
// big-endian byte order on both terminals. The readers take bytes from the peer: every length
// and count is bounded by the bytes that remain, and a reader returns false (the command is
// dropped) when the stream is not a whole, well-formed payload of its kind.
namespace ZTmPayload {

// Largest picture file, document or symbol package a terminal sends (16 MiB).
constexpr qint64 kMaxPicture = 16777216;
// Number of colours a "ZEKRA_TM_PickColors" payload carries.
constexpr int kColorCount = 8;

// Whether a whole message of this many bytes (command name, ":" and payload) is accepted by
// the receiving terminal. A sender refuses anything larger rather than have the peer close
// the link.
ZEKRACORE_EXPORT bool fitsLink(qint64 messageSize);
// The size of the message "command:payload".
ZEKRACORE_EXPORT qint64 messageSize(const char *command, qint64 payloadSize);

// The extension a received picture is written with: ".png", ".jpg", ".bmp" and ".gif" in
// any case are kept in lower case, ".jpeg" becomes ".jpg", anything else becomes ".jpg".
ZEKRACORE_EXPORT QString safeExtension(const QString &extension);

// Picture file: the extension (QString) and the file's bytes (QByteArray).
ZEKRACORE_EXPORT QByteArray encodePicture(const QString &extension, const QByteArray &bytes);
// The extension given back has passed safeExtension.
ZEKRACORE_EXPORT bool decodePicture(const QByteArray &data, QString *extension, QByteArray *bytes);

// Exactly kColorCount colours, in order.
ZEKRACORE_EXPORT QByteArray encodeColors(const QList<QColor> &colors);
ZEKRACORE_EXPORT bool decodeColors(const QByteArray &data, QList<QColor> *colors);

// One painter path. The reader is the bounded path reader of the document's value strings; a
// path without elements is refused as well, since there is nothing to draw.
ZEKRACORE_EXPORT QByteArray encodePath(const QPainterPath &path);
ZEKRACORE_EXPORT bool decodePath(const QByteArray &data, QPainterPath *path);

// Package list: a signed 32-bit count, then that many byte arrays.
ZEKRACORE_EXPORT QByteArray encodePackages(const QList<QByteArray> &packages);
ZEKRACORE_EXPORT bool decodePackages(const QByteArray &data, QList<QByteArray> *packages);

} // namespace ZTmPayload
