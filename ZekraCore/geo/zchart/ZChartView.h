#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class ZChartStyle;

// A painted item holding a table of numbers with named rows and columns and the display
// settings of a chart; an exchangeable style object paints it. QQuickItem already is a
// QQmlParserStatus, whose classBegin() and componentComplete() the view overrides.
class ZEKRACORE_EXPORT ZChartView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QVariantList data READ data WRITE setData NOTIFY dataChanged)
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY dataChanged)
    Q_PROPERTY(QVariantList cols READ cols WRITE setCols NOTIFY dataChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY dataChanged)
    Q_PROPERTY(int colCount READ colCount NOTIFY dataChanged)
    Q_PROPERTY(QVariantList dataPalette READ dataPalette WRITE setDataPalette NOTIFY settingChanged)
    Q_PROPERTY(QString fontName READ fontName WRITE setFontName NOTIFY settingChanged)
    Q_PROPERTY(
        double fontScaleFactor READ fontScaleFactor WRITE setFontScaleFactor NOTIFY settingChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY settingChanged)
    Q_PROPERTY(
        QPoint legendPosition READ legendPosition WRITE setLegendPosition NOTIFY settingChanged)
    Q_PROPERTY(LegendStyle legendStyle READ legendStyle WRITE setLegendStyle NOTIFY settingChanged)
    Q_PROPERTY(DataControlMode dataControlMode READ dataControlMode WRITE setDataControlMode NOTIFY
                   settingChanged)
    Q_PROPERTY(bool swapRowCol READ swapRowCol WRITE setSwapRowCol NOTIFY settingChanged)
    Q_PROPERTY(double dataControlFactor READ dataControlFactor WRITE setDataControlFactor NOTIFY
                   settingChanged)
    Q_PROPERTY(
        double explodeDistance READ explodeDistance WRITE setExplodeDistance NOTIFY settingChanged)
    Q_PROPERTY(double chartMargin READ chartMargin WRITE setChartMargin NOTIFY settingChanged)
    Q_PROPERTY(ZChartStyle *style READ style WRITE setStyleFromQml NOTIFY styleChanged)

public:
    enum LegendStyle : int { NoLegend = -1, DefaultHLegend = 0, DefaultVLegend = 1 };
    Q_ENUM(LegendStyle)
    enum DataControlMode : int { DataValue = 0, DataCount = 1 };
    Q_ENUM(DataControlMode)

    explicit ZChartView(QQuickItem *parent = nullptr);
    ~ZChartView() override;

    QVariantList data() const;
    void setData(const QVariantList &data);
    const QVector<double> &values() const { return m_data; }
    QVariantList rows() const;
    void setRows(const QVariantList &rows);
    const QStringList &rowNames() const { return m_rows; }
    QVariantList cols() const;
    void setCols(const QVariantList &cols);
    const QStringList &colNames() const { return m_cols; }
    int rowCount() const { return m_rows.size(); }
    int colCount() const { return m_cols.size(); }

    QVariantList dataPalette() const;
    void setDataPalette(const QVariantList &palette);
    const QVector<QColor> &palette() const { return m_palette; }
    QString fontName() const { return m_fontName; }
    void setFontName(const QString &name);
    double fontScaleFactor() const { return m_fontScaleFactor; }
    void setFontScaleFactor(double factor);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QPoint legendPosition() const { return m_legendPosition; }
    void setLegendPosition(const QPoint &pos);
    LegendStyle legendStyle() const { return m_legendStyle; }
    void setLegendStyle(LegendStyle style);
    DataControlMode dataControlMode() const { return m_dataControlMode; }
    void setDataControlMode(DataControlMode mode);
    bool swapRowCol() const { return m_swapRowCol; }
    void setSwapRowCol(bool swap);
    double dataControlFactor() const { return m_dataControlFactor; }
    void setDataControlFactor(double factor);
    double explodeDistance() const { return m_explodeDistance; }
    void setExplodeDistance(double distance);
    double chartMargin() const { return m_chartMargin; }
    void setChartMargin(double margin);

    ZChartStyle *style() const { return m_style; }
    // Attaches style and returns the previous one, which is detached and, with deleteOld,
    // deleted when nothing else (a QML tree) owns it.
    ZChartStyle *setStyle(ZChartStyle *style, bool deleteOld);
    void setStyleFromQml(ZChartStyle *style) { setStyle(style, false); }

    Q_INVOKABLE double getData(int row, int col) const;
    Q_INVOKABLE double getData(const QString &row, const QString &col) const;
    // Writes a value in place; emits nothing and schedules no repaint.
    Q_INVOKABLE void setData(const QString &row, const QString &col, double value);

    // Series names and category labels (rows and columns, swapped with swapRowCol), and the
    // values of series s over the categories (0 where the table is short).
    QStringList seriesNames() const;
    QStringList categoryNames() const;
    QVector<double> seriesValues(int series) const;

    void paint(QPainter *painter) override;
    // Sizes the picture the view paints into to the pixels it covers on the screen (at least
    // its own size, at most kMaxTextureSide on a side), so a zoomed page shows the chart sharp;
    // a view outside its window keeps its own size. The page view's zoom and pan and the view's
    // own size call it; painting keeps view coordinates.
    void updateTextureScale();
    // The largest side of the painted picture, in pixels.
    static constexpr int kMaxTextureSide = 4096;

    void classBegin() override;
    void componentComplete() override;

signals:
    void dataChanged();
    void settingChanged();
    void styleChanged();

protected:
    void hoverMoveEvent(QHoverEvent *event) override;
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QVector<double> m_data;
    QStringList m_rows;
    QStringList m_cols;
    QVector<QColor> m_palette;
    QString m_fontName;
    double m_fontScaleFactor = 1.0;
    QColor m_textColor;
    QPoint m_legendPosition;
    LegendStyle m_legendStyle = DefaultVLegend;
    DataControlMode m_dataControlMode = DataCount;
    bool m_swapRowCol = false;
    double m_dataControlFactor = 1.0;
    double m_explodeDistance = -1.0;
    double m_chartMargin = 5.0;
    ZChartStyle *m_style = nullptr;
    // The page view whose zoom the picture follows.
    QPointer<QObject> m_pageView;
};
