// The shape editing commands: control points, line length and angle, anchors, shape styles,
// conversions into polygons and paths, combining shapes by boolean operations and splitting
// paths and texts. Geometry results are checked by points and boxes on the page; every class
// goes through the replay check of the whole document and through each way the stack
// destroys a command.
#include "ZHistoryReplay.h"
#include "ZTestCompare.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZLineArrow.h"
#include "editing/Commands/CommonEditCommands/ZInsertControlPointCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyShapeStyleCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveControlPointCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeAnchorCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeConversion.h"
#include "editing/Commands/CommonEditCommands/ZShapeGroupCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeLineModifyLengthAndAngle.h"
#include "editing/Commands/CommonEditCommands/ZShapeModifyControlPointCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeRegularPolygonToPolygon.h"
#include "editing/Commands/CommonEditCommands/ZShapeTextUngroupCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeToPathCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeUngroupCommand.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/CommonGeometry/ZRegularPolygon.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/CommonGeometry/ZShapePolygon.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZStyleShape.h"

#include <QJsonObject>
#include <QLineF>
#include <QPainterPath>
#include <QPointer>
#include <QUndoStack>

#include <functional>

namespace {

using Library = ZTestTemplateLibrary;

// Asks the current document each time, because init() creates a new document for every test: a
// stage kept from an earlier test would belong to a closed document.
ZStage *mainStage()
{
    return document().mainStage();
}

// Counts the commands on the stack whether they are done or undone, so an undo alone does not
// lower the number. A count of 1 after push, undo and push therefore shows that the undone command
// was discarded.
int steps()
{
    return history().undoStack()->count();
}

// Null for a null symbol and for a symbol whose visual is no ZStyleShape. The tests check the
// symbol once after placing it and then use the result directly.
ZStyleShape *visualOf(ZSymbol *symbol)
{
    return symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr;
}

// The geometry belongs to the visual the symbol has now. A conversion command swaps the visual, so
// the geometry has to be fetched again after it; commands that edit the shape in place leave an
// earlier pointer valid.
ZGeometry *geometryOf(ZSymbol *symbol)
{
    ZStyleShape *visual = visualOf(symbol);
    return visual ? visual->geometry() : nullptr;
}

// A symbol on page whose shape, made from the template guid, fills rect of the symbol.
ZSymbol *placeShape(ZPage *page, const QString &guid, const QRectF &rect, double z = 1,
                    const QPointF &position = QPointF())
{
    auto *visual = qobject_cast<ZStyleShape *>(resource().createVisualByGuid(guid, QVariant()));
    // Checked before a symbol is made, so an unknown guid leaves the page as it was and the
    // caller's QVERIFY on the returned pointer reports it.
    if (!visual)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, false);
    // A null rect leaves the shape at the size it comes with. QRectF counts as null only when
    // width and height are both 0, so the rect (0, 0, 10, 0) of a horizontal line is still
    // applied.
    if (!rect.isNull())
        symbol->adjustEditorRectOnSelf(rect);
    symbol->setZ(z);
    symbol->setPosition(position);
    page->appendSymbol(symbol);
    return symbol;
}

// A path shape on page holding outline.
ZSymbol *placePath(ZPage *page, const QPainterPath &outline, double z = 1)
{
    // The outline's coordinates serve as page coordinates in the tests: the geometry's rect is the
    // outline's own box and the symbol stays at the origin. In ungroupRings() the point (10, 50)
    // can thus be looked up on the page as it was drawn. An empty outline is allowed and gives a
    // null rect.
    ZStyleShape *visual = createPathShapeVisual();
    if (!visual)
        return nullptr;
    auto *path = qobject_cast<ZShapePath *>(visual->geometry());
    path->setPath(outline);
    path->setRect(outline.boundingRect());
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, false);
    symbol->setZ(z);
    page->appendSymbol(symbol);
    return symbol;
}

// A text shape on page showing text.
ZSymbol *placeText(ZPage *page, const QString &text, double z = 1)
{
    // The null rect keeps placeShape() from fitting the shape to a size, as the text that decides
    // its extent is set only afterwards. The position away from the origin makes a split that
    // forgets the source's position show up in the page boxes.
    ZSymbol *symbol = placeShape(page, Library::textShapeGuid(), QRectF(), z, QPointF(30, 40));
    if (!symbol)
        return nullptr;
    qobject_cast<ZShapeText *>(geometryOf(symbol))->setArgumentText(text);
    return symbol;
}

// The symbol's outline in page coordinates.
QPainterPath outlineOnPage(ZSymbol *symbol, ZPage *page)
{
    // Maps from the visual and not from the symbol, so the position and rotation of the symbol and
    // any offset of the visual inside it are all included. Outlines of shapes built in different
    // ways can then be compared with each other.
    return mapPathToItem(geometryOf(symbol)->path(), page, visualOf(symbol));
}

int subpathCount(const QPainterPath &path)
{
    // Every subpath of a painter path begins with a move, so counting the moves counts the
    // subpaths: a ring made of two ellipses gives 2 and an empty path gives 0.
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).isMoveTo())
            ++count;
    }
    return count;
}

using ZTestCompare::near;

QString replayFailure(const QList<ZHistoryReplay::Edit> &edits)
{
    // Turns the replay's result into one string that is empty on success, so that a test can check
    // it and print it as the reason in a single QVERIFY2.
    QString failure;
    return ZHistoryReplay::run(edits, &failure) ? QString() : failure;
}

QJsonObject documentJson()
{
    // Two of these compared with each other show whether an edit changed anything the document
    // stores, also in places a test does not look at by name.
    QJsonObject json;
    document().onSerialize(json, false);
    return json;
}

// A pen and brushes unlike the shapes' own.
void giveStyle(ZShapeStyleTemplate *style)
{
    // The arrow end type is 1 because the line starts with 0, which shapeStyle() relies on to tell
    // the applied style from the original one. A value changed here has to be changed in that
    // test's applied() check too.
    QPen pen(QColor(200, 10, 20));
    pen.setWidthF(4);
    style->setPen(pen);
    style->setBrush(QBrush(QColor(10, 20, 200)));
    style->setBackground(QBrush(QColor(0, 120, 0)));
    style->setPenBackground(QBrush(Qt::yellow));
    style->setBrushSize(12);
    style->setFlow(60);
    style->lineArrow()->setEndType(1);
}

} // namespace

// Runs the commands the way the designer's history does: a test places shapes directly on the
// page, pushes a command, which carries it out at once, and looks at the geometry or the page
// before and after undo and redo. The stack owns a pushed command, so a pointer kept to one is
// valid only until it is merged, discarded or cleared.
class TestZShapeCommands : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for all tests. The shape templates go into the folder before the core starts,
    // since placeShape() later finds them by guid through the resources of the started core.
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        Library library(m_core.templateFolder());
        QVERIFY(library.addShapeTemplates());
        QVERIFY(library.addShapeEditingTemplates());
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    // The step count shows that making a document leaves nothing on the undo stack. The tests
    // count their steps from 0 and would otherwise be off.
    void init()
    {
        QVERIFY(document().create());
        QCOMPARE(steps(), 0);
    }

    // Combining and splitting leave their results selected, so the selection is dropped while
    // those symbols still exist, before the document is closed. The last check shows that closing
    // also empties the stack, so no command outlives the shapes it points to.
    void cleanup()
    {
        explorer()->setCurrentTool(nullptr);
        designer().unselectAll();
        document().close();
        QCOMPARE(steps(), 0);
    }

    // ---- control points and lines -----------------------------------------------------------

    void lineLengthAndAngle()
    {
        ZSymbol *line = placeShape(mainStage(), Library::lineShapeGuid(), QRectF(0, 0, 10, 10));
        QVERIFY(line);
        ZGeometry *geometry = geometryOf(line);
        QCOMPARE(geometry->controlPoint(0), QPointF(0, 0));
        QCOMPARE(geometry->controlPoint(1), QPointF(10, 10));
        const QLineF before(geometry->controlPoint(0), geometry->controlPoint(1));

        // The last two numbers are the old length and angle, from which undo works. Here they are
        // about 14.14 and 315 degrees: QLineF counts counter-clockwise and the line runs down to
        // the right.
        history().push(new ZShapeLineModifyLengthAndAngle(visualOf(line), 100, 0, before.length(),
                                                          before.angle(), kNoMergeId));
        // The centre (5, 5) stays; angle 0 points along the x axis.
        QVERIFY(near(geometry->controlPoint(0), QPointF(-45, 5), 1e-6));
        // Half of the new length lies on each side of the centre: 5 - 50 = -45 and 5 + 50 = 55.
        QVERIFY(near(geometry->controlPoint(1), QPointF(55, 5), 1e-6));

        // Angles count counter-clockwise on the screen, with y pointing down.
        history().push(
            new ZShapeLineModifyLengthAndAngle(visualOf(line), 20, 90, 100, 0, kNoMergeId));
        // At 90 degrees the end goes up, which is towards smaller y: half of 20 from the centre
        // puts the begin at y = 5 + 10 = 15 and the end at y = 5 - 10 = -5.
        QVERIFY(near(geometry->controlPoint(0), QPointF(5, 15), 1e-6));
        QVERIFY(near(geometry->controlPoint(1), QPointF(5, -5), 1e-6));

        // Values that are not numbers move nothing.
        history().push(
            new ZShapeLineModifyLengthAndAngle(visualOf(line), qQNaN(), 0, 20, 90, kNoMergeId));
        QVERIFY(near(geometry->controlPoint(1), QPointF(5, -5), 1e-6));

        // One undo for each push, the one with the invalid length included. The points are
        // computed from length and angle again and not restored from stored coordinates, which is
        // why they are compared with a tolerance.
        history().undo();
        history().undo();
        history().undo();
        QVERIFY(near(geometry->controlPoint(0), QPointF(0, 0), 1e-6));
        QVERIFY(near(geometry->controlPoint(1), QPointF(10, 10), 1e-6));
    }

    void lineLengthAndAngleMerging_data()
    {
        QTest::addColumn<ZMergeId>("firstId");
        QTest::addColumn<ZMergeId>("secondId");
        QTest::addColumn<bool>("sameShape");
        QTest::addColumn<int>("expectedSteps");

        // This is 2^32 + 7: cut down to 32 bits it would equal the plain 7 of the third row, and
        // the two edits would wrongly become one step.
        const ZMergeId large = Q_INT64_C(0x100000007);
        QTest::newRow("no merge id") << kNoMergeId << kNoMergeId << true << 2;
        QTest::newRow("one edit") << large << large << true << 1;
        // 64 bits wide: an id that differs only above the low 32 bits is another edit.
        QTest::newRow("ids differing above 32 bits") << large << ZMergeId(7) << true << 2;
        QTest::newRow("one id on two shapes") << large << large << false << 2;
    }

    void lineLengthAndAngleMerging()
    {
        QFETCH(ZMergeId, firstId);
        QFETCH(ZMergeId, secondId);
        QFETCH(bool, sameShape);
        QFETCH(int, expectedSteps);

        ZSymbol *a = placeShape(mainStage(), Library::lineShapeGuid(), QRectF(0, 0, 10, 0));
        ZSymbol *b = placeShape(mainStage(), Library::lineShapeGuid(), QRectF(0, 0, 10, 0), 2);
        QVERIFY(a && b);
        // The second command names 20 as its old length, which is what the first one left on a.
        // Shape b was never 20 long, so after the undos only a is checked.
        history().push(new ZShapeLineModifyLengthAndAngle(visualOf(a), 20, 0, 10, 0, firstId));
        history().push(new ZShapeLineModifyLengthAndAngle(visualOf(sameShape ? a : b), 30, 0, 20, 0,
                                                          secondId));
        QCOMPARE(steps(), expectedSteps);
        // Undoing everything gives the line its first length back.
        while (history().canUndo())
            history().undo();
        // A merged step has to keep the old length of its first command. With 10 around the centre
        // (5, 0) the end returns to (10, 0); had the merge taken the second command's old length
        // of 20, it would lie at (15, 0).
        QVERIFY(near(geometryOf(a)->controlPoint(1), QPointF(10, 0), 1e-6));
    }

    // Commands of one handle drag: (shape a or b, point index, end flag, merge id).
    void controlPointMerging_data()
    {
        QTest::addColumn<QVariantList>("commands");
        QTest::addColumn<int>("expectedSteps");

        // Packs one command into a variant list, which the test unpacks by position. The shape is
        // 0 for a and 1 for b, and the id is kept at 64 bits so that large merge ids reach the
        // command whole.
        auto move = [](int shape, int index, bool end, qint64 id) {
            return QVariant(QVariantList { shape, index, end, id });
        };
        QVariantList drag;
        // Five moves with the button held and one with the end flag make six commands of the same
        // point. Without a merge id it is the end flag that closes a step, so all six become one
        // and a further drag cannot join it.
        for (int i = 0; i < 5; ++i)
            drag << move(0, 1, false, -1);
        drag << move(0, 1, true, -1);
        QTest::newRow("rule B: a drag and its release") << drag << 1;
        QTest::newRow("rule B: a second drag starts a new step") << (drag + drag) << 2;
        // A shared merge id joins commands even after one that carries the end flag, which without
        // an id would have closed the step.
        QTest::newRow("rule A: one merge id, whatever the end flags")
            << QVariantList { move(0, 1, true, 42), move(0, 1, true, 42), move(0, 1, false, 42) }
            << 1;
        QTest::newRow("rule A: merge id above 32 bits")
            << QVariantList { move(0, 1, true, Q_INT64_C(0x500000001)),
                              move(0, 1, true, Q_INT64_C(0x500000001)) }
            << 1;
        // Neither command has the end flag, so only the different point index keeps them apart. A
        // merge that ignored the index would lose the old position of one of the two points.
        QTest::newRow("another point")
            << QVariantList { move(0, 1, false, -1), move(0, 0, false, -1) } << 2;
        // The same merge id and point index on two shapes: the shape has to match as well, or undo
        // would put back only one of them.
        QTest::newRow("another shape")
            << QVariantList { move(0, 1, false, 42), move(1, 1, false, 42) } << 2;
        QTest::newRow("other merge ids after an end command")
            << QVariantList { move(0, 1, true, 42), move(0, 1, true, 43) } << 2;
    }

    void controlPointMerging()
    {
        QFETCH(QVariantList, commands);
        QFETCH(int, expectedSteps);

        ZSymbol *a = placeShape(mainStage(), Library::lineShapeGuid(), QRectF(0, 0, 10, 10));
        ZSymbol *b = placeShape(mainStage(), Library::lineShapeGuid(), QRectF(0, 0, 10, 10), 2);
        QVERIFY(a && b);
        const ZSymbol *shapes[] = { a, b };
        for (int i = 0; i < commands.size(); ++i) {
            const QVariantList c = commands.at(i).toList();
            ZSymbol *symbol = const_cast<ZSymbol *>(shapes[c.at(0).toInt()]);
            // The target moves by one with each command, so the check after it shows that the
            // newest position took effect even when the command was merged into an earlier step.
            // The stack carries a command out first and merges it afterwards, and a merged command
            // is deleted, so no pointer to it is kept.
            history().push(new ZShapeModifyControlPointCommand(
                visualOf(symbol), c.at(1).toInt(), QPointF(20 + i, 30 + i), c.at(2).toBool(), 0,
                c.at(3).toLongLong()));
            QCOMPARE(geometryOf(symbol)->controlPoint(c.at(1).toInt()), QPointF(20 + i, 30 + i));
        }
        QCOMPARE(steps(), expectedSteps);
        QCOMPARE(history().undoStack()->text(0), QStringLiteral("ModifyShapeControlPoint"));
        // Every step undone: each point is back where it was before the first command.
        while (history().canUndo())
            history().undo();
        // For the drag row the last positions are (24, 34) and (25, 35). A merged step that
        // remembered the position before its latest command would go back to (24, 34) instead of
        // (10, 10). The shape and the point that no command touched are checked as well.
        for (const ZSymbol *symbol : shapes) {
            ZGeometry *geometry = geometryOf(const_cast<ZSymbol *>(symbol));
            QCOMPARE(geometry->controlPoint(0), QPointF(0, 0));
            QCOMPARE(geometry->controlPoint(1), QPointF(10, 10));
        }
    }

    void removeAndInsertControlPoint_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("removable");
        // The kind is what the removal reports about the point it took out, 0 for a polygon point
        // and 1 for a path node, and what the insertion needs to put it back. The refused rows
        // return before it is compared, so their 0 has no meaning.
        QTest::addColumn<int>("expectedKind");

        QTest::newRow("polygon point 2") << "polygon" << 2 << true << 0;
        // Anchor 1 of the second outline (3 control points per node, 3 nodes before it).
        QTest::newRow("path node of the second outline") << "path" << 12 << true << 1;
        // The first outline takes the control points 0 to 8 and anchor 1 of the second sits at 9 +
        // 3 = 12. Point 13 right after it belongs to the same node but is no node itself, so it
        // cannot be removed on its own.
        QTest::newRow("refused: a handle of the path") << "path" << 13 << false << 0;
        QTest::newRow("refused: a polygon of three points") << "triangle" << 1 << false << 0;
    }

    void removeAndInsertControlPoint()
    {
        QFETCH(QString, shape);
        QFETCH(int, index);
        QFETCH(bool, removable);
        QFETCH(int, expectedKind);

        ZSymbol *symbol = nullptr;
        if (shape == QLatin1String("path")) {
            QPainterPath outline;
            // The polygon's last point repeats its first, so the outline closes with three nodes
            // and not four. The index of the second outline's nodes depends on this.
            outline.addPolygon(
                QPolygonF({ QPointF(0, 0), QPointF(40, 0), QPointF(20, 30), QPointF(0, 0) }));
            outline.addRect(100, 0, 50, 50);
            symbol = placePath(mainStage(), outline);
        } else {
            // The null rect leaves the size alone because the points set below define the shape.
            symbol = placeShape(mainStage(), Library::polygonShapeGuid(), QRectF());
            QList<QPointF> points { QPointF(0, 0), QPointF(50, -10), QPointF(100, 0),
                                    QPointF(110, 60), QPointF(40, 90) };
            if (shape == QLatin1String("triangle"))
                points = points.mid(0, 3);
            // Repeating the first point closes the outline. The triangle is therefore handed over
            // as four entries but has three distinct corners, the fewest a closed polygon can have
            // and still enclose an area, and the removal is refused.
            points << points.first();
            qobject_cast<ZShapePolygon *>(geometryOf(symbol))->setPointList(points, false);
        }
        QVERIFY(symbol);
        ZGeometry *geometry = geometryOf(symbol);
        // Outline, count and point are all read before the removal, as the indexes after the
        // removed point shift and the same index then names another point.
        const QPainterPath before = geometry->path();
        const int count = geometry->controlPointCount();
        const QPointF removedPoint = geometry->controlPoint(index);

        // The pointer is kept to ask the command afterwards what it removed. The stack owns it,
        // and it stays valid as long as it is not discarded by a push made while it is undone.
        auto *removal = new ZRemoveControlPointCommand(visualOf(symbol), index, 0);
        history().push(removal);
        if (!removable) {
            QCOMPARE(geometry->controlPointCount(), count);
            history().undo();
            // Nothing was taken out, so nothing is put in.
            QCOMPARE(geometry->controlPointCount(), count);
            QCOMPARE(geometry->path(), before);
            return;
        }
        // A polygon loses one control point but a path loses a node together with its handles, so
        // the test asks for fewer and not for exactly one fewer.
        QVERIFY(geometry->controlPointCount() < count);
        QCOMPARE(removal->kind(), expectedKind);
        QCOMPARE(removal->p1(), removedPoint);

        history().undo();
        QCOMPARE(geometry->controlPointCount(), count);
        QCOMPARE(geometry->controlPoint(index), removedPoint);
        QCOMPARE(geometry->path(), before);

        // Inserting what the removal reported and undoing that gives the same outline.
        history().redo();
        const QPainterPath removed = geometry->path();
        // The removal was redone first because the insertion has to start from the outline without
        // the point. A push on the undone removal would also have destroyed it, and with it the
        // values that the insertion is built from.
        history().push(new ZInsertControlPointCommand(visualOf(symbol), index, removal->kind(),
                                                      removal->p1(), removal->p2(), removal->p3()));
        QCOMPARE(geometry->path(), before);
        history().undo();
        QCOMPARE(geometry->path(), removed);
    }

    void anchor()
    {
        // The target is away from the line, so attaching the line has to move its terminal, and
        // the move can be seen on the page.
        ZStage *page = mainStage();
        ZSymbol *line = placeShape(page, Library::lineShapeGuid(), QRectF(0, 0, 10, 10), 1);
        ZSymbol *target = placeShape(page, Library::rectangleShapeGuid(), QRectF(0, 0, 40, 40), 2,
                                     QPointF(200, 100));
        QVERIFY(line && target);
        ZShape *shape = visualOf(line);

        // The flag picks the begin terminal, and index 4 is the target's centre: the 40 by 40
        // square at (200, 100) has it at (220, 120). The end terminal must stay unattached.
        history().push(new ZShapeAnchorCommand(shape, true, target, 4));
        QCOMPARE(history().undoStack()->text(0), QStringLiteral("ModifyShapeAnchor"));
        int index = -1;
        QCOMPARE(shape->beginAnchor(&index), target);
        QCOMPARE(index, 4);
        QCOMPARE(shape->endAnchor(), nullptr);
        // The begin terminal sits on the centre of the target.
        QVERIFY(near(line->mapToItem(page, geometryOf(line)->controlPoint(0)), QPointF(220, 120),
                     1e-6));

        // A null target with index -1 releases the terminal. Undo has to bring back both the
        // symbol and the index, so each of them is checked.
        history().push(new ZShapeAnchorCommand(shape, true, nullptr, -1));
        QCOMPARE(shape->beginAnchor(), nullptr);
        history().undo();
        QCOMPARE(shape->beginAnchor(&index), target);
        QCOMPARE(index, 4);
        history().undo();
        // The variable still holds 4 from the call before, so the -1 shows that beginAnchor()
        // writes the index also when there is no anchor.
        QCOMPARE(shape->beginAnchor(&index), nullptr);
        QCOMPARE(index, -1);
    }

    // ---- shape styles -----------------------------------------------------------------------

    void shapeStyle_data()
    {
        QTest::addColumn<bool>("libraryItem");
        QTest::newRow("a library item") << true;
        QTest::newRow("a template made for the call") << false;
    }

    void shapeStyle()
    {
        QFETCH(bool, libraryItem);

        ZSymbol *symbol = placeShape(mainStage(), Library::lineShapeGuid(), QRectF(0, 0, 50, 20));
        QVERIFY(symbol);
        ZStyleShape *shape = visualOf(symbol);
        const QPen oldPen = shape->pen();
        const QBrush oldBrush = shape->brush();

        // Stands in as the owner of the library item. The item is watched by a QPointer, which
        // turns null if a command deletes an object that belongs to its parent.
        QObject library;
        QPointer<ZShapeStyleTemplate> item;
        // The library row makes its item once and hands the same one to each command, as a user
        // would who applies it repeatedly. The other row makes a template for each push and
        // deletes it right after, so redo would read freed memory if the command had kept the
        // caller's pointer.
        auto push = [&] {
            if (libraryItem) {
                if (!item) {
                    item = new ZShapeStyleTemplate(&library);
                    giveStyle(item);
                }
                history().push(new ZModifyShapeStyleCommand(shape, item));
            } else {
                auto *made = new ZShapeStyleTemplate();
                giveStyle(made);
                history().push(new ZModifyShapeStyleCommand(shape, made));
                // The command keeps its own copy: the caller's template is the caller's.
                delete made;
            }
        };
        // Looks at the pen, the brushes, the brush numbers and the arrow, because the arrow lives
        // on the geometry and the rest on the shape: a command that handled only one of the two
        // objects would pass half of this.
        auto applied = [&] {
            return shape->pen().color() == QColor(200, 10, 20) && shape->pen().widthF() == 4 &&
                shape->brush().color() == QColor(10, 20, 200) &&
                shape->background().color() == QColor(0, 120, 0) && shape->brushSize() == 12 &&
                shape->flow() == 60 && shape->geometry()->arrowEndType() == 1;
        };
        auto original = [&] {
            return shape->pen() == oldPen && shape->brush() == oldBrush &&
                shape->geometry()->arrowEndType() == 0;
        };

        push();
        QVERIFY(applied());
        history().undo();
        QVERIFY(original());
        history().redo();
        QVERIFY(applied());
        // Undone and discarded by a newer command.
        history().undo();
        history().push(
            new ZShapeModifyControlPointCommand(shape, 1, QPointF(60, 20), true, 0, kNoMergeId));
        // The count is 1 and not 2 because the push dropped the undone style command. Its
        // destruction must leave the shape in the original style.
        QCOMPARE(steps(), 1);
        QVERIFY(original());
        // Cleared while done.
        push();
        QVERIFY(applied());
        // Destroys the command while it is done. What it deletes may only be its own copies, so
        // the new style stays on the shape.
        history().undoStack()->clear();
        QVERIFY(applied());
        if (libraryItem) {
            // The item is untouched and still applies.
            QVERIFY(item);
            QCOMPARE(item->pen().color(), QColor(200, 10, 20));
            // Applies the item a third time, after one command using it was destroyed undone and
            // one done. The item has to survive the clearing of this one too.
            history().push(new ZModifyShapeStyleCommand(shape, item));
            history().undoStack()->clear();
            QVERIFY(item);
        }
    }

    // Taking a style and putting it onto another shape carries every part of it.
    void styleTemplateCarriesTheStyle()
    {
        // The source is a line and the target a rectangle, so the style has to carry over between
        // different geometries, the arrow type included, although a rectangle has no line ends to
        // show it.
        ZSymbol *from = placeShape(mainStage(), Library::lineShapeGuid(), QRectF(0, 0, 50, 20));
        ZSymbol *to = placeShape(mainStage(), Library::rectangleShapeGuid(), QRectF(0, 0, 9, 9));
        QVERIFY(from && to);
        ZStyleShape *source = visualOf(from);
        QPen pen(Qt::DashLine);
        pen.setColor(Qt::magenta);
        pen.setWidthF(3);
        source->setPen(pen);
        source->setBrush(QBrush(Qt::cyan, Qt::Dense3Pattern));
        source->setUsePenBrush(true);
        // A fraction on purpose: the template holds whole spans, so 3.7 becomes 3 there, and the
        // target receives 3 and not the source's value.
        source->setSpan(3.7);
        source->setHueOffset(40);
        source->geometry()->setArrowBeginType(2);
        ZGradientParaFill para;
        para.type = 1;
        para.indent = 30;
        source->setFillGradientPara(para);

        ZShapeStyleTemplate style(source);
        QCOMPARE(style.span(), 3.0);
        // Applied directly and not by a command, so this makes no undo step. It is the part that
        // the style command and other callers can share.
        style.applyOnShape(visualOf(to));
        ZStyleShape *target = visualOf(to);
        QCOMPARE(target->pen(), source->pen());
        QCOMPARE(target->brush(), source->brush());
        QVERIFY(target->usePenBrush());
        QCOMPARE(target->span(), 3.0);
        QCOMPARE(target->hueOffset(), 40);
        QCOMPARE(target->fillGradientPara(), para);
        QCOMPARE(target->geometry()->arrowBeginType(), 2);

        // Gets the same style in two ways, copied from a template and collected from the shape it
        // was applied to. Both have to agree, or a style would change each time it is taken from a
        // shape and put on the next one.
        ZShapeStyleTemplate copy;
        copy.copyStyleFrom(&style);
        ZShapeStyleTemplate collected(target);
        QCOMPARE(copy.pen(), collected.pen());
        QCOMPARE(copy.brush(), collected.brush());
        QCOMPARE(copy.hueOffset(), collected.hueOffset());
        QVERIFY(copy.lineArrow()->equals(*collected.lineArrow()));
    }

    // ---- conversions ------------------------------------------------------------------------

    void regularPolygonToPolygon_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::newRow("upright") << 0.0;
        QTest::newRow("rotated") << 30.0;
    }

    void regularPolygonToPolygon()
    {
        QFETCH(double, rotation);

        ZStage *page = mainStage();
        ZSymbol *symbol = placeShape(page, Library::regularPolygonShapeGuid(),
                                     QRectF(0, 0, 100, 100), 1, QPointF(50, 60));
        QVERIFY(symbol);
        // Rotated before the corners are recorded, so that the recorded places already include the
        // rotation.
        symbol->setRotationZ(rotation);
        ZStyleShape *old = visualOf(symbol);
        old->setName(QStringLiteral("Star"));
        old->setFillColor(QColor(1, 2, 3));
        auto *regular = qobject_cast<ZRegularPolygon *>(old->geometry());
        // The corners are recorded on the page and not in the visual's own coordinates, because
        // the new polygon may have another origin inside the symbol. Only the places on the page
        // have to agree.
        QList<QPointF> seen;
        for (const QPointF &point : regular->polygonPoints())
            seen << old->mapToItem(page, point);
        QCOMPARE(seen.size(), 5);

        history().push(new ZShapeRegularPolygonToPolygon(page, symbol));
        // The symbol itself stays and only its visual is replaced. The old visual is kept by the
        // command for undo, so the pointer to it may still be compared and used below.
        ZStyleShape *converted = visualOf(symbol);
        QVERIFY(converted && converted != old);
        auto *polygon = qobject_cast<ZShapePolygon *>(converted->geometry());
        QVERIFY(polygon);
        QCOMPARE(converted->storedName(), QStringLiteral("Star"));
        QCOMPARE(converted->fillColor(), QColor(1, 2, 3));
        QVERIFY(polygon->isClosed());
        // Each corner is seen where it was, also on a rotated symbol.
        QCOMPARE(polygon->controlPointCount(), 5);
        for (int i = 0; i < 5; ++i)
            QVERIFY(near(converted->mapToItem(page, polygon->controlPoint(i)), seen.at(i), 1e-3));

        history().undo();
        // Undo and redo swap the same two visuals instead of making new ones. Commands pushed
        // later hold plain pointers to a visual, and these would dangle if redo built another
        // object.
        QCOMPARE(symbol->visual(), old);
        history().redo();
        QCOMPARE(symbol->visual(), converted);
    }

    void shapeToPath_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<bool>("arrow");

        QTest::newRow("rectangle") << Library::rectangleShapeGuid() << 0.0 << false;
        QTest::newRow("rotated rectangle") << Library::rectangleShapeGuid() << 40.0 << false;
        QTest::newRow("line") << Library::lineShapeGuid() << 0.0 << false;
        QTest::newRow("line with an arrow head") << Library::lineShapeGuid() << 0.0 << true;
    }

    void shapeToPath()
    {
        QFETCH(QString, guid);
        QFETCH(double, rotation);
        QFETCH(bool, arrow);

        ZStage *page = mainStage();
        ZSymbol *symbol = placeShape(page, guid, QRectF(0, 0, 120, 40), 1, QPointF(30, 30));
        QVERIFY(symbol);
        symbol->setRotationZ(rotation);
        ZStyleShape *old = visualOf(symbol);
        // A width other than the default, to show that the pen is carried over. It also gives the
        // arrow row a stroke outline with a real thickness.
        QPen pen = old->pen();
        pen.setWidthF(6);
        old->setPen(pen);
        if (arrow)
            old->geometry()->setArrowEndType(1);
        // Computed from the old visual before the push. A line with an arrow head is converted to
        // the outline of its stroke, as the head is no part of the centre line; the other shapes
        // keep their own path.
        const QPainterPath expected =
            mapPathToItem(arrow ? lineStrokeOutline(old) : old->geometry()->path(), page, old);

        history().push(new ZShapeToPathCommand(page, symbol));
        ZStyleShape *converted = visualOf(symbol);
        QVERIFY(converted && converted != old);
        QVERIFY(qobject_cast<ZShapePath *>(converted->geometry()));
        QCOMPARE(converted->pen().widthF(), 6.0);
        // The outline is seen where it was: the same box on the page.
        const QPainterPath seen = outlineOnPage(symbol, page);
        QVERIFY2(near(seen.boundingRect(), expected.boundingRect(), 1e-3),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(seen.boundingRect().x())
                                .arg(seen.boundingRect().y())
                                .arg(seen.boundingRect().width())
                                .arg(seen.boundingRect().height())));
        if (arrow) {
            // The stroke outline, heads included, not the centre line.
            QVERIFY(seen.boundingRect().height() > 5);
        }
        history().undo();
        QCOMPARE(symbol->visual(), old);
    }

    // ---- combining --------------------------------------------------------------------------

    // A circle (0, 0, 100, 100) below a square (50, 25, 100, 50): a point in the circle only,
    // one in both, one in the square only and one in neither.
    void group_data()
    {
        // The numbers are the command's operations: 0 intersects, 1 unites, 2 subtracts and 3
        // keeps what lies in just one shape. Other tests also pass -1, which merges the outlines
        // without an operation.
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<bool>>("inside");

        // The upper shape is cut out of the lower one, here the square out of the circle. The
        // point (75, 50) lies in both and is lost, (20, 50) stays, and (130, 50) was never part of
        // the circle.
        QTest::newRow("subtract") << 2 << QList<bool> { true, false, false, false };
        QTest::newRow("intersect") << 0 << QList<bool> { false, true, false, false };
        QTest::newRow("exclusive or") << 3 << QList<bool> { true, false, true, false };
        QTest::newRow("unite") << 1 << QList<bool> { true, true, true, false };
    }

    void group()
    {
        QFETCH(int, type);
        QFETCH(QList<bool>, inside);

        ZStage *page = mainStage();
        // A shape that is not combined, above the others and far away. It shows that the result
        // takes the z of the topmost combined shape, 5, and not the page's topmost 9, and it must
        // still be there when the children are counted after undo.
        placeShape(page, Library::rectangleShapeGuid(), QRectF(0, 0, 10, 10), 9, QPointF(500, 500));
        ZSymbol *circle = placeShape(page, Library::circleShapeGuid(), QRectF(0, 0, 100, 100), 3);
        ZSymbol *square = placeShape(page, Library::rectangleShapeGuid(), QRectF(0, 0, 100, 50), 5,
                                     QPointF(50, 25));
        QVERIFY(circle && square);
        visualOf(circle)->setFillColor(QColor(9, 8, 7));
        // The circle has its centre at (50, 50) and radius 50, and the square covers x 50 to 150
        // and y 25 to 75 on the page. The last point is within the square's x range but below it
        // at y = 95.
        const QPointF points[] = { QPointF(20, 50), QPointF(75, 50), QPointF(130, 50),
                                   QPointF(140, 95) };

        // Listed topmost first: the command orders them by z.
        auto *command = new ZShapeGroupCommand(page, { square, circle }, type);
        history().push(command);
        ZSymbol *result = command->result();
        QVERIFY(result);
        QCOMPARE(result->page(), page);
        // The combined shapes leave the page but are not deleted: the command keeps them for undo,
        // and the pointers are used again below.
        QVERIFY(!circle->page() && !square->page());
        // A new shape, counted with the shapes it replaces ("形状1" to "形状3"): undo puts them
        // back beside it.
        QCOMPARE(result->storedName(), QStringLiteral("形状4"));
        QCOMPARE(result->z(), 5.0);
        QVERIFY(result->selected());
        // The lowest shape's style.
        QCOMPARE(visualOf(result)->fillColor(), QColor(9, 8, 7));
        const QPainterPath outline = outlineOnPage(result, page);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(outline.contains(points[i]) == inside.at(i), qPrintable(QString::number(i)));

        history().undo();
        QVERIFY(!result->page());
        QCOMPARE(circle->page(), page);
        QCOMPARE(square->page(), page);
        // Stacking and position are checked one by one, as taking a symbol off the page and
        // putting it back could lose either.
        QCOMPARE(circle->z(), 3.0);
        QCOMPARE(square->z(), 5.0);
        QCOMPARE(square->position(), QPointF(50, 25));
        // The filler, the circle and the square: the result is gone from the page and nothing was
        // put back twice.
        QCOMPARE(page->symbolChildrenCount(), 3);
        history().redo();
        // Redo brings back the result made the first time, so commands pushed after this one could
        // still find their symbol.
        QCOMPARE(command->result(), result);
        QCOMPARE(result->page(), page);
    }

    void groupWithoutOperation()
    {
        ZStage *page = mainStage();
        ZSymbol *circle = placeShape(page, Library::circleShapeGuid(), QRectF(0, 0, 100, 100), 3);
        ZSymbol *square = placeShape(page, Library::rectangleShapeGuid(), QRectF(0, 0, 100, 50), 5,
                                     QPointF(50, 25));
        QVERIFY(circle && square);
        auto *command = new ZShapeGroupCommand(page, { circle, square }, -1);
        history().push(command);
        // Both outlines side by side in one path.
        const QPainterPath outline = outlineOnPage(command->result(), page);
        // One subpath for the circle and one for the square, although they overlap: an operation
        // such as unite would have joined them into one. The box runs from the circle's left edge
        // at 0 to the square's right edge at 50 + 100 = 150.
        QCOMPARE(subpathCount(outline), 2);
        QVERIFY(near(outline.boundingRect(), QRectF(0, 0, 150, 100), 1e-3));
    }

    // An open line has no area: combined by an operation it gives its stroke outline, merged
    // without one it keeps its centre line.
    void groupOpenLine_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("stroke");
        QTest::newRow("unite") << 1 << true;
        QTest::newRow("no operation") << -1 << false;
    }

    void groupOpenLine()
    {
        QFETCH(int, type);
        QFETCH(bool, stroke);

        ZStage *page = mainStage();
        // The rect has no height but is not null, so the line really runs from (0, 50) to (200,
        // 50).
        ZSymbol *line = placeShape(page, Library::lineShapeGuid(), QRectF(0, 50, 200, 0), 1);
        ZSymbol *square = placeShape(page, Library::rectangleShapeGuid(), QRectF(50, 0, 40, 40), 2);
        QVERIFY(line && square);
        QPen pen = visualOf(line)->pen();
        // With width 6 the stroke reaches from y = 47 to y = 53. The square covers x 50 to 90 and
        // ends at y = 40, so the two do not touch.
        pen.setWidthF(6);
        visualOf(line)->setPen(pen);

        auto *command = new ZShapeGroupCommand(page, { line, square }, type);
        history().push(command);
        const QPainterPath outline = outlineOnPage(command->result(), page);
        // The point is 2 below the line and right of the square: inside the stroke outline, but
        // outside a bare centre line, which encloses nothing.
        QCOMPARE(outline.contains(QPointF(150, 52)), stroke);
        QVERIFY(outline.contains(QPointF(70, 20)));
        // The stroke ends at 53 and the centre line at 50, so the bottom edge tells the two cases
        // apart without looking at the fill.
        QCOMPARE(outline.boundingRect().bottom() > 52, stroke);
    }

    void groupThreeShapes()
    {
        // On the page the bar covers (80, 30) to (180, 70) and the slot (40, 40) to (160, 60), so
        // the slot crosses both the circle and the bar.
        ZStage *page = mainStage();
        ZSymbol *circle = placeShape(page, Library::circleShapeGuid(), QRectF(0, 0, 100, 100), 1);
        ZSymbol *bar = placeShape(page, Library::rectangleShapeGuid(), QRectF(0, 0, 100, 40), 2,
                                  QPointF(80, 30));
        ZSymbol *slot = placeShape(page, Library::rectangleShapeGuid(), QRectF(0, 0, 120, 20), 3,
                                   QPointF(40, 40));
        QVERIFY(circle && bar && slot);
        // Listed neither upwards nor downwards, so the command has to sort by z to find that the
        // slot is the shape to cut out. Taken in list order, a different shape would be
        // subtracted.
        auto *command = new ZShapeGroupCommand(page, { bar, slot, circle }, 2);
        history().push(command);
        QCOMPARE(command->result()->z(), 3.0);
        // The slot is cut out of the circle and the bar together.
        const QPainterPath outline = outlineOnPage(command->result(), page);
        // Three points that stay: left of the slot in the circle, right of it in the bar, and at y
        // = 35 in the strip of the bar above it. The three after them are in the slot within the
        // circle, in the slot within the bar, and beyond the bar's right end at 180.
        QVERIFY(outline.contains(QPointF(20, 50)));
        QVERIFY(outline.contains(QPointF(170, 50)));
        QVERIFY(outline.contains(QPointF(100, 35)));
        QVERIFY(!outline.contains(QPointF(50, 50)));
        QVERIFY(!outline.contains(QPointF(100, 50)));
        QVERIFY(!outline.contains(QPointF(190, 50)));
    }

    void groupSingleShape_data()
    {
        // Intersecting and subtracting need a second shape and give an empty outline for one. The
        // other types have a sensible result for a single shape, namely its own outline.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("combined");
        QTest::newRow("intersect: refused") << 0 << false;
        QTest::newRow("subtract: refused") << 2 << false;
        QTest::newRow("unite") << 1 << true;
        QTest::newRow("exclusive or") << 3 << true;
        QTest::newRow("no operation") << -1 << true;
    }

    void groupSingleShape()
    {
        QFETCH(int, type);
        QFETCH(bool, combined);

        ZStage *page = mainStage();
        ZSymbol *circle = placeShape(page, Library::circleShapeGuid(), QRectF(0, 0, 100, 100), 3);
        QVERIFY(circle);
        const QJsonObject before = documentJson();
        auto *command = new ZShapeGroupCommand(page, { circle }, type);
        // Asked before the push: the command can already tell whether it has an outline, so a
        // caller can find out without changing the document.
        QCOMPARE(command->combinedPath().isEmpty(), !combined);
        history().push(command);
        if (!combined) {
            // An empty outline would replace the shape by a symbol showing nothing.
            QCOMPARE(command->result(), nullptr);
            QCOMPARE(circle->page(), page);
            QCOMPARE(documentJson(), before);
            history().undo();
            QCOMPARE(documentJson(), before);
            return;
        }
        // Allows half a unit because a boolean operation may rebuild the circle's curves. Without
        // an operation the outline is only taken over, and groupWithoutOperation() asks for much
        // less.
        QVERIFY(near(outlineOnPage(command->result(), page).boundingRect(), QRectF(0, 0, 100, 100),
                     0.5));
    }

    // ---- splitting --------------------------------------------------------------------------

    void ungroupRings()
    {
        ZStage *page = mainStage();
        // Two rings, each an outer ellipse with a smaller one inside it, the second 200 to the
        // right. By the path's odd-even filling the inner ellipses are holes.
        QPainterPath rings;
        rings.addEllipse(0, 0, 100, 100);
        rings.addEllipse(25, 25, 50, 50);
        rings.addEllipse(200, 0, 100, 100);
        rings.addEllipse(225, 25, 50, 50);
        ZSymbol *source = placePath(page, rings, 4);
        QVERIFY(source);
        visualOf(source)->setFillColor(QColor(4, 5, 6));

        auto *command = new ZShapeUngroupCommand(page, source);
        history().push(command);
        const QList<ZSymbol *> pieces = command->pieces();
        // Four subpaths give two pieces: a subpath inside another goes with it. Splitting at every
        // move would give four full discs and lose the holes.
        QCOMPARE(pieces.size(), 2);
        QVERIFY(!source->page());
        QPainterPath left = outlineOnPage(pieces.at(0), page);
        QPainterPath right = outlineOnPage(pieces.at(1), page);
        // The order of the pieces is not promised, so they are told apart by where they lie.
        if (left.boundingRect().x() > right.boundingRect().x())
            std::swap(left, right);
        for (const ZSymbol *piece : pieces) {
            QCOMPARE(piece->page(), page);
            QCOMPARE(piece->z(), 4.0);
            QVERIFY(piece->selected());
            QCOMPARE(visualOf(const_cast<ZSymbol *>(piece))->fillColor(), QColor(4, 5, 6));
            QVERIFY(piece->storedName().startsWith(QStringLiteral("形状")));
        }
        // The pieces are named one after the other, and a later one has to count those made just
        // before it.
        QVERIFY(pieces.at(0)->storedName() != pieces.at(1)->storedName());
        // Each ring keeps its hole.
        QCOMPARE(subpathCount(left), 2);
        QVERIFY(left.contains(QPointF(10, 50)));
        QVERIFY(!left.contains(QPointF(50, 50)));
        // The point is in the other ring's band, so this fails if a piece still holds the whole
        // source outline.
        QVERIFY(!left.contains(QPointF(210, 50)));
        QVERIFY(right.contains(QPointF(210, 50)));
        QVERIFY(!right.contains(QPointF(250, 50)));

        history().undo();
        QCOMPARE(source->page(), page);
        QCOMPARE(source->z(), 4.0);
        // The pieces leave the page on undo but stay alive in the command. Redo then gives the
        // same list, with the same symbols in the same order.
        QVERIFY(!pieces.at(0)->page() && !pieces.at(1)->page());
        history().redo();
        QCOMPARE(command->pieces(), pieces);
    }

    void textCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("characters");

        QTest::newRow("letters") << "AB" << QStringList { "A", "B" };
        // The four bytes are one character that takes two QChars. The string thus has four QChars
        // but three characters, and cutting between the two halves would leave two that mean
        // nothing alone.
        QTest::newRow("surrogate pair")
            << QString::fromUtf8("a\xF0\x9D\x90\x80z")
            << QStringList { "a", QString::fromUtf8("\xF0\x9D\x90\x80"), "z" };
        // The accent is a character of its own in the string but is drawn on the letter before it,
        // so the two have to stay together: three QChars give two pieces.
        QTest::newRow("combining mark") << QString::fromUtf8("e\xCC\x81x")
                                        << QStringList { QString::fromUtf8("e\xCC\x81"), "x" };
        // No characters means no pieces, the case that splitWithoutPiecesKeepsTheSource() puts
        // through the whole command.
        QTest::newRow("empty") << "" << QStringList();
    }

    void textCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, characters);
        QCOMPARE(ZShapeTextUngroupCommand::characters(text), characters);
    }

    void textUngroup_data()
    {
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("plain") << false;
        QTest::newRow("mirrored") << true;
    }

    void textUngroup()
    {
        QFETCH(bool, mirrored);

        ZStage *page = mainStage();
        ZSymbol *source = placeText(page, QStringLiteral("AB"), 6);
        QVERIFY(source);
        auto *text = qobject_cast<ZShapeText *>(geometryOf(source));
        QCOMPARE(text->text(), QStringLiteral("AB"));
        if (mirrored) {
            // Mirrors the text in place: the rect starts at the right edge and has a negative
            // width. A text from 0 to 40 gets (40, top, -40, height), the same area passed through
            // in the other direction.
            const QRectF rect = text->path().boundingRect();
            source->adjustEditorRectOnSelf(
                QRectF(rect.right(), rect.top(), -rect.width(), rect.height()));
            QVERIFY(text->scaleX() < 0);
        }
        // Measured before the push, because the source is off the page afterwards and can no
        // longer be mapped to it.
        const QRectF whole = outlineOnPage(source, page).boundingRect();

        auto *command = new ZShapeTextUngroupCommand(page, source);
        history().push(command);
        const QList<ZSymbol *> pieces = command->pieces();
        QCOMPARE(pieces.size(), 2);
        QVERIFY(!source->page());
        QRectF boxes[2];
        for (int i = 0; i < 2; ++i) {
            ZSymbol *piece = pieces.at(i);
            QCOMPARE(piece->page(), page);
            QCOMPARE(piece->z(), 6.0);
            QVERIFY(piece->selected());
            auto *pieceText = qobject_cast<ZShapeText *>(geometryOf(piece));
            QCOMPARE(pieceText->text(), QString(QLatin1Char("AB"[i])));
            // Each piece has to be mirrored itself. Placing unmirrored letters in reversed order
            // would give the right positions but the wrong shapes.
            QCOMPARE(pieceText->scaleX() < 0, mirrored);
            boxes[i] = outlineOnPage(piece, page).boundingRect();
        }
        // Each character lies over its place in the source: "A" at the start of the text (its
        // left, or its right when mirrored) and "B" at the end.
        const double tolerance = 4;
        const QRectF &a = boxes[0];
        const QRectF &b = boxes[1];
        // In a mirrored text the first character is at the right, so the edges to compare and the
        // order of the centres change sides.
        if (!mirrored) {
            QVERIFY(qAbs(a.left() - whole.left()) < tolerance);
            QVERIFY(qAbs(b.right() - whole.right()) < tolerance);
            QVERIFY(a.center().x() < b.center().x());
        } else {
            QVERIFY(qAbs(a.right() - whole.right()) < tolerance);
            QVERIFY(qAbs(b.left() - whole.left()) < tolerance);
            QVERIFY(a.center().x() > b.center().x());
        }
        // Both letters are capitals that stand on the line and reach the same height, so the box
        // of each has about the centre of the whole. A text mixing tall and low letters would not
        // fit this check.
        for (const QRectF &box : boxes)
            QVERIFY(qAbs(box.center().y() - whole.center().y()) < tolerance);

        history().undo();
        QCOMPARE(source->page(), page);
        QVERIFY(!pieces.at(0)->page() && !pieces.at(1)->page());
    }

    void textUngroupKeepsSurrogatePairs()
    {
        // One character in two QChars. With the letter before it the text has three QChars, so a
        // split by QChar would give three pieces and not two.
        const QString pair = QString::fromUtf8("\xF0\x9D\x90\x80");
        ZSymbol *source = placeText(mainStage(), QStringLiteral("a") + pair);
        QVERIFY(source);
        auto *command = new ZShapeTextUngroupCommand(mainStage(), source);
        history().push(command);
        QCOMPARE(command->pieces().size(), 2);
        QCOMPARE(qobject_cast<ZShapeText *>(geometryOf(command->pieces().at(1)))->text(), pair);
    }

    // Splitting something that gives no piece leaves the source on the page.
    void splitWithoutPiecesKeepsTheSource()
    {
        ZStage *page = mainStage();
        ZSymbol *text = placeText(page, QString());
        ZSymbol *empty = placePath(page, QPainterPath());
        QVERIFY(text && empty);
        const QJsonObject before = documentJson();
        // Taking the source away with nothing to put in its place would make it vanish from the
        // page. The commands are pushed all the same, and their undo must not put back a source
        // that never left.
        history().push(new ZShapeTextUngroupCommand(page, text));
        history().push(new ZShapeUngroupCommand(page, empty));
        QCOMPARE(text->page(), page);
        QCOMPARE(empty->page(), page);
        history().undo();
        history().undo();
        QCOMPARE(documentJson(), before);
    }

    // ---- every class ------------------------------------------------------------------------

    void replayEveryClass()
    {
        ZStage *page = mainStage();
        // The edits are handed over as functions, so each command is built only when its turn
        // comes, on the document as the edits before it left it. Every command class has to appear
        // in one of the groups below.
        ZHistory &h = history();
        ZSymbol *line = placeShape(page, Library::lineShapeGuid(), QRectF(0, 0, 30, 10), 1);
        ZSymbol *target = placeShape(page, Library::rectangleShapeGuid(), QRectF(0, 0, 40, 40), 2,
                                     QPointF(200, 100));
        ZSymbol *polygon = placeShape(page, Library::polygonShapeGuid(), QRectF(), 3);
        QVERIFY(line && target && polygon);
        qobject_cast<ZShapePolygon *>(geometryOf(polygon))
            ->setPointList({ QPointF(0, 0), QPointF(50, -10), QPointF(100, 0), QPointF(110, 60),
                             QPointF(40, 90), QPointF(0, 0) },
                           false);

        // A horizontal line: its length and angle are exact, so the length and angle the
        // caller hands in put it back exactly.
        ZSymbol *bar = placeShape(page, Library::lineShapeGuid(), QRectF(0, 0, 30, 0), 4);
        QVERIFY(bar);
        QString failure = replayFailure({
            [&] {
                h.push(new ZShapeLineModifyLengthAndAngle(visualOf(bar), 80, 0, 30, 0, kNoMergeId));
            },
            [&] {
                h.push(new ZShapeModifyControlPointCommand(visualOf(line), 1, QPointF(40, 25), true,
                                                           0, kNoMergeId));
            },
            [&] { h.push(new ZShapeAnchorCommand(visualOf(line), false, target, 8)); },
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Shapes placed directly are no undo steps. The stack is emptied before more are placed,
        // so that the next replay starts from the document as it is and does not undo to a time
        // before they existed.
        h.undoStack()->clear();

        ZShapeStyleTemplate style;
        giveStyle(&style);
        failure = replayFailure({
            [&] { h.push(new ZRemoveControlPointCommand(visualOf(polygon), 2, 0)); },
            [&] {
                // Built after the removal before it, so index 1 refers to the polygon that already
                // lacks its point 2.
                h.push(new ZInsertControlPointCommand(visualOf(polygon), 1, 0, QPointF(20, 40),
                                                      QPointF(), QPointF()));
            },
            [&] { h.push(new ZModifyShapeStyleCommand(visualOf(line), &style)); },
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        h.undoStack()->clear();

        ZSymbol *regular = placeShape(page, Library::regularPolygonShapeGuid(),
                                      QRectF(0, 0, 80, 80), 4, QPointF(300, 300));
        // Undo puts combined shapes back at the end of the page's stored order: these are
        // the last ones, in z order, so the order holds.
        ZSymbol *circle = placeShape(page, Library::circleShapeGuid(), QRectF(0, 0, 100, 100), 5);
        ZSymbol *square = placeShape(page, Library::rectangleShapeGuid(), QRectF(0, 0, 60, 60), 6,
                                     QPointF(70, 10));
        // This has the highest z of the three but comes first in the command's list below, so the
        // replay also covers the sorting by z.
        ZSymbol *stroke = placeShape(page, Library::lineShapeGuid(), QRectF(0, 0, 200, 30), 7);
        QVERIFY(regular && circle && square && stroke);
        regular->setRotationZ(20);
        failure = replayFailure({
            [&] { h.push(new ZShapeRegularPolygonToPolygon(page, regular)); },
            [&] { h.push(new ZShapeToPathCommand(page, target)); },
            [&] {
                h.push(new ZShapeGroupCommand(page, { stroke, circle, square }, 3));
            },
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        h.undoStack()->clear();

        // Undo puts a split source back at the end of the stored order: each is the last
        // symbol when it is split.
        QPainterPath rings;
        // A ring and a separate rectangle, so the split gives one piece with a hole and one
        // without.
        rings.addEllipse(0, 0, 100, 100);
        rings.addEllipse(25, 25, 50, 50);
        rings.addRect(200, 0, 50, 50);
        ZSymbol *path = placePath(page, rings, 8);
        QVERIFY(path);
        failure = replayFailure({ [&] { h.push(new ZShapeUngroupCommand(page, path)); } });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        h.undoStack()->clear();

        ZSymbol *text = placeText(page, QStringLiteral("xyz"), 9);
        QVERIFY(text);
        failure = replayFailure({ [&] { h.push(new ZShapeTextUngroupCommand(page, text)); } });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Each class pushed, undone and discarded by a newer command (destroyed while undone),
    // then a second one pushed and cleared (destroyed while done): each deletes what is out of
    // the document in the state it was left in, and nothing else.
    void ownership_data()
    {
        // The names also select the branch in ownership(). A new command needs a row here and a
        // branch there, as a name without a branch falls through to the text split at the end.
        QTest::addColumn<QString>("command");
        for (const char *name : { "control point", "length and angle", "insert point",
                                  "remove point", "anchor", "style", "regular polygon to polygon",
                                  "shape to path", "group", "ungroup", "text ungroup" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void ownership()
    {
        QFETCH(QString, command);

        ZStage *page = mainStage();
        ZHistory &h = history();
        ZSymbol *filler = placeShape(page, Library::rectangleShapeGuid(), QRectF(0, 0, 9, 9), 9);
        QVERIFY(filler);

        // Builds the k-th command on objects of its own; after it was pushed, madeByRedo
        // gives the objects its redo made, which it owns while undone.
        QList<QPointer<QObject>> all { filler, filler->visual() };
        // Returns the command without pushing it. Objects that redo takes out of the document go
        // into outWhenDone while they are still in it; those that redo creates do not exist yet,
        // so they are asked for later through madeByRedo.
        auto build = [&](int k, QList<QPointer<QObject>> &outWhenDone,
                         std::function<QList<QPointer<QObject>>()> &madeByRedo) -> QUndoCommand * {
            // The first command's shapes get z 1 and 2 and the second's 3 and 4, all below the
            // filler at 9, so the two sets never share a level.
            const double z = 1 + 2 * k;
            auto place = [&](const QString &guid, const QRectF &rect, double dz = 0) {
                ZSymbol *symbol = placeShape(page, guid, rect, z + dz, QPointF(10 * k, 0));
                all << symbol << symbol->visual();
                return symbol;
            };
            // The default for commands that change a shape in place and neither make nor remove
            // objects. The branches below replace it where redo makes something.
            madeByRedo = [] { return QList<QPointer<QObject>>(); };
            if (command == QLatin1String("control point")) {
                ZSymbol *s = place(Library::lineShapeGuid(), QRectF(0, 0, 9, 9));
                return new ZShapeModifyControlPointCommand(visualOf(s), 0, QPointF(3, 3), true, 0,
                                                           kNoMergeId);
            }
            if (command == QLatin1String("length and angle")) {
                ZSymbol *s = place(Library::lineShapeGuid(), QRectF(0, 0, 9, 9));
                return new ZShapeLineModifyLengthAndAngle(visualOf(s), 5, 5, 9, 0, kNoMergeId);
            }
            if (command == QLatin1String("insert point") ||
                command == QLatin1String("remove point")) {
                ZSymbol *s = place(Library::polygonShapeGuid(), QRectF());
                qobject_cast<ZShapePolygon *>(geometryOf(s))
                    ->setPointList({ QPointF(0, 0), QPointF(9, 0), QPointF(9, 9), QPointF(4, 12),
                                     QPointF(0, 9), QPointF(0, 0) },
                                   false);
                if (command == QLatin1String("insert point"))
                    return new ZInsertControlPointCommand(visualOf(s), 1, 0, QPointF(5, -2),
                                                          QPointF(), QPointF());
                return new ZRemoveControlPointCommand(visualOf(s), 3, 0);
            }
            if (command == QLatin1String("anchor")) {
                ZSymbol *s = place(Library::lineShapeGuid(), QRectF(0, 0, 9, 9));
                ZSymbol *t = place(Library::rectangleShapeGuid(), QRectF(0, 0, 9, 9), 1);
                return new ZShapeAnchorCommand(visualOf(s), true, t, 2);
            }
            if (command == QLatin1String("style")) {
                ZSymbol *s = place(Library::lineShapeGuid(), QRectF(0, 0, 9, 9));
                // Lives only until the return, before the command is even pushed. This works
                // because the command copies the style when it is built.
                ZShapeStyleTemplate style;
                giveStyle(&style);
                return new ZModifyShapeStyleCommand(visualOf(s), &style);
            }
            if (command == QLatin1String("regular polygon to polygon") ||
                command == QLatin1String("shape to path")) {
                const bool polygon = command == QLatin1String("regular polygon to polygon");
                ZSymbol *s = place(polygon ? Library::regularPolygonShapeGuid()
                                           : Library::rectangleShapeGuid(),
                                   QRectF(0, 0, 20, 20));
                // Read before the push, this is the old visual. The function after it reads the
                // same member when it is called, which after the push gives the converted one, so
                // it must not be called early.
                outWhenDone << s->visual();
                madeByRedo = [s] { return QList<QPointer<QObject>> { s->visual() }; };
                if (polygon)
                    return new ZShapeRegularPolygonToPolygon(page, s);
                return new ZShapeToPathCommand(page, s);
            }
            if (command == QLatin1String("group")) {
                ZSymbol *a = place(Library::circleShapeGuid(), QRectF(0, 0, 20, 20));
                ZSymbol *b = place(Library::rectangleShapeGuid(), QRectF(5, 5, 20, 20), 1);
                outWhenDone << a << a->visual() << b << b->visual();
                auto *grouping = new ZShapeGroupCommand(page, { a, b }, 1);
                // Captures the bare command pointer, so it may be called only after redo made the
                // result and while the command is still on the stack.
                madeByRedo = [grouping] {
                    return QList<QPointer<QObject>> { grouping->result(),
                                                      grouping->result()->visual() };
                };
                return grouping;
            }
            QPainterPath squares;
            squares.addRect(0, 0, 10, 10);
            squares.addRect(20, 0, 10, 10);
            // Two separate squares or two letters, so both splits give more than one piece and
            // each piece has to be dealt with when the command is destroyed.
            ZSymbol *s = command == QLatin1String("ungroup")
                ? placePath(page, squares, z)
                : placeText(page, QStringLiteral("ab"), z);
            all << s << s->visual();
            outWhenDone << s << s->visual();
            QUndoCommand *splitting = nullptr;
            if (command == QLatin1String("ungroup")) {
                auto *c = new ZShapeUngroupCommand(page, s);
                madeByRedo = [c] {
                    QList<QPointer<QObject>> made;
                    for (ZSymbol *piece : c->pieces())
                        made << piece << piece->visual();
                    return made;
                };
                splitting = c;
            } else {
                auto *c = new ZShapeTextUngroupCommand(page, s);
                madeByRedo = [c] {
                    QList<QPointer<QObject>> made;
                    for (ZSymbol *piece : c->pieces())
                        made << piece << piece->visual();
                    return made;
                };
                splitting = c;
            }
            return splitting;
        };

        QList<QPointer<QObject>> outWhenDone[2];
        std::function<QList<QPointer<QObject>>()> madeByRedo[2];
        QList<QPointer<QObject>> made[2];

        // The first: pushed, undone, discarded.
        h.push(build(0, outWhenDone[0], madeByRedo[0]));
        // Has to come right after the push: the next push deletes this command, and its result
        // could no longer be asked for.
        made[0] = madeByRedo[0]();
        h.undo();
        QUndoCommand *second = build(1, outWhenDone[1], madeByRedo[1]);
        // The first command is undone at this point, so this push destroys it. It owned what its
        // redo had made, and the checks below expect these objects to be gone with it.
        h.push(second);
        QCOMPARE(steps(), 1);
        made[1] = madeByRedo[1]();
        for (const QPointer<QObject> &object : qAsConst(made[0]))
            QVERIFY(object.isNull());
        // The second: cleared while done.
        h.undoStack()->clear();
        // Cleared while done, the command still owned what it had taken out of the document.
        // Nothing can bring these objects back any more, so it has to delete them.
        for (const QPointer<QObject> &object : qAsConst(outWhenDone[1]))
            QVERIFY(object.isNull());
        // What the second command made is part of the document now and has to outlive the command.
        for (const QPointer<QObject> &object : qAsConst(made[1]))
            QVERIFY(!object.isNull());
        // Everything else is alive and in a sound document.
        for (const QPointer<QObject> &object : qAsConst(all)) {
            if (!outWhenDone[1].contains(object))
                QVERIFY(!object.isNull());
        }
        // The undo had put these back into the document before the first command was destroyed, so
        // deleting them with it would take shapes off the page.
        for (const QPointer<QObject> &object : qAsConst(outWhenDone[0]))
            QVERIFY(!object.isNull());
        // Writing the document goes through the symbols left in it, so one that was deleted but is
        // still listed would be touched here.
        QVERIFY(!documentJson().isEmpty());
    }

private:
    // One core serves all the tests, from initTestCase() to cleanupTestCase(); just the document
    // is made anew for each of them.
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZShapeCommands)
#include "tst_zshapecommands.moc"
