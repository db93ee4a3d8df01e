#pragma once

#include "geo/zchart/ZChartStyle.h"
#include "geo/zchart/ZRegionMap.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

// A thematic map chart: the regions of a region-map file, each named by a row of the view's
// table, coloured, dotted or topped with small bar and pie charts by the row's values. Each
// column is shown in the kind mapStyle gives it; an unstyled first column colours the regions.
class ZEKRACORE_EXPORT ZMapChart : public ZChartStyle
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap mapStyle READ mapStyle WRITE setMapStyle NOTIFY mapStyleChanged)
    Q_PROPERTY(QUrl mapSource READ mapSource WRITE setMapSource NOTIFY mapSourceChanged)
    Q_PROPERTY(QVariantList palette READ palette WRITE setPalette NOTIFY paletteChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY strokeColorChanged)
    Q_PROPERTY(int strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    Q_PROPERTY(bool showName READ showName WRITE setShowName NOTIFY showNameChanged)

public:
    enum MapChartStyle : int { MS_Color = 0, MS_Symbol = 1, MS_Bar = 2, MS_Pie = 3 };
    Q_ENUM(MapChartStyle)

    // Width and height of the small bar and pie charts, the radius of the pie of the largest
    // row total, and the radius of the dots, in pixels.
    static constexpr int kMiniChartSize = 50;
    static constexpr int kMiniPieRadius = kMiniChartSize / 2 - 2;
    static constexpr int kSymbolRadius = 20;
    // The width of the outline drawn around each bar and pie, outside the shape.
    static constexpr double kMiniOutlineWidth = 1.0;

    struct MiniBar
    {
        QRectF rect;
        QColor color;
    };
    struct MiniSector
    {
        // Degrees clockwise from 12 o'clock.
        double start = 0;
        double span = 0;
        QColor color;
    };
    struct MiniPie
    {
        QPointF centre;
        double radius = 0;
        QVector<MiniSector> sectors;
        bool isEmpty() const { return sectors.isEmpty(); }
        // The outline of sector i (the whole disc for a sector of the full circle).
        QPainterPath sectorPath(int i) const;
    };

    explicit ZMapChart(QObject *parent = nullptr);
    ~ZMapChart() override;

    // Column name to kind; a value that is no number is kept as -1 and read back as an invalid
    // value.
    QVariantMap mapStyle() const;
    void setMapStyle(const QVariantMap &style);
    // The local file of the region map.
    QUrl mapSource() const { return m_mapSource; }
    void setMapSource(const QUrl &source);
    // Fill colours of the regions when no column is shown as colour.
    QVariantList palette() const;
    void setPalette(const QVariantList &palette);
    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor &color);
    // Outline width in pixels; 0 or less draws no outline.
    int strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(int width);
    bool showName() const { return m_showName; }
    void setShowName(bool show);

    // The indices of the view's columns shown in kind; empty without a view.
    QVector<int> columnsOfKind(int kind) const;

    // The region map fitted into the view, as the draws read it.
    const ZRegionMap &regionMap();

    // The small charts drawn on the region of row, centred on centre (in view pixels), as
    // shapes that draw sharp at any zoom. They take the view's palette in column order, so that
    // regions compare at a glance:
    // - bars: one bar per column shown as bars, side by side in a square of kMiniChartSize, each
    //   bar's height the row's value as a share of the column's largest value over all rows (a
    //   full-height bar is the column's maximum; values at or below 0 draw no bar).
    // - pie: the sectors of the row's values of the columns shown as pies, clockwise from
    //   12 o'clock, the pie's area exactly in proportion to the row's total (negative values
    //   count as 0) against the largest row total, whose pie has the radius kMiniPieRadius.
    // Empty without a view or without such columns; a pie is also empty for a row whose total
    // is 0.
    QVector<MiniBar> miniBars(int row, const QPointF &centre) const;
    MiniPie miniPie(int row, const QPointF &centre) const;

    // The outline that sets a small chart's shape of colour fill apart from any region: dark
    // around pale colours, white around dark ones.
    static QColor miniChartOutline(const QColor &fill);

    void draw(QPainter *painter) override;
    void hoverMoveEvent(QHoverEvent *event) override;

signals:
    void mapStyleChanged();
    void mapSourceChanged();
    void paletteChanged();
    void strokeColorChanged();
    void strokeWidthChanged();
    void showNameChanged();

private:
    // The row's values of columns.
    QVector<double> rowValues(int row, const QVector<int> &columns) const;
    // The largest value of column over all rows, never below floor.
    double columnMaximum(int column, double floor) const;
    // The sum of the row's values of columns that are above 0.
    double rowTotal(int row, const QVector<int> &columns) const;
    // The largest rowTotal over all rows.
    double largestRowTotal(const QVector<int> &columns) const;
    QVector<MiniBar> miniBars(int row, const QPointF &centre, const QVector<int> &columns,
                              const QVector<double> &maxima) const;
    MiniPie miniPie(int row, const QPointF &centre, const QVector<int> &columns,
                    double largestTotal) const;
    // Draws the bars or the pie with their outlines under them, so the fill keeps its exact
    // size and the outline lies outside it.
    static void drawMiniBars(QPainter *painter, const QVector<MiniBar> &bars);
    static void drawMiniPie(QPainter *painter, const MiniPie &pie);

    QMap<QString, int> m_styles;
    QUrl m_mapSource;
    QVector<QColor> m_palette;
    QColor m_strokeColor;
    int m_strokeWidth = 1;
    bool m_showName = false;
    ZRegionMapCache m_regions;
};
