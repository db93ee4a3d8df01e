#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZRectRefGeometry.h"

// The base of the speech bubbles: a body drawn in the reference rectangle with a tail that
// points at a free tip. The tip is stored as a unit position of the rectangle, so it may lie
// outside it. Subclasses draw the body and the tail and say what the tail handle sets.
//
// Control points: 0-3 the corners, 4 the tip, 5 the tail handle.
class ZEKRACORE_EXPORT ZTailGeometry : public ZRectRefGeometry
{
public:
    ~ZTailGeometry() override;

    // 4 stores the unit position of pos as the tip; 5 hands the unit position of pos to
    // setTailHandle. On a rectangle without area a unit position is not a number and both
    // keep their values. 0-3 move the corners.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    QPointF controlPoint(int index) override;
    ZControlPointType controlPointType(int index) override;
    // The rectangle transform handles are not offered.
    bool enableTransformEditor() const override;

    // The tip in item coordinates.
    QPointF tip() const;

protected:
    // tipX and tipY: the tip's unit position before any edit.
    ZTailGeometry(double tipX, double tipY, QObject *parent);

    // Sets the tail from the tail handle at that unit position of the rectangle.
    virtual void setTailHandle(const QPointF &unit) = 0;
    // The tail handle in item coordinates.
    virtual QPointF tailHandle() const = 0;

    double m_tipX;
    double m_tipY;
};
