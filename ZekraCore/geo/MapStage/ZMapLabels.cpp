#include "geo/MapStage/ZMapLabels.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZPageMoves.h"
#include "document/ZSymbol.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapPointLayer.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/Globals.h"
#include "runtime/ZFinite.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZStyleShape.h"

#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMultiHash>
#include <QPen>
#include <QPointer>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The group page's object name: the mark, then the style as compact JSON. The object name is
// saved with the page, so the style comes back with the document.
const QString kGroupMark = QStringLiteral("ZMapLabels");
const QString kSize = QStringLiteral("size");
const QString kOffsetX = QStringLiteral("offsetX");
const QString kOffsetY = QStringLiteral("offsetY");
const QString kHalo = QStringLiteral("halo");
const QString kFontFamily = QStringLiteral("Noto Sans CJK SC");
// Points per inch.
constexpr double kPoints = 72;
// The halo's pen is this part of the text size wide (half of it lies outside the letters).
constexpr double kHaloShare = 0.3;
// Side of the cells that hold the shown labels while the sheet is laid out, in page units.
constexpr double kCell = 64;
// Side of the cells that hold the point markers: a few markers a cell also where tens of
// thousands of them crowd a sheet, so that a label finds the marker it meets (or that none
// does) among a few.
constexpr double kMarkerCell = 12;

// The shown labels' rectangles, found by the cells they touch.
class ShownLabels
{
public:
    explicit ShownLabels(double cell = kCell) : m_cell(cell) { }
    // Whether rect overlaps one of the rectangles.
    bool overlaps(const QRectF &rect) const
    {
        bool hit = false;
        forCells(rect, [&](quint64 key) {
            const auto found = m_cells.constFind(key);
            if (hit || found == m_cells.constEnd())
                return;
            for (int index : found.value()) {
                const QRectF &other = m_rects.at(index);
                if (other.intersects(rect)) {
                    hit = true;
                    return;
                }
            }
        });
        return hit;
    }
    void add(const QRectF &rect)
    {
        const int index = m_rects.size();
        m_rects.append(rect);
        forCells(rect, [&](quint64 key) { m_cells[key].append(index); });
    }

private:
    template <typename F> void forCells(const QRectF &rect, F f) const
    {
        const qint64 x0 = qint64(std::floor(rect.left() / m_cell));
        const qint64 x1 = qint64(std::floor(rect.right() / m_cell));
        const qint64 y0 = qint64(std::floor(rect.top() / m_cell));
        const qint64 y1 = qint64(std::floor(rect.bottom() / m_cell));
        for (qint64 y = y0; y <= y1; ++y) {
            for (qint64 x = x0; x <= x1; ++x)
                f((quint64(quint32(x)) << 32) | quint32(y));
        }
    }

    double m_cell;
    QVector<QRectF> m_rects;
    QHash<quint64, QVector<int>> m_cells;
};

// The point markers, found by the cells they touch of a grid over the map area: tens of
// thousands of markers are looked up several times for each label, and a plain table of cells
// answers many times faster than a hash. Only labels inside the map area are looked up, so a
// marker wholly outside it is left out.
class MarkerGrid
{
public:
    void add(const QRectF &rect) { m_rects.push_back(rect); }
    // Sorts the markers added into the cells of area.
    void build(const QRectF &area)
    {
        if (!zIsFinite(area) || area.isEmpty())
            return;
        m_origin = area.topLeft();
        // Cells of kMarkerCell, larger on a sheet so large that their table would pass a
        // few million cells.
        constexpr double kMostCells = 4e6;
        m_cell = std::max(kMarkerCell, std::sqrt(area.width() * area.height() / kMostCells));
        m_cols = std::max(1, int(std::ceil(area.width() / m_cell)));
        m_rows = std::max(1, int(std::ceil(area.height() / m_cell)));
        std::vector<int> counts(size_t(m_cols) * size_t(m_rows) + 1, 0);
        for (const QRectF &rect : m_rects) {
            if (rect.intersects(area))
                forCells(rect, [&](size_t cell) { ++counts[cell + 1]; });
        }
        for (size_t i = 1; i < counts.size(); ++i)
            counts[i] += counts[i - 1];
        m_starts = counts;
        m_items.assign(size_t(counts.back()), 0);
        for (int index = 0; index < int(m_rects.size()); ++index) {
            if (m_rects[size_t(index)].intersects(area))
                forCells(m_rects[size_t(index)],
                         [&](size_t cell) { m_items[size_t(counts[cell]++)] = index; });
        }
    }
    // Whether rect (inside the area) overlaps a marker that does not hold *point (any, for no
    // point) and is not *own (when given).
    bool overlapsExcept(const QRectF &rect, const QPointF *point, const QRectF *own) const
    {
        bool hit = false;
        forCells(rect, [&](size_t cell) {
            for (int k = m_starts[cell]; !hit && k < m_starts[cell + 1]; ++k) {
                const QRectF &other = m_rects[size_t(m_items[size_t(k)])];
                const bool mine = own ? other == *own : point && other.contains(*point);
                hit = other.intersects(rect) && !mine;
            }
        });
        return hit;
    }

private:
    template <typename F> void forCells(const QRectF &rect, F f) const
    {
        // Nothing before build() sized the table.
        if (m_cols <= 0 || m_rows <= 0)
            return;
        const int x0 = std::max(0, int(std::floor((rect.left() - m_origin.x()) / m_cell)));
        const int x1 =
            std::min(m_cols - 1, int(std::floor((rect.right() - m_origin.x()) / m_cell)));
        const int y0 = std::max(0, int(std::floor((rect.top() - m_origin.y()) / m_cell)));
        const int y1 =
            std::min(m_rows - 1, int(std::floor((rect.bottom() - m_origin.y()) / m_cell)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x)
                f(size_t(y) * size_t(m_cols) + size_t(x));
        }
    }

    std::vector<QRectF> m_rects;
    QPointF m_origin;
    double m_cell = kMarkerCell;
    int m_cols = 0;
    int m_rows = 0;
    // The markers of each cell: m_items[m_starts[c]] up to m_items[m_starts[c + 1]].
    std::vector<int> m_starts;
    std::vector<int> m_items;
};

// --- What a point label keeps clear of --------------------------------------------------------
//
// One collision rule for everything on a sheet that a point label could hide or be hidden by:
// the labels of the sheet's grids (graticule and kilometre labels), the point markers of its
// label groups and the point labels shown before it. A label that would lie under any of them
// is hidden (a point layer's label is first tried at its other places); its own marker (the
// one that holds its point) does not count.
class LabelObstacles
{
public:
    void addGridLabel(const QRectF &rect) { m_gridLabels.add(rect); }
    void addMarker(const QRectF &rect) { m_markers.add(rect); }
    // After the last marker: the labels looked up lie inside area.
    void build(const QRectF &area) { m_markers.build(area); }
    bool blocks(const QRectF &label, const QPointF &point) const
    {
        return m_gridLabels.overlaps(label) || m_markers.overlapsExcept(label, &point, nullptr);
    }
    // As blocks(), for a point layer's label, whose own marker is ownMarker exactly: another
    // point's marker close enough to hold the point still counts.
    bool blocksExcept(const QRectF &label, const QRectF &ownMarker) const
    {
        // The markers first: where points crowd, most places fail there, and their table is
        // the quickest to ask.
        return m_markers.overlapsExcept(label, nullptr, &ownMarker) || m_gridLabels.overlaps(label);
    }

private:
    ShownLabels m_gridLabels;
    MarkerGrid m_markers;
};

// The symbol's box in its page's units; for a symbol on no page yet (a label being made), the
// box it will have on one.
QRectF boxOf(const ZSymbol *symbol)
{
    if (symbol->page())
        return symbol->editorRectOnParent();
    return symbol->editorRectOnSelf().translated(symbol->position());
}

ZStyleShape *textShapeOf(const ZSymbol *symbol)
{
    auto *shape = symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr;
    return shape && qobject_cast<ZShapeText *>(shape->geometry()) ? shape : nullptr;
}

// A label the layout hid shows again once it is no label of a sheet any more (moved out of its
// group, the group ungrouped): nothing else would show it. The labels followed are kept in one
// table keyed by their symbol, which hears of every symbol that joins or leaves a page: a dense
// sheet hides most of its labels, and a connection on each would cost every one of them memory.
// A label stays followed while it and its shape live, wherever it moves (also into another
// label group and out of it again); entries of deleted labels or shapes are dropped.
struct Followed
{
    QPointer<ZSymbol> label;
    QPointer<ZStyleShape> shape;
};

using FollowedTable = QMultiHash<const ZSymbol *, Followed>;

FollowedTable &followedLabels()
{
    static FollowedTable table;
    return table;
}

// The table's size after its last sweep of dead entries: it is swept when it has doubled.
int &sizeAfterSweep()
{
    static int size = 0;
    return size;
}

void sweepFollowed()
{
    FollowedTable &table = followedLabels();
    for (auto it = table.begin(); it != table.end();) {
        if (it->label && it->shape)
            ++it;
        else
            it = table.erase(it);
    }
    sizeAfterSweep() = table.size();
}

// Called for every symbol that joined or left a page, after it announced its new page. The
// shapes are shown after the walk, as showing one may lead anywhere.
void followedLabelMoved(ZSymbol *symbol)
{
    FollowedTable &table = followedLabels();
    auto it = table.find(symbol);
    if (it == table.end())
        return;
    QVector<QPointer<ZStyleShape>> shown;
    while (it != table.end() && it.key() == symbol) {
        // An entry whose label or shape is gone is dropped (a label deleted off any page
        // leaves its entry behind, and a new symbol may come at its address).
        if (!it->label || !it->shape) {
            it = table.erase(it);
            continue;
        }
        shown.append(it->shape);
        ++it;
    }
    if (shown.isEmpty() || ZMapLabels::isLabel(symbol))
        return;
    for (const QPointer<ZStyleShape> &shape : qAsConst(shown)) {
        if (shape)
            shape->setVisible(true);
    }
}

void followLeaving(ZSymbol *label, ZStyleShape *shape)
{
    FollowedTable &table = followedLabels();
    for (auto it = table.constFind(label); it != table.constEnd() && it.key() == label; ++it) {
        if (it->label && it->shape == shape)
            return;
    }
    static const bool following = [] {
        ZPageMoves::addFollower(followedLabelMoved);
        return true;
    }();
    Q_UNUSED(following);
    if (table.size() >= 2 * sizeAfterSweep() + 64)
        sweepFollowed();
    table.insert(label, Followed { label, shape });
}

} // namespace

bool ZMapLabelStyle::operator==(const ZMapLabelStyle &other) const
{
    return size == other.size && offsetX == other.offsetX && offsetY == other.offsetY &&
        halo == other.halo;
}

QVariantMap ZMapLabelStyle::toMap() const
{
    return { { kSize, size }, { kOffsetX, offsetX }, { kOffsetY, offsetY }, { kHalo, halo } };
}

bool ZMapLabelStyle::update(const QVariantMap &map, QString *why)
{
    ZMapLabelStyle next = *this;
    auto number = [&](const QString &key, const QString &name, double low, double high,
                      double &out) {
        if (!map.contains(key))
            return true;
        bool ok = false;
        const double value = map.value(key).toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < low || value > high) {
            if (why)
                *why = QStringLiteral("%1须在 %2 到 %3 磅之间").arg(name).arg(low).arg(high);
            return false;
        }
        out = value;
        return true;
    };
    if (!number(kSize, QStringLiteral("字号"), kMinSize, kMaxSize, next.size) ||
        !number(kOffsetX, QStringLiteral("横向偏移"), -kMaxOffset, kMaxOffset, next.offsetX) ||
        !number(kOffsetY, QStringLiteral("纵向偏移"), -kMaxOffset, kMaxOffset, next.offsetY))
        return false;
    if (map.contains(kHalo))
        next.halo = map.value(kHalo).toBool();
    *this = next;
    return true;
}

namespace ZMapLabels {

void markGroup(ZPage *page, const ZMapLabelStyle &style)
{
    if (!page)
        return;
    const QJsonObject json = QJsonObject::fromVariantMap(style.toMap());
    page->setObjectName(kGroupMark +
                        QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
}

bool isLabelGroup(const ZPage *page)
{
    return page && page->objectName().startsWith(kGroupMark);
}

ZPage *labelGroupOf(const QObject *symbol)
{
    const auto *group = qobject_cast<const ZSymbol *>(symbol);
    auto *page = group ? qobject_cast<ZPage *>(group->visual()) : nullptr;
    return isLabelGroup(page) ? page : nullptr;
}

ZMapLabelStyle style(const ZPage *page)
{
    ZMapLabelStyle style;
    if (!isLabelGroup(page))
        return style;
    const QJsonDocument json =
        QJsonDocument::fromJson(page->objectName().mid(kGroupMark.size()).toUtf8());
    // A style that does not read (a document edited by hand) is the default one.
    if (json.isObject())
        style.update(json.object().toVariantMap());
    return style;
}

bool isLabel(const ZSymbol *symbol)
{
    return symbol && ZMapStage::keepsPageSize(symbol) && textShapeOf(symbol) &&
        isLabelGroup(symbol->page());
}

double pixels(double points)
{
    const double dpi = g_document && g_document->dpi() > 0 ? g_document->dpi() : 96;
    return points * dpi / kPoints;
}

QPointF centreOffset(const ZSymbol *label, const ZMapLabelStyle &style)
{
    const double width = label ? boxOf(label).width() : 0;
    return QPointF(pixels(style.offsetX) + width / 2, -pixels(style.offsetY));
}

void styleShape(ZStyleShape *shape, const ZMapLabelStyle &style)
{
    if (!shape)
        return;
    QFont font(kFontFamily);
    font.setPixelSize(qMax(1, qRound(pixels(style.size))));
    font.setBold(false);
    if (QObject *attributes = shape->attribute())
        attributes->setProperty("font", font);
    else if (auto *text = qobject_cast<ZShapeText *>(shape->geometry()))
        text->setFont(font);
    // The pen only when it changes: a new label's template has none, and each new pen makes
    // the shape work out its outline again.
    if (style.halo) {
        const QPen pen(QBrush(Qt::white), pixels(style.size * kHaloShare), Qt::SolidLine,
                       Qt::RoundCap, Qt::RoundJoin);
        if (shape->pen() != pen)
            shape->setPen(pen);
    } else if (shape->pen().style() != Qt::NoPen) {
        QPen pen = shape->pen();
        pen.setStyle(Qt::NoPen);
        shape->setPen(pen);
    }
    shape->setOutlineBelowFill(style.halo);
}

void placeAt(ZSymbol *label, const QPointF &point, const ZMapLabelStyle &style)
{
    if (!label)
        return;
    const QPointF now = boxOf(label).center();
    const QPointF target = point + centreOffset(label, style);
    if (zIsFinite(target) && zIsFinite(now))
        label->setPosition(label->position() + target - now);
}

void applyStyle(ZMapStage *map, ZPage *group, const ZMapLabelStyle &style)
{
    if (!group)
        return;
    const ZMapLabelStyle old = ZMapLabels::style(group);
    markGroup(group, style);
    const QList<ZSymbol *> children = group->symbolChildren();
    for (ZSymbol *label : children) {
        if (!isLabel(label))
            continue;
        const QPointF point = label->editorRectOnParent().center() - centreOffset(label, old);
        styleShape(textShapeOf(label), style);
        placeAt(label, point, style);
    }
    if (map)
        layout(map);
}

// The grid labels of the map's decoration and the shown point markers of its label groups.
LabelObstacles obstaclesOf(ZMapStage *map, const QList<ZSymbol *> &groups)
{
    LabelObstacles obstacles;
    if (ZMapDecoration *decoration = map->mapDecoration()) {
        for (const QRectF &area : decoration->gridLabelAreas())
            obstacles.addGridLabel(area);
    }
    for (const ZSymbol *groupSymbol : groups) {
        if (ZMapPointLayer *layer = ZMapPointLayers::layerOf(groupSymbol)) {
            if (!groupSymbol->visibleVs() || !layer->hasMarkers())
                continue;
            const int count = layer->pointCount();
            for (int i = 0; i < count; ++i) {
                const QRectF rect = ZMapPointLayer::markerAt(layer->placeOn(map, i));
                if (zIsFinite(rect))
                    obstacles.addMarker(rect);
            }
            continue;
        }
        ZPage *group = ZMapLabels::labelGroupOf(groupSymbol);
        if (!group || !groupSymbol->visibleVs())
            continue;
        for (const ZSymbol *child : group->symbolChildren()) {
            if (ZMapLabels::isLabel(child) || !child->visibleVs())
                continue;
            const QRectF rect = group->mapRectToItem(map, child->editorRectOnParent());
            if (zIsFinite(rect))
                obstacles.addMarker(rect);
        }
    }
    obstacles.build(map->mapContentRect());
    return obstacles;
}

LayoutRun::~LayoutRun() = default;

} // namespace ZMapLabels

namespace {

// A layout in parts: where it stands and what it placed so far.
struct Run : ZMapLabels::LayoutRun
{
    QPointer<ZMapStage> map;
    // The sheet's map area and extent when the run began: a run that ends on a changed sheet
    // lays it out again at once.
    QRectF area;
    QRectF extent;
    QList<QPointer<ZSymbol>> groups;
    LabelObstacles obstacles;
    ShownLabels shown;
    // The shown labels with their halos: the grids leave them clear.
    QList<QRectF> keptClear;
    // The next group, and in a point layer the next point and the places so far.
    int group = 0;
    int point = 0;
    std::vector<ZMapPointLayer::LabelPlace> places;
};

// Points laid out between two looks at the clock.
constexpr int kPointsBetweenLooks = 512;

} // namespace

namespace ZMapLabels {

std::shared_ptr<LayoutRun> beginLayout(ZMapStage *map)
{
    auto run = std::make_shared<Run>();
    if (!map)
        return run;
    run->map = map;
    run->area = map->mapContentRect();
    run->extent = map->spatialPosition();
    const QList<ZSymbol *> groups = map->symbolChildren();
    for (ZSymbol *symbol : groups)
        run->groups.append(symbol);
    const bool hasGroups = std::any_of(groups.cbegin(), groups.cend(), [](const ZSymbol *symbol) {
        return labelGroupOf(symbol) != nullptr || ZMapPointLayers::layerOf(symbol) != nullptr;
    });
    if (hasGroups)
        run->obstacles = obstaclesOf(map, groups);
    return run;
}

bool continueLayout(LayoutRun &layoutRun, int milliseconds)
{
    Run &run = static_cast<Run &>(layoutRun);
    ZMapStage *map = run.map.data();
    if (!map)
        return true;
    QElapsedTimer clock;
    clock.start();
    const QRectF &area = run.area;
    for (; run.group < run.groups.size(); ++run.group) {
        const ZSymbol *groupSymbol = run.groups.at(run.group).data();
        if (!groupSymbol)
            continue;
        if (ZMapPointLayer *layer = ZMapPointLayers::layerOf(groupSymbol)) {
            // A point layer's labels take their turn in the same order, by the same rule.
            const bool layerShown = groupSymbol->visibleVs();
            const ZMapLabelStyle layerStyle = layer->labelStyle();
            const double halo = layerStyle.halo ? pixels(layerStyle.size * kHaloShare) / 2 : 0.0;
            const int count = layer->pointCount();
            if (run.point == 0)
                run.places.assign(size_t(count), ZMapPointLayer::Hidden);
            // Each part lays out one look's points at least (with no time at all, just those).
            const int from = run.point;
            for (int &i = run.point; layerShown && i < count; ++i) {
                if (milliseconds >= 0 && i % kPointsBetweenLooks == 0 && i > from &&
                    clock.elapsed() >= milliseconds)
                    return false;
                const QPointF point = layer->placeOn(map, i);
                const QRectF marker = ZMapPointLayer::markerAt(point);
                // Each of the label's places in turn; the first free one is taken.
                for (int k = 0; k < ZMapPointLayer::kLabelPlaces; ++k) {
                    const auto where = ZMapPointLayer::LabelPlace(k);
                    const QRectF rect = layer->labelAt(i, point, where);
                    if (rect.isEmpty())
                        break;
                    if (!zIsFinite(rect) || !area.contains(rect) ||
                        run.obstacles.blocksExcept(rect, marker) || run.shown.overlaps(rect))
                        continue;
                    run.places[size_t(i)] = where;
                    run.shown.add(rect);
                    run.keptClear.append(rect.adjusted(-halo, -halo, halo, halo));
                    break;
                }
            }
            run.point = 0;
            layer->setLabelPlaces(std::move(run.places));
            run.places = {};
            layer->fitToMap();
            continue;
        }
        ZPage *group = labelGroupOf(groupSymbol);
        if (!group)
            continue;
        const bool groupShown = groupSymbol->visibleVs();
        const ZMapLabelStyle groupStyle = style(group);
        const double halo = groupStyle.halo ? pixels(groupStyle.size * kHaloShare) / 2 : 0.0;
        const QList<ZSymbol *> labels = group->symbolChildren();
        for (const ZSymbol *label : labels) {
            if (!isLabel(label))
                continue;
            ZStyleShape *shape = textShapeOf(label);
            const QRectF rect = group->mapRectToItem(map, label->editorRectOnParent());
            const QPointF point = group->mapToItem(
                map, label->editorRectOnParent().center() - centreOffset(label, groupStyle));
            const bool show = groupShown && label->visibleVs() && zIsFinite(rect) &&
                area.contains(rect) && !run.shown.overlaps(rect) &&
                !run.obstacles.blocks(rect, point);
            if (!show)
                followLeaving(const_cast<ZSymbol *>(label), shape);
            shape->setVisible(show);
            if (show) {
                run.shown.add(rect);
                run.keptClear.append(rect.adjusted(-halo, -halo, halo, halo));
            }
        }
    }
    if (map->mapContentRect() != run.area || map->spatialPosition() != run.extent) {
        // The sheet changed between two parts of the run: what was placed may not fit.
        layout(map);
        return true;
    }
    if (ZMapDecoration *decoration = map->mapDecoration())
        decoration->setKeptClear(run.keptClear);
    return true;
}

double layoutDone(const LayoutRun &layoutRun)
{
    const Run &run = static_cast<const Run &>(layoutRun);
    if (run.groups.isEmpty())
        return 1.0;
    double part = run.group;
    if (run.group < run.groups.size()) {
        const ZMapPointLayer *layer = ZMapPointLayers::layerOf(run.groups.at(run.group).data());
        if (layer && layer->pointCount() > 0)
            part += double(run.point) / layer->pointCount();
    }
    return std::min(1.0, part / run.groups.size());
}

void layout(ZMapStage *map)
{
    if (!map)
        return;
    const std::shared_ptr<LayoutRun> run = beginLayout(map);
    continueLayout(*run, -1);
}

ZMapStage *mapOf(const ZSymbol *groupSymbol)
{
    return groupSymbol ? qobject_cast<ZMapStage *>(groupSymbol->page()) : nullptr;
}

} // namespace ZMapLabels
