// The tools column and the status bar of the real main window on the shipped template library,
// in a 1280 x 720 window: the last creator button reached by scrolling the column, the hint of
// the polygon and Bezier creators, typing right after creating a text, and the selected
// symbol's name leaving the status bar when the symbol is deleted.
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZQuickItems.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/ZStyleShape.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

namespace {
const char kPolygonGuid[] = "914A4E9F-ECB8-435F-90F6-B616A7439D01";
const char kBezierGuid[] = "6620FC16-013D-4E4C-B567-582091659CAE";
const char kTextGuid[] = "E3A8277A-EA47-455C-91CC-009E17A5B036";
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

private:
    QQuickItem *item(const QString &name) const;
    QString statusText() const;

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

ZEKRA_TEST_MAIN(TestZToolsColumn)
#include "tst_ztoolscolumn.moc"
