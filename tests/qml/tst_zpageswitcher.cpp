// The page switcher base of module "Zekra": the built-in switcher of the core's resources and
// a template's switcher load with it, and a switch that starts is reported finished.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QSignalSpy>

class TestZPageSwitcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    void builtInSwitcherFinishesAtOnce()
    {
        QQmlComponent component(m_core.engine(),
                                QUrl(QStringLiteral("qrc:/qml/DefaultPageSwitcher.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QScopedPointer<QObject> switcher(component.create());
        QVERIFY(switcher);
        QSignalSpy finished(switcher.data(), SIGNAL(switchFinished()));
        QVERIFY(QMetaObject::invokeMethod(switcher.data(), "startSwitch"));
        QCOMPARE(finished.count(), 1);
    }

    // A template's switcher runs its own transition and finishes when it calls finishSwitch().
    void templateSwitcherFinishesWhenItSays()
    {
        QScopedPointer<QObject> switcher(m_core.createQml("import QtQuick 2.5\nimport Zekra 1.0\n"
                                                          "ZPageSwitcher {\n"
                                                          "    property int started: 0\n"
                                                          "    onStartSwitch: started++\n"
                                                          "}\n"));
        QVERIFY(switcher);
        QSignalSpy finished(switcher.data(), SIGNAL(switchFinished()));
        QVERIFY(QMetaObject::invokeMethod(switcher.data(), "startSwitch"));
        QCOMPARE(switcher->property("started").toInt(), 1);
        QCOMPARE(finished.count(), 0);
        QVERIFY(QMetaObject::invokeMethod(switcher.data(), "finishSwitch"));
        QCOMPARE(finished.count(), 1);
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZPageSwitcher)
#include "tst_zpageswitcher.moc"
