#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

// A frameless top-level window for the interface's menus and bubbles. It opens at a point of
// an anchor item, takes the mouse and keyboard grab, closes when the user presses outside it
// or the application stops being active, and passes outside mouse events on to the window
// below it (its transient parent). A popup opened from a popup closes alone on a press outside
// it and hands the grab back to the outer one. Inside the popup, items react on release: the
// item under the pointer gets a press and a release when the button comes up, and the release
// of the click that opened the popup is swallowed.
//
// All open popups form one process-wide set that closeAllPopups() closes at once. The window
// that held the grab before a popup opened is kept as a guarded reference: either window may
// be destroyed while the other is open.
class ZEKRACORE_EXPORT ZPopup : public QQuickWindow
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *popupContentItem READ popupContentItem WRITE setPopupContentItem)
    Q_PROPERTY(QQuickItem *parentItem READ parentItem WRITE setParentItem)
    Q_PROPERTY(bool canPassEvent READ canPassEvent WRITE setCanPassEvent NOTIFY canPassEventChanged)
    Q_PROPERTY(bool canMoveEventOut READ canMoveEventOut WRITE setCanMoveEventOut NOTIFY
                   canMoveEventOutChanged)

public:
    // parent, when given, becomes the transient parent.
    explicit ZPopup(QWindow *parent = nullptr);
    // Leaves the set of open popups; when it held the grab, the grab goes back to the window
    // that held it before (if that still exists). Emits nothing.
    ~ZPopup() override;

    QQuickItem *popupContentItem() const { return m_popupContentItem; }
    // The item shown in the popup: it moves into the popup's content item and the popup
    // follows its size changes. Null is ignored; an item set before stays where it is.
    void setPopupContentItem(QQuickItem *item);

    QQuickItem *parentItem() const { return m_parentItem; }
    // The anchor item (not owned) in whose coordinates show() takes its point; its window
    // becomes the popup's transient parent.
    virtual void setParentItem(QQuickItem *item);

    // An outside press that closes the popup also reaches the window below. True at first.
    bool canPassEvent() const { return m_canPassEvent; }
    void setCanPassEvent(bool on);
    // Mouse moves outside the popup reach the window below. True at first.
    bool canMoveEventOut() const { return m_canMoveEventOut; }
    void setCanMoveEventOut(bool on);

    // The window that held the grab when this popup was shown (null when none, or gone).
    QWindow *previousGrabWindow() const { return m_previousGrabWindow; }

    // Dismisses every open popup as dismissPopup() does, then empties the set.
    static void closeAllPopups();
    // The open popups, in the order they were shown.
    static QList<ZPopup *> openPopups();
    // The window that holds the popup grab: the innermost open popup, the window that got the
    // grab back from a dismissed one, or null.
    static QWindow *currentGrabWindow();

public slots:
    // Opens the popup at (x, y) of the anchor item (of the transient parent window without
    // anchor; a screen point without a Qt Quick transient parent), sized to its content item
    // (at least 1 x 1), takes the grab from the window that holds it and joins the set.
    virtual void show(int x, int y);
    void show(int x) { show(x, 0); }
    void show() { show(0, 0); }
    // Hands the grab back to the previous grab window, emits popupDismissed, closes the
    // window and leaves the set. Also on a popup that is not open.
    void dismissPopup();

signals:
    void popupDismissed();
    void geometryChanged();
    void canPassEventChanged();
    void canMoveEventOutChanged();

protected slots:
    // Takes the size of the content item's children (in whole pixels) and keeps the position.
    void updateSize();
    // The application stopped being active: the popup is dismissed. Not while a popup that
    // asked for the activation has not received it yet: on X11 the window that had the focus
    // loses it before the popup gains it, and Qt reports the application inactive when the
    // popup's focus comes late (a busy machine), so menus closed by themselves as they opened.
    // A press elsewhere meanwhile still reaches the popup's grab and dismisses it.
    void applicationStateChanged(Qt::ApplicationState state);

protected:
    void exposeEvent(QExposeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool isInside(const QMouseEvent *event) const;
    // An event outside the popup: may close it, and reaches the transient parent as the
    // close test and canPassEvent say.
    void passOn(QMouseEvent *event);
    // Sends a copy of event at the same screen point to the transient parent window.
    void forwardToTransientParent(const QMouseEvent *event);

    QPointer<QQuickItem> m_parentItem;
    QPointer<QQuickItem> m_popupContentItem;
    bool m_moved = false;
    bool m_parentActive = true;
    bool m_canPassEvent = true;
    bool m_canMoveEventOut = true;
    QPointer<QWindow> m_previousGrabWindow;
    bool m_outsideClickAbsorbed = false;
    bool m_dismissed = false;
};
