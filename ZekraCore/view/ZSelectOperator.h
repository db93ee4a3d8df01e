#pragma once

#include "document/ZTool.h"

#include <QList>
#include <QPointer>
#include <QRectF>

class QHoverEvent;
class QKeyEvent;
class QMouseEvent;
class ZSymbol;

// A pick-and-apply tool that exists twice. The format brush (mode 0, QML singleton
// "FormatBrush", reached through formatBrush()) copies the formats of the selected symbol
// when it is installed and pastes them onto each symbol the user then picks; the symbol
// outline (mode 1, "SymbolOutline", reached through symbol2Shape()) turns a picked symbol into
// a traced path shape. A press picks the symbol under the pointer, a drag follows the pointer,
// and with Ctrl held a rectangle picks every symbol it meets; the release applies the
// operation. A release with nothing picked hands over to the selector. The picked symbols show
// with dashed grey outlines.
class ZEKRACORE_EXPORT ZSelectOperator : public ZTool
{
    Q_OBJECT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged DESIGNABLE true)
public:
    enum Mode {
        // Pastes the formats copied at install onto each pick.
        FormatBrush = 0,
        // Traces the first pick into a path shape.
        SymbolOutline = 1
    };
    Q_ENUM(Mode)

    // Named "ZSelectOperator", with its overlay, all mouse buttons and hover events.
    explicit ZSelectOperator(QQuickItem *parent = nullptr);
    ~ZSelectOperator() override;

    int mode() const { return m_mode; }
    // Stores a different value and emits modeChanged(); an equal one changes nothing.
    void setMode(int mode);

    // The dashed outlines of the picked symbols, grown by 2 view pixels, and the pick
    // rectangle. Runs on the render thread while the GUI thread waits.
    void paint(QPainter *painter) override;
    // ZTool's install, the mode's cursor, and the formats of the single selected symbol onto
    // the clipboard (the clipboard keeps what it had when they cannot be copied).
    void onInstall(ZExplorer *view) override;
    // Forgets the gesture, shows the normal cursor and runs ZTool's uninstall.
    void onUninstall(ZExplorer *view) override;

signals:
    void modeChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Nothing: the cursor stays the mode's.
    void hoverMoveEvent(QHoverEvent *event) override;
    // Ctrl turns picking by rectangle on while it is held.
    void keyPressEvent(QKeyEvent *event) override;
    // Ctrl's release turns rectangle picking off; the release of Space ends page moving.
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // The cursor of the mode: the brush or the symbol picker.
    void showModeCursor();
    // Empties the picks and puts the pick rectangle back to (-1, -1, 0, 0).
    void resetGesture();
    // The picked symbols that still exist, in pick order.
    QList<ZSymbol *> pickedSymbols() const;

    int m_mode = FormatBrush;
    // The symbols the current gesture has picked. Held weakly: a symbol deleted during the
    // gesture drops out.
    QList<QPointer<ZSymbol>> m_picked;
    // Its top-left is the press position; its size follows the pointer while Ctrl is held.
    QRectF m_pickRect;
    bool m_ctrlHeld = false;
};
