/*
 * Converts values to and from strings of the form tag(arguments), held in JSON objects and arrays.
 * variantToJson() picks the form by the variant's type and recurses through maps and lists;
 * decodeVariant() walks such a tree back and hands its strings to stringToVariant(), which
 * dispatches on the tag. Local file URLs rely on shared state: the writer looks them up in
 * resourcePathMap() and the reader resolves them against loadBaseFolder(), so both must be in
 * place before a save or load. Outline models need setTextTreeConversions() called first.
 */
#include "document/storage/ZValueString.h"

#include "document/storage/ZResourcePaths.h"
#include "runtime/ZControlPointValue.h"
#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"
#include "runtime/ZTruncatedInt.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

#include <cmath>
#include <limits>

namespace zss {

namespace {

    // The tags are part of the file format: a renamed one makes strings in existing files come
    // back as plain text. They must be lower case, since the reader lower-cases the tag it found
    // before comparing.
    const QString kBool = QStringLiteral("bool");
    const QString kInt = QStringLiteral("int");
    const QString kReal = QStringLiteral("real");
    const QString kUrl = QStringLiteral("url");
    const QString kString = QStringLiteral("string");
    const QString kColor = QStringLiteral("color");
    const QString kPoint = QStringLiteral("point");
    const QString kSize = QStringLiteral("size");
    const QString kRect = QStringLiteral("rect");
    const QString kFont = QStringLiteral("font");
    const QString kVec2 = QStringLiteral("vec2");
    const QString kVec3 = QStringLiteral("vec3");
    const QString kVec4 = QStringLiteral("vec4");
    const QString kDate = QStringLiteral("date");
    const QString kPen = QStringLiteral("pen");
    const QString kBrush = QStringLiteral("brush");
    const QString kGradientModel = QStringLiteral("gradient_model");
    const QString kTextTreeModel = QStringLiteral("texttree_model");
    const QString kControlPoints = QStringLiteral("control_points");

    // The conversions of the outline-text model (setTextTreeConversions).
    TextTreeToText g_textTreeToText = nullptr;
    // Both pointers are constant-initialised to null, so a conversion set during the start-up of
    // another source file is not overwritten later.
    TextTreeFromText g_textTreeFromText = nullptr;

    // ---- writing -------------------------------------------------------------------------------

    // The shortest text that reads back to the same double. The C locale keeps "." as the decimal
    // point and writes no group separators.
    QString number(double value)
    {
        return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
    }

    // The shortest text that reads back to the same float (vector components are floats).
    QString number(float value)
    {
        // Tries 1 to 8 significant digits and takes the first text that converts back exactly.
        // 0.1f gives "0.1"; widened to double and written shortest it would be
        // 0.10000000149011612.
        for (int precision = 1; precision < 9; ++precision) {
            const QString text = QLocale::c().toString(double(value), 'g', precision);
            if (float(text.toDouble()) == value)
                return text;
        }
        // Nine significant digits identify every finite float. NaN also ends here, because it
        // never compares equal to itself in the loop.
        return QLocale::c().toString(double(value), 'g', 9);
    }

    // The arguments are inserted after the tag, so text inside them is never read as a
    // placeholder.
    QString tagged(const QString &tag, const QString &a)
    {
        return QStringLiteral("%1(%2)").arg(tag, a);
    }

    QString tagged(const QString &tag, const QString &a, const QString &b)
    {
        return QStringLiteral("%1(%2,%3)").arg(tag, a, b);
    }

    QString tagged(const QString &tag, const QString &a, const QString &b, const QString &c)
    {
        return QStringLiteral("%1(%2,%3,%4)").arg(tag, a, b, c);
    }

    QString tagged(const QString &tag, const QString &a, const QString &b, const QString &c,
                   const QString &d)
    {
        return QStringLiteral("%1(%2,%3,%4,%5)").arg(tag, a, b, c, d);
    }

    QString sizeString(const QSizeF &size)
    {
        return tagged(kSize, number(size.width()), number(size.height()));
    }

    // QFont::toString() gives a comma-separated list. The commas need no escaping, because the
    // reader passes the whole argument text to QFont::fromString() without splitting it.
    QString fontString(const QFont &font)
    {
        return tagged(kFont, font.toString());
    }

    // Qt's text date form with the day and month names of the C locale, so a file written under
    // one language reads under any other.
    QString dateString(const QDate &date)
    {
        // An invalid date keeps the text empty and is written as "date()", which reads back as an
        // invalid date. 5 March 2024 becomes "date(Tue Mar 5 2024)".
        QString text;
        if (date.isValid()) {
            const QLocale c = QLocale::c();
            text = QStringLiteral("%1 %2 %3 %4")
                       .arg(c.dayName(date.dayOfWeek(), QLocale::ShortFormat),
                            c.monthName(date.month(), QLocale::ShortFormat),
                            QString::number(date.day()), QString::number(date.year()));
        }
        return tagged(kDate, text);
    }

    // Flattens the points into x,y pairs: (1,2) and (3.5,4) give "control_points(1,2,3.5,4)". No
    // points give "control_points()", which reads back as an empty vector.
    QString controlPointsString(const QVector<QPointF> &points)
    {
        QStringList numbers;
        numbers.reserve(points.size() * 2);
        for (const QPointF &point : points)
            numbers << number(point.x()) << number(point.y());
        return tagged(kControlPoints, numbers.join(QLatin1Char(',')));
    }

    // The argument is itself a JSON document whose colours are tagged strings, so it contains
    // brackets of its own. That works only because the reader ends the argument at the last ")" of
    // the string, not at the first.
    QString gradientModelString(const ZGradientModel &model)
    {
        QJsonArray stops;
        for (const ZGradient *stop : model.gradientList()) {
            QJsonObject object;
            object.insert(QStringLiteral("position"), stop->position());
            object.insert(QStringLiteral("color"), colorToJson(stop->color()));
            stops.append(object);
        }
        QJsonObject document;
        document.insert(QStringLiteral("gradients"), stops);
        return tagged(kGradientModel, QString::fromUtf8(QJsonDocument(document).toJson()));
    }

    // An element that has no written form is appended as JSON null, so the elements after it keep
    // their indexes.
    QJsonArray listToJson(const QVariantList &list)
    {
        QJsonArray array;
        for (const QVariant &element : list)
            array.append(variantToJson(element));
        return array;
    }

    // ---- reading -------------------------------------------------------------------------------

    QColor colorFromArguments(const QString &arguments)
    {
        const QVector<double> numbers = parseNumberList(arguments);
        QColor color;
        // Anything but exactly four numbers gives an invalid QColor rather than a partly filled
        // one.
        if (numbers.size() != 4)
            return color;
        // Components outside the byte range are clamped, not wrapped: 300 becomes 255 and -4
        // becomes 0.
        color.setRed(qBound(0, zTruncatedInt(numbers.at(0)), 255));
        color.setGreen(qBound(0, zTruncatedInt(numbers.at(1)), 255));
        color.setBlue(qBound(0, zTruncatedInt(numbers.at(2)), 255));
        color.setAlpha(qBound(0, zTruncatedInt(numbers.at(3)), 255));
        return color;
    }

    QString urlFromArguments(const QString &arguments)
    {
        const QString path = QFileInfo(loadBaseFolder(), arguments).absoluteFilePath();
        return QUrl::fromLocalFile(path).toString();
    }

    // The model is created without a parent and the QVariant that carries it holds only the
    // pointer, so whoever receives the value has to take ownership. Text that is not valid JSON
    // gives a model without stops, not null.
    ZGradientModel *gradientModelFromArguments(const QString &arguments)
    {
        auto *model = new ZGradientModel();
        const QJsonObject document = QJsonDocument::fromJson(arguments.toUtf8()).object();
        const QJsonArray stops = document.value(QStringLiteral("gradients")).toArray();
        for (const QJsonValue &stop : stops) {
            const QJsonObject object = stop.toObject();
            // A stop without a position lands at 0 instead of being skipped, so the number of
            // stops stays that of the array.
            const double position = object.value(QStringLiteral("position")).toDouble(0.0);
            const QVariant color =
                stringToVariant(object.value(QStringLiteral("color")).toString());
            model->addGradient(position, color.value<QColor>());
        }
        return model;
    }

    QVector<QPointF> controlPointsFromArguments(const QString &arguments)
    {
        const QStringList pieces = arguments.split(QLatin1Char(','), Qt::KeepEmptyParts);
        QVector<QPointF> points;
        points.reserve(pieces.size() / 2);
        // A last number without a partner is dropped: "1,2,3" gives the single point (1,2). A
        // piece that is no number counts as 0 here, whereas parseNumberList() rejects the whole
        // list.
        for (int i = 0; i + 1 < pieces.size(); i += 2)
            points.append(QPointF(pieces.at(i).toDouble(), pieces.at(i + 1).toDouble()));
        return points;
    }

} // namespace

// Each call replaces both directions, and a null pointer switches its direction off. The constant
// result lets the call initialise a static variable.
bool setTextTreeConversions(TextTreeToText toText, TextTreeFromText fromText)
{
    g_textTreeToText = toText;
    g_textTreeFromText = fromText;
    return true;
}

// Lists the tags the reader knows. The pen and brush tags are among them although variantToJson()
// has no case that writes them.
QStringList valueStringTags()
{
    return { kBool, kInt,   kReal,          kUrl,           kString,       kColor, kPoint,
             kSize, kRect,  kFont,          kVec2,          kVec3,         kVec4,  kDate,
             kPen,  kBrush, kGradientModel, kTextTreeModel, kControlPoints };
}

// ---- the writer ----------------------------------------------------------------------------

QString numberToString(double value)
{
    return number(value);
}

QJsonValue rectToString(const QRectF &rect)
{
    return tagged(kRect, number(rect.x()), number(rect.y()), number(rect.width()),
                  number(rect.height()));
}

QJsonValue pointToJson(const QPointF &point)
{
    return tagged(kPoint, number(point.x()), number(point.y()));
}

// Components are written with 8 bits each, so finer ones lose precision. An invalid QColor reports
// 0, 0, 0 with alpha 255 and therefore reads back as opaque black.
QJsonValue colorToJson(const QColor &color)
{
    return tagged(kColor, QString::number(color.red()), QString::number(color.green()),
                  QString::number(color.blue()), QString::number(color.alpha()));
}

QJsonValue urlToJson(const QUrl &url)
{
    if (url.isLocalFile()) {
        // The lookup needs the exact path that was entered as key. With "/home/me/photo.png"
        // mapped to "image/photo.png" the result is "url(image/photo.png)".
        const QMap<QString, QString> &map = resourcePathMap();
        const auto found = map.constFind(url.toLocalFile());
        if (found != map.constEnd())
            return tagged(kUrl, found.value());
    }
    return url.url();
}

QJsonObject variantMapToJson(const QVariantMap &map)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(it.key(), variantToJson(it.value()));
    return object;
}

// Tries exact built-in types first, then the control point types, then whatever converts to a map,
// list or point vector, and object pointers last. Moving a conversion test up would catch types
// that have a more specific form.
QJsonValue variantToJson(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return tagged(kBool, value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case QMetaType::Int:
        return tagged(kInt, QString::number(value.toInt()));
    case QMetaType::UInt: {
        // Above the int range the value is kept as a real rather than wrapped.
        const uint whole = value.toUInt();
        if (whole > uint(std::numeric_limits<int>::max()))
            return tagged(kReal, number(double(whole)));
        return tagged(kInt, QString::number(int(whole)));
    }
    // Goes through double, so whole numbers beyond 2^53 may be rounded: 9007199254740993 is stored
    // as 9007199254740992. The reader gives back a double, not an integer.
    case QMetaType::LongLong:
    case QMetaType::Double:
        return tagged(kReal, number(value.toDouble()));
    case QMetaType::QVariantMap:
        return variantMapToJson(value.toMap());
    case QMetaType::QVariantList:
        return listToJson(value.toList());
    case QMetaType::QString: {
        const QString text = value.toString();
        // A string holding a file URL is treated like a QUrl, so that it too is redirected to the
        // copy made during a save.
        if (text.startsWith(QLatin1String("file://")))
            return urlToJson(QUrl(text, QUrl::TolerantMode));
        // The tag protects text that looks like a value: "int(5)" is written as "string(int(5))"
        // and comes back as the text "int(5)", not as a number.
        return tagged(kString, text);
    }
    case QMetaType::QDate:
        return dateString(value.toDate());
    // Only the date is kept; the time of day is not written.
    case QMetaType::QDateTime:
        return dateString(value.toDateTime().date());
    case QMetaType::QUrl:
        return urlToJson(value.toUrl());
    case QMetaType::QRect:
    case QMetaType::QRectF:
        return rectToString(value.toRectF());
    case QMetaType::QSize:
    case QMetaType::QSizeF:
        return sizeString(value.toSizeF());
    case QMetaType::QPoint:
    case QMetaType::QPointF:
        return pointToJson(value.toPointF());
    case QMetaType::QFont:
        return fontString(value.value<QFont>());
    case QMetaType::QColor:
        return colorToJson(value.value<QColor>());
    case QMetaType::QVector2D: {
        const QVector2D v = value.value<QVector2D>();
        return tagged(kVec2, number(v.x()), number(v.y()));
    }
    case QMetaType::QVector3D: {
        const QVector3D v = value.value<QVector3D>();
        return tagged(kVec3, number(v.x()), number(v.y()), number(v.z()));
    }
    case QMetaType::QVector4D: {
        const QVector4D v = value.value<QVector4D>();
        return tagged(kVec4, number(v.x()), number(v.y()), number(v.z()), number(v.w()));
    }
    default:
        break;
    }

    // Control points come first: a point vector also converts to a (non-empty) list, which
    // would be written as an array of points and read back as a plain list.
    if (value.userType() == qMetaTypeId<QVector<QPointF>>())
        return controlPointsString(value.value<QVector<QPointF>>());
    // Shares its form with the plain point vector, so it reads back as a QVector<QPointF> and not
    // as this type.
    if (value.userType() == qMetaTypeId<ZControlPointValue>())
        return controlPointsString(value.value<ZControlPointValue>().points);

    // canConvert() only says that the types have a conversion, not that this value yields
    // anything, so an empty result moves on to the next form.
    if (value.canConvert<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        if (!map.isEmpty())
            return variantMapToJson(map);
    }
    // Takes other list types as well: a QStringList of "a" and "b" becomes an array of "string(a)"
    // and "string(b)".
    if (value.canConvert<QVariantList>()) {
        const QVariantList list = value.toList();
        if (!list.isEmpty())
            return listToJson(list);
    }
    if (value.canConvert<QVector<QPointF>>())
        return controlPointsString(value.value<QVector<QPointF>>());
    if (value.canConvert<QObject *>()) {
        // The pointer may be null. The cast then fails quietly and the null goes on to the outline
        // conversion, which has to accept it and return false for objects it does not handle.
        QObject *object = value.value<QObject *>();
        if (const auto *model = qobject_cast<const ZGradientModel *>(object))
            return gradientModelString(*model);
        QString outline;
        if (g_textTreeToText && g_textTreeToText(object, &outline))
            return tagged(kTextTreeModel, outline);
    }
    // A value without a written form becomes JSON null; in a map its key is still stored.
    return QJsonValue();
}

// ---- the reader ----------------------------------------------------------------------------

QVector<double> parseNumberList(const QString &arguments)
{
    // All or nothing: "1,,3" and the empty string each contain an empty piece and give an empty
    // vector. Callers compare the size with the count they need, so malformed text leads to their
    // default.
    const QStringList pieces = arguments.split(QLatin1Char(','), Qt::KeepEmptyParts);
    QVector<double> numbers;
    numbers.reserve(pieces.size());
    for (const QString &piece : pieces) {
        bool ok = false;
        const double number = piece.toDouble(&ok);
        if (!ok)
            return QVector<double>();
        numbers.append(number);
    }
    return numbers;
}

// Works on copies, so the given value stays as it was. Map keys are not decoded, only the values.
QVariant decodeVariant(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = decodeVariant(it.value());
        return map;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &element : list)
            element = decodeVariant(element);
        return list;
    }
    case QMetaType::QString:
        return stringToVariant(value.toString());
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // JSON numbers are doubles; the JSON reader hands whole numbers over as integers.
        return value.toDouble();
    default:
        return value;
    }
}

QVariant stringToVariant(const QString &text)
{
    // First opening and last closing bracket, so the argument may contain brackets:
    // "string(a(b)c)" gives "a(b)c". Text behind the last bracket is ignored.
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close <= open)
        return text;
    const QString tag = text.left(open).toLower();
    const QString arguments = text.mid(open + 1, close - open - 1);

    // The tag ignores case but the argument does not: "Bool(true)" is true, "bool(True)" is false.
    if (tag == kBool)
        return arguments == QLatin1String("true");
    // Text that is not a whole int reads as 0, so "int(4.7)" gives 0 and not 4.
    if (tag == kInt)
        return arguments.toInt(nullptr, 10);
    if (tag == kReal)
        return arguments.toDouble();
    if (tag == kUrl)
        return urlFromArguments(arguments);
    if (tag == kString)
        return arguments;
    if (tag == kColor)
        return colorFromArguments(arguments);
    if (tag == kPoint) {
        const QVector<double> n = parseNumberList(arguments);
        return n.size() == 2 ? QPointF(n.at(0), n.at(1)) : QPointF(0, 0);
    }
    // The fallback (-1,-1) is an invalid size, which keeps malformed text distinct from a stored
    // size of zero.
    if (tag == kSize) {
        const QVector<double> n = parseNumberList(arguments);
        return n.size() == 2 ? QSizeF(n.at(0), n.at(1)) : QSizeF(-1, -1);
    }
    if (tag == kRect) {
        const QVector<double> n = parseNumberList(arguments);
        return n.size() == 4 ? QRectF(n.at(0), n.at(1), n.at(2), n.at(3)) : QRectF(0, 0, 0, 0);
    }
    // Text that fromString() rejects leaves the application's default font.
    if (tag == kFont) {
        QFont font;
        font.fromString(arguments);
        return font;
    }
    // Parsing to double and then narrowing is the same path number(float) tests its text with, so
    // the components come back exactly.
    if (tag == kVec2) {
        const QVector<double> n = parseNumberList(arguments);
        return n.size() == 2 ? QVector2D(float(n.at(0)), float(n.at(1))) : QVector2D();
    }
    if (tag == kVec3) {
        const QVector<double> n = parseNumberList(arguments);
        return n.size() == 3 ? QVector3D(float(n.at(0)), float(n.at(1)), float(n.at(2)))
                             : QVector3D();
    }
    if (tag == kVec4) {
        const QVector<double> n = parseNumberList(arguments);
        return n.size() == 4
            ? QVector4D(float(n.at(0)), float(n.at(1)), float(n.at(2)), float(n.at(3)))
            : QVector4D();
    }
    if (tag == kDate)
        return QDate::fromString(arguments, Qt::TextDate);
    if (tag == kPen)
        return penFromBase64(arguments);
    if (tag == kBrush)
        return brushFromBase64(arguments);
    if (tag == kGradientModel)
        return QVariant::fromValue(gradientModelFromArguments(arguments));
    // Without a conversion installed the test fails and the string falls through to the end, where
    // it is returned whole, tag included.
    if (tag == kTextTreeModel && g_textTreeFromText)
        return g_textTreeFromText(arguments);
    if (tag == kControlPoints)
        return QVariant::fromValue(controlPointsFromArguments(arguments));
    // Ordinary text with brackets ends here: "Notes (draft)" has no known tag and comes back
    // complete.
    return text;
}

// Gives the path as it was written, without resolving it against the base folder as
// stringToVariant() does. An empty result means either another kind of string or an empty "url()".
QString urlArgument(const QString &text)
{
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open || text.left(open).toLower() != kUrl)
        return QString();
    return text.mid(open + 1, close - open - 1);
}

// Visits depth first and passes strings as stored, tag included. Object keys, numbers, booleans
// and nulls are skipped, and JSON embedded in a string, as in a gradient model, is not opened. The
// visitor must not be empty, since calling an empty std::function throws.
void forEachJsonString(const QJsonValue &value, const std::function<void(const QString &)> &visit)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            forEachJsonString(it.value(), visit);
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array)
            forEachJsonString(element, visit);
    } else if (value.isString()) {
        visit(value.toString());
    }
}

} // namespace zss
