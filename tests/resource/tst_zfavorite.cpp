// Favourite items read from their folders: the keys of "info.ini" and their defaults, the
// folders that are rejected, and the one-time refresh of a collected symbol's description
// from its symbol file.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

using Library = ZTestTemplateLibrary;

// Serves both as the guid stored in "info.ini" and as the name of the favourite's folder in each
// test, so the two agree. Only the "no guid" row breaks this, by leaving the key out.
const QString kGuid = QStringLiteral("0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9");

// A symbol of the test templates: a text, a plain or a shape visual, and with decorated true
// a photo frame and an effect.
std::unique_ptr<ZSymbol> makeSymbol(const QString &visualGuid, bool decorated)
{
    std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
    // The guid has to belong to a registered template of the right sort. A failed cast leaves a
    // null pointer, and the null result travels up through writeFavorite, so the test stops at its
    // QVERIFY instead of loading a half-made symbol.
    auto *visual =
        qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(visualGuid, QVariant()));
    if (!visual)
        return nullptr;
    symbol->setVisual(visual, false);
    if (decorated) {
        // Both parts are created before either is attached. The condition below then runs left to
        // right, so setFrame is reached only with a frame and an effect in hand, and a refusal by
        // either attaching call also ends in a null result.
        auto *frame = qobject_cast<ZSymbolFrame *>(
            resource().createFrameByGuid(Library::photoFrameGuid(), QVariant()));
        auto *effect = qobject_cast<ZSymbolEffect *>(
            resource().createEffectByGuid(Library::effectGuid(), QVariant()));
        if (!frame || !effect || !symbol->setFrame(frame, false, false) ||
            !symbol->addElement(effect))
            return nullptr;
    }
    return symbol;
}

// Writes a favourite folder: info.ini holding type, guid and name (less the keys of omit)
// with extra on top, and favority.json of the given content: "empty" ({}), "missing",
// "broken" (not JSON), "text" (a text symbol), "decorated shape" (a shape symbol with frame
// and effect).
bool writeFavorite(const QString &folder, int type, const QVariantMap &extra,
                   const QStringList &omit, const QString &content)
{
    // The order of the three steps decides the outcome: base keys first, then omit removes, then
    // extra inserts. A key named in both omit and extra therefore ends up present, and an extra
    // "type" would replace the one passed as argument.
    QVariantMap info { { QStringLiteral("type"), type },
                       { QStringLiteral("guid"), kGuid },
                       { QStringLiteral("name"), QStringLiteral("Balloon") } };
    for (const QString &key : omit)
        info.remove(key);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        info.insert(it.key(), it.value());
    // The two symbol contents need the started core, because makeSymbol builds from its templates.
    // They return here; the other contents are plain bytes and go on below.
    if (content == QLatin1String("text") || content == QLatin1String("decorated shape")) {
        const bool text = content == QLatin1String("text");
        std::unique_ptr<ZSymbol> symbol =
            makeSymbol(text ? Library::textVisualGuid() : Library::rectangleShapeGuid(), !text);
        return symbol && Library::writeFavoriteObject(folder, info, symbol.get());
    }
    // "empty" has no branch of its own: this start value is its content, and a misspelt content
    // word would be treated as "empty" too. A null array stands for "missing", which differs from
    // a file that exists but holds no JSON.
    QByteArray favority("{}");
    if (content == QLatin1String("missing"))
        favority = QByteArray();
    else if (content == QLatin1String("broken"))
        favority = "not a symbol";
    return Library::writeFavoriteFolder(folder, info, favority);
}

// The value of a key of the folder's info.ini, or "-" when the key is absent.
QString storedInfo(const QString &folder, const QString &key)
{
    // Opened anew on each call, so the answer reflects what is stored at that moment and not what
    // a ZFavorite holds in memory. The "-" keeps an absent key apart from a key stored with an
    // empty value.
    QSettings settings(folder + QStringLiteral("/info.ini"), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("INFO"));
    return settings.contains(key) ? settings.value(key).toString() : QStringLiteral("-");
}

QString kindsOf(const ZFavorite &favorite)
{
    // The words are added in a fixed order, whatever order the item type names them in, so
    // expected values must follow canvas, image, shape, text. An item of no known kind gives an
    // empty string.
    QStringList kinds;
    if (favorite.isCanvas())
        kinds << QStringLiteral("canvas");
    if (favorite.isImage())
        kinds << QStringLiteral("image");
    if (favorite.isShape())
        kinds << QStringLiteral("shape");
    if (favorite.isText())
        kinds << QStringLiteral("text");
    return kinds.join(QLatin1Char(' '));
}

} // namespace

// Checks ZFavorite against real folders. One core is started for the whole class because
// refreshing a symbol needs its templates; apart from that the tests share nothing, as each writes
// its favourite into a temporary folder of its own with writeFavorite and then loads it. The
// outcome is read back both from the item and, through storedInfo, from "info.ini".
class TestZFavorite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The templates, with the added shapes, are in place before the core starts; makeSymbol
        // later asks the running core for them by guid. A failure here keeps the test functions
        // from running at all.
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(Library(m_core.templateFolder()).addShapeTemplates());
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    void load_data()
    {
        // Each row below must stream its values in this order and with these types. Plain string
        // literals are fine for the QString columns, since Qt Test stores them as QString.
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<QStringList>("omit");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("itemType");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("flags"); // effect, frame, shape as 0/1
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("refreshed");

        // The flags are stored here, but as false. The first row thus shows that keys holding
        // false do not count as a description and do not hold back the refresh.
        const QVariantMap noFlags { { "effect", false }, { "frame", false }, { "shape", false } };
        QTest::newRow("symbol without itemType is refreshed")
            << 1 << noFlags << QStringList() << "text" << true << "TEXT"
            << "text"
            << "000"
            << "ZEKRA 1.0" << true;
        // The stored word "OTHER" is replaced by "SHAPE" and all three flags turn on, which can
        // only come from the decorated symbol in the file.
        QTest::newRow("symbol with itemType but no flags is refreshed")
            << 1 << QVariantMap { { "itemType", "OTHER" } } << QStringList() << "decorated shape"
            << true << "SHAPE"
            << "shape"
            << "111"
            << "ZEKRA 1.0" << true;
        // The description contradicts the symbol on purpose: reading the text symbol would give
        // "TEXT" and "000", so "CANVAS" and "100" prove that the stored values won.
        QTest::newRow("symbol with itemType and a flag is not refreshed")
            << 1 << QVariantMap { { "itemType", "CANVAS" }, { "effect", true } } << QStringList()
            << "text" << true << "CANVAS"
            << "canvas"
            << "100"
            << "ZEKRA 1.0" << false;
        // The file holds a readable text symbol and "info.ini" has no itemType, just the situation
        // that refreshes type 1. With type 2 the item type stays empty.
        QTest::newRow("stage is never refreshed")
            << 2 << QVariantMap() << QStringList() << "text" << true << ""
            << ""
            << "000"
            << "ZEKRA 1.0" << false;
        // A symbol file that cannot be parsed does not reject the favourite: the load succeeds,
        // the stored frame flag survives as "010", and nothing is written back.
        QTest::newRow("unreadable symbol keeps what was read")
            << 1 << QVariantMap { { "frame", true } } << QStringList() << "broken" << true << ""
            << ""
            << "010"
            << "ZEKRA 1.0" << false;
        QTest::newRow("SHAPE|TEXT is a shape and a text")
            << 2 << QVariantMap { { "itemType", "SHAPE|TEXT" } } << QStringList() << "empty" << true
            << "SHAPE|TEXT"
            << "shape text"
            << "000"
            << "ZEKRA 1.0" << false;
        QTest::newRow("item-type words are case-sensitive")
            << 2 << QVariantMap { { "itemType", "image" } } << QStringList() << "empty" << true
            << "image"
            << ""
            << "000"
            << "ZEKRA 1.0" << false;
        // Type 9 is used by no other row; load() expects it back unchanged. The stored version
        // replaces "ZEKRA 1.0", which the other loading rows get with no version key.
        QTest::newRow("stored version") << 9 << QVariantMap { { "version", "ZEKRA 2.0" } }
                                        << QStringList() << "empty" << true << ""
                                        << ""
                                        << "000"
                                        << "ZEKRA 2.0" << false;
        // In the rows that do not load, the columns after the false are fillers: load() returns
        // before it compares them. Only refreshed still matters, and false means that "info.ini"
        // must stay as it was.
        QTest::newRow("no name") << 2 << QVariantMap() << QStringList { "name" } << "empty" << false
                                 << ""
                                 << ""
                                 << "000"
                                 << "" << false;
        QTest::newRow("no guid") << 2 << QVariantMap() << QStringList { "guid" } << "empty" << false
                                 << ""
                                 << ""
                                 << "000"
                                 << "" << false;
        QTest::newRow("no type") << 2 << QVariantMap() << QStringList { "type" } << "empty" << false
                                 << ""
                                 << ""
                                 << "000"
                                 << "" << false;
        // Here "info.ini" is complete, so the missing symbol file alone causes the rejection.
        // Compare the "broken" row, where the file exists and the load succeeds.
        QTest::newRow("no favority.json")
            << 2 << QVariantMap() << QStringList() << "missing" << false << ""
            << ""
            << "000"
            << "" << false;
    }

    void load()
    {
        QFETCH(int, type);
        QFETCH(QVariantMap, extra);
        QFETCH(QStringList, omit);
        QFETCH(QString, content);
        QFETCH(bool, loads);
        QFETCH(QString, itemType);
        QFETCH(QString, kinds);
        QFETCH(QString, flags);
        QFETCH(QString, version);
        QFETCH(bool, refreshed);
        QTemporaryDir temp;
        const QString folder = temp.path() + QLatin1Char('/') + kGuid;
        QVERIFY(writeFavorite(folder, type, extra, omit, content));

        ZFavorite favorite;
        QSignalSpy changed(&favorite, &ZAbstractCategorizeItem::itemChanged);
        // Expected warnings have to be announced before the load that prints them. Each call
        // covers one message and the test fails if that message never comes, so a broken symbol
        // must produce both.
        if (content == QLatin1String("broken")) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not a JSON object"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be read"));
        }
        // Taken before the load, because a refresh overwrites the key. For a row without itemType
        // it is "-", and an unrefreshed load must leave it "-" and not store an empty word.
        const QString storedBefore = storedInfo(folder, QStringLiteral("itemType"));
        QCOMPARE(favorite.load(QDir(folder)), loads);
        // Only a refresh writes into info.ini.
        QCOMPARE(storedInfo(folder, QStringLiteral("itemType")),
                 refreshed ? itemType : storedBefore);
        // A rejected folder must leave the item untouched: no signal, and no guid even where
        // "info.ini" had a valid one, as in the "no name" row.
        if (!loads) {
            QCOMPARE(changed.count(), 0);
            QCOMPARE(favorite.guid(), QString());
            return;
        }
        QCOMPARE(int(favorite.type()), type);
        QCOMPARE(favorite.guid(), kGuid);
        // The name is kept but not shown.
        QCOMPARE(favorite.name(), QString());
        QCOMPARE(favorite.url(), QUrl::fromLocalFile(folder + QStringLiteral("/favority.json")));
        QCOMPARE(favorite.iconUrl(), QUrl::fromLocalFile(folder + QStringLiteral("/icon.png")));
        QCOMPARE(favorite.itemType(), itemType);
        QCOMPARE(kindsOf(favorite), kinds);
        // Builds the same three digits as the flags column, in the order effect, frame, shape. A
        // favourite with only a frame gives "010".
        const QString read = QString::number(favorite.hasEffect()) +
            QString::number(favorite.hasFrame()) + QString::number(favorite.hasShapeStyle());
        QCOMPARE(read, flags);
        QCOMPARE(favorite.version(), version);
        // A refresh writes the flags it found beside the word.
        if (refreshed) {
            // QVariant turns a bool into "true" or "false", the text storedInfo returns for a
            // stored flag. An absent key would read "-" and fail, so a false flag must be written
            // as well.
            QCOMPARE(storedInfo(folder, QStringLiteral("effect")),
                     QVariant(favorite.hasEffect()).toString());
            QCOMPARE(storedInfo(folder, QStringLiteral("frame")),
                     QVariant(favorite.hasFrame()).toString());
            QCOMPARE(storedInfo(folder, QStringLiteral("shape")),
                     QVariant(favorite.hasShapeStyle()).toString());
        }
    }

    // Once refreshed, a symbol favourite is taken from its info.ini: the symbol file is not
    // read again.
    void refreshedOnce()
    {
        QTemporaryDir temp;
        const QString folder = temp.path() + QLatin1Char('/') + kGuid;
        // The stored effect flag is false and itemType is absent, so the first load has to go to
        // the symbol file and write "TEXT" back.
        QVERIFY(writeFavorite(folder, 1, { { "effect", false } }, {}, QStringLiteral("text")));
        {
            ZFavorite favorite;
            QVERIFY(favorite.load(QDir(folder)));
            QCOMPARE(favorite.itemType(), QStringLiteral("TEXT"));
            QVERIFY(!favorite.hasEffect());
        }
        {
            // Values no symbol read would give.
            QSettings settings(folder + QStringLiteral("/info.ini"), QSettings::IniFormat);
            // The slash form addresses the same INFO group that storedInfo opens. The inner block
            // ends right after the two writes, so the settings object is destroyed, and its values
            // saved, before the next load.
            settings.setValue(QStringLiteral("INFO/effect"), true);
            settings.setValue(QStringLiteral("INFO/itemType"), QStringLiteral("IMAGE"));
        }
        // A new item is used so that nothing kept from the first load can supply the answer.
        // "IMAGE" with an effect can come only from "info.ini", since the file still holds a plain
        // text symbol.
        ZFavorite favorite;
        QVERIFY(favorite.load(QDir(folder)));
        QCOMPARE(favorite.itemType(), QStringLiteral("IMAGE"));
        QVERIFY(favorite.hasEffect());
    }

    // Loading a folder again notifies the item, but no value that stayed the same.
    void reloadNotifiesOnlyTheItem()
    {
        QTemporaryDir temp;
        const QString folder = temp.path() + QLatin1Char('/') + kGuid;
        QVERIFY(writeFavorite(folder, 1, {}, {}, QStringLiteral("decorated shape")));
        // The first load changes the values and refreshes "info.ini". The spies are attached only
        // afterwards, so they count the second load alone.
        ZFavorite favorite;
        QVERIFY(favorite.load(QDir(folder)));
        QSignalSpy item(&favorite, &ZAbstractCategorizeItem::itemChanged);
        // A QSignalSpy cannot be copied, so the list holds shared pointers to them. The loop below
        // needs signals of one common signature; one with other arguments would not fit its braced
        // list.
        QList<std::shared_ptr<QSignalSpy>> values;
        for (auto signal : { &ZFavorite::hasEffectChanged, &ZFavorite::hasFrameChanged,
                             &ZFavorite::hasShapeStyleChanged, &ZFavorite::itemTypeChanged,
                             &ZFavorite::versionChanged })
            values << std::make_shared<QSignalSpy>(&favorite, signal);
        QVERIFY(favorite.load(QDir(folder)));
        QVERIFY(item.count() > 0);
        for (const auto &spy : values)
            QCOMPARE(spy->count(), 0);
    }

    // The symbol file of a favourite comes from a package: a file reference that leaves the
    // favourite's folder and the library is dropped while the symbol is read.
    void refreshDropsOutsideReferences()
    {
        QTemporaryDir temp;
        const QString folder = temp.path() + QLatin1Char('/') + kGuid;
        QVERIFY(writeFavorite(folder, 1, {}, {}, QStringLiteral("text")));
        QFile file(folder + QStringLiteral("/favority.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A real symbol is parsed and extended, not replaced, so it stays readable. The check for
        // an empty object stops the test if the file was not valid JSON to begin with.
        QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QVERIFY(!json.isEmpty());
        // Two ways out of the folder: a relative path climbing three levels from a folder directly
        // below the temporary one, and an absolute file URL.
        json.insert(QStringLiteral("stray"), QStringLiteral("url(../../../secret.png)"));
        json.insert(QStringLiteral("strayUrl"), QStringLiteral("file:///etc/hostname"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(json).toJson());
        file.close();

        // One pattern for each reference, told apart by file name, so dropping just one of them
        // fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dropped a file reference.*secret"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("dropped a file reference.*hostname"));
        ZFavorite favorite;
        QVERIFY(favorite.load(QDir(folder)));
        // Dropping a reference does not fail the read: the symbol still yields its kind, and the
        // refresh goes through.
        QCOMPARE(favorite.itemType(), QStringLiteral("TEXT"));
    }

    // The two files of a favourite must lie in its own folder once links are resolved; a link
    // between files of the folder, or a folder reached through a link, is fine. Loaded as a
    // category scan hands the folder on (resolved once), the answer is the same.
    void ownFiles_data()
    {
        QTest::addColumn<QString>("linked"); // the file replaced by a link
        QTest::addColumn<QString>("target"); // where the link leads
        QTest::addColumn<bool>("folderLinked");
        QTest::addColumn<bool>("loads");
        QTest::newRow("plain files") << ""
                                     << "" << false << true;
        QTest::newRow("favority.json linked outside") << "favority.json"
                                                      << "outside" << false << false;
        QTest::newRow("info.ini linked outside") << "info.ini"
                                                 << "outside" << false << false;
        // The link leads to a renamed file in the same folder, so being a link is not in itself a
        // reason to reject.
        QTest::newRow("favority.json linked inside the folder") << "favority.json"
                                                                << "inside" << false << true;
        QTest::newRow("folder reached through a link") << ""
                                                       << "" << true << true;
    }

    void ownFiles()
    {
        QFETCH(QString, linked);
        QFETCH(QString, target);
        QFETCH(bool, folderLinked);
        QFETCH(bool, loads);
        QTemporaryDir temp;
        const QString real = temp.path() + QLatin1Char('/') + kGuid;
        // Type 2 with an empty symbol is never refreshed, so the result depends only on where the
        // two files lie.
        QVERIFY(writeFavorite(real, 2, {}, {}, QStringLiteral("empty")));
        if (!linked.isEmpty()) {
            const QString file = real + QLatin1Char('/') + linked;
            // For "favority.json", outside gives "<temp>/favority.json" and inside gives
            // "<temp>/<guid>/kept-favority.json". The file is moved first and the link then takes
            // over its old name, so the content stays valid and only its place differs.
            const QString moved = target == QLatin1String("outside")
                ? temp.path() + QLatin1Char('/') + linked
                : real + QStringLiteral("/kept-") + linked;
            QVERIFY(QFile::rename(file, moved));
            QVERIFY(QFile::link(moved, file));
        }
        QString folder = real;
        if (folderLinked) {
            folder = temp.path() + QStringLiteral("/link");
            QVERIFY(QFile::link(real, folder));
        }
        // Two identical expectations, because load and loadListed each print the warning once and
        // one expectation covers one message.
        if (!loads) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("lie outside its folder"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("lie outside its folder"));
        }
        ZFavorite favorite;
        QCOMPARE(favorite.load(QDir(folder)), loads);
        ZFavorite listed;
        // The containment is rooted at the temporary folder, which also holds the "outside"
        // target. That file is thus inside the library and still refused: the limit is the
        // favourite's own folder.
        const ZFolderContainment library(temp.path());
        QCOMPARE(listed.loadListed(QDir(folder), library, library.canonicalInside(folder)), loads);
        QCOMPARE(listed.guid(), favorite.guid());
    }

private:
    // Started in initTestCase and stopped in cleanupTestCase, so it outlives every symbol and
    // favourite made by the tests.
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZFavorite)
#include "tst_zfavorite.moc"
