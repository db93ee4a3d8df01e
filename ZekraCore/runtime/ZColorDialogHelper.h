#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QQuickItem>
#include <QVariantList>

class ZPopup;

// Non-visual state of the colour dialogs: the current colour of each dialog, and the used
// colours, the palette and a little UI state that all dialogs share (every helper object reads
// and writes the same class-wide data, but only the object a change is made on signals it).
// Also runs the eyedropper that picks a colour anywhere on the screen. QML type
// "ZColorDialogHelper"; one shared instance is reached through ZEngine::colorDialogHelper().
class ZEKRACORE_EXPORT ZColorDialogHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QColor currentColor READ currentColor WRITE setCurrentColor NOTIFY currentColorChanged)
    Q_PROPERTY(double currentHue READ currentHue NOTIFY currentColorChanged)
    Q_PROPERTY(double currentSaturation READ currentSaturation NOTIFY currentColorChanged)
    Q_PROPERTY(double currentLightness READ currentLightness NOTIFY currentColorChanged)
    Q_PROPERTY(QVariantList usedColor READ usedColor NOTIFY usedColorChanged)
    Q_PROPERTY(QVariantList defaultColors READ defaultColors NOTIFY defaultColorChanged)
    Q_PROPERTY(int tag READ tag WRITE setTag NOTIFY tagChanged)
    Q_PROPERTY(
        double gridContentY READ gridContentY WRITE setGridContentY NOTIFY gridContentYChanged)

public:
    // The most used colours that are kept.
    static const int kMaxUsedColors = 9;

    // Has no parent. The first helper made in the process fills the palette with the default
    // colours; every helper becomes the current instance when made.
    ZColorDialogHelper();
    // Clears the current instance, whichever helper it names.
    ~ZColorDialogHelper() override;

    // The most recently made helper, or null once any helper was destroyed after it.
    static ZColorDialogHelper *currentInstance();
    // The 72 colours of the default palette, in palette order.
    static QList<QColor> builtInDefaultColors();

    QColor currentColor() const { return m_currentColor; }
    void setCurrentColor(const QColor &color);
    // HSV hue, HSV saturation and HSL lightness of the current colour, each in [0, 1]; the hue
    // of a colour without hue reads 0.
    double currentHue() const;
    double currentSaturation() const;
    double currentLightness() const;

    QVariantList usedColor() const;
    QVariantList defaultColors() const;

    int tag() const;
    void setTag(int tag);
    double gridContentY() const;
    void setGridContentY(double y);

    // Puts clr at the front of the used colours (moving it there when present) and keeps at
    // most kMaxUsedColors.
    Q_INVOKABLE void appendUsedColor(const QColor &clr);
    // Appends clr to the palette unless an equal colour is there; returns its index either way.
    Q_INVOKABLE int addDefaultColor(const QColor &clr);
    // Removes the first equal colour from the palette, if there is one.
    Q_INVOKABLE void removeDefaultColor(const QColor &clr);
    // Restores the 72 default colours.
    Q_INVOKABLE void resetDefaultColor();
    // Empties the palette.
    Q_INVOKABLE void clearDefaultColor();

    // The eyedropper: lets the user pick a colour on the screen and returns it, or the current
    // colour when cancelled. Nothing of the helper changes. When popColorDlg is given, its
    // mouse and keyboard grabs (taken away by the full-screen dialog) are restored.
    Q_INVOKABLE QColor grabColor(ZPopup *popColorDlg);
    Q_INVOKABLE QColor grabColor();

    // Remembers one window position, for windowLoader, replacing the previous one.
    Q_INVOKABLE void setWindowPosition(QQuickItem *windowLoader, const QPointF &pos);
    // True when windowLoader is the remembered item.
    Q_INVOKABLE bool hasWindowPosition(QQuickItem *windowLoader) const;
    // The remembered position when windowLoader is the remembered item, else (0, 0).
    Q_INVOKABLE QPointF getWindowPosition(QQuickItem *windowLoader) const;

signals:
    void currentColorChanged();
    void usedColorChanged();
    void defaultColorChanged();
    void tagChanged();
    void gridContentYChanged();

private:
    QColor m_currentColor;
};

// Records a colour chosen outside the colour dialogs as used: a transparent or invalid colour,
// or one already among the used colours, is ignored. The current helper (if any) signals the
// change.
ZEKRACORE_EXPORT void recordUsedColor(const QColor &color);

// A random opaque colour.
ZEKRACORE_EXPORT QColor randomColor();
