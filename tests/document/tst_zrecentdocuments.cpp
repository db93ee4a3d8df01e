// The recent-documents list: its entries, the add/remove/clear rules and the size limit, the
// file in the user folder and how it is read back, grouping by day, and the lifetime of the
// entries that QML may hold.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZRecentDocument.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>

// Reaches the document's private recent-list operations.
class ZRecentDocumentsTestAccess
{
public:
    // Returns the loader's own result and skips the change signal, so a test can see what reading
    // does apart from the callers that announce it.
    static bool load(ZDocument &doc) { return doc.loadRecentDocuments(); }
    static bool save(ZDocument &doc) { return doc.saveRecentDocuments(); }
    static void add(ZDocument &doc, const QString &path) { doc.addRecentDocument(path); }
    static QList<QObject *> entries(const ZDocument &doc) { return doc.recentDocuments(); }
    // The day is passed in, so the expected day distances do not depend on the clock of the
    // machine that runs the test.
    static QVariantList byDay(const ZDocument &doc, const QDate &today)
    {
        return doc.recentDocumentsSeparateByDay(today);
    }
};
using Access = ZRecentDocumentsTestAccess;

namespace {
// Lies far in the past, so an entry stamped with the current time by an add can be told from one
// that kept the time read from the file.
const QString kOldTime = QStringLiteral("2001.01.01 00:00:00.000");
const QString kTimeFormat = QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz");

// Numbers start at 0: names("/d/e", 3) gives /d/e0, /d/e1, /d/e2. A count of 0 gives an empty
// list.
QStringList names(const QString &prefix, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << prefix + QString::number(i);
    return list;
}

// An index past the end gives a null pointer, because value() falls back to null and the cast
// passes it on. The callers dereference the result, so they must check the size of the list first.
ZRecentDocument *entryAt(const ZDocument &doc, int index)
{
    return qobject_cast<ZRecentDocument *>(Access::entries(doc).value(index));
}

// Keeps the list order, newest use first after an add, so one comparison checks both the content
// and the order. The cast is dereferenced directly, which relies on the list holding nothing but
// ZRecentDocument objects.
QStringList urlsOf(const ZDocument &doc)
{
    QStringList urls;
    for (QObject *object : Access::entries(doc))
        urls << qobject_cast<ZRecentDocument *>(object)->url();
    return urls;
}

// The file the document would write for its current list.
QByteArray expectedFileText(const ZDocument &doc)
{
    // Uses time(), which keeps the milliseconds, and not the "time" property, which cuts them.
    // QJsonObject sorts its keys, so "time" comes before "url" in the text whatever the order
    // here.
    QJsonArray array;
    for (QObject *object : Access::entries(doc)) {
        auto *entry = qobject_cast<ZRecentDocument *>(object);
        array.append(QJsonObject { { "url", entry->url() }, { "time", entry->time() } });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}
} // namespace

// The tests share one file on disk, while most of the state lives in a ZDocument local to the
// test. A test writes the file first and then calls initialize(), which reads it. The document
// singleton is used for the path and in readFromQml(), so its list must not be taken as empty by a
// new test.
class TestZRecentDocuments : public QObject
{
    Q_OBJECT

private:
    ZekraCoreFixture m_core;
    // Stays empty until initTestCase() has started the core and asked the document for the path;
    // the file helpers below depend on it.
    QString m_path;

    // A missing file and an empty file both give an empty array. Where the difference matters, as
    // in remove(), QFile::exists() has to be checked as well.
    QByteArray fileBytes() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Writes the list compact, so any rewrite by the document shows in the bytes.
    QByteArray writeList(const QStringList &urls, const QStringList &times = QStringList()) const
    {
        // Times are matched to URLs by index, and an index without a time falls back to kOldTime.
        // Passing two URLs and one time therefore stamps the second entry with the old time.
        QJsonArray array;
        for (int i = 0; i < urls.size(); ++i)
            array.append(
                QJsonObject { { "url", urls.at(i) }, { "time", times.value(i, kOldTime) } });
        return writeBytes(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }

    // Uses qFatal because the QVERIFY macros return without a value and so cannot stand in a
    // function that returns one. The bytes are handed back so that a caller can later compare the
    // file with what it held before.
    QByteArray writeBytes(const QByteArray &bytes) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the recent list of the test");
        return bytes;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.start());
        // The path can be asked for only now, after the core has started.
        m_path = document().recentFilesPath();
        // The double slash is part of the exact string the document builds, so the comparison has
        // to contain it too.
        QCOMPARE(m_path, zekra().userFolder() + "//recentFiles.rf");
        // The tests overwrite and delete this file again and again, so the run stops here if the
        // path lies outside the home directory.
        QVERIFY(m_path.startsWith(QDir::homePath()));
    }

    // Runs before every data row, so no row sees the list of the one before. A file that does not
    // exist makes remove() return false, which is ignored on purpose.
    void init() { QFile::remove(m_path); }

    void cleanupTestCase()
    {
        // init() cleans up before a test and not after it, so the file of the last test is removed
        // here.
        QFile::remove(m_path);
        m_core.stop();
    }

    void entryProperties()
    {
        // The entry shows its time in two ways: the getter gives the stored text in full, while
        // the property that QML reads gives it without milliseconds. The checks below hold both
        // apart.
        ZRecentDocument entry(QStringLiteral("/home/u/a.zis"), "2026.03.01 10:20:30.123");
        QCOMPARE(entry.parent(), nullptr);
        QCOMPARE(entry.property("url").toString(), QStringLiteral("/home/u/a.zis"));
        QCOMPARE(entry.property("time").toString(), QStringLiteral("2026.03.01 10:20:30"));
        QCOMPARE(entry.time(), QStringLiteral("2026.03.01 10:20:30.123"));

        QSignalSpy changed(&entry, &ZRecentDocument::fileChanged);
        // Setting a value that is already there must stay silent; otherwise bindings on the entry
        // would be evaluated again for nothing.
        entry.setUrl(QStringLiteral("/home/u/a.zis"));
        entry.setTime(QStringLiteral("2026.03.01 10:20:30.123"));
        QCOMPARE(changed.count(), 0);
        // One write goes through the property system and one through the setter. Both share
        // fileChanged, so a new URL and a new time add up to two signals.
        QVERIFY(entry.setProperty("url", QStringLiteral("/home/u/b.zis")));
        entry.setTime(QStringLiteral("2026.03.02 08:00:00.000"));
        QCOMPARE(changed.count(), 2);

        // QObject has no copy constructor of its own, so the entry supplies one that takes over
        // URL and time but no parent. The copy therefore belongs to whoever made it.
        ZRecentDocument copy(entry);
        QCOMPARE(copy.parent(), nullptr);
        QCOMPARE(copy.url(), entry.url());
        QCOMPARE(copy.time(), entry.time());
        ZRecentDocument assigned;
        QSignalSpy assignedChanged(&assigned, &ZRecentDocument::fileChanged);
        // Assignment replaces URL and time together and signals once, unlike the two setters,
        // which would signal once each.
        assigned = entry;
        QCOMPARE(assigned.url(), entry.url());
        QCOMPARE(assigned.time(), entry.time());
        QCOMPARE(assignedChanged.count(), 1);
    }

    void timeWithoutMilliSeconds_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // The cut needs a colon-separated time before the dot. Searching for the last dot alone
        // would turn "2026.03.01" into "2026.03".
        QTest::newRow("milliseconds cut") << "2026.03.01 10:20:30.123"
                                          << "2026.03.01 10:20:30";
        // Only a fraction after the seconds is cut; the date's dots stay.
        QTest::newRow("no milliseconds") << "2026.03.01 10:20:30"
                                         << "2026.03.01 10:20:30";
        QTest::newRow("date only") << "2026.03.01"
                                   << "2026.03.01";
        // The fraction need not have three digits: the single digit of "30.5" goes as well.
        QTest::newRow("time only") << "10:20:30.5"
                                   << "10:20:30";
        QTest::newRow("no dot") << "yesterday"
                                << "yesterday";
        QTest::newRow("empty") << ""
                               << "";
    }

    void timeWithoutMilliSeconds()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        const ZRecentDocument entry(QStringLiteral("/a.zis"), stored);
        // Checks the method and the property against the same text, so neither can drift from the
        // other.
        QCOMPARE(entry.timeWithoutMilliSeconds(), expected);
        QCOMPARE(entry.property("time").toString(), expected);
    }

    void add_data()
    {
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");

        // The initial lists are in file order, newest first, so /d/e0 is the newest entry and the
        // highest number is the oldest.
        const QStringList twenty = names("/d/e", 20);
        const QStringList thirty = names("/d/e", 30);
        QTest::newRow("empty path ignored")
            << QStringList { "/a", "/b" } << 20 << "" << QStringList { "/a", "/b" };
        QTest::newRow("first entry") << QStringList() << 20 << "/a" << QStringList { "/a" };
        QTest::newRow("new path goes first")
            << QStringList { "/a", "/b" } << 20 << "/c" << QStringList { "/c", "/a", "/b" };
        QTest::newRow("known path moves to front")
            << QStringList { "/a", "/b", "/c" } << 20 << "/b" << QStringList { "/b", "/a", "/c" };
        // Paths are compared with case, on every platform, so /home/A.zis does not replace
        // /home/a.zis.
        QTest::newRow("letter case makes another entry")
            << QStringList { "/home/a.zis" } << 20 << "/home/A.zis"
            << QStringList { "/home/A.zis", "/home/a.zis" };
        // Twenty entries plus one make 21, one over the limit. mid(0, 19) keeps /d/e0 to /d/e18,
        // so /d/e19 at the end falls out.
        QTest::newRow("full list drops the oldest")
            << twenty << 20 << "/new" << QStringList { "/new" } + twenty.mid(0, 19);
        // The old entry is taken out before the limit is applied: 1 new + 10 before it + 9 after
        // it = 20, so /d/e19 stays.
        QTest::newRow("full list, known path drops nothing")
            << twenty << 20 << "/d/e10"
            << QStringList { "/d/e10" } + twenty.mid(0, 10) + twenty.mid(11);
        // The add makes 31 entries and the trim removes as many as needed, here the 11 from /d/e19
        // to /d/e29, not just one.
        QTest::newRow("longer file trimmed to the limit")
            << thirty << 20 << "/new" << QStringList { "/new" } + thirty.mid(0, 19);
        // A limit of 0 or below means no limit, not an empty list, so all 31 entries stay.
        QTest::newRow("limit 0 never trims")
            << thirty << 0 << "/new" << QStringList { "/new" } + thirty;
        QTest::newRow("negative limit never trims")
            << thirty << -1 << "/new" << QStringList { "/new" } + thirty;
        QTest::newRow("limit 1") << QStringList { "/a", "/b" } << 1 << "/c" << QStringList { "/c" };
    }

    void add()
    {
        QFETCH(QStringList, initial);
        QFETCH(int, limit);
        QFETCH(QString, path);
        QFETCH(QStringList, expected);

        // Without initial entries no file is written, and fileBytes() reports a missing file as
        // empty, so the later comparison with "before" works in both cases.
        const QByteArray before = initial.isEmpty() ? QByteArray() : writeList(initial);
        ZDocument doc;
        // Set before initialize() to show that loading ignores the limit: with 30 entries and a
        // limit of 20, the list still equals the full initial list until something is added.
        doc.setRecentDocumentSize(limit);
        QVERIFY(doc.initialize(QUrl(), false));
        QCOMPARE(urlsOf(doc), initial);
        QSignalSpy changed(&doc, &ZDocument::recentDocumentsChanged);

        // Gives the lower bound one millisecond of slack, since the stored time has no finer
        // resolution than that.
        const QDateTime start = QDateTime::currentDateTime().addMSecs(-1);
        Access::add(doc, path);

        QCOMPARE(urlsOf(doc), expected);
        QCOMPARE(changed.count(), 0); // the callers announce the change
        // An empty path returns before anything is written, so the file must be byte for byte the
        // compact text from writeList(). A rewrite would have indented it.
        if (path.isEmpty()) {
            QCOMPARE(fileBytes(), before);
            return;
        }
        // The added entry carries the time of use; the others keep theirs.
        const QString time = entryAt(doc, 0)->time();
        // The format is fixed in width, with leading zeros, so the text can be parsed back with
        // kTimeFormat below.
        QVERIFY2(QRegularExpression("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")
                     .match(time)
                     .hasMatch(),
                 qPrintable(time));
        const QDateTime used = QDateTime::fromString(time, kTimeFormat);
        QVERIFY(used >= start && used <= QDateTime::currentDateTime());
        // Starts at 1 because entry 0 has just been stamped. With a known path this also shows
        // that moving one entry does not touch the times of the others.
        for (int i = 1; i < expected.size(); ++i)
            QCOMPARE(entryAt(doc, i)->time(), kOldTime);
        QCOMPARE(fileBytes(), expectedFileText(doc));
    }

    void remove_data()
    {
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("unknown path")
            << QStringList { "/a", "/b" } << "/c" << QStringList { "/a", "/b" };
        QTest::newRow("empty list") << QStringList() << "/a" << QStringList();
        QTest::newRow("letter case differs")
            << QStringList { "/a" } << "/A" << QStringList { "/a" };
        // The argument is compared as plain text. A caller holding a file URL has to turn it into
        // a local path first, or nothing is removed.
        QTest::newRow("file URL is not the path")
            << QStringList { "/home/u/a.zis" } << "file:///home/u/a.zis"
            << QStringList { "/home/u/a.zis" };
        QTest::newRow("listed path")
            << QStringList { "/a", "/b", "/c" } << "/b" << QStringList { "/a", "/c" };
        // Loading keeps duplicates found in the file, and a removal ends at the first match, so
        // the second /a stays behind /b.
        QTest::newRow("only the first of two")
            << QStringList { "/a", "/b", "/a" } << "/a" << QStringList { "/b", "/a" };
    }

    void remove()
    {
        QFETCH(QStringList, initial);
        QFETCH(QString, file);
        QFETCH(QStringList, expected);

        const QByteArray before = initial.isEmpty() ? QByteArray() : writeList(initial);
        ZDocument doc;
        QVERIFY(doc.initialize(QUrl(), false));
        QSignalSpy changed(&doc, &ZDocument::recentDocumentsChanged);

        doc.removeRecentDocument(file);

        QCOMPARE(urlsOf(doc), expected);
        // Equal lists mean that nothing matched. Then there is no signal and no write, and for an
        // empty list not even a file is created.
        if (expected == initial) {
            QCOMPARE(changed.count(), 0);
            QCOMPARE(QFile::exists(m_path), !initial.isEmpty());
            QCOMPARE(fileBytes(), before);
        } else {
            // The signal comes from removeRecentDocument() itself, unlike an add, where the
            // callers send it.
            QCOMPARE(changed.count(), 1);
            QCOMPARE(fileBytes(), expectedFileText(doc));
        }
    }

    void clear_data()
    {
        QTest::addColumn<QStringList>("initial");
        QTest::newRow("entries") << QStringList { "/a", "/b" };
        QTest::newRow("already empty") << QStringList();
    }

    void clear()
    {
        QFETCH(QStringList, initial);
        if (!initial.isEmpty())
            writeList(initial);
        ZDocument doc;
        QVERIFY(doc.initialize(QUrl(), false));
        QSignalSpy changed(&doc, &ZDocument::recentDocumentsChanged);

        // Clearing does not check whether there is anything to clear: an empty list still gives
        // one signal and a written file.
        doc.clearRecentDocuments();

        QVERIFY(Access::entries(doc).isEmpty());
        QCOMPARE(changed.count(), 1);
        // This is how Qt writes an empty array in indented form, so a cleared list leaves a valid
        // file that loads as empty and not a missing one.
        QCOMPARE(fileBytes(), QByteArray("[\n]\n"));
    }

    void load_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("expected");

        QJsonArray thirty;
        for (const QString &url : names("/d/e", 30))
            thirty.append(QJsonObject { { "url", url }, { "time", kOldTime } });

        // The result tells a failed read from an empty list: a missing, empty or unusable file
        // gives false, while the file "[]" further down gives true with the same empty list.
        QTest::newRow("missing file") << false << QByteArray() << false << QStringList();
        QTest::newRow("empty file") << true << QByteArray() << false << QStringList();
        QTest::newRow("invalid JSON")
            << true << QByteArray("[{\"url\": \"/a\", \"time\": ") << false << QStringList();
        QTest::newRow("object, not an array")
            << true << QByteArray("{\"url\": \"/a\", \"time\": \"t\"}") << false << QStringList();
        QTest::newRow("empty array") << true << QByteArray("[]") << true << QStringList();
        // An element is kept if it is an object whose "url" and "time" are both strings. Of the
        // ten elements here only /a and /d pass; the unknown key "extra" does no harm.
        QTest::newRow("bad elements skipped")
            << true
            << QByteArray("[{\"url\": \"/a\", \"time\": \"t1\"}, 5, \"/x\", null, [],"
                          " {\"url\": 1, \"time\": \"t\"}, {\"url\": \"/b\"},"
                          " {\"time\": \"t\"}, {\"url\": \"/c\", \"time\": 7},"
                          " {\"url\": \"/d\", \"time\": \"t2\", \"extra\": true}]")
            << true << QStringList { "/a", "/d" };
        // The limit is applied by an add and not by a load, so a file with 30 entries comes in
        // complete.
        QTest::newRow("no limit while loading")
            << true << QJsonDocument(thirty).toJson() << true << names("/d/e", 30);
    }

    void load()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(bool, ok);
        QFETCH(QStringList, expected);

        // A list already in memory is replaced by what the file holds.
        writeList({ "/old1", "/old2" });
        ZDocument doc;
        QVERIFY(doc.initialize(QUrl(), false));
        QCOMPARE(urlsOf(doc), QStringList({ "/old1", "/old2" }));
        QFile::remove(m_path);
        if (exists)
            writeBytes(content);

        // Parses the same bytes here to learn Qt's own error text, which the document is expected
        // to log. ignoreMessage() makes the test fail if that message does not appear, so this
        // also checks the logging. A missing file expects no message.
        QJsonParseError error;
        QJsonDocument::fromJson(content, &error);
        if (exists && error.error != QJsonParseError::NoError)
            QTest::ignoreMessage(QtCriticalMsg, qPrintable(error.errorString()));
        else if (exists && !ok)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("recent-documents list is not a JSON array"));

        QSignalSpy changed(&doc, &ZDocument::recentDocumentsChanged);
        // A failed load also empties the list: in the rows with ok false, /old1 and /old2 are gone
        // afterwards.
        QCOMPARE(Access::load(doc), ok);
        QCOMPARE(urlsOf(doc), expected);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(fileBytes(), content); // reading never writes

        // Skipped elements disappear with the next write.
        QVERIFY(Access::save(doc));
        // The save also creates the file in the row where it was missing.
        QCOMPARE(fileBytes(), expectedFileText(doc));
    }

    void failedWriteKeepsListInMemory()
    {
        const QByteArray before = writeList({ "/a" });
        ZDocument doc;
        QVERIFY(doc.initialize(QUrl(), false));

        // A file where the user folder should be makes every write fail.
        const QString folder = zekra().userFolder();
        // The whole folder is renamed, with the list file inside, so the original bytes can be
        // compared once it is back.
        QVERIFY(QDir().rename(folder, folder + ".away"));
        {
            // The inner block closes the file before the writes are tried and before it is removed
            // again.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        Access::add(doc, QStringLiteral("/b"));
        // The list in memory changes first and is not rolled back when the write fails, so the
        // user keeps a working list for this run.
        QCOMPARE(urlsOf(doc), QStringList({ "/b", "/a" }));
        QVERIFY(!Access::save(doc));
        QSignalSpy changed(&doc, &ZDocument::recentDocumentsChanged);
        doc.removeRecentDocument(QStringLiteral("/a"));
        QCOMPARE(urlsOf(doc), QStringList({ "/b" }));
        // The signal follows the list in memory, not the success of the write.
        QCOMPARE(changed.count(), 1);

        // The blocking file has to go first, because QDir::rename() does not replace something
        // that already has the target name.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(folder + ".away", folder));
        QCOMPARE(fileBytes(), before);
    }

    void groupsByDay_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("times");
        // Groups as "day:date:count", separated by "|".
        QTest::addColumn<QString>("expected");

        const QDate today(2026, 3, 3);
        QTest::newRow("empty list") << today << QStringList() << "";
        // A group is an unbroken run of entries with the same day distance. The list is not
        // sorted, so day 0 appears twice here, on both sides of yesterday's entry.
        QTest::newRow("runs of the same day")
            << today
            << QStringList { "2026.03.03 12:00:00.000", "2026.03.03 09:00:00.000",
                             "2026.03.02 23:59:59.999", "2026.03.03 08:00:00.000" }
            << "0:2026.03.03:2|1:2026.03.02:1|0:2026.03.03:1";
        // The distance is counted in calendar days: 2026.03.01 is 2 days before 2026.03.03, and
        // 2025.03.03 is 365.
        QTest::newRow("older days")
            << today
            << QStringList { "2026.03.01 10:00:00.000", "2026.03.01 09:00:00.000",
                             "2025.03.03 10:00:00.000" }
            << "2:2026.03.01:2|365:2025.03.03:1";
        // 2026.03.05 would be -2 days away and is raised to 0, so it joins the entry of today. The
        // group then shows the date of its last entry, 2026.03.03.
        QTest::newRow("future counts as today; date of the run's last entry")
            << today << QStringList { "2026.03.05 10:00:00.000", "2026.03.03 10:00:00.000" }
            << "0:2026.03.03:2";
        QTest::newRow("today after a future entry")
            << today << QStringList { "2026.03.03 10:00:00.000", "2027.01.01 10:00:00.000" }
            << "0:2027.01.01:2";
        QTest::newRow("time without milliseconds")
            << today << QStringList { "2026.03.01 10:20:30" } << "2:2026.03.01:1";
        // A text that does not parse gets distance 0 and an empty date, which is why nothing
        // stands between the two colons.
        QTest::newRow("unreadable time counts as today")
            << today << QStringList { "2026.03.01 10:00:00.000", "garbage" }
            << "2:2026.03.01:1|0::1";
        // One hour before midnight on the last day of the year is already one day away, since
        // dates are compared and not hours.
        QTest::newRow("year boundary")
            << QDate(2026, 1, 1) << QStringList { "2025.12.31 23:00:00.000" } << "1:2025.12.31:1";
    }

    void groupsByDay()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, times);
        QFETCH(QString, expected);

        // As many URLs as times, so each time in the row belongs to exactly one entry.
        const QStringList urls = names("/d/e", times.size());
        writeList(urls, times);
        ZDocument doc;
        QVERIFY(doc.initialize(QUrl(), false));

        const QVariantList groups = Access::byDay(doc, today);
        QStringList shape;
        QStringList docUrls;
        QStringList docTimes;
        for (const QVariant &value : groups) {
            const QVariantMap group = value.toMap();
            // QVariantMap returns its keys sorted, so the comparison does not depend on the order
            // in which they were inserted.
            QCOMPARE(group.keys(), QStringList({ "date", "day", "docs" }));
            QCOMPARE(group.value("day").userType(), int(QMetaType::LongLong));
            const QVariantList docs = group.value("docs").toList();
            shape << QStringLiteral("%1:%2:%3")
                         .arg(group.value("day").toLongLong())
                         .arg(group.value("date").toString())
                         .arg(docs.size());
            for (const QVariant &docValue : docs) {
                const QVariantMap docMap = docValue.toMap();
                QCOMPARE(docMap.keys(), QStringList({ "time", "url" }));
                docUrls << docMap.value("url").toString();
                docTimes << docMap.value("time").toString();
            }
        }
        QCOMPARE(shape.join('|'), expected);
        // Every entry appears once, in list order, with its time without milliseconds.
        QCOMPARE(docUrls, urls);
        // The documents were gathered across all groups in list order, so index i also names entry
        // i of the flat list.
        for (int i = 0; i < times.size(); ++i)
            QCOMPARE(docTimes.at(i), entryAt(doc, i)->timeWithoutMilliSeconds());
    }

    // What one run writes, the next run reads back: order, limit and format survive.
    void persistsAcrossRestart()
    {
        // After 25 adds with the default limit of 20, the list runs from number 24 down to 5.
        // Using number 10 again moves it to the front without dropping any, so number 5 is still
        // the last.
        const QStringList paths = names("/home/u/poster ", 25);
        QStringList newestFirst;
        {
            ZDocument first;
            QVERIFY(first.initialize(QUrl(), false));
            for (const QString &path : paths)
                Access::add(first, path);
            Access::add(first, paths.at(10)); // used again: back to the front
            // Copied as text before the block ends, because the entries die with the first
            // document.
            newestFirst = urlsOf(first);
        }
        QCOMPARE(newestFirst.size(), 20);
        QCOMPARE(newestFirst.first(), paths.at(10));
        const QByteArray written = fileBytes();

        const QJsonDocument json = QJsonDocument::fromJson(written);
        QVERIFY(json.isArray());
        // Parsing and writing again gives the same bytes, so the file is exactly Qt's indented
        // form with nothing around it.
        QCOMPARE(json.toJson(QJsonDocument::Indented), written);
        for (const QJsonValue &value : json.array())
            QCOMPARE(value.toObject().keys(), QStringList({ "time", "url" }));

        ZDocument second;
        QVERIFY(second.initialize(QUrl(), false));
        QCOMPARE(urlsOf(second), newestFirst);
        // Saving a list that was just loaded must change nothing, milliseconds included.
        QVERIFY(Access::save(second));
        QCOMPARE(fileBytes(), written);
        const QString oldest = newestFirst.last();
        // The list read back is already full, so one more add pushes out its last entry, number 5.
        Access::add(second, QStringLiteral("/home/u/next.zis"));
        QCOMPARE(urlsOf(second).size(), 20);
        QVERIFY(!urlsOf(second).contains(oldest));
    }

    void removedEntriesLiveUntilEventLoop_data()
    {
        // "left" names the entries that left the list and must be gone after the event loop, not
        // the ones that remain.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("remove") << "remove" << QStringList { "/b" };
        // Moving an entry to the front makes a new object for /b and drops the old one, so a
        // pointer held from before the move does not follow it.
        QTest::newRow("move to front") << "move" << QStringList { "/b" };
        QTest::newRow("trim") << "trim" << QStringList { "/c" };
        QTest::newRow("clear") << "clear" << QStringList { "/a", "/b", "/c" };
        // A reload replaces all objects, even though the file still holds the same three paths.
        QTest::newRow("reload") << "reload" << QStringList { "/a", "/b", "/c" };
    }

    void removedEntriesLiveUntilEventLoop()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, left);

        writeList({ "/a", "/b", "/c" });
        ZDocument doc;
        QVERIFY(doc.initialize(QUrl(), false));
        // A QPointer turns null when its object is deleted, so it can be tested later without
        // touching freed memory.
        QList<QPointer<ZRecentDocument>> held;
        for (QObject *object : Access::entries(doc))
            held << qobject_cast<ZRecentDocument *>(object);
        QSignalSpy changed(&doc, &ZDocument::recentDocumentsChanged);

        if (operation == "remove")
            doc.removeRecentDocument(QStringLiteral("/b"));
        else if (operation == "move")
            Access::add(doc, QStringLiteral("/b"));
        else if (operation == "trim") {
            // With limit 3 the add of /d pushes out the last entry, /c.
            doc.setRecentDocumentSize(3);
            Access::add(doc, QStringLiteral("/d"));
        } else if (operation == "clear")
            doc.clearRecentDocuments();
        else if (operation == "reload")
            doc.mainStageGrabImageFinished();
        if (operation == "reload")
            QCOMPARE(changed.count(), 1);

        const QList<QObject *> current = Access::entries(doc);
        for (const QPointer<ZRecentDocument> &entry : held) {
            // QML delegates may still read an entry while the list is changing, so a dropped entry
            // must stay alive and keep its values until control returns to the event loop.
            QVERIFY(entry);
            QVERIFY(!entry->url().isEmpty());
            QCOMPARE(entry->property("time").toString(), QStringLiteral("2001.01.01 00:00:00"));
        }
        // Deferred deletions are sent by hand, since the test function never returns to an event
        // loop in between.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList gone;
        for (int i = 0; i < held.size(); ++i) {
            if (!held.at(i))
                gone << QStringLiteral("/%1").arg(QChar('a' + i));
        }
        QCOMPARE(gone, left);
        // A deleted entry gives a null pointer, which the current list does not contain, so both
        // sides are false for it. For a living entry both must be true, which also catches a
        // dropped entry that was never deleted.
        for (const QPointer<ZRecentDocument> &entry : held)
            QCOMPARE(bool(entry), current.contains(entry.data()));
    }

    void destroyedDocumentDeletesEntries()
    {
        writeList({ "/a", "/b" });
        auto *doc = new ZDocument;
        QVERIFY(doc->initialize(QUrl(), false));
        const QPointer<QObject> a = Access::entries(*doc).at(0);
        const QPointer<QObject> b = Access::entries(*doc).at(1);
        doc->removeRecentDocument(QStringLiteral("/a")); // waiting for deferred deletion
        delete doc;
        // Entry a was already out of the list and b was still in it. Both go at once with the
        // document, without waiting for the event loop.
        QVERIFY(!a);
        QVERIFY(!b);
    }

    // The singleton read from QML: entries, grouping, removal, and C++ ownership of entries.
    void readFromQml()
    {
        writeList({ "/home/u/a.zis", "/home/u/b.zis" },
                  { "2026.03.01 10:20:30.123", "2026.03.01 09:00:00.000" });
        QSignalSpy changed(&document(), &ZDocument::recentDocumentsChanged);
        // Makes the running singleton read the file again, since it was initialized long before
        // this list was written.
        document().mainStageGrabImageFinished();
        QCOMPARE(changed.count(), 1);

        QScopedPointer<QObject> view(m_core.createQml(
            "import QtQuick 2.5\nimport Zekra 1.0\nQtObject {\n"
            "  property int count: Document.recentDocuments.length\n"
            "  property string firstUrl: count > 0 ? Document.recentDocuments[0].url : ''\n"
            "  property string firstTime: count > 0 ? Document.recentDocuments[0].time : ''\n"
            "  property int groups: Document.recentDocumentsSeparateByDay.length\n"
            "  property int firstGroupDocs: groups > 0\n"
            "      ? Document.recentDocumentsSeparateByDay[0].docs.length : 0\n"
            "  function drop(path) { Document.removeRecentDocument(path) }\n"
            "}"));
        QVERIFY(view);
        QCOMPARE(view->property("count").toInt(), 2);
        QCOMPARE(view->property("firstUrl").toString(), QStringLiteral("/home/u/a.zis"));
        QCOMPARE(view->property("firstTime").toString(), QStringLiteral("2026.03.01 10:20:30"));
        // Both entries are of the same day, so they form one group whatever the current date is.
        QCOMPARE(view->property("groups").toInt(), 1);
        QCOMPARE(view->property("firstGroupDocs").toInt(), 2);

        QObject *first = Access::entries(document()).at(0);
        // Objects without C++ ownership may be collected by the QML engine once no script refers
        // to them, which would leave the document with dangling pointers.
        QCOMPARE(QQmlEngine::objectOwnership(first), QQmlEngine::CppOwnership);
        const QPointer<QObject> guard = first;
        // Collected objects may be deleted later instead of at once, so the deferred deletions are
        // sent before the guard is checked.
        m_core.engine()->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard);

        // Functions declared in QML without types take and return QVariant, so the argument has to
        // be wrapped to match.
        QVERIFY(QMetaObject::invokeMethod(view.data(), "drop",
                                          Q_ARG(QVariant, QStringLiteral("/home/u/a.zis"))));
        // The bindings follow the change signal directly, so the new values are there without
        // running the event loop.
        QCOMPARE(view->property("count").toInt(), 1);
        QCOMPARE(view->property("firstUrl").toString(), QStringLiteral("/home/u/b.zis"));
        QCOMPARE(changed.count(), 2);

        // The singleton outlives this test, so its list is emptied again. The check also shows
        // that the bindings cope with a list that shrinks to nothing.
        document().clearRecentDocuments();
        QCOMPARE(view->property("count").toInt(), 0);
    }
};

ZEKRA_TEST_MAIN(TestZRecentDocuments)
#include "tst_zrecentdocuments.moc"
