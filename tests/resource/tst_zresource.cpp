// The resource library's start: two local folders, once.
#include "ZekraTestMain.h"

#include "resource/ZResource.h"

class TestZResource : public QObject
{
    Q_OBJECT

private slots:
    void initialize_data()
    {
        QTest::addColumn<QUrl>("templateUrl");
        QTest::addColumn<QUrl>("resourceUrl");
        QTest::addColumn<bool>("result");
        const QUrl local = QUrl::fromLocalFile(QStringLiteral("/tmp/t/"));
        QTest::newRow("two local folders") << local << local << true;
        QTest::newRow("remote template folder") << QUrl("http://127.0.0.1/t/") << local << false;
        QTest::newRow("resource folder in resources") << local << QUrl("qrc:/r/") << false;
        QTest::newRow("empty") << QUrl() << local << false;
    }

    void initialize()
    {
        QFETCH(QUrl, templateUrl);
        QFETCH(QUrl, resourceUrl);
        QFETCH(bool, result);
        ZResource library;
        QCOMPARE(library.initialize(templateUrl, resourceUrl), result);
        QCOMPARE(library.isInitialized(), result);
    }

    void secondInitializeRefused()
    {
        ZResource library;
        const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/a/"));
        const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/b/"));
        QVERIFY(library.initialize(a, a));
        QVERIFY(!library.initialize(b, b));
        QCOMPARE(library.templatePath(), QStringLiteral("/tmp/a/"));
        library.uninitialize();
        QVERIFY(library.initialize(b, b));
    }

    void unknownGuids()
    {
        ZResource library;
        QCOMPARE(library.queryIcon(QStringLiteral("nope")), QStringLiteral("qrc:/images/PageIcon.png"));
        QCOMPARE(library.queryName(QStringLiteral("nope")), QString());
    }
};

ZEKRA_TEST_MAIN(TestZResource)
#include "tst_zresource.moc"
