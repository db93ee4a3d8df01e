#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/ZShape.h"

#include <QBrush>
#include <QPen>

// The shape visual with a paint style: a fill brush for the area inside the outline and a
// pen for the outline, whose own brush paints the stroke.
//
// A new style: pen solid, black, width 1.5, flat cap, miter join; fill solid (128, 200, 200).
class ZEKRACORE_EXPORT ZStyleShape : public ZShape
{
    Q_OBJECT

public:
    // collectStyle: later style changes are reported to the resource library's collection of
    // used styles (shapes made by the user); off for internal shapes such as the creation
    // tools' default style.
    explicit ZStyleShape(bool collectStyle = true, ZSymbol *symbol = nullptr);
    ~ZStyleShape() override;

    bool collectStyle() const { return m_collectStyle; }

    QPen pen() const { return m_pen; }
    // Emits strokeChanged.
    void setPen(const QPen &pen);
    QBrush brush() const { return m_brush; }
    // Emits fillChanged.
    void setBrush(const QBrush &brush);
    // The pen's brush takes the style (a Qt::BrushStyle value), keeping its colour; a value
    // outside Qt::BrushStyle leaves the brush as it is. Emits strokeChanged every time.
    void setPenFillStyle(int style);

signals:
    void strokeChanged();
    void fillChanged();

private:
    bool m_collectStyle;
    QPen m_pen;
    QBrush m_brush;
};
