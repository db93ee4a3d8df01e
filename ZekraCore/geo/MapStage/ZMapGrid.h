#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QFont>
#include <QObject>
#include <QPen>
#include <QQuickItem>
#include <QRectF>
#include <QString>

class QPaintDevice;
class QPainter;
class ZMapBorderBase;
class ZMapStage;

// One label of a kilometre grid: a line's projected coordinate in whole kilometres (decimals
// only for an interval that is not whole kilometres), its leading digits, all but the last two
// of the whole kilometres, drawn smaller as maps abbreviate them ("43" small, "80" large for
// 4380 km). The labels of vertical lines stand level above and below the map area, those of
// horizontal lines turned a quarter clockwise beside it.
struct ZKilometerLabel
{
    double value = 0.0; // projected units
    bool vertical = true; // the label of a vertical line
    QString lead;
    QString main;
    // The baseline's start; a turned label's text runs down from it.
    QPointF origin;
    bool turned = false;
    // The whole text as drawn, in stage units.
    QRectF ink;
};

// One grid of a map stage's decoration: a graticule of meridians and parallels ("Graticule"),
// a kilometre grid of projected coordinate lines ("Kilometer") or an index grid of lettered
// columns and numbered rows ("IndexGrid"), with its line and label style and the border it
// draws around the whole map. A grid has no QObject parent; the decoration that lists it owns
// it, and a command holds it while it is out of the decoration. The grid owns its border.
//
// The intervals mean degrees between meridians and parallels for a graticule, projected units
// between lines for a kilometre grid, and the number of columns and rows for an index grid.
class ZEKRACORE_EXPORT ZMapGrid : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString lineColor READ lineColor WRITE setLineColor NOTIFY gridStyleChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY gridStyleChanged)
    Q_PROPERTY(double xInterval READ xInterval WRITE setXInterval NOTIFY gridStyleChanged)
    Q_PROPERTY(double yInterval READ yInterval WRITE setYInterval NOTIFY gridStyleChanged)
    Q_PROPERTY(
        double labelFontSize READ labelFontSize WRITE setLabelFontSize NOTIFY gridStyleChanged)
    Q_PROPERTY(QString labelFontFamily READ labelFontFamily WRITE setLabelFontFamily NOTIFY
                   gridStyleChanged)
    Q_PROPERTY(QString labelColor READ labelColor WRITE setLabelColor NOTIFY gridStyleChanged)
    Q_PROPERTY(bool showLine READ showLine WRITE setShowLine NOTIFY gridStyleChanged)
    Q_PROPERTY(bool showLabel READ showLabel WRITE setShowLabel NOTIFY gridStyleChanged)
    Q_PROPERTY(int strokeStyle READ strokeStyle WRITE setStrokeStyle NOTIFY gridStyleChanged)
    Q_PROPERTY(QString gridType READ gridType WRITE setGridType NOTIFY gridStyleChanged)
    Q_PROPERTY(int mapBorderType READ mapBorderType WRITE setMapBorderType NOTIFY gridStyleChanged)

public:
    // Line width and label size are used up to this value; a side draws at most this many
    // kilometre or index lines.
    static constexpr double kMaxStyleSize = 1000.0;
    static constexpr int kMaxLines = 1000;

    // A grid of gridType for stage (null allowed); the grid does not keep the stage. The
    // intervals are 10 for a graticule and otherwise the largest power of ten below the
    // extent's width in whole units (1e-8 without a stage).
    explicit ZMapGrid(ZMapStage *stage = nullptr, const QString &gridType = QString());
    ~ZMapGrid() override;

    // Every setter stores a different value and emits gridStyleChanged; the same value does
    // nothing.
    QString lineColor() const { return m_lineColor; }
    void setLineColor(const QString &color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    double xInterval() const { return m_xInterval; }
    void setXInterval(double interval);
    double yInterval() const { return m_yInterval; }
    void setYInterval(double interval);
    double labelFontSize() const { return m_labelFontSize; }
    void setLabelFontSize(double size);
    QString labelFontFamily() const { return m_labelFontFamily; }
    void setLabelFontFamily(const QString &family);
    QString labelColor() const { return m_labelColor; }
    void setLabelColor(const QString &color);
    bool showLine() const { return m_showLine; }
    void setShowLine(bool show);
    bool showLabel() const { return m_showLabel; }
    void setShowLabel(bool show);
    int strokeStyle() const { return m_strokeStyle; }
    void setStrokeStyle(int style);
    QString gridType() const { return m_gridType; }
    void setGridType(const QString &gridType);
    // The border's type. A type other than the border's replaces the border by a new one of
    // that type.
    int mapBorderType() const;
    void setMapBorderType(int type);

    ZMapBorderBase *mapBorder() const { return m_border; }

    // Whether stage can show a kilometre grid: only a projected spatial reference in metres
    // has kilometres to mark. A kilometre grid on any other stage draws only its border.
    static bool kilometerGridAllowed(const ZMapStage *stage);

    // A graticule or kilometre grid labels at most this many intervals in each direction.
    static constexpr int kMaxLabelledLines = 100;
    // The smallest value of the interval property ("xInterval" or "yInterval") with which this
    // grid draws at most kMaxLabelledLines intervals across stage (a map stage), at the
    // precision the interval fields offer: hundredths of a degree for a graticule, whole
    // projected units for a kilometre grid. 0 when every positive value fits: an index grid,
    // no map stage, or an extent without area.
    Q_INVOKABLE double smallestInterval(QQuickItem *stage, const QString &property) const;
    // The interval drawn across span for the grid's interval: the interval itself when it
    // draws at most kMaxLabelledLines intervals, else its smallest multiple by 1, 2 or 5 times
    // a power of ten that does (a map zoomed out after its interval was set, or a document
    // that holds a finer one). The grid keeps its own value.
    static double drawnInterval(double interval, double span);
    // The span an interval property covers on stage: degrees of longitude or latitude for a
    // graticule, projected units for a kilometre grid; 0 for other grids.
    double intervalSpan(const ZMapStage *stage, bool xAxis) const;

    bool isValid() const { return true; }

    // The pen of the lines: lineColor, lineWidth (up to kMaxStyleSize), and strokeStyle: 0 to
    // 5 are Qt's pen styles, 7 to 10 dashes of 2 to 5 pen widths after a dot, others solid.
    QPen linePen() const;
    // The label font: labelFontFamily, labelFontSize truncated to whole points, light.
    QFont labelFont() const;
    // The label pen: labelColor, no brush.
    QPen labelPen() const;
    // The label height in stage units: labelFontSize up to kMaxStyleSize.
    double labelHeight() const;

    // The letters of index grid column n counted from 0: "A" to "Z", then "AA", "AB", ...;
    // empty below 0.
    static QString indexColumnLabel(int n);

    // Draws the border over the whole decoration, then the grid into gridRect (the map
    // content rectangle, in the coordinates of the stage's decoration).
    virtual void draw(QPainter *painter, ZMapStage *stage, const QRectF &gridRect);
    // As draw, with labels kept clear of reserved (stage units): the labels of other grids.
    void draw(QPainter *painter, ZMapStage *stage, const QRectF &gridRect,
              const QList<QRectF> &reserved);
    // Where the labels this grid draws on painter's device stand: the inks of a graticule's
    // labels; empty for other grids or without labels.
    QList<QRectF> labelAreas(QPainter *painter, ZMapStage *stage, const QRectF &gridRect);
    // The labels a kilometre grid draws inside rect (its grid rectangle) with fonts measured
    // on device: inside the sheet, none overlapping another or a reserved rectangle, nor
    // closer to it than a quarter of the label height. Empty for other grids or a stage that
    // is not projected in metres.
    QList<ZKilometerLabel> kilometerLabels(ZMapStage *stage, const QRectF &rect,
                                           QPaintDevice *device,
                                           const QList<QRectF> &reserved = {}) const;
    // The smaller font of a kilometre label's leading digits.
    QFont leadFont() const;

signals:
    void gridStyleChanged();

private:
    void drawKilometer(QPainter *painter, ZMapStage *stage, const QRectF &rect,
                       const QList<QRectF> &reserved);
    // The graticule's rectangle: gridRect narrowed by the left margin on both sides.
    static QRectF graticuleRect(const ZMapStage *stage, const QRectF &gridRect);
    // reserved: the label areas of the other grids, which the index labels keep clear of.
    void drawIndexGrid(QPainter *painter, ZMapStage *stage, const QRectF &rect,
                       const QList<QRectF> &reserved);

    QString m_lineColor = QStringLiteral("black");
    double m_lineWidth = 1.0;
    double m_xInterval = 10.0;
    double m_yInterval = 10.0;
    int m_strokeStyle = 1;
    double m_labelFontSize = 18.0;
    QString m_labelColor = QStringLiteral("black");
    QString m_labelFontFamily = QStringLiteral("Times New Roman");
    ZMapBorderBase *m_border = nullptr;
    QString m_gridType;
    bool m_showLine = true;
    bool m_showLabel = true;
};
