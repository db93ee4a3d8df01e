/*
 * Stores a feature's attribute values in a map, converts them on reading and manages the lifetime
 * of the feature's geometry. The typed setters build a complete ZGRFieldValue and pass it to
 * setValue(), which lower-cases the key; the getters lower-case it too, branch on the stored type
 * and fall back to the default, or to an empty text, when no conversion fits. The parsers at the
 * top read a leading number and ignore what follows it. merge() joins the geometries of two
 * features for ZGRLayer::mergeFeatures().
 */
#include "geo/GeoReader/ZGRFeature.h"

#include "geo/GeoReader/ZGRGeometry.h"
#include "geo/GeoReader/ZGRMultiGeometry.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// ASCII letters only: the names are UTF-8 bytes, which a Latin-1 mapping would change.
QByteArray lowerKey(const QByteArray &key)
{
    QByteArray lower = key;
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

// Plain comparisons do not depend on the locale and are defined for UTF-8 bytes above 127, which
// are negative where char is signed.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int skipSpace(const QByteArray &text)
{
    int i = 0;
    while (i < text.size() && isSpace(text.at(i)))
        ++i;
    return i;
}

// The leading integer of a text (white space, optional sign, digits), saturated to the int
// range; false when there is none.
bool leadingInt(const QByteArray &text, int *value)
{
    int i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text.at(i) == '+' || text.at(i) == '-')) {
        negative = text.at(i) == '-';
        ++i;
    }
    if (i >= text.size() || !isDigit(text.at(i)))
        return false;
    // The negative limit is one larger, 2147483648, which does not fit an int; hence the 64-bit
    // arithmetic.
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    qint64 magnitude = 0;
    // Clamping at every digit keeps the product small, so a text of any length cannot overflow:
    // "-99999999999" stops at the limit and gives -2147483648, while "12abc" gives 12.
    for (; i < text.size() && isDigit(text.at(i)); ++i)
        magnitude = std::min(limit, magnitude * 10 + (text.at(i) - '0'));
    *value = int(negative ? -magnitude : magnitude);
    return true;
}

// The leading decimal number of a text (white space, optional sign, digits with an optional
// fraction, an optional exponent); false when there is none or it is out of range.
bool leadingDouble(const QByteArray &text, double *value)
{
    const int start = skipSpace(text);
    int i = start;
    if (i < text.size() && (text.at(i) == '+' || text.at(i) == '-'))
        ++i;
    // Digits on both sides of the point are counted together, so ".5" and "5." pass the check
    // below, but a lone "." or sign does not.
    int digits = 0;
    for (; i < text.size() && isDigit(text.at(i)); ++i)
        ++digits;
    if (i < text.size() && text.at(i) == '.') {
        ++i;
        for (; i < text.size() && isDigit(text.at(i)); ++i)
            ++digits;
    }
    if (digits == 0)
        return false;
    // The exponent is scanned with its own index and taken only when a digit follows it: "3em"
    // reads as 3, and "2e-3x" as 0.002.
    if (i < text.size() && (text.at(i) == 'e' || text.at(i) == 'E')) {
        int j = i + 1;
        if (j < text.size() && (text.at(j) == '+' || text.at(j) == '-'))
            ++j;
        if (j < text.size() && isDigit(text.at(j))) {
            while (j < text.size() && isDigit(text.at(j)))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double number = text.mid(start, i - start).toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

// Truncated toward zero and saturated to the int range; false for a value that is not a
// number.
bool realToInt(double real, int *value)
{
    if (std::isnan(real))
        return false;
    // The bounds are tested before the cast because converting an out-of-range double to int is
    // undefined. Both bounds are exact as doubles; 2.9 becomes 2 and -2.9 becomes -2.
    if (real <= double(std::numeric_limits<int>::min()))
        *value = std::numeric_limits<int>::min();
    else if (real >= double(std::numeric_limits<int>::max()))
        *value = std::numeric_limits<int>::max();
    else
        *value = int(real);
    return true;
}

// A set value of the given type, for the setter to fill the member that the type names.
ZGRFieldValue setValueOfType(int type)
{
    ZGRFieldValue v;
    v.type = type;
    v.isSet = true;
    return v;
}

} // namespace

ZGRFeature::ZGRFeature(ZGRGeometry *geometry, QObject *parent)
    : QObject(parent), m_geometry(geometry)
{
    if (m_geometry)
        m_geometry->setOwner(this);
}

ZGRFeature::~ZGRFeature()
{
    // The geometry is no QObject, so Qt's parent and child clean-up would not delete it.
    delete m_geometry;
}

void ZGRFeature::setGeometry(ZGRGeometry *geometry)
{
    // Without this test, passing the current geometry again would delete it and then keep the
    // dangling pointer.
    if (geometry == m_geometry)
        return;
    delete m_geometry;
    m_geometry = geometry;
    if (m_geometry)
        m_geometry->setOwner(this);
}

QByteArray ZGRFeature::getString(const QByteArray &key) const
{
    const auto it = m_attributes.constFind(lowerKey(key));
    if (it == m_attributes.cend())
        return QByteArray();
    switch (it->type) {
    case ZGRFieldValue::Text:
        return it->text;
    case ZGRFieldValue::Integer:
        return QByteArray::number(it->integer);
    case ZGRFieldValue::Real:
        // The shortest form still reads back as the same double: 0.1 gives "0.1", not a long run
        // of digits.
        return QByteArray::number(it->real, 'g', QLocale::FloatingPointShortest);
    case ZGRFieldValue::Boolean:
        return it->boolean ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    default:
        return QByteArray();
    }
}

int ZGRFeature::getInt(const QByteArray &key, int defaultValue) const
{
    const auto it = m_attributes.constFind(lowerKey(key));
    if (it == m_attributes.cend())
        return defaultValue;
    int value = defaultValue;
    switch (it->type) {
    case ZGRFieldValue::Text:
        return leadingInt(it->text, &value) ? value : defaultValue;
    case ZGRFieldValue::Integer:
        return it->integer;
    case ZGRFieldValue::Real:
        return realToInt(it->real, &value) ? value : defaultValue;
    case ZGRFieldValue::Boolean:
        return it->boolean ? 1 : 0;
    default:
        return defaultValue;
    }
}

double ZGRFeature::getDouble(const QByteArray &key, double defaultValue) const
{
    const auto it = m_attributes.constFind(lowerKey(key));
    if (it == m_attributes.cend())
        return defaultValue;
    double value = defaultValue;
    switch (it->type) {
    case ZGRFieldValue::Text:
        return leadingDouble(it->text, &value) ? value : defaultValue;
    case ZGRFieldValue::Integer:
        return it->integer;
    case ZGRFieldValue::Real:
        return it->real;
    case ZGRFieldValue::Boolean:
        return it->boolean ? 1.0 : 0.0;
    default:
        return defaultValue;
    }
}

bool ZGRFeature::getBool(const QByteArray &key, bool defaultValue) const
{
    const auto it = m_attributes.constFind(lowerKey(key));
    if (it == m_attributes.cend())
        return defaultValue;
    switch (it->type) {
    case ZGRFieldValue::Text: {
        // lowerKey() serves here to ignore the case of the value. The whole text has to match: "
        // yes" with a leading space, or the text "1", gives the default.
        const QByteArray text = lowerKey(it->text);
        if (text == "true" || text == "yes" || text == "on")
            return true;
        if (text == "false" || text == "no" || text == "off")
            return false;
        return defaultValue;
    }
    case ZGRFieldValue::Integer:
        return it->integer != 0;
    case ZGRFieldValue::Real:
        return it->real != 0;
    case ZGRFieldValue::Boolean:
        return it->boolean;
    default:
        return defaultValue;
    }
}

bool ZGRFeature::hasField(const QByteArray &key) const
{
    return m_attributes.contains(lowerKey(key));
}

bool ZGRFeature::isFieldSet(const QByteArray &key) const
{
    // A missing key and a value that is present but not set both answer false; hasField() tells
    // the two apart.
    const auto it = m_attributes.constFind(lowerKey(key));
    return it != m_attributes.cend() && it->isSet;
}

void ZGRFeature::setString(const QByteArray &key, const QByteArray &value)
{
    ZGRFieldValue v = setValueOfType(ZGRFieldValue::Text);
    v.text = value;
    setValue(key, v);
}

void ZGRFeature::setInt(const QByteArray &key, int value)
{
    ZGRFieldValue v = setValueOfType(ZGRFieldValue::Integer);
    v.integer = value;
    setValue(key, v);
}

void ZGRFeature::setDouble(const QByteArray &key, double value)
{
    ZGRFieldValue v = setValueOfType(ZGRFieldValue::Real);
    v.real = value;
    setValue(key, v);
}

void ZGRFeature::setBool(const QByteArray &key, bool value)
{
    ZGRFieldValue v = setValueOfType(ZGRFieldValue::Boolean);
    v.boolean = value;
    setValue(key, v);
}

void ZGRFeature::setUnset(const QByteArray &key, int type)
{
    // isSet keeps its initial false, and the data members stay empty or zero, so a getter for the
    // given type reads those and not its default.
    ZGRFieldValue v;
    v.type = type;
    setValue(key, v);
}

void ZGRFeature::clearField(const QByteArray &key)
{
    // find() leaves the map alone when the key is missing, where operator[] would add an entry and
    // make hasField() true.
    const auto it = m_attributes.find(lowerKey(key));
    if (it != m_attributes.end())
        it->isSet = false;
}

QRectF ZGRFeature::boundingRect() const
{
    return m_geometry ? m_geometry->boundingRect() : QRectF(0, 0, 0, 0);
}

QPointF ZGRFeature::center() const
{
    return m_geometry ? m_geometry->center() : QPointF(0, 0);
}

bool ZGRFeature::merge(const ZGRFeature *other)
{
    if (!other || other == this || !m_geometry || !other->m_geometry)
        return false;
    // A geometry that is already multi-part is reused, so repeated merges append to one list of
    // parts and do not nest a new wrapper each time.
    auto *multi = dynamic_cast<ZGRMultiGeometry *>(m_geometry);
    if (!multi) {
        multi = new ZGRMultiGeometry;
        multi->addPart(m_geometry);
        // The old geometry is now held through the multi-part one, which takes its place as the
        // geometry this feature owns and deletes.
        m_geometry->setOwner(nullptr);
        m_geometry = multi;
        multi->setOwner(this);
    }
    // The copy leaves other's geometry with other, so the caller may delete other afterwards, as
    // ZGRLayer::mergeFeatures() does.
    multi->addPart(other->m_geometry->clone());
    return true;
}

void ZGRFeature::setValue(const QByteArray &key, const ZGRFieldValue &value)
{
    // insert() replaces the whole entry, so a field that changes its type keeps no data from the
    // old one.
    m_attributes.insert(lowerKey(key), value);
}
