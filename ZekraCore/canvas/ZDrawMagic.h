#pragma once

#include "canvas/ZAbstractDrawTool.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPolygonF>

// The seed tolerance of the magic wand: a channel is accepted when it differs from the
// seed's by less than this.
constexpr int MagicWandTolerance = 25;

// The area of similar colour around seed on raster: the pixels joined to seed through the four
// neighbours of each, accepting a pixel whose red, green and blue each differ from the seed's
// by less than tolerance (alpha is not compared). Colours are read unpremultiplied, so a fully
// transparent pixel reads as black. The result is an ARGB32 mask of the raster's size, opaque
// white (0xFFFFFFFF) where accepted and transparent elsewhere; a seed outside the raster
// accepts nothing.
ZEKRACORE_EXPORT QImage magicWandMask(const QImage &raster, const QPoint &seed,
                                      int tolerance = MagicWandTolerance);

// One contour of a mask outline, along the pixel borders: an outer contour bounds opaque
// pixels (clockwise on screen, y pointing down), a hole contour bounds transparent pixels
// inside them (anticlockwise).
struct ZMaskPolygon
{
    QPolygonF polygon;
    bool hole = false;
};

// The contours of the opaque pixels of mask (any alpha but 0 counts as opaque), with a corner
// only where the contour turns. Pixels that touch only at a corner are not joined: the
// contours of the four-neighbourhood. Linear in the mask's size.
ZEKRACORE_EXPORT QList<ZMaskPolygon> maskOutlinePolygons(const QImage &mask);

// The outline of the opaque pixels of mask in its pixel coordinates: the contours of
// maskOutlinePolygons() in one path filled odd-even, so that it holds the centre of every
// opaque pixel and of no other. Empty for a mask without opaque pixels.
ZEKRACORE_EXPORT QPainterPath maskOutline(const QImage &mask);

// The magic wand of the canvas selection. A press selects the area of similar colour around
// the pressed pixel of the edited canvas (magicWandMask() on a copy of the raster, outlined
// by maskOutline() and placed in canvas item coordinates); the release makes it the result.
class ZEKRACORE_EXPORT ZDrawMagic : public ZAbstractDrawTool
{
public:
    explicit ZDrawMagic(ZCanvasEditor *editor);
    ~ZDrawMagic() override;

    // The colour of the last pressed pixel (straight ARGB); invalid before the first press.
    QColor seedColor() const { return m_seedColor; }
    int tolerance() const { return m_tolerance; }
    // The outline of the last press, in canvas item coordinates.
    QPainterPath wandPath() const { return m_wandPath; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_seedColor;
    int m_tolerance = MagicWandTolerance;
    QPainterPath m_wandPath;
};
