#include "visuals/ZLineArrow.h"

#include "MilitaryMark/MilitaryMath/ZPathMath.h"
#include "document/geometry/ZGeometry.h"
#include "visuals/LineArrow/ZLAOperatorBase.h"
#include "visuals/ZClassRegistry.h"

#include <QJsonValue>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

#include <cmath>
#include <limits>
#include <memory>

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
    if (!value.isDouble())
        return;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return;
    if (std::trunc(number) != number) {
        target = 0;
        return;
    }
    const double low = double(std::numeric_limits<int>::min());
    const double high = double(std::numeric_limits<int>::max());
    target = int(qBound(low, number, high));
}

// The head builder registered for an arrow type; null for a type without one.
std::unique_ptr<ZLAOperatorBase> createHead(int type)
{
    const QByteArray name = QStringLiteral("ZLAOperator%1").arg(type).toLatin1();
    return std::unique_ptr<ZLAOperatorBase>(
        static_cast<ZLAOperatorBase *>(createObjectByClassName(name)));
}
} // namespace

ZLineArrow::ZLineArrow(QObject *parent) : QObject(parent) { }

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
    if ((m_beginType == 0 && m_endType == 0) || geometry->isClosed()) {
        *outline = QPainterPathStroker(pen).createStroke(path);
        return;
    }
    drawArrows(pen, path, outline);
}

void ZLineArrow::drawArrows(const QPen &pen, const QPainterPath &path, QPainterPath *outline) const
{
    if (!outline)
        return;
    const QPainterPathStroker stroker(pen);
    if (m_beginType <= 0 && m_endType <= 0) {
        *outline = stroker.createStroke(path);
        return;
    }

    const ZPathMath *pathMath = ZPathMath::getInstance();
    QPainterPath line = pathMath->forcePathToCurve(path);
    // Type 0 is never looked up; other types without a builder give no head.
    std::unique_ptr<ZLAOperatorBase> beginHead;
    std::unique_ptr<ZLAOperatorBase> endHead;
    if (m_beginType != 0)
        beginHead = createHead(m_beginType);
    if (m_endType != 0)
        endHead = createHead(m_endType);

    // The heads are sized with the whole part of the pen's width (kept as a real number, so
    // that any width truncates without overflow).
    const double headPenWidth = std::trunc(pen.widthF());
    QList<QPainterPath> parts;
    // The end head first; the begin head sits on the line as the end head left it.
    if (endHead) {
        endHead->setup(line, m_endType, m_endSize, headPenWidth, false);
        endHead->buildHead();
        const double cut = endHead->cutPercent();
        if (cut > 0 && cut < 1 && pathMath->cutSinglePath(cut, line, parts))
            line = parts.first();
    }
    if (beginHead) {
        beginHead->setup(line, m_beginType, m_beginSize, headPenWidth, true);
        beginHead->buildHead();
        const double cut = beginHead->cutPercent();
        if (cut > 0 && cut < 1 && pathMath->cutSinglePath(cut, line, parts))
            line = parts.last();
    }

    if ((beginHead && beginHead->hideLine()) || (endHead && endHead->hideLine())) {
        line = QPainterPath();
    } else {
        if (endHead && !endHead->clipPath().isEmpty())
            line = line.subtracted(endHead->clipPath());
        if (beginHead && !beginHead->clipPath().isEmpty())
            line = line.subtracted(beginHead->clipPath());
    }
    QPainterPath result = stroker.createStroke(line);

    // The heads take neither the line's dashes nor its caps: a solid pen of the same width
    // with mitered corners.
    QPen headPen;
    headPen.setWidthF(pen.widthF());
    headPen.setJoinStyle(Qt::MiterJoin);
    const QPainterPathStroker headStroker(headPen);
    // Outline heads are stroked first, then filled heads are added as they are.
    const auto headOfKind = [](const std::unique_ptr<ZLAOperatorBase> &head, bool outlineHead) {
        return head && !head->headPath().isEmpty() && head->isOutlineHead() == outlineHead;
    };
    if (headOfKind(endHead, true))
        result = result.united(headStroker.createStroke(endHead->headPath()));
    if (headOfKind(beginHead, true))
        result = result.united(headStroker.createStroke(beginHead->headPath()));
    if (headOfKind(endHead, false))
        result = result.united(endHead->headPath());
    if (headOfKind(beginHead, false))
        result = result.united(beginHead->headPath());

    result.setFillRule(Qt::WindingFill);
    *outline = result;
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
    if (!value.isObject())
        return true;
    const QJsonObject arrow = value.toObject();
    readInt(arrow, kBeginType, m_beginType);
    readInt(arrow, kEndType, m_endType);
    readInt(arrow, kBeginSize, m_beginSize);
    readInt(arrow, kEndSize, m_endSize);
    return true;
}
