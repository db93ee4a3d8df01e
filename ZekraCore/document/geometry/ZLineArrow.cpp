/*
 * Stores, compares and serialises the head values of a line, and turns a path into a filled
 * outline. createStroke takes the path from a geometry and settles the plain cases; drawArrows
 * works on a bare path and hands the rest to one registered function shared by all arrows. Loading
 * goes through readInt, which leaves a member alone when its JSON value is not a number.
 */
#include "document/geometry/ZLineArrow.h"

#include "document/geometry/ZGeometry.h"

#include <QJsonValue>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

#include <cmath>
#include <limits>

namespace {
const QString kLineArrow = QStringLiteral("lineArrow");
const QString kBeginType = QStringLiteral("beginType");
const QString kEndType = QStringLiteral("endType");
const QString kBeginSize = QStringLiteral("beginSize");
const QString kEndSize = QStringLiteral("endSize");

// Stores the member key of object in target when it is a JSON number. Files hold whole
// numbers; a number with a fractional part reads as 0, as QJsonValue::toInt reads it. Whole
// numbers beyond the int range are limited to it rather than converted with undefined
// results.
void readInt(const QJsonObject &object, const QString &key, int &target)
{
    const QJsonValue value = object.value(key);
    // A missing key yields an undefined value, so it also ends here and target keeps its old
    // value.
    if (!value.isDouble())
        return;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return;
    // 2.5 gives 0, while 3e9 is whole, passes on and is limited to 2147483647 below.
    if (std::trunc(number) != number) {
        target = 0;
        return;
    }
    // A double holds both int limits exactly, so the bounded number converts without overflow.
    const double low = double(std::numeric_limits<int>::min());
    const double high = double(std::numeric_limits<int>::max());
    target = int(qBound(low, number, high));
}

// The stroker of the line-end heads, registered by the visuals.
ZLineArrow::HeadStroker s_headStroker = nullptr;
} // namespace

ZLineArrow::ZLineArrow(QObject *parent) : QObject(parent) { }

// QObject itself cannot be copied, so just the values are taken over.
ZLineArrow::ZLineArrow(const ZLineArrow &other, QObject *parent)
    : QObject(parent), m_beginType(other.m_beginType), m_endType(other.m_endType),
      m_beginSize(other.m_beginSize), m_endSize(other.m_endSize)
{ }

ZLineArrow::~ZLineArrow() = default;

void ZLineArrow::copyFrom(const ZLineArrow &other)
{
    m_beginType = other.m_beginType;
    m_endType = other.m_endType;
    m_beginSize = other.m_beginSize;
    m_endSize = other.m_endSize;
}

bool ZLineArrow::equals(const ZLineArrow &other) const
{
    return m_beginType == other.m_beginType && m_endType == other.m_endType &&
        m_beginSize == other.m_beginSize && m_endSize == other.m_endSize;
}

void ZLineArrow::createStroke(const QPen &pen, ZGeometry *geometry, QPainterPath *outline) const
{
    if (!geometry || !outline)
        return;
    const QPainterPath path = geometry->path();
    // A negative type gets past this test, but without a positive one drawArrows strokes plainly
    // too.
    if ((m_beginType == 0 && m_endType == 0) || geometry->isClosed()) {
        *outline = QPainterPathStroker(pen).createStroke(path);
        return;
    }
    drawArrows(pen, path, outline);
}

void ZLineArrow::setHeadStroker(HeadStroker stroker)
{
    // A later call replaces the stroker for all arrows; null brings back plain stroking.
    s_headStroker = stroker;
}

void ZLineArrow::drawArrows(const QPen &pen, const QPainterPath &path, QPainterPath *outline) const
{
    if (!outline)
        return;
    if ((m_beginType <= 0 && m_endType <= 0) || !s_headStroker) {
        *outline = QPainterPathStroker(pen).createStroke(path);
        return;
    }
    s_headStroker(*this, pen, path, outline);
}

bool ZLineArrow::onSerialize(QJsonObject &json, bool load)
{
    if (!load) {
        QJsonObject arrow;
        arrow.insert(kBeginType, m_beginType);
        arrow.insert(kEndType, m_endType);
        arrow.insert(kBeginSize, m_beginSize);
        arrow.insert(kEndSize, m_endSize);
        json.insert(kLineArrow, arrow);
        return true;
    }
    const QJsonValue value = json.value(kLineArrow);
    // Closed geometries save no such object, so its absence is normal and keeps the current
    // values.
    if (!value.isObject())
        return true;
    const QJsonObject arrow = value.toObject();
    readInt(arrow, kBeginType, m_beginType);
    readInt(arrow, kEndType, m_endType);
    readInt(arrow, kBeginSize, m_beginSize);
    readInt(arrow, kEndSize, m_endSize);
    return true;
}
