#pragma once

#include "document/storage/ZBase64Stream.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>

// Value strings: typed values that JSON cannot express, stored inside JSON strings as a tag
// followed by its arguments in parentheses, such as rect(10,20,300,200). Arguments are
// separated by "," without spaces. Floating-point numbers are written in the shortest form
// that reads back to the same value; integers and colour components in decimal. Readers
// accept any number form QString::toDouble reads.
//
// clang-format off
// Tags and the values they carry:
//   bool(true|false)              bool
//   int(n)                        int
//   real(x)                       double
//   url(image/a.png)              a file next to the saved index: while saving, a used local
//                                 file is written relative to the saved folder; reading
//                                 resolves it against the load base folder and gives the file
//                                 URL as a QString
//   string(text)                  QString (not escaped: the reader uses the last ")")
//   color(r,g,b,a)                QColor
//   point(x,y)                    QPointF
//   size(w,h)                     QSizeF
//   rect(x,y,w,h)                 QRectF
//   font(QFont::toString())       QFont
//   vec2(x,y) vec3(x,y,z) vec4(x,y,z,w)
//                                 QVector2D, QVector3D, QVector4D
//   date(Sat Mar 9 2024)          QDate (English day and month names whatever the locale)
//   pen(base64) brush(base64)     QPen, QBrush streamed as in ZBase64Stream.h
//   gradient_model(json)          a new ZGradientModel:
//                                 {"gradients":[{"position":p,"color":"color(...)"}]}
//   texttree_model(outline)       a new ZTextTree filled from its outline text
//   control_points(x1,y1,...)     QVector<QPointF>
// clang-format on
//
// The "gradient_model" and "texttree_model" readers create parentless objects held by
// pointer in the result: whoever reads them owns them and must parent or delete them.
//
// The outline-text model of "texttree_model" belongs to the visuals, which install its two
// conversions when the library loads (setTextTreeConversions); without them such an object
// writes JSON null and such a value string reads back as its text.
namespace zss {

// The outline text of object when it is an outline-text model (true), else false.
using TextTreeToText = bool (*)(const QObject *object, QString *text);
// A new, parentless outline-text model filled from text, held by pointer in the result.
using TextTreeFromText = QVariant (*)(const QString &text);
// Installs the conversions of the "texttree_model" values (null removes them). Always true.
ZEKRACORE_EXPORT bool setTextTreeConversions(TextTreeToText toText, TextTreeFromText fromText);

// The tags, in the order the parser tests them.
ZEKRACORE_EXPORT QStringList valueStringTags();

// Writes a value: value strings for the types above, JSON objects and arrays for maps and
// lists (recursively), and the plain text of a URL that is not a file being saved. Types
// without a value string give JSON null.
ZEKRACORE_EXPORT QJsonValue variantToJson(const QVariant &value);
ZEKRACORE_EXPORT QJsonObject variantMapToJson(const QVariantMap &map);

// Reads a value produced by QJsonValue::toVariant: maps and lists element by element, strings
// through stringToVariant, numbers as doubles (JSON numbers are doubles, though the JSON
// reader hands whole ones over as 64-bit integers), everything else unchanged.
ZEKRACORE_EXPORT QVariant decodeVariant(const QVariant &value);

// Parses one value string. Text that is not a value string of a known tag is returned as it
// is; malformed arguments give the tag's default (invalid colour, zero point, size -1 by -1,
// zero rectangle, zero vector, 0 for numbers).
ZEKRACORE_EXPORT QVariant stringToVariant(const QString &text);

// All comma-separated numbers of arguments, or an empty list when any piece (an empty one
// included) is not a number.
ZEKRACORE_EXPORT QVector<double> parseNumberList(const QString &arguments);

// The shortest text that reads back to the same double ("." as the decimal point), as the
// value strings write their numbers; for classes that write value strings of their own.
ZEKRACORE_EXPORT QString numberToString(double value);

// Single values, for classes that write them under keys of their own.
ZEKRACORE_EXPORT QJsonValue rectToString(const QRectF &rect);
ZEKRACORE_EXPORT QJsonValue pointToJson(const QPointF &point);
ZEKRACORE_EXPORT QJsonValue colorToJson(const QColor &color);
// "url" with the relative path when the URL is a local file being saved (a key of the
// resource path map), otherwise the URL's own text.
ZEKRACORE_EXPORT QJsonValue urlToJson(const QUrl &url);

// The argument of a file reference as stringToVariant reads it: the text between the first "("
// and the last ")" when the tag before them is "url" in any case; empty for any other text.
ZEKRACORE_EXPORT QString urlArgument(const QString &text);

// Calls visit with every string in value, in its objects and arrays at any depth.
ZEKRACORE_EXPORT void forEachJsonString(const QJsonValue &value,
                                        const std::function<void(const QString &)> &visit);

} // namespace zss
