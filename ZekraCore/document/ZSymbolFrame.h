#pragma once

#include "document/ZAbstractSymbolElement.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointF>
#include <QUrl>

// The frame of a symbol. It shows its source (the visual, or the top effect when the frame
// does not apply effects) placed at visualOffset with visualScale.
class ZEKRACORE_EXPORT ZSymbolFrame : public ZAbstractSymbolElement
{
    Q_OBJECT
    Q_PROPERTY(QPointF visualOffset READ visualOffset WRITE setVisualOffset NOTIFY visualPosChanged)
    Q_PROPERTY(double visualScale READ visualScale WRITE setVisualScale NOTIFY visualPosChanged)
    Q_PROPERTY(bool applyEffect READ applyEffect WRITE setApplyEffect NOTIFY applyEffectChanged)
    Q_PROPERTY(int frameType READ frameType WRITE setFrameType NOTIFY frameTypeChanged)
    Q_PROPERTY(double margins READ margins WRITE setMargins NOTIFY marginsChanged)
    Q_PROPERTY(bool isValidFrame READ isValidFrame WRITE setIsValidFrame NOTIFY validFrameChanged)

public:
    enum ZFrameType {
        FT_ShapeFrame = 0,
        FT_PhotoFrame = 1,
        FT_MaskFrame = 2,
        FT_RectangleFrame = 3,
        FT_UnKnown = 4
    };
    Q_ENUM(ZFrameType)

    Q_INVOKABLE explicit ZSymbolFrame(ZSymbol *symbol = nullptr);
    ~ZSymbolFrame() override;

    QPointF visualOffset() const { return m_visualOffset; }
    // Stores offset; moves a source that is elsewhere and then emits the source's bbxChanged
    // and visualPosChanged. Without a source only the stored value changes.
    void setVisualOffset(const QPointF &offset);
    double visualScale() const { return m_visualScale; }
    // The same for the scale of the source.
    void setVisualScale(double scale);

    // True: the effects apply on top of the framed visual; false: the frame lies on top of
    // the effects. A change rebuilds the symbol's display chain.
    bool applyEffect() const { return m_applyEffect; }
    void setApplyEffect(bool apply);

    // A ZFrameType; FT_UnKnown until the template sets it. Only the four known frame types
    // are taken.
    int frameType() const { return m_frameType; }
    void setFrameType(int type);

    double margins() const { return m_margins; }
    // Stores margins and emits marginsChanged on every call, then updates the source's box.
    void setMargins(double margins);

    bool isValidFrame() const { return m_isValidFrame; }
    void setIsValidFrame(bool valid);

    // Gives the current source scale 1 and position (0, 0); the stored offset and scale stay
    // for a later source.
    void resetVisualOffsetAndScale();

    // True when the image file of url is readable, not empty, and its centre pixel
    // (width / 2, height / 2) is opaque.
    Q_INVOKABLE bool isSolidImage(const QUrl &url) const;

    // A new frame from the same template.
    ZGrabObject *createCompatibleInstance() const override;
    // "FRAME".
    QString name() const override;
    // Adds "applyEffect", "marginsValue", "visualOffset" and "visualScale".
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void visualPosChanged();
    void applyEffectChanged();
    void frameTypeChanged();
    void marginsChanged();
    void validFrameChanged();

protected slots:
    // Gives a new source the stored scale and offset.
    void onSourceChanged();

private:
    QPointF m_visualOffset;
    double m_visualScale = 1.0;
    bool m_applyEffect = true;
    int m_frameType = FT_UnKnown;
    double m_margins = 0.0;
    bool m_isValidFrame = false;
};
