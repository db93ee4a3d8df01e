#pragma once

#include "view/ZSmartShapeCreator.h"

// The cut-out tool (QML singleton "SmartMattingPixel", tool name "SmartShapeCreator"): the
// gestures of the smart shape tool, but the result is the foreground pixels themselves,
// cropped to their box, written as a transparent PNG into the temporary folder and dropped
// on the page as an image symbol centred on the box.
class ZEKRACORE_EXPORT ZSmartMattingPixel : public ZSmartShapeCreator
{
    Q_OBJECT
public:
    explicit ZSmartMattingPixel(QQuickItem *parent = nullptr);
    ~ZSmartMattingPixel() override;

protected slots:
    // Grabs the screen, cuts the foreground out and drops it as an image symbol. Nothing is
    // added when the grab or grab-cut fails, no pixel is opaque or the picture cannot be
    // written.
    void process() override;
};
