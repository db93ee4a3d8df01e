/*
 * Drives a dialog from a test: waitForDialog() finds it by evaluating an expression in the main
 * window, then click() and type() act on items that child() looks up by name. Failures are
 * returned as nullptr or false.
 */
#include "ZDialogWindowTest.h"

#include "ZMainWindowTest.h"
#include "ZQuickItems.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace ZDialogWindowTest {

QQuickWindow *waitForDialog(QQuickWindow *mainWindow, const QString &expression, int timeout)
{
    // For "dlg" this evaluates "dlg !== null && dlg.visible", so a null dialog reads as false and
    // the polling goes on. The timeout covers this wait alone, not the exposure and fade waits
    // after it.
    const QString shown =
        expression + QStringLiteral(" !== null && ") + expression + QStringLiteral(".visible");
    if (!QTest::qWaitFor([&] { return evaluateInWindow(mainWindow, shown).toBool(); }, timeout))
        return nullptr;
    auto *dialog =
        qobject_cast<QQuickWindow *>(evaluateInWindow(mainWindow, expression).value<QObject *>());
    if (!dialog || !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    // The framed dialogs fade in.
    if (!QTest::qWaitFor([dialog] { return qFuzzyCompare(dialog->opacity(), 1.0); }, 2000))
        return nullptr;
    return dialog;
}

QQuickItem *child(QQuickWindow *dialog, const QString &name)
{
    if (!dialog)
        return nullptr;
    if (QQuickItem *item = findVisible(dialog->contentItem(), name))
        return item;
    // This fallback can return a hidden item, so click() checks visibility itself.
    return dialog->findChild<QQuickItem *>(name);
}

bool click(QQuickWindow *dialog, const QString &name)
{
    QQuickItem *item = child(dialog, name);
    if (!item || !item->isVisible())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

void typeText(QQuickWindow *dialog, const QString &text)
{
    // Keys are sent to the window, not to an item, so the text goes to whatever has focus; type()
    // clicks its item first.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, dialog, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

bool type(QQuickWindow *dialog, const QString &name, const QString &text)
{
    if (!click(dialog, name))
        return false;
    typeText(dialog, text);
    return true;
}

} // namespace ZDialogWindowTest
