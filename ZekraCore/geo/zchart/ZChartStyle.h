#pragma once

#include "geo/zchart/ZChartCanvas.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class QHoverEvent;
class QPainter;
class QPixmap;
class ZChartView;

// Paints a chart view. A style draws nothing while it has no view.
class ZEKRACORE_EXPORT ZChartStyle : public QObject
{
    Q_OBJECT

public:
    explicit ZChartStyle(QObject *parent = nullptr);
    ~ZChartStyle() override;

    ZChartView *view() const;
    // Set by the view when it attaches or detaches the style.
    void setView(ZChartView *view);

    // Palette colour of index: transparent below 0, the view's palette colour, else the fixed
    // list of 16 named colours at index mod 16; transparent without a view.
    QColor paletteColor(int index) const;
    // The palette colour as a chart colour; ZChart::Transparent without a view.
    ZChart::Color chartColor(int index) const;
    ZChart::Color chartTextColor() const;
    double chartMargin() const;
    double fontScaleFactor() const;
    int dataControlMode() const;
    double dataControlFactor() const;
    double explodeDistance() const;
    int seriesCount() const;
    int categoryCount() const;

    // The 16 named colours used past the view's palette.
    static const QVector<QColor> &fallbackColors();

    virtual void draw(QPainter *painter);
    virtual void hoverMoveEvent(QHoverEvent *event);

protected:
    // Schedules a repaint of the view when attached.
    void updateView();

private:
    QPointer<ZChartView> m_view;
};

// A style that builds a chart of the chart layer and draws it.
class ZEKRACORE_EXPORT ZChartDirectorStyle : public ZChartStyle
{
    Q_OBJECT

public:
    explicit ZChartDirectorStyle(QObject *parent = nullptr);
    ~ZChartDirectorStyle() override;

    // Draws the chart built by buildChart() for the view's size straight into painter, with
    // the view's legend: paths and text, kept as such by a PDF or an SVG and sharp at any
    // resolution.
    void draw(QPainter *painter) override;

    // Builds this style's chart for a picture of width x height; null when there is nothing to
    // draw (no view, no series or no categories).
    virtual std::unique_ptr<ZChart::BaseChart> buildChart(int width, int height);

    // Renders the chart into pixmap (transparent when there is no chart).
    virtual void renderChart(QPixmap *pixmap);
    // Adds this style's own keys to the legend.
    virtual void fillLegend(ZChart::Legend *legend);

    // The part of a width x height chart that keeps clear of the view's legend (LegendGap
    // pixels away from it) when the legend lists keyTexts; the whole chart without a legend.
    QRect legendFreeArea(int width, int height, const QStringList &keyTexts) const;
    static constexpr int LegendGap = 8;
};

// Adds the view's legend to chart (unless the legend style is NoLegend, or there is no view).
ZEKRACORE_EXPORT void addViewLegend(ZChartDirectorStyle *style, ZChart::BaseChart *chart);

// The picture of chart with the view's legend added (unless the legend style is NoLegend);
// transparent of width x height when chart is null.
ZEKRACORE_EXPORT QImage renderChartImage(ZChartDirectorStyle *style, ZChart::BaseChart *chart,
                                         int width, int height);
