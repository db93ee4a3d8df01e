// Control-point values interpolate point by point inside a QVariantAnimation.
#include "ZekraTestMain.h"

#include "runtime/ZControlPointValue.h"

#include <QVariantAnimation>

// Checks ZControlPointValue interpolation twice: by calling controlPointValueInterpolator
// directly, and through a QVariantAnimation that finds it by the value's type. The direct tests
// cover lists of equal length, blended index by index, and lists of different length, which give
// an invalid QVariant.
class TestZControlPointValue : public QObject
{
    Q_OBJECT

private slots:
    void interpolatesEachPoint()
    {
        ZControlPointValue from { { QPointF(0, 0), QPointF(10, 20) } };
        ZControlPointValue to { { QPointF(10, 10), QPointF(20, 0) } };
        const QVariant half = controlPointValueInterpolator(from, to, 0.5);
        QVERIFY(half.canConvert<ZControlPointValue>());
        const QVector<QPointF> points = half.value<ZControlPointValue>().points;
        QCOMPARE(points, QVector<QPointF>({ QPointF(5, 5), QPointF(15, 10) }));
    }

    void differentLengthsGiveInvalid()
    {
        ZControlPointValue from { { QPointF(0, 0) } };
        ZControlPointValue to { { QPointF(1, 1), QPointF(2, 2) } };
        // The text must match exactly: QTest fails the test if the announced message does not
        // arrive.
        QTest::ignoreMessage(QtDebugMsg, "control point value from size is not equal to size.");
        QVERIFY(!controlPointValueInterpolator(from, to, 0.5).isValid());
    }

    void animationUsesRegisteredInterpolator()
    {
        // Registration holds for the whole process and comes before the animation receives values
        // of this type.
        qRegisterAnimationInterpolator<ZControlPointValue>(controlPointValueInterpolator);
        QVariantAnimation animation;
        animation.setStartValue(QVariant::fromValue(ZControlPointValue { { QPointF(0, 0) } }));
        animation.setEndValue(QVariant::fromValue(ZControlPointValue { { QPointF(4, 8) } }));
        animation.setDuration(100);
        // 25 of 100 ms with the default linear easing is progress 0.25, so (0, 0) to (4, 8) reads
        // (1, 2).
        animation.setCurrentTime(25);
        const ZControlPointValue value = animation.currentValue().value<ZControlPointValue>();
        QCOMPARE(value.points, QVector<QPointF>({ QPointF(1, 2) }));
    }
};

ZEKRA_TEST_MAIN(TestZControlPointValue)
#include "tst_zcontrolpointvalue.moc"
