/*
 * Draws the layer over the page view that holds the grid, the rulers, the guides pulled from the
 * rulers and the two automatic reference lines, and handles the mouse work on the guides. Guide
 * values are kept in stage coordinates and mapped to view pixels for painting and hit tests, so
 * they hold their place on the page when the view moves. A press creates or picks a guide, moves
 * rewrite its value, and the release keeps or deletes it. Changes that show end in refreshLayer(),
 * which also decides whether the item has contents at all. The guides are heap objects owned by
 * m_lines, and the two picked pointers only refer into that list, so they must be cleared before a
 * guide is deleted.
 */
#include "view/ZExplorerReferece.h"

#include "document/ZDesignSelection.h"
#include "document/ZStage.h"
#include "document/ZTool.h"
#include "runtime/ZMeasurementTransform.h"
#include "runtime/ZUIStyle.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QColor>
#include <QFont>
#include <QJsonArray>
#include <QJsonValue>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>

#include <cmath>
#include <limits>

namespace {

// The layer constructed last, handed out by explorerReferece(). The QPointer turns null by itself
// once the object is gone.
QPointer<ZExplorerReferece> s_reference;

// Marks a reference line that is not shown. Infinity equals itself, so assign() recognises a
// repeated "not shown" as no change; NaN would differ from itself and ask for a repaint on each
// call.
const double kNone = std::numeric_limits<double>::infinity();
const int kGridStep = 20;
const int kGridMajorStep = 100;

// Beyond this many ticks on a ruler (only reachable at an absurd document resolution) the
// ticks are left out rather than drawn for ever.
const double kMaxTicks = 100000;

// These keys are the saved format. If one is renamed, documents written before no longer match it
// and serialize() falls back to the default for that entry.
const QLatin1String kLines("lines");
const QLatin1String kValue("value");
const QLatin1String kIsHorz("ishorz");
const QLatin1String kVisibleGrid("visibleGrid");
const QLatin1String kVisibleRuler("visibleRuler");
const QLatin1String kLockRuler("lockRuler");
const QLatin1String kAutoRefH("autoRefH");
const QLatin1String kAutoRefV("autoRefV");

// A reference line value as written into the document: JSON has no infinity, so a line that
// is not shown becomes null.
QJsonValue referenceToJson(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// A reference line value read back: anything but a finite number means not shown.
double referenceFromJson(const QJsonValue &value)
{
    if (!value.isDouble())
        return kNone;
    const double number = value.toDouble();
    return std::isfinite(number) ? number : kNone;
}

// Whole view pixels of a pointer position.
int wholePixel(double value)
{
    // Floor, not a plain cast: a cast would turn -0.5 into 0 and count a pointer just outside the
    // view as lying on a ruler, while floor gives -1.
    return int(std::floor(value));
}

// Stores value in field; false when the field held it already.
template <typename T> bool assign(T &field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Moves *value onto the nearest guide of the given direction closer than tolerance; on equal
// distances the earlier guide wins. False (and *value untouched) when no guide is that near.
bool snapToGuide(const QList<ZExplorerReferece::Line *> &lines, bool horizontal, double *value,
                 double tolerance)
{
    // With guides at 100 and 108, a value of 103 and a tolerance of 6, the distances are 3 and 5,
    // so the value becomes 100. The comparison is strict: a guide exactly at the tolerance does
    // not catch, and a tolerance of 0 never snaps.
    if (!value)
        return false;
    const ZExplorerReferece::Line *nearest = nullptr;
    double nearestDistance = 0;
    for (const ZExplorerReferece::Line *line : lines) {
        if (line->ishorz != horizontal)
            continue;
        const double distance = std::fabs(line->value - *value);
        if (distance < tolerance && (!nearest || distance < nearestDistance)) {
            nearest = line;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return false;
    *value = nearest->value;
    return true;
}

// Asks for a new picture of the layer. A layer that would stay fully transparent (no grid,
// no rulers with their guides, no reference line) has no contents instead: the scene then keeps
// no picture of the whole view for it, which would be filled, painted, uploaded and blended with
// every frame for nothing. The result on screen is the same.
void refreshLayer(ZExplorerReferece *layer)
{
    // Guides are not asked for separately, because paint() draws them only while the rulers are
    // visible. Whatever else paint() learns to draw must be added to this condition, or it stays
    // invisible when the rest is off.
    const bool drawsAnything = layer->visibleGrid() || layer->visibleRuler() ||
        std::isfinite(layer->autoRefH()) || std::isfinite(layer->autoRefV());
    if (drawsAnything) {
        // The flag has to be set before update(), since an item without contents does not take
        // part in painting and its update request would be lost. The other branch runs in the
        // opposite order for the same reason.
        layer->setFlag(QQuickItem::ItemHasContents, true);
        layer->update();
    } else if (layer->flags() & QQuickItem::ItemHasContents) {
        // The last picture goes with the next frame.
        layer->update();
        layer->setFlag(QQuickItem::ItemHasContents, false);
    }
}

} // namespace

ZExplorerReferece::ZExplorerReferece(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_autoRefH(kNone), m_autoRefV(kNone)
{
    setAcceptedMouseButtons(Qt::AllButtons);
    setAntialiasing(true);
    // Guides, grid and ticks are painted at view positions worked out from stage positions, so the
    // picture is out of date as soon as the view moves.
    connect(explorer(), &ZExplorer::viewPositionChanged, this, &ZExplorerReferece::onNeedUpdate);
    s_reference = this;
}

// The accessor is cleared only if it still points here; a layer constructed later has taken it
// over and must stay reachable.
ZExplorerReferece::~ZExplorerReferece()
{
    // Leave the accessor before the item is half destroyed.
    if (s_reference == this)
        s_reference = nullptr;
    destroyLines();
}

void ZExplorerReferece::setVisibleRuler(bool visible)
{
    if (!assign(m_visibleRuler, visible))
        return;
    refreshLayer(this);
    emit visibleRulerChanged();
}

void ZExplorerReferece::setVisibleGrid(bool visible)
{
    if (!assign(m_visibleGrid, visible))
        return;
    refreshLayer(this);
    emit visibleGridChanged();
}

void ZExplorerReferece::setLockRuler(bool lock)
{
    if (assign(m_lockRuler, lock))
        emit lockRulerChanged();
}

// Vertical guides are compared by their x value, in stage units, and so is the tolerance. With the
// rulers hidden the guides are not drawn either, so they do not attract anything and *x is left
// alone.
bool ZExplorerReferece::snapToVerticalLine(double *x, double tolerance) const
{
    return m_visibleRuler && snapToGuide(m_lines, false, x, tolerance);
}

bool ZExplorerReferece::snapToHorizontalLine(double *y, double tolerance) const
{
    return m_visibleRuler && snapToGuide(m_lines, true, y, tolerance);
}

void ZExplorerReferece::setAutoRefV(double x)
{
    // NaN is no position: the line is not shown (and never stored as NaN).
    if (assign(m_autoRefV, std::isnan(x) ? kNone : x))
        refreshLayer(this);
}

void ZExplorerReferece::setAutoRefH(double y)
{
    if (assign(m_autoRefH, std::isnan(y) ? kNone : y))
        refreshLayer(this);
}

// Forgets both automatic lines at once. With repaint false the old lines stay on screen until
// something else refreshes the layer. The early return avoids a repaint when neither line was
// shown.
void ZExplorerReferece::clearAutoReference(bool repaint)
{
    if (!std::isfinite(m_autoRefH) && !std::isfinite(m_autoRefV))
        return;
    m_autoRefH = kNone;
    m_autoRefV = kNone;
    if (repaint)
        refreshLayer(this);
}

// Returns copies, so a caller may keep or change the result without touching the guides owned by
// the layer.
QList<ZExplorerReferece::Line> ZExplorerReferece::lines() const
{
    QList<Line> result;
    for (const Line *line : m_lines)
        result.append(*line);
    return result;
}

// Infinite and NaN values are dropped here, which keeps the mapping and the labels in paint()
// finite. A second guide at the same value is accepted. The new object belongs to m_lines until
// removeLine() or destroyLines() deletes it.
void ZExplorerReferece::addLine(double value, bool ishorz)
{
    if (!std::isfinite(value))
        return;
    m_lines.append(new Line { value, ishorz });
    refreshLayer(this);
}

// The result points into the layer's own list and dangles once that guide is removed or the lines
// are destroyed, so it should not be stored.
const ZExplorerReferece::Line *ZExplorerReferece::lineAt(int x, int y) const
{
    return findLineAt(x, y);
}

// The distance is measured in view pixels after mapping, not in stage units, so a guide is equally
// easy to hit at any zoom. A distance of exactly kPickDistance still counts. Where guides lie
// close together, the one added first is returned, even if another is nearer.
ZExplorerReferece::Line *ZExplorerReferece::findLineAt(int x, int y) const
{
    for (Line *line : m_lines) {
        if (line->ishorz) {
            const double viewY = stageToView(QPointF(0, line->value)).y();
            if (std::fabs(viewY - y) <= kPickDistance)
                return line;
        } else {
            const double viewX = stageToView(QPointF(line->value, 0)).x();
            if (std::fabs(viewX - x) <= kPickDistance)
                return line;
        }
    }
    return nullptr;
}

// Picks the guide under the pointer without a button press. Hidden or locked guides cannot be
// picked this way, and a miss leaves an earlier pick as it was.
bool ZExplorerReferece::pickLine(double x, double y)
{
    if (!m_visibleRuler || m_lockRuler)
        return false;
    Line *line = findLineAt(wholePixel(x), wholePixel(y));
    if (!line)
        return false;
    pick(line);
    return true;
}

// Leaves exactly one picked pointer set. Both are set together only by a press in the corner where
// the rulers meet. No repaint is requested here; mousePressEvent() does that after the call.
void ZExplorerReferece::pick(Line *line)
{
    if (line->ishorz) {
        m_pickedH = line;
        m_pickedV = nullptr;
    } else {
        m_pickedV = line;
        m_pickedH = nullptr;
    }
    // The split cursor runs across the guide: up-down for a horizontal one.
    explorer()->setCursor(
        line->ishorz ? ZExplorer::CT_SplitVertical : ZExplorer::CT_SplitHorizontal, 0.0);
}

// The corner square satisfies both this test and isOnLeftRuler(). The mouse handlers rely on that
// overlap: a press there pulls out two guides, and a double click there clears them all.
bool ZExplorerReferece::isOnTopRuler(int x, int y) const
{
    return x >= 0 && x <= int(width()) - 1 && y >= 0 && y <= kRulerSize - 1;
}

bool ZExplorerReferece::isOnLeftRuler(int x, int y) const
{
    return x >= 0 && x <= kRulerSize - 1 && y >= 0 && y <= int(height()) - 1;
}

// The picked pointers are compared and cleared before the delete, as paint() and the mouse
// handlers would otherwise follow a dangling pointer. The pointer is passed by value, so a caller
// may hand in m_pickedH itself although that field is set to null here.
void ZExplorerReferece::removeLine(Line *line)
{
    if (line == m_pickedH)
        m_pickedH = nullptr;
    if (line == m_pickedV)
        m_pickedV = nullptr;
    m_lines.removeAll(line);
    delete line;
}

void ZExplorerReferece::destroyLines()
{
    m_pickedH = nullptr;
    m_pickedV = nullptr;
    qDeleteAll(m_lines);
    m_lines.clear();
}

// Goes back to an empty layer before a load. The visibility setters are used so that their change
// signals go out; m_lockRuler keeps its value.
void ZExplorerReferece::reset()
{
    setVisibleRuler(false);
    setVisibleGrid(false);
    m_pickedH = nullptr;
    m_pickedV = nullptr;
    clearAutoReference(true);
    destroyLines();
    refreshLayer(this);
}

// One method for both directions: with load false it writes into json, with load true it replaces
// the layer's state from json. Both return true, since bad or absent entries are replaced by
// defaults rather than reported.
bool ZExplorerReferece::serialize(QJsonObject &json, bool load)
{
    if (!load) {
        QJsonArray lines;
        for (const Line *line : qAsConst(m_lines))
            lines.append(QJsonObject { { kValue, line->value }, { kIsHorz, line->ishorz } });
        json.insert(kLines, lines);
        json.insert(kVisibleGrid, m_visibleGrid);
        json.insert(kVisibleRuler, m_visibleRuler);
        json.insert(kLockRuler, m_lockRuler);
        json.insert(kAutoRefH, referenceToJson(m_autoRefH));
        json.insert(kAutoRefV, referenceToJson(m_autoRefV));
        return true;
    }

    // Without this the loaded guides would be added to those already present.
    reset();
    const double refH = referenceFromJson(json.value(kAutoRefH));
    if (refH != m_autoRefH) {
        m_autoRefH = refH;
        refreshLayer(this);
    }
    const double refV = referenceFromJson(json.value(kAutoRefV));
    if (refV != m_autoRefV) {
        m_autoRefV = refV;
        refreshLayer(this);
    }
    // An entry that is absent or no boolean shows the grid and the rulers and leaves the guides
    // unlocked.
    setVisibleGrid(json.value(kVisibleGrid).toBool(true));
    setVisibleRuler(json.value(kVisibleRuler).toBool(true));
    setLockRuler(json.value(kLockRuler).toBool(false));
    const QJsonValue lines = json.value(kLines);
    if (lines.isArray()) {
        const QJsonArray array = lines.toArray();
        for (const QJsonValue &element : array) {
            if (!element.isObject())
                continue;
            const QJsonObject object = element.toObject();
            // An element whose value is absent or no number becomes a guide at 0, while elements
            // that are not objects are skipped altogether.
            double value = object.value(kValue).toDouble(0);
            if (!std::isfinite(value))
                value = 0;
            m_lines.append(new Line { value, object.value(kIsHorz).toBool(false) });
        }
        refreshLayer(this);
    }
    return true;
}

// Chooses the ruler's tick distance in the user's unit: the first threshold that zoom exceeds
// gives the column. At zoom 1 the test against 1 fails and the one against 0.5 holds, so the
// column is 4 and the first row gives 20. At zoom 3 the column is 2 and the step 5. Zooms too
// small for any threshold keep the last column.
double ZExplorerReferece::tickStep(double zoom, int measurement)
{
    static const double thresholds[] = { 8, 4, 2, 1, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.016 };
    static const double steps[4][10] = {
        { 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000 },
        { 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10 },
        { 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20 },
        { 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200 },
    };
    int i = 9;
    for (int k = 0; k < 10; ++k) {
        if (zoom > thresholds[k]) {
            i = k;
            break;
        }
    }
    // The measurement constant itself is the row index, so the order of the rows must follow the
    // constants. A value outside the range uses the pixel row, which keeps the index inside the
    // table.
    const int row =
        measurement >= ZMeasurementTransform::M_Inch && measurement <= ZMeasurementTransform::M_MM
        ? measurement
        : ZMeasurementTransform::M_Pixel;
    return steps[row][i];
}

// Guides can be worked on only while the selector is the current tool. With another tool the press
// is ignored and left to whatever lies below this layer.
bool ZExplorerReferece::guidesEditable() const
{
    if (!m_visibleRuler || !zekraValid())
        return false;
    ZTool *tool = explorer()->currentTool();
    return tool && tool == &selector();
}

QPointF ZExplorerReferece::viewToStage(const QPointF &point)
{
    return explorer()->mapToStage(point);
}

QPointF ZExplorerReferece::stageToView(const QPointF &point)
{
    return explorer()->mapFromStage(point);
}

void ZExplorerReferece::mousePressEvent(QMouseEvent *event)
{
    if (!guidesEditable()) {
        event->ignore();
        return;
    }
    // Remembered before the pick is dropped, because a press that hits nothing must still repaint
    // a guide that was drawn as picked.
    const bool wasPicked = m_pickedH || m_pickedV;
    m_pickedH = nullptr;
    m_pickedV = nullptr;

    const int x = wholePixel(event->localPos().x());
    const int y = wholePixel(event->localPos().y());
    bool created = false;
    if (isOnTopRuler(x, y)) {
        // The guide starts at the stage position of the view's top edge, under the ruler; the
        // following moves carry it to the pointer. If it is released without leaving the ruler,
        // mouseReleaseEvent() removes it again.
        auto *line = new Line { viewToStage(QPointF(0, 0)).y(), true };
        m_lines.append(line);
        m_pickedH = line;
        created = true;
    }
    // Deliberately no "else": a press in the corner creates a horizontal and a vertical guide,
    // which are then dragged together.
    if (isOnLeftRuler(x, y)) {
        auto *line = new Line { viewToStage(QPointF(0, 0)).x(), false };
        m_lines.append(line);
        m_pickedV = line;
        created = true;
    }
    if (created) {
        refreshLayer(this);
        event->accept();
        return;
    }
    // The lock covers guides that already exist; pulling a new one from a ruler has been handled
    // above without asking for it.
    if (!m_lockRuler) {
        if (Line *line = findLineAt(x, y)) {
            pick(line);
            refreshLayer(this);
            event->accept();
            return;
        }
    }
    // A guide shown as picked by the hover is picked no more.
    if (wasPicked)
        refreshLayer(this);
    // An ignored press is offered to the items below, so the page can still be used through this
    // layer wherever no guide is hit.
    event->ignore();
}

void ZExplorerReferece::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_visibleRuler || (!m_pickedH && !m_pickedV)) {
        QQuickPaintedItem::mouseMoveEvent(event);
        return;
    }
    // With both guides picked, a single drag sets both: a pointer at stage position (30, 70) puts
    // the horizontal guide at 70 and the vertical one at 30.
    const QPointF stage = viewToStage(event->localPos());
    if (m_pickedH) {
        m_pickedH->value = stage.y();
        refreshLayer(this);
    }
    if (m_pickedV) {
        m_pickedV->value = stage.x();
        refreshLayer(this);
    }
}

void ZExplorerReferece::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_visibleRuler || (!m_pickedH && !m_pickedV)) {
        QQuickPaintedItem::mouseReleaseEvent(event);
        return;
    }
    const QPointF pointer = event->localPos();
    const int x = wholePixel(pointer.x());
    const int y = wholePixel(pointer.y());
    // Dropped back on its ruler, or beyond the top or left edge: the guide goes.
    if (m_pickedH && (pointer.y() < 0 || isOnTopRuler(x, y)))
        removeLine(m_pickedH);
    if (m_pickedV && (pointer.x() < 0 || isOnLeftRuler(x, y)))
        removeLine(m_pickedV);
    // Guides that were not removed stay at the value of the last move. Dropping the picks ends the
    // drag, so later moves go to the base class again.
    m_pickedH = nullptr;
    m_pickedV = nullptr;
    // The literal must be a double: setCursor() also has an overload taking a bool, and a plain 0
    // would fit both equally well.
    explorer()->setCursor(ZExplorer::CT_SYSTEMNORMAL, 0.0);
    refreshLayer(this);
}

void ZExplorerReferece::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int x = wholePixel(event->localPos().x());
    const int y = wholePixel(event->localPos().y());
    if (!guidesEditable() || !isOnTopRuler(x, y) || !isOnLeftRuler(x, y)) {
        QQuickPaintedItem::mouseDoubleClickEvent(event);
        return;
    }
    destroyLines();
    refreshLayer(this);
}

void ZExplorerReferece::onNeedUpdate()
{
    refreshLayer(this);
}

void ZExplorerReferece::paint(QPainter *painter)
{
    // Runs on the render thread while the GUI thread waits; existingExplorer() never makes a
    // page view there.
    if (!zekraValid())
        return;
    ZExplorer *view = existingExplorer();
    if (!view)
        return;

    const double w = width();
    const double h = height();
    // The part of the stage that the layer covers, in stage units. It bounds the loops below, so
    // only grid lines and ticks around the visible area are visited.
    const QRectF visible = view->mapRectToStage(QRectF(0, 0, w, h));
    ZMeasurementTransform measure;
    measure.setMeasurement(uiStyle().currentMeasurement());
    const QColor light(231, 231, 231);
    const QColor mid(201, 201, 201);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(8);
    font.setWeight(QFont::Light);
    painter->setFont(font);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const double zoom = view->pageZoomRatio();

    // --- Grid: every 20 stage units, solid majors every 100, dotted minors only from zoom 0.5.
    if (m_visibleGrid && zoom > 0.125) {
        const QPen major(QColor(0, 0, 0, 128), 0.1, Qt::SolidLine);
        const QPen minor(QColor(0, 0, 0), 0.2, Qt::DotLine);
        const bool minors = zoom >= 0.5;
        // Every multiple of 20 inside the visible rectangle, the last one before its edge and
        // those left of or above the stage origin included.
        for (long long k = (long long)std::floor(visible.left() / kGridStep);
             k * kGridStep < visible.right(); ++k) {
            // Multiples are counted from the stage origin, not from the view's edge, so lines stay
            // put on the page while it scrolls. For a left edge at -30, k starts at floor(-1.5) =
            // -2 and gx at -40. The remainder test also works on negative values: -200 % 100 is 0,
            // a major line.
            const long long gx = k * kGridStep;
            const bool isMajor = gx % kGridMajorStep == 0;
            if (!isMajor && !minors)
                continue;
            painter->setPen(isMajor ? major : minor);
            // Cut to whole pixels, unlike the guides below, which keep their fractional position.
            const int vx = int(view->mapFromStage(QPointF(gx, 0)).x());
            painter->drawLine(QLineF(vx, 0, vx, h));
        }
        for (long long k = (long long)std::floor(visible.top() / kGridStep);
             k * kGridStep < visible.bottom(); ++k) {
            const long long gy = k * kGridStep;
            const bool isMajor = gy % kGridMajorStep == 0;
            if (!isMajor && !minors)
                continue;
            painter->setPen(isMajor ? major : minor);
            const int vy = int(view->mapFromStage(QPointF(0, gy)).y());
            painter->drawLine(QLineF(0, vy, w, vy));
        }
    }

    // --- Guides, the picked ones darker with their value in the user's unit.
    if (m_visibleRuler) {
        const QColor color = uiStyle().referenceLineColor();
        const QPen normal(color, 0.4, Qt::SolidLine);
        const QPen picked(QColor(color.red() / 2, color.green() / 2, color.blue() / 2), 0.4,
                          Qt::SolidLine);
        for (const Line *line : qAsConst(m_lines)) {
            const bool isPicked = line == m_pickedH || line == m_pickedV;
            painter->setPen(isPicked ? picked : normal);
            const QString label = QString::asprintf("%.2f", measure.valueFromPixel(line->value));
            if (line->ishorz) {
                const double vy = view->mapFromStage(QPointF(0, line->value)).y();
                painter->drawLine(QLineF(0, vy, w, vy));
                if (isPicked)
                    painter->drawText(QPointF(int(w / 2), int(vy)), label);
            } else {
                const double vx = view->mapFromStage(QPointF(line->value, 0)).x();
                painter->drawLine(QLineF(vx, 0, vx, h));
                if (isPicked)
                    painter->drawText(QPointF(int(vx), int(h / 2)), label);
            }
        }
    }

    // --- Rulers along the top and left edges, in the user's unit.
    if (m_visibleRuler) {
        painter->setPen(QPen(Qt::black, 0.2));
        const double step = tickStep(zoom, measure.measurement());
        // The length of one tick step in stage pixels. Ticks are placed at multiples of d but
        // labelled with multiples of step, so the two must stay paired.
        const double d = measure.getPixelSize(step);
        const bool ticks =
            d > 0 && std::isfinite(d) && (visible.width() + visible.height()) / d < kMaxTicks;

        // The top ruler darkens while a horizontal guide is picked, the left one while a vertical
        // guide is. When both are picked the two strips stay light and only the corner darkens.
        painter->fillRect(QRectF(kRulerSize, 0, int(w - kRulerSize), kRulerSize),
                          m_pickedH && !m_pickedV ? mid : light);
        if (ticks) {
            // The cast cuts towards zero. A left edge at 50 with d = 20 starts at j = 2, position
            // 40, just before the edge; a left edge at -50 starts at j = -2, position -40, the
            // first tick inside. The ticks check above must hold first, as it rules out dividing
            // by zero and an endless loop.
            const long long from = (long long)(visible.left() / d);
            const long long to = (long long)(visible.right() / d);
            for (long long j = from; j <= to; ++j) {
                const double x = view->mapFromStage(QPointF(j * d, 0)).x();
                // Every tenth tick carries a number: with a step of 20 the labels read 0, 200,
                // 400.
                const bool labelled = j % 10 == 0;
                painter->drawLine(QLineF(x, kRulerSize - 1, x, labelled ? 9 : 14));
                if (labelled)
                    painter->drawText(QPointF(int(x), 12), QString::asprintf("%g", j * step));
            }
        }

        painter->fillRect(QRectF(0, kRulerSize, kRulerSize, int(h - kRulerSize)),
                          m_pickedV && !m_pickedH ? mid : light);
        if (ticks) {
            const long long from = (long long)(visible.top() / d);
            const long long to = (long long)(visible.bottom() / d);
            for (long long k = from; k <= to; ++k) {
                const double y = view->mapFromStage(QPointF(0, k * d)).y();
                const bool labelled = k % 10 == 0;
                painter->drawLine(QLineF(kRulerSize - 1, y, labelled ? 9 : 14, y));
                if (labelled) {
                    // Turned to read downwards along the ruler.
                    painter->save();
                    // The origin moves to the tick before the turn, so the text pivots about its
                    // own start. Without the save and restore around it, each label would add its
                    // shift and turn to the next tick.
                    painter->translate(2, y);
                    painter->rotate(90);
                    painter->drawText(QPointF(0, 0), QString::asprintf("%g", k * step));
                    painter->restore();
                }
            }
        }

        // Filled after both strips, because ticks and labels at the start of either ruler run into
        // this square and have to be covered.
        painter->fillRect(QRectF(0, 0, kRulerSize, kRulerSize),
                          m_pickedH && m_pickedV ? mid : light);
        painter->drawLine(QLineF(kRulerSize, kRulerSize, int(w), kRulerSize));
        painter->drawLine(QLineF(kRulerSize, kRulerSize, kRulerSize, int(h)));
    }

    // --- Automatic reference lines, whatever is shown else: white under dashed black, so they
    // show on any background.
    if (std::isfinite(m_autoRefH) || std::isfinite(m_autoRefV)) {
        // The automatic lines are read as coordinates of the current stage when there is one, and
        // otherwise as coordinates of the view's stage like the guides.
        ZStage *stage = ZDesignSelection::current().currentStage();
        auto toView = [&](const QPointF &point) {
            return stage ? stage->mapToItem(this, point) : view->mapFromStage(point);
        };
        const QPen white(Qt::white, 1, Qt::SolidLine);
        const QPen dashed(Qt::black, 1, Qt::DashLine);
        if (std::isfinite(m_autoRefH)) {
            const double vy = toView(QPointF(0, m_autoRefH)).y();
            for (const QPen &pen : { white, dashed }) {
                painter->setPen(pen);
                painter->drawLine(QLineF(0, vy, w, vy));
            }
        }
        if (std::isfinite(m_autoRefV)) {
            const double vx = toView(QPointF(m_autoRefV, 0)).x();
            for (const QPen &pen : { white, dashed }) {
                painter->setPen(pen);
                painter->drawLine(QLineF(vx, 0, vx, h));
            }
        }
    }
}

// Null before a layer has been constructed and after the registered one is destroyed, so callers
// have to check the result.
ZExplorerReferece *explorerReferece()
{
    return s_reference;
}
