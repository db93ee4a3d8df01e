// The program's settings: written whole or not at all (a full disk keeps the earlier file byte
// for byte, names its cause, and the value is written once there is room), read from what is
// on disk now, and in the INI format QSettings reads and writes.
#include "ZekraTestMain.h"

#include "ZTestSmallDisk.h"
#include "runtime/ZSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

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

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestZSettings : public QObject
{
    Q_OBJECT

private slots:
    void programSettingsFile()
    {
        // Where the program's settings always were, so existing users' settings still load.
        QVERIFY(ZSettings().fileName().endsWith(QLatin1String("/Zekra/Kestrow.conf")));
        QCOMPARE(ZSettings().fileName(),
                 QSettings(QStringLiteral("Zekra"), QStringLiteral("Kestrow")).fileName());
    }

    // Onto a full disk, also one with room for the copy of the old file alone: false with the
    // cause, the file byte for byte as it was and nothing left beside it; the value holds in
    // this process and reaches the file once there is room.
    void fullDiskKeepsTheFile_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::newRow("full") << qint64(0);
        QTest::newRow("room for the copy") << qint64(4096);
    }
    void fullDiskKeepsTheFile()
    {
        QFETCH(qint64, room);
        const QString path = ZSettings::programSettingsPath();
        const QString folder = QFileInfo(path).absolutePath();
        ZTestSmallDisk disk;
        QString why;
        if (!disk.mount(folder, 128, &why))
            QSKIP(qPrintable(why));
        ZSettings settings;
        QVERIFY2(settings.setValue(QStringLiteral("registered"), QStringLiteral("{1234}")),
                 qPrintable(settings.reason()));
        QVERIFY(
            settings.setValue(QStringLiteral("store/url"), QStringLiteral("http://127.0.0.1:9")));
        const QByteArray earlier = readAll(path);
        QVERIFY(earlier.contains("registered"));

        QVERIFY(disk.fill(room));
        const QString key = QStringLiteral("dialog/folder");
        const QString chosen = QStringLiteral("/home/用户/地图");
        QVERIFY(!settings.setValue(key, chosen));
        QVERIFY2(settings.reason().startsWith(QStringLiteral("磁盘空间不足")),
                 qPrintable(settings.reason()));
        QCOMPARE(readAll(path), earlier);
        QCOMPARE(entriesOf(folder),
                 QStringList({ QStringLiteral("Kestrow.conf"), QStringLiteral("filler") }));
        QCOMPARE(ZSettings().value(key).toString(), chosen);
        QVERIFY(!ZSettings().sync());
        QCOMPARE(readAll(path), earlier);

        disk.empty();
        QVERIFY(ZSettings().sync());
        const QSettings back(path, QSettings::IniFormat);
        QCOMPARE(back.value(key).toString(), chosen);
        QCOMPARE(back.value(QStringLiteral("registered")).toString(), QStringLiteral("{1234}"));
        QCOMPARE(entriesOf(folder), QStringList({ QStringLiteral("Kestrow.conf") }));
    }

    // A link at the settings' name keeps the link and has the file behind it written; a folder
    // or a pipe at that name is refused with its cause and stays as it was.
    void oddTargets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("link to a file") << QStringLiteral("link") << QString();
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("文件夹");
        QTest::newRow("pipe") << QStringLiteral("pipe") << QStringLiteral("不是普通文件");
    }
    void oddTargets()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.conf"));
        const QString behind = dir.filePath(QStringLiteral("behind.conf"));
        const QByteArray earlier = "[General]\nkept=1\n";
        if (kind == QLatin1String("link")) {
            QVERIFY(writePlain(behind, earlier));
            QVERIFY(QFile::link(behind, path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a.conf")));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        ZSettings settings(path);
        const bool written = settings.setValue(QStringLiteral("key"), QStringLiteral("value"));
        if (cause.isEmpty()) {
            QVERIFY2(written, qPrintable(settings.reason()));
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(QSettings(behind, QSettings::IniFormat).value(QStringLiteral("key")),
                     QVariant(QStringLiteral("value")));
            QCOMPARE(QSettings(behind, QSettings::IniFormat).value(QStringLiteral("kept")),
                     QVariant(QStringLiteral("1")));
            return;
        }
        QVERIFY(!written);
        QVERIFY2(settings.reason().contains(cause), qPrintable(settings.reason()));
        const QFileInfo info(path);
        QVERIFY(kind == QLatin1String("folder") ? info.isDir() : !info.isFile());
        QCOMPARE(entriesOf(dir.path()), QStringList({ QStringLiteral("a.conf") }));
    }

    // A file replaced by another of the same size and modification time (as within one clock
    // tick) is read anew: QSettings' cache would give the old values.
    void readsTheFileAsItIsNow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.conf"));
        const QString other = dir.filePath(QStringLiteral("b.conf"));
        ZSettings settings(path);
        QVERIFY(settings.setValue(QStringLiteral("key"), QStringLiteral("aaaa")));
        QCOMPARE(settings.value(QStringLiteral("key")).toString(), QStringLiteral("aaaa"));
        QVERIFY(writePlain(other, readAll(path).replace("aaaa", "bbbb")));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        const struct timespec times[2] = { info.st_atim, info.st_mtim };
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
        QCOMPARE(
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        QCOMPARE(ZSettings(path).value(QStringLiteral("key")).toString(), QStringLiteral("bbbb"));
    }

    // What either writes, the other reads the same.
    void sameFormatAsQSettings_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("路径 /a=b;c,d \"q\"\n\t#x"));
        QTest::newRow("number") << QVariant(1920);
        QTest::newRow("list") << QVariant(QStringList { QStringLiteral("a,b"), QString() });
        QTest::newRow("bytes") << QVariant(QByteArray("\0\x01\xff=", 4));
        QTest::newRow("rectangle") << QVariant(QRect(1, 2, 30, 40));
    }
    void sameFormatAsQSettings()
    {
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        const QString ours = dir.filePath(QStringLiteral("ours.conf"));
        const QString theirs = dir.filePath(QStringLiteral("theirs.conf"));
        const QString key = QStringLiteral("group/key");
        QVERIFY(ZSettings(ours).setValue(key, value));
        {
            QSettings settings(theirs, QSettings::IniFormat);
            settings.setValue(key, value);
        }
        QCOMPARE(readAll(ours), readAll(theirs));
        QCOMPARE(QSettings(ours, QSettings::IniFormat).value(key), ZSettings(theirs).value(key));
        QCOMPARE(ZSettings(theirs).value(key), value);
    }

    // Each write changes only its own keys: keys another writer added in between stay; a
    // removed group takes its keys along, and removing a key that is not there writes nothing.
    void keepsOtherWritersKeys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("k.conf"));
        ZSettings settings(path);
        // Removing what is not there writes nothing.
        QVERIFY(settings.remove(QStringLiteral("link")));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(settings.setValue(QStringLiteral("link/port"), 9090));
        QVERIFY(writePlain(path, readAll(path) + "[other]\nkey=kept\n"));
        QVERIFY(settings.setValue(QStringLiteral("link/name"), QStringLiteral("desk")));
        QVERIFY(settings.contains(QStringLiteral("other/key")));
        QCOMPARE(settings.value(QStringLiteral("other/key")).toString(), QStringLiteral("kept"));
        QVERIFY(settings.remove(QStringLiteral("link")));
        QVERIFY(!settings.contains(QStringLiteral("link/port")));
        QCOMPARE(settings.value(QStringLiteral("link/name"), 7).toInt(), 7);
        const QByteArray text = readAll(path);
        QVERIFY(!text.contains("port"));
        QVERIFY(text.contains("key=kept"));
    }
};

ZEKRA_TEST_GUILESS_MAIN(TestZSettings)
#include "tst_zsettings.moc"
