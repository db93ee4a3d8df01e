// The tools column, the status bar and the property strip of the real main window on the
// shipped template library, in a 1280 x 720 window: the last creator button reached by scrolling
// the column, the hint of the polygon and Bezier creators, typing right after creating a text,
// the selected symbol's name leaving the status bar when the symbol is deleted, and the strip
// fitting the window (what does not fit reached through its overflow bubble).
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZQuickItems.h"
#include "ZTestPictures.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZPopup.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUndoStack>
#include <QUrl>
#include <QWheelEvent>

namespace {
const char kPolygonGuid[] = "914A4E9F-ECB8-435F-90F6-B616A7439D01";
const char kBezierGuid[] = "6620FC16-013D-4E4C-B567-582091659CAE";
const char kTextGuid[] = "E3A8277A-EA47-455C-91CC-009E17A5B036";
const char kRectangleGuid[] = "D81B7313-B027-46CE-8C77-933B38A28ACF";
const char kPictureGuid[] = "4506ffff-c4aa-4859-944d-33c3dcecce1c";
// The controls of the shape panel's sections, by the sections' names.
const char *const kShapeSections[] = { "fillColumn", "strokeColumn", "penColumn" };
} // namespace

class TestZToolsColumn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void lastCreatorReachedByScrolling();
    void creatorHint_data();
    void creatorHint();
    void typingAfterCreatingATextLandsInIt();
    void deletedSymbolsNameLeavesTheStatusBar();
    void propertyStripFits_data();
    void propertyStripFits();
    void overflowReachesPenStyleAndWidth();

private:
    QQuickItem *item(const QString &name) const;
    QString statusText() const;
    // A rectangle of the shipped library or a picture (kind "rectangle" or "picture") on the
    // page, selected alone once the strip shows it; null with a failed test.
    ZSymbol *addSelected(const QString &kind);
    // Resizes the window and waits until it has drawn itself at that size.
    bool resizeWindow(const QSize &size);
    QRectF sceneRect(const QQuickItem *item) const
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    ZekraCoreFixture m_core;
    QQuickWindow *m_window = nullptr;
};

void TestZToolsColumn::initTestCase()
{
    initProgramResources();
    QVERIFY(m_core.installTemplateCopy(ZekraCoreFixture::shippedTemplateFolder()));
    // A sub-category of its own for every visual that is not the first of its sub-category:
    // more creator buttons than the column holds at this size, as the library grows.
    QFile index(m_core.templateFolder() +
                QStringLiteral("systemLibrary/Template/Visual/index.json"));
    QVERIFY(index.open(QIODevice::ReadOnly));
    QJsonObject visuals = QJsonDocument::fromJson(index.readAll()).object();
    index.close();
    QJsonArray subs;
    QJsonArray more;
    for (const QJsonValue &value : visuals.value(QStringLiteral("subs")).toArray()) {
        QJsonObject sub = value.toObject();
        const QJsonArray items = sub.value(QStringLiteral("items")).toArray();
        sub.insert(QStringLiteral("items"), QJsonArray { items.first() });
        subs.append(sub);
        for (int i = 1; i < items.size(); ++i)
            more.append(QJsonObject {
                { QStringLiteral("name"), QStringLiteral("More %1").arg(more.size()) },
                { QStringLiteral("items"), QJsonArray { items.at(i) } } });
    }
    for (const QJsonValue &sub : more)
        subs.append(sub);
    visuals.insert(QStringLiteral("subs"), subs);
    QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(index.write(QJsonDocument(visuals).toJson()) > 0);
    index.close();
    QVERIFY(m_core.start());
    m_window = createMainWindow(m_core.engine());
    QVERIFY(m_window);
    QVERIFY(waitForStartupMask(m_window));
    QVERIFY(closeWelcomeDialog(m_window));
    m_window->setMinimumSize(QSize(100, 100));
    m_window->resize(1280, 720);
    QTRY_COMPARE(m_window->size(), QSize(1280, 720));
}

void TestZToolsColumn::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    m_core.stop();
}

void TestZToolsColumn::init()
{
    QVERIFY(openNewDocument());
    QTRY_VERIFY(explorer()->isDesignMode());
    QVERIFY(waitForFrame(m_window));
}

QQuickItem *TestZToolsColumn::item(const QString &name) const
{
    return findItem(m_window->contentItem(), name);
}

QString TestZToolsColumn::statusText() const
{
    QQuickItem *text = item(QStringLiteral("statusText"));
    return text ? text->property("text").toString() : QString();
}

// The creator buttons pass the column's height in a 1280 x 720 window: the wheel over the
// column scrolls it until the last button shows whole, and a click on it installs its creator.
void TestZToolsColumn::lastCreatorReachedByScrolling()
{
    auto *column = qobject_cast<QQuickItem *>(
        evaluateInWindow(m_window, QStringLiteral("toolsColumn")).value<QObject *>());
    QVERIFY(column);
    const QVariantList creators =
        evaluateInWindow(m_window, QStringLiteral("toolsColumn.creatorItems")).toList();
    QVERIFY(creators.size() > 8);
    const QString lastGuid = creators.last().value<QObject *>()->property("guid").toString();
    const QList<QQuickItem *> cells =
        visibleItemsByPosition(column, QStringLiteral("creator_") + lastGuid);
    QVERIFY(!cells.isEmpty());
    QQuickItem *last = cells.last();
    const QRectF shown = column->mapRectToScene(QRectF(0, 0, column->width(), column->height()));
    auto lastRect = [last] {
        return last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
    };
    QVERIFY2(lastRect().bottom() > shown.bottom(), "the buttons fit: nothing to scroll");

    const QPointF over = shown.center();
    for (int turn = 0; turn < 40 && lastRect().bottom() > shown.bottom(); ++turn) {
        QWheelEvent wheel(over, m_window->mapToGlobal(over.toPoint()), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &wheel);
        QVERIFY(waitForFrame(m_window));
    }
    QVERIFY(shown.contains(lastRect()));
    QVERIFY(!ZPageViewFixture::saveScreenshot(m_window->grabWindow(),
                                              QStringLiteral("tools-column-scrolled"))
                 .isEmpty());
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, lastRect().center().toPoint());
    QTRY_VERIFY(explorer()->creator());
    QCOMPARE(explorer()->creator()->guidTemplate(), lastGuid);
}

void TestZToolsColumn::creatorHint_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<bool>("button");
    QTest::newRow("polygon button") << QString::fromLatin1(kPolygonGuid) << true;
    QTest::newRow("Bezier curve") << QString::fromLatin1(kBezierGuid) << false;
}

// Installing the polygon or Bezier creator (by its button, which first says "创建" and the
// template's name, or directly) leaves how to finish in the status bar.
void TestZToolsColumn::creatorHint()
{
    QFETCH(QString, guid);
    QFETCH(bool, button);
    if (button) {
        QQuickItem *cell = item(QStringLiteral("creator_") + guid);
        QVERIFY(cell);
        // The button may lie in the column's scrolled part; a click runs its handler.
        QVERIFY(QMetaObject::invokeMethod(cell, "clicked"));
    } else {
        evaluateInWindow(m_window,
                         QStringLiteral("Explorer.currentTool = "
                                        "Resource.queryTemplateCreator('%1')")
                             .arg(guid));
    }
    QTRY_VERIFY(explorer()->creator());
    QCOMPARE(explorer()->creator()->guidTemplate(), guid);
    QCOMPARE(statusText(), QStringLiteral(" 单击添加顶点，双击结束"));
    QVERIFY(!ZPageViewFixture::saveScreenshot(
                 m_window->grabWindow(),
                 QStringLiteral("creator-hint-") +
                     QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))
                 .isEmpty());
    explorer()->setCurrentTool(nullptr);
}

// A click with the text creator places a text that is edited at once: keys typed right after
// replace its placeholder, and leaving the editor stores them as the text.
void TestZToolsColumn::typingAfterCreatingATextLandsInIt()
{
    QQuickItem *button = item(QStringLiteral("creator_") + QLatin1String(kTextGuid));
    QVERIFY(button);
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    QTRY_VERIFY(explorer()->creator());
    const QPointF at = explorer()->mapToScene(QPointF(200, 150));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QTRY_COMPARE(document().mainStage()->symbolChildren().size(), 1);
    ZSymbol *text = document().mainStage()->symbolChildren().first();
    QTRY_VERIFY(explorer()->currentTool() && explorer()->currentTool() != explorer()->creator() &&
                explorer()->currentTool()->property("textItem").value<QObject *>());
    for (const char key : QByteArray("Hello"))
        QTest::keyClick(m_window, key);
    QObject *textItem = explorer()->currentTool()->property("textItem").value<QObject *>();
    QTRY_COMPARE(textItem->property("length").toInt(), 5);
    QVERIFY(!ZPageViewFixture::saveScreenshot(m_window->grabWindow(),
                                              QStringLiteral("text-typed-after-creation"))
                 .isEmpty());
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(explorer()->currentTool() == &selector());
    QObject *attributes = text->visual()->property("attributeObject").value<QObject *>();
    QVERIFY(attributes);
    QObject *value = attributes->property("text").value<QObject *>();
    QVERIFY(value);
    QVERIFY2(value->property("value").toString().contains(QStringLiteral("Hello")),
             qPrintable(value->property("value").toString()));
}

// A click on a symbol names it in the status bar; deleting it takes the name away.
void TestZToolsColumn::deletedSymbolsNameLeavesTheStatusBar()
{
    auto *shape = new ZStyleShape(false);
    auto *rectangle = new ZRectangle();
    shape->setGeometry(rectangle, true);
    rectangle->setControlPoint(2, QPointF(120, 90));
    shape->setEditorRect(QRectF(0, 0, 120, 90));
    shape->setBrush(Qt::red);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setPosition(QPointF(100, 100));
    symbol->setName(QStringLiteral("Box"));
    document().mainStage()->appendSymbol(symbol);
    explorer()->setCurrentTool(&selector());
    QVERIFY(waitForFrame(m_window));

    const QPointF centre = symbol->mapToScene(QPointF(60, 45));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTRY_VERIFY(symbol->selected());
    QVERIFY2(statusText().contains(QStringLiteral("Box")), qPrintable(statusText()));

    history().removeSelection();
    QCOMPARE(document().mainStage()->symbolChildren().size(), 0);
    QVERIFY2(!statusText().contains(QStringLiteral("Box")), qPrintable(statusText()));
}

ZSymbol *TestZToolsColumn::addSelected(const QString &kind)
{
    ZSymbolVisual *visual = nullptr;
    if (kind == QLatin1String("rectangle")) {
        visual = qobject_cast<ZSymbolVisual *>(
            resource().createVisualByGuid(QString::fromLatin1(kRectangleGuid), QVariant()));
        if (visual)
            visual->setEditorRect(QRectF(0, 0, 160, 100));
    } else {
        const QString path = QDir::temp().filePath(QStringLiteral("strip-picture.png"));
        QImage picture(160, 100, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        if (!picture.save(path))
            return nullptr;
        visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(
            QString::fromLatin1(kPictureGuid),
            QVariantMap { { QStringLiteral("url"), QUrl::fromLocalFile(path) },
                          { QStringLiteral("size"), QSizeF(160, 100) } }));
    }
    if (!visual)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setPosition(QPointF(120, 120));
    document().mainStage()->appendSymbol(symbol);
    designer().select(symbol, true);
    if (!QTest::qWaitFor(
            [this, symbol] {
                return evaluateInWindow(m_window, QStringLiteral("propertyStrip.editSymbol"))
                           .value<QObject *>() == symbol;
            },
            kWaitTimeout))
        return nullptr;
    return waitForFrame(m_window) ? symbol : nullptr;
}

bool TestZToolsColumn::resizeWindow(const QSize &size)
{
    m_window->resize(size);
    return QTest::qWaitFor([this, size] { return m_window->size() == size; }, kWaitTimeout) &&
        waitForFrame(m_window);
}

void TestZToolsColumn::propertyStripFits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("overflowing");
    QTest::newRow("rectangle, 1280 x 720") << QStringLiteral("rectangle") << QSize(1280, 720)
                                           << QStringList { "strokeColumn", "penColumn" };
    QTest::newRow("rectangle, 1920 x 1080")
        << QStringLiteral("rectangle") << QSize(1920, 1080) << QStringList();
    QTest::newRow("picture, 1280 x 720")
        << QStringLiteral("picture") << QSize(1280, 720) << QStringList();
}

// With a symbol selected, every part of the strip shows whole within it: the symbol part, the
// sections of the shape panel that fit, and the decoration row, none over another. Sections
// that do not fit are in the overflow bubble, and "更多 »" shows exactly while there are any.
void TestZToolsColumn::propertyStripFits()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QStringList, overflowing);
    QVERIFY(resizeWindow(size));
    QVERIFY(addSelected(kind));
    QQuickItem *strip = item(QStringLiteral("propertyStrip"));
    QVERIFY(strip);
    QQuickItem *button = item(QStringLiteral("stripOverflowButton"));
    QVERIFY(button);
    QTRY_COMPARE_WITH_TIMEOUT(button->isVisible(), !overflowing.isEmpty(), kWaitTimeout);
    QVERIFY(waitForFrame(m_window));

    const QRectF stripRect = sceneRect(strip);
    QQuickItem *symbolPart = item(QStringLiteral("symbolPropertyArea"));
    QQuickItem *decorations = item(QStringLiteral("decorationRow"));
    QQuickItem *detail = item(QStringLiteral("detailArea"));
    QVERIFY(symbolPart && decorations && detail);
    QVERIFY(stripRect.contains(sceneRect(decorations)));
    QVERIFY(sceneRect(symbolPart).right() <= sceneRect(detail).left());
    QVERIFY(sceneRect(detail).right() <= sceneRect(decorations).left());
    // The sections shown in the detail area lie whole inside it and left of the button.
    QRectF room = sceneRect(detail);
    if (button->isVisible())
        room.setRight(sceneRect(button).left());
    QStringList inStrip;
    for (const char *name : kShapeSections) {
        QQuickItem *section = findVisible(strip, QLatin1String(name));
        if (!section)
            continue;
        inStrip << QLatin1String(name);
        QVERIFY2(room.contains(sceneRect(section)), name);
    }
    QVERIFY(!ZPageViewFixture::saveScreenshot(m_window->grabWindow(),
                                              QStringLiteral("strip-") +
                                                  QString::fromLatin1(QTest::currentDataTag())
                                                      .remove(QLatin1Char(','))
                                                      .replace(' ', '-'))
                 .isEmpty());
    if (kind != QLatin1String("rectangle"))
        return;
    // Every section stands in the strip or in the bubble, in their order.
    QStringList expected;
    for (const char *name : kShapeSections)
        expected << QLatin1String(name);
    QCOMPARE(inStrip + overflowing, expected);
}

// In a 1280 x 720 window with a rectangle selected, "更多 »" opens the bubble with the pen
// section: a line style chosen there and a stroke width typed there (wherever its field stands)
// change the rectangle, each as one undo step.
void TestZToolsColumn::overflowReachesPenStyleAndWidth()
{
    QVERIFY(resizeWindow(QSize(1280, 720)));
    ZSymbol *symbol = addSelected(QStringLiteral("rectangle"));
    QVERIFY(symbol);
    auto *shape = qobject_cast<ZStyleShape *>(symbol->visual());
    QVERIFY(shape);
    QQuickItem *button = item(QStringLiteral("stripOverflowButton"));
    QVERIFY(button);
    QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), kWaitTimeout);
    QVERIFY(waitForFrame(m_window));

    // The bubble moves into a popup window of its own as it opens.
    QPointer<QQuickItem> bubble = item(QStringLiteral("stripOverflowBubble"));
    QVERIFY(bubble);
    clickItem(button);
    QTRY_VERIFY_WITH_TIMEOUT(
        bubble->isVisible() && bubble->window() && bubble->window()->isExposed(), kWaitTimeout);
    QVERIFY(waitForFrame(bubble->window()));
    QQuickItem *styleIcon = findVisible(bubble, QStringLiteral("strokeStyleIcon"));
    QVERIFY2(styleIcon, "线型 is not in the overflow bubble");
    QVERIFY(waitForStillWindowAndPopups(m_window));
    const QImage shot = ZTestPictures::windowWithPopups(m_window, m_window->grabWindow());
    QVERIFY(!ZPageViewFixture::saveScreenshot(shot, QStringLiteral("strip-rectangle-overflow-open"))
                 .isEmpty());

    // 线型: the style bubble opens from the icon in the overflow bubble; a dashed line.
    history().undoStack()->clear();
    QCOMPARE(shape->strokeStyle(), 1);
    clickInPopup(styleIcon);
    QQuickItem *styles = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((styles = findVisible(ZPopup::openPopups().last()->contentItem(),
                                                   QStringLiteral("strokeStyleBubble"))) &&
                                 styles->window()->isExposed(),
                             kWaitTimeout);
    QVERIFY(waitForFrame(styles->window()));
    QQuickItem *dashed = findVisible(styles, QStringLiteral("choice1"));
    QVERIFY(dashed);
    clickInPopup(dashed);
    QTRY_COMPARE_WITH_TIMEOUT(shape->strokeStyle(), 2, kWaitTimeout);
    QCOMPARE(history().undoStack()->count(), 1);
    // The overflow bubble stays open for the next change.
    QTRY_VERIFY_WITH_TIMEOUT(bubble->isVisible(), kWaitTimeout);

    // 粗细: typed into its field, in the strip or in the bubble.
    QQuickItem *widthInput = findVisible(bubble, QStringLiteral("lineWidthInput"));
    if (!widthInput)
        widthInput =
            findVisible(item(QStringLiteral("detailArea")), QStringLiteral("lineWidthInput"));
    QVERIFY2(widthInput, "粗细 is neither in the strip nor in the overflow bubble");
    QQuickWindow *inputWindow = widthInput->window();
    if (inputWindow == m_window)
        clickItem(widthInput);
    else
        clickInPopup(widthInput);
    QTRY_VERIFY_WITH_TIMEOUT(widthInput->hasActiveFocus(), kWaitTimeout);
    QTest::keyClick(inputWindow, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(inputWindow, Qt::Key_7);
    QTest::keyClick(inputWindow, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(shape->lineWidth(), 7.0, kWaitTimeout);
    QCOMPARE(history().undoStack()->count(), 2);
    QVERIFY(waitForStillWindowAndPopups(m_window));
    QVERIFY(!ZPageViewFixture::saveScreenshot(
                 ZTestPictures::windowWithPopups(m_window, m_window->grabWindow()),
                 QStringLiteral("strip-rectangle-overflow-changed"))
                 .isEmpty());
    history().undoStack()->undo();
    QCOMPARE(shape->strokeStyle(), 2);
    history().undoStack()->undo();
    QCOMPARE(shape->strokeStyle(), 1);

    // A selection without the panel takes its sections back out of the bubble.
    closePopups();
    designer().unselectAll();
    QTRY_VERIFY_WITH_TIMEOUT(!button->isVisible(), kWaitTimeout);
}

ZEKRA_TEST_MAIN(TestZToolsColumn)
#include "tst_ztoolscolumn.moc"
