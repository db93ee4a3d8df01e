#include "ZWindowFocus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QWindow>

namespace {
// Windows that take part: the program's own top-level windows, dialogs and splash screens.
// Menus, tool tips and the like take no focus of their own.
bool isFocusWindow(const QWindow *window)
{
    if (!window->isTopLevel())
        return false;
    switch (window->type()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}
} // namespace

ZWindowFocus::ZWindowFocus(QWindow *mainWindow, QObject *parent)
    : QObject(parent), m_mainWindow(mainWindow)
{
    QCoreApplication::instance()->installEventFilter(this);
    if (m_mainWindow && m_mainWindow->isVisible())
        activateLater();
}

ZWindowFocus::~ZWindowFocus()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QWindow *ZWindowFocus::focusTarget() const
{
    if (!m_mainWindow || !m_mainWindow->isVisible())
        return nullptr;
    QWindow *modal = QGuiApplication::modalWindow();
    if (modal && modal->isVisible())
        return modal;
    return m_mainWindow;
}

bool ZWindowFocus::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn && watched->isWindowType()) {
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
            focusContent(qobject_cast<QQuickWindow *>(watched));
        return false;
    }
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWindowType())
        return false;
    auto *window = static_cast<QWindow *>(watched);
    if (!isFocusWindow(window))
        return false;
    if (type == QEvent::Show) {
        if (window == m_mainWindow || window->modality() != Qt::NonModal)
            activateLater();
    } else if (window != m_mainWindow) {
        // The window is still on its way out: decide once it is gone.
        QTimer::singleShot(0, this, &ZWindowFocus::restoreFocus);
    }
    return false;
}

void ZWindowFocus::activateLater()
{
    // Asked once the show has finished, for the window that is the target then (a modal
    // dialog shown right after the main window takes precedence); a window not mapped yet
    // takes the focus as it maps.
    QTimer::singleShot(0, this, [this]() {
        if (QWindow *target = focusTarget())
            target->requestActivate();
    });
}

void ZWindowFocus::restoreFocus()
{
    QWindow *target = focusTarget();
    if (!target)
        return;
    // Another shown window of the program that holds the focus keeps it.
    QWindow *focused = QGuiApplication::focusWindow();
    if (focused == target || (focused && focused->isVisible() && isFocusWindow(focused)))
        return;
    target->requestActivate();
}

void ZWindowFocus::focusContent(QQuickWindow *window)
{
    // Qt Quick takes a focus that comes from a popup for the return of its own focus and
    // leaves its items as they are: right for a window whose menu closed, wrong for a window
    // that takes the focus from a popup of another window (a file dialog's completion list
    // that went with its dialog). Such a window's content has no focus, so its focused item
    // would never see a key. Giving the content the focus, before the window handles the
    // event, restores the window's own focused item; a window that kept its focus is left
    // alone.
    if (!window || !window->contentItem() || window->contentItem()->hasFocus())
        return;
    window->contentItem()->setFocus(true);
}
