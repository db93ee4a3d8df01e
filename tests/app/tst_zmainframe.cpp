// The frame around the page on the real main window and core: the zoom slider's scale, the
// zoom menu, the creator buttons of the tools column, the fixed tools, the switches of the
// right dock in the status bar, the page grid's remove button, and the hint that takes the
// page view's place while no document is open.
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTemplateSource.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZDeferredStartup.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QDir>
#include <QWheelEvent>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cmath>

using Lib = ZTestTemplateLibrary;

namespace {
const char kHiddenFirstGuid[] = "7E57A1A1-0000-4000-8000-00000000F001";

// Puts a new symbol of the library's test visual on the design page as one step and selects
// it, as the library panel's "add" does.
void addSelectedSymbol()
{
    ZSymbolVisual *visual = ZTemplateSource::createSymbolVisual(Lib::visualGuid(), QVariantMap());
    QVERIFY(visual);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, false);
    QVERIFY(history().addSymbol(designer().designPage(), symbol));
    designer().select(symbol, true);
}

QJsonObject listed(const QString &guid, bool visible)
{
    return QJsonObject { { QStringLiteral("guid"), guid }, { QStringLiteral("visible"), visible } };
}

QJsonObject sub(const QString &name, const QJsonArray &items)
{
    return QJsonObject { { QStringLiteral("name"), name }, { QStringLiteral("items"), items } };
}
} // namespace

class TestZMainFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void sliderFollowsRatio_data();
    void sliderFollowsRatio();
    void sliderPressAtRightEnd();
    void sliderWheel();
    void zoomMenu_data();
    void zoomMenu();
    void creatorButtonsSkipEmptyAndHiddenSubCategories();
    void creatorClickInstallsItsCreator();
    void fixedTools();
    void layoutToolbarFollowsItsActions();
    void layoutToolbarMakesRoomForHandles();
    void unitCornerChoosesTheRulerUnit();
    void statusBarSwitches_data();
    void statusBarSwitches();
    void removePageOnlyWithAPageSelected_data();
    void removePageOnlyWithAPageSelected();
    void noDocumentHint();
    void afterFirstFrameWatch();

private:
    QQuickItem *item(const char *name) const;
    QVariant evaluate(const QString &expression) const;
    void click(QQuickItem *target);
    void openDocument();

    ZekraCoreFixture m_core;
    QQuickWindow *m_window = nullptr;
};

QQuickItem *TestZMainFrame::item(const char *name) const
{
    return m_window ? findItem(m_window->contentItem(), QString::fromLatin1(name)) : nullptr;
}

// Evaluates JavaScript in the window's own context, where its ids are known.
QVariant TestZMainFrame::evaluate(const QString &expression) const
{
    QQmlExpression script(qmlContext(m_window), m_window, expression);
    const QVariant value = script.evaluate();
    if (script.hasError())
        qWarning() << script.error().toString();
    return value;
}

// A left click in the middle of target, in whichever window shows it.
void TestZMainFrame::click(QQuickItem *target)
{
    QVERIFY(target);
    QQuickWindow *window = target->window();
    QVERIFY(window);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestZMainFrame::openDocument()
{
    QVERIFY(document().create());
    QTRY_VERIFY(item("zExplorer")->isVisible());
    QTRY_VERIFY(explorer()->isDesignMode());
}

void TestZMainFrame::initTestCase()
{
    initProgramResources();
    QVERIFY(m_core.installTestTemplates());
    Lib library(m_core.templateFolder());
    QVERIFY(library.addCreatorTemplates());
    QVERIFY(library.addTemplate(Lib::Visual, QString::fromLatin1(kHiddenFirstGuid),
                                QStringLiteral("TT_VISUAL"),
                                "import Zekra 1.0\nZSymbolVisual { width: 10; height: 10 }\n",
                                QStringLiteral("Hidden visual")));
    // The visual templates in four sub-categories: one without items, one whose first item is
    // hidden, then the drawn box and the text visual.
    const QString indexPath = library.categoryFolder(Lib::Visual) + QStringLiteral("/index.json");
    QFile indexFile(indexPath);
    QVERIFY(indexFile.open(QIODevice::ReadOnly));
    QJsonObject index = QJsonDocument::fromJson(indexFile.readAll()).object();
    indexFile.close();
    index.insert(
        QStringLiteral("subs"),
        QJsonArray {
            sub(QStringLiteral("Empty"), QJsonArray()),
            sub(QStringLiteral("Hidden first"),
                QJsonArray { listed(QString::fromLatin1(kHiddenFirstGuid), false),
                             listed(Lib::visualGuid(), true) }),
            sub(QStringLiteral("Boxes"), QJsonArray { listed(Lib::drawnBoxGuid(), true) }),
            sub(QStringLiteral("Texts"), QJsonArray { listed(Lib::textVisualGuid(), true) }) });
    QVERIFY(indexFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    indexFile.write(QJsonDocument(index).toJson());
    indexFile.close();
    QVERIFY(m_core.start());

    m_window = createMainWindow(m_core.engine());
    QVERIFY(m_window);
    QVERIFY(waitForStartupMask(m_window));
}

void TestZMainFrame::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    m_core.stop();
}

void TestZMainFrame::init()
{
    QVERIFY(m_window);
    if (!document().empty())
        document().close();
    QTRY_VERIFY(document().empty());
    QVERIFY(history().isSaved());
}

void TestZMainFrame::sliderFollowsRatio_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("percent");
    QTest::newRow("1 %") << 0.01 << 0.0 << "1%";
    QTest::newRow("10 %") << 0.1 << 1.0 << "10%";
    QTest::newRow("100 %") << 1.0 << 2.0 << "100%";
    QTest::newRow("200 %: base 2 above 100 %") << 2.0 << 3.0 << "200%";
    QTest::newRow("1600 %") << 16.0 << 6.0 << "1600%";
}

void TestZMainFrame::sliderFollowsRatio()
{
    QFETCH(double, ratio);
    QFETCH(double, value);
    QFETCH(QString, percent);
    openDocument();
    explorer()->setPageZoomRatio(ratio);
    QCOMPARE(explorer()->pageZoomRatio(), ratio);
    QQuickItem *slider = item("zoomSlider");
    QVERIFY(slider);
    QVERIFY(qAbs(slider->property("value").toDouble() - value) < 1e-9);
    QCOMPARE(item("zoomPercent")->property("text").toString(), percent);
}

void TestZMainFrame::sliderPressAtRightEnd()
{
    openDocument();
    explorer()->setPageZoomRatio(0.5);
    QQuickItem *slider = item("zoomSlider");
    QVERIFY(slider && slider->isEnabled());
    // The right end stands for 6 on the base-10 scale of a ratio up to 1: 10 to the power 4,
    // which the page view limits.
    const QPointF end = slider->mapToScene(QPointF(slider->width() - 0.5, slider->height() / 2));
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, end.toPoint());
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, end.toPoint());
    QCOMPARE(explorer()->pageZoomRatio(), 16.0);
    QVERIFY(qAbs(slider->property("value").toDouble() - 6) < 1e-9);

    // A press in the middle at 1600 % asks for 2 to the power 1 on the base-2 scale.
    const QPointF middle = slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, middle.toPoint());
    QVERIFY(qAbs(explorer()->pageZoomRatio() - 2) < 1e-6);
}

void TestZMainFrame::sliderWheel()
{
    openDocument();
    explorer()->setPageZoomRatio(1);
    QQuickItem *slider = item("zoomSlider");
    QVERIFY(slider);
    const QPointF at = slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2));
    const QPointF global = m_window->mapToGlobal(at.toPoint());
    auto turn = [&](int delta) {
        QWheelEvent wheel(at, global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &wheel);
    };
    turn(120);
    QVERIFY(qAbs(explorer()->pageZoomRatio() - 1.25) < 1e-9);
    QVERIFY(qAbs(slider->property("value").toDouble() - (std::log(1.25) / std::log(2) + 2)) < 1e-9);
    turn(-120);
    turn(-120);
    QVERIFY(qAbs(explorer()->pageZoomRatio() - 0.8) < 1e-9);
    QVERIFY(qAbs(slider->property("value").toDouble() - (std::log10(0.8) + 2)) < 1e-9);
}

void TestZMainFrame::zoomMenu_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("centred");
    QTest::newRow("75 % does not centre") << "75%" << 0.75 << false;
    QTest::newRow("100 % centres") << "100%" << 1.0 << true;
    QTest::newRow("400 % does not centre") << "400%" << 4.0 << false;
}

void TestZMainFrame::zoomMenu()
{
    QFETCH(QString, row);
    QFETCH(double, ratio);
    QFETCH(bool, centred);
    openDocument();
    ZExplorer *view = explorer();
    view->setPageZoomRatio(0.5);
    const QPointF offset(13, 17);
    view->setPageOffset(offset);
    QCOMPARE(view->pageOffset(), offset);

    click(item("zoomPercent"));
    QObject *control = item("zoomControl");
    QVERIFY(control);
    QObject *menu = control->property("ratioMenu").value<QObject *>();
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("isPopup").toBool());
    QQuickItem *rowItem =
        findItem(qobject_cast<QQuickItem *>(menu), QStringLiteral("zoomRow_") + row);
    QVERIFY(rowItem);
    QVERIFY(QTest::qWaitForWindowExposed(rowItem->window()));
    click(rowItem);
    QTRY_VERIFY(!menu->property("isPopup").toBool());

    QCOMPARE(view->pageZoomRatio(), ratio);
    // A fixed ratio other than 100 % leaves the page where the page view's zoom about its
    // centre puts it; 100 % centres the page.
    const QPointF middle(view->width() / 2, view->height() / 2);
    const QPointF expected = centred ? QPointF((view->width() - view->pageWidth()) / 2,
                                               (view->height() - view->pageHeight()) / 2)
                                     : middle - (middle - offset) * (ratio / 0.5);
    QVERIFY2(qAbs(view->pageOffset().x() - expected.x()) < 1e-6 &&
                 qAbs(view->pageOffset().y() - expected.y()) < 1e-6,
             qPrintable(QStringLiteral("offset %1, %2; expected %3, %4")
                            .arg(view->pageOffset().x())
                            .arg(view->pageOffset().y())
                            .arg(expected.x())
                            .arg(expected.y())));
}

void TestZMainFrame::creatorButtonsSkipEmptyAndHiddenSubCategories()
{
    const QVariantList shown = evaluate(QStringLiteral("toolsColumn.creatorItems")).toList();
    QStringList guids;
    for (const QVariant &entry : shown)
        guids << entry.value<QObject *>()->property("guid").toString();
    QCOMPARE(guids, QStringList({ Lib::drawnBoxGuid(), Lib::textVisualGuid() }));
    QVERIFY(item(qPrintable(QStringLiteral("creator_") + Lib::drawnBoxGuid())));
    QVERIFY(item(qPrintable(QStringLiteral("creator_") + Lib::textVisualGuid())));
    QVERIFY(!item(qPrintable(QStringLiteral("creator_") + Lib::visualGuid())));
    QVERIFY(!item(qPrintable(QStringLiteral("creator_") + QLatin1String(kHiddenFirstGuid))));
    // Without a document no tool button answers.
    QVERIFY(!item(qPrintable(QStringLiteral("creator_") + Lib::drawnBoxGuid()))->isEnabled());
    QVERIFY(!item("selectTool")->isEnabled());
}

void TestZMainFrame::creatorClickInstallsItsCreator()
{
    openDocument();
    QQuickItem *button = item(qPrintable(QStringLiteral("creator_") + Lib::drawnBoxGuid()));
    QVERIFY(button && button->isEnabled());
    QVERIFY(!button->property("isUsing").toBool());
    click(button);
    ZCreator *creator = explorer()->creator();
    QVERIFY(creator);
    QCOMPARE(creator->guidTemplate(), Lib::drawnBoxGuid());
    QVERIFY(button->property("isUsing").toBool());
    QCOMPARE(item("statusText")->property("text").toString(),
             QStringLiteral(" 创建Test drawn box"));

    // The text visual has no creator: the drawn box's creator stays.
    click(item(qPrintable(QStringLiteral("creator_") + Lib::textVisualGuid())));
    QCOMPARE(explorer()->creator(), creator);
}

void TestZMainFrame::fixedTools()
{
    openDocument();
    QQuickItem *pan = item("panTool");
    click(pan);
    QCOMPARE(explorer()->currentTool()->name(), QStringLiteral("Pan"));
    QVERIFY(pan->property("isUsing").toBool());
    QVERIFY(!item("selectTool")->property("isUsing").toBool());

    QQuickItem *clipper = item("clipperTool");
    click(clipper);
    QVERIFY(clipper->property("isUsing").toBool());
    QVERIFY(!pan->property("isUsing").toBool());

    click(item("selectTool"));
    QCOMPARE(explorer()->currentTool()->name(), QStringLiteral("Selector"));
    QVERIFY(item("selectTool")->property("isUsing").toBool());

    // The format brush and the layout toolbar need selected symbols: one for the brush.
    QQuickItem *brush = item("formatBrushTool");
    QQuickItem *layoutBar = item("liteToolbar");
    QVERIFY(!brush->isEnabled());
    QVERIFY(!layoutBar->isVisible());
    addSelectedSymbol();
    QCOMPARE(designer().symbolSelection().size(), 1);
    QVERIFY(brush->isEnabled());
    QVERIFY(layoutBar->isVisible());
    addSelectedSymbol();
    QCOMPARE(designer().symbolSelection().size(), 1);
    designer().selectAll();
    QCOMPARE(designer().symbolSelection().size(), 2);
    QVERIFY(!brush->isEnabled());
    QVERIFY(layoutBar->isVisible());
    history().undo();
    history().undo();
    QVERIFY(history().isSaved());
}

void TestZMainFrame::layoutToolbarFollowsItsActions()
{
    QQuickItem *toolbar = item("liteToolbar");
    QVERIFY(toolbar);
    const QVariantList buttons = toolbar->property("buttons").toList();
    QCOMPARE(buttons.size(), 22);
    for (const QVariant &entry : buttons) {
        const QStringList pair = entry.toStringList();
        QQuickItem *button = item(qPrintable(QStringLiteral("layoutButton_") + pair.at(1)));
        QVERIFY2(button, qPrintable(pair.at(1)));
        // Each button carries its own picture and the action of its name.
        auto *picture = button->childItems().value(0);
        QVERIFY(picture);
        QCOMPARE(picture->property("status").toInt(), 1); // Image.Ready
        const QVariant action = evaluate(QStringLiteral("zActions.") + pair.at(0));
        QCOMPARE(button->property("action").value<QObject *>(), action.value<QObject *>());
        QCOMPARE(button->isEnabled(),
                 action.value<QObject *>() &&
                     action.value<QObject *>()->property("enabled").toBool());
    }
}

// The layout toolbar keeps off the selection's handles: it moves to the bottom edge while the
// selected symbol lies under it at the top of the view, and comes back when the symbol leaves.
void TestZMainFrame::layoutToolbarMakesRoomForHandles()
{
    openDocument();
    explorer()->setCurrentTool(&selector());
    addSelectedSymbol();
    QCOMPARE(designer().symbolSelection().size(), 1);
    QQuickItem *toolbar = item("liteToolbar");
    QVERIFY(toolbar);
    QTRY_VERIFY(toolbar->isVisible());
    QQuickItem *frame = toolbar->parentItem();
    QQuickItem *visual = designer().symbolSelection().first()->visual();
    QVERIFY(visual);
    const QRectF rect = visual->property("editorRect").toRectF();
    // Moves the page so that the symbol's box stands at y in the middle of the frame.
    auto placeAt = [&](qreal y) {
        const QRectF shown = visual->mapRectToItem(frame, rect);
        const QPointF shift(frame->width() / 2 - shown.center().x(), y - shown.top());
        explorer()->setPageOffset(explorer()->pageOffset() + shift);
    };
    QTRY_COMPARE(toolbar->y(), -1.0);
    placeAt(10);
    QTRY_VERIFY2(toolbar->y() > frame->height() / 2, qPrintable(QString::number(toolbar->y())));
    QCOMPARE(toolbar->y() + toolbar->height(), frame->height() + 1);
    placeAt(frame->height() / 2 - rect.height() / 2);
    QTRY_COMPARE(toolbar->y(), -1.0);
    history().undo();
    QVERIFY(history().isSaved());
}

void TestZMainFrame::unitCornerChoosesTheRulerUnit()
{
    openDocument();
    QObject *reference = m_window->findChild<QObject *>(QStringLiteral("explorerRef"));
    QVERIFY(reference);
    QQuickItem *corner = item("unitCorner");
    QVERIFY(corner);
    QVERIFY(!corner->isVisible());
    QVERIFY(reference->setProperty("visibleRuler", true));
    QVERIFY(corner->isVisible());
    QObject *style = qvariant_cast<QObject *>(evaluate(QStringLiteral("uiStyle")));
    QVERIFY(style);
    const int before = style->property("currentMeasurement").toInt();
    QVERIFY(style->setProperty("currentMeasurement", 0));
    auto *label = corner->childItems().value(0);
    QCOMPARE(label->property("text").toString(), QStringLiteral("px"));

    click(corner);
    QObject *menu = corner->property("unitSelector").value<QObject *>();
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("isPopup").toBool());
    QQuickItem *centimetres =
        findItem(qobject_cast<QQuickItem *>(menu), QStringLiteral("unitRow2"));
    QVERIFY(centimetres);
    QVERIFY(QTest::qWaitForWindowExposed(centimetres->window()));
    click(centimetres);
    QTRY_VERIFY(!menu->property("isPopup").toBool());
    QCOMPARE(style->property("currentMeasurement").toInt(), 2);
    QCOMPARE(label->property("text").toString(), QStringLiteral("cm"));

    QVERIFY(style->setProperty("currentMeasurement", before));
    QVERIFY(reference->setProperty("visibleRuler", false));
}

void TestZMainFrame::statusBarSwitches_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("after");
    QTest::newRow("resource shown") << ""
                                    << "resourceSwitch"
                                    << "resource";
    QTest::newRow("resource hidden") << "resource"
                                     << "resourceSwitch"
                                     << "";
    QTest::newRow("layers replace the resources") << "resource"
                                                  << "layerSwitch"
                                                  << "layer";
    QTest::newRow("layers hidden") << "layer"
                                   << "layerSwitch"
                                   << "";
    QTest::newRow("resources replace the layers") << "layer"
                                                  << "resourceSwitch"
                                                  << "resource";
}

void TestZMainFrame::statusBarSwitches()
{
    QFETCH(QString, before);
    QFETCH(QString, button);
    QFETCH(QString, after);
    openDocument();
    QObject *ui = m_window->findChild<QObject *>(QStringLiteral("uiManager"));
    QVERIFY(ui);
    QVERIFY(QQmlProperty::write(ui, QStringLiteral("rightDockerArea"), before));
    click(item(qPrintable(button)));
    QCOMPARE(QQmlProperty::read(ui, QStringLiteral("rightDockerArea")).toString(), after);
    QVERIFY(QQmlProperty::write(ui, QStringLiteral("rightDockerArea"), QString()));
}

void TestZMainFrame::removePageOnlyWithAPageSelected_data()
{
    // What is selected in the page grid of a document with a main page and the pages A and B.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("page A") << "A" << true;
    QTest::newRow("pages A and B") << "A B" << true;
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("the main page") << "main" << false;
    // The designer keeps a page in its selection when it leaves the document by another way
    // than the button (here the history): nothing that the grid shows is selected then.
    QTest::newRow("page A, removed") << "A removed" << false;
    QTest::newRow("page B, its adding undone") << "B undone" << false;
}

// "删除页面" is on exactly while a page that can go is selected, and then removes the selected
// pages, which leaves it off; while it is off a click changes nothing.
void TestZMainFrame::removePageOnlyWithAPageSelected()
{
    QFETCH(QString, selection);
    QFETCH(bool, enabled);
    openDocument();
    ZStage *a = history().newStageByTemplate(0);
    ZStage *b = history().newStageByTemplate(1);
    QVERIFY(a && b);
    QVERIFY(QQmlProperty::write(m_window->findChild<QObject *>(QStringLiteral("uiManager")),
                                QStringLiteral("stageGridViewOpen"), true));
    QQuickItem *button = nullptr;
    QTRY_VERIFY((button = findVisible(m_window->contentItem(),
                                      QStringLiteral("removeStageButton"))) != nullptr);

    designer().unselectAll();
    const QStringList names = selection.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        if (name == QLatin1String("A"))
            designer().select(a);
        else if (name == QLatin1String("B"))
            designer().select(b);
        else if (name == QLatin1String("main"))
            designer().select(document().mainStage());
        else if (name == QLatin1String("removed"))
            history().removeStages(QList<QObject *> { a });
        else if (name == QLatin1String("undone"))
            history().undo();
    }
    const int pages = document().stageCount();
    const int selected = designer().stageSelection().size();
    QCOMPARE(button->isEnabled(), enabled);
    click(button);
    if (enabled) {
        QTRY_COMPARE(document().stageCount(), pages - selected);
        QTRY_VERIFY(!button->isEnabled());
    } else {
        // A click on a button that is off reaches nothing: the pages stay as they are.
        QCoreApplication::processEvents();
        QCOMPARE(document().stageCount(), pages);
    }
    QVERIFY(QQmlProperty::write(m_window->findChild<QObject *>(QStringLiteral("uiManager")),
                                QStringLiteral("stageGridViewOpen"), false));
}

// With no document the page area shows the hint in the page view's place: New, Open and the
// welcome dialog by a click, and the five newest recent documents, one of which opens by a
// click and takes the hint away.
void TestZMainFrame::noDocumentHint()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    document().clearRecentDocuments();
    QStringList saved;
    for (int i = 0; i < 6; ++i) {
        QVERIFY(document().create());
        const QString path = files.filePath(QStringLiteral("hint %1.zis").arg(i));
        QVERIFY(document().save(QUrl::fromLocalFile(path), false));
        saved.prepend(path);
        document().close();
        QTRY_VERIFY(document().empty());
    }
    QQuickItem *card = nullptr;
    QTRY_VERIFY((card = findVisible(m_window->contentItem(), QStringLiteral("noDocumentCard"))) !=
                nullptr);
    QVERIFY(!item("zExplorer")->isVisible());

    const auto listed = [this] {
        QStringList paths;
        for (QQuickItem *entry :
             visibleItemsByPosition(m_window->contentItem(), QStringLiteral("hintRecentEntry")))
            paths << entry->property("path").toString();
        return paths;
    };
    QTRY_COMPARE(listed(), saved.mid(0, 5));
    // A screenshot of the hint with its recent documents is left in /tmp/shots, once the saves'
    // progress overlay has gone.
    QTRY_VERIFY(!evaluate(QStringLiteral("progressOverlay.active")).toBool());
    QVERIFY(waitForFrame(m_window));
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    QVERIFY(m_window->grabWindow().save(QStringLiteral("/tmp/shots/no-document-hint.png")));

    const auto button = [this](const char *name) {
        return findVisible(m_window->contentItem(), QString::fromLatin1(name));
    };
    click(button("hintNewButton"));
    QTRY_VERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.item !== null")).toBool());
    QVERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.source.toString()"))
                .toString()
                .endsWith(QLatin1String("ZNewDocumentDialog.qml")));
    evaluate(QStringLiteral("zDialogSet.documentLoader.item.close()"));
    QTRY_VERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.item === null")).toBool());

    click(button("hintOpenButton"));
    QTRY_VERIFY(evaluate(QStringLiteral("openDocumentDialog.isOpen")).toBool());
    QVERIFY(evaluate(QStringLiteral("openDocumentDialog.cancel()")).toBool());

    click(button("hintWelcomeButton"));
    QTRY_VERIFY(
        evaluate(QStringLiteral("welcomeDialog.item !== null && welcomeDialog.item.visible"))
            .toBool());
    evaluate(QStringLiteral("welcomeDialog.item.close()"));
    QTRY_VERIFY(evaluate(QStringLiteral("welcomeDialog.item === null")).toBool());
    QVERIFY(document().empty());

    click(findVisibleWith(m_window->contentItem(), QStringLiteral("hintRecentEntry"), "path",
                          saved.at(1)));
    QTRY_COMPARE(document().url(), QUrl::fromLocalFile(saved.at(1)));
    QTRY_VERIFY(!card->isVisible());
    QTRY_VERIFY(item("zExplorer")->isVisible());
    document().clearRecentDocuments();
}

// The watch that holds back the parts a window's first frame does not show: ready once its
// window has drawn, or at once when needed (also outside a window), and ready for good. While
// the program holds its start-up work, a drawn window waits for the release.
void TestZMainFrame::afterFirstFrameWatch()
{
    QQmlComponent inWindow(m_core.engine());
    inWindow.setData("import QtQuick 2.5\nimport QtQuick.Window 2.2\nimport \".\"\n"
                     "Window {\n"
                     "    width: 40; height: 40\n"
                     "    readonly property bool ready: watch.ready\n"
                     "    readonly property bool drawn: watch.__drawn\n"
                     "    ZAfterFirstFrame { id: watch }\n"
                     "}\n",
                     QUrl(QStringLiteral("qrc:/qml/watchInWindow.qml")));
    QScopedPointer<QQuickWindow> window(qobject_cast<QQuickWindow *>(inWindow.create()));
    QVERIFY2(window, qPrintable(inWindow.errorString()));
    QVERIFY(!window->property("ready").toBool());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    QTRY_VERIFY(window->property("ready").toBool());

    ZDeferredStartup::hold();
    const auto releaseAtEnd = qScopeGuard([] { ZDeferredStartup::release(); });
    QScopedPointer<QQuickWindow> held(qobject_cast<QQuickWindow *>(inWindow.create()));
    QVERIFY2(held, qPrintable(inWindow.errorString()));
    held->show();
    QVERIFY(QTest::qWaitForWindowExposed(held.data()));
    QTRY_VERIFY(held->property("drawn").toBool());
    // The queued look after the frame runs and finds the work held.
    QCoreApplication::processEvents();
    QVERIFY(!held->property("ready").toBool());
    ZDeferredStartup::release();
    QVERIFY(held->property("ready").toBool());

    QQmlComponent alone(m_core.engine(), QUrl(QStringLiteral("qrc:/qml/ZAfterFirstFrame.qml")));
    QScopedPointer<QObject> watch(alone.create());
    QVERIFY2(watch, qPrintable(alone.errorString()));
    QCoreApplication::processEvents();
    QVERIFY(!watch->property("ready").toBool());
    QVERIFY(watch->setProperty("needed", true));
    QVERIFY(watch->property("ready").toBool());
    QVERIFY(watch->setProperty("needed", false));
    QVERIFY(watch->property("ready").toBool());
}

ZEKRA_TEST_MAIN(TestZMainFrame)
#include "tst_zmainframe.moc"
