#pragma once

#include "document/ZSymbol.h"
#include "document/ZTool.h"

#include <QImage>
#include <QMap>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVector2D>

class QTimerEvent;

// The touch selection tool of the mobile build; QML singleton "Selector" in mobile mode.
//
// One finger selects a symbol and drags the selection, or pans the page when it lands on
// empty space; two fingers pinch-zoom and pan the page; a finger on the control image at the
// bottom-right corner of the single selected symbol scales and turns it about its centre; for
// a single selected text symbol a finger on the triangle at the middle of its right (or long
// bottom) edge resizes the text box through the text visual's own QML. Symbols change
// directly while the fingers move; every release turns the gesture so far into one undo step.
//
// The touches come from a MultiPointTouchArea ("qrc:/qml/MobileSelectorTouchHandler.qml")
// that the tool creates as its child item while it is installed; its touch coordinates are
// view coordinates. Lengths of handles and drawings are multiplied by uiScale().
//
// Symbols kept between touches are held through QPointer: one deleted meanwhile is skipped.
class ZEKRACORE_EXPORT ZMobileSelector : public ZTool
{
    Q_OBJECT

public:
    // One touch as the touch area reports it.
    struct TouchPoint
    {
        int id = -1;
        bool pressed = false;
        double sceneX = 0;
        double sceneY = 0;
        double startX = 0;
        double startY = 0;
        double previousX = 0;
        double previousY = 0;
        double x = 0;
        double y = 0;
        double pressure = 0;
        QRectF area;
        QVector2D velocity;
    };

    explicit ZMobileSelector(QQuickItem *parent = nullptr);
    // Destroys the touch handler when it still exists.
    ~ZMobileSelector() override;

    // The scale of the mobile user interface (zekraUiScale()).
    static double uiScale();
    // Reads the thirteen touch-point properties of the object point holds; false unless it
    // holds a non-null QObject.
    static bool toTouchPoint(const QVariant &point, TouchPoint &touchPoint);

    // The first touch id (in id order) that holds symbol, or -1.
    int getTouchPointIdByPressedSymbol(ZSymbol *symbol) const;
    // The touch area while the tool is installed, else null.
    QObject *touchHandler() const { return m_touchHandler.data(); }

    // The symbol whose picture or text the editing calls below replace. The tool picks none,
    // so it stays null and those calls change nothing.
    ZSymbol *editTarget() const { return m_editTarget.data(); }

    void paint(QPainter *painter) override;
    void onInstall(ZExplorer *view) override;
    void onUninstall(ZExplorer *view) override;

public slots:
    // Repaints the whole overlay.
    void onSelectionChanged();

public:
    // Each element of pts is a QML TouchPoint (or any object with its properties); elements
    // that are not objects are skipped.
    Q_INVOKABLE void touchPointsCanceled(const QVariantList &pts);
    Q_INVOKABLE void touchPointsPressed(const QVariantList &pts);
    Q_INVOKABLE void touchPointsReleased(const QVariantList &pts);
    Q_INVOKABLE void touchPointsTouchUpdated(const QVariantList &pts);
    Q_INVOKABLE void touchPointsUpdated(const QVariantList &pts);
    // Lets the user pick a picture ("photo" library or "camera") for the edit target when it
    // is an image symbol; the pick becomes one undo step.
    Q_INVOKABLE void imageFromSelectSet(const QString &type);
    // Gives the edit target, when it is a text symbol, the text as one undo step.
    Q_INVOKABLE void textEditFinished(const QString &text);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // A symbol as it was when the current gesture first changed it.
    struct StartState
    {
        QPointer<ZSymbol> symbol;
        QRectF editorRect;
        QPointF position;
        double rotationZ = 0;
        // The visual's whole state before the gesture first scaled it, which the commit puts
        // back exactly (scaling back by the rectangle rounds, and does not undo an uneven
        // scale of a group with a turned symbol in it).
        ZSymbolVisualState visual;
        bool visualKept = false;
    };
    // A text symbol's text box as it was when the current gesture first resized it.
    struct TextStartBox
    {
        QPointer<ZSymbol> symbol;
        QRectF box;
    };

    void onLongTouch(const TouchPoint &point);
    void onImageUrl(int, const QUrl &url);

    // Moves symbol by d (view pixels) and turns it to its start rotation plus rotation.
    void translateSymbol(ZSymbol *symbol, const QPointF &d, double rotation);
    // Scales symbol about its centre by the finger at p on the control image, and turns it so
    // that its bottom-right corner points at the finger.
    void dragControlHandle(ZSymbol *symbol, const QPointF &p);
    // Hands the text symbol's visual the press point and p to resize its text box.
    void dragTextHandle(ZSymbol *symbol, const QPointF &p);
    void recordStartState(ZSymbol *symbol);
    // Turns the changes of the gesture into one undo step and forgets the start values.
    void commitTransforms();
    // Drops what is kept of symbols deleted since the last call.
    void forgetDeletedSymbols();
    void stopLongPressTimer();

    QPointer<QObject> m_touchHandler;
    QMap<int, TouchPoint> m_pressedPoints;
    QMap<int, QPointer<ZSymbol>> m_pressedSymbols;
    QMap<int, QPointer<ZSymbol>> m_deselectCandidates;
    QMap<ZSymbol *, StartState> m_startStates;
    QMap<ZSymbol *, TextStartBox> m_textStartBoxes;
    int m_longPressTimer = -1;
    QPointer<ZSymbol> m_editTarget;
    int m_controlTouch = -1;
    QImage m_controlImage;
    int m_textTouch = -1;
    bool m_rightEdge = false;
    QPointF m_textPressPoint;
    // Follows the designer's selection of symbols while installed (onSelectionChanged).
    QMetaObject::Connection m_selectionWatch;
};
