// The store server's publishing and review routes: the author's pre-check, uploads stored
// pending review with their description pictures unpacked, the refusals of bad uploads and
// hostile description archives, and the reviewer's lists, decisions and rights.
#include "ZStoreServerFixture.h"
#include "ZTestPackageFile.h"
#include "ZTestZip.h"
#include "ZekraTestMain.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Base of the review routes. The upload posts to it as it stands; lists, status checks and single
// packages are addressed by appending a path, such as "/mine" or '/' plus an MD5.
const QByteArray kReviews = "/api/v1/store/reviews";
// Separates the parts of a multipart body. It must not occur inside any part's bytes, or the
// server would split that part there.
const QByteArray kBoundary = "zekra-test-boundary-7f3a9c";

// Gives 32 lower-case hex digits. The tests use this one text as the key of the database row, the
// name of the picture folder and the stem of the package file, so its form matters in all three
// places.
QByteArray md5Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// Encodes a 24 x 16 picture of one colour. The format has to be passed because a buffer, unlike a
// file, has no suffix to tell it from.
QByteArray picture(const char *format, const QColor &color)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, so it has to be open before the save, and bytes is
    // complete as soon as the save returns.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

using ZipEntry = ZTestZip::Entry;

// One part of a multipart body: its Content-Disposition value and its bytes.
struct Part
{
    QByteArray disposition;
    QByteArray content;
};

// Builds the whole request as raw bytes, headers included, so that a test controls the exact
// framing. Everything is a QByteArray because packages and pictures contain zero bytes, which
// survive this concatenation. An empty cookie makes a logged-out request.
QByteArray multipartRequest(const QByteArray &method, const QList<Part> &parts,
                            const QByteArray &cookie)
{
    QByteArray body;
    for (const Part &part : parts) {
        // The line break after the content belongs to the next delimiter and not to the part, so
        // the server gets the package bytes unchanged and their MD5 still matches.
        body += "--" + kBoundary + "\r\nContent-Disposition: " + part.disposition + "\r\n\r\n" +
            part.content + "\r\n";
    }
    // The last delimiter carries two more dashes, which ends the body. It has to be added before
    // the length is taken below.
    body += "--" + kBoundary + "--\r\n";
    QByteArray bytes = method + ' ' + kReviews + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
        "Connection: close\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
        "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    // No Cookie header at all is sent for a logged-out caller, rather than one with an empty
    // value.
    if (!cookie.isEmpty())
        bytes += "Cookie: " + cookie + "\r\n";
    return bytes + "\r\n" + body;
}

// Describes a package as the upload's JSON part. Two values are uneven on purpose of the checks in
// uploadStoredPending: "river#lake#river" has to end as two tags, and "/9.png" names a picture
// that m_goodDes lacks, so only 0.png and 2.jpg may become overviews.
QByteArray packageInfo(const QByteArray &md5, const QString &localGuid,
                       const QString &description = QStringLiteral("Rivers and lakes"))
{
    const QJsonObject info {
        { QStringLiteral("localGuid"), localGuid },
        { QStringLiteral("name"), QStringLiteral("Water") },
        { QStringLiteral("description"), description },
        { QStringLiteral("tags"), QStringLiteral("river#lake#river") },
        { QStringLiteral("price"), 5 },
        { QStringLiteral("categoryTitle"), QStringLiteral("Maps") },
        { QStringLiteral("categoryUse"), QStringLiteral("map use") },
        { QStringLiteral("categoryColor"), QStringLiteral("#112233") },
        { QStringLiteral("categorySubTitle"), QStringLiteral("World") },
        { QStringLiteral("softVersion"), 3.0 },
        { QStringLiteral("md5"), QString::fromLatin1(md5) },
        { QStringLiteral("overviews"), QStringLiteral("/0.png,/2.jpg,/9.png") },
        { QStringLiteral("forMobile"), false },
    };
    return QJsonDocument(info).toJson(QJsonDocument::Compact);
}

// Every file below the folder, as paths relative to it.
QStringList filesBelow(const QString &folder)
{
    // Hidden entries are included because staging folders start with a dot; without that flag
    // leftovers in them would go unnoticed. Only files are listed, so an empty folder does not
    // show, and a folder that does not exist gives an empty list.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The order in which a directory is read is not fixed, so the list is sorted to be comparable
    // with a literal one.
    files.sort();
    return files;
}
} // namespace

// Lets lists of entries travel through the data table of hostileArchive as a column type. The
// macro has to stand at global scope, which is why it follows the unnamed namespace.
Q_DECLARE_METATYPE(ZipEntry)

class TestZReviewRoutes : public QObject
{
    Q_OBJECT

    ZStoreServerFixture m_server;
    // A folder apart from the server's data. Absolute names and the symbolic link in
    // hostileArchive_data point to it, and it has to stay empty throughout.
    QTemporaryDir m_outside;
    // The description archive most uploads send. It is filled once in initTestCase and only read
    // afterwards.
    QByteArray m_goodDes;

    // Posts a package as that account and returns the server's status code. Without withPackage
    // the third part is missing altogether, which is how a description-only update differs from a
    // package of zero bytes. A null account name stands for a logged-out caller.
    QString upload(const QString &account, const QByteArray &info, const QByteArray &des,
                   const QByteArray &package, bool withPackage = true) const
    {
        // The parts as the program's publisher writes them.
        QList<Part> parts { { "form-data;name=\"packageInfo\"", info },
                            { "form-data; name=\"des\"; filename=\"des.zip\"", des } };
        if (withPackage)
            parts.append({ "form-data;name=\"package\";filename=\"package.zpk\"", package });
        // A deadline long enough for a package over the server's bound on a loaded machine.
        return m_server.raw(multipartRequest("POST", parts, m_server.cookie(account)), 60000)
            .statusCode;
    }
    // Sends a request without a body and returns just the status code; the parameters of the
    // review decisions all travel in the target's query.
    QString call(const QByteArray &method, const QByteArray &target, const QString &account) const
    {
        return m_server.request(method, target, QByteArray(), m_server.cookie(account)).statusCode;
    }
    // Reads the package straight from the database, past the routes. An empty map means that no
    // such row exists, which the refusal tests rely on.
    QVariantMap row(const QByteArray &md5) const
    {
        const QList<QVariantMap> rows = m_server.rows(
            QStringLiteral("SELECT * FROM packages WHERE md5 = ?"), { QString::fromLatin1(md5) });
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }
    // Where the pictures of an accepted upload end up: one folder for each package, named by its
    // MD5.
    QString desFolder(const QByteArray &md5) const
    {
        return m_server.dataDir() + QStringLiteral("/packageDes/uploads/") +
            QString::fromLatin1(md5);
    }
    // The MD5s of the reviewer's list of that review status.
    QStringList reviewList(int status) const
    {
        // The list is always asked for as rita, the reviewer set in initTestCase.
        const ZStoreServerFixture::Reply reply =
            m_server.request("GET", kReviews + "/reviewings?status=" + QByteArray::number(status),
                             QByteArray(), m_server.cookie(QStringLiteral("rita")));
        QStringList md5s;
        // A refused request gives an empty list, the same result as a status that has no packages.
        if (reply.statusCode != QLatin1String("s000014"))
            return md5s;
        const QJsonObject message = reply.json.value("message").toObject();
        const QJsonArray packages = message.value("packages").toArray();
        for (const QJsonValue &entry : packages)
            md5s.append(entry.toObject().value("md5").toString());
        if (message.value("count").toInt() != md5s.size())
            md5s.append(QStringLiteral("count differs"));
        return md5s;
    }
    // Returns the MD5s, not the names, of the packages on sale. The request carries no cookie, so
    // this is what a logged-out visitor sees.
    QStringList goodsNames() const
    {
        QStringList names;
        const QJsonObject byTitle =
            m_server.request("GET", "/api/v1/store/goods").json.value("message").toObject();
        // The goods arrive as an object of lists; the keys are dropped here and the lists joined
        // into one.
        for (const QJsonValue &list : byTitle) {
            for (const QJsonValue &package : list.toArray())
                names.append(package.toObject().value(QStringLiteral("md5")).toString());
        }
        return names;
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this once before the other tests. The reviewer is set before the server
        // starts, and the accounts, the category and the archive made here are shared by all the
        // tests, which leave their packages in the same database.
        QVERIFY(m_outside.isValid());
        m_server.setReviewer(QStringLiteral("rita"));
        QVERIFY(m_server.start());
        for (const char *name : { "alice", "bob", "rita", "nameless" })
            QVERIFY(m_server.addAccount(name));
        // Takes the name away again, leaving an account that can log in but has none. The rows "no
        // user name" expect s110003 for it instead of the s110001 of a logged-out caller.
        QVERIFY(m_server.execute(QStringLiteral("UPDATE accounts SET name = NULL WHERE id = ?"),
                                 { m_server.accountId(QStringLiteral("nameless")) }));
        // Has the same title, use, colour and subtitle as packageInfo sends, so that uploads fall
        // into an existing category.
        QVERIFY(m_server.addCategory(QStringLiteral("Maps"), QStringLiteral("map use"),
                                     QStringLiteral("#112233"), { QStringLiteral("World") }));
        // Of these six entries three may be kept: icon.png, 0.png and 2.jpg. notes.txt and
        // fake.png hold no picture, whatever the second one's suffix says, and sub/3.png is a real
        // picture but not at the top level. The unusable ones are left out without refusing the
        // upload.
        m_goodDes = ZTestZip::archive({
            { "icon.png", picture("PNG", Qt::red) },
            { "0.png", picture("PNG", Qt::green) },
            { "2.jpg", picture("JPG", Qt::blue) },
            { "notes.txt", "not a picture" },
            { "fake.png", "text named like a picture" },
            { "sub/3.png", picture("PNG", Qt::green) },
        });
    }

    // The codes by case: s000011 lets the author go on, s110004 says that the author has already
    // uploaded exactly this package, s110005 that the MD5 or the local guid belongs to someone
    // else, and s110000 refuses malformed input.
    void packageStatus_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("md5");
        QTest::addColumn<QByteArray>("localGuid");
        QTest::addColumn<QString>("code");
        // Has to be the same text that packageStatus passes to addPackage, since the stored row is
        // found by this MD5.
        const QByteArray md5 = md5Of("alice's atlas");
        const QByteArray other = md5Of("something new");
        QTest::newRow("logged out") << QString() << other << QByteArray("g-new") << "s110001";
        QTest::newRow("no user name") << "nameless" << other << QByteArray("g-new") << "s110003";
        QTest::newRow("new package") << "alice" << other << QByteArray("g-new") << "s000011";
        QTest::newRow("own package again") << "alice" << md5 << QByteArray("g-atlas") << "s110004";
        // A known guid with new bytes is a new version by the same author, so it is allowed like a
        // new package. authorsUploadsFollowDecisions carries such an upload through.
        QTest::newRow("own guid, new md5")
            << "alice" << other << QByteArray("g-atlas") << "s000011";
        // The guid alone is enough to clash, and in the next row the MD5 alone, so both have to be
        // looked up.
        QTest::newRow("another's guid") << "bob" << other << QByteArray("g-atlas") << "s110005";
        QTest::newRow("another's md5") << "bob" << md5 << QByteArray("g-bob") << "s110005";
        // The length of 32 is right and only the characters are wrong, so a check of the length
        // alone would let this pass.
        QTest::newRow("md5 not hex")
            << "alice" << QByteArray(32, 'z') << QByteArray("g") << "s110000";
        QTest::newRow("no local guid") << "alice" << other << QByteArray() << "s110000";
    }
    void packageStatus()
    {
        QFETCH(QString, account);
        QFETCH(QByteArray, md5);
        QFETCH(QByteArray, localGuid);
        QFETCH(QString, code);
        // This function runs once for each data row on the same database. The first run stores the
        // atlas and the later ones find it, so there is never a second row with this guid.
        if (m_server.rows(QStringLiteral("SELECT id FROM packages WHERE local_guid = 'g-atlas'"))
                .isEmpty()) {
            ZStoreServerFixture::PackageRow atlas;
            atlas.name = QStringLiteral("Atlas");
            atlas.localGuid = QStringLiteral("g-atlas");
            atlas.authorId = m_server.accountId(QStringLiteral("alice"));
            atlas.cateTitle = QStringLiteral("Maps");
            QVERIFY(m_server.addPackage(atlas, "alice's atlas") > 0);
        }
        // The values go into the query unescaped, which works because they hold only letters,
        // digits and dashes. The empty guid still sends "localGuid=", a parameter without a value.
        QCOMPARE(call("GET", kReviews + "/packageStatus?md5=" + md5 + "&localGuid=" + localGuid,
                      account),
                 code);
    }

    // An upload is stored pending and offline with the pictures of its archive; a second
    // post without the package updates the description only.
    void uploadStoredPending()
    {
        const QByteArray package = ZTestPackageFile::withContent("package bytes of water");
        const QByteArray md5 = md5Of(package);
        QCOMPARE(upload("alice", packageInfo(md5, "g-water"), m_goodDes, package),
                 QStringLiteral("s000013"));

        // A review status of 0 means waiting, 1 passed and -1 rejected; state is 1 while the
        // package is online and 0 otherwise. The two are kept apart, as a passed package need not
        // be online.
        QVariantMap stored = row(md5);
        QCOMPARE(stored.value("review_status").toInt(), 0);
        QCOMPARE(stored.value("state").toInt(), 0);
        QCOMPARE(stored.value("author_id").toLongLong(), m_server.accountId("alice"));
        QCOMPARE(stored.value("size").toLongLong(), qint64(package.size()));
        QCOMPARE(stored.value("icon").toString(), QStringLiteral("icon.png"));
        QCOMPARE(stored.value("sub_dir").toString(), QStringLiteral("uploads/"));
        // The path is taken from the row's own file name, so this also proves that the row leads
        // to the stored bytes.
        QFile file(m_server.dataDir() + "/packages/" + stored.value("file_name").toString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), package);
        // Only what decodes as a picture at the archive's top level is kept.
        QCOMPARE(filesBelow(desFolder(md5)),
                 QStringList({ QStringLiteral("0.png"), QStringLiteral("2.jpg"),
                               QStringLiteral("icon.png") }));
        // Kept to show further down that the description-only post changed this row instead of
        // making another.
        const qint64 id = stored.value("id").toLongLong();
        QStringList overviews;
        for (const QVariantMap &overview :
             m_server.rows("SELECT name FROM package_overviews WHERE package_id = ?"
                           " ORDER BY position",
                           { id }))
            overviews.append(overview.value("name").toString());
        // "/0.png,/2.jpg,/9.png" was sent; the leading slashes are gone and 9.png, which the
        // archive did not hold, has been dropped.
        QCOMPARE(overviews, QStringList({ QStringLiteral("0.png"), QStringLiteral("2.jpg") }));
        // "river#lake#river" has three tags but only two different ones.
        QCOMPARE(m_server.rows("SELECT tag FROM package_tags WHERE package_id = ?", { id }).size(),
                 2);
        // A waiting upload must not be on sale, yet its author is already told s110004 when asking
        // again.
        QVERIFY(!goodsNames().contains(QString::fromLatin1(md5)));
        QCOMPARE(
            call("GET", kReviews + "/packageStatus?md5=" + md5 + "&localGuid=g-water", "alice"),
            QStringLiteral("s110004"));

        // The description alone: the package file stays, the pictures are replaced.
        const QByteArray iconOnly =
            ZTestZip::archive({ { "icon.png", picture("PNG", Qt::yellow) } });
        // The package is found by its MD5 here, since no bytes are sent. For an MD5 that is not
        // stored the same post is refused, see "description of an unknown package".
        QCOMPARE(
            upload("alice", packageInfo(md5, "g-water", "Seas too"), iconOnly, QByteArray(), false),
            QStringLiteral("s000013"));
        stored = row(md5);
        QCOMPARE(stored.value("id").toLongLong(), id);
        QCOMPARE(stored.value("description").toString(), QStringLiteral("Seas too"));
        // The size still is that of the first post, so leaving out the package part did not reset
        // the file's data.
        QCOMPARE(stored.value("size").toLongLong(), qint64(package.size()));
        QCOMPARE(filesBelow(desFolder(md5)), QStringList { QStringLiteral("icon.png") });
        // The info still names its three overviews, but the new archive holds only icon.png, so
        // none of them may stay.
        QVERIFY(m_server.rows("SELECT name FROM package_overviews WHERE package_id = ?", { id })
                    .isEmpty());
        QCOMPARE(m_server.rows("SELECT id FROM packages WHERE md5 = ?", { QString(md5) }).size(),
                 1);
        // Nothing is left of the folders the pictures were unpacked in.
        QCOMPARE(filesBelow(m_server.dataDir() + "/packageDes/uploads").size(), 1);

        // Another author cannot replace it.
        QCOMPARE(upload("bob", packageInfo(md5, "g-bob"), m_goodDes, package),
                 QStringLiteral("s110005"));
        // The refusal must leave the ownership alone too, even though bob sent the very same
        // bytes.
        QCOMPARE(row(md5).value("author_id").toLongLong(), m_server.accountId("alice"));
    }

    // Each row breaks one condition and keeps the others good, so that the code expected can come
    // from that condition.
    void uploadRefused_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<bool>("withPackage");
        QTest::addColumn<QString>("code");
        const QByteArray package = ZTestPackageFile::withContent("refused package");
        const QByteArray md5 = md5Of(package);
        QTest::newRow("logged out")
            << QString() << packageInfo(md5, "g-r") << package << true << "s110001";
        QTest::newRow("no user name")
            << "nameless" << packageInfo(md5, "g-r") << package << true << "s110003";
        // The package itself is fine; only the MD5 announced for it belongs to other bytes.
        QTest::newRow("md5 mismatch")
            << "alice" << packageInfo(md5Of("other bytes"), "g-r") << package << true << "s110000";
        QTest::newRow("info not json")
            << "alice" << QByteArray("{md5:") << package << true << "s110000";
        // Works because no row of this table is ever stored: the package with this MD5 stays
        // unknown to the server.
        QTest::newRow("description of an unknown package")
            << "alice" << packageInfo(md5, "g-r") << QByteArray() << false << "s110000";
        // One byte over the bound, with its true MD5.
        const QByteArray large(104857601, 'x');
        // 100 x 1024 x 1024 is 104857600, so this is the smallest size that is too large. The
        // bytes are no package file either, which alone would give s110406 as in
        // emptyPackageRefused_data; s110000 therefore shows that the size decides first.
        QTest::newRow("package over 100 MiB")
            << "alice" << packageInfo(md5Of(large), "g-large") << large << true << "s110000";
    }
    void uploadRefused()
    {
        QFETCH(QString, account);
        QFETCH(QByteArray, info);
        QFETCH(QByteArray, package);
        QFETCH(bool, withPackage);
        QFETCH(QString, code);
        // Earlier tests have left packages in the database and on disk, so the state before and
        // after is compared instead of expecting nothing.
        const int packagesBefore = m_server.rows("SELECT id FROM packages").size();
        const QStringList filesBefore = filesBelow(m_server.dataDir() + "/packages");
        QCOMPARE(upload(account, info, m_goodDes, package, withPackage), code);
        QCOMPARE(m_server.rows("SELECT id FROM packages").size(), packagesBefore);
        QCOMPARE(filesBelow(m_server.dataDir() + "/packages"), filesBefore);
    }

    // A declared body over the server's bound is answered before any of it is sent.
    void declaredBodyOverBound()
    {
        const QByteArray head = "POST " + kReviews + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
            "Connection: close\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
            "\r\nContent-Length: " + QByteArray::number(qint64(200) * 1024 * 1024) + "\r\n" +
            "Cookie: " + m_server.cookie("alice") + "\r\n\r\n";
        // Only the head is sent, so a server that waited for the 200 MiB it announces would not
        // answer at all. The refusal is checked by its HTTP status, not by a store status code.
        QCOMPARE(m_server.raw(head).httpStatus, 413);
    }

    void hostileArchive_data()
    {
        QTest::addColumn<QList<ZipEntry>>("entries");
        // A valid picture, so that an entry is refused for its name or kind and not for its
        // content.
        const QByteArray png = picture("PNG", Qt::red);
        const QByteArray outside = QFile::encodeName(m_outside.path());
        QTest::newRow("climbs out")
            << QList<ZipEntry> { { "icon.png", png }, { "../escape.png", png } };
        // The name begins harmlessly: "a/" goes one level down and the two ".." go two up, which
        // ends one level above the folder. Looking only at the start of a name would miss it.
        QTest::newRow("climbs out of a folder")
            << QList<ZipEntry> { { "a/../../escape.png", png } };
        // Uses a real folder that can be written to, so an entry unpacked under its absolute name
        // would appear in m_outside and be found.
        QTest::newRow("absolute name")
            << QList<ZipEntry> { { "icon.png", png }, { outside + "/escape.png", png } };
        // A backslash separates folders on Windows only, and a drive letter has a meaning only
        // there, but both names are refused on every platform the test runs on.
        QTest::newRow("backslash") << QList<ZipEntry> { { "..\\escape.png", png } };
        QTest::newRow("drive letter") << QList<ZipEntry> { { "C:/escape.png", png } };
        // The entry's content is the link's target and the flag marks it as a link. Its name alone
        // is that of an ordinary icon.
        QTest::newRow("symbolic link")
            << QList<ZipEntry> { { "icon.png", outside, true }, { "0.png", png } };
        // The last field is 0x40000000, or 1 GiB, while the entry's real content is a picture of a
        // few bytes.
        QTest::newRow("huge entry") << QList<ZipEntry> { { "0.png", png, false, 0x40000000u } };
        // The empty list stands for no archive at all; hostileArchive sends the bytes "PK junk"
        // for it.
        QTest::newRow("not an archive") << QList<ZipEntry>();
    }
    void hostileArchive()
    {
        QFETCH(QList<ZipEntry>, entries);
        // The row's name goes into the content, so each row has an MD5 of its own. The package is
        // otherwise valid, which leaves the archive as the reason for the refusal.
        const QByteArray package =
            ZTestPackageFile::withContent("hostile " + QByteArray(QTest::currentDataTag()));
        const QByteArray md5 = md5Of(package);
        const QByteArray des =
            entries.isEmpty() ? QByteArray("PK junk") : ZTestZip::archive(entries);
        // One bad entry refuses the whole upload, even when a good icon.png stands beside it. That
        // differs from the unusable files in m_goodDes, which are merely left out.
        QCOMPARE(upload("alice", packageInfo(md5, QString::fromLatin1(md5)), des, package),
                 QStringLiteral("s110000"));
        QVERIFY(row(md5).isEmpty());
        QVERIFY(!QFileInfo::exists(desFolder(md5)));
        QVERIFY(filesBelow(m_outside.path()).isEmpty());
        // The folders above the uploads folder are looked at one by one: packageDes, the data
        // folder and the folder that holds it.
        const QString parent = QFileInfo(m_server.dataDir()).absolutePath();
        QVERIFY(!QFileInfo::exists(parent + "/escape.png"));
        QVERIFY(!QFileInfo::exists(m_server.dataDir() + "/packageDes/escape.png"));
        QVERIFY(!QFileInfo::exists(m_server.dataDir() + "/escape.png"));
        // Paths come relative to the uploads folder, so a leading dot means a file that was left
        // in a staging folder.
        for (const QString &file : filesBelow(m_server.dataDir() + "/packageDes/uploads"))
            QVERIFY2(!file.startsWith('.'), qPrintable(file));
    }

    // The pictures of one upload are bounded in number and in pixels together, told from
    // their headers: one picture more than either bound refuses the upload and stores nothing.
    void pictureBounds_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("code");
        // Sixteen pictures of 24 x 24 have 9216 pixels together, so this row and the next test the
        // number alone.
        QTest::newRow("16 small pictures") << 16 << 24 << "s000013";
        QTest::newRow("17 small pictures") << 17 << 24 << "s110000";
        // Four times 4096 x 4096 is 67108864 pixels and still accepted; a fifth picture makes
        // 83886080 and is refused. With so few pictures the bound on their number plays no part,
        // and 4096 is itself still allowed as a side.
        QTest::newRow("4 pictures of 4096 x 4096") << 4 << 4096 << "s000013";
        QTest::newRow("5 pictures of 4096 x 4096") << 5 << 4096 << "s110000";
    }
    void pictureBounds()
    {
        QFETCH(int, count);
        QFETCH(int, side);
        QFETCH(QString, code);
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Quality 0 asks for the strongest PNG compression. One 4096 x 4096 picture takes 64 MiB
        // unpacked, but a single colour packs very small, so the upload stays far below the bound
        // on the body.
        image.save(&buffer, "PNG", 0);
        QList<ZipEntry> entries;
        // All entries share the same bytes and differ only in name. None is called icon.png, so
        // the accepted uploads have no icon.
        for (int i = 0; i < count; ++i)
            entries.append({ QByteArray::number(i) + ".png", png });
        // Count and side are part of the content, which gives each row its own MD5.
        const QByteArray package =
            ZTestPackageFile::withContent("package with " + QByteArray::number(count) +
                                          " pictures of " + QByteArray::number(side));
        const QByteArray md5 = md5Of(package);
        // The guid contains the MD5 as well. With one guid for all rows, a later upload would
        // replace the earlier one as a new version.
        QCOMPARE(upload("alice", packageInfo(md5, "g-bounds-" + md5), ZTestZip::archive(entries),
                        package),
                 code);
        // All or nothing: an accepted upload keeps every picture, and a refused one has no folder,
        // which filesBelow reports as zero files.
        QCOMPARE(filesBelow(desFolder(md5)).size(), code == QLatin1String("s000013") ? count : 0);
    }

    // A picture larger than the bound on a side is left out, told by its header alone; the
    // upload keeps its other pictures and is stored without an icon.
    void oversizePictureLeftOut()
    {
        // One pixel wider than the 4096 that pictureBounds accepts, but only 8194 pixels in all,
        // so neither the number nor the sum of pixels is near its bound.
        QImage wide(4097, 2, QImage::Format_RGB32);
        wide.fill(Qt::black);
        QByteArray widePng;
        QBuffer buffer(&widePng);
        buffer.open(QIODevice::WriteOnly);
        wide.save(&buffer, "PNG");
        const QByteArray package = ZTestPackageFile::withContent("package with a wide picture");
        const QByteArray md5 = md5Of(package);
        QCOMPARE(upload("alice", packageInfo(md5, "g-wide"),
                        ZTestZip::archive(
                            { { "icon.png", widePng }, { "0.png", picture("PNG", Qt::red) } }),
                        package),
                 QStringLiteral("s000013"));
        QCOMPARE(filesBelow(desFolder(md5)), QStringList { QStringLiteral("0.png") });
    }

    // An upload whose row cannot be stored leaves no package file, no pictures and no staging
    // folder, and its pictures' addresses answer 404.
    void failedUploadLeavesNothing()
    {
        // A trigger makes the insert fail inside the database, after the upload itself has been
        // found good. PostgreSQL needs a function for it, while SQLite takes the statement in the
        // trigger. The condition on the name keeps every other upload working.
        if (ZStoreServerFixture::onPostgres()) {
            QVERIFY(m_server.execute(
                QStringLiteral("CREATE FUNCTION refuse_broken() RETURNS trigger LANGUAGE plpgsql AS"
                               " $$ BEGIN RAISE EXCEPTION 'refused'; END $$")));
            QVERIFY(m_server.execute(
                QStringLiteral("CREATE TRIGGER refuse_broken BEFORE INSERT ON packages FOR EACH ROW"
                               " WHEN (NEW.name = 'Broken') EXECUTE FUNCTION refuse_broken()")));
        } else {
            QVERIFY(m_server.execute(QStringLiteral(
                "CREATE TRIGGER refuse_broken BEFORE INSERT ON packages WHEN NEW.name = 'Broken'"
                " BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        }
        const QByteArray package = ZTestPackageFile::withContent("package whose row fails");
        const QByteArray md5 = md5Of(package);
        // packageInfo has no parameter for the name, so its JSON is read back and the name that
        // sets off the trigger is put in.
        QJsonObject info = QJsonDocument::fromJson(packageInfo(md5, "g-broken")).object();
        info.insert(QStringLiteral("name"), QStringLiteral("Broken"));
        // A failure of the store has its own code, so it cannot be mistaken for the s110000 of a
        // bad upload.
        QCOMPARE(upload("alice", QJsonDocument(info).toJson(), m_goodDes, package),
                 QStringLiteral("s121000"));
        QVERIFY(row(md5).isEmpty());
        QVERIFY(!QFileInfo::exists(desFolder(md5)));
        QVERIFY(!QFileInfo::exists(m_server.dataDir() + "/packages/" + md5 + ".zpk"));
        // Besides staging folders, no path may start with this MD5, which would be the final
        // picture folder.
        for (const QString &file : filesBelow(m_server.dataDir() + "/packageDes/uploads"))
            QVERIFY2(!file.startsWith('.') && !file.startsWith(md5), qPrintable(file));
        // Alice is asked for as well because an author may see the pictures of a waiting upload.
        // Her 404 therefore shows that they are gone and not just withheld.
        for (const QString &account : { QString(), QStringLiteral("alice") }) {
            QCOMPARE(m_server
                         .request("GET", "/packageDes/uploads/" + md5 + "/icon.png", QByteArray(),
                                  m_server.cookie(account))
                         .httpStatus,
                     404);
        }
        // On PostgreSQL a trigger is dropped from its table, on SQLite by name alone. The
        // PostgreSQL function stays, but nothing calls it any more.
        QVERIFY(m_server.execute(ZStoreServerFixture::onPostgres()
                                     ? QStringLiteral("DROP TRIGGER refuse_broken ON packages")
                                     : QStringLiteral("DROP TRIGGER refuse_broken")));
    }

    // Pictures of an upload waiting for review reach its author and the reviewer only; once
    // it is online, everyone. A staging folder is never served, and one left behind by a
    // killed server is gone after the next start.
    void uploadPicturesServedWhenOnline()
    {
        const QByteArray package = ZTestPackageFile::withContent("package with pictures to hide");
        const QByteArray md5 = md5Of(package);
        QCOMPARE(upload("alice", packageInfo(md5, "g-hidden"), m_goodDes, package),
                 QStringLiteral("s000013"));
        const QByteArray icon = "/packageDes/uploads/" + md5 + "/icon.png";
        // Asks for the same icon as different accounts, so only the caller changes between the
        // checks.
        const auto status = [&](const QString &account) {
            return m_server.request("GET", icon, QByteArray(), m_server.cookie(account)).httpStatus;
        };
        // The answer is 404 and not a refusal of rights, so a stranger does not learn that the
        // upload exists.
        QCOMPARE(status(QString()), 404);
        QCOMPARE(status(QStringLiteral("bob")), 404);
        QCOMPARE(status(QStringLiteral("alice")), 200);
        QCOMPARE(status(QStringLiteral("rita")), 200);
        const QByteArray target = kReviews + '/' + md5;
        // The pass has to come first: "online" is refused for a package that has not passed, as
        // review checks.
        QCOMPARE(call("PUT", target + "?status=1", "rita"), QStringLiteral("s000000"));
        QCOMPARE(call("DELETE", target + "?action=online", "rita"), QStringLiteral("s000016"));
        QCOMPARE(status(QString()), 200);

        // Imitates what a server killed during an upload leaves behind. The name's leading dot and
        // ".incoming-" mark it as a staging folder.
        const QString staging = m_server.dataDir() + "/packageDes/uploads/.incoming-left";
        QVERIFY(QDir().mkpath(staging));
        QFile picture(staging + "/icon.png");
        QVERIFY(picture.open(QIODevice::WriteOnly));
        // The content does not matter here, only that a file with this name is there; the
        // archive's bytes are simply at hand.
        picture.write(m_goodDes);
        picture.close();
        // Asked while the file exists, before the restart removes it. After the restart a 404
        // would prove nothing.
        QCOMPARE(m_server.request("GET", "/packageDes/uploads/.incoming-left/icon.png").httpStatus,
                 404);
        // The server has to end cleanly, with 0, before it is started again on the same data.
        QCOMPARE(m_server.stop(), 0);
        QVERIFY(m_server.start());
        QVERIFY(!QFileInfo::exists(staging));
        // The cleaning at the start must touch staging folders only; the pictures of the online
        // package are still served.
        QCOMPARE(status(QString()), 200);
    }

    // The author's own list follows every decision: a rejection with its reason, a new
    // version of the same local package replacing the upload (reason cleared, the old file and
    // pictures gone), online, offline and a deletion, each kept as a notice and mailed to an
    // author whose address is verified. Nobody else sees the list.
    void authorsUploadsFollowDecisions()
    {
        // Alice's address has to be verified before the first decision, since only authors with a
        // verified address get mail.
        QVERIFY(m_server.execute(QStringLiteral("UPDATE accounts SET email_verified = 1"
                                                " WHERE id = ?"),
                                 { m_server.accountId(QStringLiteral("alice")) }));
        const auto mine = [this](const QString &account) {
            return m_server.request("GET", kReviews + "/mine", QByteArray(),
                                    m_server.cookie(account));
        };
        // Finds the author's entry for a local guid, or an empty object if there is none. Should
        // more than one match, the last is returned with a "duplicates" field, so a version that
        // was added instead of replaced becomes visible.
        const auto ownUpload = [&](const QString &guid) {
            const QJsonArray packages =
                mine("alice").json.value("message").toObject().value("packages").toArray();
            QJsonObject found;
            int count = 0;
            for (const QJsonValue &entry : packages) {
                if (entry.toObject().value("localGuid").toString() == guid) {
                    found = entry.toObject();
                    ++count;
                }
            }
            if (count > 1)
                found.insert("duplicates", count);
            return found;
        };
        // The notices come newest first, so the first one belongs to the decision just made.
        const auto lastNotice = [&] {
            return mine("alice")
                .json.value("message")
                .toObject()
                .value("notices")
                .toArray()
                .first()
                .toObject();
        };
        const QByteArray first = ZTestPackageFile::withContent("loop, first version");
        const QByteArray firstMd5 = md5Of(first);
        QCOMPARE(upload("alice", packageInfo(firstMd5, "g-loop"), m_goodDes, first),
                 QStringLiteral("s000013"));
        // A logged-out caller is refused, while bob gets a successful answer with his own uploads,
        // which must not include alice's.
        QCOMPARE(mine(QString()).statusCode, QStringLiteral("s110001"));
        QCOMPARE(mine("bob").statusCode, QStringLiteral("s000014"));
        for (const QJsonValue &entry :
             mine("bob").json.value("message").toObject().value("packages").toArray())
            QVERIFY(entry.toObject().value("localGuid").toString() != QLatin1String("g-loop"));
        QCOMPARE(ownUpload("g-loop").value("reviewStatus").toInt(), 0);

        // The outbox is shared by all tests, so mails are counted from here on.
        const int mailsBefore = m_server.outbox().size();
        // The reason is percent-encoded in the query; the space has to be back in the list, the
        // notice and the mail.
        QCOMPARE(
            call("PUT", kReviews + '/' + firstMd5 + "?status=-1&reason=blurry%20pictures", "rita"),
            QStringLiteral("s000000"));
        QJsonObject upload1 = ownUpload("g-loop");
        QCOMPARE(upload1.value("reviewStatus").toInt(), -1);
        QCOMPARE(upload1.value("reviewReason").toString(), QStringLiteral("blurry pictures"));
        QCOMPARE(lastNotice().value("decision").toString(), QStringLiteral("nopass"));
        QCOMPARE(lastNotice().value("reason").toString(), QStringLiteral("blurry pictures"));
        const QList<QVariantMap> mails = m_server.outbox();
        QCOMPARE(mails.size(), mailsBefore + 1);
        QCOMPARE(mails.last().value("recipient").toString(), QStringLiteral("alice@example.org"));
        QVERIFY(mails.last().value("body").toString().contains(QStringLiteral("blurry pictures")));

        // A new version of the same local package: one upload, waiting, no reason.
        const QByteArray second = ZTestPackageFile::withContent("loop, second version");
        const QByteArray secondMd5 = md5Of(second);
        // The MD5 is new but the guid is the same, so the rejected upload is replaced and goes
        // back to waiting. Files are stored by MD5, which means the old ones are not overwritten
        // and have to be removed explicitly.
        QCOMPARE(upload("alice", packageInfo(secondMd5, "g-loop"), m_goodDes, second),
                 QStringLiteral("s000013"));
        upload1 = ownUpload("g-loop");
        QVERIFY(!upload1.contains("duplicates"));
        QCOMPARE(upload1.value("md5").toString(), QString::fromLatin1(secondMd5));
        QCOMPARE(upload1.value("reviewStatus").toInt(), 0);
        QCOMPARE(upload1.value("reviewReason").toString(), QString());
        QCOMPARE(m_server.rows("SELECT id FROM packages WHERE local_guid = 'g-loop'").size(), 1);
        QVERIFY(!QFileInfo::exists(m_server.dataDir() + "/packages/" + firstMd5 + ".zpk"));
        QVERIFY(!QFileInfo::exists(desFolder(firstMd5)));
        QVERIFY(QFileInfo::exists(m_server.dataDir() + "/packages/" + secondMd5 + ".zpk"));
        QVERIFY(QFileInfo::exists(desFolder(secondMd5) + "/icon.png"));

        // Passed, online, offline (out of the goods, still passed), deleted.
        const QByteArray target = kReviews + '/' + secondMd5;
        // The new version is not online yet, so there is nothing to take offline.
        QCOMPARE(call("DELETE", target + "?action=offline", "rita"), QStringLiteral("s110000"));
        QCOMPARE(call("PUT", target + "?status=1", "rita"), QStringLiteral("s000000"));
        QCOMPARE(call("DELETE", target + "?action=online", "rita"), QStringLiteral("s000016"));
        QCOMPARE(ownUpload("g-loop").value("state").toInt(), 1);
        QVERIFY(goodsNames().contains(QString::fromLatin1(secondMd5)));
        // The author may not take the package offline, only the reviewer. The refused call changes
        // nothing, which is why the next one still succeeds.
        QCOMPARE(call("DELETE", target + "?action=offline", "alice"), QStringLiteral("s110000"));
        QCOMPARE(call("DELETE", target + "?action=offline", "rita"), QStringLiteral("s000042"));
        QCOMPARE(lastNotice().value("decision").toString(), QStringLiteral("offline"));
        upload1 = ownUpload("g-loop");
        QCOMPARE(upload1.value("state").toInt(), 0);
        // Going offline changes the state but not the review status, so the package stays in the
        // list of passed ones.
        QCOMPARE(upload1.value("reviewStatus").toInt(), 1);
        QVERIFY(!goodsNames().contains(QString::fromLatin1(secondMd5)));
        QVERIFY(reviewList(1).contains(QString::fromLatin1(secondMd5)));
        // A second "offline" is refused because the package no longer is online.
        QCOMPARE(call("DELETE", target + "?action=offline", "rita"), QStringLiteral("s110000"));
        QCOMPARE(call("DELETE", target + "?action=delete", "rita"), QStringLiteral("s000015"));
        QVERIFY(ownUpload("g-loop").isEmpty());
        // The notice outlives the package and so has to carry its name and MD5 itself; the row
        // they came from is gone.
        QCOMPARE(lastNotice().value("decision").toString(), QStringLiteral("delete"));
        QCOMPARE(lastNotice().value("name").toString(), QStringLiteral("Water"));
        QCOMPARE(lastNotice().value("md5").toString(), QString::fromLatin1(secondMd5));
        // Reject, pass, online, offline, delete: one mail each.
        QCOMPARE(m_server.outbox().size(), mailsBefore + 5);
        // The subjects are Chinese; this word means "delete".
        QVERIFY(
            m_server.outbox().last().value("subject").toString().contains(QStringLiteral("删除")));
    }

    // A package without content is refused by what it holds, whatever its size; nothing of it
    // is stored. A package file the server cannot read holds no content either.
    void emptyPackageRefused_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::newRow("index and icon only") << ZTestPackageFile::withoutContent("cover");
        // The container is large, 300000 bytes of icon, but holds nothing beyond icon and index. A
        // bound on the size would let it through.
        QTest::newRow("large icon, no content") << ZTestPackageFile::container(
            { { "icon.png", QByteArray(300000, 'i') }, { "index.json", "{}" } });
        // An index for a kind of content is there, but it lists no items and no file comes with
        // it.
        QTest::newRow("only a kind's index") << ZTestPackageFile::container(
            { { "index.json", "{}" }, { "Symbol/index.json", "{\"items\":[]}" } });
        QTest::newRow("not a package file") << QByteArray("some bytes of no package");
        // Starts as a valid package, so only the four changed bytes are wrong. They replace four
        // others, which keeps all that follows at its offset. 0x7fffffff is 2147483647, one byte
        // short of 2 GiB, and must not lead to an allocation of that size.
        QByteArray declaresHugeName = ZTestPackageFile::withContent("huge name");
        // The first entry's name block claims to unpack to 2 GiB.
        declaresHugeName.replace(32, 4, QByteArray("\x7f\xff\xff\xff", 4));
        QTest::newRow("name block claims 2 GiB") << declaresHugeName;
        QByteArray truncated = ZTestPackageFile::withContent("cut short");
        truncated.chop(40);
        QTest::newRow("content entry cut off") << truncated.left(truncated.indexOf("Symbol") - 20);
    }
    void emptyPackageRefused()
    {
        QFETCH(QByteArray, package);
        const QByteArray md5 = md5Of(package);
        // The archive is the good one, so the package is the reason for the refusal. s110406 sets
        // it apart from the s110000 of other bad uploads, and an unreadable file gets the same
        // code as an empty one.
        QCOMPARE(upload("alice", packageInfo(md5, "g-empty-" + md5), m_goodDes, package),
                 QStringLiteral("s110406"));
        QVERIFY(row(md5).isEmpty());
        QVERIFY(!QFileInfo::exists(m_server.dataDir() + "/packages/" + md5 + ".zpk"));
        QVERIFY(!QFileInfo::exists(desFolder(md5)));
    }

    // Review rights belong to the reviewer's account: nobody else may rename themselves to
    // its name, and an account that comes to carry the name by other means still may not
    // review.
    void reviewerByAccount()
    {
        // The name is refused while rita carries it, which an ordinary check for taken names would
        // explain. The steps below rule that out.
        QCOMPARE(
            m_server.request("PUT", "/api/v1/user", "name=rita", m_server.cookie("bob")).statusCode,
            QStringLiteral("s110103"));
        // Once rita has another name nobody carries "rita", yet bob still may not take it: the
        // reviewer's name stays reserved.
        QCOMPARE(m_server.request("PUT", "/api/v1/user", "name=rita-away", m_server.cookie("rita"))
                     .statusCode,
                 QStringLiteral("s000019"));
        QCOMPARE(
            m_server.request("PUT", "/api/v1/user", "name=rita", m_server.cookie("bob")).statusCode,
            QStringLiteral("s110103"));
        // Written into the database directly, since the route refuses it.
        QVERIFY(m_server.execute(QStringLiteral("UPDATE accounts SET name = 'rita' WHERE id = ?"),
                                 { m_server.accountId(QStringLiteral("bob")) }));
        // At this point bob is called rita and the reviewer rita-away. Bob is still refused and
        // the reviewer still accepted, so the right hangs on the account and not on its present
        // name.
        QCOMPARE(call("GET", kReviews + "/reviewings?status=0", "bob"), QStringLiteral("s110000"));
        QCOMPARE(call("GET", kReviews + "/reviewings?status=0", "rita"), QStringLiteral("s000014"));
        // Both names are put back, as later tests use them: review expects "bob" as the author of
        // an upload.
        QVERIFY(m_server.execute(QStringLiteral("UPDATE accounts SET name = 'bob' WHERE id = ?"),
                                 { m_server.accountId(QStringLiteral("bob")) }));
        QCOMPARE(m_server.request("PUT", "/api/v1/user", "name=rita", m_server.cookie("rita"))
                     .statusCode,
                 QStringLiteral("s000019"));
    }

    // Only the reviewer lists and decides; a pass and "online" put the upload in the goods,
    // a rejection keeps it out, and a deletion removes its files.
    void review()
    {
        const QByteArray package = ZTestPackageFile::withContent("package bytes of roads");
        const QByteArray md5 = md5Of(package);
        QCOMPARE(upload("bob", packageInfo(md5, "g-roads"), m_goodDes, package),
                 QStringLiteral("s000013"));
        const QByteArray target = kReviews + '/' + md5;

        // Neither a logged-out caller nor another user gets anywhere, and both receive the same
        // code for each of the four requests.
        for (const QString &account : { QString(), QStringLiteral("alice") }) {
            QCOMPARE(call("GET", kReviews + "/reviewings?status=0", account),
                     QStringLiteral("s110000"));
            QCOMPARE(call("PUT", target + "?status=1", account), QStringLiteral("s110000"));
            QCOMPARE(call("DELETE", target + "?action=online", account), QStringLiteral("s110000"));
            QCOMPARE(call("DELETE", target + "?action=delete", account), QStringLiteral("s110000"));
        }
        // The refused calls must not have worked behind their refusal.
        QCOMPARE(row(md5).value("review_status").toInt(), 0);

        // Asked for directly instead of through reviewList, because the fields of the entry are
        // checked too and not only its MD5.
        const ZStoreServerFixture::Reply list = m_server.request(
            "GET", kReviews + "/reviewings?status=0", QByteArray(), m_server.cookie("rita"));
        QCOMPARE(list.statusCode, QStringLiteral("s000014"));
        const QJsonObject message = list.json.value("message").toObject();
        const QJsonArray packages = message.value("packages").toArray();
        QCOMPARE(message.value("count").toInt(), packages.size());
        QStringList md5s;
        for (const QJsonValue &entry : packages)
            md5s.append(entry.toObject().value("md5").toString());
        QVERIFY(md5s.contains(QString::fromLatin1(md5)));
        // Other tests have left waiting packages as well, so the right entry has to be picked out
        // by its MD5.
        for (const QJsonValue &entry : packages) {
            const QJsonObject object = entry.toObject();
            if (object.value("md5").toString() == QLatin1String(md5)) {
                QCOMPARE(object.value("author").toString(), QStringLiteral("bob"));
                QCOMPARE(object.value("subDir").toString(), QStringLiteral("uploads/"));
                QCOMPARE(object.value("cateUse").toString(), QStringLiteral("map use"));
            }
        }

        // Online needs a pass first; bad values change nothing.
        QCOMPARE(call("DELETE", target + "?action=online", "rita"), QStringLiteral("s110000"));
        QCOMPARE(call("PUT", target + "?status=2", "rita"), QStringLiteral("s110000"));
        QCOMPARE(call("DELETE", target + "?action=hide", "rita"), QStringLiteral("s110000"));
        QCOMPARE(call("PUT", kReviews + '/' + md5Of("unknown") + "?status=1", "rita"),
                 QStringLiteral("s110000"));
        QCOMPARE(row(md5).value("state").toInt(), 0);

        QCOMPARE(call("PUT", target + "?status=1", "rita"), QStringLiteral("s000000"));
        // Passing alone does not put the package on sale; it takes the separate "online" step.
        QVERIFY(!goodsNames().contains(QString::fromLatin1(md5)));
        QCOMPARE(call("DELETE", target + "?action=online", "rita"), QStringLiteral("s000016"));
        QVERIFY(goodsNames().contains(QString::fromLatin1(md5)));
        QVERIFY(reviewList(1).contains(QString::fromLatin1(md5)));
        QVERIFY(!reviewList(0).contains(QString::fromLatin1(md5)));

        // A rejection without a reason is accepted too, and it takes a package that is online off
        // sale in the same step: state falls from 1 to 0.
        QCOMPARE(call("PUT", target + "?status=-1", "rita"), QStringLiteral("s000000"));
        QCOMPARE(row(md5).value("state").toInt(), 0);
        QVERIFY(reviewList(-1).contains(QString::fromLatin1(md5)));
        QVERIFY(!goodsNames().contains(QString::fromLatin1(md5)));

        // The path has to be read now, since the row that holds the file name is gone after the
        // deletion.
        const QString file =
            m_server.dataDir() + "/packages/" + row(md5).value("file_name").toString();
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(call("DELETE", target + "?action=delete", "rita"), QStringLiteral("s000015"));
        QVERIFY(row(md5).isEmpty());
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(desFolder(md5)));
        // Deleting again is refused like any unknown MD5, rather than reported as done.
        QCOMPARE(call("DELETE", target + "?action=delete", "rita"), QStringLiteral("s110000"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included here, after the class.
ZEKRA_TEST_MAIN(TestZReviewRoutes)
#include "tst_zreviewroutes.moc"
