// Progress that packing and unpacking a container report into the open-progress range.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/storage/ZContainer.h"
#include "runtime/ZHelpers.h"

#include <QDir>
#include <QTemporaryDir>

class TestZContainerProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.start());
        QVERIFY(m_dir.isValid());
        QDir root(m_dir.path());
        QVERIFY(root.mkpath("folder/image"));
        for (const char *name : { "folder/index.zis", "folder/a.json", "folder/image/b.png" }) {
            QFile file(root.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(100, 'x'));
        }
        zekra_test::setOpenProgressObserver([this](double value) { m_reported << value; });
        setProgressStatusText(openDocumentStatusText());
    }

    void cleanupTestCase()
    {
        zekra_test::setOpenProgressObserver({});
        setProgressStatusText(QString());
    }

    void init() { m_reported.clear(); }

    void packReportsStepsOfTheTopFolder()
    {
        // Three entries at the top (index.zis, a.json, the image folder): step 99 / 3 = 33,
        // and the nested folder reports nothing of its own.
        const QString container = m_dir.filePath("progress.zis");
        QVERIFY(
            zss::packFolder(container, QDir(m_dir.filePath("folder")), 0, 100, reportOpenProgress));
        QCOMPARE(m_reported, QList<double>({ 1, 34, 67, 100 }));
    }

    void packIntoSubRange()
    {
        const QString container = m_dir.filePath("range.zis");
        QVERIFY(zss::packFolder(container, QDir(m_dir.filePath("folder")), 50, 100,
                                reportOpenProgress));
        QCOMPARE(m_reported.first(), 50.0);
        QCOMPARE(m_reported.last(), 100.0);
        QVERIFY(std::is_sorted(m_reported.begin(), m_reported.end()));
    }

    void unpackReportsAfterEachEntry()
    {
        const QString container = m_dir.filePath("unpack.zis");
        // Without a report function the codec reports nothing, whatever the range.
        QVERIFY(zss::packFolder(container, QDir(m_dir.filePath("folder")), 0, 100));
        QVERIFY(m_reported.isEmpty());
        QVERIFY(zss::unpackPackageFile(container, QDir(m_dir.filePath("out")), 0, 100,
                                       reportOpenProgress));
        // One report per entry: the compressed bytes so far against the whole list, whose
        // length fields are not counted.
        QCOMPARE(m_reported.size(), 3);
        QVERIFY(m_reported.first() > 0 && m_reported.last() < 100);
        QVERIFY(std::is_sorted(m_reported.begin(), m_reported.end()));
    }

private:
    ZekraCoreFixture m_core;
    QTemporaryDir m_dir;
    QList<double> m_reported;
};

ZEKRA_TEST_MAIN(TestZContainerProgress)
#include "tst_zcontainerprogress.moc"
