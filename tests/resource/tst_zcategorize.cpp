// The library's item model: kinds and their words, looking up and moving sub-categories and
// items, re-rooting stored URLs, waiting for an icon file, removing an item's folder, and the
// lists staying sound when objects move or die elsewhere.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZCategorizeItem.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Checks categories, sub-categories and items through their public calls, on real folders where
// files matter. fill() turns letters into items and order() reads them back, so a test can state a
// list's order as one word. Tests with a _data() partner run once per row, and each run builds its
// own categories. The core is shared: initTestCase must have started it and noted the resource
// folder before the removal tests create their packages there, and the icon tests look into its
// one folder watcher.
bool writeFile(const QString &path, const QByteArray &bytes = "x")
{
    // open() does not create missing folders, so the parents come first; if that fails, open()
    // fails too and the caller gets false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure. What is still buffered reaches the disk when the file
    // object closes on return.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Items named by single letters, so an order reads as a word.
QString order(const ZSubCategorize &sub)
{
    QString letters;
    for (ZAbstractCategorizeItem *item : sub.itemList())
        letters += item->guid();
    return letters;
}

// The sub-category owns an item once appendItem() has returned true. A failing QVERIFY leaves only
// this helper, not the test that called it, so that test would go on with fewer items.
void fill(ZSubCategorize &sub, const QString &letters)
{
    for (const QChar letter : letters)
        QVERIFY(sub.appendItem(new ZCategorizeItem(QString(letter))));
}

// An item that answers as a template does.
class TemplateItem : public ZCategorizeItem
{
public:
    using ZCategorizeItem::ZCategorizeItem;
    // Only this answer differs from a plain item's, so the "template" row of removeFiles shows
    // that the answer alone, with a local main file in place, prevents the removal.
    bool isTemplate() const override { return true; }
};

} // namespace

class TestZCategorize : public QObject
{
    Q_OBJECT

private slots:
    // If a check in here fails, Qt Test skips the tests, so they can count on a running core and a
    // known resource folder.
    void initTestCase()
    {
        QVERIFY(m_core.start());
        // QDir gives the path without a trailing slash, so the tests can append "/Packages/..." to
        // it.
        m_resourceRoot = QDir(resource().resourcePath()).absolutePath();
        QVERIFY(!m_resourceRoot.isEmpty());
    }

    void cleanupTestCase() { m_core.stop(); }

    // The kinds are given as plain numbers, so a reordered enum fails here. 20, one past the last
    // kind, is the answer for a word that is no kind; case and blanks count in the comparison.
    void typeWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("type");
        QTest::newRow("first kind") << "VisualTemplate" << 0;
        QTest::newRow("collected symbols") << "Symbol" << 10;
        QTest::newRow("last kind") << "BrushShapeItem" << 19;
        QTest::newRow("Unknown is no kind") << "Unknown" << 20;
        QTest::newRow("small letters") << "visualtemplate" << 20;
        QTest::newRow("blank around the word") << " Stage" << 20;
        QTest::newRow("empty") << "" << 20;
    }

    void typeWords()
    {
        QFETCH(QString, word);
        QFETCH(int, type);
        QCOMPARE(int(categorizeTypeFromName(word)), type);
    }

    // A kind placed before CT_Unknown without a word of its own fails the first check in the loop,
    // and two kinds sharing a word fail the second, since the word can lead back to only one of
    // them.
    void typeNamesRoundTrip()
    {
        for (int type = 0; type < ZCategorize::CT_Unknown; ++type) {
            const QString word = categorizeTypeName(ZCategorize::CategorizeType(type));
            QVERIFY2(word != QLatin1String("Unknown"), qPrintable(word));
            QCOMPARE(int(categorizeTypeFromName(word)), type);
        }
        QCOMPARE(categorizeTypeName(ZCategorize::CT_Unknown), QStringLiteral("Unknown"));
        // Numbers beyond the enum, above and below, must get the word for no kind too.
        QCOMPARE(categorizeTypeName(ZCategorize::CategorizeType(25)), QStringLiteral("Unknown"));
        QCOMPARE(categorizeTypeName(ZCategorize::CategorizeType(-1)), QStringLiteral("Unknown"));
    }

    // "found" is the index of the expected sub-category, or -1 where the answer must be null.
    void querySubCategorize_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("found");
        QTest::newRow("empty name gives the first") << QStringList { "A", "B" } << "" << 0;
        QTest::newRow("exact name") << QStringList { "A", "B" } << "B" << 1;
        QTest::newRow("first of two equal names") << QStringList { "A", "B", "B" } << "B" << 1;
        // An exact match goes before the rule that an empty name gives the first: here index 1 is
        // itself nameless and wins over "A" at index 0.
        QTest::newRow("an empty name matches exactly first") << QStringList { "A", "" } << "" << 1;
        QTest::newRow("other name") << QStringList { "A" } << "C" << -1;
        QTest::newRow("names are case-sensitive") << QStringList { "A" } << "a" << -1;
        // The rule for the empty name needs a first entry; without one the answer is null.
        QTest::newRow("no sub-category, empty name") << QStringList {} << "" << -1;
        QTest::newRow("no sub-category, a name") << QStringList {} << "A" << -1;
    }

    void querySubCategorize()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, query);
        QFETCH(int, found);
        ZCategorize category(nullptr);
        // A sub-category lists itself in the category it is constructed with, so the order of the
        // names is the order of the indexes.
        for (const QString &name : names)
            (new ZSubCategorize(&category))->setName(name);
        ZSubCategorize *sub = category.querySubCategorize(query);
        QCOMPARE(sub, found < 0 ? nullptr : category.subCategorizeList().at(found));

        // Taking finds the same one, and takes nothing else.
        ZSubCategorize *taken = category.takeSubCategorize(query);
        QCOMPARE(taken, sub);
        // A miss must leave the count alone; a hit lowers it by one, also when two entries have
        // the same name.
        QCOMPARE(category.count(), names.size() - (found < 0 ? 0 : 1));
        // A taken sub-category belongs to the caller. In rows without a match this deletes null,
        // which does nothing.
        delete taken;
    }

    // What QML reads and calls on a category, through the script engine.
    void qmlInterface()
    {
        // On the heap and without an owner, so that the test decides when it dies: after the
        // context has forgotten it.
        auto *category = new ZCategorize(nullptr);
        auto *first = new ZSubCategorize(category);
        first->setName(QStringLiteral("Empty"));
        auto *second = new ZSubCategorize(category);
        second->setName(QStringLiteral("Full"));
        fill(*second, QStringLiteral("AB"));
        m_core.engine()->rootContext()->setContextProperty(QStringLiteral("testCategory"),
                                                           category);
        // The bindings use both ways an object can reach a script, as a method's result and as a
        // list entry, since the engine could claim either.
        std::unique_ptr<QObject> view(m_core.createQml(R"(import QtQuick 2.5
QtObject {
    property var found: testCategory.querySubCategorize("")
    property string foundName: found ? found.name : "none"
    property var missing: testCategory.querySubCategorize("nothing")
    property int subs: testCategory.subCategorize.length
    property int items: testCategory.subCategorize[1].items.length
    property bool empty: testCategory.isEmpty
    property string firstGuid: testCategory.subCategorize[1].items[0].guid
    property string pk: testCategory.pkGuid()
})"));
        QVERIFY(view);
        QCOMPARE(view->property("foundName").toString(), QStringLiteral("Empty"));
        QVERIFY(view->property("missing").value<QObject *>() == nullptr);
        QCOMPARE(view->property("subs").toInt(), 2);
        QCOMPARE(view->property("items").toInt(), 2);
        // The first sub-category decides, although a later one holds items.
        QVERIFY(view->property("empty").toBool());
        QCOMPARE(view->property("firstGuid").toString(), QStringLiteral("A"));
        QCOMPARE(view->property("pk").toString(), QString());
        // While the view lives, its properties refer to the objects, and a collection would pass
        // them over.
        view.reset();

        // Everything the script engine saw stays with C++, also after a collection.
        m_core.engine()->collectGarbage();
        // The collector deletes QObjects it owns through deleteLater(), so a wrongly claimed
        // object would vanish only once these events are sent. Without this the counts below would
        // prove nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(category->count(), 2);
        QCOMPARE(second->count(), 2);
        // The engine's root context outlives this test, so it must drop the pointer before the
        // category is deleted.
        m_core.engine()->rootContext()->setContextProperty(QStringLiteral("testCategory"), nullptr);
        delete category;
    }

    // "pos" counts in the list without the moved items. Taking 0 and 1 out of ABCDE leaves CDE,
    // and inserting at 3 gives CDEAB.
    void moveItems_data()
    {
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two to the back") << QList<int> { 0, 1 } << 3 << "CDEAB";
        // The moved items keep the order they had in the list, not that of the indexes: 3 and 1
        // arrive as B, D.
        QTest::newRow("indexes in any order keep theirs") << QList<int> { 3, 1 } << 0 << "BDACE";
        QTest::newRow("last to the front") << QList<int> { 4 } << 0 << "EABCD";
        QTest::newRow("first to the last place") << QList<int> { 0 } << 4 << "BCDEA";
        // Moving nothing to a valid place is accepted: the order stays, but the signal is still
        // expected once, unlike in the refused rows.
        QTest::newRow("no index") << QList<int> {} << 2 << "ABCDE";
        // With E out, four items remain, so 4 is the last valid place and 5 is refused.
        QTest::newRow("position past the end") << QList<int> { 4 } << 5 << "";
        QTest::newRow("negative position") << QList<int> { 0 } << -1 << "";
        QTest::newRow("repeated index") << QList<int> { 1, 1 } << 0 << "";
        // One bad index refuses the whole call; the valid 0 does not move either.
        QTest::newRow("index past the end") << QList<int> { 0, 5 } << 0 << "";
        QTest::newRow("negative index") << QList<int> { -1 } << 0 << "";
    }

    // An empty expectation: nothing moves and nothing is signalled.
    void moveItems()
    {
        QFETCH(QList<int>, indexes);
        QFETCH(int, pos);
        QFETCH(QString, expected);
        ZCategorize category(nullptr);
        auto *sub = new ZSubCategorize(&category);
        fill(*sub, QStringLiteral("ABCDE"));
        // Connected after fill(), so the signals of the five appends are not counted.
        QSignalSpy changed(sub, &ZSubCategorize::itemsChanged);
        sub->moveItems(indexes, pos);
        QCOMPARE(order(*sub), expected.isEmpty() ? QStringLiteral("ABCDE") : expected);
        QCOMPARE(changed.count(), expected.isEmpty() ? 0 : 1);
    }

    // moveUrl() keeps the part below "from" and puts it under "to". These folders need not exist,
    // as the paths are only compared and rebuilt.
    void moveUrl_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QUrl>("expected");
        const QUrl deep = QUrl::fromLocalFile("/lib/pkgA/Symbol/X/icon.png");
        QTest::newRow("inside") << deep << "/lib/pkgA"
                                << "/lib/pkgB"
                                << QUrl::fromLocalFile("/lib/pkgB/Symbol/X/icon.png");
        QTest::newRow("directly in the folder")
            << QUrl::fromLocalFile("/lib/pkgA/icon.png") << "/lib/pkgA/"
            << "/lib/pkgB" << QUrl::fromLocalFile("/lib/pkgB/icon.png");
        QTest::newRow("outside") << QUrl::fromLocalFile("/other/Symbol/X/icon.png") << "/lib/pkgA"
                                 << "/lib/pkgB" << QUrl::fromLocalFile("/other/Symbol/X/icon.png");
        // Whole folder names must match. A plain prefix test would accept this URL and turn it
        // into /lib/pkgBB/icon.png.
        QTest::newRow("a longer name is another folder")
            << QUrl::fromLocalFile("/lib/pkgAB/icon.png") << "/lib/pkgA"
            << "/lib/pkgB" << QUrl::fromLocalFile("/lib/pkgAB/icon.png");
        // The path equals one that would move, but only URLs of local files are re-rooted.
        QTest::newRow("compiled-in resource") << QUrl("qrc:/lib/pkgA/icon.png") << "/lib/pkgA"
                                              << "/lib/pkgB" << QUrl("qrc:/lib/pkgA/icon.png");
        QTest::newRow("network") << QUrl("http://host/lib/pkgA/icon.png") << "/lib/pkgA"
                                 << "/lib/pkgB" << QUrl("http://host/lib/pkgA/icon.png");
        QTest::newRow("empty") << QUrl() << "/lib/pkgA"
                               << "/lib/pkgB" << QUrl();
    }

    void moveUrl()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QUrl, expected);
        QUrl moved = url;
        const bool changed = ZAbstractCategorizeItem::moveUrl(moved, QDir(from), QDir(to));
        // The return value must tell whether the URL was changed in place, since the caller's old
        // value is gone.
        QCOMPARE(moved, expected);
        QCOMPARE(changed, expected != url);

        // An item re-roots both of its URLs.
        ZCategorizeItem item(QStringLiteral("X"), QString(), url, url);
        QSignalSpy itemChanged(&item, &ZAbstractCategorizeItem::itemChanged);
        item.moveUrls(QDir(from), QDir(to));
        QCOMPARE(item.iconUrl(), expected);
        QCOMPARE(item.url(), expected);
        // Both URLs change, yet the item reports once; when neither changes it stays silent.
        QCOMPARE(itemChanged.count(), changed ? 1 : 0);
    }

    // The folder to re-root from may be named through a symbolic link.
    void moveUrlThroughLink()
    {
        QTemporaryDir temp;
        const QString real = temp.path() + QStringLiteral("/real");
        QVERIFY(QDir().mkpath(real + QStringLiteral("/Symbol/X")));
        QVERIFY(QFile::link(real, temp.path() + QStringLiteral("/link")));
        // The URL uses the real path while "from" is given through the link, so the two texts
        // share no folder name below the temporary one; they match only once the link is resolved.
        QUrl url = QUrl::fromLocalFile(real + QStringLiteral("/Symbol/X/icon.png"));
        QVERIFY(ZAbstractCategorizeItem::moveUrl(url, QDir(temp.path() + QStringLiteral("/link")),
                                                 QDir(QStringLiteral("/lib/pkgB"))));
        QCOMPARE(url, QUrl::fromLocalFile("/lib/pkgB/Symbol/X/icon.png"));
    }

    void iconAppearsLater()
    {
        QTemporaryDir temp;
        // The watcher lists folders as plain strings, so the path must be written just as the item
        // gives it.
        const QString folder = QDir(temp.path()).absolutePath();
        const QUrl iconUrl = QUrl::fromLocalFile(folder + QStringLiteral("/icon.png"));
        ZCategorizeItem item(QStringLiteral("G"), QString(), iconUrl, QUrl());
        QSignalSpy changed(&item, &ZAbstractCategorizeItem::itemChanged);

        // Views ask again and again; the folder is watched once and one change is reported.
        QCOMPARE(item.icon(), QUrl());
        // While the file is missing, icon() answers an empty URL and has the folder watched; this
        // second call must not add the folder again.
        QCOMPARE(item.icon(), QUrl());
        QFileSystemWatcher &watcher = resource().iconItemWatcher();
        QCOMPARE(watcher.directories().count(folder), 1);

        // Another file in the folder is not the icon. The item hears of the folder's change
        // before a later connection does.
        QSignalSpy folderChanged(&watcher, &QFileSystemWatcher::directoryChanged);
        // The watcher reports changes of the folder, not of a certain file, so the item has to
        // look for its own icon each time.
        QVERIFY(writeFile(folder + QStringLiteral("/other.txt")));
        QTRY_VERIFY_WITH_TIMEOUT(folderChanged.contains(QVariantList { folder }), 5000);
        QCOMPARE(changed.count(), 0);

        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(iconUrl.toLocalFile()));
        // wait() counts only signals that arrive during the call. None can be missed, because
        // saving the picture ran no event loop.
        QVERIFY(changed.wait(5000));
        // The write's events were all queued before the event loop ran; any left are read now.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(item.icon(), iconUrl);
        // Once the icon is there the watch has done its work, and later changes in the folder no
        // longer concern the item.
        QVERIFY(!watcher.directories().contains(folder));
    }

    // A new icon URL stops the wait for the old one.
    void setIconStopsWatching()
    {
        QTemporaryDir temp;
        const QString folder = QDir(temp.path()).absolutePath();
        ZCategorizeItem item(QStringLiteral("G"), QString(),
                             QUrl::fromLocalFile(folder + QStringLiteral("/icon.png")), QUrl());
        // Asking for the missing icon is what starts the watch; constructing the item is not
        // relied on for it.
        QCOMPARE(item.icon(), QUrl());
        QVERIFY(resource().iconItemWatcher().directories().contains(folder));
        QSignalSpy changed(&item, &ZAbstractCategorizeItem::itemChanged);
        item.setIcon(QUrl(QStringLiteral("qrc:/images/none.png")));
        // This one report comes from setIcon() itself; the count must still be 1 at the end.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!resource().iconItemWatcher().directories().contains(folder));
        // A watcher of its own sees the write; the resource's watcher, had it kept the folder,
        // would have read it in the same turn.
        QFileSystemWatcher witness({ folder });
        QSignalSpy witnessed(&witness, &QFileSystemWatcher::directoryChanged);
        // The name is the very one the old URL waited for, so a wait still running would report a
        // change.
        QVERIFY(writeFile(folder + QStringLiteral("/icon.png")));
        QTRY_VERIFY_WITH_TIMEOUT(witnessed.contains(QVariantList { folder }), 5000);
        // Gives the resource's watcher its turn as well before the count is taken as final.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
    }

    // "place" selects the folder layout built by the test, "removed" is the expected return value,
    // and "warns" tells whether a refusal is logged. Refusals warn when the folder is not inside
    // the category or the category not inside the resource folder; the last three rows refuse
    // silently.
    void removeFiles_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("warns");
        QTest::newRow("favourite folder") << "item" << true << false;
        QTest::newRow("folder that is a link out") << "link" << false << true;
        // The item's folder goes together with the link in it, but the link must be removed as a
        // link and not followed to its target.
        QTest::newRow("link inside the folder") << "inner link" << true << false;
        // The folder to delete is the one that holds the main file. Here that is the category
        // folder itself, and deleting it would take the other items along.
        QTest::newRow("main file in the category folder") << "category" << false << true;
        QTest::newRow("category outside the resource folder") << "outside" << false << true;
        QTest::newRow("template") << "template" << false << false;
        QTest::newRow("compiled-in main file") << "qrc" << false << false;
        QTest::newRow("not in a category") << "loose" << false << false;
    }

    // The folder outside the library (reached through links, or holding a category) must
    // never lose a file.
    void removeFiles()
    {
        QFETCH(QString, place);
        QFETCH(bool, removed);
        QFETCH(bool, warns);
        QTemporaryDir outsideDir;
        const QString outside = outsideDir.path();
        QVERIFY(writeFile(outside + QStringLiteral("/keep.txt")));
        // In the "outside" row this is the item's own main file, so the refusal is tested on a
        // folder that does exist.
        QVERIFY(writeFile(outside + QStringLiteral("/G/favority.json")));

        // The row's name goes into the path, so no row meets another's leftovers: "favourite
        // folder" works in Packages/P-favourite-folder.
        const QString library = m_resourceRoot + QStringLiteral("/Packages/P-") +
            QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        const QString categoryFolder =
            place == QLatin1String("outside") ? outside : library + QStringLiteral("/Symbol");
        QVERIFY(QDir().mkpath(categoryFolder));
        QString itemFolder = categoryFolder + QStringLiteral("/G");
        if (place == QLatin1String("link")) {
            // By its text the path lies inside the category; only resolving the link shows that it
            // leads out.
            QVERIFY(QFile::link(outside, itemFolder));
        } else if (place != QLatin1String("outside")) {
            QVERIFY(writeFile(itemFolder + QStringLiteral("/favority.json")));
        }
        if (place == QLatin1String("inner link"))
            QVERIFY(QFile::link(outside, itemFolder + QStringLiteral("/linked")));
        // Folder G has been written by now and stays, so the checks below can see that it survives
        // while the item's URL points one level too high.
        if (place == QLatin1String("category"))
            itemFolder = categoryFolder;

        QUrl url = QUrl::fromLocalFile(itemFolder + QStringLiteral("/favority.json"));
        // Folder G is still on disk under the same name, which shows that a compiled-in URL is not
        // mapped to it.
        if (place == QLatin1String("qrc"))
            url = QUrl(QStringLiteral("qrc:/Symbol/G/favority.json"));
        std::unique_ptr<ZCategorizeItem> item(place == QLatin1String("template")
                                                  ? new TemplateItem(QStringLiteral("G"))
                                                  : new ZCategorizeItem(QStringLiteral("G")));
        item->setUrl(url);

        ZCategorize category(nullptr);
        category.setDir(QDir(categoryFolder));
        auto *sub = new ZSubCategorize(&category);
        // The loose item stays unlisted, so it has no category whose folder could bound the
        // removal.
        if (place != QLatin1String("loose"))
            QVERIFY(sub->appendItem(item.get()));

        // Qt Test fails a row whose announced message does not come, so this also checks that the
        // warning is given.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not lie inside"));
        QCOMPARE(item->removeFiles(), removed);
        // For the "link" row exists() follows the link, so true means that both the link and its
        // target are still there.
        QCOMPARE(QFileInfo::exists(categoryFolder + QStringLiteral("/G")), !removed);
        QVERIFY(QFileInfo::exists(categoryFolder));
        QVERIFY(QFile::exists(outside + QStringLiteral("/keep.txt")));
        QVERIFY(QFile::exists(outside + QStringLiteral("/G/favority.json")));
        if (place != QLatin1String("loose"))
            item.release(); // the sub-category owns it
    }

    // Removing an item through its sub-category deletes its folder; the tree alone does not.
    void removeItemDeletesFolder()
    {
        const QString categoryFolder = m_resourceRoot + QStringLiteral("/Packages/R/Symbol");
        ZCategorize category(nullptr);
        // Removal is limited to the category's folder, so without this the items' folders would
        // not be deleted.
        category.setDir(QDir(categoryFolder));
        auto *sub = new ZSubCategorize(&category);
        for (const QString &guid : { QStringLiteral("G1"), QStringLiteral("G2") }) {
            const QString file = categoryFolder + QLatin1Char('/') + guid + "/favority.json";
            QVERIFY(writeFile(file));
            QVERIFY(sub->appendItem(
                new ZCategorizeItem(guid, QString(), QUrl(), QUrl::fromLocalFile(file))));
        }
        QSignalSpy changed(sub, &ZSubCategorize::itemsChanged);
        // Does three things at once: unlists the item, signals once and deletes its folder, while
        // the neighbour G2 stays.
        sub->removeItem(sub->findItem(QStringLiteral("G1")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(order(*sub), QStringLiteral("G2"));
        QVERIFY(!QFileInfo::exists(categoryFolder + QStringLiteral("/G1")));
        QVERIFY(QFileInfo::exists(categoryFolder + QStringLiteral("/G2")));

        // An item that another sub-category lists is not this one's to delete.
        ZCategorize other(nullptr);
        auto *otherSub = new ZSubCategorize(&other);
        ZAbstractCategorizeItem *g2 = sub->findItem(QStringLiteral("G2"));
        // Taking only unlists: neither the item nor its folder is deleted, so g2 can be handed to
        // the other sub-category.
        sub->takeItems({ { QStringLiteral("G2"), true } });
        QVERIFY(otherSub->appendItem(g2));
        // sub no longer lists g2, so this call must change nothing, although the pointer is valid
        // and the folder exists.
        sub->removeItem(g2);
        QCOMPARE(otherSub->count(), 1);
        QVERIFY(QFileInfo::exists(categoryFolder + QStringLiteral("/G2")));
    }

    // Objects that are listed in one place and moved or deleted in another never leave a
    // dangling entry behind, which a later clear would delete a second time.
    void listsStaySound()
    {
        ZCategorize first(nullptr);
        auto *a = new ZSubCategorize(&first);
        auto *b = new ZSubCategorize(&first);
        fill(*a, QStringLiteral("XY"));

        // An item moved to another sub-category leaves the first.
        ZAbstractCategorizeItem *x = a->findItem(QStringLiteral("X"));
        QSignalSpy aChanged(a, &ZSubCategorize::itemsChanged);
        QVERIFY(b->appendItem(x));
        // Appending an item where it is already listed is refused, so it cannot be entered twice
        // and deleted twice.
        QVERIFY(!b->appendItem(x));
        QCOMPARE(order(*a), QStringLiteral("Y"));
        QCOMPARE(order(*b), QStringLiteral("X"));
        // X leaving is the one change of this list; Y is still in it.
        QCOMPARE(aChanged.count(), 1);

        // An item deleted directly leaves its list.
        delete a->findItem(QStringLiteral("Y"));
        QCOMPARE(a->count(), 0);

        // A sub-category gathered into a second category (as the aggregate of backgrounds
        // gathers those of packages) and deleted leaves both lists.
        ZCategorize aggregate(nullptr);
        aggregate.appendSubCategorize(b);
        // Unlike an item, a sub-category can be listed in two categories at once: category() names
        // the latest one, yet the first still counts two.
        QCOMPARE(b->category(), &aggregate);
        QCOMPARE(first.count(), 2);
        QSignalSpy firstChanged(&first, &ZCategorize::subsubCategorizeChagned);
        QSignalSpy aggregateChanged(&aggregate, &ZCategorize::subsubCategorizeChagned);
        // Both lists hold this pointer, but category() names only the aggregate, so telling that
        // one alone would leave a dangling entry in the first.
        delete b;
        QCOMPARE(first.subCategorizeList(), QList<ZSubCategorize *> { a });
        QCOMPARE(aggregate.count(), 0);
        QCOMPARE(firstChanged.count(), 1);
        QCOMPARE(aggregateChanged.count(), 1);
        // Deletes what is still listed, which is only a; an entry left over from b would be
        // deleted a second time here.
        first.clear();
        QCOMPARE(first.count(), 0);
    }

    void categoryIcon()
    {
        QTemporaryDir temp;
        ZCategorize category(nullptr);
        QCOMPARE(category.iconUrl(), QUrl());
        category.setDir(QDir(temp.path()));
        // A folder alone is not enough: as long as it holds no icon file the answer stays empty.
        QCOMPARE(category.iconUrl(), QUrl());
        QVERIFY(writeFile(temp.path() + QStringLiteral("/icon.png")));
        // The file is icon.png, but the URL is given without the suffix, so it cannot be used as a
        // file path as it stands.
        QCOMPARE(category.iconUrl(), QUrl::fromLocalFile(temp.path() + QStringLiteral("/icon")));

        QSignalSpy changed(&category, &ZCategorize::iconUrlChanged);
        // No URL of its own was set before, so setting an empty one is no change, although
        // iconUrl() already answers with the folder's icon.
        category.setIconUrl(QUrl());
        QCOMPARE(changed.count(), 0);
        const QUrl own(QStringLiteral("qrc:/images/own.png"));
        category.setIconUrl(own);
        QCOMPARE(changed.count(), 1);
        // A URL set on the category goes before the icon in its folder, which still exists.
        QCOMPARE(category.iconUrl(), own);
    }

private:
    ZekraCoreFixture m_core;
    // Absolute path of the core's resource folder, set in initTestCase; the removal tests create
    // their packages below it.
    QString m_resourceRoot;
};

ZEKRA_TEST_MAIN(TestZCategorize)
#include "tst_zcategorize.moc"
