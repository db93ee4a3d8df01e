// Files written in full or not at all: a write that runs out of room, is refused or fails on
// the way leaves the earlier file byte for byte and no temporary file, and names its cause;
// targets that are not regular files are never written or replaced.
#include "ZekraTestMain.h"

#include "ZTestSmallDisk.h"
#include "runtime/ZSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The entries of folder, hidden ones included.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray bytesOf(int size, char fill)
{
    return QByteArray(size, fill);
}

} // namespace

class TestZSafeFile : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { zsafe_test::setFailAfter(-1, 0); }

    void replacesOnlyAfterCommit()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("good.zis"));
        QVERIFY(writePlain(target, "old"));
        QVERIFY(QFile::setPermissions(
            target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        ZSafeFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("new bytes"), qint64(9));
        // Until the commit the target is the old file; the bytes are in a file beside it.
        QCOMPARE(readAll(target), QByteArray("old"));
        QCOMPARE(QFileInfo(file.temporaryPath()).absolutePath(), QFileInfo(target).absolutePath());
        QVERIFY(file.commit());
        QCOMPARE(readAll(target), QByteArray("new bytes"));
        QCOMPARE(entriesOf(dir.path()), QStringList { QStringLiteral("good.zis") });
        // The replaced file keeps its permissions.
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), 0640);

        // Discarded: closed, cancelled, failed by its writer, or destroyed without a commit.
        for (int way = 0; way < 4; ++way) {
            auto discarded = std::make_unique<ZSafeFile>(target);
            QVERIFY(discarded->open(QIODevice::WriteOnly));
            discarded->write("lost");
            if (way == 0)
                discarded->close();
            else if (way == 1)
                discarded->cancel();
            else if (way == 2)
                discarded->fail(QStringLiteral("编码失败"));
            if (way == 2) {
                QVERIFY(!discarded->commit());
                QCOMPARE(discarded->reason(), QStringLiteral("编码失败"));
            }
            discarded.reset();
            QCOMPARE(readAll(target), QByteArray("new bytes"));
            QCOMPARE(entriesOf(dir.path()), QStringList { QStringLiteral("good.zis") });
        }
    }

    // A disk that fills up: an injected failure after a number of bytes and a real full tmpfs,
    // with no room at all and with room for part of the file.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("realDisk");
        QTest::addColumn<qint64>("room");
        QTest::newRow("injected, nothing written") << false << qint64(0);
        QTest::newRow("injected, part written") << false << qint64(4096);
        QTest::newRow("tmpfs, full") << true << qint64(0);
        QTest::newRow("tmpfs, room for part") << true << qint64(16 * 1024);
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(bool, realDisk);
        QFETCH(qint64, room);
        QTemporaryDir dir;
        ZTestSmallDisk disk;
        QString folder = dir.path();
        if (realDisk) {
            QString why;
            if (!disk.mount(dir.filePath(QStringLiteral("disk")), 256, &why))
                QSKIP(qPrintable(why));
            folder = disk.path();
        }
        const QString target = folder + QStringLiteral("/good.zis");
        const QByteArray earlier = bytesOf(20000, 'e');
        QVERIFY(writePlain(target, earlier));
        if (realDisk)
            QVERIFY(disk.fill(room));
        else
            zsafe_test::setFailAfter(room, ENOSPC);

        const QByteArray larger = bytesOf(200000, 'n');
        ZSafeFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written in pieces, as the writers do; the first failing piece fails.
        bool wrote = true;
        for (int at = 0; at < larger.size() && wrote; at += 1000)
            wrote = file.write(larger.constData() + at, 1000) == 1000;
        QVERIFY(!wrote);
        QVERIFY(!file.commit());
        QCOMPARE(file.errorNumber(), ENOSPC);
        QVERIFY2(file.reason().startsWith(QStringLiteral("磁盘空间不足")),
                 qPrintable(file.reason()));
        QCOMPARE(readAll(target), earlier);
        QStringList expected { QStringLiteral("good.zis") };
        if (realDisk)
            expected.prepend(QStringLiteral("filler"));
        QCOMPARE(entriesOf(folder), expected);

        // The one-call form says the same.
        QString reason;
        QVERIFY(!ZSafeWrite::writeFile(target, larger, &reason));
        QVERIFY2(reason.startsWith(QStringLiteral("磁盘空间不足")), qPrintable(reason));
        QCOMPARE(readAll(target), earlier);
        QCOMPARE(entriesOf(folder), expected);
    }

    // A picture writer that seeks back (TIFF) writes through the file; its failure on a full
    // disk is the file's, named as such.
    void pictureWriters_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QByteArray("png");
        QTest::newRow("jpeg") << QByteArray("jpeg");
        QTest::newRow("tiff") << QByteArray("tiff");
    }
    void pictureWriters()
    {
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("picture.") + format);
        QImage picture(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
        {
            ZSafeFile file(target);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QImageWriter writer(&file, format);
            QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
            QVERIFY(file.commit());
        }
        const QImage back(target);
        QCOMPARE(back.size(), picture.size());
        const QByteArray earlier = readAll(target);

        zsafe_test::setFailAfter(1000, ENOSPC);
        ZSafeFile file(target);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QImageWriter writer(&file, format);
        writer.write(picture); // some writers report the failure, some do not
        QVERIFY(file.failed());
        QVERIFY(!file.commit());
        QVERIFY2(file.reason().startsWith(QStringLiteral("磁盘空间不足")),
                 qPrintable(file.reason()));
        QCOMPARE(readAll(target), earlier);
        QCOMPARE(entriesOf(dir.path()), QStringList { QFileInfo(target).fileName() });
    }

    // Names that are not regular files are refused before a byte is written, also through a
    // link; a link to a regular file stays a link, and the file it names is replaced.
    void refusesWhatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("device") << QStringLiteral("device");
        QTest::newRow("link to a device") << QStringLiteral("device link");
        QTest::newRow("pipe") << QStringLiteral("pipe");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("link to a folder") << QStringLiteral("folder link");
    }
    void refusesWhatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString node = dir.filePath(QStringLiteral("node"));
        if (kind.startsWith(QLatin1String("device"))) {
            if (!makeNullDeviceNode(node))
                QSKIP("making a device node is not permitted here");
        } else if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(node).constData(), 0644), 0);
        } else {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("node")));
        }
        QString target = node;
        if (kind.endsWith(QLatin1String("link"))) {
            target = dir.filePath(QStringLiteral("out.pdf"));
            QVERIFY(QFile::link(node, target));
        }
        const QStringList before = entriesOf(dir.path());

        QVERIFY(!ZSafeWrite::targetProblem(target).isEmpty());
        ZSafeFile file(target);
        QVERIFY(!file.open(QIODevice::WriteOnly));
        QVERIFY(!file.reason().isEmpty());
        QString reason;
        QVERIFY(!ZSafeWrite::writeFile(target, "bytes", &reason));
        QCOMPARE(reason, file.reason());
        QCOMPARE(entriesOf(dir.path()), before);
        if (kind.startsWith(QLatin1String("device")))
            QVERIFY(isNullDeviceNode(node));
        if (kind.endsWith(QLatin1String("link")))
            QVERIFY(QFileInfo(target).isSymLink());
    }

    // Settings files: the keys already there stay, the new ones are added; onto a full disk,
    // also one with room for the copy of the old file alone, nothing changes.
    void settingsFiles_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<qint64>("room");
        QTest::newRow("room") << false << qint64(0);
        QTest::newRow("full tmpfs") << true << qint64(0);
        // Room for the copy of the old file, none for what QSettings writes.
        QTest::newRow("full once copied") << true << qint64(4096);
    }
    void settingsFiles()
    {
        QFETCH(bool, fullDisk);
        QFETCH(qint64, room);
        QTemporaryDir dir;
        ZTestSmallDisk disk;
        QString why;
        if (!disk.mount(dir.filePath(QStringLiteral("disk")), 128, &why))
            QSKIP(qPrintable(why));
        const QString path = disk.path() + QStringLiteral("/info.ini");
        QVERIFY(ZSafeWrite::writeSettings(path, [](QSettings &settings) {
            settings.setValue(QStringLiteral("INFO/guid"), QStringLiteral("{1234}"));
            settings.setValue(QStringLiteral("INFO/name"), QStringLiteral("旧名称"));
        }));
        const QByteArray earlier = readAll(path);
        if (fullDisk)
            QVERIFY(disk.fill(room));
        QString reason;
        const bool written = ZSafeWrite::writeSettings(
            path,
            [](QSettings &settings) {
                settings.setValue(QStringLiteral("INFO/name"), QStringLiteral("新名称"));
                settings.setValue(QStringLiteral("INFO/type"), 3);
            },
            &reason);
        QStringList expected { QStringLiteral("info.ini") };
        if (fullDisk) {
            QVERIFY(!written);
            QVERIFY2(reason.startsWith(QStringLiteral("磁盘空间不足")), qPrintable(reason));
            QCOMPARE(readAll(path), earlier);
            expected.prepend(QStringLiteral("filler"));
        } else {
            QVERIFY2(written, qPrintable(reason));
            const QSettings back(path, QSettings::IniFormat);
            QCOMPARE(back.value(QStringLiteral("INFO/guid")).toString(), QStringLiteral("{1234}"));
            QCOMPARE(back.value(QStringLiteral("INFO/name")).toString(), QStringLiteral("新名称"));
            QCOMPARE(back.value(QStringLiteral("INFO/type")).toInt(), 3);
        }
        QCOMPARE(entriesOf(disk.path()), expected);
    }

    void linkToRegularFileStays()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.svg"));
        const QString link = dir.filePath(QStringLiteral("link.svg"));
        QVERIFY(writePlain(real, "old"));
        QVERIFY(QFile::link(real, link));
        QVERIFY(ZSafeWrite::targetProblem(link).isEmpty());
        QVERIFY(ZSafeWrite::writeFile(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(real), QByteArray("new"));

        // A folder that cannot take the temporary file names its cause; the target stays.
        const QString missing = dir.filePath(QStringLiteral("no-such-folder/out.png"));
        QString reason;
        QVERIFY(!ZSafeWrite::writeFile(missing, "x", &reason));
        QVERIFY2(reason.startsWith(QStringLiteral("文件夹不存在")), qPrintable(reason));

        // A copy is the same safe write.
        const QString copy = dir.filePath(QStringLiteral("copy.svg"));
        QVERIFY(ZSafeWrite::copyFile(real, copy));
        QCOMPARE(readAll(copy), QByteArray("new"));
        zsafe_test::setFailAfter(1, ENOSPC);
        QVERIFY(!ZSafeWrite::copyFile(real, link, &reason));
        QVERIFY2(reason.startsWith(QStringLiteral("磁盘空间不足")), qPrintable(reason));
        QCOMPARE(readAll(real), QByteArray("new"));
    }
};

ZEKRA_TEST_GUILESS_MAIN(TestZSafeFile)
#include "tst_zsafefile.moc"
