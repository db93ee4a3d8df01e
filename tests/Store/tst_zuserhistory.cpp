// The remembered users and their file: the newest 20 kept, a file of another machine or a
// damaged one ignored and replaced, the login token kept only while the login is remembered,
// never a password digest on disk, an owner-only file that a failed write leaves as it was,
// the cyclic choice of the next user, records that are deleted exactly once, and the
// remembered login of the next start (a second process) replaying the token.
#include "Store/ZJsonHelper.h"
#include "Store/ZNetHelper.h"
#include "Store/ZUser.h"
#include "Store/ZUserHistory.h"
#include "Store/ZUserRecord.h"
#include "ZStoreServerFixture.h"
#include "ZTestFiles.h"
#include "ZekraTestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

const QString kMachine = QStringLiteral("{6f1d7c2a-0b7e-4a51-9c53-1d2f3e4a5b6c}");
const QString kOtherMachine = QStringLiteral("{00000000-1111-2222-3333-444444444444}");
// A password digest as the file's "password" member once held it.
const QString kDigest = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");

QDateTime at(int minutes)
{
    return QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC).addSecs(minutes * 60);
}

ZUserHistory::Account loggedIn(const QString &nep, bool remember = true,
                               const QString &token = QStringLiteral("token-1"))
{
    ZUserHistory::Account account;
    account.logined = true;
    account.loginNEP = nep;
    account.rememberPassword = remember;
    account.autoLogin = remember;
    account.passwordLength = 7;
    account.token = token;
    account.uid = 42;
    return account;
}

QStringList names(const ZUserHistory &history)
{
    QStringList list;
    for (const ZUserRecord *record : history.records())
        list.append(record->loginNEP());
    return list;
}

QJsonObject fileObject(const QByteArray &users, const QJsonValue &hardId = kMachine)
{
    QJsonObject json;
    json.insert(QStringLiteral("hardId"), hardId);
    json.insert(QStringLiteral("users"), QJsonDocument::fromJson(users).array());
    return json;
}

// Binary JSON keeps a text as Latin-1 or as UTF-16.
bool holdsDigest(const QByteArray &bytes)
{
    const QByteArray utf16(reinterpret_cast<const char *>(kDigest.utf16()), kDigest.size() * 2);
    return bytes.contains(kDigest.toLatin1()) || bytes.contains(utf16);
}

int fileMode(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Runs the account's start in a second process; its "key=value" lines, empty when it failed.
QMap<QString, QString> runUserProbe()
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zekra_user_probe"),
                QStringList());
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        return {};
    QMap<QString, QString> values;
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

} // namespace

class TestZUserHistory : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("userConfig.dat"));
    }

    void readKeepsFileOrderAndDropsNamelessRecords();
    void twentyFirstUserPushesOldestOut();
    void unusableFileIsIgnoredAndReplaced_data();
    void unusableFileIsIgnoredAndReplaced();
    void tokenKeptOnlyWhileRemembered();
    void fileIsOwnerOnlyAndHoldsNoDigest();
    void failedWriteLeavesOldFile_data();
    void failedWriteLeavesOldFile();
    void neighbour_data();
    void neighbour();
    void recordsAreDeletedOnce();
    void rememberedLoginAtNextStart_data();
    void rememberedLoginAtNextStart();

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_path;
};

// The file's list is taken as it stands: order kept, records without a login name and
// elements that are no objects skipped, stray members ignored, times and a 64-bit uid back.
void TestZUserHistory::readKeepsFileOrderAndDropsNamelessRecords()
{
    QVERIFY(ZJsonHelper::saveJson(fileObject(R"([
            {"loginNEP":"old","lastLoginTime":"2026-12-01T08:00:00.000Z","uid":4294967297,
             "passwordLength":9,"token":"t-old","autoLogin":true,"rememberPassword":true},
            {"loginNEP":"","token":"nameless"},
            "text",
            {"token":"no name"},
            {"loginNEP":"张三","lastLoginTime":"2026-12-02T08:00:00.000Z","stray":1}])"),
                                  m_path, false, 5, 10));
    QObject owner;
    ZUserHistory history(&owner);
    QVERIFY(history.read(m_path, kMachine));
    QCOMPARE(names(history), (QStringList { QStringLiteral("old"), QStringLiteral("张三") }));
    const ZUserRecord *old = history.records().first();
    QCOMPARE(old->uid(), Q_INT64_C(4294967297));
    QCOMPARE(old->passwordLength(), 9);
    QCOMPARE(old->token(), QStringLiteral("t-old"));
    QVERIFY(old->autoLogin() && old->rememberPassword());
    QCOMPARE(old->lastLoginTime(), at(0));
    QCOMPARE(old->parent(), &owner);
    QVERIFY(history.records().last()->dynamicPropertyNames().isEmpty());
    QCOMPARE(history.find(QStringLiteral("Old")), nullptr);
}

// Of 21 distinct users the one with the oldest login leaves the list and the file; the list
// and the file are newest first.
void TestZUserHistory::twentyFirstUserPushesOldestOut()
{
    QObject owner;
    ZUserHistory history(&owner);
    QPointer<ZUserRecord> oldest;
    for (int i = 0; i < 21; ++i) {
        history.update(loggedIn(QStringLiteral("user%1").arg(i)), at(i));
        if (i == 0)
            oldest = history.find(QStringLiteral("user0"));
    }
    QVERIFY(history.write(m_path, kMachine));
    QCOMPARE(history.records().size(), ZUserHistory::MaxRecords);
    QVERIFY(!oldest);
    QCOMPARE(owner.children().size(), ZUserHistory::MaxRecords);

    ZUserHistory reread(nullptr);
    QVERIFY(reread.read(m_path, kMachine));
    QCOMPARE(reread.records().size(), ZUserHistory::MaxRecords);
    QCOMPARE(reread.records().first()->loginNEP(), QStringLiteral("user20"));
    QCOMPARE(reread.records().last()->loginNEP(), QStringLiteral("user1"));
    QCOMPARE(reread.find(QStringLiteral("user0")), nullptr);

    // A login of the last user moves it to the front; nobody else leaves.
    reread.update(loggedIn(QStringLiteral("user1")), at(30));
    QCOMPARE(reread.records().size(), ZUserHistory::MaxRecords);
    QCOMPARE(reread.records().first()->loginNEP(), QStringLiteral("user1"));
    QCOMPARE(reread.records().first()->recordTime(), at(1));
    QCOMPARE(reread.records().last()->loginNEP(), QStringLiteral("user2"));
}

void TestZUserHistory::unusableFileIsIgnoredAndReplaced_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray users = R"([{"loginNEP":"carried","token":"t"}])";
    auto padded = [](const QJsonObject &json) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f"));
        ZJsonHelper::saveJson(json, file, false, 5, 10);
        return ZTestFiles::readBytes(file);
    };
    QTest::newRow("another machine") << padded(fileObject(users, kOtherMachine));
    QTest::newRow("no machine id") << padded(fileObject(users, QJsonValue()));
    QTest::newRow("machine id as number") << padded(fileObject(users, 5));
    QJsonObject noList = fileObject(users);
    noList.insert(QStringLiteral("users"), QStringLiteral("carried"));
    QTest::newRow("users not a list") << padded(noList);
    const QByteArray good = padded(fileObject(users));
    QTest::newRow("truncated") << good.left(good.size() - 20);
    QTest::newRow("padding only") << QByteArray("aaaaazzzzzzzzzz");
    QTest::newRow("text JSON") << QJsonDocument(fileObject(users)).toJson();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("missing") << QByteArray("missing");
}

// A file of another machine, or one that cannot be read, gives an empty list; the next
// write holds the new user alone.
void TestZUserHistory::unusableFileIsIgnoredAndReplaced()
{
    QFETCH(QByteArray, bytes);
    if (bytes != "missing")
        QVERIFY(ZTestFiles::writeBytes(m_path, bytes));
    ZUserHistory history(nullptr);
    QVERIFY(!history.read(m_path, kMachine));
    QVERIFY(history.isEmpty());

    history.update(loggedIn(QStringLiteral("new")), at(0));
    QVERIFY(history.write(m_path, kMachine));
    const QJsonObject json = ZJsonHelper::loadJson(m_path, false, 5, 10);
    QCOMPARE(json.value(QStringLiteral("hardId")).toString(), kMachine);
    const QJsonArray written = json.value(QStringLiteral("users")).toArray();
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().toObject().value(QStringLiteral("loginNEP")).toString(),
             QStringLiteral("new"));
}

// The token of a login is kept while the login is remembered; a login without remembering
// and a logout empty it. The record keeps the account's choices, length and uid.
void TestZUserHistory::tokenKeptOnlyWhileRemembered()
{
    ZUserHistory history(nullptr);
    history.update(loggedIn(QStringLiteral("anna"), false, QStringLiteral("t0")), at(0));
    ZUserRecord *anna = history.find(QStringLiteral("anna"));
    QVERIFY(anna);
    QCOMPARE(anna->token(), QString());
    QVERIFY(!anna->rememberPassword() && !anna->autoLogin());
    QCOMPARE(anna->recordTime(), at(0));
    QCOMPARE(anna->lastLoginTime(), at(0));
    QCOMPARE(anna->uid(), Q_INT64_C(42));
    QCOMPARE(anna->passwordLength(), 7);

    history.update(loggedIn(QStringLiteral("anna"), true, QStringLiteral("t1")), at(1));
    QCOMPARE(anna->token(), QStringLiteral("t1"));
    QVERIFY(anna->rememberPassword() && anna->autoLogin());
    QCOMPARE(anna->recordTime(), at(0));
    QCOMPARE(anna->lastLoginTime(), at(1));
    QVERIFY(history.write(m_path, kMachine));
    ZUserHistory reread(nullptr);
    QVERIFY(reread.read(m_path, kMachine));
    QCOMPARE(reread.find(QStringLiteral("anna"))->token(), QStringLiteral("t1"));

    // Remembering turned off before the next login.
    history.update(loggedIn(QStringLiteral("anna"), false, QStringLiteral("t2")), at(2));
    QCOMPARE(anna->token(), QString());

    history.update(loggedIn(QStringLiteral("anna"), true, QStringLiteral("t3")), at(3));
    ZUserHistory::Account loggedOut = loggedIn(QStringLiteral("anna"), true, QString());
    loggedOut.logined = false;
    history.update(loggedOut, at(4));
    QCOMPARE(anna->token(), QString());
    QVERIFY(!anna->rememberPassword() && !anna->autoLogin());
    QCOMPARE(anna->lastLoginTime(), at(4));

    // A logout of a user without a record adds none.
    loggedOut.loginNEP = QStringLiteral("nobody");
    history.update(loggedOut, at(5));
    QCOMPARE(names(history), QStringList { QStringLiteral("anna") });
}

// The file is padded, readable by its owner alone, and holds no password digest: not one
// read from an older file, nor one set on a record.
void TestZUserHistory::fileIsOwnerOnlyAndHoldsNoDigest()
{
    QVERIFY(ZJsonHelper::saveJson(
        fileObject(QStringLiteral(R"([{"loginNEP":"anna","password":"%1","rememberPassword":true,
                                       "autoLogin":true,"passwordLength":1}])")
                       .arg(kDigest)
                       .toUtf8()),
        m_path, false, 5, 10));
    QVERIFY(holdsDigest(ZTestFiles::readBytes(m_path)));
    QVERIFY(QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::ReadOther));
    ZUserHistory history(nullptr);
    QVERIFY(history.read(m_path, kMachine));
    QCOMPARE(history.find(QStringLiteral("anna"))->password(), QString());
    QCOMPARE(history.find(QStringLiteral("anna"))->token(), QString());

    history.update(loggedIn(QStringLiteral("bert")), at(0));
    history.find(QStringLiteral("bert"))->setPassword(kDigest);
    QVERIFY(history.write(m_path, kMachine));

    QCOMPARE(fileMode(m_path), 0600);
    const QByteArray bytes = ZTestFiles::readBytes(m_path);
    QVERIFY(bytes.startsWith("aaaaa"));
    QVERIFY(bytes.endsWith("zzzzzzzzzz"));
    QVERIFY(!holdsDigest(bytes));
    const QJsonArray users =
        ZJsonHelper::loadJson(m_path, false, 5, 10).value(QStringLiteral("users")).toArray();
    QCOMPARE(users.size(), 2);
    for (const QJsonValue user : users) {
        const QJsonObject object = user.toObject();
        // The layout keeps every member, "password" among them, always empty.
        QVERIFY(object.contains(QStringLiteral("password")));
        QCOMPARE(object.value(QStringLiteral("password")).toString(), QString());
        QVERIFY(object.contains(QStringLiteral("objectName")));
        QVERIFY(object.contains(QStringLiteral("recordTime")));
    }
}

void TestZUserHistory::failedWriteLeavesOldFile_data()
{
    QTest::addColumn<bool>("interrupted");
    QTest::newRow("write interrupted before its rename") << true;
    QTest::newRow("a folder where the file should be") << false;
}

// A write that fails reports it and leaves the file (or what stands at its path) and the list
// as they were.
void TestZUserHistory::failedWriteLeavesOldFile()
{
    QFETCH(bool, interrupted);
    ZUserHistory history(nullptr);
    history.update(loggedIn(QStringLiteral("anna")), at(0));
    QByteArray before;
    if (interrupted) {
        QVERIFY(history.write(m_path, kMachine));
        before = ZTestFiles::readBytes(m_path);
        QVERIFY(!before.isEmpty());
        ZJsonHelper::failNextCommitForTest();
    } else {
        QVERIFY(QDir().mkpath(m_path + QStringLiteral("/inside")));
    }

    history.update(loggedIn(QStringLiteral("bert")), at(1));
    QTest::ignoreMessage(QtWarningMsg, "Couldn't write user file.");
    QVERIFY(!history.write(m_path, kMachine));
    QCOMPARE(names(history), (QStringList { QStringLiteral("bert"), QStringLiteral("anna") }));
    if (interrupted) {
        QCOMPARE(ZTestFiles::readBytes(m_path), before);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList { QStringLiteral("userConfig.dat") });
    } else {
        QVERIFY(QFileInfo(m_path + QStringLiteral("/inside")).isDir());
    }
}

void TestZUserHistory::neighbour_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("next");
    QTest::addColumn<QString>("expected");
    const QStringList abc = { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") };
    QTest::newRow("A next") << abc << "A" << true << "B";
    QTest::newRow("B next") << abc << "B" << true << "C";
    QTest::newRow("C next wraps") << abc << "C" << true << "A";
    QTest::newRow("A previous wraps") << abc << "A" << false << "C";
    QTest::newRow("C previous") << abc << "C" << false << "B";
    QTest::newRow("unknown takes the first") << abc << "D" << false << "A";
    QTest::newRow("case counts") << abc << "b" << true << "A";
    QTest::newRow("single record") << QStringList { "A" } << "A" << true << "A";
    QTest::newRow("empty list") << QStringList() << "A" << true << QString();
}

void TestZUserHistory::neighbour()
{
    QFETCH(QStringList, records);
    QFETCH(QString, current);
    QFETCH(bool, next);
    QFETCH(QString, expected);
    ZUserHistory history(nullptr);
    // Later logins first: the first name gets the latest time.
    for (int i = 0; i < records.size(); ++i)
        history.update(loggedIn(records.at(i)), at(-i));
    QCOMPARE(names(history), records);
    const ZUserRecord *record = history.neighbour(current, next);
    QCOMPARE(record ? record->loginNEP() : QString(), expected);
}

// Records live exactly as long as they are in the list: a read that replaces the list, a
// removal and the end of the list delete them, and a record its owner deleted leaves the list
// without being deleted again.
void TestZUserHistory::recordsAreDeletedOnce()
{
    auto *owner = new QObject;
    auto *history = new ZUserHistory(owner);
    history->update(loggedIn(QStringLiteral("A")), at(0));
    history->update(loggedIn(QStringLiteral("B")), at(1));
    QVERIFY(history->write(m_path, kMachine));
    QPointer<ZUserRecord> a = history->find(QStringLiteral("A"));
    QPointer<ZUserRecord> b = history->find(QStringLiteral("B"));

    QVERIFY(history->read(m_path, kMachine));
    QVERIFY(!a && !b);
    QCOMPARE(owner->children().size(), 2);
    a = history->find(QStringLiteral("A"));
    b = history->find(QStringLiteral("B"));

    QVERIFY(history->remove(QStringLiteral("A")));
    QVERIFY(!a);
    QVERIFY(!history->remove(QStringLiteral("A")));
    QCOMPARE(names(*history), QStringList { QStringLiteral("B") });

    // The owner goes first: its children go with it and the list forgets them.
    delete owner;
    QVERIFY(!b);
    QVERIFY(history->isEmpty());
    delete history;

    // And the list goes before its owner.
    QObject second;
    QPointer<ZUserRecord> c;
    {
        ZUserHistory list(&second);
        list.update(loggedIn(QStringLiteral("C")), at(0));
        c = list.find(QStringLiteral("C"));
    }
    QVERIFY(!c);
    QVERIFY(second.children().isEmpty());
}

void TestZUserHistory::rememberedLoginAtNextStart_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("the server's token") << false;
    QTest::newRow("a token the server refuses") << true;
}

// A first record with both choices logs in at the next start with its token, never a
// password: the account then holds no digest and the file holds the new token. A token the
// server refuses leaves the user logged out, with the login name filled and the token gone.
void TestZUserHistory::rememberedLoginAtNextStart()
{
    QFETCH(bool, refused);
    ZStoreServerFixture server;
    QVERIFY(server.start());
    const QByteArray digest = QCryptographicHash::hash("secret7", QCryptographicHash::Md5).toHex();
    QCOMPARE(server
                 .request("POST", "/api/v1/user",
                          "phone=&email=probe%40example.org&name=probe&password=" + digest +
                              "&passwordLevel=2&verificationToken=")
                 .statusCode,
             QStringLiteral("s000001"));
    const auto login = server.request("PUT", "/api/v1/user/login", "nep=probe&password=" + digest);
    QCOMPARE(login.statusCode, QStringLiteral("s000002"));
    const QString token = refused ? QString(64, QLatin1Char('0'))
                                  : QString::fromLatin1(login.setCookie("zekra_session"));
    QCOMPARE(token.size(), 64);

    // The file as a remembered login of the last run left it.
    const QString path = ZUser::userConfigPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QString machine = ZNetHelper().readHardId();
    {
        ZUserHistory history(nullptr);
        const QDateTime now = QDateTime::currentDateTime();
        history.update(loggedIn(QStringLiteral("probe"), true, token), now);
        history.update(loggedIn(QStringLiteral("other"), true, QStringLiteral("t")),
                       now.addDays(-1));
        QVERIFY(history.write(path, machine));
    }
    const int logged = server.requestLog().size();

    const QMap<QString, QString> state = runUserProbe();
    QVERIFY(!state.isEmpty());
    QCOMPARE(state.value(QStringLiteral("answered")), QStringLiteral("1"));
    QCOMPARE(state.value(QStringLiteral("loginNEP")), QStringLiteral("probe"));
    QVERIFY2(
        state.value(QStringLiteral("logined")) == QLatin1String(refused ? "0" : "1"),
        qPrintable(QStringLiteral("last reply: ") + state.value(QStringLiteral("statusCode"))));
    QCOMPARE(state.value(QStringLiteral("passwordEmpty")), QStringLiteral("1"));
    if (refused)
        QCOMPARE(state.value(QStringLiteral("statusCode")), QStringLiteral("s110204"));

    QList<QJsonObject> logins;
    const QList<QJsonObject> lines = server.requestLog();
    for (int i = logged; i < lines.size(); ++i) {
        if (lines.at(i)
                .value(QStringLiteral("path"))
                .toString()
                .endsWith(QLatin1String("/user/login")))
            logins.append(lines.at(i));
    }
    QCOMPARE(logins.size(), 1);
    const QJsonObject form = logins.first().value(QStringLiteral("form")).toObject();
    QCOMPARE(form.value(QStringLiteral("nep")).toString(), QStringLiteral("probe"));
    QCOMPARE(form.value(QStringLiteral("token")).toInt(), 64);
    QVERIFY(!form.contains(QStringLiteral("password")));

    ZUserHistory after(nullptr);
    QVERIFY(after.read(path, machine));
    const ZUserRecord *record = after.find(QStringLiteral("probe"));
    QVERIFY(record);
    if (refused) {
        QCOMPARE(record->token(), QString());
    } else {
        QCOMPARE(record->token().size(), 64);
        QVERIFY(record->token() != token);
        QVERIFY(record->autoLogin() && record->rememberPassword());
        QCOMPARE(after.records().first(), record);
        QCOMPARE(server
                     .request("GET", "/api/v1/user/", QByteArray(),
                              "zekra_session=" + record->token().toLatin1())
                     .statusCode,
                 QStringLiteral("s000004"));
    }
    // The other remembered user is untouched.
    QCOMPARE(after.find(QStringLiteral("other"))->token(), QStringLiteral("t"));
    QCOMPARE(server.stop(), 0);
}

ZEKRA_TEST_MAIN(TestZUserHistory)
#include "tst_zuserhistory.moc"
