// Marks of the shipped library drawn and reshaped through the window: a drag of any of a
// mark's points, small or far past the caps of its factors, is undone to exactly the mark it
// started from and redone to exactly the mark it made (compared as the symbol's JSON); a
// pincer's tips lie apart after drawing; a mark drawn with the tools column's creator has the
// same style as the one the library makes from its template (a dark outline).
#include "ZHistoryReplay.h"
#include "ZPageViewFixture.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMilitaryGeometry.h"
#include "MilitaryMark/ZMilitaryMarkBase.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ShapeEditor/ZShapeEditor.h"
#include "visuals/ZStyleShape.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QPointer>
#include <QQuickView>
#include <QUndoStack>

#include <memory>

namespace {

const QString kCurve = QStringLiteral("25D3E1C6-3889-4614-BB59-963B10AF35E7");
const QString kEvenWidth = QStringLiteral("BF527CB3-245D-4CC2-9248-925160F5108F");
const QString kPointedTail = QStringLiteral("C5A1CCE5-9AD3-4BCF-BE25-FFD20D854023");
const QString kSwallow = QStringLiteral("EDE549AD-EEFE-4F93-B99E-D9199D917280");
const QString kTwoFeet = QStringLiteral("A0674095-DB38-4762-847D-6D989E3A7E67");
const QString kTwoFeetClosed = QStringLiteral("39D8347E-0D6F-4A1C-9C67-8577E9A5C4DF");
const QString kAssembly = QStringLiteral("F6EF4FC3-3634-4BFD-9B1F-0A60C6B7F29A");
const QString kPincer = QStringLiteral("9D2512EC-4498-4C64-AC5D-C5140FAAC120");
const QString kMultiHead = QStringLiteral("AE2C89D1-9859-4222-A18B-6B02250F34B6");
const QString kMultiHeadClosed = QStringLiteral("B595E93C-6F84-4B0C-98E1-EB6F78DE7D9D");

// Window clicks right of the fixture's standard symbols.
const QList<QPoint> kAxis({ QPoint(480, 240), QPoint(620, 170), QPoint(820, 210) });
const QList<QPoint> kFeet({ QPoint(500, 150), QPoint(500, 270), QPoint(820, 210) });
const QList<QPoint> kPincerClicks({ QPoint(500, 160), QPoint(500, 260), QPoint(820, 280),
                                    QPoint(820, 140) });
const QList<QPoint> kTwoHeadClicks({ QPoint(500, 170), QPoint(650, 160), QPoint(820, 140),
                                     QPoint(500, 270), QPoint(650, 280), QPoint(820, 300) });

// A window point beside the stage.
const QPoint kAside(950, 60);

// The symbol as a document stores it.
QJsonObject jsonOf(ZSymbol *symbol)
{
    QJsonObject json;
    symbol->onSerialize(json, false);
    return json;
}

QString text(const QJsonObject &json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// A window point kept inside the page view.
QPoint inView(const QPoint &point)
{
    return QPoint(qBound(8, point.x(), 992), qBound(8, point.y(), 792));
}

QList<QPointF> innerPoints(ZGeometry *geometry)
{
    QList<QPointF> points;
    for (int i = 0; i < geometry->controlPointCount(); ++i) {
        if (geometry->controlPointType(i) == ZGeometry::ZP_INNER)
            points << geometry->controlPoint(i);
    }
    return points;
}

} // namespace

class TestZMarkHandleUndo : public QObject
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

    // Every point of every mark (its own points and its handles) dragged in the shape editor
    // along a path of window offsets from where it lies.
    void dragUndoesExactly_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QList<QPoint>>("clicks");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QList<QPoint>>("path");

        const struct
        {
            const char *name;
            QString guid;
            QList<QPoint> clicks;
            bool doubleClick;
        } marks[] = {
            { "curved arrow", kCurve, kAxis, true },
            { "even width", kEvenWidth, kAxis, true },
            { "pointed tail", kPointedTail, kAxis, true },
            { "swallow tail", kSwallow, kAxis, true },
            { "two feet", kTwoFeet, kFeet, true },
            { "two feet, notched", kTwoFeetClosed, kFeet, true },
            { "assembly area",
              kAssembly,
              { QPoint(520, 260), QPoint(780, 260), QPoint(650, 140) },
              false },
            { "pincer", kPincer, kPincerClicks, false },
            { "two heads", kMultiHead, kTwoHeadClicks, true },
            { "two heads, closed", kMultiHeadClosed, kTwoHeadClicks, true },
        };
        // A few pixels; far out to every side and back (a factor runs into its cap on the way
        // and the handle comes back near where it started); across the mark and beyond.
        const struct
        {
            const char *name;
            QList<QPoint> path;
        } drags[] = {
            { "inside", { QPoint(3, 2), QPoint(6, 4) } },
            { "past the caps",
              { QPoint(120, 0), QPoint(360, 60), QPoint(-300, 300), QPoint(-400, -200),
                QPoint(10, 8) } },
            { "across", { QPoint(-200, 40), QPoint(-420, 90) } },
        };
        for (const auto &mark : marks) {
            for (const auto &drag : drags) {
                QTest::addRow("%s, %s", mark.name, drag.name)
                    << mark.guid << mark.clicks << mark.doubleClick << drag.path;
            }
        }
    }

    void dragUndoesExactly()
    {
        QFETCH(QString, guid);
        QFETCH(QList<QPoint>, clicks);
        QFETCH(bool, doubleClick);
        QFETCH(QList<QPoint>, path);

        QVERIFY(m_fixture.chooseCreator(guid));
        enter(clicks, doubleClick);
        QPointer<ZSymbol> drawn = designer().symbolSelection().value(0);
        QVERIFY(drawn);
        QPointer<ZStyleShape> shape = qobject_cast<ZStyleShape *>(drawn->visual());
        QVERIFY(shape);
        auto *geometry = qobject_cast<ZMilitaryGeometry *>(shape->geometry());
        QVERIFY(geometry && geometry->mark());
        designer().enterEdit();
        QVERIFY(qobject_cast<ZShapeEditor *>(m_view->currentTool()));

        int changed = 0;
        const int count = geometry->controlPointCount();
        for (int index = 0; index < count; ++index) {
            QVERIFY(m_fixture.renderFrame());
            const QJsonObject before = jsonOf(drawn);
            const int steps = history().undoStack()->index();
            const QPoint from = ZPageViewFixture::toWindow(shape, geometry->controlPoint(index));
            QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
            QPoint at = from;
            for (const QPoint &offset : path) {
                at = inView(from + offset);
                QTest::mouseMove(m_window, at);
            }
            QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, at);
            const QJsonObject after = jsonOf(drawn);
            if (after == before) {
                QCOMPARE(history().undoStack()->index(), steps);
                continue;
            }
            ++changed;
            const QString where = QStringLiteral("point %1: ").arg(index);
            QCOMPARE(history().undoStack()->index(), steps + 1);
            QString failure;
            history().undo();
            QVERIFY2(ZHistoryReplay::same(before, jsonOf(drawn), where + QStringLiteral("undone"),
                                          0.0, &failure),
                     qPrintable(failure));
            history().redo();
            QVERIFY2(ZHistoryReplay::same(after, jsonOf(drawn), where + QStringLiteral("redone"),
                                          0.0, &failure),
                     qPrintable(failure));
            // The next point is dragged from the mark as drawn.
            history().undo();
            QVERIFY2(jsonOf(drawn) == before, qPrintable(where + text(jsonOf(drawn))));
        }
        // Most points took the drag (a handle lying on another point may not).
        QVERIFY2(changed * 2 > count,
                 qPrintable(QStringLiteral("%1 of %2").arg(changed).arg(count)));
    }

    // Whatever way a pincer is drawn, its two tips (its third and fourth points) lie apart, each
    // in front of its own half of the base, and so do its two head handles.
    void pincerTipsLieApart_data()
    {
        QTest::addColumn<QList<QPoint>>("clicks");
        QTest::addColumn<bool>("doubleClick");

        QTest::newRow("four points") << kPincerClicks << false;
        QTest::newRow("three points, pointing ahead")
            << QList<QPoint>({ QPoint(500, 160), QPoint(500, 260), QPoint(800, 210) }) << true;
        QTest::newRow("three points, base drawn upwards")
            << QList<QPoint>({ QPoint(500, 260), QPoint(500, 160), QPoint(800, 212) }) << true;
        QTest::newRow("three points, one tip")
            << QList<QPoint>({ QPoint(500, 160), QPoint(500, 260), QPoint(800, 300) }) << true;
        QTest::newRow("two points")
            << QList<QPoint>({ QPoint(600, 160), QPoint(600, 300) }) << true;
    }

    void pincerTipsLieApart()
    {
        QFETCH(QList<QPoint>, clicks);
        QFETCH(bool, doubleClick);

        QVERIFY(m_fixture.chooseCreator(kPincer));
        enter(clicks, doubleClick);
        ZSymbol *drawn = designer().symbolSelection().value(0);
        QVERIFY(drawn);
        auto *geometry = qobject_cast<ZMilitaryGeometry *>(
            qobject_cast<ZStyleShape *>(drawn->visual())->geometry());
        QVERIFY(geometry && geometry->mark());
        const QList<QPointF> inner = innerPoints(geometry);
        QCOMPARE(inner.size(), 4);
        const double base = QLineF(inner.at(0), inner.at(1)).length();
        const double tips = QLineF(inner.at(2), inner.at(3)).length();
        QVERIFY2(tips >= base / 2 - 1e-6,
                 qPrintable(QStringLiteral("tips %1 apart, base %2").arg(tips).arg(base)));
        const QPointF firstHandle = geometry->controlPoint(4);
        const QPointF secondHandle = geometry->controlPoint(5);
        QVERIFY2(QLineF(firstHandle, secondHandle).length() >= base / 4,
                 qPrintable(QStringLiteral("head handles %1 apart")
                                .arg(QLineF(firstHandle, secondHandle).length())));
        // Each head handle lies at its own tip: the tips nearest the two handles differ.
        const auto nearestTip = [&inner](const QPointF &handle) {
            return QLineF(handle, inner.at(2)).length() < QLineF(handle, inner.at(3)).length() ? 2
                                                                                               : 3;
        };
        QVERIFY(nearestTip(firstHandle) != nearestTip(secondHandle));
    }

    // A mark drawn with its creator is outlined and filled as the mark the library makes from
    // the same template (as the symbols of the marks' package are): a dark solid outline.
    void drawnMarkKeepsTheTemplateStyle_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QList<QPoint>>("clicks");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("curved arrow") << kCurve << kAxis << true;
        QTest::newRow("pincer") << kPincer << kPincerClicks << false;
        QTest::newRow("assembly area")
            << kAssembly << QList<QPoint>({ QPoint(520, 260), QPoint(780, 260), QPoint(650, 140) })
            << false;
    }

    void drawnMarkKeepsTheTemplateStyle()
    {
        QFETCH(QString, guid);
        QFETCH(QList<QPoint>, clicks);
        QFETCH(bool, doubleClick);

        QVERIFY(m_fixture.chooseCreator(guid));
        enter(clicks, doubleClick);
        ZSymbol *drawn = designer().symbolSelection().value(0);
        QVERIFY(drawn);
        auto *shape = qobject_cast<ZStyleShape *>(drawn->visual());
        QVERIFY(shape);
        std::unique_ptr<ZGrabObject> made(resource().createVisualByGuid(guid, QVariant()));
        auto *templateShape = qobject_cast<ZStyleShape *>(made.get());
        QVERIFY(templateShape);

        const QPen pen = shape->pen();
        QCOMPARE(pen.brush().style(), Qt::SolidPattern);
        QVERIFY2(pen.color().lightness() < 80, qPrintable(pen.color().name()));
        QVERIFY(pen.widthF() > 0);
        QCOMPARE(pen.brush().color(), templateShape->pen().brush().color());
        QCOMPARE(pen.widthF(), templateShape->pen().widthF());
        QCOMPARE(shape->brush().style(), templateShape->brush().style());
        QCOMPARE(shape->brush().color(), templateShape->brush().color());
    }

private:
    // A click at each point, the last one a double click when doubleClick is set.
    void enter(const QList<QPoint> &points, bool doubleClick)
    {
        for (int i = 0; i < points.size(); ++i) {
            QTest::mouseMove(m_window, points.at(i));
            if (doubleClick && i == points.size() - 1)
                QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, points.at(i));
            else
                QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, points.at(i));
        }
        QTest::mouseMove(m_window, kAside);
    }

    ZPageViewFixture m_fixture;
    QPointer<ZExplorer> m_view;
    QQuickView *m_window = nullptr;
};

ZEKRA_TEST_MAIN(TestZMarkHandleUndo)
#include "tst_zmarkhandleundo.moc"
