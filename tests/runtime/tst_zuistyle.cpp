// The interface style's clamped and notifying setters, and the tooltip's guards.
#include "ZekraTestMain.h"

#include "runtime/ZToolTip.h"
#include "runtime/ZUIStyle.h"
#include "view/ZExplorerReferece.h"

#include <QQuickItem>

class TestZUIStyle : public QObject
{
    Q_OBJECT

private slots:
    void initialValues()
    {
        ZUIStyle style;
        QCOMPARE(style.backgroundColor(), QColor(231, 231, 231));
        QCOMPARE(style.referenceLineColor(), QColor(60, 254, 255));
        QCOMPARE(style.basicFontSize(), 14);
        QCOMPARE(style.dockWidth(), 270.0);
        QCOMPARE(style.leftDockerWidth(), 240.0);
        QCOMPARE(style.timelineHeight(), 200.0);
        QCOMPARE(style.currentMeasurement(), 0);
    }

    void clampedSetters_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("emissions");
        QTest::newRow("docker below range") << "leftDockerWidth" << 100.0 << 240.0 << 0;
        QTest::newRow("docker above range") << "leftDockerWidth" << 1000.0 << 800.0 << 1;
        QTest::newRow("docker inside range") << "leftDockerWidth" << 300.0 << 300.0 << 1;
        QTest::newRow("timeline below range") << "timelineHeight" << 50.0 << 100.0 << 1;
        QTest::newRow("timeline above range") << "timelineHeight" << 900.0 << 400.0 << 1;
        QTest::newRow("timeline unchanged") << "timelineHeight" << 200.0 << 200.0 << 0;
    }

    void clampedSetters()
    {
        QFETCH(QString, property);
        QFETCH(double, value);
        QFETCH(double, stored);
        QFETCH(int, emissions);
        ZUIStyle style;
        QSignalSpy docker(&style, &ZUIStyle::leftDockerWidthChanged);
        QSignalSpy styleSpy(&style, &ZUIStyle::styleChanged);
        QVERIFY(style.setProperty(property.toLatin1(), value));
        QCOMPARE(style.property(property.toLatin1()).toDouble(), stored);
        QCOMPARE(property == "leftDockerWidth" ? docker.count() : styleSpy.count(), emissions);
    }

    void flagsAndColourEmitOnChangeOnly()
    {
        ZUIStyle style;
        QSignalSpy spy(&style, &ZUIStyle::styleChanged);
        style.setIsMainWindowMax(false);
        style.setReferenceLineColor(QColor(60, 254, 255));
        QCOMPARE(spy.count(), 0);
        style.setIsMainWindowMax(true);
        style.setIsMainWindowFullScreen(true);
        style.setReferenceLineColor(Qt::red);
        QCOMPARE(spy.count(), 3);
    }

    void measurementRepaintsRulersOnly()
    {
        ZUIStyle style;
        QSignalSpy measurement(&style, &ZUIStyle::currentMeasurementChanged);
        QSignalSpy styleSpy(&style, &ZUIStyle::styleChanged);
        style.setCurrentMeasurement(2); // no rulers exist: nothing to repaint
        {
            ZExplorerReferece rulers;
            style.setCurrentMeasurement(3);
        }
        style.setCurrentMeasurement(3);
        QCOMPARE(measurement.count(), 2);
        QCOMPARE(styleSpy.count(), 0);
        QCOMPARE(style.currentMeasurement(), 3);
    }

    void tooltipIgnoresUnusableItems()
    {
        ZToolTip tip;
        tip.showText(nullptr, QPointF(1, 1), QStringLiteral("text"));
        QQuickItem loose; // not in any window
        tip.showText(&loose, QPointF(1, 1), QStringLiteral("text"));
        tip.hideText();
    }
};

ZEKRA_TEST_MAIN(TestZUIStyle)
#include "tst_zuistyle.moc"
