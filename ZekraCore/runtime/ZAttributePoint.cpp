#include "runtime/ZAttributePoint.h"

#include <cmath>

namespace {
// Positions closer than this in both coordinates are the same point.
constexpr double kPositionTolerance = 1e-12;
} // namespace

ZAttributePoint::ZAttributePoint() : QObject(nullptr) { }

ZAttributePoint::ZAttributePoint(const QPointF &position, int type)
    : QObject(nullptr), m_position(position), m_type(type)
{ }

ZAttributePoint::~ZAttributePoint() = default;

void ZAttributePoint::setType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
}

void ZAttributePoint::setPosition(const QPointF &position)
{
    if (std::abs(position.x() - m_position.x()) <= kPositionTolerance &&
        std::abs(position.y() - m_position.y()) <= kPositionTolerance)
        return;
    m_position = position;
    emit positionChanged();
}

void ZAttributePoint::setVisible(bool visible)
{
    // Every write is announced, changed or not, so listeners refresh on any write.
    m_visible = visible;
    emit visibleChanged();
}
