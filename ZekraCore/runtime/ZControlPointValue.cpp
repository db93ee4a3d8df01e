/*
 * Blends two control-point lists linearly, pairing the points by index, and returns the result in
 * a QVariant.
 */
#include "runtime/ZControlPointValue.h"

#include <QDebug>

QVariant controlPointValueInterpolator(const ZControlPointValue &from, const ZControlPointValue &to,
                                       qreal progress)
{
    if (from.points.size() != to.points.size()) {
        qDebug() << "control point value from size is not equal to size.";
        return QVariant();
    }
    ZControlPointValue result;
    result.points.reserve(from.points.size());
    for (int i = 0; i < from.points.size(); ++i) {
        const QPointF &a = from.points.at(i);
        const QPointF &b = to.points.at(i);
        // From x 10 to x 20, progress 0.25 gives 12.5. Progress is not clamped, so 1.5 goes past
        // the end to 25.
        result.points.append(
            QPointF(a.x() + (b.x() - a.x()) * progress, a.y() + (b.y() - a.y()) * progress));
    }
    return QVariant::fromValue(result);
}
