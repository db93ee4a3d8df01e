// Drawing with the shipped template library on the page view, input through the window: a
// template's creator is made the current tool as the tools column does it
// (Explorer.currentTool = Resource.queryTemplateCreator(guid)), the user's gesture draws one
// new shape symbol of the template, one undo step removes it and redo brings it back. Also the
// shared creators' cancelling: Escape or a right press drops an unfinished shape.
#include "ZPageViewFixture.h"
#include "ZTestPictures.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/CommonGeometry/ZShapePolygon.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPolygonF>
#include <QQuickView>
#include <QUndoStack>

#include <memory>

namespace {

const QString kRectangleGuid = QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF");
const QString kLineGuid = QStringLiteral("8323E3AF-9370-4267-9DC1-1AEF9AAF4762");
const QString kPolygonGuid = QStringLiteral("914A4E9F-ECB8-435F-90F6-B616A7439D01");

// How the points of a row are entered.
enum Gesture {
    // Press at the first point, move through the others, release at the last.
    Drag,
    // A click at each point but the last, a double click at the last.
    ClicksThenDoubleClick,
};

// Whether a geometry is of the class a template must make (some geometry classes have no
// meta-object of their own, so the test is a C++ cast).
using GeometryTest = bool (*)(ZGeometry *);

template <typename T> bool isGeometry(ZGeometry *geometry)
{
    return dynamic_cast<T *>(geometry) != nullptr;
}

ZSymbol *newSymbolIn(const QList<ZSymbol *> &after, const QList<ZSymbol *> &before)
{
    for (ZSymbol *symbol : after) {
        if (!before.contains(symbol))
            return symbol;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Gesture)
Q_DECLARE_METATYPE(GeometryTest)

class TestZLibraryDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString library = ZekraCoreFixture::shippedTemplateFolder();
        QVERIFY2(QFileInfo(library).isDir(), qPrintable(library));
        QVERIFY(m_fixture.startOnLibrary(library));
        m_view = m_fixture.explorer();
        m_window = m_fixture.window();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup() { m_fixture.tearDownPage(); }

    // Points are window points over empty parts of the stage (stage point p is window point
    // p + (100, 100)); inked are window points the new shape covers.
    void drawsOneUndoableShape_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<GeometryTest>("isItsGeometry");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QList<QPoint>>("inked");

        QTest::newRow("rectangle")
            << kRectangleGuid << &isGeometry<ZRectangle> << Drag
            << QList<QPoint>({ QPoint(560, 140), QPoint(640, 200), QPoint(700, 240) })
            << QList<QPoint>({ QPoint(630, 190), QPoint(565, 145), QPoint(695, 235) });
        QTest::newRow("line") << kLineGuid << &isGeometry<ZShapeLine> << Drag
                              << QList<QPoint>(
                                     { QPoint(560, 160), QPoint(620, 160), QPoint(720, 160) })
                              << QList<QPoint>({ QPoint(600, 160), QPoint(680, 160) });
        QTest::newRow("polygon")
            << kPolygonGuid << &isGeometry<ZShapePolygon> << ClicksThenDoubleClick
            << QList<QPoint>({ QPoint(560, 140), QPoint(760, 140), QPoint(660, 340) })
            << QList<QPoint>({ QPoint(660, 200), QPoint(620, 160), QPoint(700, 160) });
    }

    void drawsOneUndoableShape()
    {
        QFETCH(QString, guid);
        QFETCH(GeometryTest, isItsGeometry);
        QFETCH(Gesture, gesture);
        QFETCH(QList<QPoint>, points);
        QFETCH(QList<QPoint>, inked);

        const QList<ZSymbol *> before = m_fixture.symbols();
        const int steps = history().undoStack()->index();
        const QImage empty = m_fixture.grabWindow();
        QVERIFY(!empty.isNull());
        choose(guid);
        QPointer<ZCreator> creator = m_view->creator();
        QVERIFY(creator);
        QCOMPARE(creator->guidTemplate(), guid);

        enter(gesture, points);

        // One new symbol of the template, selected alone, with the selector back.
        const QList<ZSymbol *> after = m_fixture.symbols();
        QCOMPARE(after.size(), before.size() + 1);
        QPointer<ZSymbol> drawn = newSymbolIn(after, before);
        QVERIFY(drawn);
        QCOMPARE(m_view->currentTool(), &selector());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ drawn.data() }));
        QCOMPARE(history().undoStack()->index(), steps + 1);
        auto *shape = qobject_cast<ZStyleShape *>(drawn->visual());
        QVERIFY(shape);
        QCOMPARE(shape->guidTemplate(), guid);
        QVERIFY(shape->geometry());
        QVERIFY2(isItsGeometry(shape->geometry()), shape->geometry()->metaObject()->className());

        // The shape lies where the pointer went: its box is the box of the points.
        QPolygonF onStage;
        for (const QPoint &point : points)
            onStage << m_fixture.stage()->mapFromScene(point);
        const QRectF expected = onStage.boundingRect();
        const QRectF box = drawn->mapRectToItem(m_fixture.stage(), drawn->editorRectOnSelf());
        QVERIFY2(qAbs(box.left() - expected.left()) <= 2 && qAbs(box.top() - expected.top()) <= 2 &&
                     qAbs(box.right() - expected.right()) <= 2 &&
                     qAbs(box.bottom() - expected.bottom()) <= 2,
                 qPrintable(QStringLiteral("box (%1, %2, %3 x %4)")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));

        // Pixels of the shape alone, without the selection frame.
        designer().unselectAll();
        m_fixture.saveScreenshot(QStringLiteral("tst_zlibrarydrawing-") +
                                 QString::fromLatin1(QTest::currentDataTag()));
        const QImage drawnFrame = m_fixture.grabWindow();
        for (const QPoint &point : inked)
            QVERIFY2(ZTestPictures::changedNear(drawnFrame, empty, point, 1),
                     qPrintable(pointText(point)));

        history().undo();
        QCOMPARE(m_fixture.symbols().size(), before.size());
        QVERIFY(!m_fixture.symbols().contains(drawn.data()));
        const QImage undone = m_fixture.grabWindow();
        for (const QPoint &point : inked)
            QVERIFY2(!ZTestPictures::changedNear(undone, empty, point, 1),
                     qPrintable(pointText(point)));

        history().redo();
        QCOMPARE(m_fixture.symbols().size(), before.size() + 1);
        designer().unselectAll();
        const QImage redone = m_fixture.grabWindow();
        for (const QPoint &point : inked)
            QVERIFY2(ZTestPictures::changedNear(redone, empty, point, 1),
                     qPrintable(pointText(point)));
    }

    // Escape or a right press while a shape is being drawn drops it and keeps the creator for
    // a new attempt; the same with nothing being drawn returns to the selector.
    void cancelDropsTheUnfinishedShape_data()
    {
        QTest::addColumn<bool>("rightPress");
        QTest::newRow("escape") << false;
        QTest::newRow("right press") << true;
    }

    void cancelDropsTheUnfinishedShape()
    {
        QFETCH(bool, rightPress);
        const QList<ZSymbol *> before = m_fixture.symbols();
        const int steps = history().undoStack()->index();
        choose(kRectangleGuid);
        QPointer<ZCreator> creator = m_view->creator();
        QVERIFY(creator);

        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(560, 140));
        QTest::mouseMove(m_window, QPoint(640, 200));
        QTest::mouseMove(m_window, QPoint(700, 240));
        QVERIFY(creator->editable());
        cancel(rightPress, QPoint(700, 240));
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(700, 240));
        if (rightPress)
            QTest::mouseRelease(m_window, Qt::RightButton, Qt::NoModifier, QPoint(700, 240));

        QCOMPARE(m_view->currentTool(), creator.data());
        QCOMPARE(m_fixture.symbols(), before);
        QCOMPARE(history().undoStack()->index(), steps);

        // The creator draws again at once.
        enter(Drag, { QPoint(560, 140), QPoint(600, 170), QPoint(640, 200) });
        QCOMPARE(m_fixture.symbols().size(), before.size() + 1);
        QCOMPARE(history().undoStack()->index(), steps + 1);

        // With nothing being drawn, cancelling leaves the creator.
        choose(kRectangleGuid);
        QCOMPARE(m_view->currentTool(), creator.data());
        cancel(rightPress, QPoint(560, 400));
        if (rightPress)
            QTest::mouseRelease(m_window, Qt::RightButton, Qt::NoModifier, QPoint(560, 400));
        QCOMPARE(m_view->currentTool(), &selector());
        QCOMPARE(m_fixture.symbols().size(), before.size() + 1);
    }

private:
    void choose(const QString &guid) { QVERIFY(m_fixture.chooseCreator(guid)); }

    void enter(Gesture gesture, const QList<QPoint> &points)
    {
        if (gesture == Drag) {
            QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, points.first());
            for (const QPoint &point : points.mid(1))
                QTest::mouseMove(m_window, point);
            QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, points.last());
            return;
        }
        for (const QPoint &point : points.mid(0, points.size() - 1)) {
            QTest::mouseMove(m_window, point);
            QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, point);
        }
        QTest::mouseMove(m_window, points.last());
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, points.last());
    }

    void cancel(bool rightPress, const QPoint &at)
    {
        if (rightPress)
            QTest::mousePress(m_window, Qt::RightButton, Qt::NoModifier, at);
        else
            QTest::keyClick(m_window, Qt::Key_Escape);
    }

    static QString pointText(const QPoint &point)
    {
        return QStringLiteral("at (%1, %2)").arg(point.x()).arg(point.y());
    }

    ZPageViewFixture m_fixture;
    QPointer<ZExplorer> m_view;
    QQuickView *m_window = nullptr;
};

ZEKRA_TEST_MAIN(TestZLibraryDrawing)
#include "tst_zlibrarydrawing.moc"
