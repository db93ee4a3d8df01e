#pragma once

#include "document/geometry/ZGeometry.h"
#include "runtime/ZekraCoreExport.h"

#include <cmath>

// The base of geometries computed in code. Its defaults describe an empty geometry (no
// control points, empty paths) and calls no script; subclasses override what they compute.
class ZEKRACORE_EXPORT ZNativeGeometry : public ZGeometry
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZNativeGeometry(bool enableFill = true, bool enableStroke = true,
                                         QObject *parent = nullptr);
    // A parent pointer would silently convert to the first flag.
    ZNativeGeometry(QObject *parent) = delete;
    ~ZNativeGeometry() override;

    QPainterPath editRefPath() override;
    // Only emits needUpdateBBX() and controlPointChanged(), and nothing while loading.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    QPointF controlPoint(int index) override;
    ZControlPointType controlPointType(int index) override;
    QPainterPath path() override;

protected:
    // The setter of a parameter the outline is drawn from: a finite value that differs from
    // stored (exact comparison) is stored, announce() emits the parameter's own signal, then
    // needUpdateBBX() and controlPointChanged() follow, also while loading. Any other value
    // changes nothing.
    template <typename Announce>
    void setOutlineParameter(double &stored, double value, Announce announce)
    {
        if (!std::isfinite(value) || value == stored)
            return;
        stored = value;
        announce();
        emit needUpdateBBX();
        emit controlPointChanged();
    }
};
