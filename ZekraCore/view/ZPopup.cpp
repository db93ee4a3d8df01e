#include "view/ZPopup.h"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QRect>

namespace {

// The popups on screen, in the order they were shown.
QList<ZPopup *> s_openPopups;
// The popup shown last while it waits for the activation it asks for when it is exposed.
QPointer<ZPopup> s_activating;
// The window that holds the popup grab. Guarded: any window may be destroyed at any time.
QPointer<QWindow> s_grabWindow;

void grab(QWindow *window, bool on)
{
    window->setKeyboardGrabEnabled(on);
    window->setMouseGrabEnabled(on);
}

} // namespace

ZPopup::ZPopup(QWindow *parent) : QQuickWindow()
{
    setFlags(Qt::Popup | Qt::NoDropShadowWindowHint);
    if (parent)
        setTransientParent(parent);
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                &ZPopup::applicationStateChanged);
}

ZPopup::~ZPopup()
{
    s_openPopups.removeAll(this);
    if (s_grabWindow == this) {
        // The window that held the grab before this popup gets it back, as on dismissal.
        QWindow *previous = m_previousGrabWindow.data();
        s_grabWindow = previous;
        if (previous && previous->isVisible())
            grab(previous, true);
    }
    // Hidden here, while this is still a popup, so the window below gets the activation back.
    if (isVisible())
        setVisible(false);
}

// Properties ---------------------------------------------------------------------------------

void ZPopup::setPopupContentItem(QQuickItem *item)
{
    if (!item)
        return;
    if (QQuickItem *old = m_popupContentItem.data())
        disconnect(old, nullptr, this, nullptr);
    item->setParentItem(contentItem());
    connect(item, &QQuickItem::widthChanged, this, &ZPopup::updateSize);
    connect(item, &QQuickItem::heightChanged, this, &ZPopup::updateSize);
    m_popupContentItem = item;
}

void ZPopup::setParentItem(QQuickItem *item)
{
    m_parentItem = item;
    if (!item)
        return;
    QQuickWindow *window = item->window();
    // An anchor inside the popup itself cannot make the popup its own transient parent.
    if (window != this)
        setTransientParent(window);
}

void ZPopup::setCanPassEvent(bool on)
{
    if (m_canPassEvent == on)
        return;
    m_canPassEvent = on;
    emit canPassEventChanged();
}

void ZPopup::setCanMoveEventOut(bool on)
{
    if (m_canMoveEventOut == on)
        return;
    m_canMoveEventOut = on;
    emit canMoveEventOutChanged();
}

QList<ZPopup *> ZPopup::openPopups()
{
    return s_openPopups;
}

QWindow *ZPopup::currentGrabWindow()
{
    return s_grabWindow.data();
}

// Opening and closing ------------------------------------------------------------------------

void ZPopup::show(int x, int y)
{
    QPointF point(x, y);
    QWindow *parentWindow = transientParent();
    auto *quickParent = qobject_cast<QQuickWindow *>(parentWindow);
    if (quickParent) {
        if (QQuickItem *anchor = m_parentItem.data())
            point = anchor->mapToItem(quickParent->contentItem(), point);
        if (quickParent->parent())
            point += quickParent->mapToGlobal(QPoint(0, 0));
        else
            point += quickParent->geometry().topLeft();
    }
    if (QQuickItem *content = m_popupContentItem.data()) {
        setGeometry(int(point.x()), int(point.y()), int(qMax(1.0, content->width())),
                    int(qMax(1.0, content->height())));
    } else {
        setPosition(int(point.x()), int(point.y()));
    }
    emit geometryChanged();

    if (!qobject_cast<ZPopup *>(parentWindow)) {
        // The button or menu pressed to open the popup must not keep receiving the drag.
        QQuickWindow *scene = quickParent;
        if (!scene && m_parentItem)
            scene = m_parentItem->window();
        if (scene) {
            if (QQuickItem *grabber = scene->mouseGrabberItem())
                grabber->ungrabMouse();
        }
    }

    // Showing an open popup again must not make it its own previous grab window.
    if (QWindow *current = s_grabWindow.data(); current && current != this) {
        m_previousGrabWindow = current;
        grab(current, false);
    }
    s_grabWindow = this;
    m_dismissed = false;
    s_activating = this;
    QQuickWindow::show();
    grab(this, true);
    if (!s_openPopups.contains(this))
        s_openPopups.append(this);
}

void ZPopup::dismissPopup()
{
    s_grabWindow = nullptr;
    if (QWindow *previous = m_previousGrabWindow.data()) {
        grab(previous, true);
        s_grabWindow = previous;
    }
    m_dismissed = true;
    QPointer<ZPopup> self(this);
    emit popupDismissed();
    // A receiver may have destroyed the popup; its destructor has left the set.
    if (!self)
        return;
    close();
    if (self)
        s_openPopups.removeAll(this);
}

void ZPopup::closeAllPopups()
{
    // Dismissing one popup may destroy others (their owners react to popupDismissed).
    QList<QPointer<ZPopup>> popups;
    for (ZPopup *popup : qAsConst(s_openPopups))
        popups.append(popup);
    for (const QPointer<ZPopup> &popup : qAsConst(popups)) {
        if (popup)
            popup->dismissPopup();
    }
    s_openPopups.clear();
}

void ZPopup::updateSize()
{
    QQuickItem *content = m_popupContentItem.data();
    if (!content)
        return;
    const QRectF children = content->childrenRect();
    // A window has at least one pixel each way, as show() gives it.
    resize(qMax(1, qRound(children.width())), qMax(1, qRound(children.height())));
    emit geometryChanged();
}

void ZPopup::applicationStateChanged(Qt::ApplicationState state)
{
    // Only an open popup is dismissed: a popup closed a moment ago (say by the press that
    // handed activation to the window below) must not report its dismissal twice.
    if (state == Qt::ApplicationActive || !s_openPopups.contains(this))
        return;
    if (s_activating && s_openPopups.contains(s_activating.data()))
        return;
    dismissPopup();
}

// Activation ---------------------------------------------------------------------------------

void ZPopup::exposeEvent(QExposeEvent *event)
{
    if (isExposed() && m_parentActive) {
        // Key input goes to the popup's items while it is shown.
        m_parentActive = false;
        requestActivate();
        if (QQuickItem *content = m_popupContentItem.data())
            content->forceActiveFocus(Qt::PopupFocusReason);
        // A grab taken before the window was mapped does not hold on X11: take it again now.
        if (s_grabWindow == this)
            grab(this, true);
    } else if (!isExposed() && !m_parentActive) {
        m_parentActive = true;
        if (QWindow *parent = transientParent())
            parent->requestActivate();
    }
    QQuickWindow::exposeEvent(event);
}

void ZPopup::focusInEvent(QFocusEvent *event)
{
    if (s_activating == this)
        s_activating = nullptr;
    QQuickWindow::focusInEvent(event);
}

void ZPopup::hideEvent(QHideEvent *event)
{
    if (s_activating == this)
        s_activating = nullptr;
    if (!m_parentActive) {
        if (QWindow *parent = transientParent()) {
            m_parentActive = true;
            parent->requestActivate();
        }
    }
    QQuickWindow::hideEvent(event);
}

// Mouse --------------------------------------------------------------------------------------

bool ZPopup::isInside(const QMouseEvent *event) const
{
    return QRect(0, 0, width(), height()).contains(event->pos());
}

void ZPopup::mousePressEvent(QMouseEvent *event)
{
    if (isInside(event))
        QQuickWindow::mousePressEvent(event);
    else
        passOn(event);
}

void ZPopup::mouseMoveEvent(QMouseEvent *event)
{
    m_moved = true;
    if (isInside(event) || !m_canMoveEventOut)
        QQuickWindow::mouseMoveEvent(event);
    else
        passOn(event);
}

void ZPopup::mouseReleaseEvent(QMouseEvent *event)
{
    QPointer<ZPopup> self(this);
    if (isInside(event)) {
        // Items react on release: the item under the pointer gets a press and then the
        // release. The release of the click that opened the popup (no move yet) is dropped.
        if (m_moved) {
            QMouseEvent press(QEvent::MouseButtonPress, event->localPos(), event->windowPos(),
                              event->screenPos(), event->button(),
                              event->buttons() | event->button(), event->modifiers());
            press.setTimestamp(event->timestamp());
            QQuickWindow::mousePressEvent(&press);
            if (self && !m_dismissed)
                QQuickWindow::mouseReleaseEvent(event);
        }
        if (self)
            m_moved = true;
    } else {
        passOn(event);
    }
    if (self)
        m_outsideClickAbsorbed = false;
}

void ZPopup::passOn(QMouseEvent *event)
{
    auto *outer = qobject_cast<ZPopup *>(transientParent());
    // Opened from a popup that did not hold the grab: events are only handed on.
    if (outer && outer != m_previousGrabWindow) {
        forwardToTransientParent(event);
        return;
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!(press || (release && m_moved)) || m_outsideClickAbsorbed) {
        forwardToTransientParent(event);
        return;
    }
    // This click closes the popup. An outer popup takes the rest of the same click (its
    // release) without closing too, and the click goes no further.
    bool forward = m_canPassEvent;
    if (outer) {
        forward = false;
        if (press)
            outer->m_outsideClickAbsorbed = true;
    }
    QPointer<ZPopup> self(this);
    dismissPopup();
    if (self && forward)
        forwardToTransientParent(event);
}

void ZPopup::forwardToTransientParent(const QMouseEvent *event)
{
    QWindow *target = transientParent();
    if (!target)
        return;
    const QPointF global = QPointF(mapToGlobal(QPoint(0, 0))) + event->localPos();
    const QPointF local = global - QPointF(target->mapToGlobal(QPoint(0, 0)));
    // Sent, not posted: not spontaneous, and handled before this returns.
    QMouseEvent copy(event->type(), local, local, global, event->button(), event->buttons(),
                     event->modifiers());
    copy.setTimestamp(event->timestamp());
    QCoreApplication::sendEvent(target, &copy);
}
