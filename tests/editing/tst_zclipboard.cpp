// The clipboard on the X clipboard of the test's display: what copies write, the paste chain
// with its offsets, stages, anchors, the action flags, foreign text and pictures, the format
// painter (also through the format brush of the page view) and dropped files.
#include "ZPageViewFixture.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "editing/ZBinaryJson.h"
#include "editing/ZClipboard.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZSelectOperator.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

using Lib = ZTestTemplateLibrary;

namespace {

// The clipboard belongs to the application object, so the pointer is borrowed and must not be
// deleted. Every test shares this one clipboard, which is why init() clears it.
QClipboard *board()
{
    return QGuiApplication::clipboard();
}

// Reads the Clipboard mode and not the X primary selection. Qt owns the returned data and it may
// go away as soon as the contents change, so the tests call this again for each check instead of
// keeping the pointer.
const QMimeData *content()
{
    return board()->mimeData(QClipboard::Clipboard);
}

// Puts data on the clipboard as another program would (no clearing first).
void offer(QMimeData *data)
{
    // The clipboard takes ownership of data. Callers allocate it with new, never delete it, and
    // need a new object for each offer.
    board()->setMimeData(data, QClipboard::Clipboard);
}

// The tests read count() on this stack as the number of undo steps made. QUndoStack keeps undone
// commands in that count, so after an undo the tests look at the document instead.
QUndoStack *stack()
{
    return history().undoStack();
}

// Decodes the binary JSON object stored under format. A missing or broken payload gives a marker
// object instead of an empty one, so comparing with QJsonObject() passes only when an empty object
// was really written.
QJsonObject objectOf(const QString &format)
{
    QJsonObject object;
    const QMimeData *data = content();
    if (!data || !zss::binaryJsonToObject(data->data(format), object))
        return QJsonObject { { QStringLiteral("unreadable"), true } };
    return object;
}

// Unlike objectOf, this has no marker for a failed read: without clipboard data the array is
// simply empty. Callers therefore compare against a size above zero.
QJsonArray arrayOf(const QString &format)
{
    QJsonArray array;
    const QMimeData *data = content();
    if (data)
        zss::binaryJsonToArray(data->data(format), array);
    return array;
}

// Returns null when guid does not yield a ZSymbolVisual. addText and addImage use the result
// directly, so the templates they name must have been registered in initTestCase. The symbol is on
// no page yet; the caller appends it.
ZSymbol *symbolWithVisual(const QString &guid, const QVariant &args = QVariant())
{
    auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, args));
    if (!visual)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    return symbol;
}

// The "text" attribute is not a string but an object wrapping one, so reading or writing the text
// goes through value() and setValue(). The result is null when the visual has no such attribute.
ZArgument *textArgument(const ZSymbol *symbol)
{
    const QObject *attributes = symbol->visual()->attribute();
    return qobject_cast<ZArgument *>(qvariant_cast<QObject *>(attributes->property("text")));
}

// A text style symbol on page holding text.
ZSymbol *addText(ZPage *page, const QString &text, const QPointF &position)
{
    // Text, position and z are set before the symbol joins the page. The append goes straight to
    // the page and not through the history, so this setup leaves no undo step;
    // fontStyleKeepsTextAndCentre relies on that when it expects a count of 1.
    ZSymbol *symbol = symbolWithVisual(Lib::textStyleVisualGuid());
    textArgument(symbol)->setValue(text);
    symbol->setPosition(position);
    // The top z is asked for while the symbol is still off the page, so the symbol itself has no
    // part in the answer.
    symbol->setZ(page->topLayerZ());
    page->appendSymbol(symbol);
    return symbol;
}

// Like addText, this adds no undo step, but it sets no z value.
ZSymbol *addImage(ZPage *page, const QUrl &file, const QPointF &position)
{
    // The file reaches the visual as the creation argument "url". On pasted and dropped images the
    // tests read it back from the attribute named "file".
    ZSymbol *symbol =
        symbolWithVisual(Lib::imageVisualGuid(), QVariantMap { { QStringLiteral("url"), file } });
    symbol->setPosition(position);
    page->appendSymbol(symbol);
    return symbol;
}

// The arguments an image visual was created with, as the visual itself reports them.
QVariantMap receivedArgs(const ZSymbol *symbol)
{
    // A property declared in QML can arrive wrapped in a QJSValue. It is unwrapped first so that
    // toMap() sees a plain variant map.
    QVariant args = symbol->visual()->property("receivedArgs");
    if (args.userType() == qMetaTypeId<QJSValue>())
        args = args.value<QJSValue>().toVariant();
    return args.toMap();
}

// The symbols of page that are not in before, in page order.
QList<ZSymbol *> added(ZPage *page, const QList<ZSymbol *> &before)
{
    // Symbols are told apart by pointer, so before has to be taken ahead of the action under test.
    // The result may be empty; tests that call first() on it expect at least one new symbol.
    QList<ZSymbol *> symbols;
    for (ZSymbol *symbol : page->symbolChildren()) {
        if (!before.contains(symbol))
            symbols.append(symbol);
    }
    return symbols;
}

// Works on its own copy of the list. The order in which the clipboard reports its formats is not
// part of what is tested.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Each slot below runs as a test between init() and cleanup(), so each begins with a new page and
// an empty clipboard. The started program and the picture folder are shared by all of them. A slot
// ending in _data supplies the rows for the test of the same name.
class TestZClipboard : public QObject
{
    Q_OBJECT

private slots:
    // The templates go into the core's template folder before the fixture starts, so that the
    // guids used by the tests can be resolved. Without a valid m_files folder no test picture
    // could be written, hence the last check.
    void initTestCase()
    {
        Lib library(m_fixture.core().templateFolder());
        QVERIFY(library.addCreationTemplates());
        QVERIFY(library.addTextStyleVisual());
        QVERIFY(library.addPagePictureBackground());
        QVERIFY(m_fixture.start());
        QVERIFY(m_files.isValid());
    }
    void cleanupTestCase() { m_fixture.stop(); }
    // The clipboard is cleared so that neither contents nor paste flags leak in from the test
    // before; canPasteChangedOncePerChange counts on starting with nothing to paste. If a check
    // here fails, Qt Test does not run the test function.
    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        board()->clear(QClipboard::Clipboard);
    }
    void cleanup() { m_fixture.tearDownPage(); }

    // --- Copy -------------------------------------------------------------------------------

    void copyWrites_data()
    {
        // selection names the branch taken in copyWrites, formats is the complete set expected on
        // the clipboard, and an empty text means that the text is not checked.
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QString>("text");

        QTest::newRow("shapes: symbols alone")
            << "shapes" << QStringList { "zekra/symbol" } << QString();
        // This row selects the box Red along with the image. Both are symbols, but only the image
        // contributes a url.
        QTest::newRow("image: symbols and urls")
            << "image" << QStringList { "zekra/symbol", "text/uri-list" } << QString();
        // "Hello " and "world" give "Hello world": the blank comes from the first text, and
        // nothing is put between the parts.
        QTest::newRow("texts: joined as html and plain text")
            << "texts" << QStringList { "zekra/symbol", "text/html", "text/plain" }
            << "Hello world";
        QTest::newRow("stages: stages alone")
            << "stages" << QStringList { "zekra/stage" } << QString();
    }

    // Builds the selection named by the row, copies it, compares the full set of formats and then
    // looks into the payload where the row has more to check.
    void copyWrites()
    {
        QFETCH(QString, selection);
        QFETCH(QStringList, formats);
        QFETCH(QString, text);
        ZStage *stage = m_fixture.stage();
        const QUrl picture = QUrl::fromLocalFile(
            Lib::writePicture(m_files.path(), QStringLiteral("copied.png"), 20, 10));
        if (selection == QLatin1String("shapes")) {
            // Selection order is not z order: the copy lists the lower symbol first.
            designer().select(
                QList<ZSymbol *> { m_fixture.symbol("Blue"), m_fixture.symbol("Red") }, true);
        } else if (selection == QLatin1String("image")) {
            // The box has no file, so the url list checked below holds one entry for two selected
            // symbols.
            designer().select(QList<ZSymbol *> { m_fixture.symbol("Red"),
                                                 addImage(stage, picture, QPointF(5, 5)) },
                              true);
        } else if (selection == QLatin1String("texts")) {
            // The first text is placed above the second, at y 0 and y 60, and added first, so the
            // expected joined text begins with it.
            ZSymbol *hello = addText(stage, QStringLiteral("Hello "), QPointF(0, 0));
            ZSymbol *world = addText(stage, QStringLiteral("world"), QPointF(0, 60));
            designer().select(QList<ZSymbol *> { hello, world }, true);
        } else {
            designer().select(QList<ZStage *> { stage }, true);
        }

        QVERIFY(clipboard().copy());
        QVERIFY(content());
        // The whole set is compared, so an extra format fails the test just as a missing one does.
        QCOMPARE(sorted(content()->formats()), sorted(formats));
        if (!text.isEmpty()) {
            // The html is expected to equal the plain text, with no markup around it.
            QCOMPARE(content()->text(), text);
            QCOMPARE(content()->html(), text);
        }
        if (selection == QLatin1String("shapes")) {
            const QJsonArray array = arrayOf(QStringLiteral("zekra/symbol"));
            QCOMPARE(array.size(), 2);
            // Each entry of the array is an object with the single key "symbol", and the symbol's
            // own data lies one level below it.
            QCOMPARE(array.at(0).toObject().keys(), QStringList { "symbol" });
            QCOMPARE(array.at(0)["symbol"]["name"].toString(), QStringLiteral("Red"));
            QCOMPARE(array.at(1)["symbol"]["name"].toString(), QStringLiteral("Blue"));
        } else if (selection == QLatin1String("image")) {
            QCOMPARE(content()->urls(), QList<QUrl> { picture });
        } else if (selection == QLatin1String("stages")) {
            QCOMPARE(arrayOf(QStringLiteral("zekra/stage")).size(), 1);
        }
    }

    // With nothing selected both calls return false, keep what another program had put on the
    // clipboard and add no undo step.
    void copyWithoutSelectionLeavesTheClipboard()
    {
        board()->setText(QStringLiteral("keep"));
        designer().unselectAll();
        QVERIFY(!clipboard().copy());
        QVERIFY(!clipboard().cut());
        QCOMPARE(board()->text(), QStringLiteral("keep"));
        QCOMPARE(stack()->count(), 0);
    }

    // The page starts with Red, Green and Blue. The cut takes it to two symbols in one undo step,
    // and the paste brings it back to three, which shows that the clipboard data outlives the
    // removed symbol.
    void cutRemovesTheSelectionInOneStep()
    {
        ZSymbol *red = m_fixture.symbol("Red");
        designer().select(red, true);
        QVERIFY(clipboard().cut());
        QVERIFY(!m_fixture.stage()->containsSymbol(red));
        QCOMPARE(stack()->count(), 1);
        QVERIFY(clipboard().paste());
        QCOMPARE(m_fixture.stage()->symbolChildrenCount(), 3);
    }

    // --- Paste offsets ------------------------------------------------------------------------

    void pasteOffsets()
    {
        // Red stands at (100, 100), and the expected positions below count from there. The offset
        // depends on the page pasted to and on how many pastes came before.
        ZStage *source = m_fixture.stage();
        designer().select(m_fixture.symbol("Red"), true);
        QVERIFY(clipboard().copy());

        // Onto the page copied from: 30, 60, 90 off, one step each.
        for (int n = 1; n <= 3; ++n) {
            const QList<ZSymbol *> before = source->symbolChildren();
            QVERIFY(clipboard().paste());
            const QList<ZSymbol *> copies = added(source, before);
            QCOMPARE(copies.size(), 1);
            // On the source page n starts at 1, since a copy without an offset would cover the
            // original: the three pastes land at (130, 130), (160, 160) and (190, 190).
            QCOMPARE(copies.first()->position(), QPointF(100 + 30 * n, 100 + 30 * n));
            // After a paste the selection is exactly the new copies. The next round still pastes
            // Red, because it reads the clipboard and not the selection.
            QCOMPARE(designer().symbolSelection(), copies);
            QCOMPARE(stack()->count(), n);
        }
        QCOMPARE(stack()->undoText(), QStringLiteral("append symbols"));

        // Another page: the first paste keeps the copied position.
        ZStage *other = history().newStageByTemplate(-1);
        // The design page decides where paste() puts the symbols. Switching it leaves the
        // clipboard as it was.
        designer().setDesignPage(other);
        for (int n = 0; n < 3; ++n) {
            const QList<ZSymbol *> before = other->symbolChildren();
            QVERIFY(clipboard().paste());
            // Here n starts at 0, so the positions are (100, 100), (130, 130) and (160, 160).
            QCOMPARE(added(other, before).first()->position(), QPointF(100 + 30 * n, 100 + 30 * n));
        }
        QList<ZSymbol *> before = other->symbolChildren();
        // Passing false turns the offset off: despite three earlier pastes on this page the copy
        // lands at the original position.
        QVERIFY(clipboard().paste(false));
        QCOMPARE(added(other, before).first()->position(), QPointF(100, 100));

        // A clipboard change starts the count again.
        designer().setDesignPage(source);
        designer().select(m_fixture.symbol("Blue"), true);
        QVERIFY(clipboard().copy());
        before = source->symbolChildren();
        QVERIFY(clipboard().paste());
        // Blue stands at (500, 300), so this is one step of 30. Had the three earlier pastes on
        // this page still counted, the copy would be at (620, 420).
        QCOMPARE(added(source, before).first()->position(), QPointF(530, 330));

        // Each paste is undone as a whole.
        const int count = source->symbolChildrenCount();
        history().undo();
        QCOMPARE(source->symbolChildrenCount(), count - 1);
    }

    // A single symbol pasted out of sight comes to the middle of the view; two never move.
    void singleHiddenPasteIsCentred()
    {
        ZStage *stage = m_fixture.stage();
        ZSymbol *blue = m_fixture.symbol("Blue");
        // Far outside the visible part of the stage, and so is the usual pasted position of (3030,
        // 3030).
        blue->setPosition(QPointF(3000, 3000));
        designer().select(blue, true);
        QVERIFY(clipboard().copy());
        QList<ZSymbol *> before = stage->symbolChildren();
        QVERIFY(clipboard().paste());
        // The view's middle (500, 400) shows stage point (400, 300).
        QCOMPARE(added(stage, before).first()->bbx().center(), QPointF(400, 300));

        // With two symbols in the copy the plain offset applies, even though one of them stays out
        // of sight. Centring only one of them would break their arrangement.
        designer().select(QList<ZSymbol *> { blue, m_fixture.symbol("Red") }, true);
        QVERIFY(clipboard().copy());
        before = stage->symbolChildren();
        QVERIFY(clipboard().paste());
        const QList<ZSymbol *> copies = added(stage, before);
        QCOMPARE(copies.size(), 2);
        // Red lies below Blue, so it is first in the copy, and the copy of Blue is at index 1.
        QCOMPARE(copies.at(1)->position(), QPointF(3030, 3030));
    }

    // Without a design page both kinds of content are refused, the program's own symbols as well
    // as plain text, and no undo step is made.
    void pasteWithoutPageFailsAndCounts()
    {
        designer().select(m_fixture.symbol("Red"), true);
        QVERIFY(clipboard().copy());
        designer().setDesignPage(nullptr);
        QVERIFY(!clipboard().paste());
        board()->setText(QStringLiteral("text"));
        QVERIFY(!clipboard().paste());
        QCOMPARE(stack()->count(), 0);
    }

    // A line copied with both symbols it joins stays joined to their copies; alone it comes
    // loose at both ends.
    void pastedLinesKeepTheirAnchorsAmongThemselves()
    {
        // The copied line must point at the copied boxes and not at the originals. The positions
        // tell the copies apart, as each box is expected exactly 30 further right and down.
        ZStage *stage = m_fixture.stage();
        // Boxes made from a template, so that their copies get their visuals back.
        ZSymbol *red = symbolWithVisual(Lib::rectangleShapeGuid());
        ZSymbol *blue = symbolWithVisual(Lib::rectangleShapeGuid());
        ZSymbol *line = symbolWithVisual(Lib::lineShapeGuid());
        QVERIFY(red && blue && line);
        red->setPosition(QPointF(20, 20));
        blue->setPosition(QPointF(400, 300));
        for (ZSymbol *symbol : { red, blue, line })
            stage->appendSymbol(symbol);
        auto *shape = qobject_cast<ZShape *>(line->visual());
        // The second argument is the index of the anchor on the box. Begin and end use different
        // ones, 0 and 1, so that a mix-up of the two ends would show.
        QVERIFY(shape->setBeginAnchor(red, 0));
        QVERIFY(shape->setEndAnchor(blue, 1));

        designer().select(QList<ZSymbol *> { red, blue, line }, true);
        QVERIFY(clipboard().copy());
        QList<ZSymbol *> before = stage->symbolChildren();
        QVERIFY(clipboard().paste());
        QList<ZSymbol *> copies = added(stage, before);
        QCOMPARE(copies.size(), 3);
        ZShape *copiedShape = nullptr;
        QList<ZSymbol *> boxes;
        // The line is recognised by its template guid, so the test does not depend on the order in
        // which the copies were added.
        for (ZSymbol *copy : copies) {
            if (copy->visual()->guidTemplate() == Lib::lineShapeGuid())
                copiedShape = qobject_cast<ZShape *>(copy->visual());
            else
                boxes.append(copy);
        }
        QVERIFY(copiedShape);
        // Starts at a value that is no expected index, so a beginAnchor() that did not write it
        // would fail the comparison with 0. Before the endAnchor() call it holds 0, while 1 is
        // expected.
        int index = -1;
        ZSymbol *begin = copiedShape->beginAnchor(&index);
        QVERIFY(boxes.contains(begin));
        QCOMPARE(index, 0);
        // The begin box is expected at (50, 50), which is (20, 20) plus the offset; the end box
        // further down at (430, 330).
        QCOMPARE(begin->position(), red->position() + QPointF(30, 30));
        ZSymbol *end = copiedShape->endAnchor(&index);
        QVERIFY(boxes.contains(end));
        QCOMPARE(index, 1);
        QCOMPARE(end->position(), blue->position() + QPointF(30, 30));

        // This time the line is copied alone, although it is still joined to both boxes on the
        // page.
        designer().select(line, true);
        QVERIFY(clipboard().copy());
        before = stage->symbolChildren();
        QVERIFY(clipboard().paste());
        copies = added(stage, before);
        QCOMPARE(copies.size(), 1);
        auto *loose = qobject_cast<ZShape *>(copies.first()->visual());
        QVERIFY(!loose->beginAnchor());
        QVERIFY(!loose->endAnchor());
        // The stored name has to be empty as well as the pointer, so that no reference to the
        // original box remains in the copy.
        QVERIFY(loose->beginAnchorName().isEmpty());
        // The original keeps its ends.
        QCOMPARE(shape->beginAnchor(), red);
        QCOMPARE(shape->endAnchor(), blue);
    }

    // --- Stages -------------------------------------------------------------------------------

    void pastedStagesFollowTheLastSelectedStage()
    {
        // The main stage is not part of stageCount(), so the three new stages make it 3 and take
        // the indexes 0 to 2.
        ZDocument &doc = document();
        QList<ZStage *> stages;
        for (int i = 0; i < 3; ++i) {
            stages.append(history().newStageByTemplate(-1));
            // Widths of 300, 301 and 302 make the stages distinguishable; the pasted one is later
            // recognised as a copy of the first by its width of 300.
            stages.last()->setSize(QSizeF(300 + i, 200));
        }
        designer().select(QList<ZStage *> { stages.at(0) }, true);
        QVERIFY(clipboard().copy());
        QCOMPARE(content()->formats(), QStringList { "zekra/stage" });

        // The selection at the time of the paste sets the place, not the stage copied from. With
        // the second stage selected the order becomes first, second, copy, third.
        designer().select(QList<ZStage *> { stages.at(1) }, true);
        QVERIFY(clipboard().paste());
        QCOMPARE(doc.stageCount(), 4);
        QCOMPARE(doc.getStageAt(0), stages.at(0));
        QCOMPARE(doc.getStageAt(1), stages.at(1));
        ZStage *pasted = doc.getStageAt(2);
        QVERIFY(!stages.contains(pasted));
        QCOMPARE(pasted->width(), 300.0);
        QCOMPARE(designer().stageSelection(), QList<ZStage *> { pasted });
        QCOMPARE(stack()->undoText(), QStringLiteral("paste stages"));

        // With the main stage selected they go to the front.
        designer().select(QList<ZStage *> { doc.mainStage() }, true);
        QVERIFY(clipboard().paste());
        QCOMPARE(doc.stageCount(), 5);
        QVERIFY(!stages.contains(doc.getStageAt(0)) && doc.getStageAt(0) != pasted);
        QCOMPARE(doc.getStageAt(1), stages.at(0));

        // Each paste of stages is one step, so two undos go from 5 stages back to 3, with the
        // third stage at index 2 again.
        history().undo();
        history().undo();
        QCOMPARE(doc.stageCount(), 3);
        QCOMPARE(doc.getStageAt(2), stages.at(2));
    }

    // --- Flags and foreign content ------------------------------------------------------------

    void canPasteChangedOncePerChange()
    {
        // One change of the clipboard may alter several flags but must give one signal.
        // takeFirst() empties the spy, so every count below covers one offer only.
        QSignalSpy spy(&clipboard(), &ZClipboard::canPasteChanged);
        designer().unselectAll();
        auto *symbols = new QMimeData;
        // The array is empty, yet canPaste and canPasteSymbol turn true: the flags do not promise
        // that a paste will produce a symbol.
        symbols->setData(QStringLiteral("zekra/symbol"), zss::arrayToBinaryJson(QJsonArray()));
        offer(symbols);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).toBool(), true);
        QVERIFY(clipboard().canPaste());
        QVERIFY(clipboard().canPasteSymbol());

        // The frame format alone: paste and symbols turn false, frame and format true; the
        // signal carries the first of them, canPaste.
        auto *frame = new QMimeData;
        frame->setData(QStringLiteral("zekra/frame"), zss::objectToBinaryJson(QJsonObject()));
        offer(frame);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).toBool(), false);
        QVERIFY(clipboard().canPasteFrame());
        QVERIFY(clipboard().canPasteFormat());

        // The same flags again: nothing to announce.
        auto *again = new QMimeData;
        // A new object with the same contents, because the clipboard owns the previous one. The
        // clipboard does change here, but no flag does.
        again->setData(QStringLiteral("zekra/frame"), zss::objectToBinaryJson(QJsonObject()));
        offer(again);
        QCOMPARE(spy.count(), 0);
    }

    // Each payload carries one of the program's own format names, so it gets as far as being
    // decoded and must be rejected there.
    void invalidPayloadsAreRefused_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("payload");
        // The length is given because the literal contains zero bytes, at which the array would
        // otherwise end: 4 letters, 4 bytes with the zeros, 4 letters make 12.
        QTest::newRow("symbols: garbage") << "zekra/symbol" << QByteArray("qbjs\x01\0\0\0junk", 12);
        // Valid binary JSON, but with an object at the top level where an array of symbols is
        // expected.
        QTest::newRow("symbols: an object")
            << "zekra/symbol" << zss::objectToBinaryJson(QJsonObject { { "symbol", 1 } });
        // The structure is right, but it is written as JSON text and not in the binary form.
        QTest::newRow("symbols: text json") << "zekra/symbol" << QByteArray("[{\"symbol\":{}}]");
        QTest::newRow("stages: garbage") << "zekra/stage" << QByteArray(64, '\xff');
    }

    // A refused paste returns false and leaves no trace: symbols, stages and the undo stack are as
    // before.
    void invalidPayloadsAreRefused()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, payload);
        auto *data = new QMimeData;
        data->setData(format, payload);
        offer(data);
        const int symbols = m_fixture.stage()->symbolChildrenCount();
        QVERIFY(!clipboard().paste());
        QCOMPARE(m_fixture.stage()->symbolChildrenCount(), symbols);
        QCOMPARE(document().stageCount(), 0);
        QCOMPARE(stack()->count(), 0);
    }

    // Plain text from another program is wrapped in a symbol with the text style visual. Having no
    // copied position, it starts at (0, 0), and the second paste of the same content goes to (30,
    // 30).
    void foreignTextBecomesATextSymbol()
    {
        ZStage *stage = m_fixture.stage();
        board()->setText(QStringLiteral("from elsewhere"));
        for (int n = 0; n < 2; ++n) {
            const QList<ZSymbol *> before = stage->symbolChildren();
            QVERIFY(clipboard().paste());
            const QList<ZSymbol *> pasted = added(stage, before);
            QCOMPARE(pasted.size(), 1);
            QCOMPARE(pasted.first()->visual()->guidTemplate(), Lib::textStyleVisualGuid());
            QCOMPARE(textArgument(pasted.first())->value().toString(),
                     QStringLiteral("from elsewhere"));
            QCOMPARE(pasted.first()->position(), QPointF(30 * n, 30 * n));
        }
        QCOMPARE(stack()->count(), 2);
    }

    // Pasting picture data has to write a file for the image symbol to show. Two pastes of the
    // same clipboard content must share that file instead of writing it twice.
    void oneClipboardImageMakesOneFile()
    {
        ZStage *stage = m_fixture.stage();
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(QColor(10, 200, 30));
        auto *data = new QMimeData;
        data->setImageData(image);
        offer(data);
        const QList<ZSymbol *> before = stage->symbolChildren();
        QVERIFY(clipboard().paste());
        QVERIFY(clipboard().paste());
        const QList<ZSymbol *> pasted = added(stage, before);
        QCOMPARE(pasted.size(), 2);
        // The visual reports its picture through the "file" attribute. Both symbols are expected
        // to give the same url.
        const QUrl first = pasted.at(0)->visual()->attribute()->property("file").toUrl();
        QCOMPARE(pasted.at(1)->visual()->attribute()->property("file").toUrl(), first);
        QVERIFY(first.isLocalFile());
        const QFileInfo file(first.toLocalFile());
        QVERIFY(file.fileName().contains(QRegularExpression("^[A-Za-z0-9]{18}\\.png$")));
        // The pattern is 18 question marks and ".png", matching the generated name checked above.
        // One hit means that the second paste wrote no further file.
        const QStringList written = file.dir().entryList(QStringList { "??????????????????.png" });
        QCOMPARE(written.size(), 1);
        // Reads the file back at the middle of the 40 by 30 picture to check that the pixels were
        // stored and not just a file created.
        QCOMPARE(QImage(file.filePath()).pixelColor(20, 15), QColor(10, 200, 30));
        // A key missing from the map also reads as false here, so these checks mean "not switched
        // on" and do not prove that the key was passed.
        const QVariantMap args = receivedArgs(pasted.at(0));
        QCOMPARE(args.value("canScale").toBool(), false);
        QCOMPARE(args.value("pos").toBool(), false);
        QCOMPARE(args.value("openDocument").toBool(), false);
        QCOMPARE(pasted.at(0)->position(), QPointF(0, 0));
        QCOMPARE(stack()->count(), 2);
    }

    // --- The format painter -------------------------------------------------------------------

    void emptyFormatsRemoveEffectsAndKeepTheFrame()
    {
        // Red has neither frame nor effect while Green has both. Pasting Red's format shows that
        // an empty effect and an empty frame are handled differently.
        ZSymbol *red = m_fixture.symbol("Red");
        ZSymbol *green = m_fixture.symbol("Green");
        auto *frame =
            qobject_cast<ZSymbolFrame *>(resource().createFrameByGuid(Lib::photoFrameGuid(), {}));
        QVERIFY(green->setFrame(frame, true, false));
        auto *effects = new ZSymbolEffectGroup(nullptr);
        effects->appendEffect(
            qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(Lib::effectGuid(), {})));
        QVERIFY(green->setEffect(effects, true));

        designer().select(red, true);
        QVERIFY(clipboard().copyFormat());
        // The formats are present and hold empty objects. Had they been missing, objectOf would
        // have returned its marker and the comparison would fail.
        QCOMPARE(objectOf(QStringLiteral("zekra/effect")), QJsonObject());
        QCOMPARE(objectOf(QStringLiteral("zekra/frame")), QJsonObject());
        // Which style format is written depends on the symbol copied: a shape gives a shape style
        // and no font style.
        QVERIFY(content()->hasFormat(QStringLiteral("zekra/shapestyle")));
        QVERIFY(!content()->hasFormat(QStringLiteral("zekra/fontstyle")));

        QVERIFY(clipboard().pasteFormat(QList<ZSymbol *> { green }));
        // The very same frame object is still in place: an empty frame on the clipboard does not
        // remove the one the target has.
        QCOMPARE(green->frame(), frame);
        QVERIFY(green->effect() != effects);
        // Having no effect group and having an empty one both count as no effects.
        QCOMPARE(green->effect() ? green->effect()->count() : 0, 0);
        // The shape style came along: the green box is filled red now.
        QCOMPARE(m_fixture.shapeOf(green)->brush().color(), QColor(255, 0, 0));
        // Effects and shape style change together in one undo step.
        QCOMPARE(stack()->count(), 1);
        QCOMPARE(stack()->undoText(), QStringLiteral("use symbols format"));
        history().undo();
        // Undo puts back the same group object and not an equal one, so the group taken off the
        // symbol has to stay alive while the step can be undone.
        QCOMPARE(green->effect(), effects);
        QCOMPARE(m_fixture.shapeOf(green)->brush().color(), QColor(0, 160, 0));
    }

    void formatKindsAreWholeValues()
    {
        ZSymbol *image = addImage(m_fixture.stage(),
                                  QUrl::fromLocalFile(Lib::writePicture(
                                      m_files.path(), QStringLiteral("format.png"), 8, 8)),
                                  QPointF(0, 0));
        board()->setText(QStringLiteral("keep"));
        designer().select(image, true);
        // An image has no shape style to give. The copy fails and must not overwrite what is on
        // the clipboard.
        QVERIFY(clipboard().copyFormat(ZClipboard::PFT_SHAPESTYLE));
        QCOMPARE(board()->text(), QStringLiteral("keep"));
        QVERIFY(!clipboard().canPasteFormat(ZClipboard::PFT_ALL));

        // The value is matched as a whole and not split into flags. Copying with it offers effect
        // and frame but no shape style, and asking whether that same value can be pasted is
        // answered with false.
        QVERIFY(clipboard().copyFormat(ZClipboard::ZPasteFormatType(5)));
        QVERIFY(clipboard().canPasteFormat(ZClipboard::PFT_EFFECT));
        QVERIFY(clipboard().canPasteFormat(ZClipboard::PFT_FRAME));
        QVERIFY(clipboard().canPasteFormat(ZClipboard::PFT_ALL));
        QVERIFY(!clipboard().canPasteFormat(ZClipboard::ZPasteFormatType(5)));
        QVERIFY(!clipboard().canPasteFormat(ZClipboard::PFT_SHAPESTYLE));

        designer().unselectAll();
        QVERIFY(!clipboard().copyFormat());
    }

    // Pasting a text's format takes over the size and font of the source but neither its text nor
    // its position.
    void fontStyleKeepsTextAndCentre()
    {
        ZStage *stage = m_fixture.stage();
        ZSymbol *source = addText(stage, QStringLiteral("source"), QPointF(0, 0));
        source->visual()->setSize(QSizeF(300, 90));
        source->visual()->attribute()->setProperty("font", QFont("DejaVu Sans", 40));
        ZSymbol *target = addText(stage, QStringLiteral("target"), QPointF(400, 300));
        // Taken before the paste. The target grows or shrinks to 300 by 90, so its position has to
        // shift for the centre to stay where it was.
        const QPointF centre = target->bbx().center();

        designer().select(source, true);
        QVERIFY(clipboard().copyFormat());
        QVERIFY(content()->hasFormat(QStringLiteral("zekra/fontstyle")));
        // A shape is in the list as well, to show that it is passed over without making the whole
        // call fail.
        QVERIFY(clipboard().pasteFormat(QList<ZSymbol *> { target, m_fixture.symbol("Blue") }));
        QCOMPARE(textArgument(target)->value().toString(), QStringLiteral("target"));
        QCOMPARE(target->visual()->size(), QSizeF(300, 90));
        QCOMPARE(target->visual()->attribute()->property("font").value<QFont>().pointSize(), 40);
        QCOMPARE(target->bbx().center(), centre);
        // The shape keeps its look: the font style is for texts only.
        QCOMPARE(m_fixture.shapeOf(m_fixture.symbol("Blue"))->brush().color(), QColor(0, 0, 255));
        QCOMPARE(stack()->count(), 1);
    }

    // The list passed in may hold objects of any kind. Those that are not symbols are skipped, and
    // the call succeeds if a symbol is among them.
    void pasteEffectHandlesSymbolsOnly()
    {
        ZSymbol *red = m_fixture.symbol("Red");
        auto *effects = new ZSymbolEffectGroup(nullptr);
        effects->appendEffect(
            qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(Lib::effectGuid(), {})));
        QVERIFY(red->setEffect(effects, true));
        designer().select(red, true);
        QVERIFY(clipboard().copyEffect());
        // copyEffect writes the effect format alone, where copyFormat also offers the frame and
        // the style.
        QCOMPARE(content()->formats(), QStringList { "zekra/effect" });

        ZSymbol *blue = m_fixture.symbol("Blue");
        QVERIFY(clipboard().pasteEffect(QList<QObject *> { m_fixture.stage(), blue, &history() }));
        QVERIFY(blue->effect());
        QCOMPARE(blue->effect()->count(), 1);
        QVERIFY(!m_fixture.stage()->symbolChildren().isEmpty());
        QCOMPARE(stack()->count(), 1);
        // The undo text differs from the one of pasteFormat by its prefix.
        QCOMPARE(stack()->undoText(), QStringLiteral("NEEDLOCKUPDATEVIEW use symbols format"));

        // With no symbol in the list, or with an empty list, the calls return false and the stack
        // stays at one step.
        QVERIFY(!clipboard().pasteEffect(QList<QObject *> { m_fixture.stage() }));
        QVERIFY(!clipboard().pasteFrame({}));
        QCOMPARE(stack()->count(), 1);
    }

    // The format brush of the page view: every symbol clicked takes the copied format, one
    // undo step per release.
    void formatBrushPaintsEachClickedSymbol()
    {
        // Red must be framed and selected before the brush becomes the current tool, because the
        // format is picked up from the selection at that moment; the test itself never calls
        // copyFormat.
        ZSymbol *red = m_fixture.symbol("Red");
        auto *frame = qobject_cast<ZSymbolFrame *>(
            resource().createFrameByGuid(Lib::rectangleFrameGuid(), {}));
        QVERIFY(red->setFrame(frame, true, false));
        designer().select(red, true);
        m_fixture.explorer()->setCurrentTool(&formatBrush());
        QVERIFY(clipboard().canPasteFormat(ZClipboard::PFT_FRAME));

        int steps = 0;
        for (const char *name : { "Green", "Blue" }) {
            ZSymbol *target = m_fixture.symbol(name);
            // The mouse event needs window coordinates, while the symbol's box is given in stage
            // coordinates.
            const QPoint at = m_fixture.stageToWindow(target->bbx().center() + QPointF(10, 10));
            QTest::mouseClick(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, at);
            ++steps;
            // Keeps the event loop running until the step arrives, since it need not be there when
            // the click returns.
            QTRY_COMPARE(stack()->count(), steps);
            QVERIFY(target->frame());
            QCOMPARE(target->frame()->guidTemplate(), Lib::rectangleFrameGuid());
            QCOMPARE(m_fixture.shapeOf(target)->brush().color(), QColor(255, 0, 0));
        }
        // Each click was a step of its own, so one undo takes the frame off Blue, clicked last,
        // and leaves the one on Green.
        history().undo();
        QVERIFY(!m_fixture.symbol("Blue")->frame());
        QVERIFY(m_fixture.symbol("Green")->frame());
    }

    // --- Drops --------------------------------------------------------------------------------

    void droppedImagesBecomeSymbols_data()
    {
        // One picture and several are handled differently: the "pos" argument checked below is
        // true only for more than one.
        QTest::addColumn<int>("images");
        QTest::newRow("three") << 3;
        QTest::newRow("one") << 1;
    }

    void droppedImagesBecomeSymbols()
    {
        QFETCH(int, images);
        ZStage *stage = m_fixture.stage();
        // The text file comes first and must be skipped. No test creates it, so only its name
        // matters. Because of it picture i is at index i + 1 in urls.
        QList<QUrl> urls { QUrl::fromLocalFile(m_files.filePath("notes.txt")) };
        for (int i = 0; i < images; ++i)
            urls.append(QUrl::fromLocalFile(
                Lib::writePicture(m_files.path(), QStringLiteral("drop%1.png").arg(i), 16, 16)));
        const QList<ZSymbol *> before = stage->symbolChildren();
        // The last argument chooses the result: true makes symbols on the page, false makes
        // stages.
        clipboard().dropUrls(QPointF(50, 60), urls, true);
        const QList<ZSymbol *> symbols = added(stage, before);
        QCOMPARE(symbols.size(), images);
        for (int i = 0; i < images; ++i) {
            // The drop point is the position of the first picture, and each further one is 30 off:
            // (50, 60), (80, 90), (110, 120).
            QCOMPARE(symbols.at(i)->position(), QPointF(50 + 30 * i, 60 + 30 * i));
            QCOMPARE(symbols.at(i)->visual()->attribute()->property("file").toUrl(),
                     urls.at(i + 1));
            const QVariantMap args = receivedArgs(symbols.at(i));
            QCOMPARE(args.value("canScale").toBool(), true);
            QCOMPARE(args.value("pos").toBool(), images > 1);
        }
        QCOMPARE(designer().symbolSelection(), symbols);
        // However many pictures are dropped, they are added in one undo step.
        QCOMPARE(stack()->count(), 1);
        QCOMPARE(stack()->undoText(), QStringLiteral("Append Images or SVG"));
        history().undo();
        QCOMPARE(stage->symbolChildren(), before);
    }

    // Dropped without the symbol option, each picture becomes a new stage with the picture as its
    // background, in the order of the urls.
    void droppedImagesBecomeStages()
    {
        QList<QUrl> urls;
        // The upper case extension is deliberate: it must be accepted as a picture just like the
        // lower case one.
        for (int i = 0; i < 2; ++i)
            urls.append(QUrl::fromLocalFile(
                Lib::writePicture(m_files.path(), QStringLiteral("page%1.PNG").arg(i), 30, 20)));
        // The text file is last here, so the indexes of stages and urls agree in the checks below.
        urls.append(QUrl::fromLocalFile(m_files.filePath("notes.txt")));
        clipboard().dropUrls(QPointF(0, 0), urls, false);
        QCOMPARE(document().stageCount(), 2);
        for (int i = 0; i < 2; ++i) {
            ZBackground *background = document().getStageAt(i)->background();
            QVERIFY(background);
            QCOMPARE(background->guidTemplate(), Lib::pagePictureBackgroundGuid());
            QCOMPARE(background->attribute()->property("pagePictureSource").toUrl(), urls.at(i));
        }
        QCOMPARE(stack()->count(), 1);
        QCOMPARE(stack()->undoText(), QStringLiteral("Append Images"));

        // Nothing to add: no step.
        const QList<QUrl> text { QUrl::fromLocalFile(m_files.filePath("notes.txt")) };
        // Neither form of the drop may leave an empty step behind when no picture is among the
        // urls.
        clipboard().dropUrls(QPointF(0, 0), text, false);
        clipboard().dropUrls(QPointF(0, 0), text, true);
        QCOMPARE(stack()->count(), 1);
        history().undo();
        QCOMPARE(document().stageCount(), 0);
    }

    // Urls put on the clipboard by another program are filtered like dropped ones: the text file
    // is skipped, so two pastes give two symbols, the second offset by 30.
    void pastedUrlsBecomeImageSymbols()
    {
        const QUrl image = QUrl::fromLocalFile(
            Lib::writePicture(m_files.path(), QStringLiteral("pasted.png"), 16, 16));
        auto *data = new QMimeData;
        data->setUrls({ QUrl::fromLocalFile(m_files.filePath("notes.txt")), image });
        offer(data);
        QVERIFY(clipboard().canPaste());
        const QList<ZSymbol *> before = m_fixture.stage()->symbolChildren();
        QVERIFY(clipboard().paste());
        QVERIFY(clipboard().paste());
        const QList<ZSymbol *> symbols = added(m_fixture.stage(), before);
        QCOMPARE(symbols.size(), 2);
        QCOMPARE(symbols.at(1)->position(), QPointF(30, 30));
        QCOMPARE(stack()->count(), 2);
    }

    // Files are copied into the program's temp folder, and the returned urls point to the copies.
    // Files are compared by content, so twin.png counts as the same file as shared.png, while the
    // blue shared.png does not.
    void systemTempFilesFilterReusesIdenticalCopies()
    {
        const QString temp = zekra().tempPath();
        QTemporaryDir other;
        const QString original =
            Lib::writePicture(m_files.path(), QStringLiteral("shared.png"), 12, 12, Qt::red);
        const QString twin =
            Lib::writePicture(other.path(), QStringLiteral("twin.png"), 12, 12, Qt::red);
        const QString namesake =
            Lib::writePicture(other.path(), QStringLiteral("shared.png"), 12, 12, Qt::blue);
        // Joined without a separator, so tempPath() has to end with one. The test also needs the
        // temp folder to hold no other shared.png at the start.
        const QUrl copy = QUrl::fromLocalFile(temp + QStringLiteral("shared.png"));

        // Three urls go in and one comes out: the remote address and the text file are dropped,
        // and the local picture is replaced by its copy.
        QCOMPARE(clipboard().systemTempFilesFilter(
                     { QUrl::fromLocalFile(original), QUrl("https://host/a.png"),
                       QUrl::fromLocalFile(m_files.filePath("notes.txt")) }),
                 QList<QUrl> { copy });
        QVERIFY(isSameFile(original, copy.toLocalFile()));
        // The same content again, under its own or another name: the earlier copy.
        QCOMPARE(clipboard().systemTempFilesFilter(
                     { QUrl::fromLocalFile(original), QUrl::fromLocalFile(twin) }),
                 (QList<QUrl> { copy, copy }));
        // A different file of the same name is left out and the copy stays.
        QCOMPARE(clipboard().systemTempFilesFilter({ QUrl::fromLocalFile(namesake) }),
                 QList<QUrl>());
        QVERIFY(isSameFile(original, copy.toLocalFile()));
        // A copy already in the temp folder is its own answer.
        QCOMPARE(findSameFile(copy.toLocalFile(), temp), copy.toLocalFile());
        QVERIFY(!isSameFile(original, namesake));
        // A file that does not exist equals no other file.
        QVERIFY(!isSameFile(original, m_files.filePath("missing.png")));
        // The copy lies in the program's temp folder and not in m_files, so it would not be
        // removed together with the test's own pictures.
        QFile::remove(copy.toLocalFile());
    }

private:
    // Shared by all tests: started once in initTestCase, with a page set up and torn down around
    // each test.
    ZPageViewFixture m_fixture;
    // Deleted with its contents when the test object is destroyed. As all tests write here, each
    // uses file names of its own.
    QTemporaryDir m_files;
};

// Q_OBJECT is used inside a .cpp file, so the moc output has to be included here, after the
// complete class.
ZEKRA_TEST_MAIN(TestZClipboard)
#include "tst_zclipboard.moc"
