// The store's JSON routines: compact texts and string lists, a reply's status code, the padded
// binary file (written atomically, owner-only, and read back or refused whole), and the mapping
// between JSON objects and the properties of packages, accounts and saved users.
#include "Store/ZJsonHelper.h"
#include "Store/ZPackage.h"
#include "Store/ZUser.h"
#include "Store/ZUserRecord.h"
#include "ZTestFiles.h"
#include "ZekraTestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A package that counts the live instances, so a test sees whether the mapping left one behind.
class CountedPackage : public ZPackage
{
public:
    // The class declares no meta-object of its own, so the mapping sees exactly the properties of
    // ZPackage. The counter is static and shared by the instances, so a test that uses it must
    // leave none alive.
    CountedPackage() { ++live; }
    ~CountedPackage() override { --live; }
    static int live;
};
int CountedPackage::live = 0;

// Text that is not valid JSON, or whose root is an array, gives an empty object instead of an
// error. A mistyped literal in a test row therefore shows up only as an unexpected empty result.
QJsonObject object(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// The uid 4294967297 is 2^32 + 1, so a value cut to 32 bits would come back as 1. The Chinese
// login name and the empty password have to survive the file unchanged too.
const QJsonObject kSample = object(R"({"hardId":"{1b4e28ba-2fa1-11d2-883f-0016d3cca427}",
    "users":[{"loginNEP":"anna","passwordLength":8,"uid":4294967297,"autoLogin":true},
             {"loginNEP":"张三","password":"","recordTime":"2026-12-14T07:00:00.000Z"}]})");

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table of rows for
// the slot it is named after. The tests share only m_dir, which init replaces before each test
// function and each of its rows.
class TestZJsonHelper : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Resetting the pointer deletes the previous QTemporaryDir, which removes its folder and
        // contents. Several tests can thus use the same name, such as userConfig.dat, without
        // finding an earlier row's file.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }

    void toCompactString_data();
    void toCompactString();
    void toStringList_data();
    void toStringList();
    void statusCodeOf_data();
    void statusCodeOf();

    void saveAndLoad_data();
    void saveAndLoad();
    void savedFileIsOwnerOnly();
    void loadRefusesDamagedFiles_data();
    void loadRefusesDamagedFiles();
    void saveThatCannotWrite();
    void interruptedSaveKeepsOldFile();

    void objectFromJson_data();
    void objectFromJson();
    void failedMappingLeavesNoObject();
    void allowedKeys();
    void accountIsAlwaysValid();
    void objectLists();
    void recordToJsonAndBack();
    void propertyWritesReportChanges_data();
    void propertyWritesReportChanges();
    void relatedPackagesBelongToThePackage();
    void localFileFromUrlText_data();
    void localFileFromUrlText();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // A fresh folder for each test.
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestZJsonHelper::toCompactString_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty object is empty text") << QJsonObject() << QString();
    // QJsonObject keeps its keys sorted, so "a" comes before "b" although the source has them the
    // other way round. The array keeps its order, and the space inside "x y" is content and stays.
    QTest::newRow("no spaces or breaks") << object(R"({ "b": [1, 2],
                       "a": {"c": "x y"} })")
                                         << QStringLiteral(R"({"a":{"c":"x y"},"b":[1,2]})");
    QTest::newRow("Chinese text decoded as UTF-8")
        << object(u8R"({"t":"中文"})") << QString::fromUtf8(u8R"({"t":"中文"})");
}

void TestZJsonHelper::toCompactString()
{
    QFETCH(QJsonObject, json);
    QFETCH(QString, expected);
    const QString text = ZJsonHelper::toCompactString(json);
    QCOMPARE(text, expected);
    // QCOMPARE takes a null and an empty QString as equal. A null text is accepted only for the
    // empty object.
    QVERIFY(!text.isNull() || json.isEmpty());
}

void TestZJsonHelper::toStringList_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("expected");
    // Converting each element with QJsonValue::toString would give three entries, "a", "" and "b",
    // since a number converts to an empty text. The expected list has two, so the type must be
    // checked before an element is added.
    QTest::newRow("a number between two texts is skipped")
        << QByteArray(R"({"v":["a",5,"b"]})") << QStringList { "a", "b" };
    QTest::newRow("other types skipped, order kept")
        << QByteArray(R"({"v":[null,"z",true,{"x":"y"},["w"],"a"]})") << QStringList { "z", "a" };
    QTest::newRow("a text is no array") << QByteArray(R"({"v":"a"})") << QStringList();
    QTest::newRow("missing value") << QByteArray(R"({})") << QStringList();
}

void TestZJsonHelper::toStringList()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, expected);
    QCOMPARE(ZJsonHelper::toStringList(object(json).value(QLatin1String("v"))), expected);
}

void TestZJsonHelper::statusCodeOf_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected");
    QTest::newRow("login reply") << QByteArray(R"({"statusCode":"s000002","message":"ok"})")
                                 << QStringLiteral("s000002");
    // Cutting the code to seven characters would turn s0000010 into s000001, a different code.
    // Here the message also stands before the code, so the code cannot be read from a fixed
    // position.
    QTest::newRow("eight characters kept whole")
        << QByteArray(R"({"message":{"a":1},"statusCode":"s0000010"})")
        << QStringLiteral("s0000010");
    // The code must come from the statusCode key, so a text in the message that looks like a code
    // does not count.
    QTest::newRow("a code only inside the message")
        << QByteArray(R"({"statusCode":"s110001","message":"s000005"})")
        << QStringLiteral("s110001");
    QTest::newRow("no statusCode") << QByteArray(R"({"message":"s000002"})") << QString();
    QTest::newRow("number code") << QByteArray(R"({"statusCode":2})") << QString();
    QTest::newRow("array reply") << QByteArray(R"(["s000002"])") << QString();
    QTest::newRow("not JSON") << QByteArray("s000002") << QString();
    // The code itself is complete, but the closing brace is missing. The reply then is not valid
    // JSON as a whole, and no code is taken from it.
    QTest::newRow("truncated") << QByteArray(R"({"statusCode":"s000002")") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestZJsonHelper::statusCodeOf()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);
    QCOMPARE(ZJsonHelper::statusCodeOf(reply), expected);
}

void TestZJsonHelper::saveAndLoad_data()
{
    QTest::addColumn<QJsonObject>("json");
    // The columns head and tail are the numbers of padding bytes before and after the binary JSON.
    // The same two numbers must be given when saving and when loading, as the file's content is
    // found by them alone.
    QTest::addColumn<int>("head");
    QTest::addColumn<int>("tail");
    QTest::addColumn<bool>("flag");
    QTest::newRow("users file padding") << kSample << 5 << 10 << false;
    QTest::newRow("no padding") << kSample << 0 << 0 << false;
    QTest::newRow("flag reads the whole file") << kSample << 0 << 0 << true;
    // Qt writes no binary form of an empty object by itself; the file still holds one.
    QTest::newRow("empty object") << QJsonObject() << 5 << 10 << false;
}

void TestZJsonHelper::saveAndLoad()
{
    QFETCH(QJsonObject, json);
    QFETCH(int, head);
    QFETCH(int, tail);
    QFETCH(bool, flag);
    const QString file = path(QStringLiteral("userConfig.dat"));
    QVERIFY(ZJsonHelper::saveJson(json, file, false, head, tail));
    const QByteArray bytes = ZTestFiles::readBytes(file);
    // The comparison is strict so that an empty object, too, must leave some bytes between the two
    // paddings.
    QVERIFY(bytes.size() > head + tail);
    QCOMPARE(bytes.left(head), QByteArray(head, 'a'));
    QCOMPARE(bytes.right(tail), QByteArray(tail, 'z'));
    // Qt's binary JSON starts with the tag qbjs, so this fixes where the content begins. With a
    // head of 5 the tag takes the bytes at index 5 to 8.
    QCOMPARE(bytes.mid(head, 4), QByteArray("qbjs"));
    QCOMPARE(ZJsonHelper::loadJson(file, flag, head, tail), json);
}

void TestZJsonHelper::savedFileIsOwnerOnly()
{
    // QFile reports the rights of the file's owner and those of the current user as separate
    // flags, and both sets appear when the owner runs the test. The comparisons are exact, so a
    // single group, other or execute flag fails them.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
        QFileDevice::ReadUser | QFileDevice::WriteUser;
    const QString binary = path(QStringLiteral("binary.dat"));
    QVERIFY(ZJsonHelper::saveJson(kSample, binary, false, 5, 10));
    QCOMPARE(QFile::permissions(binary), ownerOnly);

    // A file that others could read is replaced by an owner-only one.
    const QString text = path(QStringLiteral("text.json"));
    QVERIFY(ZTestFiles::writeBytes(text, "{}"));
    // The result is checked because the test would prove nothing if the file were owner-only
    // already before the save.
    QVERIFY(
        QFile::setPermissions(text, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(ZJsonHelper::saveJson(kSample, text, true, 5, 10));
    QCOMPARE(QFile::permissions(text), ownerOnly);
    // Text mode writes plain JSON, without padding.
    QCOMPARE(ZTestFiles::readObject(text), kSample);
}

void TestZJsonHelper::loadRefusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("write");
    // Qt Test calls a _data function before init runs for its rows. At this point m_dir is null or
    // still holds an earlier test's folder, so the good file is made in a folder of its own.
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("good.dat"));
    QVERIFY(ZJsonHelper::saveJson(kSample, saved, false, 5, 10));
    const QByteArray good = ZTestFiles::readBytes(saved);
    QVERIFY(!good.isEmpty());

    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("padding only") << QByteArray(5, 'a') + QByteArray(10, 'z') << true;
    // These 7 bytes are fewer than the 15 of padding, so a content length worked out by
    // subtraction would be -8.
    QTest::newRow("shorter than the padding") << QByteArray("aaaaazz") << true;
    // The paddings are intact here and only the binary JSON between them is cut.
    QTest::newRow("truncated") << good.left(good.size() / 2) + QByteArray(10, 'z') << true;
    // Without the tail, the last 10 bytes of the JSON are taken for padding, and what remains is
    // 10 bytes too short.
    QTest::newRow("cut before the tail") << good.left(good.size() - 10) << true;
    QTest::newRow("garbage") << QByteArray(5, 'a') + QByteArray(200, '\x5c') + QByteArray(10, 'z')
                             << true;
    // The content is valid JSON, but as text. Loading in binary mode must not fall back to parsing
    // text.
    QTest::newRow("JSON text inside the padding")
        << QByteArray(5, 'a') + QJsonDocument(kSample).toJson() + QByteArray(10, 'z') << true;
    // The index 5 + 8 + 3 = 16 skips the head padding, the header and the three lower bytes of the
    // little-endian size. With 0x7f in the top byte the size claims about 2 GB, so a reader that
    // trusted it would run far past the data.
    QByteArray sizeLie = good;
    // The high byte of the root's size, after the 8-byte header: a size beyond the data.
    sizeLie[5 + 8 + 3] = '\x7f';
    QTest::newRow("size field beyond the data") << sizeLie << true;
}

void TestZJsonHelper::loadRefusesDamagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, write);
    const QString file = path(QStringLiteral("damaged.dat"));
    QFile::remove(file);
    if (write)
        QVERIFY(ZTestFiles::writeBytes(file, bytes));
    // A refused file gives the same empty object as a file that holds an empty one, so a caller
    // cannot tell the two apart by the result.
    QCOMPARE(ZJsonHelper::loadJson(file, false, 5, 10), QJsonObject());
}

void TestZJsonHelper::saveThatCannotWrite()
{
    // A file where the target's folder should be: no write can succeed, even as root.
    const QString blocker = path(QStringLiteral("blocker"));
    QVERIFY(ZTestFiles::writeBytes(blocker, "x"));
    for (const bool text : { false, true }) {
        // Each ignoreMessage call covers one message, and the test fails if that message does not
        // come. It therefore has to stand inside the loop, before each save, and it also proves
        // that the failure is reported.
        QTest::ignoreMessage(QtWarningMsg, "Couldn't write user file.");
        QVERIFY(!ZJsonHelper::saveJson(kSample, blocker + QStringLiteral("/userConfig.dat"), text,
                                       5, 10));
    }
    QCOMPARE(ZTestFiles::readBytes(blocker), QByteArray("x"));
}

void TestZJsonHelper::interruptedSaveKeepsOldFile()
{
    const QString file = path(QStringLiteral("userConfig.dat"));
    const QJsonObject old { { QStringLiteral("hardId"), QStringLiteral("old") } };
    QVERIFY(ZJsonHelper::saveJson(old, file, false, 5, 10));
    const QByteArray before = ZTestFiles::readBytes(file);

    // The failure is armed only after the first save, because it hits the next commit, which would
    // otherwise be that of the old file.
    ZJsonHelper::failNextCommitForTest();
    QTest::ignoreMessage(QtWarningMsg, "Couldn't write user file.");
    QVERIFY(!ZJsonHelper::saveJson(kSample, file, false, 5, 10));
    QCOMPARE(ZTestFiles::readBytes(file), before);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { "userConfig.dat" });

    // The failure was for that one write.
    QVERIFY(ZJsonHelper::saveJson(kSample, file, false, 5, 10));
    QCOMPARE(ZJsonHelper::loadJson(file, false, 5, 10), kSample);
}

void TestZJsonHelper::objectFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("givenMd5");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("md5");
    QTest::addColumn<QString>("name");

    const QByteArray full = R"({"md5":"0cc175b9c0f1b6a831c399e269772661","name":"地图",
        "id":4294967297,"price":12,"size":1536.5,"tags":["a","b"],"forMobile":true})";
    QTest::newRow("new package") << full << false << QString() << true
                                 << "0c9669ec677a29edba9daea8a68227df" << u8"地图";
    QTest::newRow("given package")
        << full << true << "old" << true << "0c9669ec677a29edba9daea8a68227df" << u8"地图";
    // Validity is judged by the md5 the package ends up with, not by whether the JSON has one. The
    // given "abc" stays, so the package is valid and takes the new name.
    QTest::newRow("given package keeps its md5")
        << QByteArray(R"({"name":"n"})") << true << "abc" << true << "abc"
        << "n";
    QTest::newRow("new package without md5") << QByteArray(R"({"name":"n","id":3})") << false
                                             << QString() << false << QString() << QString();
    QTest::newRow("given package without md5") << QByteArray(R"({"name":"n","id":3})") << true
                                               << QString() << false << QString() << QString();
    // An md5 that is present but empty does count and makes the result invalid. The refusal leaves
    // the given package as it was, with "abc" kept and the name "n" not taken over.
    QTest::newRow("empty md5 over a given one")
        << QByteArray(R"({"md5":"","name":"n"})") << true << "abc" << false << "abc" << QString();
    // Keys match by exact case, so "Name" does not set the name. The unknown key adds nothing to
    // the object, and related packages are not built from the JSON.
    QTest::newRow("stray keys change nothing")
        << QByteArray(R"({"md5":"m","Name":"x","bogus":{"a":1},"relationShips":[{"md5":"r"}]})")
        << false << QString() << true << "m" << QString();
}

void TestZJsonHelper::objectFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, given);
    QFETCH(QString, givenMd5);
    QFETCH(bool, valid);
    QFETCH(QString, md5);
    QFETCH(QString, name);

    QScopedPointer<ZPackage> mine(given ? new ZPackage : nullptr);
    if (mine)
        mine->setMd5(givenMd5);
    // The guarded pointer turns null if the mapping deletes the given package, which a refusal
    // must not do.
    QPointer<ZPackage> watched = mine.data();
    const QJsonObject before = objectToJson(mine.data());

    // The leading colons are needed because the test method of the same name hides the global
    // template inside this class.
    ZPackage *result = ::objectFromJson<ZPackage>(object(json), mine.data());
    // The result is a new object only when none was given, and then the caller owns it. A given
    // package stays with mine alone, as two owners would delete it twice.
    QScopedPointer<ZPackage> created(result != mine.data() ? result : nullptr);
    QCOMPARE(result != nullptr, valid);
    if (given) {
        QVERIFY(watched);
        if (!valid)
            QCOMPARE(objectToJson(mine.data()), before);
    }
    // After a refusal the given package is examined instead, to see that its old values are still
    // there. If none was given, there is nothing left to look at.
    ZPackage *package = result ? result : mine.data();
    if (!package)
        return;
    QCOMPARE(package->md5(), md5);
    QCOMPARE(package->name(), name);
    // QObject::setProperty stores an undeclared name as a dynamic property. An empty list here
    // shows that the mapping passed on no unknown key.
    QVERIFY(package->dynamicPropertyNames().isEmpty());
    QVERIFY(package->relationShips().isEmpty());
    if (valid && json.contains("price")) {
        QCOMPARE(package->id(), Q_INT64_C(4294967297));
        QCOMPARE(package->price(), 12);
        QCOMPARE(package->size(), 1536.5);
        QCOMPARE(package->tags(), (QStringList { "a", "b" }));
        QVERIFY(package->forMobile());
    }
}

void TestZJsonHelper::failedMappingLeavesNoObject()
{
    QCOMPARE(CountedPackage::live, 0);
    // The refused package was created by the mapping and never reaches the caller, so the mapping
    // has to delete it itself. The count must be back at 0 afterwards.
    QVERIFY(!::objectFromJson<CountedPackage>(object(R"({"name":"n"})")));
    QCOMPARE(CountedPackage::live, 0);
    QScopedPointer<CountedPackage> kept(::objectFromJson<CountedPackage>(object(R"({"md5":"m"})")));
    QVERIFY(kept);
    QCOMPARE(CountedPackage::live, 1);

    // A record needs its login name.
    QVERIFY(!::objectFromJson<ZUserRecord>(object(R"({"password":"p","loginNEP":""})")));
    QScopedPointer<ZUserRecord> record(
        ::objectFromJson<ZUserRecord>(object(R"({"loginNEP":"anna"})")));
    QVERIFY(record);
    QCOMPARE(record->loginNEP(), QStringLiteral("anna"));
}

void TestZJsonHelper::allowedKeys()
{
    ZPackage package;
    package.setMd5(QStringLiteral("m"));
    // The key objectName names a real property, since QObject declares it, so only the list of
    // allowed keys can keep it from being written.
    const QJsonObject json = object(R"({"md5":"","name":"n","price":5,"objectName":"o"})");
    // The key that would make the package invalid is not among those allowed.
    QCOMPARE(::objectFromJson(json, &package, QStringList { "name" }), &package);
    QCOMPARE(package.md5(), QStringLiteral("m"));
    QCOMPARE(package.name(), QStringLiteral("n"));
    QCOMPARE(package.price(), 0);
    QVERIFY(package.objectName().isEmpty());
    // An empty list allows nothing.
    QCOMPARE(::objectFromJson(object(R"({"name":"x"})"), &package, QStringList()), &package);
    QCOMPARE(package.name(), QStringLiteral("n"));
}

void TestZJsonHelper::accountIsAlwaysValid()
{
    // Unlike a package or a record, an account has no required key, so even an empty object yields
    // one.
    QScopedPointer<ZUser> created(::objectFromJson<ZUser>(QJsonObject()));
    QVERIFY(created);
    ZUser user;
    QSignalSpy changes(&user, &ZUser::userInfoChanged);
    QCOMPARE(::objectFromJson(object(R"({"name":"anna","uid":17,"unknown":1})"), &user), &user);
    QCOMPARE(user.name(), QStringLiteral("anna"));
    QCOMPARE(user.uid(), Q_INT64_C(17));
    // The two reports are one for name and one for uid; the unknown key causes none.
    QCOMPARE(changes.count(), 2);
}

void TestZJsonHelper::objectLists()
{
    // Of the seven elements only the first and the last are kept. An object without md5 is left
    // out without failing the list, and the nested array is not searched for packages.
    const QJsonValue array = object(R"({"v":[{"md5":"a","name":"first"},{"name":"no md5"},5,"x",
        null,[{"md5":"nested"}],{"md5":"b","name":"second"}]})")
                                 .value(QLatin1String("v"));
    const QList<ZPackage *> packages = objectListFromJson<ZPackage>(array);
    QCOMPARE(packages.size(), 2);
    QCOMPARE(packages.at(0)->name(), QStringLiteral("first"));
    QCOMPARE(packages.at(1)->name(), QStringLiteral("second"));
    // The packages come without a parent, so the caller owns them and has to delete them, as is
    // done below.
    QVERIFY(!packages.at(0)->parent());

    const QJsonArray back = objectListToJson(packages);
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.at(1).toObject().value(QLatin1String("md5")).toString(), QStringLiteral("b"));
    QList<QObject *> asObjects { packages.at(0), packages.at(1) };
    QCOMPARE(objectListToJson(asObjects), back);
    qDeleteAll(packages);

    QVERIFY(objectListFromJson<ZPackage>(QJsonValue(QStringLiteral("x"))).isEmpty());
    // A single object is not treated as a list of one, even though it would make a valid record.
    QVERIFY(
        objectListFromJson<ZUserRecord>(QJsonValue(QJsonObject { { "loginNEP", "a" } })).isEmpty());
    QCOMPARE(objectToJson(nullptr), QJsonObject());
}

void TestZJsonHelper::recordToJsonAndBack()
{
    ZUserRecord record;
    record.setLoginNEP(QStringLiteral("anna@example.org"));
    record.setPassword(QStringLiteral("0c9669ec677a29edba9daea8a68227df"));
    record.setAutoLogin(true);
    record.setRememberPassword(true);
    record.setRecordTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
    record.setLastLoginTime(QDateTime(QDate(2026, 12, 14), QTime(7, 0), Qt::UTC));
    record.setPasswordLength(9);
    record.setUid(Q_INT64_C(4294967297));

    const QJsonObject json = objectToJson(&record);
    const QStringList keys { "autoLogin",  "lastLoginTime",    "loginNEP",
                             "objectName", "password",         "passwordLength",
                             "recordTime", "rememberPassword", "token",
                             "uid" };
    // The comparison is exact, so properties that were never set, such as token and objectName,
    // must be written too. A property added to the record has to be added to this list as well.
    QCOMPARE(json.keys(), keys);
    QCOMPARE(json.value(QLatin1String("objectName")), QJsonValue(QString()));
    // Only the part up to the seconds is compared, which leaves the form of the milliseconds and
    // the zone open. The 678 milliseconds are covered by the comparison after the file has been
    // read back.
    QVERIFY(json.value(QLatin1String("recordTime")).toString().startsWith("2026-01-02T03:04:05"));
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, so 2^32 + 1 loses
    // nothing.
    QCOMPARE(json.value(QLatin1String("uid")).toDouble(), 4294967297.0);
    // A record that was never given a time stores null for it.
    QCOMPARE(objectToJson(new ZUserRecord(&record)).value(QLatin1String("recordTime")),
             QJsonValue());

    // Through the padded file and back, as the saved users are kept.
    const QString file = path(QStringLiteral("userConfig.dat"));
    QVERIFY(ZJsonHelper::saveJson({ { "users", QJsonArray { json } } }, file, false, 5, 10));
    const QList<ZUserRecord *> read =
        objectListFromJson<ZUserRecord>(ZJsonHelper::loadJson(file, false, 5, 10).value("users"));
    QCOMPARE(read.size(), 1);
    QCOMPARE(objectToJson(read.first()), json);
    QCOMPARE(read.first()->recordTime(), record.recordTime());
    QCOMPARE(read.first()->uid(), record.uid());
    qDeleteAll(read);
}

void TestZJsonHelper::propertyWritesReportChanges_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("notifySignal");
    QTest::addColumn<int>("reports");

    const QByteArray idChanged = SIGNAL(idChanged());
    const QByteArray detailChanged = SIGNAL(detailInfoChanged());
    const QByteArray dataChanged = SIGNAL(dataChanged());
    // The spy listens to idChanged although id must not emit it. Other properties of the package,
    // such as name and authorId, do report through that signal.
    QTest::newRow("package id is silent")
        << "package" << QByteArray("id") << QVariant(7) << idChanged << 0;
    QTest::newRow("package md5 is silent")
        << "package" << QByteArray("md5") << QVariant("m") << idChanged << 0;
    QTest::newRow("package name") << "package" << QByteArray("name") << QVariant("n") << idChanged
                                  << 1;
    QTest::newRow("package authorId")
        << "package" << QByteArray("authorId") << QVariant(Q_INT64_C(5)) << idChanged << 1;
    QTest::newRow("package installed")
        << "package" << QByteArray("installed") << QVariant(true) << detailChanged << 1;
    QTest::newRow("package overviews") << "package" << QByteArray("overviews")
                                       << QVariant(QStringList { "1.png" }) << detailChanged << 1;
    QTest::newRow("package softVersion")
        << "package" << QByteArray("softVersion") << QVariant(2.5) << detailChanged << 1;
    QTest::newRow("record loginNEP")
        << "record" << QByteArray("loginNEP") << QVariant("anna") << dataChanged << 1;
    QTest::newRow("record lastLoginTime")
        << "record" << QByteArray("lastLoginTime")
        << QVariant(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)) << dataChanged << 1;
    QTest::newRow("record uid") << "record" << QByteArray("uid") << QVariant(Q_INT64_C(8))
                                << dataChanged << 1;
}

void TestZJsonHelper::propertyWritesReportChanges()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, notifySignal);
    QFETCH(int, reports);

    QScopedPointer<QObject> object(
        type == QLatin1String("package") ? static_cast<QObject *>(new ZPackage) : new ZUserRecord);
    QSignalSpy spy(object.data(), notifySignal.constData());
    QVERIFY(spy.isValid());
    // setProperty returns true only for a declared property, so a misspelt name in a row fails
    // here.
    QVERIFY(object->setProperty(property.constData(), value));
    // The same value is written a second time and must not be reported again, which is why no row
    // expects more than one report.
    QVERIFY(object->setProperty(property.constData(), value));
    QCOMPARE(object->property(property.constData()), value);
    QCOMPARE(spy.count(), reports);
}

void TestZJsonHelper::relatedPackagesBelongToThePackage()
{
    ZPackage package;
    // The guarded pointers let the test see the moment a package is deleted, without touching
    // freed memory.
    QPointer<ZPackage> first = new ZPackage;
    QPointer<ZPackage> second = new ZPackage;
    package.setRelationShips({ first, second });
    QCOMPARE(first->parent(), &package);
    QCOMPARE(package.relationShipsObj(), (QList<QObject *> { first, second }));

    // A related package deleted elsewhere leaves the list.
    delete first;
    QCOMPARE(package.relationShips(), QList<ZPackage *> { second });

    // A new list deletes the packages it no longer holds and keeps one given again.
    QPointer<ZPackage> third = new ZPackage;
    package.setRelationShips({ second, third });
    QVERIFY(second);
    package.setRelationShips({ third });
    // The pointer is null right after the call, with no event loop in between, so the dropped
    // package is deleted at once and not later. Callers must not use a package after a new list
    // leaves it out.
    QVERIFY(!second);
    QVERIFY(third);
    package.clearRelationShips();
    QVERIFY(!third);
    QVERIFY(package.relationShips().isEmpty());
}

void TestZJsonHelper::localFileFromUrlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    // The percent codes are decoded as UTF-8: %E5%9C%B0%E5%9B%BE becomes 地图 and %20 a space.
    QTest::newRow("file url decoded")
        << "file:///tmp/%E5%9C%B0%E5%9B%BE%20a.zip" << u8"/tmp/地图 a.zip";
    QTest::newRow("network url") << "http://127.0.0.1:51018/a.zip" << QString();
    // A path without a scheme gives an empty text and is not passed through, so callers have to
    // hand over a full file URL.
    QTest::newRow("bare path is no url") << "/tmp/a.zip" << QString();
}

void TestZJsonHelper::localFileFromUrlText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::localFileFromUrlText(text), expected);
}

ZEKRA_TEST_MAIN(TestZJsonHelper)
#include "tst_zjsonhelper.moc"
