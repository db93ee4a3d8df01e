#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QRectF>

class QPainter;
class ZMapStage;

// The border a map grid draws around the whole map stage. The plain border has type 0 and
// draws nothing.
class ZEKRACORE_EXPORT ZMapBorderBase : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ZMapBorderBase(QObject *parent = nullptr);
    ~ZMapBorderBase() override;

    // A new border of the given type; the caller owns it. Type 1 gives the solid line, any
    // other value the plain border.
    static ZMapBorderBase *createMapBorder(int type);

    virtual int getType() const;
    // Draws the border of stage into rect (the decoration's full rectangle).
    virtual void draw(QPainter *painter, ZMapStage *stage, const QRectF &rect);

    // The border width truncated to whole units.
    int borderWidth() const { return int(m_borderWidth); }

protected:
    double m_borderWidth = 0.0;
};

// A double line along the edge of the map stage: black lines of width 1 on the outer edge of
// the rectangle and one unit inside it. Made only through createMapBorder.
class ZEKRACORE_EXPORT ZMapBorderSolidLine : public ZMapBorderBase
{
    Q_OBJECT

public:
    explicit ZMapBorderSolidLine(QObject *parent = nullptr);
    ~ZMapBorderSolidLine() override;

    int getType() const override;
    void draw(QPainter *painter, ZMapStage *stage, const QRectF &rect) override;
};
