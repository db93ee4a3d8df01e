#pragma once

#include "geo/zchart/ZRegionMap.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QVariantList>
#include <QVector>

// Shows a region-map file on its own, for example as a tile of a file picker: the regions
// filled from palette in name order over a chequerboard, inside a grey frame. QQuickItem
// already is a QQmlParserStatus, whose classBegin() and componentComplete() the preview
// overrides.
class ZEKRACORE_EXPORT ZMapChartPreview : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QVariantList palette READ palette WRITE setPalette NOTIFY paletteChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY strokeColorChanged)
    Q_PROPERTY(int strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    Q_PROPERTY(bool showName READ showName WRITE setShowName NOTIFY showNameChanged)

public:
    // Space kept free around the map, in pixels.
    static constexpr double kMargin = 20.0;

    explicit ZMapChartPreview(QQuickItem *parent = nullptr);
    ~ZMapChartPreview() override;

    // The local file of the region map.
    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QVariantList palette() const;
    void setPalette(const QVariantList &palette);
    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor &color);
    // Outline width in pixels; 0 or less draws no outline.
    int strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(int width);
    bool showName() const { return m_showName; }
    void setShowName(bool show);

    // The region map fitted into the item, as the paints read it.
    const ZRegionMap &regionMap();

    // Why the region-map file at url (a local file URL, as a map chart reads it) cannot be
    // used, as a sentence for the user; empty when it gives regions to draw. The picker asks
    // before it hands a file to a chart.
    Q_INVOKABLE QString regionMapProblem(const QUrl &url) const;

    void paint(QPainter *painter) override;
    void classBegin() override;
    void componentComplete() override;

signals:
    void sourceChanged();
    void paletteChanged();
    void strokeColorChanged();
    void strokeWidthChanged();
    void showNameChanged();

private:
    QUrl m_source;
    QVector<QColor> m_palette;
    QColor m_strokeColor = Qt::black;
    int m_strokeWidth = 1;
    bool m_showName = false;
    ZRegionMapCache m_regions;
};
