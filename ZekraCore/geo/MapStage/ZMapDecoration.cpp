/*
 * Overlays a map stage with its margin band and its list of grids, which the decoration owns while
 * they are listed. Changes of the stage, the designer, the page view or a grid's style lead to
 * updateView, which decides whether the overlay is in the scene and then fits the painted child
 * item to the part in view. That child calls back into draw, which paints the band first and the
 * grids over it. Holds switch the child to painting the whole decoration, for pictures. The grids
 * are saved to and restored from JSON through their Qt properties.
 */
#include "geo/MapStage/ZMapDecoration.h"

#include "editing/ZDesigner.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/Globals.h"
#include "view/ZExplorer.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonValue>
#include <QLineF>
#include <QMetaProperty>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

const QString kGrids = QStringLiteral("grids");

// Writes each property the meta-object lists, inherited ones included, under its own name, so a
// property added to the grid class is saved without a change here.
QJsonObject gridToJson(const ZMapGrid *grid)
{
    QJsonObject object;
    const QMetaObject *meta = grid->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        object.insert(QString::fromLatin1(property.name()),
                      QJsonValue::fromVariant(property.read(grid)));
    }
    return object;
}

ZMapGrid *gridFromJson(const QJsonObject &object)
{
    // Created without a parent: the caller must take ownership.
    auto *grid = new ZMapGrid(nullptr, QString());
    const QMetaObject *meta = grid->metaObject();
    // QJsonObject iterates in sorted key order, so the properties are written in that order and
    // not in the order of their declaration. Keys that name no property are skipped.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const int index = meta->indexOfProperty(it.key().toLatin1().constData());
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        QVariant value = it.value().toVariant();
        // A value that does not convert to the property's type leaves the default.
        if (property.isWritable() && value.convert(property.userType()))
            property.write(grid, value);
    }
    return grid;
}

} // namespace

ZMapDecoration::ZMdPaint2D::ZMdPaint2D(ZMapDecoration *decoration)
    : QQuickPaintedItem(decoration), m_decoration(decoration)
{
    // updatePainterGeometry shrinks the item by 1 / scale. About the default centre, an 800 by 600
    // item at 0.5 would land 200 right and 150 down of its position; about the top left corner it
    // stays in place.
    setTransformOrigin(QQuickItem::TopLeft);
    setAntialiasing(true);
    setZ(-1);
    setContentsSize(QSize(1, 1));
    setSize(QSizeF(1, 1));
}

void ZMapDecoration::ZMdPaint2D::paint(QPainter *painter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The item covers the part of the decoration from its own position on.
    painter->translate(-x(), -y());
    m_decoration->draw(painter);
    painter->restore();
}

ZMapDecoration::ZMapDecoration(ZMapStage *stage)
    : QQuickItem(stage), m_mapStage(stage), m_painter(new ZMdPaint2D(this))
{
    // High enough to stack the decoration over sibling items of the stage with an ordinary z.
    setZ(1e8);
    if (stage) {
        connect(stage, &ZGrabObject::bbxChanged, this, &ZMapDecoration::onMapStageSizeChanged);
        connect(stage, &QQuickItem::widthChanged, this, &ZMapDecoration::onMapStageSizeChanged);
        connect(stage, &QQuickItem::heightChanged, this, &ZMapDecoration::onMapStageSizeChanged);
        connect(stage, &ZMapStage::spatialPositionChanged, this, &ZMapDecoration::updateView);
        connect(stage, &ZMapStage::spatialReferenceChanged, this, &ZMapDecoration::updateView);
        connect(stage, &ZMapStage::mapMarginsChanged, this, &ZMapDecoration::updateView);
    }
    if (g_designer) {
        connect(g_designer, &ZDesigner::currentStageChanged, this, &ZMapDecoration::updateView);
        connect(g_designer, &ZDesigner::designPageChanged, this, &ZMapDecoration::updateView);
    }
    // Runs last because it reaches updateView, which uses m_painter and the connections' objects;
    // it also gives the decoration its first size.
    onMapStageSizeChanged();
}

ZMapDecoration::~ZMapDecoration()
{
    // The list is emptied before the grids die, so nothing that runs during their deletion finds a
    // dangling pointer in it.
    const QList<ZMapGrid *> grids = m_grids;
    m_grids.clear();
    qDeleteAll(grids);
}

ZMapStage *ZMapDecoration::mapStage() const
{
    return m_mapStage.data();
}

QList<QObject *> ZMapDecoration::mapGridObjs() const
{
    QList<QObject *> objects;
    for (ZMapGrid *grid : m_grids)
        objects.append(grid);
    return objects;
}

// Takes ownership of the grid. Null and a grid already listed are ignored without a signal, which
// keeps each grid in the list once and so deleted once.
void ZMapDecoration::insertMapGrid(int index, ZMapGrid *grid)
{
    if (!grid || m_grids.contains(grid))
        return;
    // A listed grid belongs to the decoration alone: not to a QObject parent, nor to the
    // script engine that made it.
    grid->setParent(nullptr);
    QQmlEngine::setObjectOwnership(grid, QQmlEngine::CppOwnership);
    // An index out of range is clamped: with three grids, -5 inserts at 0 and 99 at 3.
    m_grids.insert(qBound(0, index, m_grids.size()), grid);
    followGrid(grid);
    updateView();
    emit mapGridChanged();
}

void ZMapDecoration::appendMapGrid(ZMapGrid *grid)
{
    insertMapGrid(m_grids.size(), grid);
}

// With remove false the grid passes to the caller, since insertMapGrid took away its parent. A
// grid that is not listed is left alone, even with remove true.
void ZMapDecoration::removeMapGrid(ZMapGrid *grid, bool remove)
{
    if (!grid || !m_grids.removeOne(grid))
        return;
    unfollowGrid(grid);
    if (remove)
        delete grid;
    updateView();
    emit mapGridChanged();
}

void ZMapDecoration::clearMapGrid(bool remove)
{
    const QList<ZMapGrid *> grids = m_grids;
    m_grids.clear();
    // Grids that survive must stop reaching this decoration through their style signal.
    for (ZMapGrid *grid : grids)
        unfollowGrid(grid);
    if (remove)
        qDeleteAll(grids);
    updateView();
    emit mapGridChanged();
}

// A decoration of 800 by 600 with margins 10, 20, 30 and 40 (left, top, right, bottom) gives 760
// by 540 at (10, 20). Margins larger than the decoration give a negative width or height, which
// draw tests for.
QRectF ZMapDecoration::gridBBX() const
{
    const QMarginsF margins = m_mapStage ? m_mapStage->mapMargins() : QMarginsF();
    return QRectF(margins.left(), margins.top(), width() - margins.left() - margins.right(),
                  height() - margins.top() - margins.bottom());
}

QRectF ZMapDecoration::mapBBX() const
{
    return QRectF(0, 0, width(), height());
}

namespace {

// Replaces NaN, infinity, zero and negative scales by 1. Hold and release both pass through here,
// so a release with the same unusable value still finds its entry; NaN itself would never compare
// equal.
double holdScale(double scale)
{
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

} // namespace

// Holds nest: each needs one releaseWholePainting with the same scale, and the decoration stays
// painted whole until the last is released.
void ZMapDecoration::holdWholePainting(double scale)
{
    ++m_wholePaintingHolds;
    m_wholePaintingScales.append(holdScale(scale));
    updatePainterGeometry();
}

void ZMapDecoration::releaseWholePainting(double scale)
{
    // A release without a hold is ignored, so the count never drops below zero.
    if (m_wholePaintingHolds <= 0)
        return;
    --m_wholePaintingHolds;
    // The hold of that scale ends; without one, the oldest hold does.
    const int index = m_wholePaintingScales.indexOf(holdScale(scale));
    if (index >= 0)
        m_wholePaintingScales.removeAt(index);
    else if (!m_wholePaintingScales.isEmpty())
        m_wholePaintingScales.removeFirst();
    updatePainterGeometry();
}

void ZMapDecoration::draw(QPainter *painter)
{
    ZMapStage *stage = m_mapStage.data();
    const QRectF content = gridBBX();
    if (stage) {
        const QMarginsF margins = stage->mapMargins();
        const bool hasBand = std::abs(margins.left()) > 1e-12 || std::abs(margins.top()) > 1e-12 ||
            std::abs(margins.right()) > 1e-12 || std::abs(margins.bottom()) > 1e-12;
        const QColor color = stage->marginColor();
        if (hasBand && color.isValid()) {
            QPainterPath band;
            // With the even-odd rule the inner rectangle is a hole, so the colour fills just the
            // frame between the two and leaves the content clear.
            band.setFillRule(Qt::OddEvenFill);
            band.addRect(mapBBX());
            // Margins that leave no content make the whole decoration band.
            if (content.width() > 0 && content.height() > 0)
                band.addRect(content);
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->setBrush(color);
            painter->drawPath(band);
            painter->restore();
        }
    }
    // The kilometre and index grids' labels keep clear of the graticules' labels, whatever
    // the order the grids are drawn in.
    QList<QRectF> reserved;
    // The label areas are gathered before any grid draws, and just when a shown label has to avoid
    // them.
    const bool kilometreLabels =
        std::any_of(m_grids.cbegin(), m_grids.cend(), [](const ZMapGrid *grid) {
            return (grid->gridType() == QLatin1String("Kilometer") ||
                    grid->gridType() == QLatin1String("IndexGrid")) &&
                grid->showLabel();
        });
    if (kilometreLabels && stage) {
        for (ZMapGrid *grid : qAsConst(m_grids))
            reserved += grid->labelAreas(painter, stage, content);
    }
    // The grids pass under the shown point labels: their areas are cut out of the painting.
    // The labels never overlap one another, so the even-odd rule leaves each one a hole.
    painter->save();
    if (!m_keptClear.isEmpty()) {
        QPainterPath clip;
        clip.setFillRule(Qt::OddEvenFill);
        clip.addRect(mapBBX());
        for (const QRectF &area : qAsConst(m_keptClear))
            clip.addRect(area);
        painter->setClipPath(clip, Qt::IntersectClip);
    }
    for (ZMapGrid *grid : qAsConst(m_grids))
        grid->draw(painter, stage, content, reserved);
    painter->restore();
}

// An unchanged list returns early, so callers may set it repeatedly without causing repaints.
void ZMapDecoration::setKeptClear(const QList<QRectF> &areas)
{
    if (areas == m_keptClear)
        return;
    m_keptClear = areas;
    if (m_painter)
        m_painter->update();
}

QList<QRectF> ZMapDecoration::gridLabelAreas()
{
    QList<QRectF> areas;
    ZMapStage *stage = m_mapStage.data();
    if (!stage)
        return areas;
    // The grids' own measures, as a picture at the stage's resolution draws them.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&probe);
    const QRectF content = gridBBX();
    for (ZMapGrid *grid : qAsConst(m_grids))
        areas += grid->labelAreas(&painter, stage, content);
    // A copy taken before the kilometre labels are added: each kilometre grid is measured against
    // the same areas, whatever its place in the list.
    const QList<QRectF> graticules = areas;
    for (ZMapGrid *grid : qAsConst(m_grids)) {
        if (grid->gridType() != QLatin1String("Kilometer") || !grid->showLabel())
            continue;
        for (const ZKilometerLabel &label :
             grid->kilometerLabels(stage, content, &probe, graticules))
            areas += label.ink;
    }
    return areas;
}

void ZMapDecoration::onMapStageSizeChanged()
{
    // The size is truncated to whole units: a stage 799.6 wide gives a decoration 799 wide.
    if (m_mapStage)
        setSize(QSizeF(int(m_mapStage->width()), int(m_mapStage->height())));
    updateView();
}

// Looked up again on each updateView, because the view may appear, change or vanish after
// construction. The old view is disconnected, so one view at a time drives the repaints.
void ZMapDecoration::followExplorer()
{
    ZExplorer *view = existingExplorer();
    if (view == m_explorer.data())
        return;
    if (m_explorer)
        disconnect(m_explorer, &ZExplorer::viewPositionChanged, this, &ZMapDecoration::updateView);
    m_explorer = view;
    if (view)
        connect(view, &ZExplorer::viewPositionChanged, this, &ZMapDecoration::updateView);
}

void ZMapDecoration::followGrid(ZMapGrid *grid)
{
    // The unique connection keeps a grid followed twice from triggering two updates per change.
    connect(grid, &ZMapGrid::gridStyleChanged, this, &ZMapDecoration::onGridStyleChanged,
            Qt::UniqueConnection);
}

void ZMapDecoration::onGridStyleChanged()
{
    updateView();
    emit gridStyleChanged();
}

void ZMapDecoration::unfollowGrid(ZMapGrid *grid)
{
    disconnect(grid, &ZMapGrid::gridStyleChanged, this, &ZMapDecoration::onGridStyleChanged);
}

void ZMapDecoration::updateView()
{
    followExplorer();
    ZMapStage *stage = m_mapStage.data();
    if (stage) {
        ZStage *current = g_designer ? g_designer->currentStage() : nullptr;
        // With no current stage, or with this stage as the current one, the decoration leaves the
        // scene. It stays alive, as its QObject parent is still the stage, and the next update
        // with another current stage puts it back.
        if (!current || current == stage) {
            setParentItem(nullptr);
            return;
        }
        if (parentItem() != stage)
            setParentItem(stage);
    }
    updatePainterGeometry();
    m_painter->update();
}

// Finds the part of item that view shows, in item's units, and the magnification it is shown at.
// On false, box and scale keep the caller's values.
bool zVisiblePaintBox(const QQuickItem *item, const QQuickItem *view, QRectF &box, double &scale)
{
    const double w = item->width();
    const double h = item->height();
    if (!(w > 0 && h > 0))
        return false;
    const QPointF corners[4] = { item->mapToItem(view, QPointF(0, 0)),
                                 item->mapToItem(view, QPointF(w, 0)),
                                 item->mapToItem(view, QPointF(w, h)),
                                 item->mapToItem(view, QPointF(0, h)) };
    // Edge lengths are used so that rotation does not matter: an edge of 200 units mapped to a
    // length of 500 gives 2.5. The larger of the two directions wins, so neither is painted too
    // coarsely.
    const double s = std::max(QLineF(corners[0], corners[1]).length() / w,
                              QLineF(corners[1], corners[2]).length() / h);
    QPolygonF quad;
    for (const QPointF &corner : corners)
        quad << corner;
    // The clipping happens in view coordinates, where the view is an upright rectangle even if the
    // item is rotated; the remaining polygon is then mapped back.
    const QPolygonF visible =
        quad.intersected(QPolygonF(QRectF(0, 0, view->width(), view->height())));
    if (!std::isfinite(s) || s <= 0 || visible.boundingRect().isEmpty())
        return false;
    QPolygonF local;
    for (const QPointF &point : visible)
        local << view->mapToItem(item, point);
    const QRectF bounds = local.boundingRect();
    // Whole units, so neighbouring frames meet without seams.
    const double left = std::max(0.0, std::floor(bounds.left()));
    const double top = std::max(0.0, std::floor(bounds.top()));
    const double right = std::min(w, std::ceil(bounds.right()));
    const double bottom = std::min(h, std::ceil(bounds.bottom()));
    if (!(right > left && bottom > top))
        return false;
    box = QRectF(left, top, right - left, bottom - top);
    scale = s;
    return true;
}

void ZMapDecoration::updatePainterGeometry()
{
    const double w = width();
    const double h = height();
    QRectF box(0, 0, 1, 1);
    double scale = 1.0;
    ZExplorer *view = m_explorer.data();
    if (w > 0 && h > 0) {
        // A view in another window shares no scene with the decoration, so its visible part cannot
        // be used.
        if (m_wholePaintingHolds > 0 || !view || !window() || view->window() != window()) {
            // Held for a picture, or no page view shows the decoration: it is painted whole at
            // its own resolution, or at the resolution of the largest picture held for.
            box = mapBBX();
            // The scale starts at 1, so holds of 0.5 and 3 give 3, and a hold of 0.5 alone leaves
            // 1.
            for (double held : qAsConst(m_wholePaintingScales))
                scale = std::max(scale, held);
        } else {
            // The result can be ignored: when nothing is visible, box and scale keep their 1 by 1
            // and 1, and the item shrinks to a minimum.
            zVisiblePaintBox(this, view, box, scale);
        }
    }

    bool changed = false;
    if (m_painter->position() != box.topLeft()) {
        m_painter->setPosition(box.topLeft());
        changed = true;
    }
    if (!qFuzzyCompare(scale, m_painter->lastScale()) ||
        !qFuzzyCompare(box.width() * scale, m_painter->width()) ||
        !qFuzzyCompare(box.height() * scale, m_painter->height())) {
        m_painter->setLastScale(scale);
        // The item is sized in magnified units and scaled back: a box of 400 by 300 at scale 2
        // becomes 800 by 600 shown at 0.5. It covers the same area with twice the detail, while
        // contentsScale lets draw keep working in decoration units.
        m_painter->setSize(QSizeF(box.width() * scale, box.height() * scale));
        m_painter->setContentsScale(scale);
        m_painter->setScale(1.0 / scale);
        changed = true;
    }
    // updateView asks for a repaint itself; holding and releasing rely on this one.
    if (changed)
        m_painter->update();
}

bool ZMapDecoration::onSerialize(QJsonObject &json, bool load)
{
    if (!load) {
        QJsonArray grids;
        for (const ZMapGrid *grid : qAsConst(m_grids))
            grids.append(gridToJson(grid));
        json.insert(kGrids, grids);
        return true;
    }
    const QJsonValue grids = json.value(kGrids);
    // Without an array under the key the present grids stay; an empty array removes them all.
    if (!grids.isArray())
        return true;
    QList<ZMapGrid *> loaded;
    const QJsonArray array = grids.toArray();
    for (const QJsonValue &value : array) {
        // Entries that are not objects are skipped, so the list may end up shorter than the array.
        if (value.isObject())
            loaded.append(gridFromJson(value.toObject()));
    }
    // The replaced grids belong to the decoration, so they go with the old list.
    const QList<ZMapGrid *> old = m_grids;
    for (ZMapGrid *grid : old)
        unfollowGrid(grid);
    m_grids = loaded;
    for (ZMapGrid *grid : loaded)
        followGrid(grid);
    // Deleted after m_grids holds the new list, so the member never points at deleted grids.
    qDeleteAll(old);
    return true;
}
