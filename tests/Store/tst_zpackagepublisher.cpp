// Package publishing: the package MD5 bounds, the check and the multipart upload read raw by a
// loopback peer, the description pictures, the progress figures with an injected clock, and
// the failures and cancellation that leave no work folder behind.
#include "Store/ZPackagePublisher.h"

#include "ZCannedReplyServer.h"
#include "ZStoreServerFixture.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "Store/StoreExport.h"
#include "Store/ZNetHelper.h"
#include "Store/ZPackage.h"
#include "Store/ZUser.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {
// The exact reply text without spaces, as in {"statusCode":"s000011"}. It serves both as the
// canned body the peer sends and as the text replyInfo() is compared with, so one added space here
// would break those comparisons.
QString status(const QString &code)
{
    return QStringLiteral("{\"statusCode\":\"%1\"}").arg(code);
}

// The status code of the account's last reply.
QString replyCode()
{
    // The reply is parsed here instead of compared as text, so further fields beside the code do
    // not matter. A reply that is not a JSON object, or that has no code, gives an empty string.
    return QJsonDocument::fromJson(user().replyInfo().toUtf8())
        .object()
        .value("statusCode")
        .toString();
}

// The lower-case hex digest of a file, worked out apart from the publisher's own. The hash reads
// from the open device, so the 100 MiB file need not be held in memory by this helper. A file that
// cannot be opened gives an empty array.
QByteArray md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return hash.result().toHex();
}

// One part of a multipart body. The two header values come without their header names and without
// outer blanks, but keep their inner spacing; the body holds the raw bytes.
struct Part
{
    QByteArray disposition;
    QByteArray contentType;
    QByteArray body;
};

// The parts of a raw multipart request, read by its boundary.
QList<Part> multipartParts(const QByteArray &request)
{
    QList<Part> parts;
    const int headerEnd = request.indexOf("\r\n\r\n");
    const QByteArray head = request.left(headerEnd);
    const int at = head.indexOf("boundary=");
    if (headerEnd < 0 || at < 0)
        return parts;
    QByteArray boundary = head.mid(at + 9);
    boundary = boundary.left(boundary.indexOf("\r\n")).trimmed();
    // The header may quote the boundary, while the delimiters in the body carry it bare, so the
    // quotes have to go before the search.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray body = request.mid(headerEnd + 4);
    const QByteArray delimiter = "--" + boundary;
    int from = body.indexOf(delimiter);
    // At the top of each round, from stands on a delimiter. Two dashes right behind it mark the
    // closing delimiter and end the list.
    while (from >= 0) {
        from += delimiter.size();
        if (body.mid(from, 2) == "--")
            break;
        // The line break before a delimiter belongs to the delimiter, not to the part, so it is
        // searched for together with it. A part with no delimiter after it is dropped, and a
        // request cut short therefore yields fewer parts.
        const int next = body.indexOf("\r\n" + delimiter, from);
        if (next < 0)
            break;
        // Skips the line break after the delimiter. With from at 40 and next at 100, the chunk
        // starts at 42 and has 58 bytes, ending just before the next line break.
        const QByteArray chunk = body.mid(from + 2, next - from - 2);
        const int split = chunk.indexOf("\r\n\r\n");
        Part part;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. Header names are matched in any case; the values are cut from the unchanged
        // line, 20 and 13 being the lengths of the two names with their colons.
        for (const QByteArray &line : chunk.left(split).split('\n')) {
            const QByteArray text = line.trimmed();
            if (text.toLower().startsWith("content-disposition:"))
                part.disposition = text.mid(20).trimmed();
            else if (text.toLower().startsWith("content-type:"))
                part.contentType = text.mid(13).trimmed();
        }
        part.body = chunk.mid(split + 4);
        parts.append(part);
        // Steps over the line break only, so that from stands on the delimiter again for the next
        // round.
        from = next + 2;
    }
    return parts;
}

// The file format follows from the suffix of the path, so the same helper writes both the PNG and
// the JPEG.
bool writeImage(const QString &path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image.save(path);
}

// True when none of the four figures is infinite or NaN, which is what a floating-point division
// by zero would leave behind.
bool finite(const ZPackagePublisher &p)
{
    return std::isfinite(p.uploadProgress()) && std::isfinite(p.uploadSpeed()) &&
        std::isfinite(p.elapseTime()) && std::isfinite(p.remainTime());
}

// A compressor that records the description folder's entries and writes a small stand-in
// zip, so the tests see exactly what would be zipped.
ZPackagePublisher::Compressor recordingCompressor(QStringList *entries)
{
    // The lambda keeps the bare pointer, so the list must still exist whenever the publisher
    // compresses. Each call replaces the earlier entries, sorted by name. A zip that cannot be
    // written returns false, which the publisher takes as a failed export.
    return [entries](const QString &zip, const QString &folder) {
        *entries = QDir(folder).entryList(QDir::Files, QDir::Name);
        QFile file(zip);
        return file.open(QIODevice::WriteOnly) && file.write("PK-stand-in") > 0;
    };
}
} // namespace

// Drives a publisher against a raw loopback peer, and in the last test against the store server.
// The peer, the core, the library package and the global account are shared by the tests, which
// run in the order they are declared. What a test changes in the peer's routes, the environment or
// the log-in state must therefore be put back by that test; init() resets only the recorded
// requests and the silent flag.
class TestZPackagePublisher : public QObject
{
    Q_OBJECT

public:
    // HOME is redirected in the constructor, before initTestCase() starts the core, so that paths
    // the core derives from HOME lie in the temporary folder.
    TestZPackagePublisher() { qputenv("HOME", m_home.path().toUtf8()); }

private slots:
    void initTestCase()
    {
        // The peer has to be listening first, because its address goes into the environment before
        // the core starts.
        QVERIFY(m_peer.start());
        qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
        QVERIFY(m_core.start());
        m_library =
            qobject_cast<ZResourcePackage *>(resource().addNewPackage(ZResource::PT_Symbol));
        QVERIFY(m_library);
        QVERIFY(!m_library->guid().isEmpty());
        // Without content the package would be refused with s110406, as emptyPackageRefused()
        // shows, and no check would ever reach the peer.
        QVERIFY(giveContent(m_library));
        // Sets the log-in flag directly; no log-in request is made to the peer.
        user().setLogined(true);
        // The check arrives with a query behind this path and is still expected to get this reply,
        // so the route is registered without the query.
        m_peer.setRoute("/api/v1/store/reviews/packageStatus", "200 OK", QByteArray(),
                        status("s000011").toUtf8());
        m_peer.setRoute("/api/v1/store/reviews", "200 OK", QByteArray(),
                        status("s000013").toUtf8());
        // Only these two pictures exist. The name gone.png used in checkAndPost() is deliberately
        // absent here.
        for (const QString &name : { QStringLiteral("a.png"), QStringLiteral("c.jpg") })
            QVERIFY(writeImage(m_pictures.filePath(name), 2400, 1040));
    }

    void cleanupTestCase() { m_core.stop(); }

    // Runs before each test function and each data row. Routes and the account's last reply are
    // left as they were, so a test that must tell a new reply from an old one first sets a text of
    // its own.
    void init()
    {
        m_peer.requests.clear();
        m_peer.targets.clear();
        m_peer.silent = false;
    }

    // The size bound is inclusive at exactly 100 MiB; a missing file is an export failure.
    void md5Bounds_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reply");
        // 100 * 1024 * 1024 = 104857600 is the last size accepted; the next row is one byte above
        // it.
        QTest::newRow("exactly 100 MiB") << qint64(104857600) << true << QString();
        QTest::newRow("one byte more") << qint64(104857601) << false << status("s110402");
        // A size of -1 means that the test creates no file at all.
        QTest::newRow("missing file") << qint64(-1) << false << status("s110400");
    }

    void md5Bounds()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        QFETCH(QString, reply);
        QTemporaryDir dir;
        const QString path = dir.filePath("package.zpk");
        if (size >= 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size)); // sparse: no 100 MiB written to disk
        }
        // A marker text: it must survive an accepted file, which shows that success reports
        // nothing to the account, and it must be replaced on a refusal.
        user().setReplyInfo(QStringLiteral("before"));
        ZPackage package;
        QCOMPARE(genereatePackageMd5(&package, path), accepted);
        if (accepted) {
            QCOMPARE(package.md5(), QString::fromLatin1(md5Of(path)));
            QCOMPARE(user().replyInfo(), QStringLiteral("before"));
        } else {
            // A refused file must leave no digest behind that a later step could take for a
            // checked package.
            QVERIFY(package.md5().isEmpty());
            QCOMPARE(user().replyInfo(), reply);
        }
    }

    // Check, then post: the pre-check query, the parts with their exact headers, the
    // description JSON with the picture names, and which pictures are zipped.
    void checkAndPost_data()
    {
        QTest::addColumn<bool>("updateDes");
        QTest::addColumn<int>("iconIndex");
        QTest::addColumn<QStringList>("zipped");
        // Pictures are named by their index in the overviews, not by a running count. The list is
        // a.png, gone.png, c.jpg; index 1 does not exist, so the result is 0.png and 2.jpg with a
        // gap between them.
        QTest::newRow("package too, icon from the first")
            << false << 0 << QStringList { "0.png", "2.jpg", "icon.png" };
        QTest::newRow("description only, icon from the last")
            << true << 2 << QStringList { "0.png", "2.jpg", "icon.png" };
        // The icon is made from the picture at iconIndex. Where that picture is missing there is
        // no icon.png, yet the post still goes through.
        QTest::newRow("icon index of the missing file")
            << false << 1 << QStringList { "0.png", "2.jpg" };
    }

    void checkAndPost()
    {
        QFETCH(bool, updateDes);
        QFETCH(int, iconIndex);
        QFETCH(QStringList, zipped);
        ZPackagePublisher publisher;
        QStringList entries;
        // The compressor is used by post(), not by the check, so it only has to be set before
        // post().
        publisher.setCompressor(recordingCompressor(&entries));
        ZPackage package;
        package.setLocalGuid(m_library->guid());
        package.setName("Coast");
        package.setTags({ "sea", "rock" });
        package.setOverviews({ QUrl::fromLocalFile(m_pictures.filePath("a.png")).toString(),
                               QUrl::fromLocalFile(m_pictures.filePath("gone.png")).toString(),
                               QUrl::fromLocalFile(m_pictures.filePath("c.jpg")).toString() });

        // The export is done by the time this call returns: the folder, the package file and the
        // MD5 are tested at once, and only the server's answer is waited for.
        publisher.checkedPackage(&package, m_library);
        // The path is copied now because workFolder() is empty once the post has ended, and the
        // copy is needed to see that the folder itself is gone.
        const QString work = publisher.workFolder();
        QVERIFY(QFileInfo(work + "/des").isDir());
        QCOMPARE(package.md5(), QString::fromLatin1(md5Of(work + "/package.zpk")));
        QTRY_COMPARE_WITH_TIMEOUT(user().replyInfo(), status("s000011"), 15000);
        QCOMPARE(m_peer.targets.size(), 1);
        QCOMPARE(QString::fromLatin1(m_peer.targets.first()),
                 QStringLiteral("/api/v1/store/reviews/packageStatus?md5=%1&localGuid=%2")
                     .arg(package.md5(), m_library->guid()));

        // Created after the check, so the count of 2 further down covers the post alone:
        // publishing turned on, then off.
        QSignalSpy publishing(&publisher, &ZPackagePublisher::publishingChanged);
        // The exported bytes are read before the post, since the work folder is deleted when the
        // post ends.
        const QByteArray packageBytes = [&] {
            QFile f(work + "/package.zpk");
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        publisher.post(&package, iconIndex, m_library, updateDes);
        QVERIFY(publisher.publishing());
        // No waiting here: the pictures are copied and zipped before post() returns.
        QCOMPARE(entries, zipped);
        QTRY_COMPARE_WITH_TIMEOUT(user().replyInfo(), status("s000013"), 15000);
        QVERIFY(!publisher.publishing());
        QCOMPARE(publisher.uploadProgress(), 0.0);
        QCOMPARE(publishing.count(), 2);
        QVERIFY(publisher.workFolder().isEmpty());
        QVERIFY(!QFileInfo::exists(work));

        // One request for the check and one for the upload.
        QCOMPARE(m_peer.requests.size(), 2);
        const QByteArray request = m_peer.requests.last();
        QVERIFY(request.startsWith("POST /api/v1/store/reviews HTTP/1.1\r\n"));
        const QList<Part> parts = multipartParts(request);
        // A description-only update leaves out the package file, so the parts are packageInfo and
        // des; otherwise package follows as the third.
        QCOMPARE(parts.size(), updateDes ? 2 : 3);
        // The spacing after the semicolons differs between the parts. The comparison is byte for
        // byte, so tidying it in the publisher would fail here.
        QCOMPARE(parts.at(0).disposition, QByteArray("form-data;name=\"packageInfo\""));
        QCOMPARE(parts.at(1).disposition,
                 QByteArray("form-data; name=\"des\"; filename=\"des.zip\""));
        QCOMPARE(parts.at(1).contentType, QByteArray("application/octet-stream"));
        QCOMPARE(parts.at(1).body, QByteArray("PK-stand-in"));
        if (!updateDes) {
            QCOMPARE(parts.at(2).disposition,
                     QByteArray("form-data;name=\"package\";filename=\"package.zpk\""));
            QCOMPARE(parts.at(2).contentType, QByteArray("application/octet-stream"));
            QCOMPARE(parts.at(2).body, packageBytes);
        }
        // The JSON has to be in compact form, on a single line.
        QVERIFY(!parts.at(0).body.contains('\n'));
        const QJsonObject info = QJsonDocument::fromJson(parts.at(0).body).object();
        // The names keep the gap of the missing picture and so match the files in the zip. Each
        // has a leading slash and commas join them, while the tags are joined with "#".
        QCOMPARE(info.value("overviews").toString(), QStringLiteral("/0.png,/2.jpg"));
        QCOMPARE(info.value("tags").toString(), QStringLiteral("sea#rock"));
        QCOMPARE(info.value("md5").toString(), package.md5());
        QCOMPARE(info.value("localGuid").toString(), m_library->guid());
        QCOMPARE(info.value("softVersion").toDouble(), zekra().version());
        QVERIFY(info.value("forMobile").isBool());
        QVERIFY(info.value("price").isDouble());
    }

    // The progress figures read the injected clock and never divide by zero.
    void progressFigures()
    {
        ZPackagePublisher publisher;
        qint64 now = 1000000;
        // The clock reads now by reference, so adding to now moves the publisher's time without
        // any real waiting.
        publisher.setClock([&now] { return now; });
        publisher.startProgress();
        QSignalSpy changes(&publisher, &ZPackagePublisher::uploadProgressChanged);
        const auto report = [&](qint64 sent, qint64 total) {
            // Invoked by name through the meta-object system, which needs the argument types to
            // match exactly. A failed QVERIFY in here returns from the lambda only; the test is
            // marked as failed but runs on.
            QVERIFY(QMetaObject::invokeMethod(&publisher, "postProgress", Q_ARG(qint64, sent),
                                              Q_ARG(qint64, total)));
        };

        now += 500;
        report(102400, 1024000); // 100 KiB in 0.5 s
        QCOMPARE(publisher.uploadSpeed(), 200.0);
        QCOMPARE(publisher.uploadProgress(), 0.1);
        // 1024000 - 102400 = 921600 bytes, or 900 KiB, are left; at 200 KiB/s that takes 4.5 s.
        QCOMPARE(publisher.remainTime(), 900.0 / 200.0);
        // Elapsed time counts whole seconds, so 500 ms still reads 0 and 1,500 ms reads 1.
        QCOMPARE(publisher.elapseTime(), 0.0);
        QCOMPARE(changes.count(), 1);

        // No time has passed since the last report, so a speed would mean dividing by 0 ms. The
        // old speed is kept while the progress still moves on to 204800 / 1024000 = 0.2.
        report(204800, 1024000); // same millisecond: the speed stays
        QCOMPARE(publisher.uploadSpeed(), 200.0);
        QCOMPARE(publisher.uploadProgress(), 0.2);
        QCOMPARE(changes.count(), 2);
        QVERIFY(finite(publisher));

        now += 1000; // 1,500 ms since the start; 200 KiB since the last timed report
        report(307200, 1024000);
        QCOMPARE(publisher.elapseTime(), 1.0);
        // 307200 - 102400 = 204800 bytes, or 200 KiB, in 1,000 ms. Had the report without elapsed
        // time moved the starting point to 204800, this would give 100.
        QCOMPARE(publisher.uploadSpeed(), 200.0);
        QCOMPARE(changes.count(), 3);

        now += 1;
        report(0, 0); // a total of 0
        QCOMPARE(publisher.uploadProgress(), 0.0);
        QVERIFY(finite(publisher));

        // Both this report and the one before it have 0 bytes sent, so the speed is 0 although
        // time has passed, and 1000 bytes remain to be divided by it.
        now += 1;
        report(0, 1000); // nothing sent: no speed, the remaining time stays finite
        QCOMPARE(publisher.uploadSpeed(), 0.0);
        QVERIFY(finite(publisher));
    }

    // A failed export of the pictures' zip reports s110400 and sends nothing.
    void compressionFailure()
    {
        ZPackagePublisher publisher;
        publisher.setCompressor([](const QString &, const QString &) { return false; });
        ZPackage package;
        publisher.checkedPackage(&package, m_library);
        QTRY_COMPARE_WITH_TIMEOUT(user().replyInfo(), status("s000011"), 15000);
        const QString work = publisher.workFolder();
        QVERIFY(QFileInfo::exists(work));
        // Attached after the check's reply has come in, so it counts only what post() reports.
        QSignalSpy replies(&user(), &ZUser::replyInfoChanged);
        publisher.post(&package, 0, m_library, false);
        // Tested without waiting: the failure is reported, and the folder removed, before post()
        // returns.
        QCOMPARE(replies.count(), 1);
        QCOMPARE(user().replyInfo(), status("s110400"));
        QVERIFY(!publisher.publishing());
        QVERIFY(!QFileInfo::exists(work));
        // The one request is the check made above; the upload was never started.
        QCOMPARE(m_peer.requests.size(), 1);
    }

    // A package that holds nothing but its indexes and cover is not exported and nothing is
    // asked: the account is told it cannot be published.
    void emptyPackageRefused()
    {
        // Its own package, because the shared one was given a picture in initTestCase().
        auto *empty =
            qobject_cast<ZResourcePackage *>(resource().addNewPackage(ZResource::PT_Symbol));
        QVERIFY(empty);
        // The folder gets an index and a cover, files that do not count as content. A picture
        // inside Symbol, as giveContent() writes it, would make the package publishable.
        const QString folder = empty->resUrl().toLocalFile();
        QVERIFY(QDir(folder).mkpath(QStringLiteral("Symbol")));
        QFile index(folder + QStringLiteral("/Symbol/index.json"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("{}");
        index.close();
        QImage(8, 8, QImage::Format_ARGB32).save(folder + QStringLiteral("/icon.png"));
        m_peer.requests.clear();
        user().setReplyInfo(QStringLiteral("before"));
        ZPackagePublisher publisher;
        ZPackage package;
        publisher.checkedPackage(&package, empty);
        // The refusal is there as soon as the call returns, with neither a work folder nor an MD5
        // left by it.
        QCOMPARE(user().replyInfo(), status("s110406"));
        QVERIFY(publisher.workFolder().isEmpty());
        QVERIFY(package.md5().isEmpty());
        QTest::qWait(200); // nothing may reach the peer within this time
        QVERIFY(m_peer.requests.isEmpty());
    }

    // Posting without a checked package, or with no library package, sends nothing.
    void refusals()
    {
        ZPackagePublisher publisher;
        ZPackage package;
        // A store package is passed where the library package belongs. No export takes place, so
        // the post below finds no work folder and ends with s110400.
        publisher.checkedPackage(&package, &package); // not a library package
        QVERIFY(publisher.workFolder().isEmpty());
        user().setReplyInfo(QStringLiteral("before"));
        publisher.post(&package, 0, m_library, false);
        QCOMPARE(user().replyInfo(), status("s110400"));
        QVERIFY(!publisher.publishing());
        QTest::qWait(200); // nothing may reach the peer within this time
        QVERIFY(m_peer.requests.isEmpty());
    }

    // cancelPost during an upload the peer never answers, and a publisher destroyed during
    // one: no work folder stays, the figures are reset.
    void cancelAndDestroy()
    {
        // Without its route the upload meets a silent peer.
        m_peer.routes.remove("/api/v1/store/reviews");
        // Declared outside the block so that the list outlives both the publisher and the
        // compressor that points to it.
        QStringList entries;
        ZPackage package;
        QString work;
        {
            ZPackagePublisher publisher;
            publisher.setCompressor(recordingCompressor(&entries));
            publisher.checkedPackage(&package, m_library);
            QTRY_COMPARE_WITH_TIMEOUT(user().replyInfo(), status("s000011"), 15000);
            // Switched on only after the check was answered, as the upload is what has to hang.
            m_peer.silent = true;
            work = publisher.workFolder();
            publisher.post(&package, 0, m_library, false);
            QVERIFY(publisher.publishing());
            // Waits until the upload has reached the peer, so that the cancel meets a transfer
            // under way and not one still to be sent.
            QTRY_COMPARE_WITH_TIMEOUT(m_peer.requests.size(), 2, 15000);
            publisher.cancelPost();
            QVERIFY(!publisher.publishing());
            QCOMPARE(publisher.uploadProgress(), 0.0);
            QVERIFY(publisher.workFolder().isEmpty());
            QVERIFY(!QFileInfo::exists(work));
            // A cancel is reported to the account too, with a code of its own, before cancelPost()
            // returns.
            QCOMPARE(user().replyInfo(), status("s100001"));

            // A new check and post after the cancel, then the publisher goes away mid-upload.
            publisher.checkedPackage(&package, m_library);
            // Counts requests, not replies: the first check, the cancelled upload and this second
            // check make 3, and the upload below is the fourth.
            QTRY_COMPARE_WITH_TIMEOUT(m_peer.requests.size(), 3, 15000);
            m_peer.silent = true;
            work = publisher.workFolder();
            publisher.post(&package, 0, m_library, false);
            QTRY_COMPARE_WITH_TIMEOUT(m_peer.requests.size(), 4, 15000);
        }
        // The publisher was destroyed at the end of the block, in the middle of its upload, and
        // its destruction must have removed the folder.
        QVERIFY(!QFileInfo::exists(work));
        m_peer.silent = false;
        // Puts back the route removed at the start of this test, which init() does not do.
        m_peer.setRoute("/api/v1/store/reviews", "200 OK", QByteArray(),
                        status("s000013").toUtf8());
    }

    // The text must not be empty, and asking a second time must give the same text.
    void protocol()
    {
        ZPackagePublisher publisher;
        const QString text = publisher.postProtocol();
        QVERIFY(!text.isEmpty());
        QCOMPARE(publisher.postProtocol(), text);
    }

    // Publishing to the store server: checked and posted, stored pending review with its
    // pictures unpacked; the same package again is known and updates its description alone;
    // a library package whose GUID another author uses is refused.
    void endToEnd()
    {
        ZStoreServerFixture server;
        QVERIFY(server.start());
        // The core is already running; the new address takes effect without a restart because the
        // environment is consulted again for later requests.
        qputenv("ZEKRA_STORE_URL", server.url().toUtf8());
        // Runs on each way out, including the early return of a failed check, so the peer's
        // address and the log-in flag are restored even then. It is declared after the server and
        // therefore runs while the server object still exists.
        const auto restore = qScopeGuard([&] {
            qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
            user().setLogined(true);
            server.stop();
        });
        // The account is created and logged in with the hex MD5 of the password, so both calls
        // have to use this same digest.
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash("secret1", QCryptographicHash::Md5).toHex());
        QCOMPARE(server
                     .request("POST", "/api/v1//user",
                              ZNetHelper::formText({ { "name", "author" },
                                                     { "email", "author@example.org" },
                                                     { "password", digest },
                                                     { "passwordLevel", "2" } })
                                  .toUtf8())
                     .statusCode,
                 QStringLiteral("s000001"));
        // The flag set in initTestCase() is cleared first; otherwise the wait below would succeed
        // at once without a real log-in.
        user().setLogined(false);
        user().login(QStringLiteral("author"), digest, 7);
        QTRY_VERIFY_WITH_TIMEOUT(user().logined(), 20000);

        ZPackagePublisher publisher;
        ZPackage package;
        package.setLocalGuid(m_library->guid());
        package.setName("Coast");
        package.setCateTitle("Maps");
        package.setOverviews({ QUrl::fromLocalFile(m_pictures.filePath("a.png")).toString(),
                               QUrl::fromLocalFile(m_pictures.filePath("c.jpg")).toString() });
        publisher.checkedPackage(&package, m_library);
        QTRY_COMPARE_WITH_TIMEOUT(replyCode(), QStringLiteral("s000011"), 20000);
        // Icon index 1 is c.jpg here, since this list has only two pictures and no gap; they are
        // stored as 0.png and 1.jpg.
        publisher.post(&package, 1, m_library, false);
        QTRY_VERIFY_WITH_TIMEOUT(!publisher.publishing(), 20000);
        QCOMPARE(replyCode(), QStringLiteral("s000013"));
        const QList<QVariantMap> stored = server.rows(
            "SELECT review_status, state FROM packages WHERE md5 = ?", { package.md5() });
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value("review_status").toInt(), 0);
        QCOMPARE(stored.first().value("state").toInt(), 0);
        const QDir pictures(server.dataDir() + "/packageDes/uploads/" + package.md5());
        QCOMPARE(pictures.entryList(QDir::Files, QDir::Name),
                 QStringList({ "0.png", "1.jpg", "icon.png" }));
        const QJsonObject posted = server.requestLog().last();
        QCOMPARE(posted.value("path").toString(), QStringLiteral("/api/v1/store/reviews"));
        const QJsonObject postedParts = posted.value("multipart").toObject();
        // QJsonObject returns its keys sorted, so this shows which parts came, not the order they
        // were sent in.
        QCOMPARE(postedParts.keys(), QStringList({ "des", "package", "packageInfo" }));
        QCOMPARE(postedParts.value("package").toObject().value("fileName").toString(),
                 QStringLiteral("package.zpk"));

        // The same package again: known to the server, so only its description goes.
        publisher.checkedPackage(&package, m_library);
        QTRY_COMPARE_WITH_TIMEOUT(replyCode(), QStringLiteral("s110004"), 20000);
        // Taken after the check was answered, so that mid(logged) holds the requests of the
        // following post alone.
        const int logged = server.requestLog().size();
        publisher.post(&package, 0, m_library, true);
        QTRY_VERIFY_WITH_TIMEOUT(!publisher.publishing(), 20000);
        QCOMPARE(replyCode(), QStringLiteral("s000013"));
        const QList<QJsonObject> log = server.requestLog().mid(logged);
        QCOMPARE(log.size(), 1);
        const QJsonObject parts = log.first().value("multipart").toObject();
        QCOMPARE(parts.keys(), QStringList({ "des", "packageInfo" }));
        QCOMPARE(parts.value("des").toObject().value("fileName").toString(),
                 QStringLiteral("des.zip"));

        // Another author's package holds the GUID of a second library package.
        auto *other =
            qobject_cast<ZResourcePackage *>(resource().addNewPackage(ZResource::PT_Symbol));
        QVERIFY(other);
        QVERIFY(giveContent(other));
        // The author id differs from that of the account logged in above, and the bytes differ
        // from those of the library package, so the shared GUID is all that can link the two.
        ZStoreServerFixture::PackageRow row;
        row.localGuid = other->guid();
        row.name = "Theirs";
        row.authorId = 424242;
        QVERIFY(server.addPackage(row, "other bytes") > 0);
        // No GUID is set on this package, so the one the server recognises has to come from the
        // library package passed beside it.
        ZPackage theirs;
        publisher.checkedPackage(&theirs, other);
        QTRY_COMPARE_WITH_TIMEOUT(replyCode(), QStringLiteral("s110005"), 20000);
        user().logout();
    }

private:
    // Puts a symbol picture into the package's symbols' folder, which makes it one to publish.
    static bool giveContent(ZResourcePackage *package)
    {
        // Returns false when the folder cannot be created or the picture cannot be saved. An
        // existing folder is fine for mkpath, so calling this twice on a package does no harm.
        const QString folder = package->resUrl().toLocalFile() + QStringLiteral("/Symbol");
        return QDir().mkpath(folder) &&
            QImage(8, 8, QImage::Format_ARGB32).save(folder + QStringLiteral("/0F2C.png"));
    }

    // Members are destroyed in reverse order, so both temporary folders outlive the core and the
    // peer declared below them.
    QTemporaryDir m_home;
    QTemporaryDir m_pictures;
    ZCannedReplyServer m_peer;
    ZekraCoreFixture m_core;
    // A guarded pointer: it turns null if the package object is destroyed elsewhere, where a raw
    // pointer would be left dangling.
    QPointer<ZResourcePackage> m_library;
};

ZEKRA_TEST_MAIN(TestZPackagePublisher)
#include "tst_zpackagepublisher.moc"
