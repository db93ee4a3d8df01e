#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QPainter;

// A small chart layer drawn with QPainter: XY charts with bar and spline layers, pies and donuts,
// and a container that places several charts side by side. A chart is a plain description that
// the chart styles fill in; makeImage() draws it into a transparent picture of the chart's size.
//
// Colours are 0xAARRGGBB where AA is the transparency: 0x00 is opaque, 0xFF fully transparent.
// So 0xFF000000 is "transparent", and NoColor (-1) draws nothing either.
namespace ZChart {

using Color = quint32;
constexpr Color Transparent = 0xFF000000u;
constexpr Color NoColor = 0xFFFFFFFFu;

// The QColor of a chart colour (its alpha is 255 minus the transparency).
ZEKRACORE_EXPORT QColor toQColor(Color color);
// The chart colour of a QColor: its RGBA value with the alpha a replaced by 255 - a; an invalid
// colour gives 0x00000000 (opaque black).
ZEKRACORE_EXPORT Color fromQColor(const QColor &color);
// Black or white, whichever reads better on fill: black on light colours, white on dark ones
// (by the colour's relative luminance); fill's alpha is ignored.
ZEKRACORE_EXPORT QColor readableOn(const QColor &fill);
// The font family used for a font name of a chart. The platform font files "SIMSUN.TTC" and
// "simhei.ttf" (and an empty name) map to the interface's basic font family.
ZEKRACORE_EXPORT QString fontFamily(const QString &fontName);

struct ZEKRACORE_EXPORT TextStyle
{
    QString font; // empty: the chart's default font
    double size = 8.0;
    Color color = 0x00000000u;
};

struct ZEKRACORE_EXPORT LegendKey
{
    QString text;
    Color color = 0;
    int lineWidth = 0;
};

// A legend box with its top-left corner at pos. XY charts list the names of their data sets
// first; keys added with addKey() follow.
struct ZEKRACORE_EXPORT Legend
{
    QPoint pos;
    bool vertical = true;
    TextStyle text;
    QVector<LegendKey> keys;
    void addKey(const QString &text, Color color, int lineWidth = 0);
};

// The box a legend takes when drawn with keys from its position (one key under the other, or
// side by side), its texts in the legend's font or else defaultFont; empty without keys.
ZEKRACORE_EXPORT QRectF legendBox(const Legend &legend, const QVector<LegendKey> &keys,
                                  const QString &defaultFont);
// What is left of area beside a legend's box, gap pixels away from it: right of a vertical
// legend in the left half of area (left of one in the right half), below a horizontal legend in
// the top half (above one in the bottom half). area itself when the box is empty or lies outside.
ZEKRACORE_EXPORT QRect clearOfLegend(const QRect &area, const QRectF &box, bool vertical, int gap);

struct ZEKRACORE_EXPORT Title
{
    QString text;
    TextStyle style;
    Color background = Transparent;
    Color edge = Transparent;
};

class ZEKRACORE_EXPORT BaseChart
{
public:
    enum Kind { XY, Pie, Multi };

    BaseChart(Kind kind, int width, int height, Color background, Color edge, int raised);
    virtual ~BaseChart();
    BaseChart(const BaseChart &) = delete;
    BaseChart &operator=(const BaseChart &) = delete;

    Kind kind() const { return m_kind; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    Color background() const { return m_background; }
    Color edge() const { return m_edge; }

    void setDefaultFonts(const QString &normal, const QString &bold, const QString &italic,
                         const QString &boldItalic);
    QString defaultFont() const { return m_defaultFont; }

    // The chart's legend; the chart owns it. A second call replaces the first legend.
    Legend *addLegend(int x, int y, bool vertical, const QString &font, double fontSize);
    Legend *legend() const { return m_legend.get(); }

    Title *addTitle(const QString &text, const QString &font, double fontSize, Color color,
                    Color background, Color edge);
    const Title *title() const { return m_title.get(); }

    // The chart drawn into a transparent ARGB32 premultiplied picture of width x height.
    QImage makeImage() const;
    // Draws the chart with its top-left corner at origin.
    void paint(QPainter *painter, const QPoint &origin) const;

protected:
    // Draws the chart's own content (inside its background and edge, under the legend).
    virtual void paintContent(QPainter *painter) const = 0;
    // Legend entries the chart adds by itself before the legend's keys.
    virtual QVector<LegendKey> automaticLegendKeys() const;

private:
    Kind m_kind;
    int m_width;
    int m_height;
    Color m_background;
    Color m_edge;
    int m_raised;
    QString m_defaultFont;
    QString m_boldFont;
    std::unique_ptr<Legend> m_legend;
    std::unique_ptr<Title> m_title;
};

struct ZEKRACORE_EXPORT Axis
{
    QStringList labels;
    QString title;
    TextStyle titleStyle;
    int marginTop = 0;
    int marginBottom = 0;
    // The colour of the axis line, its ticks and its labels; Transparent hides them.
    Color color = 0x00000000u;
    // A range set with setLinearScale(): the axis shows exactly low to high instead of a range
    // taken from the data.
    bool fixedScale = false;
    double scaleLow = 0.0;
    double scaleHigh = 1.0;
    void setLabels(const QStringList &l) { labels = l; }
    void setColors(Color axisColor) { color = axisColor; }
    void setTitle(const QString &text, const QString &font, double size, Color color);
    void setMargin(int top, int bottom);
    // Fixes the axis to low .. high; ignored unless both are finite and high > low.
    void setLinearScale(double low, double high);
};

struct ZEKRACORE_EXPORT DataSet
{
    QVector<double> values;
    Color color = 0; // NoColor: the layer picks a colour of its own
    QString name;
};

// A bar or spline layer. Bars of several data sets stand side by side in each category; with
// per-value colours (addBarLayer with colours) each bar takes its own colour.
struct ZEKRACORE_EXPORT Layer
{
    enum Type { Bar, Spline };
    Type type = Bar;
    int combineMethod = 0;
    int depth = 0;
    QVector<DataSet> dataSets;
    QVector<Color> valueColors; // per-value colours of a single-set bar layer
    QStringList valueNames; // legend names of those bars
    void addDataSet(const QVector<double> &values, Color color, const QString &name);
};

struct ZEKRACORE_EXPORT PlotArea
{
    QRect rect;
    Color background = NoColor;
    Color altBackground = NoColor;
    Color edge = NoColor;
    Color hGrid = NoColor;
    Color vGrid = NoColor;
};

class ZEKRACORE_EXPORT XYChart : public BaseChart
{
public:
    XYChart(int width, int height, Color background = 0x00FFFFFFu, Color edge = Transparent,
            int raised = 0);
    ~XYChart() override;

    void setPlotArea(int x, int y, int width, int height, Color background, Color altBackground,
                     Color edge, Color hGrid, Color vGrid);
    const PlotArea &plotArea() const { return m_plot; }
    Axis *xAxis() { return &m_xAxis; }
    Axis *yAxis() { return &m_yAxis; }
    const Axis &xAxisConst() const { return m_xAxis; }
    const Axis &yAxisConst() const { return m_yAxis; }

    Layer *addBarLayer(int combineMethod, int depth);
    Layer *addBarLayer(const QVector<double> &values, const QVector<Color> &colors,
                       const QStringList &names, int depth);
    Layer *addSplineLayer(const QVector<double> &values, Color color, const QString &name);
    const QVector<Layer *> layers() const;

    // The y range the axis shows: the y axis's fixed scale when set, else from the smaller of 0
    // and the lowest value to the next 1, 2 or 5 x 10^n at or above the highest value.
    void yRange(double *low, double *high) const;

protected:
    void paintContent(QPainter *painter) const override;
    QVector<LegendKey> automaticLegendKeys() const override;

private:
    PlotArea m_plot;
    Axis m_xAxis;
    Axis m_yAxis;
    QVector<std::shared_ptr<Layer>> m_layers;
};

struct ZEKRACORE_EXPORT Sector
{
    Color color = NoColor; // NoColor: the layer picks a colour of its own
    Color edgeColor = NoColor;
    Color joinLineColor = NoColor;
    double explode = 0.0; // pixels; 1000000 moves the sector out of sight
};

class ZEKRACORE_EXPORT PieChart : public BaseChart
{
public:
    PieChart(int width, int height, Color background = 0x00FFFFFFu, Color edge = Transparent,
             int raised = 0);
    ~PieChart() override;

    void setPieSize(int x, int y, int r);
    void setDonutSize(int x, int y, int r, int innerRadius);
    void setData(const QVector<double> &values, const QStringList &labels);
    // The sector of index i (created when the data has fewer sectors).
    Sector *sector(int i);
    void set3D(int depth, double angle, bool shadowMode);
    void setStartAngle(double degrees); // clockwise from 12 o'clock
    void setSectorStyle(int shading, Color edgeColor = NoColor, int edgeWidth = -1);
    void setLabelFormat(const QString &format); // fields {percent}, {label}, {value}
    void setLabelLayout(int method, int pos = -1, int topBound = -1, int bottomBound = -1);
    void setLabelPos(int pos, Color joinLineColor);
    TextStyle *setLabelStyle(const QString &font, double size, Color color);

    QPoint center() const { return m_center; }
    int radius() const { return m_radius; }
    int innerRadius() const { return m_innerRadius; }
    const QVector<double> &values() const { return m_values; }
    const QStringList &labels() const { return m_labels; }
    const QVector<Sector> &sectors() const { return m_sectors; }
    int depth3D() const { return m_depth; }
    double angle3D() const { return m_angle; }
    bool is3D() const { return m_is3D; }
    bool shadowMode() const { return m_shadow; }
    double startAngle() const { return m_startAngle; }
    int shading() const { return m_shading; }
    QString labelFormat() const { return m_labelFormat; }
    bool hasLabelLayout() const { return m_hasLayout; }
    int labelLayout() const { return m_layout; }
    bool hasLabelPos() const { return m_hasLabelPos; }
    int labelPos() const { return m_labelPos; }
    bool hasLabelStyle() const { return m_hasLabelStyle; }
    const TextStyle &labelStyle() const { return m_labelStyle; }

    // A label's text for sector i after the format's fields are filled in; {percent} shows the
    // share with at most two decimals.
    QString labelText(int i) const;

protected:
    void paintContent(QPainter *painter) const override;

private:
    // Value i as drawn (negative and non-finite values count as 0), and the sum of those.
    double drawnValue(int i) const;
    double drawnSum() const;

    QPoint m_center;
    int m_radius = 0;
    int m_innerRadius = 0;
    QVector<double> m_values;
    QStringList m_labels;
    QVector<Sector> m_sectors;
    bool m_is3D = false;
    int m_depth = 0;
    double m_angle = 0.0;
    bool m_shadow = false;
    double m_startAngle = 0.0;
    int m_shading = 0;
    Color m_edgeColor = NoColor;
    int m_edgeWidth = -1;
    QString m_labelFormat;
    bool m_hasLayout = false;
    int m_layout = 0;
    int m_layoutDistance = -1;
    bool m_hasLabelPos = false;
    int m_labelPos = 0;
    Color m_labelJoinColor = NoColor;
    bool m_hasLabelStyle = false;
    TextStyle m_labelStyle;
    Sector m_unusedSector; // what sector() hands out for a negative index
};

// A container that draws its charts at their positions. It owns them.
class ZEKRACORE_EXPORT MultiChart : public BaseChart
{
public:
    MultiChart(int width, int height, Color background = 0x00FFFFFFu, Color edge = Transparent,
               int raised = 0);
    ~MultiChart() override;

    void addChart(int x, int y, std::unique_ptr<BaseChart> chart);
    int chartCount() const { return m_charts.size(); }
    QPoint chartPos(int i) const;
    const BaseChart *chart(int i) const;

protected:
    void paintContent(QPainter *painter) const override;

private:
    QVector<QPoint> m_positions;
    std::vector<std::unique_ptr<BaseChart>> m_charts;
};

} // namespace ZChart
