// Files named by the time they were made: exclusive claims with numbered names, and the tag
// put before a file name's extension.
#include "ZekraTestMain.h"

#include "runtime/ZTimeNamedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class TestZTimeNamedFile : public QObject
{
    Q_OBJECT

private slots:
    // Claims in one millisecond get the time's name, then "_1", "_2"; a name taken by another
    // file is passed over and that file keeps its content.
    void claimsAreExclusive()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
        const QString stem = QStringLiteral("2026_03_04_05_06_07_089");
        QFile planted(folder.filePath(stem + QStringLiteral("_1.png")));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("kept");
        planted.close();

        QStringList claimed;
        for (int i = 0; i < 3; ++i)
            claimed << QFileInfo(claimTimeNamedFile(folder.path(), QStringLiteral("png"), when))
                           .fileName();
        QCOMPARE(claimed,
                 (QStringList { stem + QStringLiteral(".png"), stem + QStringLiteral("_2.png"),
                                stem + QStringLiteral("_3.png") }));
        QCOMPARE(QFileInfo(folder.filePath(claimed.first())).size(), qint64(0));
        QVERIFY(planted.open(QIODevice::ReadOnly));
        QCOMPARE(planted.readAll(), QByteArray("kept"));
    }

    // A folder that cannot hold the file gives no name.
    void claimFailsWithoutFolder()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString blocker = folder.filePath(QStringLiteral("notAFolder"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(claimTimeNamedFile(blocker, QStringLiteral("png")).isEmpty());
        QVERIFY(claimTimeNamedFile(QString(), QStringLiteral("png")).isEmpty());
    }

    void taggedName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tagged");
        QTest::newRow("extension") << "/t/2026_01_02.png"
                                   << "/t/2026_01_02_mask.png";
        QTest::newRow("numbered") << "/t/a_1.png"
                                  << "/t/a_1_mask.png";
        QTest::newRow("dotted folder") << "/t.d/a"
                                       << "/t.d/a_mask";
        QTest::newRow("two dots") << "/t/a.b.png"
                                  << "/t/a.b_mask.png";
    }

    void taggedName()
    {
        QFETCH(QString, path);
        QFETCH(QString, tagged);
        QCOMPARE(taggedFileName(path, QStringLiteral("_mask")), tagged);
    }
};

ZEKRA_TEST_MAIN(TestZTimeNamedFile)
#include "tst_ztimenamedfile.moc"
