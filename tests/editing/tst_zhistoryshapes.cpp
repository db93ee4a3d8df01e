// The history's operations on shapes: handle drags and line edits that merge into one step,
// anchors, styles, conversions, combining and splitting, and outlines made into shapes; what
// each refuses (null or wrong objects, as QML may pass them) and what it leaves unpushed.
#include "ZHistoryReplay.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZEditor.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/geometry/ZGeometry.h"
#include "editing/Commands/CommonEditCommands/ZShapeConversion.h"
#include "editing/Commands/CommonEditCommands/ZShapeTextUngroupCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeUngroupCommand.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZShapeOperations.h"
#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZStyleShape.h"

#include <QLineF>
#include <QPainterPath>
#include <QPointer>
#include <QPolygonF>
#include <QScopedPointer>
#include <QSet>
#include <QUndoStack>

#include <functional>

using Lib = ZTestTemplateLibrary;

namespace {

const QString kTextShapeGuid = QStringLiteral("7E57A1A1-0000-4000-8000-0000000005B2");

QUndoStack *stack()
{
    return history().undoStack();
}

ZStage *mainStage()
{
    return document().mainStage();
}

ZStyleShape *styleShapeOf(const ZSymbol *symbol)
{
    return qobject_cast<ZStyleShape *>(symbol->visual());
}

ZGeometry *geometryOf(const ZSymbol *symbol)
{
    return styleShapeOf(symbol)->geometry();
}

// A symbol on page whose style shape comes from the template guid, fitted into rect.
ZSymbol *placeShape(const QString &guid, const QRectF &rect, ZPage *page = mainStage())
{
    auto *shape = qobject_cast<ZStyleShape *>(resource().createVisualByGuid(guid, QVariant()));
    if (!shape)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    shape->geometry()->resetEditorRect(rect, false);
    if (page)
        page->appendSymbol(symbol);
    return symbol;
}

// A straight line from a to b.
ZSymbol *placeLine(const QPointF &a, const QPointF &b)
{
    ZSymbol *symbol = placeShape(Lib::lineShapeGuid(), QRectF(a, b));
    geometryOf(symbol)->setControlPoint(0, a);
    geometryOf(symbol)->setControlPoint(1, b);
    return symbol;
}

ZSymbol *placeText(const QString &text)
{
    ZSymbol *symbol = placeShape(kTextShapeGuid, QRectF(0, 0, 200, 60));
    qobject_cast<ZShapeText *>(geometryOf(symbol))->setText(text);
    return symbol;
}

// The shape symbols on the design page.
QList<ZSymbol *> pageShapes()
{
    QList<ZSymbol *> shapes;
    for (ZSymbol *symbol : mainStage()->symbolChildren()) {
        if (symbol->isShapeVisual())
            shapes << symbol;
    }
    return shapes;
}

void undoAll()
{
    while (stack()->canUndo())
        history().undo();
}

} // namespace

class TestZHistoryShapes : public QObject
{
    Q_OBJECT

public:
    enum PointCase {
        OneDrag,
        TwoDrags,
        TwoPointsMoved,
        MergeIdTwice,
        TwoMergeIds,
        MergeIdsEqualIn32Bits,
        MergeFormNoId,
    };
    Q_ENUM(PointCase)

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        Lib library(m_core.templateFolder());
        QVERIFY(library.addShapeTemplates());
        const QString shape = QStringLiteral("import QtQuick 2.5\nimport Zekra 1.0\n"
                                             "ZStyleShape { geometry: %1 {} }\n");
        QVERIFY(library.addTemplate(Lib::Visual, kTextShapeGuid, QStringLiteral("TT_VISUAL"),
                                    shape.arg(QStringLiteral("ZShapeText")).toUtf8(),
                                    QStringLiteral("Test text shape")));
        QVERIFY(library.addTemplate(Lib::Visual, polygonShapeGuid(), QStringLiteral("TT_VISUAL"),
                                    shape.arg(QStringLiteral("ZShapePolygon")).toUtf8(),
                                    QStringLiteral("Test polygon")));
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    void init()
    {
        QVERIFY(document().create());
        QCOMPARE(designer().designPage(), static_cast<ZPage *>(mainStage()));
    }

    void cleanup()
    {
        while (history().suspendBeginMacro())
            history().endMacro();
        designer().setEditSymbol(nullptr);
        designer().unselectAll();
        document().close();
        QCOMPARE(stack()->count(), 0);
    }

    void controlPointMerging_data();
    void controlPointMerging();
    void lineLengthAndAngle_data();
    void lineLengthAndAngle();
    void shapeAnchor();
    void shapeStyleLeavesTemplate();
    void shapeToPath();
    void composeShape_data();
    void composeShape();
    void uncomposeShape_data();
    void uncomposeShape();
    void simplifyPath_data();
    void simplifyPath();
    void qmlCallsWithNullOrWrongObjects();
    void replay_data();
    void replay();

private:
    ZekraCoreFixture m_core;
};

void TestZHistoryShapes::controlPointMerging_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("steps");
    QTest::newRow("a drag of ten moves") << int(OneDrag) << 1;
    QTest::newRow("two drags") << int(TwoDrags) << 2;
    QTest::newRow("two points moved") << int(TwoPointsMoved) << 2;
    QTest::newRow("merge id twice") << int(MergeIdTwice) << 1;
    QTest::newRow("two merge ids") << int(TwoMergeIds) << 2;
    QTest::newRow("merge ids equal in their low 32 bits") << int(MergeIdsEqualIn32Bits) << 2;
    QTest::newRow("merge form with -1") << int(MergeFormNoId) << 2;
}

// Each step undoes to the points from before it: one undo of the last step gives the points
// its first command found.
void TestZHistoryShapes::controlPointMerging()
{
    QFETCH(int, kind);
    QFETCH(int, steps);
    ZSymbol *line = placeLine(QPointF(0, 0), QPointF(100, 0));
    auto *shape = styleShapeOf(line);
    ZGeometry *geometry = shape->geometry();
    auto points = [geometry] {
        return QList<QPointF> { geometry->controlPoint(0), geometry->controlPoint(1) };
    };
    ZHistory &h = history();
    auto drag = [&](int index, const QPointF &from, bool release) {
        for (int i = 1; i <= 10; ++i)
            h.modifyGeometryControlPoint(shape, index, from + QPointF(i, 2 * i),
                                         release && i == 10);
    };

    const QList<QPointF> before = points();
    QList<QPointF> beforeLastStep = before;
    switch (PointCase(kind)) {
    case OneDrag:
        drag(1, QPointF(100, 0), true);
        break;
    case TwoDrags:
        drag(1, QPointF(100, 0), true);
        beforeLastStep = points();
        drag(1, QPointF(200, 0), true);
        break;
    case TwoPointsMoved:
        drag(0, QPointF(0, 0), false);
        beforeLastStep = points();
        drag(1, QPointF(100, 0), false);
        break;
    case MergeIdTwice:
        h.modifyGeometryControlPointMerge(shape, 1, QPointF(120, 5), 77);
        h.modifyGeometryControlPointMerge(shape, 1, QPointF(130, 9), 77);
        break;
    case TwoMergeIds:
    case MergeIdsEqualIn32Bits:
    case MergeFormNoId: {
        const qlonglong first = kind == TwoMergeIds ? 77
            : kind == MergeFormNoId                 ? -1
                                                    : (1LL << 32) + 1;
        const qlonglong second = kind == TwoMergeIds ? 78
            : kind == MergeFormNoId                  ? -1
                                                     : (2LL << 32) + 1;
        h.modifyGeometryControlPointMerge(shape, 1, QPointF(120, 5), first);
        beforeLastStep = points();
        h.modifyGeometryControlPointMerge(shape, 1, QPointF(130, 9), second);
        break;
    }
    }

    QCOMPARE(stack()->count(), steps);
    const QList<QPointF> after = points();
    QVERIFY(after != before);
    h.undo();
    QCOMPARE(points(), beforeLastStep);
    undoAll();
    QCOMPARE(points(), before);
    while (stack()->canRedo())
        h.redo();
    QCOMPARE(points(), after);
}

void TestZHistoryShapes::lineLengthAndAngle_data()
{
    QTest::addColumn<bool>("twoShapes");
    QTest::addColumn<qlonglong>("mergeId");
    QTest::addColumn<int>("steps");
    QTest::newRow("one shape, one id") << false << qlonglong(5) << 1;
    QTest::newRow("one shape, -1") << false << qlonglong(-1) << 2;
    QTest::newRow("two shapes, one id") << true << qlonglong(5) << 2;
}

void TestZHistoryShapes::lineLengthAndAngle()
{
    QFETCH(bool, twoShapes);
    QFETCH(qlonglong, mergeId);
    QFETCH(int, steps);
    ZSymbol *first = placeLine(QPointF(0, 0), QPointF(100, 0));
    ZSymbol *second = twoShapes ? placeLine(QPointF(0, 50), QPointF(100, 50)) : first;
    auto lineOf = [](ZSymbol *symbol) {
        return QLineF(geometryOf(symbol)->controlPoint(0), geometryOf(symbol)->controlPoint(1));
    };
    const QLineF before = lineOf(first);

    history().modifyShapeLineLengthAndAngle(styleShapeOf(first), 60, 90, 100, 0, mergeId);
    history().modifyShapeLineLengthAndAngle(styleShapeOf(second), 80, 45, 60, 90, mergeId);
    QCOMPARE(stack()->count(), steps);
    const QLineF line = lineOf(second);
    QCOMPARE(qRound(line.length()), 80);
    QCOMPARE(qRound(line.angle()), 45);
    undoAll();
    QCOMPARE(qRound(lineOf(first).length()), qRound(before.length()));
    QCOMPARE(qRound(lineOf(first).angle()), 0);
}

// Attaching, the edits that would change nothing, and detaching.
void TestZHistoryShapes::shapeAnchor()
{
    ZSymbol *line = placeLine(QPointF(0, 0), QPointF(100, 0));
    auto *shape = styleShapeOf(line);
    ZSymbol *box = placeShape(Lib::rectangleShapeGuid(), QRectF(200, 200, 80, 40));
    ZHistory &h = history();
    int index = -1;

    h.modifyShapeAnchor(shape, true);
    QCOMPARE(stack()->count(), 0);

    h.modifyShapeAnchor(shape, true, box, 2);
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(shape->beginAnchor(&index), box);
    QCOMPARE(index, 2);
    h.modifyShapeAnchor(shape, true, box, 2);
    QCOMPARE(stack()->count(), 1);

    // An anchor on another page: a free symbol, and one inside a group.
    QScopedPointer<ZSymbol> loose(
        placeShape(Lib::rectangleShapeGuid(), QRectF(0, 0, 10, 10), nullptr));
    h.modifyShapeAnchor(shape, false, loose.data(), 1);
    auto *group = new ZPage();
    ZSymbol *groupSymbol = ZSymbol::createSymbol();
    groupSymbol->setVisual(group, true);
    mainStage()->appendSymbol(groupSymbol);
    ZSymbol *inner = placeShape(Lib::rectangleShapeGuid(), QRectF(0, 0, 10, 10), group);
    h.modifyShapeAnchor(shape, false, inner, 1);
    // A closed shape has no ends to attach; a line does not attach to itself, nor to an anchor
    // point its target does not have.
    h.modifyShapeAnchor(styleShapeOf(box), true, line, 0);
    h.modifyShapeAnchor(shape, false, line, 0);
    h.modifyShapeAnchor(shape, false, box, styleShapeOf(box)->getAnchorPointCount());
    QCOMPARE(stack()->count(), 1);
    QVERIFY(!shape->endAnchor());

    h.modifyShapeAnchor(shape, true);
    QCOMPARE(stack()->count(), 2);
    QVERIFY(!shape->beginAnchor());
    h.undo();
    QCOMPARE(shape->beginAnchor(&index), box);
    QCOMPARE(index, 2);
}

// The style panel hands a library item: the command applies a copy and leaves the item alive.
void TestZHistoryShapes::shapeStyleLeavesTemplate()
{
    ZSymbol *symbol = placeShape(Lib::rectangleShapeGuid(), QRectF(0, 0, 80, 40));
    auto *shape = styleShapeOf(symbol);
    const QPen before = shape->pen();
    QPointer<ZShapeStyleTemplate> style = new ZShapeStyleTemplate();
    style->setPen(QPen(QColor(Qt::red), 7));

    QObject notAStyle;
    history().modifyShapeStyle(shape, &notAStyle);
    history().modifyShapeStyle(nullptr, style);
    QCOMPARE(stack()->count(), 0);

    history().modifyShapeStyle(shape, style);
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(shape->pen().widthF(), 7.0);
    history().undo();
    QCOMPARE(shape->pen(), before);
    stack()->clear();
    QVERIFY(style);
    delete style.data();
}

// The one selected shape becomes an editable path, and editing starts on it; a path is only
// opened for editing.
void TestZHistoryShapes::shapeToPath()
{
    ZSymbol *box = placeShape(Lib::rectangleShapeGuid(), QRectF(0, 0, 80, 40));
    ZSymbol *other = placeShape(Lib::rectangleShapeGuid(), QRectF(100, 0, 80, 40));
    ZDesigner &d = designer();

    history().shapeToPath();
    d.select(QList<ZSymbol *> { box, other }, true);
    history().shapeToPath();
    QCOMPARE(stack()->count(), 0);

    d.select(box, true);
    history().shapeToPath();
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(box->visual()->guidTemplate(), ZResource::defaltShapeGroup());
    QVERIFY(qobject_cast<ZShapePath *>(geometryOf(box)));
    QCOMPARE(d.symbolSelection(), QList<ZSymbol *> { box });

    // Already a path: nothing pushed, and the path's editor (where its template names one)
    // becomes the current tool.
    d.select(box, true);
    ZTool *editor = d.editElement() ? d.editElement()->editor() : nullptr;
    history().shapeToPath();
    QCOMPARE(stack()->count(), 1);
    if (editor)
        QCOMPARE(explorer()->currentTool(), editor);
    history().undo();
    QCOMPARE(box->visual()->guidTemplate(), Lib::rectangleShapeGuid());
}

void TestZHistoryShapes::composeShape_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("overlap");
    QTest::addColumn<int>("mergeType");
    QTest::addColumn<bool>("pushed");
    QTest::newRow("nothing selected") << 0 << true << 1 << false;
    QTest::newRow("two overlapping, union") << 2 << true << 1 << true;
    QTest::newRow("two overlapping, intersection") << 2 << true << 0 << true;
    QTest::newRow("two apart, intersection is empty") << 2 << false << 0 << false;
    QTest::newRow("two apart, plain combination") << 2 << false << -1 << true;
    QTest::newRow("one shape") << 1 << true << -1 << true;
}

void TestZHistoryShapes::composeShape()
{
    QFETCH(int, count);
    QFETCH(bool, overlap);
    QFETCH(int, mergeType);
    QFETCH(bool, pushed);
    QList<ZSymbol *> shapes { placeShape(Lib::rectangleShapeGuid(), QRectF(0, 0, 100, 100)),
                              placeShape(Lib::rectangleShapeGuid(),
                                         overlap ? QRectF(50, 50, 100, 100)
                                                 : QRectF(300, 300, 50, 50)) };
    designer().select(shapes.mid(0, count), true);

    history().composeShape(mergeType);
    QCOMPARE(stack()->count(), pushed ? 1 : 0);
    QCOMPARE(pageShapes().size(), pushed ? 3 - count : 2);
    history().undo();
    // Undo puts the shapes back at their z; the stored order may differ.
    const QList<ZSymbol *> restored = pageShapes();
    QCOMPARE(QSet<ZSymbol *>(restored.cbegin(), restored.cend()),
             QSet<ZSymbol *>(shapes.cbegin(), shapes.cend()));
}

void TestZHistoryShapes::uncomposeShape_data()
{
    QTest::addColumn<QString>("text"); // empty: a rectangle
    QTest::addColumn<bool>("byCharacter");
    QTest::addColumn<int>("pieces");
    QTest::newRow("a rectangle") << QString() << false << 1;
    QTest::newRow("text of one character") << QStringLiteral("a") << false << 1;
    QTest::newRow("text of two characters") << QStringLiteral("ab") << true << 2;
    QTest::newRow("a surrogate pair is one character")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << false << -1;
    QTest::newRow("a letter with a combining mark is one character")
        << QString::fromUtf8("e\xCC\x81") << false << -1;
    QTest::newRow("a surrogate pair and a letter")
        << QString::fromUtf8("\xF0\x9F\x98\x80x") << true << 2;
}

// The edit symbol is split by character or by outline; pieces -1: as many as its outline has.
void TestZHistoryShapes::uncomposeShape()
{
    QFETCH(QString, text);
    QFETCH(bool, byCharacter);
    QFETCH(int, pieces);
    ZSymbol *symbol = text.isEmpty() ? placeShape(Lib::rectangleShapeGuid(), QRectF(0, 0, 80, 40))
                                     : placeText(text);
    if (!byCharacter && pieces < 0)
        pieces = ZShapeUngroupCommand::partsOf(symbol).size();

    history().uncomposeShape();
    QCOMPARE(stack()->count(), 0);

    designer().setEditSymbol(symbol);
    history().uncomposeShape();
    QCOMPARE(stack()->count(), pieces > 0 ? 1 : 0);
    if (pieces <= 0)
        return;
    const QUndoCommand *command = stack()->command(0);
    QCOMPARE(dynamic_cast<const ZShapeTextUngroupCommand *>(command) != nullptr, byCharacter);
    QCOMPARE(dynamic_cast<const ZShapeUngroupCommand *>(command) != nullptr, !byCharacter);
    QCOMPARE(pageShapes().size(), pieces);
    QVERIFY(!pageShapes().contains(symbol));
    history().undo();
    QCOMPARE(pageShapes(), QList<ZSymbol *> { symbol });
}

// QML passes null for a missing object and may pass an object of another kind where the
// parameter is a plain object; neither may reach a command.
void TestZHistoryShapes::qmlCallsWithNullOrWrongObjects()
{
    ZSymbol *box = placeShape(Lib::rectangleShapeGuid(), QRectF(0, 0, 80, 40));
    designer().setEditSymbol(nullptr);
    QScopedPointer<QObject> caller(m_core.createQml(R"(import QtQuick 2.5
import Zekra 1.0
QtObject {
    function run(box, other) {
        History.modifyShapeStyle(null, null)
        History.modifyShapeStyle(box.visual, other)
        History.modifyGeometryControlPoint(null, 0, Qt.point(1, 1))
        History.modifyGeometryControlPoint(null, 0, Qt.point(1, 1), true, 0)
        History.modifyGeometryControlPointMerge(null, 0, Qt.point(1, 1), 5)
        History.modifyShapeAnchor(null, true)
        History.modifyShapeAnchor(box.visual, true, box, 0)
        History.modifyShapeLineLengthAndAngle(null, 10, 20, 5, 0, 3)
        History.shapeToPath()
        History.composeShape()
        History.composeShape(1)
        History.uncomposeShape()
        History.simplifyPath()
        return true
    }
})"));
    QVERIFY(caller);
    QVariant result;
    QObject other;
    QVERIFY(QMetaObject::invokeMethod(caller.data(), "run", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QVariant::fromValue<QObject *>(box)),
                                      Q_ARG(QVariant, QVariant::fromValue<QObject *>(&other))));
    QCOMPARE(result, QVariant(true));
    QCOMPARE(stack()->count(), 0);

    history().shapes().insertShapeControlPoint(nullptr, 0, 0, QPointF());
    history().shapes().removeShapeControlPoint(nullptr, 0);
    designer().select(box, true);
    QVERIFY(!history().simplifyPath());
    QCOMPARE(stack()->count(), 0);
}

void TestZHistoryShapes::simplifyPath_data()
{
    // The corners of a closed polyline path; none: an ellipse, made of curves.
    QTest::addColumn<QPolygonF>("corners");
    // The anchors left; empty: nothing to leave out, nothing pushed.
    QTest::addColumn<QList<QPointF>>("anchors");

    const QList<QPointF> square { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } };
    QTest::newRow("points within the tolerance of the edges") << QPolygonF({ { 0, 0 },
                                                                             { 25, 0.4 },
                                                                             { 50, 0 },
                                                                             { 75, 0.9 },
                                                                             { 100, 0 },
                                                                             { 100, 50 },
                                                                             { 100, 100 },
                                                                             { 0, 100 } })
                                                              << square;
    QTest::newRow("a point beyond the tolerance stays")
        << QPolygonF({ { 0, 0 }, { 50, 5 }, { 100, 0 }, { 100, 100 }, { 50, 100 }, { 0, 100 } })
        << QList<QPointF> { { 0, 0 }, { 50, 5 }, { 100, 0 }, { 100, 100 }, { 0, 100 } };
    QTest::newRow("nothing to leave out") << QPolygonF(square.toVector()) << QList<QPointF>();
    QTest::newRow("curves keep their nodes") << QPolygonF() << QList<QPointF>();
}

// Simplifying the selected path leaves out the anchors that hardly change its outline, as one
// step that undo takes back exactly.
void TestZHistoryShapes::simplifyPath()
{
    QFETCH(QPolygonF, corners);
    QFETCH(QList<QPointF>, anchors);
    QPainterPath outline;
    if (corners.isEmpty()) {
        outline.addEllipse(QRectF(0, 0, 100, 100));
    } else {
        outline.addPolygon(corners);
        outline.closeSubpath();
    }
    auto *shape = qobject_cast<ZStyleShape *>(
        resource().createVisualByGuid(ZResource::defaltShapeGroup(), QVariant()));
    QVERIFY(shape);
    auto *path = qobject_cast<ZShapePath *>(shape->geometry());
    QVERIFY(path);
    path->setPath(outline);
    path->setRect(QRectF(0, 0, 100, 100));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    mainStage()->appendSymbol(symbol);
    const auto points = [path] {
        QList<QPointF> all;
        for (int i = 0; i < path->controlPointCount(); ++i)
            all << path->controlPoint(i);
        return all;
    };
    const QList<QPointF> before = points();

    // Not one path selected: nothing.
    QVERIFY(!history().simplifyPath());
    designer().select(symbol, true);
    QCOMPARE(history().simplifyPath(), !anchors.isEmpty());
    if (anchors.isEmpty()) {
        QCOMPARE(stack()->count(), 0);
        QCOMPARE(points(), before);
        return;
    }
    QCOMPARE(stack()->count(), 1);
    QList<QPointF> left;
    for (int i = 0; i < path->controlPointCount(); i += 3)
        left << path->controlPoint(i);
    QCOMPARE(left, anchors);
    // Nothing more to leave out the second time.
    QVERIFY(!history().simplifyPath());
    const QList<QPointF> after = points();
    history().undo();
    QCOMPARE(points(), before);
    history().redo();
    QCOMPARE(points(), after);
}

void TestZHistoryShapes::replay_data()
{
    QTest::addColumn<QString>("group");
    for (const char *group : { "handles and lines", "control points of a path",
                               "style and conversions", "combine and split" })
        QTest::newRow(group) << QString::fromLatin1(group);
}

// Undo and redo of each group of operations bring the document back exactly.
void TestZHistoryShapes::replay()
{
    QFETCH(QString, group);
    ZHistory &h = history();
    ZDesigner &d = designer();
    QList<ZHistoryReplay::Edit> edits;

    if (group == QLatin1String("handles and lines")) {
        ZSymbol *line = placeLine(QPointF(0, 0), QPointF(100, 0));
        ZSymbol *box = placeShape(Lib::rectangleShapeGuid(), QRectF(200, 200, 80, 40));
        auto *shape = styleShapeOf(line);
        // The drag leaves the line level, where turning it back about its centre is exact.
        edits << [&h, shape] {
            for (int i = 1; i <= 5; ++i)
                h.modifyGeometryControlPoint(shape, 1, QPointF(100 + 10 * i, i % 5), i == 5);
        } << [&h, shape] {
            const QLineF line(shape->geometry()->controlPoint(0),
                              shape->geometry()->controlPoint(1));
            h.modifyShapeLineLengthAndAngle(shape, 70, 30, line.length(), line.angle(), 11);
        } << [&h, shape, box] { h.modifyShapeAnchor(shape, false, box, 4); };
    } else if (group == QLatin1String("control points of a path")) {
        auto *shape = qobject_cast<ZStyleShape *>(
            resource().createVisualByGuid(ZResource::defaltShapeGroup(), QVariant()));
        QVERIFY(shape);
        QPainterPath square;
        square.addRect(0, 0, 100, 100);
        auto *path = qobject_cast<ZShapePath *>(shape->geometry());
        path->setPath(square);
        path->setRect(QRectF(0, 0, 100, 100));
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(shape, true);
        mainStage()->appendSymbol(symbol);
        const int points = path->controlPointCount();
        edits << [&h, shape] { h.shapes().insertShapeControlPoint(shape, 3, 0, QPointF(50, 0)); }
              << [&h, shape] { h.modifyGeometryControlPointMerge(shape, 3, QPointF(50, -20), 4); }
              << [&h, shape] { h.shapes().removeShapeControlPoint(shape, 6); };
        QString failure;
        QVERIFY2(ZHistoryReplay::run(edits, &failure), qPrintable(failure));
        // The point went in, moved and stayed while the node after it went out.
        QCOMPARE(path->controlPointCount(), points);
        QCOMPARE(path->controlPoint(3), QPointF(50, -20));
        return;
    } else if (group == QLatin1String("style and conversions")) {
        ZSymbol *box = placeShape(Lib::rectangleShapeGuid(), QRectF(0, 0, 80, 40));
        edits << [&h, box] {
            ZShapeStyleTemplate style;
            style.setPen(QPen(QColor(Qt::blue), 4));
            style.setBrush(QBrush(Qt::yellow));
            h.modifyShapeStyle(styleShapeOf(box), &style);
        } << [&h, &d, box] {
            d.select(box, true);
            h.shapeToPath();
        };
    } else if (group == QLatin1String("combine and split")) {
        // Undo puts a split or combined source back last in the page's stored order, so each
        // edit works on the symbols that came last.
        ZSymbol *text = placeText(QStringLiteral("ab"));
        edits << [&h, &d, text] {
            d.setEditSymbol(text);
            h.uncomposeShape();
        } << [&h, &d] {
            QList<ZSymbol *> pieces;
            for (ZSymbol *symbol : pageShapes()) {
                if (qobject_cast<ZShapeText *>(geometryOf(symbol)))
                    pieces << symbol;
            }
            d.select(pieces, true);
            h.composeShape(1);
        };
    }
    QVERIFY(!edits.isEmpty());
    QString failure;
    QVERIFY2(ZHistoryReplay::run(edits, &failure), qPrintable(failure));
}

ZEKRA_TEST_MAIN(TestZHistoryShapes)
#include "tst_zhistoryshapes.moc"
