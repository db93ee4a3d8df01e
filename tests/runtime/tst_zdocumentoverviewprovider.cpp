// The recent-document preview provider: which file an id names, and the default picture.
#include "ZekraTestMain.h"

#include "runtime/ZDocumentOverviewProvider.h"

#include <QPixmap>

class TestZDocumentOverviewProvider : public QObject
{
    Q_OBJECT

private slots:
    void pathFromId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("only the last underscore separates")
            << "/home/u/a_b/c.zis_2026-12-12 10:00" << "/home/u/a_b/c.zis";
        QTest::newRow("no underscore: the whole id") << "/home/u/c.zis" << "/home/u/c.zis";
        QTest::newRow("underscore at the end") << "/home/u/c.zis_" << "/home/u/c.zis";
    }

    void pathFromId()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QCOMPARE(ZDocumentOverviewProvider::pathFromId(id), path);
    }

    void missingDocumentGivesDefaultPicture()
    {
        Q_INIT_RESOURCE(tst_zdocumentoverviewprovider);
        ZDocumentOverviewProvider provider;
        QCOMPARE(provider.imageType(), QQmlImageProviderBase::Pixmap);
        const QPixmap pixmap = provider.requestPixmap(QStringLiteral("/nowhere/x.zis_1"), nullptr, QSize());
        QVERIFY(!pixmap.isNull());
        QCOMPARE(pixmap.size(), QSize(256, 180));
    }
};

ZEKRA_TEST_MAIN(TestZDocumentOverviewProvider)
#include "tst_zdocumentoverviewprovider.moc"
