#pragma once

#include <QColor>
#include <QJsonObject>
#include <QUrl>

// The settings of a shape's pen brush, the brush that stamps a picture (source) along the
// outline in place of a plain stroke: kept by the shape and by its stored style, copied as
// one and handed to the stamping (zstyle::drawPenBrush). The meanings are those of the
// ZStyleShape properties of the same names. The defaults here are those of a stored style
// before it reads one; a new shape starts from forNewShape().
struct ZPenBrushSettings
{
    bool usePenBrush = false;
    QColor color;
    QUrl source;
    int span = 0;
    int brushSize = 0;
    int flow = 0;
    bool isTanDirection = false;
    int angle = 0;
    int sizeOffset = 0;
    int angleOffset = 0;
    int posOffset = 0;
    int flowOffset = 0;
    int hueOffset = 0;
    int satOffset = 0;
    int valueOffset = 0;

    // A new shape's: off, opaque black, stamps 50 apart, 10 wide, full flow, turned along the
    // path.
    static ZPenBrushSettings forNewShape()
    {
        ZPenBrushSettings settings;
        settings.color = QColor(0, 0, 0, 255);
        settings.span = 50;
        settings.brushSize = 10;
        settings.flow = 100;
        settings.isTanDirection = true;
        return settings;
    }

    // Writes the stamp settings into a saved style: "color" (a value string), "span",
    // "brushSize", "flow", "isTanDirection", "angle" and the offsets ("valOffset" for the value
    // offset). The switch ("usePenBrush") and the stamp image are written by the owner, each in
    // its own form.
    void writeStampKeys(QJsonObject &json) const;
    // Reads the keys writeStampKeys writes: the colour from its value string, the turn along
    // the path false when missing, and each whole number as wholeNumber makes it of its value
    // (the owner's rule for numbers that are missing, not whole or out of range).
    void readStampKeys(const QJsonObject &json, int (*wholeNumber)(const QJsonValue &value));
};
