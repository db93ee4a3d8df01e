/*
 * Holds the points of a sheet as parallel lists and turns them into markers and labels at draw
 * time. Points arrive through setPoints, directly or from loading, with every label hidden; the
 * sheet's layout then asks labelAt for candidate boxes and hands its choice to setLabelPlaces.
 * Positions on the sheet are not stored but worked out from the projected places whenever needed.
 * Label widths are measured on first need and dropped when the style changes. Changes of points,
 * style or places are reported to the painter item.
 */
#include "geo/MapStage/ZMapPointLayer.h"

#include "document/ZSymbol.h"
#include "geo/MapStage/ZMapPointLayerPainter.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/ZFinite.h"
#include "view/ZExplorer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QQuickWindow>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

const QString kPointsKey = QStringLiteral("mapPoints");
const QString kStyleKey = QStringLiteral("style");
const QString kPlacesKey = QStringLiteral("places");
const QString kLabelsKey = QStringLiteral("labels");
const QString kMarkersKey = QStringLiteral("markers");
const QString kFontFamily = QStringLiteral("Noto Sans CJK SC");
// The markers' style: that of a new rectangle.
const QColor kMarkerFill(128, 200, 200);
constexpr double kMarkerPen = 1.5;
// The halo's pen is this part of the text size wide (half of it lies outside the letters).
constexpr double kHaloShare = 0.3;

} // namespace

QFont ZMapPointLayer::labelFont(const ZMapLabelStyle &style)
{
    QFont font(kFontFamily);
    // labelAt uses the same rounded height, at least 1, so a label's box and its letters stay the
    // same size.
    font.setPixelSize(qMax(1, qRound(ZMapLabels::pixels(style.size))));
    font.setBold(false);
    return font;
}

float ZMapPointLayer::labelWidth(const QFontMetricsF &metrics, const QString &text)
{
    return text.isEmpty() ? 0.0f : float(metrics.horizontalAdvance(text));
}

// --- Layer --------------------------------------------------------------------------------------

ZMapPointLayer::ZMapPointLayer(ZSymbol *symbol)
    : ZSymbolVisual(symbol), m_painter(new ZMapPointLayerPainter(this))
{ }

ZMapPointLayer::~ZMapPointLayer() = default;

void ZMapPointLayer::setPoints(std::vector<Point> points, const ZMapLabelStyle &style, bool markers,
                               QVector<float> widths)
{
    m_points = std::move(points);
    m_style = style;
    m_markers = markers;
    // Keeps one entry per point. The old places belong to other points, so all labels stay hidden
    // until setLabelPlaces is called.
    m_places.assign(m_points.size(), Hidden);
    // A list of the wrong length is dropped whole; labelAt then measures the texts itself.
    m_labelWidths = widths.size() == int(m_points.size()) ? std::move(widths) : QVector<float>();
    emit pointsChanged();
    fitToMap();
    m_painter->changed();
}

void ZMapPointLayer::setLabelStyle(const ZMapLabelStyle &style)
{
    if (style == m_style)
        return;
    m_style = style;
    // Must come before the layout, which would otherwise place labels by the old style's widths.
    m_labelWidths.clear();
    if (ZMapStage *sheet = map())
        ZMapLabels::layout(sheet);
    // Needed even after a layout: setLabelPlaces reports nothing when the places stay the same, as
    // when only the halo changes.
    m_painter->changed();
}

ZMapStage *ZMapPointLayer::map() const
{
    ZSymbol *symbol = symbolParent();
    return symbol ? qobject_cast<ZMapStage *>(symbol->page()) : nullptr;
}

QPointF ZMapPointLayer::placeOn(const ZMapStage *sheet, int i) const
{
    return sheet->spatial2Stage(m_points[size_t(i)].projected);
}

QRectF ZMapPointLayer::markerAt(const QPointF &place)
{
    return QRectF(place.x() - kMarkerSize / 2, place.y() - kMarkerSize / 2, kMarkerSize,
                  kMarkerSize);
}

QRectF ZMapPointLayer::labelAt(int i, const QPointF &place, LabelPlace where) const
{
    const Point &point = m_points[size_t(i)];
    if (point.label.isEmpty() || where == Hidden)
        return QRectF();
    // The length doubles as the mark of a valid cache: an emptied list no longer matches the point
    // count and is refilled here.
    if (m_labelWidths.size() != int(m_points.size())) {
        // Every text's width once per style: the layout asks for them on every change of the
        // sheet, and laying out a text is the costly part.
        const QFontMetricsF metrics(labelFont(m_style));
        m_labelWidths.resize(int(m_points.size()));
        for (size_t k = 0; k < m_points.size(); ++k)
            m_labelWidths[int(k)] = labelWidth(metrics, m_points[k].label);
    }
    const double width = m_labelWidths[i];
    const double height = std::max(1, qRound(ZMapLabels::pixels(m_style.size)));
    const double offsetX = ZMapLabels::pixels(m_style.offsetX);
    const double offsetY = ZMapLabels::pixels(m_style.offsetY);
    // Offsets count upwards while y grows downwards, hence the subtraction. With the point at
    // (100, 100), offsets 5 and 0, width 40 and height 12, AtOffset spans x 105 to 145, Opposite
    // 55 to 95, Above y 83 to 95 and Below 105 to 117. With no offset the gap is 3 + 1.5 = 4.5,
    // while the marker with its outline reaches 3.75.
    switch (where) {
    case AtOffset:
        return QRectF(place.x() + offsetX, place.y() - offsetY - height / 2, width, height);
    case Opposite:
        return QRectF(place.x() - offsetX - width, place.y() - offsetY - height / 2, width, height);
    case Above:
    case Below: {
        // As far from the point as the label stands from it at its offset, and clear of the
        // marker either way.
        const double gap =
            std::max({ std::abs(offsetX), std::abs(offsetY), kMarkerSize / 2 + kMarkerPen });
        const double top = where == Above ? place.y() - gap - height : place.y() + gap;
        return QRectF(place.x() - width / 2, top, width, height);
    }
    case Hidden:
        break;
    }
    return QRectF();
}

QRectF ZMapPointLayer::labelAt(int i, const QPointF &place) const
{
    const LabelPlace where = labelPlace(i);
    // Gives a hidden label a box too, where the four-argument labelAt's plain rule would return an
    // empty one.
    return labelAt(i, place, where == Hidden ? AtOffset : where);
}

void ZMapPointLayer::setLabelPlaces(std::vector<LabelPlace> places)
{
    // Keeps the list parallel to the points: missing entries become Hidden and surplus ones are
    // cut.
    places.resize(m_points.size(), Hidden);
    if (places == m_places)
        return;
    m_places = std::move(places);
    m_painter->changed();
}

ZMapPointLayer::LabelPlace ZMapPointLayer::labelPlace(int i) const
{
    // An index out of range reads as Hidden, so labelShown is false for it.
    return i >= 0 && size_t(i) < m_places.size() ? m_places[size_t(i)] : Hidden;
}

int ZMapPointLayer::shownLabelCount() const
{
    return int(m_places.size()) - int(std::count(m_places.cbegin(), m_places.cend(), Hidden));
}

void ZMapPointLayer::fitToMap()
{
    ZMapStage *sheet = map();
    const QRectF area = sheet ? sheet->mapContentRect() : QRectF();
    // Without a sheet or a usable area the layer keeps its last box, but the painter is still
    // fitted.
    if (zIsFinite(area) && area.width() > 0 && area.height() > 0) {
        // The layer's symbol lies at the sheet's origin: its box is the map area.
        setPosition(QPointF(0, 0));
        // The size is measured from the sheet's origin, not from the area's corner: an area at
        // (20, 10) of 300 by 200 gives a size of 320 by 210, and the editor rectangle marks the
        // area itself.
        setSize(QSizeF(area.right(), area.bottom()));
        setEditorRect(area);
    }
    m_painter->fit();
}

void ZMapPointLayer::draw(QPainter *painter, const QRectF &clip) const
{
    ZMapStage *sheet = map();
    if (!sheet || m_points.empty())
        return;
    // Map units to layer units; the layer's symbol normally stands at the sheet's origin.
    const QPointF shift = mapFromItem(sheet, QPointF(0, 0));
    const QRectF area = sheet->mapContentRect().translated(shift);
    painter->save();
    painter->setClipRect(area.intersected(clip), Qt::IntersectClip);
    // A marker reaches 3.75 beyond its place, so points just outside clip can still show inside
    // it; one marker side of margin covers that.
    const QRectF reach = clip.adjusted(-kMarkerSize, -kMarkerSize, kMarkerSize, kMarkerSize);

    // The markers first, then the labels over them.
    const int count = pointCount();
    const QPen markerPen(QBrush(Qt::black), kMarkerPen, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const QTransform device = painter->deviceTransform();
    // A ready picture can only be shifted, so a rotated, sheared or mirrored painter takes the
    // rectangle branch below.
    const bool raster = painter->paintEngine() &&
        painter->paintEngine()->type() == QPaintEngine::Raster &&
        device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0;
    if (m_markers && raster) {
        // On pixels (the screen, pictures) every marker is one picture of a marker drawn once
        // at the device's scale and copied to whole pixels: tens of thousands of markers are
        // drawn in a fraction of the time their outlines would take.
        const double scale = std::max(device.m11(), device.m22());
        // At scale 2 this is ceil(7.5 * 2) + 2 = 17 pixels: the outlined marker and a pixel to
        // spare on either side for smoothed edges.
        const int side = int(std::ceil((kMarkerSize + kMarkerPen) * scale)) + 2;
        QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        {
            // This block ends the painter before the picture it paints on is copied from.
            QPainter spritePainter(&sprite);
            spritePainter.setRenderHint(QPainter::Antialiasing, true);
            // Shifting before scaling keeps the shift in pixels, so the marker drawn around (0, 0)
            // lands in the picture's middle.
            spritePainter.translate(side / 2.0, side / 2.0);
            spritePainter.scale(device.m11(), device.m22());
            spritePainter.setPen(markerPen);
            spritePainter.setBrush(kMarkerFill);
            spritePainter.drawRect(markerAt(QPointF(0, 0)));
        }
        painter->save();
        // From here on coordinates are device pixels, mapped by hand through device; the clip set
        // earlier still applies.
        painter->resetTransform();
        for (int i = 0; i < count; ++i) {
            const QPointF place = placeOn(sheet, i) + shift;
            if (!reach.contains(place))
                continue;
            const QPointF at = device.map(place);
            painter->drawImage(QPoint(qRound(at.x() - side / 2.0), qRound(at.y() - side / 2.0)),
                               sprite);
        }
        painter->restore();
    } else if (m_markers) {
        // Vector outputs (PDF, SVG) get every marker as a rectangle.
        painter->setPen(markerPen);
        painter->setBrush(kMarkerFill);
        for (int i = 0; i < count; ++i) {
            const QPointF place = placeOn(sheet, i) + shift;
            if (reach.contains(place))
                painter->drawRect(markerAt(place));
        }
    }

    const QFont font = labelFont(m_style);
    const QFontMetricsF metrics(font);
    // Centres the letters on the box's middle: with ascent 11 and descent 3 the baseline lies 4
    // below it, and the text reaches 7 up and 7 down.
    const double baselineShift = (metrics.ascent() - metrics.descent()) / 2;
    const QPen halo(QBrush(Qt::white), ZMapLabels::pixels(m_style.size * kHaloShare), Qt::SolidLine,
                    Qt::RoundCap, Qt::RoundJoin);
    painter->setFont(font);
    for (int i = 0; i < count; ++i) {
        if (!labelShown(i))
            continue;
        const QPointF place = placeOn(sheet, i) + shift;
        const QRectF box = labelAt(i, place, labelPlace(i));
        // A point without a label has an empty box, which intersects nothing, so it is skipped
        // here as well.
        if (!box.intersects(clip))
            continue;
        const QPointF baseline(box.left(), box.center().y() + baselineShift);
        const QString &text = m_points[size_t(i)].label;
        if (m_style.halo) {
            QPainterPath outline;
            outline.addText(baseline, font, text);
            // Stroked before the text, so that the letters cover the inner half of the halo.
            painter->strokePath(outline, halo);
        }
        // Text as text: a PDF keeps it selectable and searchable.
        painter->setPen(Qt::black);
        painter->drawText(baseline, text);
    }
    painter->restore();
}

bool ZMapPointLayer::onSerialize(QJsonObject &json, bool load)
{
    ZSymbolVisual::onSerialize(json, load);
    if (!load) {
        QJsonArray places;
        QJsonArray labels;
        for (const Point &point : m_points) {
            places.append(point.projected.x());
            places.append(point.projected.y());
            labels.append(point.label);
        }
        QJsonObject object;
        object.insert(kStyleKey, QJsonObject::fromVariantMap(m_style.toMap()));
        object.insert(kPlacesKey, places);
        object.insert(kLabelsKey, labels);
        object.insert(kMarkersKey, m_markers);
        // Label places are not saved; a loaded layer starts with all labels hidden, through
        // setPoints.
        json.insert(kPointsKey, object);
        return true;
    }
    const QJsonObject object = json.value(kPointsKey).toObject();
    ZMapLabelStyle style;
    // A style that does not read is the default one.
    style.update(object.value(kStyleKey).toObject().toVariantMap());
    const QJsonArray places = object.value(kPlacesKey).toArray();
    const QJsonArray labels = object.value(kLabelsKey).toArray();
    std::vector<Point> points;
    points.reserve(size_t(places.size() / 2));
    // Reads whole pairs only; a single number left at the end is ignored.
    for (int i = 0; i + 1 < places.size(); i += 2) {
        const QJsonValue x = places.at(i);
        const QJsonValue y = places.at(i + 1);
        const QPointF place(x.toDouble(), y.toDouble());
        if (!x.isDouble() || !y.isDouble() || !zIsFinite(place))
            continue;
        // The label is found by the pair's position in the file, not by the points kept so far: if
        // the second of three pairs is skipped, the third still gets label 2. A missing label
        // reads as empty.
        points.push_back({ place, labels.at(i / 2).toString() });
    }
    // Without a readable markers value the markers are shown.
    setPoints(std::move(points), style, object.value(kMarkersKey).toBool(true));
    return true;
}

void ZMapPointLayer::itemChange(ItemChange change, const ItemChangeData &value)
{
    ZSymbolVisual::itemChange(change, value);
    // A new scene or parent can bring another view or another sheet, so both the connection and
    // the box are renewed.
    if (change == ItemSceneChange || change == ItemParentHasChanged) {
        followExplorer();
        fitToMap();
    }
}

void ZMapPointLayer::followExplorer()
{
    ZExplorer *view = existingExplorer();
    if (view == m_explorer.data())
        return;
    // The slot is a lambda that cannot be named later, so every connection of this signal to the
    // painter is removed.
    if (m_explorer)
        disconnect(m_explorer, &ZExplorer::viewPositionChanged, m_painter, nullptr);
    m_explorer = view;
    // With the painter as context, the connection ends when the painter is destroyed.
    if (view)
        connect(view, &ZExplorer::viewPositionChanged, m_painter, [this] { m_painter->fit(); });
}

namespace ZMapPointLayers {

ZMapPointLayer *layerOf(const QObject *symbol)
{
    const auto *owner = qobject_cast<const ZSymbol *>(symbol);
    // Null for a null object, for one that is no symbol and for a symbol with another visual.
    return owner ? qobject_cast<ZMapPointLayer *>(owner->visual()) : nullptr;
}

} // namespace ZMapPointLayers
