#pragma once

#include "document/ZHeldSymbolElements.h"
#include "document/ZSymbolVisual.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QRectF>
#include <QVariant>

class ZCanvas3D;
class ZSymbolEffectGroup;
class ZSymbolFrame;

// The visual of a symbol whose content is a three.js scene. It places a ZCanvas3D at its
// content rectangle, publishes the canvas and the three.js namespace, and re-emits the canvas's
// initializeGL, paintGL and resizeGL so that the template's QML draws the scene.
//
// The canvas draws only when a frame is asked for (see Canvas3D): besides what the canvas
// itself notices, every change of an attribute of the visual asks for one, so a template that
// applies its attributes to the scene in their change handlers is drawn anew, and a static
// scene costs nothing while it is shown.
//
// A visual loaded hidden takes the symbol's effect group and frame off while its canvas
// initialises and gives them back at the first painted frame. While it holds them, the
// symbol's save and clone still write them (visualHoldingElementsOf), and a visual destroyed
// while holding them gives them back to the symbol, or deletes them with it when the symbol is
// gone.
class ZEKRACORE_EXPORT Z3DVisual : public ZSymbolVisual
{
    Q_OBJECT
    Q_PROPERTY(QVariant canvas READ canvas)
    Q_PROPERTY(QVariant THREE READ three)
    Q_PROPERTY(QRectF contentRect READ contentRect NOTIFY contentRectChanged)

public:
    Q_INVOKABLE explicit Z3DVisual(ZSymbol *symbol = nullptr);
    ~Z3DVisual() override;

    // A 3D view.
    ZDefaultNames::Kind symbolKind() const override;

    // The canvas and the three.js namespace; empty variants before the canvas exists.
    QVariant canvas() const;
    QVariant three() const;
    QRectF contentRect() const { return m_contentRect; }
    // Normalised; moves and sizes the canvas to it, and makes it the box and the editor
    // rectangle. Emits contentRectChanged every time.
    Q_INVOKABLE void setContentRect(const QRectF &rect);

    ZCanvas3D *canvasItem() const;

    // 17: the centre, then 16 points of the inscribed ellipse clockwise from the right end.
    int getAnchorPointCount() const override;
    // (-1, -1) for an index out of range.
    QPointF getAnchorPointByIndex(int index) const override;
    bool onSerialize(QJsonObject &json, bool load) override;

    // The effect group and frame this visual took off its symbol and holds (null when none).
    ZSymbolEffectGroup *heldEffectGroup() const { return m_held.effectGroup(); }
    ZSymbolFrame *heldFrame() const { return m_held.frame(); }
    // The 3D visual holding elements taken off symbol, or null.
    static Z3DVisual *visualHoldingElementsOf(const ZSymbol *symbol);

public slots:
    // Asks the canvas for one frame (paintGL follows at the window's next frame); nothing
    // before the canvas exists.
    void requestRender();
    void onResetEditorRect(QRectF v, bool editing);
    void onInitializeGL();
    void onPaintGL();

signals:
    void initializeGL();
    void paintGL();
    void resizeGL();
    void contentRectChanged();

private:
    void giveBackElements();
    // Connects every change signal of the attribute object to requestRender.
    void watchAttributes();

    QPointer<ZCanvas3D> m_canvasItem;
    QRectF m_contentRect;
    bool m_stashPending = false;
    // The elements taken off the symbol between a load and the first paint.
    ZHeldSymbolElements m_held;
};
