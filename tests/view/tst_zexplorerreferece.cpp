// The rulers, guides and grid over the page view in a shown window on the running core: the
// grid and ruler ticks by the pixels of window grabs, guide positions and snapping, guides
// made, moved, picked and deleted with the mouse through the window, and the "expRef" state
// written and read with the document.
#include "ZPageViewFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZTool.h"
#include "runtime/ZUIStyle.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZExplorerReferece.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QQuickView>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

using Line = ZExplorerReferece::Line;

const double kInf = std::numeric_limits<double>::infinity();

// A tool that takes every press and writes down what reaches it.
class RecordingTool : public ZTool
{
public:
    RecordingTool() : ZTool(QStringLiteral("RecordingTool"))
    {
        setAcceptedMouseButtons(Qt::AllButtons);
    }

    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// The largest difference of a colour channel between two pixels.
int difference(QRgb a, QRgb b)
{
    return std::max(
        { qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)) });
}

// Whether the two images differ anywhere in columns from..to (inclusive) of rows top..bottom.
bool columnsDiffer(const QImage &a, const QImage &b, int from, int to, int top, int bottom)
{
    for (int x = from; x <= to; ++x) {
        for (int y = top; y <= bottom; ++y) {
            if (difference(a.pixel(x, y), b.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

QString describe(const QList<Line> &lines)
{
    QStringList parts;
    for (const Line &line : lines)
        parts << QStringLiteral("%1%2").arg(line.ishorz ? "h" : "v").arg(line.value);
    return parts.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(QList<ZExplorerReferece::Line>)

class TestZExplorerReferece : public QObject
{
    Q_OBJECT

private:
    ZPageViewFixture m_fixture;

    ZExplorerReferece &rulers() { return *m_fixture.rulers(); }
    QQuickView *window() { return m_fixture.window(); }

    // The rulers as the user has them on: rulers and grid shown, with the selector current.
    bool showRulers()
    {
        rulers().setVisibleRuler(true);
        rulers().setVisibleGrid(true);
        return m_fixture.explorer()->currentTool() == &selector();
    }

    void drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(window(), to);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
    }

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }
    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        QVERIFY(m_fixture.rulers());
        QCOMPARE(explorerReferece(), m_fixture.rulers());
    }
    void cleanup() { m_fixture.tearDownPage(); }

    // --- Painting ---

    // The grid against the same view without it. Rows above the stage between two
    // horizontal grid lines show only the vertical ones: majors every 100 stage units from
    // zoom 0.2 (solid), minors every 20 only from zoom 0.5, nothing at 0.125.
    void grid_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("majors");
        QTest::addColumn<bool>("minors");
        QTest::newRow("zoom 0.125: none") << 0.125 << false << false;
        QTest::newRow("zoom 0.2: majors") << 0.2 << true << false;
        QTest::newRow("zoom 0.5: majors and minors") << 0.5 << true << true;
        QTest::newRow("zoom 1: majors and minors") << 1.0 << true << true;
    }

    void grid()
    {
        QFETCH(double, zoom);
        QFETCH(bool, majors);
        QFETCH(bool, minors);
        rulers().setVisibleRuler(false);
        // Stage point s shows at view point 100 + zoom * s.
        m_fixture.showPage(zoom, QPointF(100, 100));
        rulers().setVisibleGrid(false);
        const QImage without = m_fixture.grabWindow();
        rulers().setVisibleGrid(true);
        const QImage with = m_fixture.grabWindow();
        QVERIFY(!with.isNull() && !without.isNull());

        if (!majors) {
            QCOMPARE(with, without);
            return;
        }
        // Rows between the horizontal lines at stage y -20 (or -100) and 0.
        const int spacing = int(zoom * (minors ? 20 : 100));
        const int top = 100 - spacing + 2;
        const int bottom = 100 - 3;
        for (int k = 0; k <= 8; ++k) {
            const int x = int(100 + zoom * 100 * k);
            QVERIFY2(columnsDiffer(with, without, x - 1, x, top, bottom),
                     qPrintable(QStringLiteral("no major line at view x %1").arg(x)));
            const int minor = int(100 + zoom * (100 * k + 40));
            QCOMPARE(columnsDiffer(with, without, minor - 1, minor, top, bottom), minors);
            // Nothing between the lines.
            if (minors) {
                const int between = int(100 + zoom * (100 * k + 10));
                QVERIFY(!columnsDiffer(with, without, between - 1, between, top, bottom));
            }
        }
    }

    // Every multiple of 20 inside the view gets its line, also the last one before the right
    // edge when the view starts between two lines (stage x -15 here), and none twice.
    void gridReachesEdges()
    {
        rulers().setVisibleRuler(false);
        m_fixture.showPage(1, QPointF(15, 100));
        rulers().setVisibleGrid(false);
        const QImage without = m_fixture.grabWindow();
        rulers().setVisibleGrid(true);
        const QImage with = m_fixture.grabWindow();
        QVERIFY(!with.isNull() && !without.isNull());
        // Stage x 980 shows at view x 995; rows 82 to 97 lie between two horizontal lines.
        QVERIFY(columnsDiffer(with, without, 994, 995, 82, 97));
        QVERIFY(columnsDiffer(with, without, 14, 15, 82, 97));
        QVERIFY(!columnsDiffer(with, without, 0, 12, 82, 97));
    }

    void tickStep_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("measurement");
        QTest::addColumn<double>("step");
        QTest::newRow("pixels, zoom 1") << 1.0 << 0 << 20.0;
        QTest::newRow("pixels, zoom 10") << 10.0 << 0 << 1.0;
        QTest::newRow("pixels, zoom 8 (not above 8)") << 8.0 << 0 << 2.0;
        QTest::newRow("pixels, zoom 0.01") << 0.01 << 0 << 1000.0;
        QTest::newRow("pixels, zoom 0.016 (not above)") << 0.016 << 0 << 1000.0;
        QTest::newRow("centimetres, zoom 1") << 1.0 << 2 << 0.5;
        QTest::newRow("inches, zoom 0.125") << 0.125 << 1 << 2.0;
        QTest::newRow("millimetres, zoom 5") << 5.0 << 3 << 0.5;
        QTest::newRow("unknown unit counts as pixels") << 1.0 << 7 << 20.0;
    }

    void tickStep()
    {
        QFETCH(double, zoom);
        QFETCH(int, measurement);
        QFETCH(double, step);
        QCOMPARE(ZExplorerReferece::tickStep(zoom, measurement), step);
    }

    // At zoom 1 in pixels a tick every 20 stage pixels, long with a label every 200: the
    // long ticks reach up to y 9, the short ones only to y 14.
    void rulerTicks()
    {
        QVERIFY(showRulers());
        rulers().setVisibleGrid(false);
        uiStyle().setCurrentMeasurement(0);
        const QImage image = m_fixture.grabWindow();
        QVERIFY(!image.isNull());
        const QRgb light = qRgb(231, 231, 231);
        // Stage x 0 and 200 show at view x 100 and 300 (long ticks); their pen covers the
        // columns on both sides of the whole pixel; the labels start right of the tick.
        for (int x : { 99, 299 }) {
            QVERIFY2(difference(image.pixel(x, 11), light) > 5, qPrintable(QString::number(x)));
            QVERIFY(difference(image.pixel(x, 16), light) > 5);
        }
        // Stage x 20 and 180: short ticks.
        for (int x : { 119, 279 }) {
            QCOMPARE(difference(image.pixel(x, 11), light), 0);
            QVERIFY2(difference(image.pixel(x, 16), light) > 5, qPrintable(QString::number(x)));
        }
        // No tick between.
        QCOMPARE(difference(image.pixel(109, 16), light), 0);
        // The left ruler likewise: stage y 20 shows at view y 120, a short tick.
        QVERIFY(difference(image.pixel(16, 119), light) > 5);
        QCOMPARE(difference(image.pixel(11, 119), light), 0);
        QCOMPARE(difference(image.pixel(16, 109), light), 0);
    }

    // --- Guides ---

    void lineAt_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("horizontal") << true;
        QTest::newRow("vertical") << false;
    }

    // A guide at stage 100 at zoom 2 and page offset 50 lies at view 250: within 3 pixels it
    // is found, at 4 not.
    void lineAt()
    {
        QFETCH(bool, horizontal);
        rulers().setVisibleRuler(true);
        rulers().addLine(37, !horizontal);
        rulers().addLine(100, horizontal);
        m_fixture.showPage(2, QPointF(50, 50));
        const auto at = [&](int position) {
            return horizontal ? rulers().lineAt(600, position) : rulers().lineAt(position, 600);
        };
        const Line *found = at(253);
        QVERIFY(found);
        QCOMPARE(found->value, 100.0);
        QCOMPARE(found->ishorz, horizontal);
        QVERIFY(at(247));
        QVERIFY(!at(254));
        QVERIFY(!at(246));

        // The hover's pick: the split cursor across the guide, the other picked guide cleared.
        // The guide of the other orientation at view 124.
        QVERIFY(rulers().pickLine(horizontal ? 124.0 : 5.0, horizontal ? 5.0 : 124.0));
        QVERIFY(horizontal ? rulers().pickedVerticalLine() : rulers().pickedHorizontalLine());
        const double x = horizontal ? 600.5 : 251.7;
        const double y = horizontal ? 251.7 : 600.5;
        QVERIFY(rulers().pickLine(x, y));
        QCOMPARE(horizontal ? rulers().pickedHorizontalLine() : rulers().pickedVerticalLine(),
                 found);
        QCOMPARE(horizontal ? rulers().pickedVerticalLine() : rulers().pickedHorizontalLine(),
                 nullptr);
        QCOMPARE(m_fixture.explorer()->cursor().shape(),
                 horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
        // Locked or hidden rulers pick nothing and keep what is picked.
        rulers().setLockRuler(true);
        QVERIFY(!rulers().pickLine(x, y));
        rulers().setLockRuler(false);
        rulers().setVisibleRuler(false);
        QVERIFY(!rulers().pickLine(x, y));
        QCOMPARE(horizontal ? rulers().pickedHorizontalLine() : rulers().pickedVerticalLine(),
                 found);
    }

    void snapToLine_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<bool>("snapped");
        QTest::addColumn<double>("result");
        const QList<Line> guides { { 10, false }, { 13, false } };
        QTest::newRow("nearest within tolerance") << guides << true << 11.6 << 2.0 << true << 13.0;
        QTest::newRow("distance equal to tolerance")
            << guides << true << 11.6 << 1.4 << false << 11.6;
        QTest::newRow("rulers hidden") << guides << false << 13.0 << 2.0 << false << 13.0;
        QTest::newRow("equal distances: earlier guide")
            << QList<Line> { { 14, false }, { 10, false } } << true << 12.0 << 3.0 << true << 14.0;
        QTest::newRow("other orientation ignored")
            << QList<Line> { { 12, true } } << true << 12.0 << 3.0 << false << 12.0;
        QTest::newRow("no guides") << QList<Line>() << true << 12.0 << 3.0 << false << 12.0;
    }

    // Vertical guides snap x; the same cases with the orientations swapped snap y.
    void snapToLine()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(bool, visible);
        QFETCH(double, value);
        QFETCH(double, tolerance);
        QFETCH(bool, snapped);
        QFETCH(double, result);
        rulers().setVisibleRuler(visible);
        for (const Line &line : lines)
            rulers().addLine(line.value, line.ishorz);
        double x = value;
        QCOMPARE(rulers().snapToVerticalLine(&x, tolerance), snapped);
        QCOMPARE(x, result);

        rulers().reset();
        rulers().setVisibleRuler(visible);
        for (const Line &line : lines)
            rulers().addLine(line.value, !line.ishorz);
        double y = value;
        QCOMPARE(rulers().snapToHorizontalLine(&y, tolerance), snapped);
        QCOMPARE(y, result);
        // Locked rulers still snap.
        rulers().setLockRuler(true);
        y = value;
        QCOMPARE(rulers().snapToHorizontalLine(&y, tolerance), snapped);
    }

    // A press on a ruler makes a guide at the view edge and picks it; the drag brings it to
    // the pointer, and it stays where it is released.
    void createFromRuler_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("top ruler") << QPoint(400, 10) << true;
        QTest::newRow("left ruler") << QPoint(10, 400) << false;
    }

    void createFromRuler()
    {
        QFETCH(QPoint, press);
        QFETCH(bool, horizontal);
        QVERIFY(showRulers());
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, press);
        QCOMPARE(rulers().lines().size(), 1);
        const Line *picked =
            horizontal ? rulers().pickedHorizontalLine() : rulers().pickedVerticalLine();
        QVERIFY(picked);
        QCOMPARE(picked->ishorz, horizontal);
        // The view's top or left edge, in stage units.
        QCOMPARE(picked->value, -100.0);
        QCOMPARE(window()->mouseGrabberItem(), &rulers());

        QTest::mouseMove(window(), QPoint(350, 300));
        QCOMPARE(picked->value, horizontal ? 200.0 : 250.0);
        QTest::mouseMove(window(), QPoint(450, 420));
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(450, 420));
        QCOMPARE(rulers().lines().size(), 1);
        QCOMPARE(rulers().lines().first().value, horizontal ? 320.0 : 350.0);
        // The release ends the drag: the rulers let the mouse go, and the guide stays when the
        // pointer moves on. (The selector's hover may pick the guide under the pointer again
        // once the window delivers its next hover, so the picked state is not checked here.)
        QVERIFY(window()->mouseGrabberItem() != &rulers());
        QTest::mouseMove(window(), QPoint(300, 200));
        QCOMPARE(rulers().lines().first().value, horizontal ? 320.0 : 350.0);
    }

    // Dropping a guide on its ruler or beyond the top or left edge deletes it; on the other
    // ruler it stays.
    void dropDeletes_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QPoint>("drop");
        QTest::addColumn<QString>("left");
        QTest::newRow("horizontal on the top ruler") << true << QPoint(500, 12) << "v150";
        QTest::newRow("horizontal above the view") << true << QPoint(500, -5) << "v150";
        QTest::newRow("horizontal on the left ruler") << true << QPoint(8, 500) << "v150 h400";
        QTest::newRow("vertical on the left ruler") << false << QPoint(12, 500) << "h150";
        QTest::newRow("vertical left of the view") << false << QPoint(-5, 500) << "h150";
        QTest::newRow("vertical on the top ruler") << false << QPoint(500, 8) << "h150 v400";
    }

    void dropDeletes()
    {
        QFETCH(bool, horizontal);
        QFETCH(QPoint, drop);
        QFETCH(QString, left);
        QVERIFY(showRulers());
        // A guide of the other kind, and the dragged one at view 250, picked by the press.
        rulers().addLine(150, !horizontal);
        rulers().addLine(150, horizontal);
        drag(horizontal ? QPoint(300, 250) : QPoint(250, 300), drop);
        QCOMPARE(describe(rulers().lines()), left);
        QCOMPARE(window()->mouseGrabberItem(), nullptr);
    }

    // A click on a ruler makes a guide at the view edge and deletes it again.
    void clickOnRuler()
    {
        QVERIFY(showRulers());
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
        QVERIFY(rulers().lines().isEmpty());
    }

    // A press in the ruler corner makes and picks one guide of each kind (the corner shows
    // darker) and the drag moves both.
    void cornerCreatesBoth()
    {
        QVERIFY(showRulers());
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(rulers().lines().size(), 2);
        QVERIFY(rulers().pickedHorizontalLine() && rulers().pickedVerticalLine());
        QTest::mouseMove(window(), QPoint(300, 400));
        QCOMPARE(rulers().pickedHorizontalLine()->value, 300.0);
        QCOMPARE(rulers().pickedVerticalLine()->value, 200.0);
        const QImage image = m_fixture.grabWindow();
        QCOMPARE(QColor(image.pixel(4, 4)), QColor(201, 201, 201));
        // Both bands stay light: each shows darker only for its own kind alone.
        QCOMPARE(QColor(image.pixel(600, 4)), QColor(231, 231, 231));
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 400));
        QCOMPARE(describe(rulers().lines()), QStringLiteral("h300 v200"));
    }

    // A double click in the corner deletes every guide; elsewhere on a ruler it does not.
    void doubleClickCorner_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("left");
        QTest::newRow("corner") << QPoint(10, 10) << 0;
        QTest::newRow("top ruler") << QPoint(300, 10) << 3;
        QTest::newRow("left ruler") << QPoint(10, 300) << 3;
    }

    void doubleClickCorner()
    {
        QFETCH(QPoint, at);
        QFETCH(int, left);
        QVERIFY(showRulers());
        rulers().addLine(50, true);
        rulers().addLine(60, false);
        rulers().addLine(70, true);
        QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(rulers().lines().size(), left);
        QVERIFY(!rulers().pickedHorizontalLine() && !rulers().pickedVerticalLine());
    }

    // Presses on a ruler or a guide with another tool current or the rulers hidden are not
    // taken: they reach the tool below and no guide is made or moved.
    void pressesLeftToTheTool_data()
    {
        QTest::addColumn<bool>("otherTool");
        QTest::addColumn<bool>("visible");
        QTest::newRow("another tool current") << true << true;
        QTest::newRow("another tool, rulers hidden") << true << false;
        QTest::newRow("selector, rulers hidden") << false << false;
    }

    void pressesLeftToTheTool()
    {
        QFETCH(bool, otherTool);
        QFETCH(bool, visible);
        QVERIFY(showRulers());
        rulers().setVisibleRuler(visible);
        rulers().addLine(150, true);
        RecordingTool tool;
        if (otherTool)
            m_fixture.explorer()->setCurrentTool(&tool);
        for (const QPoint &press : { QPoint(400, 10), QPoint(10, 10), QPoint(300, 250) }) {
            QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, press);
            QVERIFY(window()->mouseGrabberItem() != &rulers());
            QTest::mouseMove(window(), QPoint(600, 650));
            QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 650));
        }
        QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(describe(rulers().lines()), QStringLiteral("h150"));
        if (otherTool)
            QVERIFY2(tool.presses >= 4, qPrintable(QString::number(tool.presses)));
        m_fixture.explorer()->setCurrentTool(nullptr);
    }

    // With the selector current, a press that meets neither a ruler nor a guide is not taken
    // by the rulers either.
    void pressBesideGuidesNotTaken()
    {
        QVERIFY(showRulers());
        rulers().addLine(150, true);
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 700));
        QVERIFY(window()->mouseGrabberItem() != &rulers());
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 700));
        QCOMPARE(describe(rulers().lines()), QStringLiteral("h150"));
    }

    // Locked rulers: guides can be made and deleted from the rulers, but not picked.
    void lockedRulers()
    {
        QVERIFY(showRulers());
        rulers().setLockRuler(true);
        rulers().addLine(150, true);
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
        QVERIFY(window()->mouseGrabberItem() != &rulers());
        QVERIFY(!rulers().pickedHorizontalLine());
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
        drag(QPoint(10, 400), QPoint(500, 400));
        QCOMPARE(describe(rulers().lines()), QStringLiteral("h150 v400"));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 10));
        QCOMPARE(describe(rulers().lines()), QStringLiteral("h150 v400"));
    }

    // --- "expRef" ---

    void saveWithoutGuides()
    {
        QJsonObject json;
        QVERIFY(rulers().serialize(json, false));
        const QJsonObject expected { { "lines", QJsonArray() },    { "visibleGrid", false },
                                     { "visibleRuler", false },    { "lockRuler", false },
                                     { "autoRefH", QJsonValue() }, { "autoRefV", QJsonValue() } };
        QCOMPARE(json, expected);
        // As a document file holds it: the hidden reference lines are null.
        QVERIFY(QJsonDocument(json).toJson(QJsonDocument::Compact).contains("\"autoRefH\":null"));
    }

    // What is written reads back the same, through the document and its file text.
    void roundTrip_data()
    {
        QTest::addColumn<double>("refH");
        QTest::addColumn<double>("refV");
        QTest::newRow("reference lines hidden") << kInf << kInf;
        QTest::newRow("reference lines shown") << 12.5 << -3.25;
        QTest::newRow("one shown") << 0.0 << kInf;
    }

    void roundTrip()
    {
        QFETCH(double, refH);
        QFETCH(double, refV);
        rulers().setVisibleRuler(true);
        rulers().setLockRuler(true);
        rulers().addLine(0.1, true);
        rulers().addLine(-7, false);
        rulers().addLine(1e6 / 3, true);
        rulers().setAutoRefH(refH);
        rulers().setAutoRefV(refV);
        QJsonObject index;
        QVERIFY(document().onSerialize(index, false));
        const QJsonObject written = index.value("expRef").toObject();
        const QByteArray text = QJsonDocument(index).toJson();

        document().close();
        QVERIFY(!rulers().visibleRuler() && rulers().lines().isEmpty());
        QVERIFY(std::isinf(rulers().autoRefH()) && std::isinf(rulers().autoRefV()));
        QJsonObject read = QJsonDocument::fromJson(text).object();
        QVERIFY(document().onSerialize(read, true));
        QCOMPARE(rulers().autoRefH(), refH);
        QCOMPARE(rulers().autoRefV(), refV);
        QCOMPARE(describe(rulers().lines()),
                 describe({ { 0.1, true }, { -7, false }, { 1e6 / 3, true } }));
        QVERIFY(rulers().visibleRuler() && !rulers().visibleGrid() && rulers().lockRuler());
        QJsonObject again;
        rulers().serialize(again, false);
        QCOMPARE(again, written);
    }

    // Reading takes each key only in its type, with the defaults of a missing key.
    void readDefaults_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ruler");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("lock");
        QTest::addColumn<double>("refH");
        QTest::addColumn<QString>("lines");
        QTest::newRow("empty object")
            << QByteArray("{}") << true << true << false << kInf << QString();
        QTest::newRow("hidden rulers, number reference")
            << QByteArray(R"({"visibleRuler":false,"visibleGrid":false,"lockRuler":true,
                                  "autoRefH":-4.5})")
            << false << false << true << -4.5 << QString();
        QTest::newRow("wrong types") << QByteArray(R"({"visibleRuler":0,"visibleGrid":"no",
                                                       "lockRuler":1,"autoRefH":"12","lines":{}})")
                                     << true << true << false << kInf << QString();
        QTest::newRow("null reference")
            << QByteArray(R"({"autoRefH":null})") << true << true << false << kInf << QString();
        QTest::newRow("non-object lines skipped")
            << QByteArray(R"({"lines":[1,"x",{"value":5,"ishorz":true},null,[],{},
                                           {"value":"7","ishorz":1}]})")
            << true << true << false << kInf << QStringLiteral("h5 v0 v0");
    }

    void readDefaults()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ruler);
        QFETCH(bool, grid);
        QFETCH(bool, lock);
        QFETCH(double, refH);
        QFETCH(QString, lines);
        // State that reading must replace.
        rulers().addLine(99, true);
        rulers().setAutoRefV(3);
        QJsonParseError error;
        QJsonObject json = QJsonDocument::fromJson(text, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(rulers().serialize(json, true));
        QCOMPARE(rulers().visibleRuler(), ruler);
        QCOMPARE(rulers().visibleGrid(), grid);
        QCOMPARE(rulers().lockRuler(), lock);
        QCOMPARE(rulers().autoRefH(), refH);
        QCOMPARE(rulers().autoRefV(), kInf);
        QCOMPARE(describe(rulers().lines()), lines);
    }

    // reset hides rulers and grid, drops guides, picks and reference lines, keeps the lock,
    // and signals each change once.
    void resetKeepsLock()
    {
        QVERIFY(showRulers());
        rulers().addLine(40, true);
        rulers().addLine(40, false);
        rulers().setAutoRefH(5);
        QVERIFY(rulers().pickLine(600, 140));
        rulers().setLockRuler(true);
        QSignalSpy ruler(&rulers(), &ZExplorerReferece::visibleRulerChanged);
        QSignalSpy grid(&rulers(), &ZExplorerReferece::visibleGridChanged);
        QSignalSpy lock(&rulers(), &ZExplorerReferece::lockRulerChanged);
        rulers().reset();
        QVERIFY(!rulers().visibleRuler() && !rulers().visibleGrid());
        QVERIFY(rulers().lockRuler());
        QVERIFY(rulers().lines().isEmpty());
        QVERIFY(!rulers().pickedHorizontalLine() && !rulers().pickedVerticalLine());
        QVERIFY(std::isinf(rulers().autoRefH()));
        QCOMPARE(ruler.count(), 1);
        QCOMPARE(grid.count(), 1);
        QCOMPARE(lock.count(), 0);
        rulers().reset();
        QCOMPARE(ruler.count(), 1);
    }

    // With nothing to draw the layer has no picture of its own (the scene would fill, upload
    // and blend one the size of the view with every frame) and the view looks as without the
    // layer; anything to draw brings the picture back, and hiding it again takes it away.
    void emptyLayerHasNoContents()
    {
        rulers().setVisibleRuler(false);
        rulers().setVisibleGrid(false);
        rulers().clearAutoReference(true);
        m_fixture.showPage(1.0, QPointF(100, 100));
        QVERIFY(!(rulers().flags() & QQuickItem::ItemHasContents));
        const QImage empty = m_fixture.grabWindow();
        rulers().setVisible(false);
        QCOMPARE(m_fixture.grabWindow(), empty);
        rulers().setVisible(true);

        rulers().setAutoRefH(20);
        QVERIFY(rulers().flags() & QQuickItem::ItemHasContents);
        QVERIFY(m_fixture.grabWindow() != empty);
        rulers().clearAutoReference(true);
        QVERIFY(!(rulers().flags() & QQuickItem::ItemHasContents));
        QCOMPARE(m_fixture.grabWindow(), empty);
    }

    // Reference lines: a changed value shows, NaN hides, clearing hides both.
    void referenceLines()
    {
        rulers().setAutoRefH(20);
        rulers().setAutoRefV(std::nan(""));
        QCOMPARE(rulers().autoRefH(), 20.0);
        QCOMPARE(rulers().autoRefV(), kInf);
        rulers().setAutoRefV(30);
        // Drawn whatever the rulers and grid: white under dashed black at stage y 20.
        const QImage shown = m_fixture.grabWindow();
        rulers().clearAutoReference(true);
        QVERIFY(std::isinf(rulers().autoRefH()) && std::isinf(rulers().autoRefV()));
        const QImage hidden = m_fixture.grabWindow();
        // Stage (30, 20) shows at view (130, 120).
        QVERIFY(columnsDiffer(shown, hidden, 590, 610, 119, 120));
        QVERIFY(columnsDiffer(shown, hidden, 129, 130, 640, 660));
        QVERIFY(!columnsDiffer(shown, hidden, 590, 610, 140, 160));
    }

    // The whole picture: grid, rulers, two guides (the horizontal one picked, with its value)
    // and reference lines.
    void screenshot()
    {
        QVERIFY(showRulers());
        m_fixture.showPage(1.0, QPointF(100, 100));
        // Guides off the grid lines: view y 350 (picked) and view x 410.
        rulers().addLine(250, true);
        rulers().addLine(310, false);
        QVERIFY(rulers().pickLine(700, 350));
        rulers().setAutoRefH(100);
        rulers().setAutoRefV(530);
        const QImage image = m_fixture.grabWindow();
        QVERIFY(!image.isNull());
        // Both guides tint the page towards cyan; the picked one is the darker.
        const QColor picked(image.pixel(850, 350));
        const QColor normal(image.pixel(410, 600));
        QVERIFY2(picked.red() + 8 < picked.green(), qPrintable(picked.name()));
        QVERIFY2(normal.red() + 8 < normal.green(), qPrintable(normal.name()));
        QVERIFY(picked.green() < normal.green());
        QVERIFY(!m_fixture.saveScreenshot(QStringLiteral("rulers-guides-grid")).isEmpty());
    }
};

ZEKRA_TEST_MAIN(TestZExplorerReferece)
#include "tst_zexplorerreferece.moc"
