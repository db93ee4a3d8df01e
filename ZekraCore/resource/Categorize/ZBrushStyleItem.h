#pragma once

#include "resource/Categorize/ZBrushSourceItem.h"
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
    double span() const { return m_span; }
    // A value that is not finite is ignored.
    void setSpan(double span);
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    int brushSize() const { return m_brushSize; }
    void setBrushSize(int value) { m_brushSize = value; }
    int flow() const { return m_flow; }
    void setFlow(int value) { m_flow = value; }
    int angle() const { return m_angle; }
    void setAngle(int value) { m_angle = value; }
    int sizeOffset() const { return m_sizeOffset; }
    void setSizeOffset(int value) { m_sizeOffset = value; }
    int flowOffset() const { return m_flowOffset; }
    void setFlowOffset(int value) { m_flowOffset = value; }
    int angleOffset() const { return m_angleOffset; }
    void setAngleOffset(int value) { m_angleOffset = value; }
    int posOffset() const { return m_posOffset; }
    void setPosOffset(int value) { m_posOffset = value; }
    int hueOffset() const { return m_hueOffset; }
    void setHueOffset(int value) { m_hueOffset = value; }
    int satOffset() const { return m_satOffset; }
    void setSatOffset(int value) { m_satOffset = value; }
    int valueOffset() const { return m_valueOffset; }
    void setValueOffset(int value) { m_valueOffset = value; }
    int mode() const { return m_mode; }
    void setMode(int value) { m_mode = value; }
    bool deepen() const { return m_deepen; }
    void setDeepen(bool deepen) { m_deepen = deepen; }

    // Deletes the icon and the source, each when it is a local file lying inside the folder
    // of the item's category. True.
    bool removeFiles() override;
    // Re-roots icon and source.
    void moveUrls(const QDir &from, const QDir &to) override;
    // Reads or writes the entry; file names are relative to dir. Always true.
    bool serialize(QJsonObject &json, bool read, const QDir &dir) override;

private:
    QUrl m_icon;
    double m_span = 0;
    QColor m_color;
    int m_brushSize = 0;
    int m_flow = 0;
    int m_angle = 0;
    int m_sizeOffset = 0;
    int m_flowOffset = 0;
    int m_angleOffset = 0;
    int m_posOffset = 0;
    int m_hueOffset = 0;
    int m_satOffset = 0;
    int m_valueOffset = 0;
    int m_mode = 0;
    bool m_deepen = false;
};
