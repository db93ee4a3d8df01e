// The shared creators of the shipped library (systemLibrary/common), installed on the page view
// and driven through the window: the arguments each gesture emits through stepCreate() and
// completeCreate(), in design page coordinates, are the contract the templates' "onSetArgs"
// read.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQuickView>
#include <QSignalSpy>
#include <QUrl>

#include <memory>

namespace {

// One input through the window.
struct Input
{
    // Press, Move and Release each stand for one mouse event, so a drag is spelled out step by
    // step. Click, DoubleClick and RightClick are whole actions that send() begins with a move to
    // the point.
    enum Kind { Press, Move, Release, Click, DoubleClick, RightClick };
    Kind kind;
    // In window coordinates, unlike the expected results, which are in stage coordinates.
    QPoint at;
};

using ZTestCompare::near;

// The shipped library's template folder: library/Template of the source tree.
// Whether actual holds expected: points and rectangles compared fuzzily, lists element by
// element, and of a map only the keys expected names.
bool holds(const QVariant &actual, const QVariant &expected, QString &why)
{
    // The type of the expected value picks the rule, so a row chooses how it is compared by the
    // type it writes down.
    switch (static_cast<int>(expected.type())) {
    case QVariant::PointF: {
        const QPointF a = actual.toPointF();
        const QPointF e = expected.toPointF();
        // The conversion is checked as well because toPointF() gives (0, 0) for a value that is no
        // point, which would otherwise match an expected origin.
        if (actual.canConvert<QPointF>() && near(a, e, 1e-6))
            return true;
        why = QStringLiteral("point (%1, %2), expected (%3, %4)")
                  .arg(a.x())
                  .arg(a.y())
                  .arg(e.x())
                  .arg(e.y());
        return false;
    }
    case QVariant::RectF: {
        const QRectF a = actual.toRectF();
        const QRectF e = expected.toRectF();
        // As with points, a value that cannot convert would turn into an empty rectangle at the
        // origin, so the conversion has to be checked too.
        if (actual.canConvert<QRectF>() && near(a, e, 1e-6))
            return true;
        why = QStringLiteral("rect (%1, %2, %3 x %4), expected (%5, %6, %7 x %8)")
                  .arg(a.x())
                  .arg(a.y())
                  .arg(a.width())
                  .arg(a.height())
                  .arg(e.x())
                  .arg(e.y())
                  .arg(e.width())
                  .arg(e.height());
        return false;
    }
    case QVariant::List: {
        const QVariantList a = actual.toList();
        const QVariantList e = expected.toList();
        // The sizes must agree before the loop, which reads both lists by the same index.
        if (a.size() != e.size()) {
            why = QStringLiteral("%1 elements, expected %2").arg(a.size()).arg(e.size());
            return false;
        }
        for (int i = 0; i < e.size(); ++i) {
            if (!holds(a.at(i), e.at(i), why)) {
                // Each level puts its own place in front of the reason on the way out, so a nested
                // failure reads as a path, such as "points": [1] point (600, 50), expected (660,
                // 40).
                why = QStringLiteral("[%1] ").arg(i) + why;
                return false;
            }
        }
        return true;
    }
    case QVariant::Map: {
        const QVariantMap a = actual.toMap();
        const QVariantMap e = expected.toMap();
        // Walking the expected keys leaves extra keys of the actual map unchecked. An empty
        // expected map would therefore match anything, which is why the tests handle "no
        // completion" before they call this.
        for (auto it = e.cbegin(); it != e.cend(); ++it) {
            // A missing key gets its own message here; value() would return an invalid QVariant
            // and the reason would be about the value instead.
            if (!a.contains(it.key())) {
                why = QStringLiteral("no \"%1\"").arg(it.key());
                return false;
            }
            if (!holds(a.value(it.key()), it.value(), why)) {
                why = QStringLiteral("\"%1\": ").arg(it.key()) + why;
                return false;
            }
        }
        return true;
    }
    default:
        // Flags and urls end up here and are compared by QVariant's own equality, with no
        // tolerance.
        if (actual == expected)
            return true;
        why = QStringLiteral("%1, expected %2").arg(actual.toString(), expected.toString());
        return false;
    }
}

// Wraps each point in a QVariant, the form in which holds() compares lists: first the length, then
// each element as a point.
QVariantList points(const QList<QPointF> &list)
{
    QVariantList result;
    for (const QPointF &point : list)
        result << QVariant(point);
    return result;
}

// A Bezier node as the creator emits it: [anchor, incoming handle, outgoing handle].
QVariant node(const QPointF &anchor, const QPointF &in, const QPointF &out)
{
    // The three points travel as one QVariant, so in a list of nodes holds() descends twice: into
    // the node, then into its anchor and handles.
    return QVariantList({ QVariant(anchor), QVariant(in), QVariant(out) });
}

} // namespace

// QTest::addColumn() and QFETCH pass the input lists through the meta type system, which needs
// this declaration. It specialises a Qt template and so has to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(QList<Input>)

class TestZLibraryCreators : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The view, the window and the import path stored here are used by
    // install() and send(), so nothing can be driven until this has succeeded.
    void initTestCase()
    {
        const QString library = ZekraCoreFixture::shippedTemplateFolder();
        // Checked before the start so that a wrong library location fails with its path in the
        // message.
        QVERIFY2(QFileInfo(library).isDir(), qPrintable(library));
        QVERIFY(m_fixture.startOnLibrary(library));
        m_view = m_fixture.explorer();
        m_window = m_fixture.window();
        // The folder is that of the running core, not the source path above. The two parts are
        // joined without a separator, so templateFolder() has to end in a slash for the import to
        // resolve.
        m_common = QUrl::fromLocalFile(m_fixture.core().templateFolder() +
                                       QStringLiteral("systemLibrary/common"))
                       .toString();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    // Qt Test calls this before each data row, so no row draws on the page of the one before; if
    // it fails, the row is not run.
    void init() { QVERIFY(m_fixture.setUpPage()); }

    void cleanup()
    {
        // Several rows end with the creator still the view's current tool, so the page is taken
        // down first and the creator is destroyed after it.
        m_fixture.tearDownPage();
        m_creator.reset();
    }

    // Window point p is stage (design page) point p - (100, 100).
    void gestureArguments_data()
    {
        // The QML text of one object, which install() compiles after adding the imports.
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QList<Input>>("inputs");
        // Whether stepCreate() ran before the completion (or at all, without completion).
        QTest::addColumn<bool>("stepped");
        // The keys the completion must hold; empty: no completion.
        QTest::addColumn<QVariantMap>("completion");
        // Whether the creator is still the current tool afterwards.
        QTest::addColumn<bool>("stays");
        // The page view's zoom; at 2 the stage's top left shows at window point (100, 100)
        // and stage point p at window point 2p + (100, 100).
        QTest::addColumn<double>("zoom");

        // The press at (560, 140) is stage point (460, 40) and the release at (700, 240) is (600,
        // 140), hence 140 x 100. The move in between gives the step; its point (500, 70) must not
        // show up in the completion.
        QTest::newRow("rectangle") << "RectCreator { }"
                                   << QList<Input>({ { Input::Press, { 560, 140 } },
                                                     { Input::Move, { 600, 170 } },
                                                     { Input::Release, { 700, 240 } } })
                                   << true
                                   << QVariantMap({ { "rect", QRectF(460, 40, 140, 100) },
                                                    { "start", QPointF(460, 40) },
                                                    { "end", QPointF(600, 140) },
                                                    { "complete", true } })
                                   << false << 1.0;
        // At zoom 2 the press (300, 200) is ((300 - 100) / 2, (200 - 100) / 2) = (100, 50) and the
        // release (500, 400) is (200, 150), so 200 window pixels make 100 stage units.
        QTest::newRow("rectangle at zoom 2")
            << "RectCreator { }"
            << QList<Input>({ { Input::Press, { 300, 200 } },
                              { Input::Move, { 400, 300 } },
                              { Input::Release, { 500, 400 } } })
            << true << QVariantMap({ { "rect", QRectF(100, 50, 100, 100) } }) << false << 2.0;
        // The same corners in the opposite direction: the rectangle comes out with positive width
        // and height, while start and end keep the order of the drag.
        QTest::newRow("rectangle dragged up and left")
            << "RectCreator { }"
            << QList<Input>({ { Input::Press, { 700, 240 } },
                              { Input::Move, { 600, 170 } },
                              { Input::Release, { 560, 140 } } })
            << true
            << QVariantMap({ { "rect", QRectF(460, 40, 140, 100) },
                             { "start", QPointF(600, 140) },
                             { "end", QPointF(460, 40) } })
            << false << 1.0;
        // A click without a drag neither steps nor completes, and the creator stays current even
        // though it does not repeat.
        QTest::newRow("rectangle click draws nothing")
            << "RectCreator { }" << QList<Input>({ { Input::Click, { 560, 140 } } }) << false
            << QVariantMap() << true << 1.0;
        // With repeat the completion says so under "repeatTool" and the creator stays the current
        // tool. The geometry is left to the first row.
        QTest::newRow("rectangle repeated")
            << "RectCreator { repeat: true }"
            << QList<Input>({ { Input::Press, { 560, 140 } },
                              { Input::Move, { 600, 170 } },
                              { Input::Release, { 700, 240 } } })
            << true << QVariantMap({ { "repeatTool", true } }) << true << 1.0;
        // The two ends are reported twice, by name and as a list, and both forms have to agree.
        QTest::newRow("two points")
            << "TwoPointCreator { }"
            << QList<Input>({ { Input::Press, { 560, 160 } },
                              { Input::Move, { 620, 200 } },
                              { Input::Release, { 720, 260 } } })
            << true
            << QVariantMap({ { "start", QPointF(460, 60) },
                             { "end", QPointF(620, 160) },
                             { "points", points({ { 460, 60 }, { 620, 160 } }) } })
            << false << 1.0;
        // The move to (700, 150) adds no point. The double click adds its own point once and
        // completes, so two clicks and a double click give exactly three points.
        QTest::newRow("polyline")
            << "PolylineCreator { }"
            << QList<Input>({ { Input::Click, { 560, 140 } },
                              { Input::Move, { 700, 150 } },
                              { Input::Click, { 760, 140 } },
                              { Input::DoubleClick, { 660, 340 } } })
            << true
            << QVariantMap({ { "points", points({ { 460, 40 }, { 660, 40 }, { 560, 240 } }) },
                             { "complete", true } })
            << false << 1.0;
        // A click and a double click supply two points where three are required, so steps are seen
        // but no completion, and the tool stays.
        QTest::newRow("polyline too short")
            << "PolylineCreator { minimumPoints: 3 }"
            << QList<Input>(
                   { { Input::Click, { 560, 140 } }, { Input::DoubleClick, { 760, 140 } } })
            << true << QVariantMap() << true << 1.0;
        // Dragging from the second anchor pulls out its handles. The release at window (690, 250)
        // is stage (590, 150), the outgoing handle; the incoming one is its mirror through (560,
        // 140): 2 * 560 - 590 = 530 and 2 * 140 - 150 = 130. Nodes that were only clicked have
        // both handles on the anchor.
        QTest::newRow("bezier")
            << "BezierCreator { }"
            << QList<Input>({ { Input::Click, { 560, 140 } },
                              { Input::Press, { 660, 240 } },
                              { Input::Move, { 680, 240 } },
                              { Input::Move, { 690, 250 } },
                              { Input::Release, { 690, 250 } },
                              { Input::DoubleClick, { 760, 140 } } })
            << true
            << QVariantMap({ { "nodes",
                               QVariantList({ node({ 460, 40 }, { 460, 40 }, { 460, 40 }),
                                              node({ 560, 140 }, { 530, 130 }, { 590, 150 }),
                                              node({ 660, 40 }, { 660, 40 }, { 660, 40 }) }) },
                             { "points", points({ { 460, 40 }, { 560, 140 }, { 660, 40 } }) },
                             { "complete", true } })
            << false << 1.0;
        // The third click completes the figure by itself, with no double click, and the move after
        // the first click adds no point.
        QTest::newRow("three points")
            << "ThreePointCreator { }"
            << QList<Input>({ { Input::Click, { 560, 240 } },
                              { Input::Move, { 600, 200 } },
                              { Input::Click, { 660, 140 } },
                              { Input::Click, { 760, 240 } } })
            << true
            << QVariantMap({ { "points", points({ { 460, 140 }, { 560, 40 }, { 660, 140 } }) },
                             { "complete", true } })
            << false << 1.0;
    }

    void gestureArguments()
    {
        QFETCH(QString, creator);
        QFETCH(QList<Input>, inputs);
        QFETCH(bool, stepped);
        QFETCH(QVariantMap, completion);
        QFETCH(bool, stays);
        QFETCH(double, zoom);

        // Done before the creator is installed, so the whole gesture runs at one zoom.
        if (zoom != 1)
            m_fixture.showPage(zoom, QPointF(100, 100));
        install(creator);
        QVERIFY(m_creator);
        // Both spies have to be connected before the first input, since they record only what is
        // emitted afterwards. Being local, they are gone before cleanup() destroys the creator.
        QSignalSpy steps(m_creator.get(), &ZCreator::stepCreate);
        QSignalSpy completions(m_creator.get(), &ZCreator::completeCreate);

        for (const Input &input : inputs)
            send(input);

        // Only whether steps came is compared, not how many, so a creator may emit more than one
        // per move.
        QCOMPARE(steps.isEmpty(), !stepped);
        // This flag tells a step from a completion, which carries the same key as true.
        for (const QList<QVariant> &step : steps)
            QCOMPARE(step.first().toMap().value(QStringLiteral("complete")), QVariant(false));
        // The count comes first: a mismatch ends the test here, so first() below is never called
        // on an empty list.
        QCOMPARE(completions.size(), completion.isEmpty() ? 0 : 1);
        if (!completion.isEmpty()) {
            QString why;
            // The outer first() is the emission, the inner one its single checked argument, the
            // map.
            QVERIFY2(holds(completions.first().first(), completion, why), qPrintable(why));
        }
        QCOMPARE(m_view->currentTool() == m_creator.get(), stays);
    }

    // A creation that ends with a press or a double click (or is cancelled by one) leaves the
    // creator ready: its next use, installed again as the tools column does or kept by
    // repeat, gets every press of its gesture.
    void nextUseGetsEveryPress_data()
    {
        // Each row plays two gestures on one creator object, so state left behind by the first
        // shows up in the second.
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QList<Input>>("first");
        QTest::addColumn<QList<Input>>("second");
        // The keys the second use's completion must hold; empty: it completes nothing.
        QTest::addColumn<QVariantMap>("completion");
        // Whether the creator is still the current tool after the second use.
        QTest::addColumn<bool>("stays");

        // In stage coordinates (460, 40), (660, 40) and (560, 240). Should the second use lose its
        // first press, (460, 40) would be missing from the completion.
        const QList<Input> polyline({ { Input::Click, { 560, 140 } },
                                      { Input::Click, { 760, 140 } },
                                      { Input::DoubleClick, { 660, 340 } } });
        const QVariantMap polylineDone(
            { { "points", points({ { 460, 40 }, { 660, 40 }, { 560, 240 } }) } });
        // Plain clicks without dragging, so the row compares just the anchors.
        const QList<Input> bezier({ { Input::Click, { 560, 140 } },
                                    { Input::Click, { 660, 240 } },
                                    { Input::DoubleClick, { 760, 140 } } });
        // This gesture ends on a press rather than a double click, the other way in which a
        // creation can finish.
        const QList<Input> threePoints({ { Input::Click, { 560, 240 } },
                                         { Input::Click, { 660, 140 } },
                                         { Input::Click, { 760, 240 } } });
        const QVariantMap threePointsDone(
            { { "points", points({ { 460, 140 }, { 560, 40 }, { 660, 140 } }) } });

        QTest::newRow("polyline") << "PolylineCreator { }" << polyline << polyline << polylineDone
                                  << false;
        // Here the creator is never installed again; it goes straight from one completion to the
        // next figure.
        QTest::newRow("polyline repeated")
            << "PolylineCreator { repeat: true }" << polyline << polyline << polylineDone << true;
        QTest::newRow("bezier")
            << "BezierCreator { }" << bezier << bezier
            << QVariantMap({ { "points", points({ { 460, 40 }, { 560, 140 }, { 660, 40 } }) } })
            << false;
        QTest::newRow("three points")
            << "ThreePointCreator { }" << threePoints << threePoints << threePointsDone << false;
        QTest::newRow("three points repeated")
            << "ThreePointCreator { repeat: true }" << threePoints << threePoints << threePointsDone
            << true;
        // A double click too early drops the figure and keeps the creator.
        QTest::newRow("polyline too short, then drawn")
            << "PolylineCreator { minimumPoints: 3 }"
            << QList<Input>(
                   { { Input::Click, { 560, 140 } }, { Input::DoubleClick, { 760, 140 } } })
            << polyline << polylineDone << false;
        // A right click with nothing drawn returns to the selector, each time.
        QTest::newRow("right click, twice")
            << "PolylineCreator { }" << QList<Input>({ { Input::RightClick, { 560, 140 } } })
            << QList<Input>({ { Input::RightClick, { 560, 140 } } }) << QVariantMap() << false;
    }

    void nextUseGetsEveryPress()
    {
        QFETCH(QString, creator);
        QFETCH(QList<Input>, first);
        QFETCH(QList<Input>, second);
        QFETCH(QVariantMap, completion);
        QFETCH(bool, stays);

        install(creator);
        QVERIFY(m_creator);
        // One spy covers both uses, so the second is judged by how far the count grows.
        QSignalSpy completions(m_creator.get(), &ZCreator::completeCreate);
        for (const Input &input : first)
            send(input);
        const int firstCompletions = completions.size();
        // Mirrors picking the tool again. A creator that is still current, through repeat or after
        // a dropped figure, is left untouched, so the second gesture meets it just as the first
        // left it.
        if (m_view->currentTool() != m_creator.get())
            m_view->setCurrentTool(m_creator.get());

        for (const Input &input : second)
            send(input);

        // For a polyline completed in both uses the count goes from 1 to 2; for the figure that
        // was too short at first it goes from 0 to 1.
        QCOMPARE(completions.size(), firstCompletions + (completion.isEmpty() ? 0 : 1));
        if (!completion.isEmpty()) {
            QString why;
            // last() is the emission of the second use; the first one's may still be ahead of it
            // in the spy.
            QVERIFY2(holds(completions.last().first(), completion, why), qPrintable(why));
        }
        QCOMPARE(m_view->currentTool() == m_creator.get(), stays);
    }

    // The file creator places the picked file where the user clicked; its arguments are those
    // of an image symbol.
    void filePlacesThePickedFile()
    {
        install(QStringLiteral("FileCreator { }"));
        QVERIFY(m_creator);
        QSignalSpy completions(m_creator.get(), &ZCreator::completeCreate);
        // The test creates no such file: the url itself is what gets compared.
        const QUrl picture = QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("a.png")));
        // The function belongs to the QML object and is reached by name, with its argument passed
        // as a QVariant. A missing function makes invokeMethod() return false and fails the test.
        QVERIFY(QMetaObject::invokeMethod(m_creator.get(), "place",
                                          Q_ARG(QVariant, QVariant(picture))));
        QCOMPARE(completions.size(), 1);
        QString why;
        // The flags and the url go through the plain comparison in holds(); "pos" is expected as
        // the boolean false, not as a point.
        QVERIFY2(holds(completions.first().first(),
                       QVariantMap({ { "url", picture },
                                     { "openDocument", false },
                                     { "canScale", true },
                                     { "pos", false },
                                     { "complete", true } }),
                       why),
                 qPrintable(why));
        // Nothing picked: nothing placed.
        QVERIFY(
            QMetaObject::invokeMethod(m_creator.get(), "place", Q_ARG(QVariant, QVariant(QUrl()))));
        // Still the one completion from above, as the spy keeps counting over both calls.
        QCOMPARE(completions.size(), 1);
    }

private:
    // Compiles the creator text and makes the result the view's current tool. When that yields no
    // ZCreator, m_creator is left null and the tool unchanged, so callers check m_creator before
    // they send input.
    void install(const QString &creator)
    {
        // The imports need lines of their own; the second makes the creators in the common folder
        // known by their type names.
        const QByteArray source =
            "import Zekra 1.0\nimport \"" + m_common.toUtf8() + "\"\n" + creator.toUtf8() + "\n";
        // reset() destroys any creator held before and takes ownership of the new one.
        m_creator.reset(qobject_cast<ZCreator *>(m_fixture.core().createQml(source)));
        if (m_creator)
            m_view->setCurrentTool(m_creator.get());
    }

    // Plays one input as mouse events on the window, so that they reach the creator by way of the
    // view, not by a direct call.
    void send(const Input &input)
    {
        switch (input.kind) {
        case Input::Press:
            QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, input.at);
            break;
        case Input::Move:
            QTest::mouseMove(m_window, input.at);
            break;
        case Input::Release:
            QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, input.at);
            break;
        case Input::Click:
            // The pointer is first brought to the point with no button pressed, as a real mouse
            // would arrive there. A Press input skips this and begins directly with the button.
            QTest::mouseMove(m_window, input.at);
            QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, input.at);
            break;
        case Input::DoubleClick:
            QTest::mouseMove(m_window, input.at);
            QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, input.at);
            break;
        case Input::RightClick:
            QTest::mouseMove(m_window, input.at);
            QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, input.at);
            break;
        }
    }

    // Declared before m_creator and therefore destroyed after it, so the creator does not outlive
    // the core it was created in.
    ZPageViewFixture m_fixture;
    // A guarded pointer to the fixture's view, which turns null when the view is destroyed.
    QPointer<ZExplorer> m_view;
    // Borrowed from the fixture in initTestCase() and not deleted here.
    QQuickView *m_window = nullptr;
    // A url string rather than a path, since it is pasted into the QML import.
    QString m_common;
    // Owned by the test: filled by install() and emptied by cleanup(), so no creator carries over
    // into the next row.
    std::unique_ptr<ZCreator> m_creator;
};

ZEKRA_TEST_MAIN(TestZLibraryCreators)
#include "tst_zlibrarycreators.moc"
