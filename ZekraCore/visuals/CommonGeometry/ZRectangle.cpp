/*
 * Keeps one value, the corner ratio, and derives the handle position, the drawn radius and the
 * outline from it, each capped at half the shorter side. Dragging the handle and setRadiu() both
 * end in setControlPoint(), which clamps the ratio before it notifies. Loading writes the ratio
 * directly and notifies through the base class instead.
 */
#include "visuals/CommonGeometry/ZRectangle.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {
const QString kCornerRadiuRate = QStringLiteral("cornerradiurate");
} // namespace

ZRectangle::ZRectangle(QObject *parent) : ZRectRefGeometry(true, true, parent) { }

ZRectangle::~ZRectangle() = default;

void ZRectangle::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    if (index == 4) {
        if (hasArea()) {
            const double ratio = (pos.x() - m_rect.x()) / (sgn(m_rect.width()) * longSide());
            if (std::isfinite(ratio))
                m_cornerRatio = ratio;
        }
    } else {
        moveCorner(index, pos);
    }
    m_cornerRatio = qBound(0.0, m_cornerRatio, 0.5);
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
    emit radiuChanged();
}

int ZRectangle::controlPointCount() const
{
    return 5;
}

QPointF ZRectangle::controlPoint(int index)
{
    if (index == 4) {
        // The handle stops at half the width or half the height, whichever is less: on 200 x 100 a
        // ratio of 0.5 gives 100, capped to 50.
        const double offset =
            std::min({ absWidth() / 2, absHeight() / 2, longSide() * m_cornerRatio });
        return QPointF(m_rect.x() + sgn(m_rect.width()) * offset, m_rect.y());
    }
    return corner(index);
}

ZControlPointType ZRectangle::controlPointType(int index)
{
    return index == 4 ? ZP_OUTER : ZP_INNER;
}

QPainterPath ZRectangle::path()
{
    // The signed sides: the longer one (the height when they are equal) and the other one.
    const double width = m_rect.width();
    const double height = m_rect.height();
    const bool widthLonger = std::abs(width) > std::abs(height);
    const double longer = widthLonger ? width : height;
    const double shorter = widthLonger ? height : width;
    const double r = std::min(std::abs(m_cornerRatio * longer), std::abs(shorter) / 2);
    QPainterPath path;
    path.addRoundedRect(m_rect, r, r, Qt::AbsoluteSize);
    return path;
}

double ZRectangle::radiu() const
{
    return std::min(longSide() * m_cornerRatio, shortSide() / 2);
}

void ZRectangle::setRadiu(double radiu)
{
    if (!std::isfinite(radiu))
        return;
    const double direction = m_rect.width() > 0 ? 1 : -1;
    // A radius above the maximum is not cut down to it: 80 on 200 x 100 stores the ratio 0.4 and
    // draws 50, and it shows in full once the height reaches 160.
    setControlPoint(4, QPointF(m_rect.x() + direction * radiu, m_rect.y()), 0, false);
    emit radiuChanged();
}

double ZRectangle::maxRadiu() const
{
    return shortSide() / 2;
}

bool ZRectangle::onSerialize(QJsonObject &json, bool load)
{
    ZRectRefGeometry::onSerialize(json, load);
    if (!load) {
        json.insert(kCornerRadiuRate, qBound(0.0, m_cornerRatio, 0.5));
        return true;
    }
    // Documents written without the key keep the ratio their handle gave.
    const QJsonValue rate = json.value(kCornerRadiuRate);
    if (rate.isDouble() && std::isfinite(rate.toDouble())) {
        m_cornerRatio = qBound(0.0, rate.toDouble(), 0.5);
        // Goes past this class's setControlPoint(), which would work the ratio out again from the
        // capped handle: on 200 x 100 a loaded 0.5 puts the handle at 50, which reads back as
        // 0.25.
        ZNativeGeometry::setControlPoint(4, controlPoint(4), 0, false);
        emit radiuChanged();
    }
    return true;
}
