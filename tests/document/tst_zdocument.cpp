// The document: creating and closing it, the stage list and its numbering, the JSON index in
// both directions, and opening plain indexes and containers, including files that must fail.
#include "ZTestShell.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZGrabObject.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/storage/ZContainer.h"
#include "document/storage/ZFolderSave.h"
#include "document/storage/ZValueString.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorerReferece.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantMap>

#include <climits>

namespace {

// A new stage named name that belongs to no document.
ZStage *newStage(const QString &name)
{
    // The stage is created without a parent, so the caller holds it until a document takes it in,
    // and must delete it itself if that doesn't happen or if the stage is taken out again
    // undeleted.
    auto *stage = new ZStage;
    stage->setName(name);
    return stage;
}

// QVERIFY returns from this helper only. If the visual cannot be created the test is marked failed
// and no symbol is added, but the calling test keeps running.
void addSymbol(ZStage *stage, const QPointF &position, const QString &label)
{
    auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(
        ZTestTemplateLibrary::visualGuid(), QVariantMap { { "label", label } }));
    QVERIFY(visual);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setPosition(position);
    stage->appendSymbol(symbol);
}

// The stages' names in list order, and whether each stageIndex equals its position.
QStringList names()
{
    return document().stagesName();
}

// The main stage is not part of stages(), so its number -1 is checked separately. A document
// without a main stage passes that last check.
bool numbered()
{
    const QList<ZStage *> stages = document().stages();
    for (int i = 0; i < stages.size(); ++i) {
        if (stages.at(i)->stageIndex() != i)
            return false;
    }
    return !document().mainStage() || document().mainStage()->stageIndex() == -1;
}

// onSerialize works in both directions: false fills json from the document, true reads json into
// it. Starting from an empty object means the result holds just what the document wrote.
QJsonObject indexOf(ZDocument &doc)
{
    QJsonObject json;
    doc.onSerialize(json, false);
    return json;
}

// Opening for writing truncates an existing file, and the QFile destructor flushes and closes it,
// so the file is complete once this returns. Empty bytes also count as success, since write()
// returns 0 and the size is 0.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The list is read through the property system as plain QObjects. The newest entry is expected
// first, which openReadsBackEqual relies on when it looks at value(0).
QStringList recentPaths()
{
    QStringList paths;
    for (QObject *entry : document().property("recentDocuments").value<QList<QObject *>>())
        paths << entry->property("url").toString();
    return paths;
}

// Adds "font" beside the attribute "label" == label wherever it occurs under json.
bool addFontTo(QJsonObject &json, const QString &label, const QFont &font)
{
    // Becomes true on a hit in this object or below it. A caller that gets true must store its
    // copy back, because toObject() and toArray() return copies and changes to them don't reach
    // the parent by themselves.
    bool added = false;
    // The label is compared in the encoded form that variantToJson gives, not as plain text, so it
    // matches what a visual's attribute looks like once saved.
    if (json.value(QStringLiteral("label")) == zss::variantToJson(label)) {
        json.insert(QStringLiteral("font"), zss::variantToJson(font));
        added = true;
    }
    // The iterator is taken after the insert above, since inserting into the object would
    // invalidate an earlier one.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.value().isObject()) {
            QJsonObject child = it.value().toObject();
            if (addFontTo(child, label, font)) {
                it.value() = child;
                added = true;
            }
        } else if (it.value().isArray()) {
            QJsonArray array = it.value().toArray();
            for (int i = 0; i < array.size(); ++i) {
                // For an element that is no object this gives an empty one, and the isObject()
                // test below keeps it from being searched. Arrays placed directly inside arrays
                // are not entered.
                QJsonObject child = array.at(i).toObject();
                if (array.at(i).isObject() && addFontTo(child, label, font)) {
                    array[i] = child;
                    added = true;
                }
            }
            // The flag covers the whole object, so an array visited after an earlier hit is
            // written back even if nothing in it changed, which leaves the same value in place.
            if (added)
                it.value() = array;
        }
    }
    return added;
}

} // namespace

// The tests share the one document reached through document(), so each must cope with what
// survives close(). Qt Test runs the private slots, and a slot ending in _data supplies the rows
// for the slot with the same name without that ending.
class TestZDocument : public QObject
{
    Q_OBJECT

private:
    // One core serves the whole run: initTestCase starts it and cleanupTestCase stops it.
    ZekraCoreFixture m_core;
    // The folder lives as long as the test object and is shared by the tests, so files that must
    // not be confused need different names. Tests with rows build theirs from the row's tag or
    // flag.
    QTemporaryDir m_dir;

    // A new document with stages "A", "B", "C" after the main stage.
    void makeThreeStages()
    {
        document().create();
        for (const QString &name :
             { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") })
            document().appendStage(newStage(name));
    }

    // A main stage and three stages, each with symbols and its background.
    void makeRichDocument()
    {
        // Sets the dpi and the uniform switcher to values other than the usual 96 and empty, so
        // that a lost key shows. Both outlive close(), so a test that uses this should set them
        // back at its end.
        makeThreeStages();
        document().setDPI(144);
        document().setUniformSwitcher(QStringLiteral("switcher-guid"));
        addSymbol(document().mainStage(), QPointF(10, 20), QStringLiteral("home"));
        // The counter shifts the symbols from stage to stage: A has them at (0, 40) and (50, 60),
        // C at (60, 40) and (50, 62). Stages with swapped contents therefore don't compare equal.
        int i = 0;
        for (ZStage *stage : document().stages()) {
            addSymbol(stage, QPointF(30 * i, 40), QStringLiteral("first"));
            addSymbol(stage, QPointF(50, 60 + i), QStringLiteral("second"));
            stage->setBackground(resource().createBackgroundByGuid(
                ZTestTemplateLibrary::backgroundGuid(), QVariant()));
            ++i;
        }
    }

private slots:
    // The templates are installed before the core starts, and the helpers later create visuals and
    // backgrounds by their guids. If a check fails here, Qt Test runs none of the test functions.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
    }

    // Runs before each test function and again before each data row, so every one begins with no
    // open document. It does not reset the dpi or the uniform switcher, which close() leaves
    // alone.
    void init() { document().close(); }

    // The document is closed while the core is still running, so its stages are gone before the
    // core stops.
    void cleanupTestCase()
    {
        document().close();
        m_core.stop();
    }

    void createWithoutTemplate()
    {
        // A value other than 96, to show that create() takes over the current dpi instead of
        // setting a default.
        document().setDPI(120);
        QSignalSpy url(&document(), &ZDocument::urlChanged);
        QVERIFY(document().create());
        ZStage *main = document().mainStage();
        QVERIFY(main);
        QCOMPARE(main->name(), QStringLiteral("Home"));
        QCOMPARE(main->stageIndex(), -1);
        QVERIFY(main->isMainStage());
        QCOMPARE(document().stageCount(), 0);
        QVERIFY(document().url().isEmpty());
        QVERIFY(!document().empty());
        QCOMPARE(document().displayName(), QStringLiteral("New Document"));
        QCOMPARE(document().documentName(), QStringLiteral("Document"));
        QCOMPARE(document().name(), QStringLiteral("DOCUMENT"));
        QCOMPARE(document().dpi(), 120.0);
        // create() announces the url exactly once, even though it is empty both before and after.
        QCOMPARE(url.count(), 1);
        document().setDPI(96);

        // A template the library cannot resolve still gives a default main stage; the
        // document owns the template until the next close.
        QPointer<ZDocumentTemplate> docTemplate = new ZDocumentTemplate;
        QVERIFY(document().create(docTemplate));
        QCOMPARE(document().documentTemplate(), docTemplate.data());
        QVERIFY(document().mainStage());
        QCOMPARE(document().stageCount(), 0);
        document().close();
        // The QPointer turns null when its object is destroyed, so this proves that close()
        // deleted the template before returning.
        QVERIFY(docTemplate.isNull());
    }

    void closeResetsAndIsIdempotent()
    {
        makeThreeStages();
        QPointer<ZStage> main = document().mainStage();
        QPointer<ZStage> first = document().getStageAt(0);
        // Set from inside the signal handler: closingDocument must be emitted while the main stage
        // and the listed stages still exist, so that listeners can still use them.
        bool aliveAtClosing = false;
        auto connection = connect(&document(), &ZDocument::closingDocument, this,
                                  [&] { aliveAtClosing = main && first; });
        QSignalSpy changed(&document(), &ZDocument::documentChanged);
        document().close();
        // The lambda captures locals by reference, and its context object outlives this function.
        // If it stayed connected, a later close() would write to variables that are gone.
        disconnect(connection);
        QVERIFY(aliveAtClosing);
        QVERIFY(main.isNull());
        QVERIFY(first.isNull());
        QVERIFY(document().empty());
        QVERIFY(document().url().isEmpty());
        QCOMPARE(document().displayName(), QString());
        QVERIFY(changed.count() > 0);

        // Closing a document that is already closed must be silent. The three counts are added up,
        // so a single signal of any of these kinds fails the test.
        QSignalSpy any(&document(), &ZDocument::urlChanged);
        QSignalSpy closing(&document(), &ZDocument::closingDocument);
        QSignalSpy stages(&document(), &ZDocument::stagesChanged);
        document().close();
        QCOMPARE(any.count() + closing.count() + stages.count(), 0);
    }

    // The index counts the listed stages without the main one, while the expected names begin with
    // Home. Index 2 thus puts S after A and B, which is the fourth name. Anything outside 0 to 3
    // is treated as an append.
    void insertAndRemove_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("front") << 0 << QStringList { "Home", "S", "A", "B", "C" };
        QTest::newRow("middle") << 2 << QStringList { "Home", "A", "B", "S", "C" };
        QTest::newRow("at count") << 3 << QStringList { "Home", "A", "B", "C", "S" };
        QTest::newRow("negative appends") << -5 << QStringList { "Home", "A", "B", "C", "S" };
        QTest::newRow("beyond appends") << 100 << QStringList { "Home", "A", "B", "C", "S" };
    }

    void insertAndRemove()
    {
        QFETCH(int, index);
        QFETCH(QStringList, expected);
        makeThreeStages();
        ZStage *stage = newStage(QStringLiteral("S"));
        QSignalSpy changed(&document(), &ZDocument::stagesChanged);
        QVERIFY(document().insertStage(index, stage));
        // One insertion gives one stagesChanged, although several stages may be renumbered.
        // Inserting at 0 moves A, B and C from 0, 1, 2 to 1, 2, 3.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(names(), expected);
        QVERIFY(numbered());

        // Null, the main stage and a listed stage are refused without a signal.
        QVERIFY(!document().insertStage(0, nullptr));
        QVERIFY(!document().insertStage(0, document().mainStage()));
        QVERIFY(!document().insertStage(0, stage));
        QCOMPARE(changed.count(), 1);

        // Taken out without deletion: alive at -2, the rest renumbered.
        document().removeStage(stage, false);
        // The stage numbers have three meanings: 0 and up is the position in the list, -1 is the
        // main stage, and -2 is a stage that no document lists.
        QCOMPARE(stage->stageIndex(), -2);
        QCOMPARE(names(), (QStringList { "Home", "A", "B", "C" }));
        QVERIFY(numbered());
        QCOMPARE(document().indexOfStage(stage), -2);
        QVERIFY(!document().containsStage(stage));
        // Neither call may do anything, even with deletion asked for: the main stage can't be
        // removed, and a stage that isn't listed isn't the document's to delete. The explicit
        // delete below depends on the second, or the stage would be freed twice.
        document().removeStage(document().mainStage(), true);
        document().removeStage(stage, true);
        QVERIFY(document().mainStage());
        QCOMPARE(document().stageCount(), 3);
        delete stage;

        // With A, B and C listed, position 1 is B. The pointer must be null straight after
        // removeStage returns, so the deletion is not put off to the event loop.
        QPointer<ZStage> deleted = document().getStageAt(1);
        document().removeStage(deleted, true);
        QVERIFY(deleted.isNull());
        QCOMPARE(names(), (QStringList { "Home", "A", "C" }));
        QVERIFY(numbered());
    }

    void namesAndQueries()
    {
        makeThreeStages();
        // A stage inserted under a name in use gets a free name.
        ZStage *clash = newStage(QStringLiteral("A"));
        document().appendStage(clash);
        QVERIFY(clash->name() != QStringLiteral("A"));
        QCOMPARE(document().findStage(QStringLiteral("Home")), document().mainStage());
        QCOMPARE(document().findStage(QStringLiteral("B")), document().getStageAt(1));
        QCOMPARE(document().findStage(QStringLiteral("none")), nullptr);
        // getStageAt uses the same numbers as stageIndex, so -1 gives the main stage. With four
        // stages listed the valid range is -1 to 3, and 4 and -2 both give null.
        QCOMPARE(document().getStageAt(-1), document().mainStage());
        QCOMPARE(document().getStageAt(4), nullptr);
        QCOMPARE(document().getStageAt(-2), nullptr);
        QCOMPARE(document().indexOfStage(document().mainStage()), -1);
        QCOMPARE(document().indexOfStage(nullptr), -2);
        // Four stages are listed by now, A, B, C and the renamed one. allStages and
        // childrenNamable count the main stage as well and give 5, while stages gives 4.
        QCOMPARE(document().property("allStages").value<QList<QObject *>>().size(), 5);
        QCOMPARE(document().property("stages").value<QList<QObject *>>().size(), 4);
        QCOMPARE(document().childrenNamable().size(), 5);

        QPointer<ZStage> a = document().getStageAt(0);
        // With false the stages leave the list alive and get the number -2, and from then on the
        // caller has to delete them. The main stage is not affected.
        document().clearAllStages(false);
        QVERIFY(a);
        QCOMPARE(a->stageIndex(), -2);
        QCOMPARE(document().stageCount(), 0);
        QVERIFY(document().mainStage());
        delete a.data();
        delete clash;
        delete document().findStage(QStringLiteral("B"));
    }

    // The target is the position the stage ends up at, and the list's length n is accepted as
    // another way to say the last position, for both arguments. With three stages, 0 to 2 and 0 to
    // 3 therefore both give B, C, A.
    void moveStage_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QStringList>("expected");
        const QStringList abc { "A", "B", "C" };
        QTest::newRow("first to end") << 3 << 0 << 3 << true << QStringList { "B", "C", "A" };
        QTest::newRow("first to n-1") << 3 << 0 << 2 << true << QStringList { "B", "C", "A" };
        QTest::newRow("last (n) to front") << 3 << 3 << 0 << true << QStringList { "C", "A", "B" };
        QTest::newRow("last (n-1) to front")
            << 3 << 2 << 0 << true << QStringList { "C", "A", "B" };
        QTest::newRow("middle to front") << 3 << 1 << 0 << true << QStringList { "B", "A", "C" };
        QTest::newRow("front to middle") << 3 << 0 << 1 << true << QStringList { "B", "A", "C" };
        // Equal arguments are refused before anything is moved, and so are values below 0 or above
        // n.
        QTest::newRow("same") << 3 << 1 << 1 << false << abc;
        QTest::newRow("from negative") << 3 << -1 << 0 << false << abc;
        QTest::newRow("to negative") << 3 << 0 << -1 << false << abc;
        QTest::newRow("to beyond") << 3 << 0 << 4 << false << abc;
        QTest::newRow("from beyond") << 3 << 4 << 0 << false << abc;
        // The numbers 2 and 3 differ but both mean the last position. The order stays as it is,
        // yet the move is accepted, returns true and emits the signal.
        QTest::newRow("last to end, in place") << 3 << 2 << 3 << true << abc;
        QTest::newRow("n to n-1, in place") << 3 << 3 << 2 << true << abc;
        // With no stages n is 0, so the 1 in this row and the next is out of range. With one stage
        // the same pairs are valid and leave it in place.
        QTest::newRow("empty 0,1") << 0 << 0 << 1 << false << QStringList();
        QTest::newRow("empty 1,0") << 0 << 1 << 0 << false << QStringList();
        QTest::newRow("one 0,1, in place") << 1 << 0 << 1 << true << QStringList { "A" };
        QTest::newRow("one 1,0, in place") << 1 << 1 << 0 << true << QStringList { "A" };
        QTest::newRow("n to n") << 3 << 3 << 3 << false << abc;
        // The extremes of int must be refused like other values out of range.
        QTest::newRow("extreme") << 3 << INT_MAX << INT_MIN << false << abc;
    }

    void moveStage()
    {
        QFETCH(int, count);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, moved);
        QFETCH(QStringList, expected);
        document().create();
        const QStringList all { "A", "B", "C" };
        for (int i = 0; i < count; ++i)
            document().appendStage(newStage(all.at(i)));
        QSignalSpy changed(&document(), &ZDocument::stagesChanged);
        QCOMPARE(document().moveStage(from, to), moved);
        // The signal must agree with the result: one stagesChanged for an accepted move, including
        // one that stays in place, and none for a refusal.
        QCOMPARE(changed.count(), moved ? 1 : 0);
        QCOMPARE(names(), QStringList { "Home" } + expected);
        QVERIFY(numbered());
    }

    void indexReadsBackEqual()
    {
        makeRichDocument();
        const QJsonObject written = indexOf(document());
        // QJsonObject returns its keys sorted, so the expected list is in alphabetical order and
        // not in the order of writing.
        QCOMPARE(written.keys(),
                 (QStringList { "dpi", "expRef", "mainStage", "stages", "templates",
                                "uniformSwitcher" }));
        QCOMPARE(written.value("stages").toArray().size(), 3);
        // The stage list is written twice, under "stages" and under "templates", with equal
        // contents.
        QCOMPARE(written.value("templates"), written.value("stages"));
        QCOMPARE(written.value("dpi").toDouble(), 144.0);

        document().close();
        // Both values survive close(). Without changing them here, the comparison at the end would
        // pass even if reading ignored the two keys.
        document().setDPI(96);
        document().setUniformSwitcher(QString());
        // onSerialize takes its object by non-const reference, so it gets a copy and the original
        // stays fit for the comparison.
        QJsonObject copy = written;
        QVERIFY(document().onSerialize(copy, true));
        QCOMPARE(names(), (QStringList { "Home", "A", "B", "C" }));
        QVERIFY(numbered());
        QCOMPARE(document().getStageAt(0)->storedSymbols().size(), 2);
        QVERIFY(document().getStageAt(2)->background());
        QCOMPARE(indexOf(document()), written);
    }

    void readingKeepsAndRenames()
    {
        document().setDPI(150);
        document().setUniformSwitcher(QStringLiteral("kept"));
        makeThreeStages();
        QJsonObject json = indexOf(document());
        // toObject() returns a copy, so the changed main stage has to be inserted into json again.
        QJsonObject main = json.value("mainStage").toObject();
        main.insert("name", QStringLiteral("Other"));
        json.insert("mainStage", main);
        json.remove("dpi");
        json.remove("uniformSwitcher");
        document().close();
        QVERIFY(document().onSerialize(json, true));
        // A key missing from the index leaves the current value as it is, so 150 and "kept"
        // remain. The main stage is named Home whatever name was stored for it.
        QCOMPARE(document().dpi(), 150.0);
        QCOMPARE(document().uniformSwitcher(), QStringLiteral("kept"));
        QCOMPARE(document().mainStage()->name(), QStringLiteral("Home"));

        // A main stage of another type is read as a plain stage, so that a save still writes a
        // main stage with what it held; the other element of another type is named in the load
        // report. Elements that are not objects are skipped.
        document().close();
        QJsonObject page { { "type_info", "PAGE" } };
        // Of the four elements under "stages" just the last, stage A, becomes a stage. The page is
        // the one loss reported, the 5 and the "x" are passed over without a report, and the page
        // used as main stage is not counted as lost.
        QJsonObject odd { { "mainStage", page },
                          { "stages",
                            QJsonArray { page, 5, "x", json.value("stages").toArray().at(0) } } };
        // The report has to be started before reading, and takeLoadReport afterwards returns the
        // messages and puts the number of lost elements into its argument.
        ZGrabObject::beginLoadReport();
        QVERIFY(document().onSerialize(odd, true));
        int lost = 0;
        QCOMPARE(ZGrabObject::takeLoadReport(&lost).size(), 1);
        QCOMPARE(lost, 1);
        QVERIFY(document().mainStage());
        QVERIFY(document().mainStage()->storedSymbols().isEmpty());
        QCOMPARE(document().stageCount(), 1);
        document().setDPI(96);
        document().setUniformSwitcher(QString());
    }

    // The rulers and guide lines under "expRef" go to the page view's reference object when
    // one exists, are kept by the document while none does, and go with close().
    void referenceLines()
    {
        const QJsonObject lines {
            { "visibleRuler", true },
            { "lines", QJsonArray { QJsonObject { { "value", 12.5 }, { "ishorz", true } } } }
        };
        makeThreeStages();
        QJsonObject json = indexOf(document());
        json.insert("expRef", lines);
        document().close();
        QVERIFY(document().onSerialize(json, true));
        // No reference object exists yet, so the document gives the lines back exactly as it read
        // them, without adding defaults.
        QCOMPARE(indexOf(document()).value("expRef").toObject(), lines);
        document().close();
        QCOMPARE(indexOf(document()).value("expRef").toObject(), QJsonObject());

        // The reference object writes all its keys, the missing ones with their defaults (a
        // reference line not shown as null).
        QJsonObject full = lines;
        // A missing visibleGrid is read as true, although the same flag is false after close(), as
        // the end of this test shows.
        full.insert("visibleGrid", true);
        full.insert("lockRuler", false);
        full.insert("autoRefH", QJsonValue());
        full.insert("autoRefV", QJsonValue());
        // Once this object exists, the next read hands the lines to it, and the index is then
        // written from its state, with the defaults filled in.
        ZExplorerReferece reference;
        QVERIFY(document().onSerialize(json, true));
        QJsonObject shown;
        reference.serialize(shown, false);
        QCOMPARE(shown, full);
        QCOMPARE(indexOf(document()).value("expRef").toObject(), full);
        document().close();
        shown = QJsonObject();
        reference.serialize(shown, false);
        // close() turns off the rulers and the grid and drops the guide lines. The other keys keep
        // the values they had before.
        full.insert("visibleRuler", false);
        full.insert("visibleGrid", false);
        full.insert("lines", QJsonArray());
        QCOMPARE(shown, full);
    }

    void openReadsBackEqual_data()
    {
        QTest::addColumn<bool>("container");
        QTest::newRow("plain index") << false;
        QTest::newRow("container") << true;
    }

    void openReadsBackEqual()
    {
        QFETCH(bool, container);
        makeRichDocument();
        const QString path = m_dir.filePath(container ? "rich.zis" : "rich-index.json");
        QFile::remove(path);
        if (container)
            QVERIFY(
                zss::saveToCompressFile(&document(), QUrl::fromLocalFile(path), 0, true, 0, 100));
        else
            QVERIFY(writeFile(path, QJsonDocument(indexOf(document())).toJson()));
        // Taken while the document is still open, as the reference for what open() must restore
        // from either kind of file.
        const QJsonObject written = indexOf(document());
        document().close();
        document().setDPI(96);

        QSignalSpy url(&document(), &ZDocument::urlChanged);
        QVERIFY(document().open(path));
        QCOMPARE(document().url(), QUrl::fromLocalFile(path));
        QCOMPARE(url.count(), 1);
        QCOMPARE(recentPaths().value(0), path);
        QCOMPARE(names(), (QStringList { "Home", "A", "B", "C" }));
        QCOMPARE(document().dpi(), 144.0);
        QCOMPARE(document().documentName(), QFileInfo(path).baseName());
        // The display name has 18 characters here and ends with the last 12 of the path. For
        // "rich-index.json" that ending is "h-index.json".
        QCOMPARE(document().displayName().size(), 18);
        QVERIFY(document().displayName().endsWith(path.right(12)));
        QCOMPARE(indexOf(document()), written);

        // The url already open is refused and changes nothing.
        ZStage *main = document().mainStage();
        // The main stage is compared by pointer, so closing the document and loading the same file
        // again would not go unnoticed.
        QVERIFY(!document().open(QUrl::fromLocalFile(path), false));
        QCOMPARE(document().mainStage(), main);
        QCOMPARE(document().url(), QUrl::fromLocalFile(path));
        document().setDPI(96);
        document().setUniformSwitcher(QString());
    }

    void openWarnsAboutMissingFonts_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("warned");
        QTest::newRow("missing family") << QStringLiteral("Zekra Missing Serif") << true;
        QTest::newRow("installed family") << QStringLiteral("DejaVu Sans") << false;
    }

    // A document whose text asks for a font this machine lacks names the family in the font
    // warning after it opened; installed families raise no warning.
    void openWarnsAboutMissingFonts()
    {
        QFETCH(QString, family);
        QFETCH(bool, warned);
        // The row with the installed family needs this font to be present. On a machine without
        // it, both rows are skipped.
        if (!resource().hasFontFamily(QStringLiteral("DejaVu Sans")))
            QSKIP("DejaVu Sans is not installed");
        makeThreeStages();
        addSymbol(document().stages().at(1), QPointF(5, 5), QStringLiteral("lettering"));
        // The saved text asks for the font (the test template declares no font of its own).
        QJsonObject index = indexOf(document());
        QVERIFY(addFontTo(index, QStringLiteral("lettering"), QFont(family, 12)));
        const QString path =
            m_dir.filePath(QStringLiteral("fonts-%1.json").arg(QTest::currentDataTag()));
        QVERIFY(writeFile(path, QJsonDocument(index).toJson()));
        document().close();

        // The shell collects the font warnings, so it has to exist before open() is called.
        ZTestShell shell;
        QVERIFY(document().open(path));
        // One opening gives at most one warning, which carries the missing families as a list.
        QCOMPARE(shell.fontWarnings.size(), warned ? 1 : 0);
        if (warned)
            QCOMPARE(shell.fontWarnings.constFirst(), QStringList { family });
    }

    // The "missing file" and "empty file" rows have the same empty bytes. The exists column tells
    // them apart by deciding whether a file is written at all.
    void openFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("neither container nor JSON")
            << QByteArray("\x01\x02 not a document") << true;
        QTest::newRow("invalid JSON") << QByteArray("{\"stages\": [") << true;
        QTest::newRow("JSON array") << QByteArray("[{\"mainStage\": {}}]") << true;
        QTest::newRow("empty file") << QByteArray() << true;
        // An entry that climbs out of the unpack folder.
        const QByteArray climbing = qCompress(QByteArray("../index.zis"));
        const QByteArray content = qCompress(QByteArray("{}"));
        // The container is put together by hand: a field with 0, then the length and bytes of the
        // compressed entry name, then the same for the content. The lengths are those of the
        // compressed data.
        QTest::newRow("hostile container") << (zss::hexField(0) + zss::hexField(climbing.size()) +
                                               climbing + zss::hexField(content.size()) + content)
                                           << true;
    }

    void openFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        // A good document is open first, and the failing path is in the recent list.
        const QString good = m_dir.filePath("good.json");
        makeThreeStages();
        QVERIFY(writeFile(good, QJsonDocument(indexOf(document())).toJson()));
        document().close();
        QVERIFY(document().open(good));

        const QString path =
            m_dir.filePath(QStringLiteral("bad-%1.zis").arg(QTest::currentDataTag()));
        // An empty JSON object opens as a document, which is how the path gets into the recent
        // list before its file is removed or replaced.
        QVERIFY(writeFile(path, "{}"));
        QVERIFY(document().open(path));
        QVERIFY(recentPaths().contains(path));
        // Makes the good document the current one again, so there is something to lose when the
        // bad file is opened.
        QVERIFY(document().open(good));
        QFile::remove(path);
        if (exists)
            QVERIFY(writeFile(path, bytes));

        // The file is read before anything is closed: the good document stays as it was.
        const QList<ZStage *> stages = document().stages();
        ZStage *main = document().mainStage();
        QSignalSpy documentChanged(&document(), &ZDocument::documentChanged);
        QSignalSpy stagesChanged(&document(), &ZDocument::stagesChanged);
        QSignalSpy urlChanged(&document(), &ZDocument::urlChanged);
        QSignalSpy warnings(&document(), &ZDocument::warningMessage);
        QVERIFY(!document().open(path));
        // The lists hold pointers, so equality means the very same stage objects are still there,
        // not equal ones loaded again.
        QCOMPARE(document().stages(), stages);
        QCOMPARE(document().mainStage(), main);
        QCOMPARE(document().url(), QUrl::fromLocalFile(good));
        QCOMPARE(documentChanged.count(), 0);
        QCOMPARE(stagesChanged.count(), 0);
        QCOMPARE(urlChanged.count(), 0);
        // The failure is reported once to the user, and the path that can't be opened is dropped
        // from the recent list while the good one stays.
        QCOMPARE(warnings.count(), 1);
        QVERIFY(!recentPaths().contains(path));
        QVERIFY(recentPaths().contains(good));
        // Nothing escaped the unpack folder.
        QVERIFY(!QFile::exists(zekra().tempPath() + "index.zis"));
        // A failed open must also leave the file on disk as it was, byte for byte.
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
        }
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included after it.
ZEKRA_TEST_MAIN(TestZDocument)
#include "tst_zdocument.moc"
