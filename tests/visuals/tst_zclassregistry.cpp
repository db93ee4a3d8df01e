// The class registry: lookups by exact name, fresh objects per call, first registration wins,
// and the 22 head builders registered while the core library loads.
#include "ZekraTestMain.h"

#include "visuals/LineArrow/ZLAOperatorBase.h"
#include "visuals/ZClassRegistry.h"

#include <memory>
#include <typeinfo>

namespace {

std::unique_ptr<ZLAOperatorBase> createHead(const QByteArray &name)
{
    return std::unique_ptr<ZLAOperatorBase>(
        static_cast<ZLAOperatorBase *>(createObjectByClassName(name)));
}

int g_firstCreated = 0;
int g_secondCreated = 0;

void *createFirst()
{
    ++g_firstCreated;
    return new int(1);
}

void *createSecond()
{
    ++g_secondCreated;
    return new int(2);
}

} // namespace

class TestZClassRegistry : public QObject
{
    Q_OBJECT

private slots:
    // Names that must find nothing: the lookup is exact and case-sensitive.
    void unknownNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("type 0") << QByteArray("ZLAOperator0");
        QTest::newRow("type 23") << QByteArray("ZLAOperator23");
        QTest::newRow("negative type") << QByteArray("ZLAOperator-1");
        QTest::newRow("lower case") << QByteArray("zlaoperator1");
        QTest::newRow("leading zero") << QByteArray("ZLAOperator01");
        QTest::newRow("prefix only") << QByteArray("ZLAOperator");
        QTest::newRow("trailing space") << QByteArray("ZLAOperator1 ");
        QTest::newRow("empty") << QByteArray();
    }

    void unknownNames()
    {
        QFETCH(QByteArray, name);
        QVERIFY(!createObjectByClassName(name));
    }

    // Every head builder is registered under its own class name once the library is loaded,
    // and its creator makes exactly that class, ready to use through the base.
    void allHeadBuildersRegistered()
    {
        for (int type = 1; type <= 22; ++type) {
            const QByteArray name = "ZLAOperator" + QByteArray::number(type);
            const std::unique_ptr<ZLAOperatorBase> head = createHead(name);
            QVERIFY2(head, name.constData());
            // The Itanium ABI's type name: the length, then the class name.
            QCOMPARE(QByteArray(typeid(*head).name()), QByteArray::number(name.size()) + name);
            QCOMPARE(head->cutPercent(), -1.0);
            QVERIFY(!head->hideLine());
            QVERIFY(head->headPath().isEmpty());
        }
    }

    void eachCallCreatesANewObject()
    {
        const std::unique_ptr<ZLAOperatorBase> first = createHead("ZLAOperator3");
        const std::unique_ptr<ZLAOperatorBase> second = createHead("ZLAOperator3");
        QVERIFY(first);
        QVERIFY(second);
        QVERIFY(first.get() != second.get());
    }

    // A second creator under a taken name is dropped, also for the library's own names.
    void firstRegistrationWins()
    {
        registerClassFactory("TestRegistryProbe", &createFirst);
        registerClassFactory("TestRegistryProbe", &createSecond);
        std::unique_ptr<int> made(static_cast<int *>(createObjectByClassName("TestRegistryProbe")));
        QVERIFY(made);
        QCOMPARE(*made, 1);
        QCOMPARE(g_firstCreated, 1);
        QCOMPARE(g_secondCreated, 0);

        // The same through a registrar object, against a head builder's name.
        const ZClassRegistrar late("ZLAOperator3", &createSecond);
        const std::unique_ptr<ZLAOperatorBase> head = createHead("ZLAOperator3");
        QVERIFY(head);
        QCOMPARE(g_secondCreated, 0);
    }

    // A null creator is not stored, so the name stays free and a lookup never calls null.
    void nullCreatorIgnored()
    {
        registerClassFactory("TestRegistryNull", nullptr);
        QVERIFY(!createObjectByClassName("TestRegistryNull"));
        registerClassFactory("TestRegistryNull", &createSecond);
        std::unique_ptr<int> made(static_cast<int *>(createObjectByClassName("TestRegistryNull")));
        QVERIFY(made);
        QCOMPARE(*made, 2);
    }
};

ZEKRA_TEST_MAIN(TestZClassRegistry)
#include "tst_zclassregistry.moc"
