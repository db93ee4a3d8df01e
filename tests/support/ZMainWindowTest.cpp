#include "ZMainWindowTest.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QTest>

QQuickWindow *createMainWindow(QQmlEngine *engine)
{
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qml/main.qml")));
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
    if (!QTest::qWaitForWindowExposed(window)) {
        qWarning() << "main window not exposed";
        delete window;
        return nullptr;
    }
    return window;
}

QVariant evaluateInWindow(QQuickWindow *window, const QString &expression)
{
    QQmlExpression script(qmlContext(window), window, expression);
    const QVariant value = script.evaluate();
    if (script.hasError())
        qWarning() << script.error().toString();
    return value;
}
