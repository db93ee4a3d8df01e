#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QMetaType>
#include <QPointF>
#include <QVariant>
#include <QVector>

// A list of control points carried inside a QVariant, so QML animations can animate it.
struct ZEKRACORE_EXPORT ZControlPointValue
{
    QVector<QPointF> points;
};
// Relocatable in memory, but with a real constructor and destructor (the vector).
Q_DECLARE_TYPEINFO(ZControlPointValue, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(ZControlPointValue)

// Interpolates point by point; lists of different lengths give an invalid result.
ZEKRACORE_EXPORT QVariant controlPointValueInterpolator(const ZControlPointValue &from,
                                                        const ZControlPointValue &to,
                                                        qreal progress);
