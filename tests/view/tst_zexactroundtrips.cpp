// Undo and redo of turning, flipping, a line's length and angle and a resize by the corner handle
// give back exactly the numbers they replaced: on one symbol, on groups and inside nested groups,
// after any number of full undo and redo cycles.
#include "ZHistoryReplay.h"
#include "ZPageViewFixture.h"
#include "ZekraTestMain.h"

#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPointer>
#include <QUndoStack>

namespace {

using Transformer = ZTool::ZTransformer;

// Full undo and redo cycles of every row: the drift of a round trip computed back grew with
// each cycle, past any tolerance after about twenty.
constexpr int kCycles = 20;

enum Operation {
    RotateOne,
    RotateGroup,
    RotateInNestedGroups,
    RotationZ360,
    RotationZAttribute,
    MirrorOne,
    MirrorGroup,
    MirrorNested,
    LineLengthAndAngle,
    ResizeRotatedGroup,
    ResizeNestedGroup,
};

QMouseEvent mouseEvent(QEvent::Type type, const QPointF &at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::LeftButton;
    return QMouseEvent(type, at, at, at, button, buttons, Qt::NoModifier);
}

// Press on a handle of the first selected symbol, moves by the offsets, release: one gesture,
// driven as the selection tool drives the transformer.
bool dragHandle(Transformer &transformer, int handle, const QList<QPointF> &offsets)
{
    const QList<ZSymbol *> selection = designer().symbolSelection();
    if (selection.isEmpty())
        return false;
    const QPointF from = ZTool::handlePoint(selection.first(), handle, false);
    QMouseEvent press = mouseEvent(QEvent::MouseButtonPress, from);
    if (!transformer.press(&press, selection))
        return false;
    for (const QPointF &offset : offsets) {
        QMouseEvent move = mouseEvent(QEvent::MouseMove, from + offset);
        if (!transformer.move(&move, designer().symbolSelection()))
            return false;
    }
    return transformer.release();
}

// A straight line shape from p0 to p1 (symbol coordinates) with its symbol at origin.
ZSymbol *lineSymbol(ZPage *page, const QPointF &origin, const QPointF &p0, const QPointF &p1)
{
    auto *line = new ZShapeLine();
    line->setControlPoint(0, p0, 0, true);
    line->setControlPoint(1, p1, 0, true);
    auto *shape = new ZStyleShape(false);
    shape->setGeometry(line, true);
    shape->setPen(QPen(Qt::black, 2));
    shape->setBrush(QBrush(Qt::NoBrush));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setPosition(origin);
    symbol->setZ(page->topLayerZ());
    page->appendSymbol(symbol);
    return symbol;
}

} // namespace

class TestZExactRoundTrips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }
    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup()
    {
        m_transformer.reset();
        m_fixture.tearDownPage();
    }

    void roundTrips_data();
    void roundTrips();
    void mergedEdits_data();
    void mergedEdits();

private:
    // A group at rect on page (the stage when null) holding a rectangle turned by turn and a
    // second, upright one; the group itself turned by groupTurn.
    ZSymbol *turnedGroup(const QRectF &rect, double turn, double groupTurn, ZPage *page = nullptr)
    {
        ZSymbol *group = m_fixture.addGroup(rect, QString(), page);
        ZPage *inside = ZPageViewFixture::groupPage(group);
        ZSymbol *turned = m_fixture.addRectangle(QRectF(10, 10, 80, 40), QBrush(Qt::darkCyan),
                                                 QPen(Qt::black, 1), QString(), inside);
        turned->setRotationZ(turn);
        m_fixture.addRectangle(QRectF(60, 50, 50, 30), QBrush(Qt::yellow), QPen(Qt::NoPen),
                               QString(), inside);
        group->setRotationZ(groupTurn);
        return group;
    }

    // Two groups, one in the other, each turned, with the inner one turned inside the outer;
    // the inner group's page when inner is set, else the outer group.
    ZSymbol *nestedGroups(ZPage **innerPage)
    {
        ZSymbol *outer = m_fixture.addGroup(QRectF(420, 60, 300, 220));
        ZPage *outerPage = ZPageViewFixture::groupPage(outer);
        ZSymbol *inner = turnedGroup(QRectF(30, 20, 160, 120), 10, 25, outerPage);
        m_fixture.addRectangle(QRectF(200, 140, 60, 50), QBrush(Qt::magenta), QPen(Qt::NoPen),
                               QString(), outerPage);
        outer->setRotationZ(15);
        *innerPage = ZPageViewFixture::groupPage(inner);
        return inner;
    }

    ZPageViewFixture m_fixture;
    Transformer m_transformer;
};

void TestZExactRoundTrips::roundTrips_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("rotateSymbols on one symbol") << int(RotateOne);
    QTest::newRow("rotateSymbols on a group") << int(RotateGroup);
    QTest::newRow("rotateSymbols in nested groups") << int(RotateInNestedGroups);
    QTest::newRow("rotationZ to 360 and back") << int(RotationZ360);
    QTest::newRow("rotationZ through the attribute path") << int(RotationZAttribute);
    QTest::newRow("mirror both ways on one symbol") << int(MirrorOne);
    QTest::newRow("mirror both ways on a group") << int(MirrorGroup);
    QTest::newRow("mirror both ways in nested groups") << int(MirrorNested);
    QTest::newRow("line length and angle") << int(LineLengthAndAngle);
    QTest::newRow("corner resize of a group of a turned rectangle") << int(ResizeRotatedGroup);
    QTest::newRow("corner resize of nested groups") << int(ResizeNestedGroup);
}

// Every edit is one undo step; undoing all and redoing all, twenty times over, gives back the
// document recorded before and after each edit to the last digit.
void TestZExactRoundTrips::roundTrips()
{
    QFETCH(int, operation);
    ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
    QVERIFY(red);
    QList<ZHistoryReplay::Edit> edits;
    // Checked after the replay, which ends redone.
    std::function<void()> check;
    bool dragged = true;

    switch (Operation(operation)) {
    case RotateOne:
        designer().select(m_fixture.symbol(QStringLiteral("Blue")), true);
        edits << [] { history().rotateSymbols(47.7); } << [] { history().rotateSymbols(-71.9); };
        break;
    case RotateGroup:
        designer().select(turnedGroup(QRectF(420, 60, 160, 120), 20, 0), true);
        edits << [] { history().rotateSymbols(33.3); } << [] { history().rotateSymbols(90); };
        break;
    case RotateInNestedGroups: {
        ZPage *innerPage = nullptr;
        ZSymbol *inner = nestedGroups(&innerPage);
        QVERIFY(innerPage);
        // A symbol of the inner group, edited inside it; then the inner group itself inside
        // the outer one.
        designer().setDesignPage(innerPage);
        designer().select(innerPage->symbolChildren().first(), true);
        edits << [] { history().rotateSymbols(33.3); };
        edits << [inner] {
            designer().setDesignPage(inner->page());
            designer().select(inner, true);
            history().rotateSymbols(-47.1);
        };
        break;
    }
    case RotationZ360: {
        red->setRotationZ(0);
        edits << [red] { history().modifyItemAttribute(red, QStringLiteral("rotationZ"), 360.0); };
        edits << [red] { history().modifyItemAttribute(red, QStringLiteral("rotationZ"), 0.0); };
        edits << [red] { history().modifyItemAttribute(red, QStringLiteral("rotationZ"), 360.0); };
        check = [red] { QCOMPARE(red->rotationZ(), 360.0); };
        break;
    }
    case RotationZAttribute: {
        ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
        edits << [blue] {
            history().modifySymbolAttribute(blue, QStringLiteral("rotationZ"), 47.7);
        } << [blue] { history().modifySymbolAttribute(blue, QStringLiteral("rotationZ"), 360.0); };
        break;
    }
    case MirrorOne:
        red->setRotationZ(30);
        designer().select(red, true);
        edits << [] { history().mirror(QStringLiteral("LeftRight")); }
              << [] { history().mirror(QStringLiteral("UpDown")); };
        break;
    case MirrorGroup:
        designer().select(turnedGroup(QRectF(420, 60, 160, 120), 20, 35), true);
        edits << [] { history().mirror(QStringLiteral("LeftRight")); }
              << [] { history().mirror(QStringLiteral("UpDown")); };
        break;
    case MirrorNested: {
        ZPage *innerPage = nullptr;
        ZSymbol *inner = nestedGroups(&innerPage);
        designer().setDesignPage(inner->page());
        designer().select(inner, true);
        edits << [] { history().mirror(QStringLiteral("UpDown")); }
              << [] { history().mirror(QStringLiteral("LeftRight")); } << [this, inner] {
                     // The outer group, with the flipped one in it.
                     designer().setDesignPage(m_fixture.stage());
                     designer().select(inner->page()->symbolParent(), true);
                     history().mirror(QStringLiteral("LeftRight"));
                 };
        break;
    }
    case LineLengthAndAngle: {
        ZSymbol *line =
            lineSymbol(m_fixture.stage(), QPointF(60, 450), QPointF(0, 0), QPointF(10, 10));
        auto *shape = qobject_cast<ZShape *>(line->visual());
        QVERIFY(shape);
        const auto setLine = [shape](double length, double angle) {
            const QLineF before(shape->geometry()->controlPoint(0),
                                shape->geometry()->controlPoint(1));
            history().modifyShapeLineLengthAndAngle(shape, length, angle, before.length(),
                                                    before.angle(), kNoMergeId);
        };
        edits << [setLine] { setLine(100, 33.3); } << [setLine] { setLine(57.7, 200.1); };
        break;
    }
    case ResizeRotatedGroup: {
        // A group of one turned rectangle: scaled unevenly, the rectangle's box does not scale
        // by the group's factors, so the group's box scaled back is not the one it had.
        ZSymbol *group = m_fixture.addGroup(QRectF(300, 250, 267, 187));
        ZSymbol *turned = m_fixture.addRectangle(QRectF(40, 30, 180, 110), QBrush(Qt::darkCyan),
                                                 QPen(Qt::black, 1), QString(),
                                                 ZPageViewFixture::groupPage(group));
        turned->setRotationZ(23);
        designer().select(group, true);
        edits << [&] {
            dragged = dragged && dragHandle(m_transformer, 4, { QPointF(20, 5), QPointF(61, -27) });
        } << [&] { dragged = dragged && dragHandle(m_transformer, 0, { QPointF(-33, 14) }); };
        break;
    }
    case ResizeNestedGroup: {
        ZPage *innerPage = nullptr;
        ZSymbol *inner = nestedGroups(&innerPage);
        designer().select(inner->page()->symbolParent(), true);
        edits << [&] { dragged = dragged && dragHandle(m_transformer, 4, { QPointF(43, 17) }); }
              << [&, inner] {
                     designer().setDesignPage(inner->page());
                     designer().select(inner, true);
                     dragged = dragged && dragHandle(m_transformer, 2, { QPointF(-19, 23) });
                 };
        break;
    }
    }

    QString failure;
    QVERIFY2(ZHistoryReplay::run(edits, &failure, 0, kCycles), qPrintable(failure));
    QVERIFY(dragged);
    if (check)
        check();
}

void TestZExactRoundTrips::mergedEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("rotationZ slider") << QStringLiteral("rotationZ");
    QTest::newRow("rectangle of a group") << QStringLiteral("rect");
    QTest::newRow("line length and angle") << QStringLiteral("line");
}

// A continuous edit (one merge id) is one step: undo gives back the state from before its first
// change and redo the state after its last, to the last digit, through every cycle.
void TestZExactRoundTrips::mergedEdits()
{
    QFETCH(QString, edit);
    constexpr ZMergeId kId = 4711;
    const QList<double> steps { 11.3, 29.9, 47.7, 71.9, 360 };
    ZHistoryReplay::Edit drag;
    if (edit == QLatin1String("rotationZ")) {
        ZSymbol *group = turnedGroup(QRectF(420, 60, 160, 120), 20, 0);
        drag = [group, steps] {
            for (double angle : steps)
                history().modifySymbolAttributeMerge(group, QStringLiteral("rotationZ"), angle,
                                                     kId);
        };
    } else if (edit == QLatin1String("rect")) {
        ZSymbol *group = turnedGroup(QRectF(420, 60, 160, 120), 20, 35);
        const QRectF start = group->editorRectOnSelf();
        drag = [group, start, steps] {
            for (double step : steps)
                history().modifySymbolEditorRect(
                    group,
                    QRectF(start.topLeft(),
                           QSizeF(start.width() + step / 3, start.height() - step / 7)),
                    kId);
        };
    } else {
        ZSymbol *line =
            lineSymbol(m_fixture.stage(), QPointF(60, 450), QPointF(0, 0), QPointF(10, 10));
        auto *shape = qobject_cast<ZShape *>(line->visual());
        QVERIFY(shape);
        drag = [shape, steps] {
            const QLineF before(shape->geometry()->controlPoint(0),
                                shape->geometry()->controlPoint(1));
            for (double step : steps)
                history().modifyShapeLineLengthAndAngle(shape, 20 + step, step, before.length(),
                                                        before.angle(), kId);
        };
    }
    QString failure;
    QVERIFY2(ZHistoryReplay::run({ drag }, &failure, 0, kCycles), qPrintable(failure));
    QCOMPARE(history().undoStack()->count(), 1);
}

ZEKRA_TEST_MAIN(TestZExactRoundTrips)
#include "tst_zexactroundtrips.moc"
