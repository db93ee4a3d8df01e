#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QSizeF>
#include <QString>

// Base64 text of values streamed with QDataStream version Qt_5_5 (empty when the buffer cannot
// be opened), and back. The value strings pen(...) and brush(...) carry this text, and some
// classes store it under keys of their own.
//
// The readers treat the text as outside input: before Qt's own readers, which trust counts and
// sizes, see the bytes, a check walks the stream and bounds every count by the bytes that
// remain. Anything that is not a well-formed stream of the type - truncated, of a foreign
// layout, with element counts larger than the bytes present, unknown brush styles or path
// element types, or a texture image larger than kMaxTextureSide pixels on a side - gives the
// default value (QBrush(), QPen(), an invalid colour, a size of -1 by -1, an empty path).
namespace zss {

// Largest width and height of a texture image a brush may carry when read.
constexpr int kMaxTextureSide = 4096;

ZEKRACORE_EXPORT QString brushToBase64(const QBrush &brush);
ZEKRACORE_EXPORT QBrush brushFromBase64(const QString &text);
ZEKRACORE_EXPORT QString penToBase64(const QPen &pen);
ZEKRACORE_EXPORT QPen penFromBase64(const QString &text);
ZEKRACORE_EXPORT QString colorToBase64(const QColor &color);
ZEKRACORE_EXPORT QColor colorFromBase64(const QString &text);
ZEKRACORE_EXPORT QString sizeFToBase64(const QSizeF &size);
ZEKRACORE_EXPORT QSizeF sizeFFromBase64(const QString &text);
ZEKRACORE_EXPORT QString painterPathToBase64(const QPainterPath &path);
ZEKRACORE_EXPORT QPainterPath painterPathFromBase64(const QString &text);

} // namespace zss
