// The military creator's point count: written as a property it is announced; handed over as
// the template's creation parameter it is taken silently.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMilitaryCreator.h"

#include <QSignalSpy>

#include <memory>

class TestZMilitaryCreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    void propertyWrite()
    {
        ZMilitaryCreator creator(QStringLiteral("military"));
        QCOMPARE(creator.maxCpCount(), 2);
        QSignalSpy changed(&creator, &ZMilitaryCreator::maxCpCountChanged);
        QVERIFY(creator.setProperty("maxCpCount", 5));
        QCOMPARE(creator.maxCpCount(), 5);
        QCOMPARE(changed.count(), 1);
        creator.setMaxCpCount(5);
        QCOMPARE(changed.count(), 1);
    }

    // The parameter is read as an integer into the count without a signal, and the base's
    // stored parameter stays as it was.
    void parameter_data()
    {
        QTest::addColumn<QVariant>("parameter");
        QTest::addColumn<int>("count");

        QTest::newRow("5") << QVariant(5) << 5;
        QTest::newRow("text from a template file") << QVariant(QStringLiteral("100")) << 100;
        QTest::newRow("a real") << QVariant(3.0) << 3;
        QTest::newRow("not a number") << QVariant(QStringLiteral("many")) << 0;
    }
    void parameter()
    {
        QFETCH(QVariant, parameter);
        QFETCH(int, count);

        ZMilitaryCreator creator;
        const QVariant stored = creator.parameter();
        QSignalSpy changed(&creator, &ZMilitaryCreator::maxCpCountChanged);
        creator.setParameter(parameter);
        QCOMPARE(creator.maxCpCount(), count);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(creator.parameter(), stored);
    }

    // Through QML, where the creator templates make it and call setParameter as an
    // invokable.
    void qmlType()
    {
        std::unique_ptr<QObject> object(m_core.createQml(R"(
            import Zekra 1.0
            ZMilitaryCreator {
                property int changes: 0
                maxCpCount: 4
                onMaxCpCountChanged: ++changes
                function configure() { setParameter(3) }
            })"));
        auto *creator = qobject_cast<ZMilitaryCreator *>(object.get());
        QVERIFY(creator);
        QCOMPARE(creator->maxCpCount(), 4);
        const int changes = creator->property("changes").toInt();
        QVERIFY(QMetaObject::invokeMethod(creator, "configure"));
        QCOMPARE(creator->maxCpCount(), 3);
        QCOMPARE(creator->property("changes").toInt(), changes);
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZMilitaryCreator)
#include "tst_zmilitarycreator.moc"
