#pragma once

#include "document/ZSymbolVisual.h"
#include "geo/MapStage/ZMapLabels.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVector>

#include <vector>

class QFont;
class QFontMetricsF;
class QPainter;
class ZExplorer;
class ZMapPointLayerPainter;
class ZMapStage;

// The point layer of a map sheet (QML type "ZMapPointLayer"): one visual that draws every point
// of an import, its marker and its label, in place of a symbol per point. A large point import
// would otherwise make two symbols (and their items, outlines and texts) per place.
//
// Each point keeps its place in the projected units of the sheet it lies on, so the markers and
// labels follow the sheet's extent, size and margins and keep their page size at any zoom, as
// the markers and labels of a label group do. A marker is a 6 x 6 square (the rectangle's
// default style: light cyan with a black 1.5 outline); a label is drawn as text in the layer's
// label style, at the style's offset from its point (to the right of it by default). The sheet
// lays the labels out with those of its label groups (see ZMapLabels::layout): a label shows
// only where it lies wholly inside the map area and meets no grid label, no label shown before
// it and no marker other than its own. Where its own place is taken, the label is tried on the
// other side of its point, then above and below it, and hidden only when none is free.
//
// The layer's box is the sheet's map area. It paints through a child item that covers only the
// part the page view shows, at the view's resolution; exports and grabs switch it to the whole
// layer (isFullRender, beginFullRender, endFullRender, as styled shapes have them).
//
// Saving writes "mapPoints": the label style, the projected places as one array of numbers
// (x0, y0, x1, y1, ...) and the labels as one array of texts ("" for a point without one).
// Loading takes what reads and skips points whose numbers are not finite.
class ZEKRACORE_EXPORT ZMapPointLayer : public ZSymbolVisual
{
    Q_OBJECT
    Q_PROPERTY(int pointCount READ pointCount NOTIFY pointsChanged)

public:
    struct Point
    {
        QPointF projected;
        QString label;
    };

    // The marker's side in page units.
    static constexpr double kMarkerSize = 6;
    // Where a label stands beside its point, in the order the layout tries them: at the
    // style's offset, mirrored to the other side of the point, centred above it, centred
    // below it; or not at all.
    enum LabelPlace : quint8 { AtOffset, Opposite, Above, Below, Hidden };
    static constexpr int kLabelPlaces = Hidden;

    Q_INVOKABLE explicit ZMapPointLayer(ZSymbol *symbol = nullptr);
    ~ZMapPointLayer() override;

    int pointCount() const { return int(m_points.size()); }
    const std::vector<Point> &points() const { return m_points; }
    // Takes points (projected places on the sheet) and their label style, with or without
    // markers; widths, when it has one per point, holds each label's width (labelWidth).
    void setPoints(std::vector<Point> points, const ZMapLabelStyle &style, bool markers = true,
                   QVector<float> widths = {});
    bool hasMarkers() const { return m_markers; }
    // The font of labels in style, and the width of text in it (page units).
    static QFont labelFont(const ZMapLabelStyle &style);
    static float labelWidth(const QFontMetricsF &metrics, const QString &text);
    ZMapLabelStyle labelStyle() const { return m_style; }
    // Restyles the labels; the sheet lays them out again.
    void setLabelStyle(const ZMapLabelStyle &style);

    // The sheet the layer's symbol lies on, or null.
    ZMapStage *map() const;
    // Where point i stands on map, in map units.
    QPointF placeOn(const ZMapStage *map, int i) const;
    // The marker of a point standing at place (map units).
    static QRectF markerAt(const QPointF &place);
    // The box of label i at where for a point standing at place (map units). At its offset,
    // the label's left edge and middle lie at the style's offset from the point; the opposite
    // box is that one mirrored about the point's vertical; above and below, the label is
    // centred on the point's vertical, as far from the point as the offset's larger part (at
    // least clear of the marker). Empty for a point without a label or for Hidden.
    QRectF labelAt(int i, const QPointF &place, LabelPlace where) const;
    // The box of label i where the layout placed it (at its offset while hidden).
    QRectF labelAt(int i, const QPointF &place) const;

    // Where each label shows, in point order (set by the sheet's layout; all hidden before
    // one).
    void setLabelPlaces(std::vector<LabelPlace> places);
    LabelPlace labelPlace(int i) const;
    bool labelShown(int i) const { return labelPlace(i) != Hidden; }
    int shownLabelCount() const;
    // Takes the sheet's map area as the layer's box and repaints.
    void fitToMap();

    // The layer in layer coordinates, the part inside clip (layer units) only.
    void draw(QPainter *painter, const QRectF &clip) const;
    // The item that paints the layer (which can draw it in steps).
    ZMapPointLayerPainter *painter() const { return m_painter; }

    // The points belong to their places on the sheet: the layer is not moved apart from it.
    bool pinnedToPage() const override { return true; }

    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void pointsChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void followExplorer();

    std::vector<Point> m_points;
    std::vector<LabelPlace> m_places;
    // The width of each label's text in page units, worked out once per text and style.
    mutable QVector<float> m_labelWidths;
    ZMapLabelStyle m_style;
    bool m_markers = true;
    ZMapPointLayerPainter *m_painter = nullptr;
    QPointer<ZExplorer> m_explorer;
};

namespace ZMapPointLayers {
// The point layer of a symbol, or null.
ZEKRACORE_EXPORT ZMapPointLayer *layerOf(const QObject *symbol);
} // namespace ZMapPointLayers
