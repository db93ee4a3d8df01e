#pragma once

#include "runtime/ZekraCoreExport.h"

#include "document/geometry/ZGeometry.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>

// A military plotting mark: the user's points (inner points) from which the mark derives its
// outline path and a few handle points (outer points). Dragging a handle reshapes the mark
// through its shape factors. A plain class, created by name through the class registry and
// owned by the geometry that shows it.
//
// Control points are numbered inner points first, then outer points. The outline is
// recomputed whenever the inner points change and there are at least two of them; with fewer
// the previous outline stays. Points and factors that are not finite are never taken in, and
// an outline that would not be finite is dropped (empty path, no handles).
class ZEKRACORE_EXPORT ZMilitaryMarkBase
{
public:
    ZMilitaryMarkBase();
    virtual ~ZMilitaryMarkBase();
    ZMilitaryMarkBase(const ZMilitaryMarkBase &) = delete;
    ZMilitaryMarkBase &operator=(const ZMilitaryMarkBase &) = delete;

    // Moves inner point index (ignored outside the list or for a point that is not finite)
    // and recomputes the outline.
    virtual void setInnerCp(int index, const QPointF &point);
    // Replaces the inner points (points that are not finite are left out); with at least two
    // the outline is recomputed. creating is true while the creator is still placing points.
    virtual void setInnerCps(const QList<QPointF> &points, bool creating);
    // Inserts an inner point before index (0 to the count).
    virtual void insertInnerCps(int index, const QPointF &point);
    // Removes inner point index (ignored outside the list).
    virtual void removeInnerCps(int index);
    // Drags handle index; marks without handles ignore it.
    virtual void setOuterCp(int index, const QPointF &point);
    // The shape factors in the mark's own order; empty for marks without factors.
    virtual QList<double> factors() const;
    // Sets the points and the factors read from a document and recomputes the outline.
    virtual void load(const QList<QPointF> &points, const QList<double> &factors);
    // The curve through the axis the user edits, where new inner points are inserted.
    virtual QPainterPath editRefPath() const;
    // How many leading inner points lie before that curve's first point.
    virtual int editRefCpReduceCount() const;
    virtual int maxCpCount() const = 0;
    // The number of points placed by simple (two-click) creation.
    virtual int simpleMaxCpCount() const;
    // Whether the creator adds points between the user's clicks.
    virtual bool needCreatorInterplate() const;
    // Control point index: inner points first, then outer points, else (0, 0).
    virtual QPointF cp(int index) const;
    // Moves control point index: an inner point, or a handle drag for an outer index.
    virtual void setCp(int index, const QPointF &point);

    QList<QPointF> innerCps() const;
    QPointF getInnerCp(int index) const;
    QPointF getOuterCp(int index) const;
    int cpCount() const;
    ZGeometry::ZControlPointType cpType(int index) const;
    // The outline, computed on first use when the mark has at least two inner points.
    QPainterPath markPath();
    // Recomputes the outline when there are at least two inner points.
    void update(bool creating);
    bool connectTail() const;
    void setConnectTail(bool connect);

protected:
    // The outline of the current inner points (at least two); sets the outer points.
    virtual QPainterPath computeMark(bool creating) = 0;
    // Takes the factors back in the order factors() gives them; a list too short for the mark
    // is ignored.
    virtual void parseFactors(const QList<double> &factors);
    // The points the outline is built from, derived from the inner points.
    virtual QList<QPointF> attachInnerCps(const QList<QPointF> &points, bool creating);

    // factor times value / reference, unless the reference is (nearly) 0 or the result is not
    // finite: then factor unchanged.
    static double scaledFactor(double factor, double value, double reference);
    // The signed distance of pos from the line through tip square to the direction from tip to
    // reference, positive on the reference's side (behind a tip whose head lies towards it).
    static double along(const QPointF &pos, const QPointF &tip, const QPointF &reference);
    // A head length factor after its barb base handle (at handle, on the head of tip) is dragged
    // to pos: scaled by how far behind the tip pos lies against the handle's distance from the
    // tip, unchanged when pos is not behind the tip, and kept below 1.
    static double headFactorFromHandle(double factor, const QPointF &pos, const QPointF &handle,
                                       const QPointF &tip);
    // Appends the elements of the cubic path curve from element from on (element 0 is its start
    // point, which becomes a cubic to that point) as cubics to target.
    static void appendCubics(QPainterPath &target, const QPainterPath &curve, int from);

    // Whether every coordinate is finite.
    static bool isFinite(const QPointF &point);
    static bool isFinite(const QList<QPointF> &points);
    static bool isFinite(const QPainterPath &path);
    static bool isFinite(const QList<double> &values);

    QList<QPointF> m_innerCps;
    QList<QPointF> m_outerCps;

private:
    void recompute(bool creating);

    bool m_connectTail = false;
    QPainterPath m_markPath;
};
