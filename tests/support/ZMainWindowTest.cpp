/*
 * Drives the real QML main window from a test: creates it, waits until it can be used, opens and
 * closes its dialogs, and prepares a document for it. The dialog helpers poll the window's QML
 * state through evaluateInWindow() inside QTest::qWaitFor(), which keeps processing events so that
 * loading and animations go on meanwhile. Call createMainWindow() before the helpers that take a
 * window, and openNewDocument() before addSelectedMapSheet(), which needs a main stage. Each wait
 * has its own kWaitTimeout, so a helper with several waits can take longer than one.
 */
#include "ZMainWindowTest.h"
#include "ZAppShell.h"
#include "ZQuickItems.h"
#include "ZTestWaits.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

QQuickWindow *createMainWindow(QQmlEngine *engine)
{
    // The core's requests reach the window as in the program, which attaches its shell before
    // its window loads.
    ZAppShell::attach(engine);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qml/main.qml")));
    // create() gives null when the QML could not be loaded or compiled; errorString() then holds
    // the reasons. The later failure branches delete the object, so a null result leaves the
    // caller no window to free.
    QObject *object = component.create(engine->rootContext());
    if (!object) {
        qWarning().noquote() << "main window not created:" << component.errorString();
        return nullptr;
    }
    QQuickWindow *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qWarning() << "main.qml made no window";
        delete object;
        return nullptr;
    }
    if (!QTest::qWaitForWindowExposed(window, kWaitTimeout)) {
        qWarning() << "main window not exposed";
        delete window;
        return nullptr;
    }
    return window;
}

// The window is also the scope object, so its own properties resolve without a prefix. An invalid
// result converts to false, so inside a wait a failing script counts as "not yet" and prints its
// error at each poll.
QVariant evaluateInWindow(QQuickWindow *window, const QString &expression)
{
    QQmlExpression script(qmlContext(window), window, expression);
    const QVariant value = script.evaluate();
    if (script.hasError())
        qWarning() << script.error().toString();
    return value;
}

bool waitForStartupMask(QQuickWindow *window)
{
    // The mask is looked up once, so it must already exist at the call. It counts as gone once
    // narrower than one unit, not only at exactly 0.
    QQuickItem *mask = findItem(window->contentItem(), QStringLiteral("startupMask"));
    if (!mask) {
        qWarning() << "main window has no startupMask";
        return false;
    }
    if (!QTest::qWaitFor([mask] { return mask->width() < 1; }, kWaitTimeout)) {
        qWarning() << "startupMask still covers the main window";
        return false;
    }
    return true;
}

bool closeWelcomeDialog(QQuickWindow *window)
{
    // Calling close() on a null item would be a script error. With no dialog loaded this is
    // skipped, the wait below ends at once and the result is true.
    if (evaluateInWindow(window, QStringLiteral("welcomeDialog.item !== null")).toBool())
        evaluateInWindow(window, QStringLiteral("welcomeDialog.item.close()"));
    if (!QTest::qWaitFor(
            [window] {
                return evaluateInWindow(window, QStringLiteral("welcomeDialog.item === null"))
                    .toBool();
            },
            kWaitTimeout)) {
        qWarning() << "welcome dialog did not close";
        return false;
    }
    return true;
}

QQuickWindow *openWelcomeDialog(QQuickWindow *window)
{
    evaluateInWindow(window, QStringLiteral("welcomeDialog.open()"));
    if (!QTest::qWaitFor(
            [window] {
                // The null test comes first so that visible is not read from an item that is not
                // there yet. Exposure is awaited separately, as it needs the window object itself.
                return evaluateInWindow(
                           window,
                           QStringLiteral(
                               "welcomeDialog.item !== null && welcomeDialog.item.visible"))
                    .toBool();
            },
            kWaitTimeout))
        return nullptr;
    auto *welcome = qobject_cast<QQuickWindow *>(
        evaluateInWindow(window, QStringLiteral("welcomeDialog.item")).value<QObject *>());
    if (!welcome || !QTest::qWaitForWindowExposed(welcome, kWaitTimeout))
        return nullptr;
    return welcome;
}

bool addSelectedMapSheet(QQmlEngine *engine)
{
    QQmlComponent component(engine);
    component.setData("import Zekra 1.0\nZMapStage {}\n",
                      QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    // The cast gives null both when creation failed and when the object is no ZSymbolVisual.
    auto *sheet = qobject_cast<ZSymbolVisual *>(component.create());
    if (!sheet) {
        qWarning() << "no map sheet:" << component.errorString();
        return false;
    }
    sheet->setSize(QSizeF(160, 120));
    // Set by name, since the sheet is known here only as a ZSymbolVisual.
    sheet->setProperty("spatialReference",
                       QStringLiteral("GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS "
                                      "84\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
                                      "UNIT[\"degree\",0.0174532925199433]]"));
    // The rectangle starts at the north-west corner and its height is negative because latitude
    // falls downwards: -10 + 20 = 10 east, 10 - 15 = -5, so 5 south. 20 by 15 degrees has the 4:3
    // shape of the 160 by 120 sheet, 8 units to a degree both ways.
    sheet->setProperty("spatialPosition", QRectF(-10, 10, 20, -15));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(sheet, true);
    document().mainStage()->appendSymbol(symbol);
    designer().select(QList<ZSymbol *>({ symbol }), true);
    return true;
}

bool openNewDocument()
{
    if (!document().empty())
        document().close();
    // create() is reached only once the document reports itself empty, which gives a close that
    // needs the event loop time to finish. A document already empty passes at once.
    if (!QTest::qWaitFor([] { return document().empty(); }, kWaitTimeout)) {
        qWarning() << "open document did not close";
        return false;
    }
    if (!document().create()) {
        qWarning() << "new document not created";
        return false;
    }
    return true;
}

// The text of item is evaluated repeatedly, so it must be an expression without side effects.
// Unlike the helpers that print their reason, this one returns null silently.
QWindow *waitForDialogWindow(QQuickWindow *window, const QString &item)
{
    if (!QTest::qWaitFor(
            [&] { return evaluateInWindow(window, item + QStringLiteral(" !== null")).toBool(); },
            kWaitTimeout))
        return nullptr;
    QWindow *dialog = qobject_cast<QWindow *>(evaluateInWindow(window, item).value<QObject *>());
    if (!dialog || !QTest::qWaitForWindowExposed(dialog, kWaitTimeout))
        return nullptr;
    // Exposure comes before the end of a fade, so opacity is awaited as well; a dialog that does
    // not fade passes at once, as a window's opacity is 1 by default.
    if (!QTest::qWaitFor([dialog] { return dialog->opacity() >= 1.0; }, kWaitTimeout))
        return nullptr;
    return dialog;
}
