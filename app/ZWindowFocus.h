#pragma once

#include <QObject>
#include <QPointer>

class QQuickWindow;
class QWindow;

// Keeps the keyboard focus where the user's next key belongs. Without a window manager (and
// with some) a window that shows or a dialog that closes leaves the keyboard focus nowhere,
// so shortcuts would do nothing until the user clicks into a window. This object asks for the
// focus instead: for the main window when it shows, for a modal dialog when it shows, and,
// when a dialog or file dialog of the program hides, for the modal dialog still shown or else
// the main window. Menus and tool tips are left alone. A Qt Quick window that takes the focus
// straight from a popup of another window has its content focused too. It watches every window
// of the application from the moment it is created.
class ZWindowFocus : public QObject
{
    Q_OBJECT
public:
    explicit ZWindowFocus(QWindow *mainWindow, QObject *parent = nullptr);
    ~ZWindowFocus() override;

    // The window that should hold the keyboard focus now: the modal window shown last, else
    // the main window; null while the main window is hidden.
    QWindow *focusTarget() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activateLater();
    void restoreFocus();
    static void focusContent(QQuickWindow *window);

    QPointer<QWindow> m_mainWindow;
};
