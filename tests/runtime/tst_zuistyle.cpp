// The interface style's clamped and notifying setters as QML sees them, and where the tooltip
// opens.
#include "ZekraTestMain.h"

#include "runtime/ZToolTip.h"
#include "runtime/ZUIStyle.h"
#include "view/ZExplorerReferece.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QToolTip>

#include <memory>

// Checks a ZUIStyle through its string-named properties, as QML reaches it, and through its C++
// setters, with a fresh style in each run so that the starting values are known. The data rows
// give a property, a value and the expected outcome; QSignalSpy objects count the notifications,
// since a binding follows a property only through its notify signal. The last test leaves the
// style and opens a ZToolTip over a real window, so it needs a platform that can show and expose
// windows. No state passes from one test to the next.
class TestZUIStyle : public QObject
{
    Q_OBJECT

private slots:
    // The main window's QML binds to "uiStyle": every value it may change reaches the bindings.
    void qmlBindingsFollowChanges_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("left docker width") << "leftDockerWidth" << QVariant(320.0);
        QTest::newRow("timeline height") << "timelineHeight" << QVariant(150.0);
        QTest::newRow("reference line colour") << "referenceLineColor" << QVariant(QColor(Qt::red));
        QTest::newRow("window maximised") << "isMainWindowMax" << QVariant(true);
        QTest::newRow("window full screen") << "isMainWindowFullScreen" << QVariant(true);
        QTest::newRow("measurement") << "currentMeasurement" << QVariant(2);
    }

    void qmlBindingsFollowChanges()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        ZUIStyle style;
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("uiStyle"), &style);
        QQmlComponent component(&engine);
        component.setData(
            QStringLiteral("import QtQml 2.0\nQtObject { property var bound: uiStyle.%1 }\n")
                .arg(property)
                .toUtf8(),
            QUrl());
        // create() gives null when the QML text has an error, and the next check then prints the
        // component's message. The pointer is declared after the engine and the component, so the
        // object is destroyed before them.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("bound"), style.property(property.toLatin1()));
        // The new value must differ from the starting one. Otherwise the last comparison would
        // pass even if no change had reached the binding.
        QVERIFY(object->property("bound") != value);

        // setProperty() returns false for a name that is not a declared property, so a mistyped
        // name in a data row fails here.
        QVERIFY(style.setProperty(property.toLatin1(), value));
        QCOMPARE(style.property(property.toLatin1()), value);
        QCOMPARE(object->property("bound"), value);
    }

    void clampedSetters_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("emissions");
        // 100 is raised to the lower limit 240. No emission is expected because a fresh style
        // already holds 240, so the clamped value is compared with the stored one, not the value
        // passed in.
        QTest::newRow("docker below range") << "leftDockerWidth" << 100.0 << 240.0 << 0;
        QTest::newRow("docker above range") << "leftDockerWidth" << 1000.0 << 800.0 << 1;
        QTest::newRow("docker inside range") << "leftDockerWidth" << 300.0 << 300.0 << 1;
        QTest::newRow("timeline below range") << "timelineHeight" << 50.0 << 100.0 << 1;
        QTest::newRow("timeline above range") << "timelineHeight" << 900.0 << 400.0 << 1;
        // 200 is the starting height. The rows above move away from it, to 100 and 400, and so
        // emit once each.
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
        // The width has a signal of its own while the height is reported through styleChanged, so
        // the property decides which spy is counted.
        QCOMPARE(property == "leftDockerWidth" ? docker.count() : styleSpy.count(), emissions);
    }

    void flagsAndColourEmitOnChangeOnly()
    {
        ZUIStyle style;
        QSignalSpy spy(&style, &ZUIStyle::styleChanged);
        // These two calls pass the values a fresh style already holds, so they must stay silent.
        // The three real changes below then account for the whole count of 3.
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
            // The rulers live only inside this block, so one change runs while they exist and the
            // next call runs after they are destroyed.
            ZExplorerReferece rulers;
            style.setCurrentMeasurement(3);
        }
        // The same value again emits nothing: 2 and 3 give the two emissions counted below.
        style.setCurrentMeasurement(3);
        QCOMPARE(measurement.count(), 2);
        QCOMPARE(styleSpy.count(), 0);
        QCOMPARE(style.currentMeasurement(), 3);
    }

    // The tooltip opens at the item's point on the screen, and never for an item without a
    // window.
    void tooltipShowsAtTheItemsPoint()
    {
        ZToolTip tip;
        tip.showText(nullptr, QPointF(1, 1), QStringLiteral("none"));
        QQuickItem loose;
        tip.showText(&loose, QPointF(1, 1), QStringLiteral("loose"));
        QVERIFY(!QToolTip::isVisible());

        QQuickWindow window;
        window.setGeometry(100, 120, 300, 200);
        QQuickItem item(window.contentItem());
        // The item sits at (40, 30) in the window and the tip is asked for at (10, 5) in the item,
        // which makes (50, 35) in the window, the anchor used below.
        item.setPosition(QPointF(40, 30));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        tip.showText(&item, QPointF(10, 5), QStringLiteral("hint"));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("hint"));
        QWidget *label = nullptr;
        // QToolTip gives no access to its label, so it is found among the top-level widgets by the
        // name of Qt's internal class.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                label = widget;
        }
        QVERIFY(label);
        // The label opens just below and right of the point.
        const QPoint anchor = window.mapToGlobal(QPoint(50, 35));
        // The square accepts an offset of 0 to 23 pixels each way, which leaves room for the
        // distance the platform's style puts between point and label.
        QVERIFY2(QRect(anchor, QSize(24, 24)).contains(label->pos()),
                 qPrintable(QStringLiteral("anchor %1,%2 label %3,%4")
                                .arg(anchor.x())
                                .arg(anchor.y())
                                .arg(label->x())
                                .arg(label->y())));

        tip.hideText();
        // QToolTip hides its label after a short delay, so the check polls instead of looking
        // once.
        QTRY_VERIFY(!QToolTip::isVisible());
    }
};

ZEKRA_TEST_MAIN(TestZUIStyle)
#include "tst_zuistyle.moc"
