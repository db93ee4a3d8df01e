// The resource library of the right dock on the real main window, driven by the mouse: the
// format badge's active triangle, adding a library symbol by its thumbnail, applying its
// format through the badge, the disabled badge, collapsing a category, collecting the edit
// symbol through a category header, and a screenshot of the dock.
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZQuickItems.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZPopup.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUndoStack>

using Lib = ZTestTemplateLibrary;

namespace {
// A 160 x 120 picture: a filled ellipse of colour on a transparent ground.
bool writeIcon(const QString &path, const QColor &colour)
{
    QImage icon(160, 120, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawEllipse(QRectF(10, 10, 140, 100));
    painter.end();
    return icon.save(path);
}
} // namespace

class TestZResourceLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void badgeTriangle_data();
    void badgeTriangle();
    void thumbnailClickAddsSymbolInOneStep();
    void disabledBadgeLetsTheClickAddTheSymbol();
    void collapsingKeepsTheCount();
    void screenshot();
    void headerCollectsTheEditSymbol();

private:
    // A red rectangle symbol on the main stage, not selected.
    ZSymbol *addRectangle();
    QQuickItem *library() const;
    // The visible thumbnail cell of the library item with that GUID.
    QQuickItem *cell(const QString &guid) const;
    QQuickItem *header() const;
    QString badgeImage(QQuickItem *cellItem) const;
    QPoint toWindow(QQuickItem *item, qreal x, qreal y) const;
    void moveAway();
    int steps() const { return history().undoStack()->count(); }
    int stageSymbols() const { return document().mainStage()->symbolChildren().size(); }
    ZCategorize *category() const;
    int categoryItemCount() const;

    ZekraCoreFixture m_core;
    QQuickWindow *m_window = nullptr;
};

void TestZResourceLibrary::initTestCase()
{
    initProgramResources();
    QVERIFY(m_core.installTestTemplates());
    QVERIFY(Lib(m_core.templateFolder()).addTextStyleVisual());
    QVERIFY(m_core.start());
    // The collected symbols are saved as the program saves them, then the library reads them.
    QVERIFY(Lib::addCollectedItems(m_core.resourceFolder()));
    // Their icons, as the grab after a collect leaves them.
    const QString symbols =
        Lib::packageFolder(m_core.resourceFolder(), Lib::collectedPackageGuid()) + "/Symbol/";
    QVERIFY(writeIcon(symbols + Lib::collectedSymbolGuid() + "/icon.png", QColor("#3a7bd5")));
    QVERIFY(writeIcon(symbols + Lib::collectedTextStyleGuid() + "/icon.png", QColor("#e05050")));
    resource().uninitialize();
    QVERIFY(resource().initialize(QUrl::fromLocalFile(m_core.templateFolder()),
                                  QUrl::fromLocalFile(m_core.resourceFolder())));
    QVERIFY(category());
    m_window = createMainWindow(m_core.engine());
    QVERIFY(m_window);
    // The window takes no presses during its first half second.
    QVERIFY(waitForStartupMask(m_window));
}

void TestZResourceLibrary::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    m_core.stop();
}

// Every test starts on a new document with the library shown and an empty history.
void TestZResourceLibrary::init()
{
    QVERIFY(openNewDocument());
    evaluateInWindow(m_window,
                     QStringLiteral("uiManager.topPanelName = ''; "
                                    "uiManager.rightDockerArea = 'resource'"));
    QTRY_VERIFY(library());
    QTRY_VERIFY(library()->isVisible());
    QTRY_VERIFY(cell(Lib::collectedSymbolGuid()));
    history().undoStack()->clear();
    moveAway();
}

void TestZResourceLibrary::cleanup()
{
    ZPopup::closeAllPopups();
    if (!document().empty())
        designer().unselectAll();
    auto *sub = qobject_cast<ZSubCategorize *>(category()->subCategorize().value(0));
    if (sub)
        sub->setExpand(true);
}

ZSymbol *TestZResourceLibrary::addRectangle()
{
    auto *shape = new ZStyleShape(false);
    auto *rectangle = new ZRectangle();
    shape->setGeometry(rectangle, true);
    rectangle->setControlPoint(2, QPointF(40, 30));
    shape->setEditorRect(QRectF(0, 0, 40, 30));
    shape->setBrush(Qt::red);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setPosition(QPointF(20, 20));
    symbol->setName(QStringLiteral("R"));
    document().mainStage()->appendSymbol(symbol);
    history().undoStack()->clear();
    return symbol;
}

QQuickItem *TestZResourceLibrary::library() const
{
    return findItem(m_window->contentItem(), QStringLiteral("resourceLibrary"));
}

QQuickItem *TestZResourceLibrary::cell(const QString &guid) const
{
    QList<QQuickItem *> pending { library() };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item)
            continue;
        if (item->objectName() == QLatin1String("resourceCell") && item->isVisible()) {
            auto *libraryItem = qvariant_cast<QObject *>(item->property("item"));
            if (libraryItem && libraryItem->property("guid").toString() == guid)
                return item;
        }
        pending.append(item->childItems());
    }
    return nullptr;
}

QQuickItem *TestZResourceLibrary::header() const
{
    return findItem(library(), QStringLiteral("resourceHeader"));
}

QString TestZResourceLibrary::badgeImage(QQuickItem *cellItem) const
{
    QQuickItem *badge = findItem(cellItem, QStringLiteral("formatBadge"));
    return badge ? badge->property("source").toUrl().fileName() : QString();
}

QPoint TestZResourceLibrary::toWindow(QQuickItem *item, qreal x, qreal y) const
{
    return item->mapToScene(QPointF(x, y)).toPoint();
}

void TestZResourceLibrary::moveAway()
{
    // Onto the dock's title, where nothing reacts to the mouse.
    QTest::mouseMove(m_window, toWindow(library(), 60, 15));
}

ZCategorize *TestZResourceLibrary::category() const
{
    const QList<QObject *> categories = resource().symbolCategorizes();
    for (QObject *object : categories) {
        auto *found = qobject_cast<ZCategorize *>(object);
        if (found && found->pkGuid() == Lib::collectedPackageGuid())
            return found;
    }
    return nullptr;
}

int TestZResourceLibrary::categoryItemCount() const
{
    int count = 0;
    for (QObject *sub : category()->subCategorize())
        count += qobject_cast<ZSubCategorize *>(sub)->items().size();
    return count;
}

// A point (x, y) of the 20 x 20 badge belongs to its active part when 20 - y <= x. With a
// selection the mouse over the active part shows the hover picture, and a press and release
// there applies the library symbol's format in one undo step; elsewhere on the badge the
// click does nothing at all (no format, no new symbol).
void TestZResourceLibrary::badgeTriangle_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("active");
    QTest::newRow("bottom right corner") << 19 << 19 << true;
    QTest::newRow("on the diagonal") << 10 << 10 << true;
    QTest::newRow("just above the diagonal") << 9 << 10 << false;
    QTest::newRow("near the top right") << 19 << 1 << true;
    QTest::newRow("left of the top right") << 17 << 1 << false;
    QTest::newRow("near the bottom left") << 1 << 19 << true;
    QTest::newRow("bottom left corner") << 0 << 19 << false;
    QTest::newRow("top left") << 3 << 3 << false;
}

void TestZResourceLibrary::badgeTriangle()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, active);
    ZSymbol *target = addRectangle();
    designer().select(target, true);
    QQuickItem *thumbnail = cell(Lib::collectedSymbolGuid());
    QVERIFY(thumbnail);
    QTRY_COMPARE(badgeImage(thumbnail), QStringLiteral("format.png"));
    QQuickItem *badge = findItem(thumbnail, QStringLiteral("formatBadge"));
    QCOMPARE(QSizeF(badge->width(), badge->height()), QSizeF(20, 20));
    const int symbols = stageSymbols();

    const QPoint point = toWindow(badge, x, y);
    QTest::mouseMove(m_window, point);
    QTRY_COMPARE(badgeImage(thumbnail),
                 active ? QStringLiteral("formatHover.png") : QStringLiteral("format.png"));
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, point);
    QTRY_COMPARE(badgeImage(thumbnail),
                 active ? QStringLiteral("formatPressed.png") : QStringLiteral("format.png"));
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, point);

    QCOMPARE(stageSymbols(), symbols);
    QCOMPARE(steps(), active ? 1 : 0);
    QCOMPARE(target->opacityVs(), active ? 0.5 : 1.0);
    if (active) {
        history().undoStack()->undo();
        QCOMPARE(target->opacityVs(), 1.0);
    }
}

// A click on the thumbnail (outside the badge) adds the library symbol to the page in one
// undo step and selects it in place of the selection before; the undo takes it away again.
void TestZResourceLibrary::thumbnailClickAddsSymbolInOneStep()
{
    ZSymbol *before = addRectangle();
    designer().select(before, true);
    QQuickItem *thumbnail = cell(Lib::collectedSymbolGuid());
    QVERIFY(thumbnail);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                      toWindow(thumbnail, 20, thumbnail->height() / 2));
    QCOMPARE(stageSymbols(), 2);
    QCOMPARE(steps(), 1);
    ZSymbol *added = nullptr;
    for (ZSymbol *symbol : document().mainStage()->symbolChildren()) {
        if (symbol != before)
            added = symbol;
    }
    QVERIFY(added);
    QCOMPARE(added->opacityVs(), 0.5);
    QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { added });
    history().undoStack()->undo();
    QCOMPARE(stageSymbols(), 1);
}

// With nothing selected the badge shows its disabled picture, takes no hover, and a click on
// its active part reaches the thumbnail, which adds the symbol.
void TestZResourceLibrary::disabledBadgeLetsTheClickAddTheSymbol()
{
    QVERIFY(designer().noSelection());
    QQuickItem *thumbnail = cell(Lib::collectedSymbolGuid());
    QVERIFY(thumbnail);
    QCOMPARE(badgeImage(thumbnail), QStringLiteral("formatDisable.png"));
    QQuickItem *badge = findItem(thumbnail, QStringLiteral("formatBadge"));
    const QPoint point = toWindow(badge, 18, 18);
    QTest::mouseMove(m_window, point);
    // The badge's mouse area follows the pointer even while the badge is disabled.
    QQuickItem *badgeArea = badge->childItems().value(0);
    QVERIFY(badgeArea);
    QTRY_VERIFY(badgeArea->property("containsMouse").toBool());
    QCOMPARE(badgeImage(thumbnail), QStringLiteral("formatDisable.png"));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(stageSymbols(), 1);
    QCOMPARE(steps(), 1);
}

// A header click folds the category and the next one opens it; the count stays in the title.
void TestZResourceLibrary::collapsingKeepsTheCount()
{
    QQuickItem *bar = header();
    QVERIFY(bar);
    const QString title = QStringLiteral("Test collection (%1)").arg(categoryItemCount());
    QCOMPARE(bar->property("title").toString(), title);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                      toWindow(bar, bar->width() / 2, bar->height() / 2));
    QTRY_VERIFY(!cell(Lib::collectedSymbolGuid()));
    QCOMPARE(bar->property("expand").toBool(), false);
    QCOMPARE(bar->property("title").toString(), title);

    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                      toWindow(bar, bar->width() / 2, bar->height() / 2));
    QTRY_VERIFY(cell(Lib::collectedSymbolGuid()));
    QCOMPARE(bar->property("expand").toBool(), true);
    QCOMPARE(bar->property("title").toString(), title);
}

void TestZResourceLibrary::screenshot()
{
    ZSymbol *target = addRectangle();
    designer().select(target, true);
    QQuickItem *thumbnail = cell(Lib::collectedSymbolGuid());
    QVERIFY(thumbnail);
    // The mouse rests on the first badge's active part, so it shows its hover picture.
    QQuickItem *badge = findItem(thumbnail, QStringLiteral("formatBadge"));
    QTest::mouseMove(m_window, toWindow(badge, 16, 16));
    QTRY_COMPARE(badgeImage(thumbnail), QStringLiteral("formatHover.png"));
    // The thumbnails load asynchronously.
    QVERIFY(waitForLoaded(m_window));

    const QImage frame = m_window->grabWindow();
    QVERIFY(!frame.isNull());
    QQuickItem *dock = library();
    const QRectF area = dock->mapRectToScene(QRectF(0, 0, dock->width(), dock->height()));
    const qreal ratio = frame.devicePixelRatio();
    const QImage part = frame.copy(QRect(int(area.x() * ratio), int(area.y() * ratio),
                                         int(area.width() * ratio), int(360 * ratio)));
    QVERIFY(!ZPageViewFixture::saveScreenshot(part, QStringLiteral("resource-library")).isEmpty());

    // The hovered cell shows its light grey patch.
    const QPoint patch = toWindow(thumbnail, 3, 3);
    QCOMPARE(frame.pixelColor(int(patch.x() * ratio), int(patch.y() * ratio)), QColor("#dddddd"));
}

// The header's star collects the edit symbol into the header's package: the category gains
// one item, and its favourite folder lies in the package.
void TestZResourceLibrary::headerCollectsTheEditSymbol()
{
    ZSymbol *symbol = addRectangle();
    designer().setEditSymbol(symbol);
    QCOMPARE(designer().editSymbol(), symbol);
    QQuickItem *bar = header();
    QVERIFY(bar);
    const int before = categoryItemCount();

    // The star sits 8 pixels in from the header's right end, 18 pixels wide.
    const QPoint star = toWindow(bar, bar->width() - 17, bar->height() / 2);
    QTest::mouseMove(m_window, star);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, star);

    QTRY_COMPARE(categoryItemCount(), before + 1);
    QString added;
    for (QObject *sub : category()->subCategorize()) {
        for (QObject *item : qobject_cast<ZSubCategorize *>(sub)->items()) {
            const QString guid = item->property("guid").toString();
            if (guid != Lib::collectedSymbolGuid() && guid != Lib::collectedTextStyleGuid())
                added = guid;
        }
    }
    QVERIFY(!added.isEmpty());
    const QString folder =
        Lib::packageFolder(m_core.resourceFolder(), Lib::collectedPackageGuid()) +
        QStringLiteral("/Symbol/") + added;
    QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/favority.json")), qPrintable(folder));
    QCOMPARE(steps(), 0);
}

ZEKRA_TEST_MAIN(TestZResourceLibrary)
#include "tst_zresourcelibrary.moc"
