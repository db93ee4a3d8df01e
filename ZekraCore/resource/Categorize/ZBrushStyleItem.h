#pragma once

#include "resource/Categorize/ZBrushSourceItem.h"
#include "resource/ZPaintingTools.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QString>
#include <QUrl>

// A saved brush of the raster canvas with its stroke settings, an entry of a "BrushStyleItem"
// category index with its pictures in the category folder: "guid", "icon" (a sample stroke),
// "source" (the brush image), "span", "color" (a colour value string), the integer settings
// "brushSize", "flow", "angle", "sizeOffset", "flowOffset", "angleOffset", "posOffset",
// "hueOffset", "satOffset", "valueOffset" and "mode", and "deepen". Brushes have no name and
// are not marked visible. Views follow the item through itemChanged.
class ZEKRACORE_EXPORT ZBrushStyleItem : public ZBrushSourceItem
{
    Q_OBJECT

public:
    explicit ZBrushStyleItem(QObject *parent = nullptr);
    ~ZBrushStyleItem() override;

    QUrl icon() const override { return m_icon; }
    // Emits itemChanged.
    void setIcon(const QUrl &icon);

    // The settings change silently.
    // Takes every setting of brush, its source included (the collected brush); a span that is
    // not finite leaves the span as it is.
    void setBrush(const ZPaintingBrush &brush);

    double span() const { return m_brush.span; }
    // A value that is not finite is ignored.
    void setSpan(double span);
    QColor color() const { return m_brush.color; }
    void setColor(const QColor &color) { m_brush.color = color; }
    int brushSize() const { return m_brush.brushSize; }
    void setBrushSize(int value) { m_brush.brushSize = value; }
    int flow() const { return m_brush.flow; }
    void setFlow(int value) { m_brush.flow = value; }
    int angle() const { return m_brush.angle; }
    void setAngle(int value) { m_brush.angle = value; }
    int sizeOffset() const { return m_brush.sizeOffset; }
    void setSizeOffset(int value) { m_brush.sizeOffset = value; }
    int flowOffset() const { return m_brush.flowOffset; }
    void setFlowOffset(int value) { m_brush.flowOffset = value; }
    int angleOffset() const { return m_brush.angleOffset; }
    void setAngleOffset(int value) { m_brush.angleOffset = value; }
    int posOffset() const { return m_brush.posOffset; }
    void setPosOffset(int value) { m_brush.posOffset = value; }
    int hueOffset() const { return m_brush.hueOffset; }
    void setHueOffset(int value) { m_brush.hueOffset = value; }
    int satOffset() const { return m_brush.satOffset; }
    void setSatOffset(int value) { m_brush.satOffset = value; }
    int valueOffset() const { return m_brush.valueOffset; }
    void setValueOffset(int value) { m_brush.valueOffset = value; }
    int mode() const { return m_brush.mode; }
    void setMode(int value) { m_brush.mode = value; }
    bool deepen() const { return m_brush.deepen; }
    void setDeepen(bool deepen) { m_brush.deepen = deepen; }

    // Deletes the icon and the source, each when it is a local file lying inside the folder
    // of the item's category. True.
    bool removeFiles() override;
    // Re-roots icon and source.
    void moveUrls(const QDir &from, const QDir &to) override;
    // Reads or writes the entry; file names are relative to dir. Always true.
    bool serialize(QJsonObject &json, bool read, const QDir &dir) override;

private:
    QUrl m_icon;
    // The brush's settings as the canvas editor's brush had them when it was collected. The
    // brush image is the item's source (the base's); the record's own source stays empty.
    ZPaintingBrush m_brush;
};
