/*
 * The view stores a chart's table as a flat list of numbers, row after row, next to the row and
 * column names, and leaves the painting to an attached style. Property setters store the value,
 * emit a signal and schedule a repaint, upon which paint() hands the painter to the style. View
 * and style point at each other, and setStyle() and the destructor keep both pointers in step.
 * Separately, updateTextureScale() fits the painted picture to the page zoom whenever the size,
 * the scene, the parent or the page position changes.
 */
#include "geo/zchart/ZChartView.h"

#include "geo/zchart/ZChartStyle.h"
#include "view/ZExplorer.h"

#include <QHoverEvent>
#include <QLineF>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cmath>

namespace {

// Whether something besides the view owns style: a QObject parent, or the QML engine (a style
// declared in QML or created from script).
bool ownedElsewhere(const ZChartStyle *style)
{
    if (style->parent())
        return true;
    // The QML engine's functions take a non-const object although they only look it up here.
    auto *object = const_cast<ZChartStyle *>(style);
    if (QQmlEngine::contextForObject(object))
        return true;
    // With JavaScript ownership the engine's garbage collector deletes the style, so a delete by
    // the view would free it twice.
    return QQmlEngine::objectOwnership(object) == QQmlEngine::JavaScriptOwnership;
}

QVariantList toVariantList(const QStringList &list)
{
    QVariantList result;
    result.reserve(list.size());
    for (const QString &text : list)
        result.append(text);
    return result;
}

QStringList toStringList(const QVariantList &list)
{
    QStringList result;
    result.reserve(list.size());
    for (const QVariant &value : list)
        result.append(value.toString());
    return result;
}

// Equal settings signal nothing; two NaNs count as equal so a NaN set twice signals once.
bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

ZChartView::ZChartView(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Qt Quick items get no hover events unless they ask for them, and hoverMoveEvent() below
    // depends on them.
    setAcceptHoverEvents(true);
    setAntialiasing(true);
}

ZChartView::~ZChartView()
{
    ZChartStyle *style = m_style;
    if (!style)
        return;
    // Detach first so the style's own destructor finds no view to detach from.
    m_style = nullptr;
    style->setView(nullptr);
    // A style with another owner is only detached and lives on without a view.
    if (!ownedElsewhere(style))
        delete style;
}

QVariantList ZChartView::data() const
{
    QVariantList result;
    result.reserve(m_data.size());
    for (double value : m_data)
        result.append(value);
    return result;
}

void ZChartView::setData(const QVariantList &data)
{
    QVector<double> values;
    values.reserve(data.size());
    for (const QVariant &element : data) {
        bool ok = false;
        const double value = element.toDouble(&ok);
        // A value that is no number is stored as 0 rather than dropped, since dropping it would
        // shift the later values into wrong cells. Unlike the display settings, the table is not
        // compared with the old one, so each call signals and repaints.
        values.append(ok ? value : 0.0);
    }
    m_data = values;
    emit dataChanged();
    update();
}

QVariantList ZChartView::rows() const
{
    return toVariantList(m_rows);
}

void ZChartView::setRows(const QVariantList &rows)
{
    m_rows = toStringList(rows);
    emit dataChanged();
    update();
}

QVariantList ZChartView::cols() const
{
    return toVariantList(m_cols);
}

void ZChartView::setCols(const QVariantList &cols)
{
    // The numbers stay as they are, but the column count decides which cell each belongs to: value
    // 4 of the list is row 1, column 1 with 3 columns, and row 2, column 0 with 2 columns.
    m_cols = toStringList(cols);
    emit dataChanged();
    update();
}

QVariantList ZChartView::dataPalette() const
{
    QVariantList result;
    result.reserve(m_palette.size());
    for (const QColor &color : m_palette)
        result.append(color);
    return result;
}

void ZChartView::setDataPalette(const QVariantList &palette)
{
    QVector<QColor> colors;
    colors.reserve(palette.size());
    // An element that does not convert becomes an invalid colour but keeps its place, so the
    // colours after it still match their indexes.
    for (const QVariant &element : palette)
        colors.append(element.value<QColor>());
    m_palette = colors;
    emit settingChanged();
    update();
}

void ZChartView::setFontName(const QString &name)
{
    // An unchanged value neither signals nor repaints; the other setting setters follow the same
    // rule.
    if (m_fontName == name)
        return;
    m_fontName = name;
    emit settingChanged();
    update();
}

void ZChartView::setFontScaleFactor(double factor)
{
    if (sameValue(m_fontScaleFactor, factor))
        return;
    m_fontScaleFactor = factor;
    emit settingChanged();
    update();
}

void ZChartView::setTextColor(const QColor &color)
{
    if (m_textColor == color)
        return;
    m_textColor = color;
    emit settingChanged();
    update();
}

void ZChartView::setLegendPosition(const QPoint &pos)
{
    if (m_legendPosition == pos)
        return;
    m_legendPosition = pos;
    emit settingChanged();
    update();
}

void ZChartView::setLegendStyle(LegendStyle style)
{
    if (m_legendStyle == style)
        return;
    m_legendStyle = style;
    emit settingChanged();
    update();
}

void ZChartView::setDataControlMode(DataControlMode mode)
{
    if (m_dataControlMode == mode)
        return;
    m_dataControlMode = mode;
    emit settingChanged();
    update();
}

void ZChartView::setSwapRowCol(bool swap)
{
    if (m_swapRowCol == swap)
        return;
    m_swapRowCol = swap;
    emit settingChanged();
    update();
}

void ZChartView::setDataControlFactor(double factor)
{
    if (sameValue(m_dataControlFactor, factor))
        return;
    m_dataControlFactor = factor;
    emit settingChanged();
    update();
}

void ZChartView::setExplodeDistance(double distance)
{
    if (sameValue(m_explodeDistance, distance))
        return;
    m_explodeDistance = distance;
    emit settingChanged();
    update();
}

void ZChartView::setChartMargin(double margin)
{
    if (sameValue(m_chartMargin, margin))
        return;
    m_chartMargin = margin;
    emit settingChanged();
    update();
}

ZChartStyle *ZChartView::setStyle(ZChartStyle *style, bool deleteOld)
{
    ZChartStyle *previous = m_style;
    if (style == previous)
        return previous;
    // A style paints one view: another view using it lets it go first.
    if (style && style->view() && style->view() != this)
        style->view()->setStyle(nullptr, false);
    // The new pointer is stored before the old style is touched. The old style then loses its
    // view, so its destructor, if it is deleted below, does not call setStyle() again.
    m_style = style;
    if (previous) {
        previous->setView(nullptr);
        if (deleteOld && !ownedElsewhere(previous)) {
            delete previous;
            // The caller gets null instead of a pointer to the deleted style.
            previous = nullptr;
        }
    }
    if (style)
        style->setView(this);
    // The signal comes last, when view and style already agree, so a slot reading either side sees
    // the new state.
    emit styleChanged();
    update();
    return previous;
}

double ZChartView::getData(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= colCount())
        return 0.0;
    // The product is formed in 64 bits because it can exceed an int: row 100000 with 30000 columns
    // gives 3000000000. It is narrowed only once it is known to lie inside the list.
    const qint64 index = qint64(row) * colCount() + col;
    return index < m_data.size() ? m_data.at(int(index)) : 0.0;
}

double ZChartView::getData(const QString &row, const QString &col) const
{
    // indexOf() finds the first match, so of several rows with the same name only the first is
    // reached by name; the others need their number.
    const int r = m_rows.indexOf(row);
    const int c = m_cols.indexOf(col);
    if (r < 0 || c < 0)
        return 0.0;
    return getData(r, c);
}

void ZChartView::setData(const QString &row, const QString &col, double value)
{
    const int r = m_rows.indexOf(row);
    const int c = m_cols.indexOf(col);
    if (r < 0 || c < 0)
        return;
    const qint64 index = qint64(r) * colCount() + c;
    // Only cells that already have a value are written; the list does not grow for names beyond
    // its end.
    if (index < m_data.size())
        m_data[int(index)] = value;
}

QStringList ZChartView::seriesNames() const
{
    return m_swapRowCol ? m_cols : m_rows;
}

QStringList ZChartView::categoryNames() const
{
    return m_swapRowCol ? m_rows : m_cols;
}

QVector<double> ZChartView::seriesValues(int series) const
{
    // With 2 rows, 3 columns and the values 1 to 6, series 1 is 4, 5, 6; swapped, it is column 1
    // read down the rows: 2, 5. A series number out of range gives only zeros, through getData().
    const int categories = categoryNames().size();
    QVector<double> values;
    values.reserve(categories);
    for (int k = 0; k < categories; ++k)
        values.append(m_swapRowCol ? getData(k, series) : getData(series, k));
    return values;
}

void ZChartView::paint(QPainter *painter)
{
    if (m_style)
        m_style->draw(painter);
}

void ZChartView::updateTextureScale()
{
    const double w = width();
    const double h = height();
    // Written with the negation so that a NaN size is turned away too.
    if (!(w > 0) || !(h > 0))
        return;
    // The connection is made once. While no page view exists the lookup is repeated on each call,
    // and the guarded pointer turns null when the page view is destroyed, so a later one can be
    // picked up.
    if (!m_pageView) {
        if (ZExplorer *explorer = existingExplorer()) {
            m_pageView = explorer;
            connect(explorer, &ZExplorer::viewPositionChanged, this,
                    &ZChartView::updateTextureScale);
        }
    }
    // The pixels one unit of the view covers in the window, along its longer stretched side.
    // A view outside the window keeps the picture of its own size, so a zoomed page spends
    // memory only on the charts it shows.
    double scale = 1.0;
    const QRectF shown = window() ? mapRectToScene(QRectF(0, 0, w, h)) : QRectF();
    if (window() && shown.intersects(QRectF(0, 0, window()->width(), window()->height()))) {
        const QPointF origin = mapToScene(QPointF(0, 0));
        // Distances between mapped points also hold for a rotated view: a view 200 wide whose top
        // edge is 600 long in the window gives 600 / 200 = 3.
        const double across = QLineF(origin, mapToScene(QPointF(w, 0))).length() / w;
        const double down = QLineF(origin, mapToScene(QPointF(0, h))).length() / h;
        // The window's device pixel ratio is applied on top of the texture size by Qt.
        const double s = qMax(across, down);
        if (std::isfinite(s))
            scale = qMax(1.0, s);
    }
    // The cap wins over the minimum of 1: a 1024 x 512 view at zoom 6 is held to 4096 / 1024 = 4
    // and gets 4096 x 2048, while a view larger than the cap is painted below its own size.
    scale = qMin(scale, kMaxTextureSide / qMax(w, h));
    const QSize size(qMax(1, int(std::ceil(w * scale))), qMax(1, int(std::ceil(h * scale))));
    // Panning at an unchanged zoom usually ends here with the same size, which saves a repaint.
    if (size != textureSize()) {
        setTextureSize(size);
        update();
    }
}

void ZChartView::classBegin() { }

void ZChartView::componentComplete()
{
    // The properties set in QML are in place by now, so the picture is sized from the final
    // geometry.
    updateTextureScale();
    update();
}

void ZChartView::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // The base class must handle the change too, and goes first so that its own state is current.
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    updateTextureScale();
}

void ZChartView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Either change can alter how the view maps to the window, even though its own size stays the
    // same.
    if (change == ItemSceneChange || change == ItemParentHasChanged)
        updateTextureScale();
}

void ZChartView::hoverMoveEvent(QHoverEvent *event)
{
    if (m_style)
        m_style->hoverMoveEvent(event);
    else
        QQuickPaintedItem::hoverMoveEvent(event);
}
