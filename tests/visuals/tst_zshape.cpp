// The shape visual: its owned geometry, the line ends anchored to other symbols (requests,
// following, lifetimes), the symbol and page operations that read the anchors, and the JSON
// form with the page resolving the anchors after a load.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZNativeGeometry.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/ZShape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

using Library = ZTestTemplateLibrary;
using PagePtr = std::unique_ptr<ZPage>;

// Counts the bounding-box updates a shape receives.
class CountingShape : public ZShape
{
public:
    // The tests set this back to 0 just before they emit needUpdateBBX, so that updates caused by
    // setGeometry() itself are not counted.
    int updates = 0;

protected:
    // Replaces the base update instead of extending it: the call is counted and no box is
    // computed. One emitted needUpdateBBX must add exactly 1, while a doubled connection would add
    // 2.
    void updateBBX() override { ++updates; }
};

// An outline of two separate parts.
class TwoPartGeometry : public ZNativeGeometry
{
public:
    // Each addRect() starts a closed subpath of its own, and the gap from x = 10 to x = 20 keeps
    // the two from touching. singlePath() uses this as the shape that does not count as a single
    // path.
    QPainterPath path() override
    {
        QPainterPath path;
        path.addRect(0, 0, 10, 10);
        path.addRect(20, 0, 10, 10);
        return path;
    }
};

// The caller owns the returned shape until a symbol or a smart pointer takes it, and the shape
// owns its geometry. The true passed to setGeometry() concerns the geometry being replaced, and a
// new shape has none.
ZShape *rectangleShape()
{
    auto *shape = new ZShape();
    shape->setGeometry(new ZRectangle(), true);
    return shape;
}

// The line is the geometry whose ends can be anchored: setBeginAnchor() and setEndAnchor() accept
// it, while they refuse a rectangle or a shape without geometry.
ZShape *lineShape()
{
    auto *shape = new ZShape();
    shape->setGeometry(new ZShapeLine(), true);
    return shape;
}

// The returned symbol belongs to nobody yet, so the caller appends it to a page or deletes it. A
// null visual skips setVisual() and gives the tests their symbol without a visual.
ZSymbol *symbolWith(ZSymbolVisual *visual, const QString &name, const QPointF &position)
{
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setName(name);
    symbol->setPosition(position);
    if (visual)
        symbol->setVisual(visual, true);
    return symbol;
}

// A rectangle shape symbol whose editor rectangle is (0, 0, size).
ZSymbol *rectangleSymbol(const QString &name, const QPointF &position,
                         const QSizeF &size = QSizeF(100, 50))
{
    ZSymbol *symbol = symbolWith(rectangleShape(), name, position);
    // The anchor points are a 3 by 3 grid over this rectangle, numbered row by row. With the
    // default size, index 5 is column 5 % 3 = 2 and row 5 / 3 = 1, so it lies at (100, 25) in the
    // symbol's own coordinates.
    symbol->adjustEditorRectOnSelf(QRectF(QPointF(0, 0), size));
    return symbol;
}

// Gives null for a null symbol, for a symbol without a visual and for a visual that is not a
// ZShape.
ZShape *shapeOf(const ZSymbol *symbol)
{
    return symbol ? qobject_cast<ZShape *>(symbol->visual()) : nullptr;
}

// The point is in the shape's own coordinates. Without a shape or a geometry the marker (-999,
// -999) comes back, which none of the expected positions equals.
QPointF terminal(ZShape *shape, bool begin)
{
    QPointF point(-999, -999);
    if (shape && shape->geometry())
        shape->geometry()->getTerminalPoint(begin, &point);
    return point;
}

// The flag gives the direction: false writes the item into json, while the loading tests pass true
// to read from it.
QJsonObject saved(ZGrabObject *item)
{
    QJsonObject json;
    item->onSerialize(json, false);
    return json;
}

// The JSON object of the child symbol named name in a saved page.
QJsonObject childJson(const QJsonObject &page, const QString &name)
{
    // The first child with the name wins. An unknown name gives an empty object, so chained
    // lookups on the result yield undefined values instead of failing.
    const QJsonArray children = page.value(QStringLiteral("children")).toArray();
    for (const QJsonValue &child : children) {
        if (child.toObject().value(QStringLiteral("name")).toString() == name)
            return child.toObject();
    }
    return QJsonObject();
}

// The saved page with the visual of child name changed by edit.
QJsonObject editedVisual(const QJsonObject &page, const QString &name,
                         const std::function<void(QJsonObject &)> &edit)
{
    QJsonObject result = page;
    QJsonArray children = result.value(QStringLiteral("children")).toArray();
    for (int i = 0; i < children.size(); ++i) {
        QJsonObject child = children.at(i).toObject();
        if (child.value(QStringLiteral("name")).toString() != name)
            continue;
        // Qt's JSON containers hand out copies, so the edited visual has to be put back into the
        // child, the child into the array and the array into the page. Leaving out one of these
        // steps would lose the edit.
        QJsonObject visual = child.value(QStringLiteral("visual")).toObject();
        edit(visual);
        child.insert(QStringLiteral("visual"), visual);
        children.replace(i, child);
    }
    result.insert(QStringLiteral("children"), children);
    return result;
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Pages own the symbols appended to them, so most tests free everything by
// letting the page go.
class TestZShape : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The shape templates go into the folder that the first call sets up, and the core starts
        // after both. The library row of stageRoundTrip() creates its symbols from them. If a
        // check fails here, Qt Test runs none of the tests.
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(Library(m_core.templateFolder()).addShapeTemplates());
        QVERIFY(m_core.start());
    }

    void cleanupTestCase()
    {
        zekra_test::setTemplateCreator({});
        m_core.stop();
    }

    // Runs after each test and each data row, also when a check has ended it early. Without it,
    // shapes made in code would leak into the next row, and the library row of stageRoundTrip()
    // would no longer use the library's templates.
    void cleanup() { zekra_test::setTemplateCreator({}); }

    // ---- geometry ---------------------------------------------------------------------------

    void replacingTheGeometry()
    {
        CountingShape shape;
        QSignalSpy changed(&shape, &ZShape::geometryChanged);
        // A QPointer turns null when its object is deleted, so the checks below can tell a
        // geometry that was kept from one that was deleted without touching freed memory.
        QPointer<ZGeometry> first = new ZShapeLine();
        shape.setGeometry(first, true);
        QCOMPARE(first->shape(), &shape);
        QCOMPARE(changed.count(), 1);

        // Set again: still the shape's, and one connection reaches the shape.
        shape.setGeometry(first, true);
        // Here the old and the new geometry are the same object and deleteOld is true, so this
        // checks that the shape does not delete what it is about to show.
        QVERIFY(first);
        QCOMPARE(shape.geometry(), first.data());
        shape.updates = 0;
        emit first->needUpdateBBX();
        QCOMPARE(shape.updates, 1);

        // Kept alive and detached: no shape, not the shape's child, no longer heard.
        QPointer<ZGeometry> second = new ZRectangle();
        shape.setGeometry(second, false);
        QVERIFY(first);
        QVERIFY(!first->shape());
        QVERIFY(first->parent() != &shape);
        QCOMPARE(second->shape(), &shape);
        shape.updates = 0;
        emit first->needUpdateBBX();
        QCOMPARE(shape.updates, 0);
        emit second->needUpdateBBX();
        QCOMPARE(shape.updates, 1);

        // Replaced with deleteOld: gone.
        shape.setGeometry(first, true);
        QVERIFY(!second);
        QCOMPARE(shape.geometry(), first.data());
        // Four calls of setGeometry() so far, the repeated one with the same geometry included,
        // have given four signals.
        QCOMPARE(changed.count(), 4);

        // A geometry another shape shows moves over; each shape deletes only its own.
        {
            ZShape other;
            other.setGeometry(first, true);
            // The first shape must let go of the geometry when the other one takes it; otherwise
            // both destructors would delete the same object.
            QVERIFY(!shape.geometry());
            QCOMPARE(first->shape(), &other);
        }
        QVERIFY(!first);
    }

    void withoutGeometry()
    {
        ZShape shape;
        QVERIFY(shape.flags() & QQuickItem::ItemHasContents);
        // A shape without geometry has to answer all of these calls. It offers no anchor points,
        // and (-1, -1) stands for a point that does not exist.
        QCOMPARE(shape.getAnchorPointCount(), 0);
        QCOMPARE(shape.getAnchorPointByIndex(0), QPointF(-1, -1));
        QVERIFY(shape.childrenNamable().isEmpty());
        QSet<QUrl> urls;
        QVERIFY(shape.usedResources(urls));
        // There is no result to compare: the call just has to return although there is no geometry
        // to adjust.
        shape.adjustEditorRect(QRectF(0, 0, 10, 10), false);

        shape.setGeometry(new ZShapeLine(), true);
        QCOMPARE(shape.childrenNamable().size(), 1);
        QCOMPARE(shape.getAnchorPointCount(), 3);
        // The line runs along the diagonal of the rectangle: it begins at (10, 20), ends at (10 +
        // 30, 20 + 40) = (40, 60), and its middle anchor point is the mean of the two, (25, 40).
        shape.adjustEditorRect(QRectF(10, 20, 30, 40), false);
        QCOMPARE(terminal(&shape, true), QPointF(10, 20));
        QCOMPARE(terminal(&shape, false), QPointF(40, 60));
        QCOMPARE(shape.getAnchorPointByIndex(1), QPointF(25, 40));
    }

    void createShape()
    {
        QPointer<ZGeometry> geometry = new ZRectangle();
        // The name picks the class: "Style" gives a ZStyleShape, while "Plain" below gives null.
        // The geometry belongs to the created shape, so it goes when that shape is reset.
        std::unique_ptr<ZShape> shape(ZShape::createShape(geometry, QStringLiteral("Style")));
        QVERIFY(shape);
        QVERIFY(ZGrabObject::isClass(shape.get(), "ZStyleShape"));
        QCOMPARE(shape->geometry(), geometry.data());
        QVERIFY(!ZShape::createShape(geometry, QStringLiteral("Plain")));
        shape.reset();
        QVERIFY(!geometry);
    }

    // ---- anchor requests --------------------------------------------------------------------

    void anchorRequests_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<bool>("accepted");

        // The rectangle symbol offers 9 anchor points.
        QTest::newRow("null frees") << "null" << 5 << "line" << true;
        // With 9 points the valid indexes are 0 to 8, so the rows try both limits and the first
        // value beyond each of them.
        QTest::newRow("index is the count") << "other" << 9 << "line" << false;
        QTest::newRow("index is count - 1") << "other" << 8 << "line" << true;
        QTest::newRow("index 0") << "other" << 0 << "line" << true;
        QTest::newRow("negative index") << "other" << -1 << "line" << false;
        QTest::newRow("own symbol") << "own" << 0 << "line" << false;
        QTest::newRow("symbol without visual") << "bare" << 0 << "line" << false;
        QTest::newRow("closed geometry") << "other" << 0 << "rectangle" << false;
        QTest::newRow("no geometry") << "other" << 0 << "none" << false;
    }

    void anchorRequests()
    {
        QFETCH(QString, target);
        QFETCH(int, index);
        QFETCH(QString, geometry);
        QFETCH(bool, accepted);

        PagePtr page(new ZPage());
        ZSymbol *previous = rectangleSymbol(QStringLiteral("Previous"), QPointF(0, 300));
        ZSymbol *other = rectangleSymbol(QStringLiteral("Other"), QPointF(200, 100));
        ZSymbol *bare = symbolWith(nullptr, QStringLiteral("Bare"), QPointF(0, 0));
        ZSymbol *line = symbolWith(lineShape(), QStringLiteral("Line"), QPointF(10, 20));
        page->appendSymbols({ previous, other, bare, line });
        ZShape *shape = shapeOf(line);
        // The geometry is exchanged before the first anchor request, so these rows show a refusal
        // that comes from the geometry alone, with a target and an index that would otherwise be
        // accepted.
        if (geometry == QLatin1String("rectangle"))
            shape->setGeometry(new ZRectangle(), true);
        else if (geometry == QLatin1String("none"))
            shape->setGeometry(nullptr, true);

        // The begin end waits for a name read from JSON; the end end is attached.
        QJsonObject json { { QStringLiteral("beginAnchor"),
                             QJsonObject { { QStringLiteral("anchor"), QStringLiteral("Ghost") },
                                           { QStringLiteral("index"), 7 } } } };
        shape->onSerialize(json, true);
        QCOMPARE(shape->beginAnchorName(), QStringLiteral("Ghost"));
        // The result is not checked because the rows without a line refuse this request too. The
        // state that came out of it is read back below and serves as the reference for a refused
        // request.
        shape->setEndAnchor(previous, 0);
        int previousEndIndex = -1;
        ZSymbol *previousEnd = shape->endAnchor(&previousEndIndex);
        const QPointF beginBefore = terminal(shape, true);

        ZSymbol *symbol = target == QLatin1String("other") ? other
            : target == QLatin1String("own")               ? line
            : target == QLatin1String("bare")              ? bare
                                                           : nullptr;
        // Both ends get the same request from different starting states: the begin end has a
        // pending name, the end end is attached to Previous where the geometry allows it.
        QCOMPARE(shape->setBeginAnchor(symbol, index), accepted);
        QCOMPARE(shape->setEndAnchor(symbol, index), accepted);
        // A request drops the pending name even when it is refused, so a name left from JSON
        // cannot take effect after an explicit call.
        QVERIFY(shape->beginAnchorName().isEmpty());

        // The value -2 is neither a valid index nor the -1 of a free end, so a call that does not
        // write the index shows up.
        int begin = -2;
        int end = -2;
        // In the null row symbol is null, so "accepted" means that both ends are now free and
        // report index -1.
        if (accepted) {
            QCOMPARE(shape->beginAnchor(&begin), symbol);
            QCOMPARE(shape->endAnchor(&end), symbol);
            QCOMPARE(begin, symbol ? index : -1);
            QCOMPARE(end, symbol ? index : -1);
        } else {
            // A refusal leaves an attached end as it was, with the same symbol and index, and does
            // not move the terminal.
            QVERIFY(!shape->beginAnchor());
            QCOMPARE(shape->endAnchor(&end), previousEnd);
            QCOMPARE(end, previousEndIndex);
            QCOMPARE(terminal(shape, true), beginBefore);
        }
        if (accepted && symbol) {
            // The terminal jumps at once to the anchor point: the other symbol's editor
            // rectangle (0, 0, 100, 50) at (200, 100), seen from the line at (10, 20).
            const QPointF expected =
                QPointF(200 + (index % 3) * 50, 100 + (index / 3) * 25) - QPointF(10, 20);
            // For index 8 this is (200 + 2 * 50, 100 + 2 * 25) - (10, 20) = (290, 130).
            QCOMPARE(terminal(shape, true), expected);
            QCOMPARE(terminal(shape, false), expected);
        }
    }

    // ---- following --------------------------------------------------------------------------

    void followingAnchors()
    {
        PagePtr page(new ZPage());
        PagePtr otherPage(new ZPage());
        ZSymbol *a = rectangleSymbol(QStringLiteral("A"), QPointF(200, 100));
        ZSymbol *b = rectangleSymbol(QStringLiteral("B"), QPointF(0, 300));
        ZSymbol *line = symbolWith(lineShape(), QStringLiteral("Line"), QPointF(10, 20));
        ZSymbol *away = rectangleSymbol(QStringLiteral("Away"), QPointF(500, 500));
        page->appendSymbols({ a, b, line });
        otherPage->appendSymbol(away);
        ZShape *shape = shapeOf(line);

        QVERIFY(shape->setBeginAnchor(a, 8));
        QCOMPARE(terminal(shape, true), QPointF(290, 130));
        // Moving a terminal changes the line's own bounding box, and this signal announces it. How
        // many signals one move gives is left open, so at least one is asked for.
        QSignalSpy boxChanged(shape, &ZGrabObject::bbxOnSelfChanged);
        a->setPosition(QPointF(250, 150));
        QCOMPARE(terminal(shape, true), QPointF(340, 180));
        QVERIFY(boxChanged.count() >= 1);

        // Re-anchored: the former anchor symbol no longer moves the terminal.
        QVERIFY(shape->setBeginAnchor(b, 0));
        // Index 0 is the top left corner of B, so (0, 300) - (10, 20) = (-10, 280).
        QCOMPARE(terminal(shape, true), QPointF(-10, 280));
        a->setPosition(QPointF(0, 0));
        QCOMPARE(terminal(shape, true), QPointF(-10, 280));
        // The line also follows a change of the rectangle without a move: the corner is now at (0
        // - 20, 300 - 30) = (-20, 270) on the page, which is (-30, 250) for the line.
        b->adjustEditorRectOnSelf(QRectF(-20, -30, 40, 60));
        QCOMPARE(terminal(shape, true), QPointF(-30, 250));

        // A symbol on another page is kept but not followed.
        const QPointF end = terminal(shape, false);
        // The request succeeds and the symbol is reported as the anchor, but the terminal neither
        // jumps to it now nor moves with it afterwards.
        QVERIFY(shape->setEndAnchor(away, 4));
        QCOMPARE(shape->endAnchor(), away);
        QCOMPARE(terminal(shape, false), end);
        away->setPosition(QPointF(600, 600));
        QCOMPARE(terminal(shape, false), end);

        // Both ends on one symbol follow it together.
        QVERIFY(shape->setEndAnchor(b, 8));
        // One move has to update both ends. The corners of B are now at (80, 270) and (120, 330)
        // on the page, and taking off (10, 20) gives the two terminals.
        b->setPosition(QPointF(100, 300));
        QCOMPARE(terminal(shape, true), QPointF(70, 250));
        QCOMPARE(terminal(shape, false), QPointF(110, 310));
    }

    // Every order of creating, attaching, cloning and deleting lines and their anchor symbols
    // leaves nothing dangling.
    void lifetimes_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("anchor symbol deleted") << "anchor deleted";
        QTest::newRow("line deleted before its anchors") << "line deleted";
        QTest::newRow("page deletes anchors first") << "page, anchors first";
        QTest::newRow("page deletes the line first") << "page, line first";
        QTest::newRow("clone outlives its anchors") << "clone";
        QTest::newRow("geometry replaced while attached") << "geometry replaced";
        QTest::newRow("anchor symbol loses its visual") << "visual removed";
    }

    void lifetimes()
    {
        QFETCH(QString, scenario);
        // Made from a template GUID, so that the clone can recreate the line.
        useShapesMadeInCode();
        PagePtr page(new ZPage());
        QPointer<ZSymbol> a = rectangleSymbol(QStringLiteral("A"), QPointF(200, 100));
        QPointer<ZSymbol> b = rectangleSymbol(QStringLiteral("B"), QPointF(0, 300));
        QPointer<ZSymbol> line =
            templateSymbol(Library::lineShapeGuid(), QStringLiteral("Line"), QPointF(0, 0));
        QVERIFY(line);
        // The two page scenarios have no branch of their own further down. They differ in the
        // order of the symbols in the page, and their test is page.reset() at the end.
        if (scenario == QLatin1String("page, line first"))
            page->appendSymbols({ line, a, b });
        else
            page->appendSymbols({ a, b, line });
        QPointer<ZShape> shape = shapeOf(line);
        QVERIFY(shape->setBeginAnchor(a, 2));
        QVERIFY(shape->setEndAnchor(b, 6));

        if (scenario == QLatin1String("anchor deleted")) {
            page->removeSymbol(a, true);
            // Starts at 0 so that the -1 written for the freed end can be told from an index left
            // untouched.
            int index = 0;
            QVERIFY(!shape->beginAnchor(&index));
            QCOMPARE(index, -1);
            QCOMPARE(shape->endAnchor(), b.data());
            const QJsonObject json = saved(shape);
            QVERIFY(!json.contains(QStringLiteral("beginAnchor")));
            QVERIFY(json.contains(QStringLiteral("endAnchor")));
            // The deleted symbol must not remain as a null entry either; the list holds just the
            // symbol at the end that is still attached.
            QVERIFY(!line->anchorAndAnchored().contains(nullptr));
            QCOMPARE(line->anchorAndAnchored(), QList<ZSymbol *> { b.data() });
        } else if (scenario == QLatin1String("line deleted")) {
            page->removeSymbol(line, true);
            QVERIFY(!shape);
            // Both former anchor symbols move after the line is gone. A connection still reaching
            // the deleted shape would show up here.
            a->setPosition(QPointF(1, 1));
            b->setPosition(QPointF(2, 2));
            QVERIFY(a->anchorAndAnchored().isEmpty());
        } else if (scenario == QLatin1String("clone")) {
            std::unique_ptr<ZGrabObject> copy(line->clone());
            auto *clone = qobject_cast<ZSymbol *>(copy.get());
            QVERIFY(clone);
            // A clone is on no page yet, so it carries its anchors as a name and an index to be
            // resolved later, not as pointers to the original's symbols.
            QCOMPARE(shapeOf(clone)->beginAnchorName(), QStringLiteral("A"));
            QCOMPARE(shapeOf(clone)->beginAnchorIndex(), 2);
            QVERIFY(!shapeOf(clone)->beginAnchor());
            page->removeSymbols({ a, b }, true);
            page->appendSymbol(clone);
            // The page owns the clone once it is appended, so the smart pointer gives it up here.
            // Keeping both owners would delete it twice.
            copy.release();
            ZShape *cloned = shapeOf(clone);
            // A has been removed, so the lookup gives null. A null symbol is a valid request that
            // frees the end, which also resets the remembered index from 2 to -1.
            QVERIFY(cloned->setBeginAnchor(page->getSymbolByName(cloned->beginAnchorName()),
                                           cloned->beginAnchorIndex()));
            QVERIFY(!cloned->beginAnchor());
            QCOMPARE(cloned->beginAnchorIndex(), -1);
        } else if (scenario == QLatin1String("geometry replaced")) {
            // The anchors belong to the shape and not to its geometry, so the new line follows at
            // once: index 2 is the top right corner, (300 + 100, 100 + 0) = (400, 100).
            shape->setGeometry(new ZShapeLine(), true);
            a->setPosition(QPointF(300, 100));
            QCOMPARE(terminal(shape, true), QPointF(400, 100));
        } else if (scenario == QLatin1String("visual removed")) {
            // Without a visual A has no anchor points to follow, so the terminal stays where it
            // was when A moves.
            a->setVisual(nullptr, true);
            const QPointF before = terminal(shape, true);
            a->setPosition(QPointF(300, 100));
            QCOMPARE(terminal(shape, true), before);
        }
        // The page deletes its remaining symbols here, in an order the scenarios vary. Deleting a
        // line before its anchor symbols, or after them, must both work.
        page.reset();
        QVERIFY(!a);
        QVERIFY(!line);
    }

    // ---- symbol and page operations ---------------------------------------------------------

    void anchorAndAnchored()
    {
        PagePtr page(new ZPage());
        ZSymbol *s = rectangleSymbol(QStringLiteral("S"), QPointF(0, 0));
        ZSymbol *t = rectangleSymbol(QStringLiteral("T"), QPointF(300, 0));
        ZSymbol *first = symbolWith(lineShape(), QStringLiteral("First"), QPointF(0, 0));
        ZSymbol *second = symbolWith(lineShape(), QStringLiteral("Second"), QPointF(0, 0));
        ZSymbol *loose = symbolWith(lineShape(), QStringLiteral("Loose"), QPointF(0, 0));
        page->appendSymbols({ s, first, t, second, loose });
        QVERIFY(shapeOf(first)->setBeginAnchor(s, 0));
        QVERIFY(shapeOf(second)->setBeginAnchor(s, 4));
        QVERIFY(shapeOf(second)->setEndAnchor(s, 8));
        QVERIFY(shapeOf(first)->setEndAnchor(t, 0));

        // Second has both ends on S and is still listed once. A symbol lists the lines attached to
        // it in page order, and a line lists its begin symbol before its end symbol.
        QCOMPARE(s->anchorAndAnchored(), (QList<ZSymbol *> { first, second }));
        QCOMPARE(t->anchorAndAnchored(), QList<ZSymbol *> { first });
        QCOMPARE(first->anchorAndAnchored(), (QList<ZSymbol *> { s, t }));
        QCOMPARE(second->anchorAndAnchored(), QList<ZSymbol *> { s });
        QVERIFY(loose->anchorAndAnchored().isEmpty());
        // This symbol is on no page, where there are no lines to search. It therefore has to be
        // deleted by hand.
        ZSymbol *alone = rectangleSymbol(QStringLiteral("Alone"), QPointF(0, 0));
        QVERIFY(alone->anchorAndAnchored().isEmpty());
        delete alone;

        // Attached lines come first, then the other symbols, each in list order.
        const QList<ZSymbol *> sorted =
            ZPage::getSortedSymbolsByAnchor({ s, loose, second, t, first });
        // Second stays before First because it comes earlier in the input. Loose is a line too,
        // but with no attached end it sorts among the other symbols.
        QCOMPARE(sorted, (QList<ZSymbol *> { second, first, s, loose, t }));
    }

    void singlePath_data()
    {
        QTest::addColumn<QString>("visual");
        QTest::addColumn<bool>("single");
        QTest::newRow("no visual") << "none" << false;
        QTest::newRow("not a shape") << "plain" << false;
        // A shape without geometry counts as a single path, unlike a symbol without any visual.
        QTest::newRow("shape without geometry") << "empty shape" << true;
        QTest::newRow("line") << "line" << true;
        QTest::newRow("rectangle") << "rectangle" << true;
        QTest::newRow("two parts") << "two parts" << false;
    }

    void singlePath()
    {
        QFETCH(QString, visual);
        QFETCH(bool, single);
        std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
        if (visual == QLatin1String("plain")) {
            symbol->setVisual(qobject_cast<ZSymbolVisual *>(
                                  resource().createVisualByGuid(Library::visualGuid(), {})),
                              true);
            // Without this check a failed creation would leave no visual, and the row would pass
            // for the same reason as the "no visual" row.
            QVERIFY(symbol->visual());
        } else if (visual != QLatin1String("none")) {
            auto *shape = new ZShape();
            if (visual == QLatin1String("line"))
                shape->setGeometry(new ZShapeLine(), true);
            else if (visual == QLatin1String("rectangle"))
                shape->setGeometry(new ZRectangle(), true);
            else if (visual == QLatin1String("two parts"))
                shape->setGeometry(new TwoPartGeometry(), true);
            symbol->setVisual(shape, true);
        }
        QCOMPARE(symbol->isSinglePathVisual(), single);
    }

    void pageProperty()
    {
        PagePtr page(new ZPage());
        // Declared after the page, so it is destroyed first. By the end of the test
        // setPage(nullptr) has taken it off the page, and the smart pointer is its one owner.
        std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
        QSignalSpy pageChanged(symbol.get(), &ZSymbol::pageChanged);
        QVERIFY(symbol->setProperty("page", QVariant::fromValue(page.get())));
        QCOMPARE(symbol->page(), page.get());
        QVERIFY(page->containsSymbol(symbol.get()));
        QCOMPARE(symbol->property("page").value<ZPage *>(), page.get());
        // Setting the page the symbol already has emits nothing, so the count stays at 1.
        symbol->setPage(page.get());
        QCOMPARE(pageChanged.count(), 1);
        symbol->setPage(nullptr);
        QVERIFY(!symbol->page());
        QVERIFY(!page->containsSymbol(symbol.get()));
        QCOMPARE(pageChanged.count(), 2);
    }

    // ---- JSON and the page's resolution -----------------------------------------------------

    void stageRoundTrip_data()
    {
        QTest::addColumn<bool>("library");
        QTest::newRow("shapes made in code") << false;
        QTest::newRow("shape templates of the library") << true;
    }

    void stageRoundTrip()
    {
        QFETCH(bool, library);
        if (!library)
            useShapesMadeInCode();
        std::unique_ptr<ZStage> stage(new ZStage());
        stage->setSize(QSizeF(800, 600));
        ZSymbol *r1 =
            templateSymbol(Library::rectangleShapeGuid(), QStringLiteral("R1"), QPointF(100, 100));
        ZSymbol *r2 =
            templateSymbol(Library::rectangleShapeGuid(), QStringLiteral("R2"), QPointF(400, 300));
        ZSymbol *line =
            templateSymbol(Library::lineShapeGuid(), QStringLiteral("L"), QPointF(0, 0));
        QVERIFY(r1 && r2 && line);
        r1->adjustEditorRectOnSelf(QRectF(0, 0, 100, 50));
        r2->adjustEditorRectOnSelf(QRectF(0, 0, 80, 40));
        stage->appendSymbols({ r1, r2, line });
        QVERIFY(shapeOf(line)->setBeginAnchor(r1, 5));
        QVERIFY(shapeOf(line)->setEndAnchor(r2, 6));
        // R1 index 5 is the middle of the right edge, (100 + 100, 100 + 25); R2 index 6 is the
        // bottom left corner, (400 + 0, 300 + 40). The line is at (0, 0), so page and line
        // coordinates agree.
        QCOMPARE(terminal(shapeOf(line), true), QPointF(200, 125));
        QCOMPARE(terminal(shapeOf(line), false), QPointF(400, 340));

        QJsonObject json = saved(stage.get());
        const QJsonObject lineVisual =
            childJson(json, QStringLiteral("L")).value(QStringLiteral("visual")).toObject();
        QCOMPARE(lineVisual.value(QStringLiteral("beginAnchor")).toObject(),
                 (QJsonObject { { QStringLiteral("anchor"), QStringLiteral("R1") },
                                { QStringLiteral("index"), 5 } }));
        QCOMPARE(lineVisual.value(QStringLiteral("endAnchor")).toObject(),
                 (QJsonObject { { QStringLiteral("anchor"), QStringLiteral("R2") },
                                { QStringLiteral("index"), 6 } }));
        QVERIFY(lineVisual.contains(QStringLiteral("control_point")));
        // A free end writes no key at all, so a shape that has no anchors must not contain one.
        QVERIFY(!childJson(json, QStringLiteral("R1"))
                     .value(QStringLiteral("visual"))
                     .toObject()
                     .contains(QStringLiteral("beginAnchor")));

        std::unique_ptr<ZStage> loaded(new ZStage());
        // onSerialize() takes a reference it may change, so loading gets a copy and json stays
        // intact for the comparison below.
        QJsonObject input = json;
        QVERIFY(loaded->onSerialize(input, true));
        ZSymbol *loadedLine = loaded->getSymbolByName(QStringLiteral("L"));
        QVERIFY(loadedLine);
        int begin = -1;
        int end = -1;
        QCOMPARE(shapeOf(loadedLine)->beginAnchor(&begin),
                 loaded->getSymbolByName(QStringLiteral("R1")));
        QCOMPARE(shapeOf(loadedLine)->endAnchor(&end),
                 loaded->getSymbolByName(QStringLiteral("R2")));
        // Two null pointers would also have compared equal above, so the begin anchor has to be
        // shown to exist.
        QVERIFY(shapeOf(loadedLine)->beginAnchor());
        QCOMPARE(begin, 5);
        QCOMPARE(end, 6);
        // The name is needed just until the page has found the symbol; a resolved end no longer
        // has a pending name.
        QVERIFY(shapeOf(loadedLine)->beginAnchorName().isEmpty());

        QJsonObject again = saved(loaded.get());
        // The stage's own top-level index is left out of the comparison. The anchor indexes lie
        // deeper, inside the visuals, and are still compared.
        again.remove(QStringLiteral("index"));
        json.remove(QStringLiteral("index"));
        if (again != json) {
            qWarning().noquote() << "saved:" << QJsonDocument(json).toJson();
            qWarning().noquote() << "read back and saved:" << QJsonDocument(again).toJson();
        }
        QCOMPARE(again, json);

        // The loaded line follows the loaded rectangle.
        loaded->getSymbolByName(QStringLiteral("R1"))->setPosition(QPointF(0, 0));
        QCOMPARE(terminal(shapeOf(loadedLine), true), QPointF(100, 25));
    }

    void looseAnchorsOnLoad_data()
    {
        QTest::addColumn<QJsonValue>("beginAnchor");
        QTest::addColumn<QString>("pendingName");
        QTest::addColumn<int>("pendingIndex");

        // An undefined name or index leaves its key out, which gives the rows with an incomplete
        // anchor object.
        const auto anchor = [](const QJsonValue &name, const QJsonValue &index) {
            QJsonObject object;
            if (!name.isUndefined())
                object.insert(QStringLiteral("anchor"), name);
            if (!index.isUndefined())
                object.insert(QStringLiteral("index"), index);
            return QJsonValue(object);
        };
        // pendingName and pendingIndex are what the shape reads on its own, before a page resolves
        // anything. A value that is not an object gives an empty name and -1.
        QTest::newRow("a string") << QJsonValue(QStringLiteral("R1")) << "" << -1;
        QTest::newRow("a name that is gone") << anchor(QStringLiteral("Gone"), 1) << "Gone" << 1;
        QTest::newRow("no name") << anchor(QJsonValue::Undefined, 1) << "" << 1;
        QTest::newRow("no index") << anchor(QStringLiteral("R1"), QJsonValue::Undefined) << "R1"
                                  << -1;
        // The shape keeps 9 because it cannot know how many points R1 offers. The page then tries
        // to attach the end and is refused, since the valid indexes are 0 to 8.
        QTest::newRow("index past the anchor points")
            << anchor(QStringLiteral("R1"), 9) << "R1" << 9;
        // An index must be a whole JSON number: 1.5 is not rounded and the text "1" is not
        // converted, so both read as -1.
        QTest::newRow("fractional index") << anchor(QStringLiteral("R1"), 1.5) << "R1" << -1;
        QTest::newRow("index as text")
            << anchor(QStringLiteral("R1"), QStringLiteral("1")) << "R1" << -1;
    }

    // A begin anchor that cannot be resolved leaves that end free; the end end still resolves.
    void looseAnchorsOnLoad()
    {
        QFETCH(QJsonValue, beginAnchor);
        QFETCH(QString, pendingName);
        QFETCH(int, pendingIndex);
        useShapesMadeInCode();

        PagePtr page(new ZPage());
        ZSymbol *r1 =
            templateSymbol(Library::rectangleShapeGuid(), QStringLiteral("R1"), QPointF(100, 100));
        ZSymbol *line =
            templateSymbol(Library::lineShapeGuid(), QStringLiteral("L"), QPointF(0, 0));
        r1->adjustEditorRectOnSelf(QRectF(0, 0, 100, 50));
        page->appendSymbols({ r1, line });
        QVERIFY(shapeOf(line)->setBeginAnchor(r1, 0));
        QVERIFY(shapeOf(line)->setEndAnchor(r1, 8));
        const QJsonObject json =
            editedVisual(saved(page.get()), QStringLiteral("L"), [&](QJsonObject &visual) {
                visual.insert(QStringLiteral("beginAnchor"), beginAnchor);
            });

        // What the shape itself reads.
        QJsonObject visual =
            childJson(json, QStringLiteral("L")).value(QStringLiteral("visual")).toObject();
        // This shape is in no symbol and on no page, so nothing resolves its anchors and the
        // values read from the JSON stay visible.
        std::unique_ptr<ZShape> alone(lineShape());
        QVERIFY(alone->onSerialize(visual, true));
        QCOMPARE(alone->beginAnchorName(), pendingName);
        QCOMPARE(alone->beginAnchorIndex(), pendingIndex);
        QCOMPARE(alone->endAnchorName(), QStringLiteral("R1"));
        QVERIFY(!alone->beginAnchor());

        // What the page makes of it.
        PagePtr loaded(new ZPage());
        QJsonObject input = json;
        QVERIFY(loaded->onSerialize(input, true));
        ZShape *shape = shapeOf(loaded->getSymbolByName(QStringLiteral("L")));
        QVERIFY(shape);
        // Starts at 0 so that the -1 for the free end has to be written by the call.
        int index = 0;
        QVERIFY(!shape->beginAnchor(&index));
        QCOMPARE(index, -1);
        // The pending name is dropped after a failed resolution too, so saving the shape again
        // writes no begin anchor.
        QVERIFY(shape->beginAnchorName().isEmpty());
        QCOMPARE(shape->endAnchor(&index), loaded->getSymbolByName(QStringLiteral("R1")));
        QCOMPARE(index, 8);
        QVERIFY(!saved(shape).contains(QStringLiteral("beginAnchor")));
    }

    // Loading adds to the symbols a page has: its lines keep their anchors, and the loaded
    // lines attach to the symbols loaded with them even when joining the page renamed them.
    void loadIntoPageWithSymbols()
    {
        useShapesMadeInCode();
        PagePtr source(new ZPage());
        ZSymbol *r1 =
            templateSymbol(Library::rectangleShapeGuid(), QStringLiteral("R1"), QPointF(100, 100));
        ZSymbol *line =
            templateSymbol(Library::lineShapeGuid(), QStringLiteral("L"), QPointF(0, 0));
        r1->adjustEditorRectOnSelf(QRectF(0, 0, 100, 50));
        source->appendSymbols({ r1, line });
        QVERIFY(shapeOf(line)->setBeginAnchor(r1, 4));
        const QJsonObject json = saved(source.get());

        PagePtr page(new ZPage());
        ZSymbol *existing =
            templateSymbol(Library::rectangleShapeGuid(), QStringLiteral("R1"), QPointF(500, 500));
        ZSymbol *existingLine =
            templateSymbol(Library::lineShapeGuid(), QStringLiteral("Old"), QPointF(0, 0));
        existing->adjustEditorRectOnSelf(QRectF(0, 0, 10, 10));
        page->appendSymbols({ existing, existingLine });
        QVERIFY(shapeOf(existingLine)->setBeginAnchor(existing, 0));

        QJsonObject input = json;
        QVERIFY(page->onSerialize(input, true));
        QCOMPARE(page->childrenCount(), 4);
        QCOMPARE(shapeOf(existingLine)->beginAnchor(), existing);
        const QList<ZSymbol *> stored = page->storedSymbols();
        // Loading appends in saved order behind the two symbols already there, so the rectangle is
        // at 2 and its line at 3.
        ZSymbol *loadedRectangle = stored.at(2);
        ZSymbol *loadedLine = stored.at(3);
        // The name R1 was taken, so the loaded rectangle got another one while the saved anchor
        // still says R1. Looking that name up in the page afterwards would find the existing
        // rectangle instead.
        QVERIFY(loadedRectangle->name() != QStringLiteral("R1"));
        QCOMPARE(shapeOf(loadedLine)->beginAnchor(), loadedRectangle);
        // Index 4 is the centre of the loaded rectangle, (100 + 50, 100 + 25). Attached to the
        // existing one, the terminal would be at (505, 505).
        QCOMPARE(terminal(shapeOf(loadedLine), true), QPointF(150, 125));
    }

private:
    // Visual templates of the shape GUIDs are made in code (a plain ZShape with the geometry),
    // so the tests of the page's resolution do not depend on the QML types.
    static void useShapesMadeInCode()
    {
        // The creator is global to the test program and stays in force until cleanup() replaces it
        // with an empty one. The function captures nothing, so it can outlive the test that set
        // it.
        zekra_test::setTemplateCreator(
            [](const QString &kind, const QString &guid) -> ZGrabObject * {
                ZShape *shape = nullptr;
                if (kind == QLatin1String("VISUAL") && guid == Library::rectangleShapeGuid())
                    shape = rectangleShape();
                else if (kind == QLatin1String("VISUAL") && guid == Library::lineShapeGuid())
                    shape = lineShape();
                if (shape) {
                    // A shape made in code does not know its template. Saving and cloning need the
                    // GUID to create the same visual again.
                    shape->setGuidTemplate(guid);
                    return shape;
                }
                // Other GUIDs still go to the resource, so symbols and stages with ordinary
                // visuals or backgrounds work as before; other kinds give null.
                if (kind == QLatin1String("VISUAL"))
                    return resource().createVisualByGuid(guid, QVariant());
                if (kind == QLatin1String("BACKGROUND"))
                    return resource().createBackgroundByGuid(guid, QVariant());
                return nullptr;
            });
    }

    static ZSymbol *templateSymbol(const QString &guid, const QString &name,
                                   const QPointF &position)
    {
        auto *visual = qobject_cast<ZSymbolVisual *>(
            ZGrabObject::createByTypeInfo(QStringLiteral("VISUAL:") + guid));
        // The anchor tests need a ZShape, so a visual of another class is deleted and null
        // returned. delete also accepts the null of a failed creation.
        if (!visual || !qobject_cast<ZShape *>(visual)) {
            qWarning() << "no shape visual from the template" << guid;
            delete visual;
            return nullptr;
        }
        return symbolWith(visual, name, position);
    }

    // Runs from initTestCase() to cleanupTestCase() and is shared by all the tests, so a test must
    // not leave changes in it behind.
    ZekraCoreFixture m_core;
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it; without that the meta-object that Qt Test uses to find the slots would be missing at link
// time.
ZEKRA_TEST_MAIN(TestZShape)
#include "tst_zshape.moc"
