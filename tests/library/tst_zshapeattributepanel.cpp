// The attribute panel of the shipped shape templates (systemLibrary/common/
// ShapeAttributeEditor.qml) on the real core and page view, driven by the mouse: a colour
// picked in its fill bubble shows on the panel and the page at once and is one undo step, a
// drag in the colour field is one step as well, a change made after an undo is recorded
// against the undone state, and the kinds, the pen width and the arrow heads of open lines
// change the shape as one step each. A picture of the panel with the fill bubble open is saved
// (in ZEKRA_SCREENSHOT_DIR, else the working folder).
#include "ZPageViewFixture.h"
#include "ZQuickItems.h"
#include "ZTestCompare.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZPopup.h"
#include "visuals/ShapeAttributeEditor/ZShapeAttributeEditor.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QScopedPointer>
#include <QUndoStack>

namespace {

const QString kRectangle = QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF");
const QString kLine = QStringLiteral("8323E3AF-9370-4267-9DC1-1AEF9AAF4762");

using ZTestCompare::nearRgb;

} // namespace

class TestZShapeAttributePanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pickedFillShowsAtOnceAndIsOneUndoStep();
    void fieldDragIsOneUndoStep();
    void changeAfterUndoIsRecordedAgainstUndoneState();
    void kindsAndPenWidthAreOneStepEach();
    void openLinesOfferArrowHeads();

private:
    // A symbol of the shipped template guid at rect of the stage, and its panel hosted in a
    // window of its own, as the property strip hosts it.
    ZStyleShape *addShape(const QString &guid, const QRectF &rect)
    {
        const double w = rect.width();
        const double h = rect.height();
        QVariantMap args { { QStringLiteral("rect"), QRectF(QPointF(0, 0), rect.size()) },
                           { QStringLiteral("start"), QPointF(0, h / 2) },
                           { QStringLiteral("end"), QPointF(w, h / 2) },
                           { QStringLiteral("complete"), true } };
        auto *shape = qobject_cast<ZStyleShape *>(resource().createVisualByGuid(guid, args));
        if (!shape)
            return nullptr;
        shape->adjustEditorRect(QRectF(QPointF(0, 0), rect.size()), false);
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(shape, true);
        symbol->setPosition(rect.topLeft());
        symbol->setZ(10);
        m_view.stage()->appendSymbol(symbol);
        return shape;
    }

    bool showPanel(ZStyleShape *shape)
    {
        m_panel =
            qobject_cast<ZShapeAttributeEditor *>(resource().queryTemplateAttributeEditor(shape));
        if (!m_panel || m_panel->target() != shape)
            return false;
        m_host.reset(qobject_cast<QQuickWindow *>(m_view.core().createQml(
            "import QtQuick 2.5\nimport QtQuick.Window 2.2\n"
            "Window { width: 700; height: 110; visible: true; color: '#f0f0f0' }\n")));
        if (!m_host)
            return false;
        m_host->setPosition(0, 820);
        m_panel->setParentItem(m_host->contentItem());
        m_panel->setPosition(QPointF(10, 12));
        m_panel->setSize(QSizeF(680, 86));
        return QTest::qWaitForWindowExposed(m_host.data());
    }

    QQuickItem *panelItem(const char *name) const
    {
        return m_panel ? m_panel->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    }

    // Opens the fill (or stroke) bubble with a click on its colour icon.
    QQuickItem *openBubble(bool fill)
    {
        QQuickItem *icon = panelItem(fill ? "fillColorIcon" : "strokeColorIcon");
        QQuickItem *bubble = panelItem(fill ? "fillBubble" : "strokeBubble");
        if (!icon || !bubble)
            return nullptr;
        QTest::mouseClick(m_host.data(), Qt::LeftButton, {}, centreOf(icon));
        if (!bubble->property("isPopup").toBool() ||
            !QTest::qWaitForWindowExposed(bubble->window()) || !waitForFrame(bubble->window()))
            return nullptr;
        return bubble;
    }

    int undoIndex() const { return history().undoStack()->index(); }

    // Saves a picture of the panel's window with the open bubble's window over it.
    bool saveShot(QQuickItem *bubble, const QString &name) const
    {
        const QImage panel = m_host->grabWindow();
        const QImage popup = bubble->window()->grabWindow();
        const QPoint offset = bubble->window()->position() - m_host->position();
        QImage shot(qMax(panel.width(), offset.x() + popup.width()),
                    qMax(panel.height(), offset.y() + popup.height()), QImage::Format_RGB32);
        shot.fill(QColor("#808080"));
        QPainter painter(&shot);
        painter.drawImage(0, 0, panel);
        painter.drawImage(offset, popup);
        painter.end();
        const QString folder = qEnvironmentVariableIsSet("ZEKRA_SCREENSHOT_DIR")
            ? qEnvironmentVariable("ZEKRA_SCREENSHOT_DIR")
            : QDir::currentPath();
        return shot.save(QDir(folder).filePath(name));
    }

    ZPageViewFixture m_view;
    QScopedPointer<QQuickWindow> m_host;
    ZShapeAttributeEditor *m_panel = nullptr;
};

void TestZShapeAttributePanel::initTestCase()
{
    QVERIFY(m_view.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
}

void TestZShapeAttributePanel::cleanupTestCase()
{
    m_view.stop();
}

void TestZShapeAttributePanel::init()
{
    QVERIFY(m_view.setUpPage());
}

void TestZShapeAttributePanel::cleanup()
{
    closePopups();
    if (m_panel)
        m_panel->setParentItem(nullptr);
    m_host.reset();
    m_view.tearDownPage();
}

void TestZShapeAttributePanel::pickedFillShowsAtOnceAndIsOneUndoStep()
{
    ZStyleShape *shape = addShape(kRectangle, QRectF(300, 250, 200, 120));
    QVERIFY(shape);
    QVERIFY(showPanel(shape));
    const QColor before = shape->fillColor();
    const int start = undoIndex();

    QQuickItem *bubble = openBubble(true);
    QVERIFY(bubble);
    QCOMPARE(bubble->property("showType").toInt(), 1);
    QCOMPARE(bubble->property("currentColor").value<QColor>(), before);
    const QColor blue("#0000ff");
    QVERIFY(blue != before);
    clickInPopup(visibleCell(findItem(bubble, QStringLiteral("palette")), 8 * 4 + 3));

    // The shape has the colour at once, as one undo step.
    QCOMPARE(shape->fillColor(), blue);
    QCOMPARE(undoIndex(), start + 1);
    // The panel's preview and the page show it.
    QQuickItem *icon = panelItem("fillColorIcon");
    QTRY_VERIFY_WITH_TIMEOUT(nearRgb(m_host->grabWindow().pixelColor(centreOf(icon)), blue, 8),
                             2000);
    const QPoint onPage = m_view.stageToWindow(QPointF(400, 310));
    QTRY_VERIFY_WITH_TIMEOUT(nearRgb(m_view.window()->grabWindow().pixelColor(onPage), blue, 8),
                             2000);

    // The picture: the panel with the bubble open below the fill icon.
    QVERIFY(saveShot(bubble, QStringLiteral("shape-attribute-fill-bubble.png")));

    history().undo();
    QCOMPARE(shape->fillColor(), before);
    QCOMPARE(undoIndex(), start);
    history().undoStack()->redo();
    QCOMPARE(shape->fillColor(), blue);
}

void TestZShapeAttributePanel::fieldDragIsOneUndoStep()
{
    ZStyleShape *shape = addShape(kRectangle, QRectF(300, 250, 200, 120));
    QVERIFY(shape);
    QVERIFY(showPanel(shape));
    const QColor before = shape->fillColor();
    const int start = undoIndex();
    QQuickItem *bubble = openBubble(true);
    QVERIFY(bubble);
    QQuickItem *field = findItem(bubble, QStringLiteral("colorField"));
    QVERIFY(field);

    QQuickWindow *popup = field->window();
    const QPoint from = field->mapToScene(QPointF(field->width() - 3, 3)).toPoint();
    const QPoint to = field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint();
    QTest::mouseMove(popup, from);
    QTest::mousePress(popup, Qt::LeftButton, {}, from);
    QColor during;
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseMove(popup, from + (to - from) * i / 4);
        if (i == 2)
            during = shape->fillColor();
    }
    // The shape follows the drag; nothing is recorded until it ends.
    QVERIFY(during != before);
    QCOMPARE(undoIndex(), start);
    QTest::mouseRelease(popup, Qt::LeftButton, {}, to);
    const QColor after = shape->fillColor();
    QVERIFY(after != during);
    QCOMPARE(undoIndex(), start + 1);

    history().undo();
    QCOMPARE(shape->fillColor(), before);
    history().undoStack()->redo();
    QCOMPARE(shape->fillColor(), after);
}

void TestZShapeAttributePanel::changeAfterUndoIsRecordedAgainstUndoneState()
{
    ZStyleShape *shape = addShape(kRectangle, QRectF(300, 250, 200, 120));
    QVERIFY(shape);
    QVERIFY(showPanel(shape));
    const QColor before = shape->fillColor();
    QQuickItem *bubble = openBubble(true);
    QVERIFY(bubble);
    QQuickItem *palette = findItem(bubble, QStringLiteral("palette"));
    clickInPopup(visibleCell(palette, 8 * 4 + 1));
    QCOMPARE(shape->fillColor(), QColor("#ff0000"));
    history().undo();
    QCOMPARE(shape->fillColor(), before);

    // A change after the undo: undoing it gives the undone state, not the panel's last one.
    clickInPopup(visibleCell(palette, 8 * 4 + 5));
    QCOMPARE(shape->fillColor(), QColor("#00c500"));
    history().undo();
    QCOMPARE(shape->fillColor(), before);
}

void TestZShapeAttributePanel::kindsAndPenWidthAreOneStepEach()
{
    ZStyleShape *shape = addShape(kRectangle, QRectF(300, 250, 200, 120));
    QVERIFY(shape);
    QVERIFY(showPanel(shape));
    const int start = undoIndex();
    const int styleBefore = shape->fillStyle();

    QQuickItem *bubble = openBubble(true);
    QVERIFY(bubble);
    clickInPopup(findItem(bubble, QStringLiteral("kindTab0")));
    QCOMPARE(shape->fillStyle(), int(Qt::NoBrush));
    QCOMPARE(undoIndex(), start + 1);
    clickInPopup(findItem(bubble, QStringLiteral("kindTab2")));
    QCOMPARE(shape->fillStyle(), int(Qt::LinearGradientPattern));
    QCOMPARE(shape->gradient().size(), 7);
    QCOMPARE(undoIndex(), start + 2);
    // The bubble shows the new gradient's two stops.
    QVERIFY(findItem(bubble, QStringLiteral("stopHandle1")));
    QVERIFY(!findItem(bubble, QStringLiteral("stopHandle2")));
    QVERIFY(waitForStillWindowAndPopups(m_host.data()));
    QVERIFY(saveShot(bubble, QStringLiteral("shape-attribute-gradient-bubble.png")));
    history().undo();
    history().undo();
    QCOMPARE(shape->fillStyle(), styleBefore);
    closePopups();

    // A pattern from the pattern bubble is one step.
    QQuickItem *patternIcon = panelItem("patternIcon");
    QQuickItem *patterns = findItem(patternIcon, QStringLiteral("patternBubble"));
    QVERIFY(patterns);
    const int beforePattern = undoIndex();
    QTest::mouseClick(m_host.data(), Qt::LeftButton, {}, centreOf(patternIcon));
    QVERIFY(patterns->property("isPopup").toBool());
    QVERIFY(QTest::qWaitForWindowExposed(patterns->window()));
    QVERIFY(waitForFrame(patterns->window()));
    clickInPopup(findItem(patterns, QStringLiteral("choice9")));
    QCOMPARE(shape->fillStyle(), int(Qt::VerPattern));
    QCOMPARE(undoIndex(), beforePattern + 1);
    QVERIFY(!patterns->property("isPopup").toBool());

    // A typed pen width is one step.
    QQuickItem *input = panelItem("lineWidthInput");
    QVERIFY(input);
    const int typed = undoIndex();
    QTest::mouseClick(m_host.data(), Qt::LeftButton, {}, centreOf(input));
    QTest::keyClick(m_host.data(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_host.data(), Qt::Key_7);
    QTest::keyClick(m_host.data(), Qt::Key_Return);
    QCOMPARE(shape->lineWidth(), 7.0);
    QCOMPARE(undoIndex(), typed + 1);

    // A drag on the width slider changes the width as it goes and is one step when it ends.
    QQuickItem *slider = panelItem("lineWidthSlider");
    QVERIFY(slider);
    const QPoint from = slider->mapToScene(QPointF(4, slider->height() / 2)).toPoint();
    const QPoint to =
        slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2)).toPoint();
    QTest::mousePress(m_host.data(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(m_host.data(), from + (to - from) * i / 4);
    QVERIFY(shape->lineWidth() > 10);
    QCOMPARE(undoIndex(), typed + 1);
    QTest::mouseRelease(m_host.data(), Qt::LeftButton, {}, to);
    QCOMPARE(undoIndex(), typed + 2);
    history().undo();
    QCOMPARE(shape->lineWidth(), 7.0);
}

void TestZShapeAttributePanel::openLinesOfferArrowHeads()
{
    ZStyleShape *rectangle = addShape(kRectangle, QRectF(50, 50, 100, 80));
    ZStyleShape *line = addShape(kLine, QRectF(300, 250, 200, 40));
    QVERIFY(rectangle && line);

    QVERIFY(showPanel(rectangle));
    QVERIFY(!panelItem("arrowRow")->isVisible());
    QVERIFY(panelItem("fillColumn")->isVisible());
    m_panel->setParentItem(nullptr);

    QVERIFY(showPanel(line));
    QQuickItem *arrowRow = panelItem("arrowRow");
    QVERIFY(arrowRow && arrowRow->isVisible());
    QVERIFY(!panelItem("fillColumn")->isVisible());
    QQuickItem *endIcon = findItem(arrowRow, QStringLiteral("arrowEndIcon"));
    QVERIFY(endIcon);
    QQuickItem *bubble = findItem(endIcon, QStringLiteral("arrowEndBubble"));
    QVERIFY(bubble);
    const int start = undoIndex();
    QTest::mouseClick(m_host.data(), Qt::LeftButton, {}, centreOf(endIcon));
    QVERIFY(bubble->property("isPopup").toBool());
    QVERIFY(QTest::qWaitForWindowExposed(bubble->window()));
    QVERIFY(waitForFrame(bubble->window()));
    QVERIFY(saveShot(bubble, QStringLiteral("shape-attribute-arrow-bubble.png")));
    clickInPopup(findItem(bubble, QStringLiteral("choice3")));
    QCOMPARE(line->geometry()->arrowEndType(), 3);
    QCOMPARE(line->geometry()->arrowBeginType(), 0);
    QCOMPARE(undoIndex(), start + 1);
    history().undo();
    QCOMPARE(line->geometry()->arrowEndType(), 0);
}

ZEKRA_TEST_MAIN(TestZShapeAttributePanel)
#include "tst_zshapeattributepanel.moc"
