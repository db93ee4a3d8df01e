#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointF>
#include <QRectF>

class ZGRFeature;

// A geometry read from a vector file: a list of points plus the feature that holds it (not
// owned). The base class is the plain point list (type 0); points, line strings, rings,
// polygons and multi-part geometries derive from it. Geometries are not copied by value:
// clone() makes a deep copy of the right class.
class ZEKRACORE_EXPORT ZGRGeometry : public QList<QPointF>
{
public:
    ZGRGeometry();
    explicit ZGRGeometry(const QList<QPointF> &points);
    virtual ~ZGRGeometry();
    ZGRGeometry(const ZGRGeometry &) = delete;
    ZGRGeometry &operator=(const ZGRGeometry &) = delete;

    // A new geometry of the same class with copies of the points (and of holes and parts);
    // the copy has no owner.
    virtual ZGRGeometry *clone() const;
    // From the smallest to the largest X and Y of the points; (0, 0, 0, 0) without points.
    virtual QRectF boundingRect() const;
    virtual int pointCount() const;
    virtual int partCount() const;
    virtual int ringCount() const;
    // Reverses the points when their orientation is known (0 or 1) and differs from wanted;
    // a wanted value of 2 changes nothing.
    virtual void setOrientation(int wanted);
    // The mean of the points; (0, 0) without points.
    virtual QPointF center() const;
    virtual int type() const;
    // The type of the simple geometries a multi-part geometry is made of; type() otherwise.
    virtual int basicType() const;
    virtual bool isValid() const;

    // The orientation of this point list (see the static form).
    int orientation() const;
    // 1 when the points turn clockwise with Y pointing up, 0 when they turn counter-clockwise,
    // 2 when there are fewer than 4 points. The turn is taken at the lowest point (the right
    // one among equals), with its neighbours that lie apart from it.
    static int orientation(const QList<QPointF> &points);

    const QList<QPointF> &points() const { return *this; }
    ZGRFeature *owner() const { return m_owner; }
    void setOwner(ZGRFeature *owner) { m_owner = owner; }

protected:
    static QRectF pointsRect(const QList<QPointF> &points);
    static QPointF pointsCenter(const QList<QPointF> &points);

private:
    ZGRFeature *m_owner = nullptr;
};
