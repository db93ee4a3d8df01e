#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPainterPath>
#include <QPointF>

#include <initializer_list>

// Builds the arrow head at one end of an open line. The 22 head types derive from this
// class and are created by name ("ZLAOperator" followed by the type number) through the
// class registry; the line stroker makes two of them for one outline and deletes them
// through this base.
//
// Use: setup() with the line (already written as cubics), then buildHead(), then read
// cutPercent(), hideLine(), clipPath(), headPath() and isOutlineHead().
//
// Terms used by the head types: T is the tip (the line's end point at this end), B the
// base point (on the line, the head's length behind the tip), W the head width and L the
// head length; "the point at distance x from the tip" is measured along the line.
class ZEKRACORE_EXPORT ZLAOperatorBase
{
public:
    ZLAOperatorBase();
    virtual ~ZLAOperatorBase();

    ZLAOperatorBase(const ZLAOperatorBase &) = delete;
    ZLAOperatorBase &operator=(const ZLAOperatorBase &) = delete;

    // Stores the line and the settings, sizes the head and places T, B and the cut:
    // W = computeWidth(size, penWidth), L = computeLength(W, penWidth); with L' = L / 2 for
    // heads centred on the tip and L otherwise, B lies L' + baseOffset() behind the tip and
    // the line is cut L' - lineOverlap() behind it. The line is hidden when L' reaches its
    // length.
    virtual void setup(const QPainterPath &path, int type, int size, double penWidth, bool isBegin);
    // True: the head is a line drawing, stroked with the line's width. False: an area that
    // is filled.
    virtual bool isOutlineHead() const;
    // True: only half the head length lies behind the tip.
    virtual bool isCenteredOnTip() const;
    // How far the line reaches back into the head.
    virtual double lineOverlap() const;
    // Extra distance of the base point behind the head length.
    virtual double baseOffset() const;
    // The head length for a head width; the width itself here.
    virtual double computeLength(double width, double penWidth) const;
    // Half the opening angle at the tip, in radians; 0 here.
    virtual double headAngle() const;
    // Builds headPath(); may move the tip and the base point, the cut and hide the line.
    virtual void buildHead() = 0;
    // (size + 1) x penWidth.
    virtual double computeWidth(int size, double penWidth) const;

    QPainterPath linePath() const { return m_linePath; }
    QPainterPath headPath() const { return m_headPath; }
    // An area to remove from the line before it is stroked; empty for every head type.
    QPainterPath clipPath() const { return m_clipPath; }
    QPointF tipPoint() const { return m_tipPoint; }
    QPointF basePoint() const { return m_basePoint; }
    int arrowType() const { return m_arrowType; }
    int arrowSize() const { return m_arrowSize; }
    double penWidth() const { return m_penWidth; }
    double width() const { return m_width; }
    double length() const { return m_length; }
    // Where the line is cut, as a percent of the line path (Qt's percent, as
    // QPainterPath::percentAtLength gives it); -1 for no cut.
    double cutPercent() const { return m_cutPercent; }
    bool hideLine() const { return m_hideLine; }
    bool isBegin() const { return m_isBegin; }

protected:
    // Places T at the line's end on this side, B at headLength + offset behind it and the
    // cut at headLength - overlap behind it.
    void locateHead(bool isBegin, double headLength, double overlap, double offset);

    // The point of the line and its percent at distance x behind the tip, measured along
    // the line (clamped to the line's ends).
    QPointF pointFromTip(double x) const;
    double percentFromTip(double x) const;

    // The point at distance x from a towards c (c itself when the two coincide).
    static QPointF dirPoint(const QPointF &a, const QPointF &c, double x);
    // The point at distance x from a at right angles to the direction a to c, turned by
    // +90 degrees (left) or -90 degrees (right) in Qt's angle convention.
    static QPointF leftPoint(const QPointF &a, const QPointF &c, double x);
    static QPointF rightPoint(const QPointF &a, const QPointF &c, double x);
    static QPointF midPoint(const QPointF &a, const QPointF &c);
    // moveTo the first point, lineTo the others, lineTo the first again.
    static void addClosedPolygon(QPainterPath &path, std::initializer_list<QPointF> points);
    // The closed triangle with its apex at apex and a base of half width halfBase through
    // baseCentre, at right angles to the direction baseCentre to apex.
    static QPainterPath triangle(const QPointF &baseCentre, const QPointF &apex, double halfBase);

    QPainterPath m_linePath;
    QPainterPath m_headPath;
    QPainterPath m_clipPath;
    QPointF m_tipPoint;
    QPointF m_basePoint;
    int m_arrowType = 0;
    int m_arrowSize = 0;
    double m_penWidth = 0;
    double m_width = 0;
    double m_length = 0;
    double m_cutPercent = -1.0;
    bool m_hideLine = false;
    bool m_isBegin = false;
};
