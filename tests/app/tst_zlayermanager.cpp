// The layer list of the right dock on the real main window, driven by the mouse: the row
// lookup, Control and Shift selection, the visibility and lock sweeps, dropping below the
// last row, locked symbols, entering and leaving groups, renaming, the group blender menu,
// and a screenshot of the list.
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZQuickItems.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZLayerListModel.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZPopup.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/ZStyleShape.h"

#include <QPainter>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QUndoStack>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>

using Lib = ZTestTemplateLibrary;

class TestZLayerManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void groupRowsFollowFoldingAndThePage();
    void selectSymbolByMouse_data();
    void selectSymbolByMouse();
    void controlThenShiftSelectsTheRange();
    void shiftWithNothingSelectedSelectsOnlyThatRow();
    void visibilitySweepHidesAndDeselects();
    void dropBelowLastRowMovesBeforeTheLastSymbol();
    void lockedSymbolIsNeitherSelectedNorEntered();
    void doubleClicksEnterAndLeaveAGroup();
    void memberClickSelectsItAndTheStatusBarNamesIt_data();
    void memberClickSelectsItAndTheStatusBarNamesIt();
    void renameIsCutAt15AndOneStep();
    void longListScrolls();
    void blenderMenu_data();
    void blenderMenu();
    void layerBlendingGroupsTheSelection();
    void firstRowIsWholeUnderTheTitle();
    void kindNamesOfAPageAGroupAndAMapSheet();
    void screenshot();

private:
    // Puts count named rectangles on the main stage, the first lowest ("S0", "S1", ...), and
    // waits until the list shows them. The list shows the top layer first.
    void addSymbols(int count);
    // Groups the named symbols into a new group named "G" with the blender guid, expanded.
    ZSymbol *group(const QStringList &names, const QString &blenderGuid = QString());
    ZSymbol *symbol(const QString &name) const;
    // The top-level symbols as the list shows them, by name.
    QStringList rowNames() const;
    QStringList selectedNames() const;
    QQuickItem *manager() const;
    // Whether the rows made for the current symbols have their places in the list (the list
    // lays out new rows before the next frame).
    bool rowsLaidOut() const;
    // A point of list row (20 pixels a row) at x, in window coordinates, once the rows are
    // laid out.
    QPoint rowPoint(int row, qreal x = 70) const;
    // The visible item named name in list row row, and its centre in window coordinates.
    QQuickItem *rowItem(int row, const QString &name) const;
    QPoint rowItemPoint(int row, const QString &name) const;
    // The visible entry of a category menu for guid (the empty text: the none entry).
    QQuickItem *menuEntry(QQuickItem *menu, const QString &guid) const;
    // Saves the top of the manager (title and eight rows) from a grab of the window.
    QString saveListShot(const QImage &frame, const QString &name) const;
    // The texts of the visible items named name under root, left to right and top to bottom.
    QStringList shownTexts(QQuickItem *root, const QString &name) const;
    // What the status bar's path of pages shows, left to right.
    QStringList breadcrumb() const;
    int steps() const { return history().undoStack()->count(); }

    ZekraCoreFixture m_core;
    QQuickWindow *m_window = nullptr;
};

void TestZLayerManager::initTestCase()
{
    initProgramResources();
    QVERIFY(m_core.installTestTemplates());
    QVERIFY(Lib(m_core.templateFolder()).addTestBlender());
    QVERIFY(m_core.start());
    m_window = createMainWindow(m_core.engine());
    QVERIFY(m_window);
    // The window takes no presses during its first half second.
    QVERIFY(waitForStartupMask(m_window));
}

void TestZLayerManager::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    m_core.stop();
}

// Every test starts on a new document with the layer list shown and an empty history.
void TestZLayerManager::init()
{
    QVERIFY(openNewDocument());
    evaluateInWindow(m_window,
                     QStringLiteral("uiManager.topPanelName = ''; "
                                    "uiManager.rightDockerArea = 'layer'"));
    QTRY_VERIFY(manager());
    QTRY_VERIFY(manager()->isVisible());
}

void TestZLayerManager::cleanup()
{
    ZPopup::closeAllPopups();
    if (!document().empty())
        designer().unselectAll();
}

void TestZLayerManager::addSymbols(int count)
{
    ZStage *stage = document().mainStage();
    for (int i = 0; i < count; ++i) {
        auto *shape = new ZStyleShape(false);
        auto *rectangle = new ZRectangle();
        shape->setGeometry(rectangle, true);
        rectangle->setControlPoint(2, QPointF(40, 30));
        shape->setEditorRect(QRectF(0, 0, 40, 30));
        shape->setBrush(Qt::red);
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(shape, true);
        symbol->setPosition(QPointF(20 + 30 * i, 20 + 20 * i));
        symbol->setZ(i + 1);
        symbol->setName(QStringLiteral("S%1").arg(i));
        stage->appendSymbol(symbol);
    }
    QTRY_COMPARE(QQmlProperty::read(manager(), QStringLiteral("symbols")).toList().size(),
                 stage->symbolChildren().size());
    history().undoStack()->clear();
}

ZSymbol *TestZLayerManager::group(const QStringList &names, const QString &blenderGuid)
{
    QList<QObject *> members;
    for (const QString &name : names)
        members.append(symbol(name));
    designer().select(members, true);
    history().composeComponent(blenderGuid);
    designer().unselectAll();
    ZSymbol *result = nullptr;
    for (ZSymbol *child : document().mainStage()->symbolChildren()) {
        if (child->visual() && child->visual()->isPage())
            result = child;
    }
    if (result) {
        result->setName(QStringLiteral("G"));
        result->setExpand(true);
    }
    history().undoStack()->clear();
    return result;
}

ZSymbol *TestZLayerManager::symbol(const QString &name) const
{
    for (ZSymbol *child : document().mainStage()->symbolChildren()) {
        if (child->name() == name)
            return child;
    }
    return nullptr;
}

QStringList TestZLayerManager::rowNames() const
{
    QStringList names;
    const QVariantList rows = QQmlProperty::read(manager(), QStringLiteral("symbols")).toList();
    for (const QVariant &row : rows)
        names << row.value<QObject *>()->property("name").toString();
    return names;
}

QStringList TestZLayerManager::selectedNames() const
{
    QStringList names;
    for (const QString &name : rowNames()) {
        if (designer().isSelected(symbol(name)))
            names << name;
    }
    return names;
}

QQuickItem *TestZLayerManager::manager() const
{
    return findItem(m_window->contentItem(), QStringLiteral("layerManager"));
}

bool TestZLayerManager::rowsLaidOut() const
{
    QSet<int> tops;
    int count = 0;
    QList<QQuickItem *> pending { manager() };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->isVisible() &&
            (item->objectName() == QLatin1String("layerRow") ||
             item->objectName() == QLatin1String("memberRow"))) {
            tops.insert(qRound(item->mapToScene(QPointF(0, 0)).y()));
            ++count;
        }
        pending.append(item->childItems());
    }
    return tops.size() == count;
}

QPoint TestZLayerManager::rowPoint(int row, qreal x) const
{
    // A row not laid out in time gives a point the caller's checks then miss.
    if (!QTest::qWaitFor([this] { return rowsLaidOut(); }))
        qWarning("layer rows not laid out");
    QQuickItem *list = findItem(manager(), QStringLiteral("layerListMouse"));
    return list ? list->mapToScene(QPointF(x, row * 20 + 10)).toPoint() : QPoint();
}

QQuickItem *TestZLayerManager::rowItem(int row, const QString &name) const
{
    const int y = rowPoint(row).y();
    QList<QQuickItem *> pending { manager() };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == name && item->isVisible()) {
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            if (qAbs(centre.y() - y) < 10)
                return item;
        }
        pending.append(item->childItems());
    }
    return nullptr;
}

QPoint TestZLayerManager::rowItemPoint(int row, const QString &name) const
{
    QQuickItem *item = rowItem(row, name);
    return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint()
                : QPoint();
}

QString TestZLayerManager::saveListShot(const QImage &frame, const QString &name) const
{
    const QRectF dock =
        manager()->mapRectToScene(QRectF(0, 0, manager()->width(), manager()->height()));
    const qreal ratio = frame.devicePixelRatio();
    const QImage part = frame.copy(QRect(int(dock.x() * ratio), int(dock.y() * ratio),
                                         int(dock.width() * ratio), int(200 * ratio)));
    return ZPageViewFixture::saveScreenshot(part, name);
}

QStringList TestZLayerManager::shownTexts(QQuickItem *root, const QString &name) const
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> pending { root };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible())
            continue;
        if (name.isEmpty() ? item->inherits("QQuickText") : item->objectName() == name)
            found.append(item);
        pending.append(item->childItems());
    }
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        const QPointF pa = a->mapToScene(QPointF());
        const QPointF pb = b->mapToScene(QPointF());
        return qFuzzyCompare(pa.y(), pb.y()) ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    QStringList texts;
    for (QQuickItem *item : found)
        texts << item->property("text").toString();
    return texts;
}

QStringList TestZLayerManager::breadcrumb() const
{
    QQuickItem *path = findItem(m_window->contentItem(), QStringLiteral("breadcrumb"));
    return path ? shownTexts(path, QString()) : QStringList();
}

QQuickItem *TestZLayerManager::menuEntry(QQuickItem *menu, const QString &guid) const
{
    QList<QQuickItem *> pending { menu };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == QLatin1String("menuEntry") && item->isVisible() &&
            item->property("guid").toString() == guid)
            return item;
        pending.append(item->childItems());
    }
    return nullptr;
}

void TestZLayerManager::selectSymbolByMouse_data()
{
    // Rows: S3, S2, G, then G's members S1 and S0 (expanded).
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("member");
    QTest::newRow("above the list") << -5.0 << -1 << ""
                                    << "";
    QTest::newRow("at the top") << 0.0 << -1 << ""
                                << "";
    QTest::newRow("first row") << 1.0 << 0 << "S3"
                               << "";
    QTest::newRow("start of the second row") << 20.0 << 1 << "S2"
                                             << "";
    QTest::newRow("group row") << 59.5 << 2 << "G"
                               << "";
    QTest::newRow("first member") << 60.0 << -2 << "G"
                                  << "S1";
    QTest::newRow("second member") << 99.0 << -2 << "G"
                                   << "S0";
    QTest::newRow("just past the end") << 100.0 << 3 << ""
                                       << "";
    QTest::newRow("far past the end") << 900.0 << 3 << ""
                                      << "";
}

// The rows follow a group's folding and the page's symbols: the members shown, where each row
// starts and which row a height hits.
void TestZLayerManager::groupRowsFollowFoldingAndThePage()
{
    addSymbols(3);
    ZSymbol *g = group({ QStringLiteral("S0"), QStringLiteral("S1") });
    QVERIFY(g);
    auto *rows = manager()->findChild<ZLayerListModel *>();
    QVERIFY(rows);
    QTRY_COMPARE(rowNames(), QStringList({ "S2", "G" }));
    const auto members = [rows] {
        return rows->index(1).data(ZLayerListModel::MembersRole).value<QList<QObject *>>().size();
    };
    QCOMPARE(rows->index(1).data(ZLayerListModel::GroupRole).toBool(), true);
    QCOMPARE(members(), 2);
    QCOMPARE(rows->rowTop(2), 80.0);
    QCOMPARE(rows->rowAt(45).value(QStringLiteral("index")).toInt(), -2);

    g->setExpand(false);
    QCOMPARE(members(), 0);
    QCOMPARE(rows->rowTop(2), 40.0);
    QCOMPARE(rows->rowAt(45).value(QStringLiteral("index")).toInt(), 2);
    g->setExpand(true);
    QCOMPARE(members(), 2);

    addSymbols(1);
    QCOMPARE(rows->rowCount(), 3);
    QVERIFY(rowNames().contains(QStringLiteral("S0")));
}

void TestZLayerManager::selectSymbolByMouse()
{
    QFETCH(double, y);
    QFETCH(int, result);
    QFETCH(QString, current);
    QFETCH(QString, member);
    addSymbols(4);
    QVERIFY(group({ QStringLiteral("S0"), QStringLiteral("S1") }));
    QTRY_COMPARE(rowNames(), QStringList({ "S3", "S2", "G" }));

    QVariant index;
    QVERIFY(QMetaObject::invokeMethod(manager(), "selectSymbolByMouse",
                                      Q_RETURN_ARG(QVariant, index), Q_ARG(QVariant, y)));
    QCOMPARE(index.toInt(), result);
    auto nameOf = [this](const char *property) {
        QObject *object = manager()->property(property).value<QObject *>();
        return object ? object->property("name").toString() : QString();
    };
    QCOMPARE(nameOf("__currentSymbol"), current);
    QCOMPARE(nameOf("__currentSubSymbol"), member);
}

void TestZLayerManager::controlThenShiftSelectsTheRange()
{
    addSymbols(6);
    QCOMPARE(rowNames(), QStringList({ "S5", "S4", "S3", "S2", "S1", "S0" }));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, rowPoint(1));
    QCOMPARE(selectedNames(), QStringList({ "S4" }));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::ShiftModifier, rowPoint(4));
    QCOMPARE(selectedNames(), QStringList({ "S4", "S3", "S2", "S1" }));
    // Control takes a selected row out and puts an unselected one in.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, rowPoint(2));
    QCOMPARE(selectedNames(), QStringList({ "S4", "S2", "S1" }));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, rowPoint(5));
    QCOMPARE(selectedNames(), QStringList({ "S4", "S2", "S1", "S0" }));
    // A plain click selects only its row.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(3));
    QCOMPARE(selectedNames(), QStringList({ "S2" }));
    QCOMPARE(steps(), 0);
}

void TestZLayerManager::shiftWithNothingSelectedSelectsOnlyThatRow()
{
    addSymbols(6);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QCOMPARE(manager()->property("lastClickSymbolIdx").toInt(), 0);
    designer().unselectAll();
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::ShiftModifier, rowPoint(3));
    QCOMPARE(selectedNames(), QStringList({ "S2" }));
    // That row is now the start of the next range.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::ShiftModifier, rowPoint(5));
    QCOMPARE(selectedNames(), QStringList({ "S2", "S1", "S0" }));
}

void TestZLayerManager::visibilitySweepHidesAndDeselects()
{
    addSymbols(7);
    designer().select(QList<QObject *>({ symbol("S4"), symbol("S3") }), true);
    QCOMPARE(selectedNames(), QStringList({ "S4", "S3" }));
    const QPoint start = rowItemPoint(0, QStringLiteral("visibleSwitch"));
    QVERIFY(!start.isNull());
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start);
    QVERIFY(!symbol("S6")->visibleVs());
    for (int row = 1; row <= 5; ++row)
        QTest::mouseMove(m_window, QPoint(start.x(), rowPoint(row).y()));
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier,
                        QPoint(start.x(), rowPoint(5).y()));

    for (const char *name : { "S6", "S5", "S4", "S3", "S2", "S1" })
        QVERIFY2(!symbol(name)->visibleVs(), name);
    QVERIFY(symbol("S0")->visibleVs());
    QVERIFY(selectedNames().isEmpty());
    QCOMPARE(steps(), 0);
    QVERIFY(!manager()->property("pressedForVisible").toBool());

    // Pressing a hidden row's switch shows it again, alone.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                      rowItemPoint(2, QStringLiteral("visibleSwitch")));
    QVERIFY(symbol("S4")->visibleVs());
    QVERIFY(!symbol("S5")->visibleVs());
}

void TestZLayerManager::dropBelowLastRowMovesBeforeTheLastSymbol()
{
    addSymbols(4);
    QCOMPARE(rowNames(), QStringList({ "S3", "S2", "S1", "S0" }));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QCOMPARE(selectedNames(), QStringList({ "S2" }));

    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QTest::mouseMove(m_window, rowPoint(2));
    QTest::mouseMove(m_window, rowPoint(6));
    QVERIFY(manager()->property("isDraging").toBool());
    QCOMPARE(manager()->property("dragingToIdx").toInt(), 3);
    QVERIFY(findItem(manager(), QStringLiteral("dropMarker"))->isVisible());
    QVERIFY(!saveListShot(m_window->grabWindow(), QStringLiteral("layer-manager-drop")).isEmpty());
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(6));

    QCOMPARE(steps(), 1);
    QTRY_COMPARE(rowNames(), QStringList({ "S3", "S1", "S0", "S2" }));
    QVERIFY(!findItem(manager(), QStringLiteral("dropMarker"))->isVisible());
    history().undo();
    QTRY_COMPARE(rowNames(), QStringList({ "S3", "S2", "S1", "S0" }));
}

void TestZLayerManager::lockedSymbolIsNeitherSelectedNorEntered()
{
    addSymbols(3);
    ZSymbol *locked = group({ QStringLiteral("S0"), QStringLiteral("S1") });
    QVERIFY(locked);
    locked->setExpand(false);
    locked->setLocked(true);
    QTRY_COMPARE(rowNames(), QStringList({ "S2", "G" }));
    ZPage *stage = document().mainStage();

    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QVERIFY(!designer().isSelected(locked));
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QCOMPARE(designer().designPage(), stage);
    QVERIFY(!designer().isSelected(locked));

    // Its lock switch still works, and unlocked it selects.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                      rowItemPoint(1, QStringLiteral("lockSwitch")));
    QVERIFY(!locked->locked());
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QCOMPARE(selectedNames(), QStringList({ "G" }));
    QCOMPARE(steps(), 0);
}

void TestZLayerManager::doubleClicksEnterAndLeaveAGroup()
{
    addSymbols(3);
    ZSymbol *g = group({ QStringLiteral("S0"), QStringLiteral("S1") });
    QVERIFY(g);
    g->setExpand(false);
    QTRY_COMPARE(rowNames(), QStringList({ "S2", "G" }));

    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QCOMPARE(designer().designPage(), qobject_cast<ZPage *>(g->visual()));
    QTRY_COMPARE(rowNames(), QStringList({ "S1", "S0" }));
    // The bottom shows the group's blender in place of the layer blending button.
    QTRY_VERIFY(findItem(manager(), QStringLiteral("pageBlenderLabel"))->isVisible());
    QVERIFY(!findItem(manager(), QStringLiteral("layerBlendingButton"))->isVisible());

    // Empty space below the rows, inside the group's page: back to the stage.
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(8));
    QCOMPARE(designer().designPage(), static_cast<ZPage *>(document().mainStage()));
    QTRY_COMPARE(rowNames(), QStringList({ "S2", "G" }));
    // On the stage there is no level above.
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(8));
    QCOMPARE(designer().designPage(), static_cast<ZPage *>(document().mainStage()));
    QCOMPARE(steps(), 0);
}

void TestZLayerManager::memberClickSelectsItAndTheStatusBarNamesIt_data()
{
    QTest::addColumn<QString>("part");
    QTest::newRow("icon") << QStringLiteral("memberIcon");
    QTest::newRow("name") << QStringLiteral("memberName");
}

// A click on a member row of an expanded group selects the member as the page does: inside the
// group's page, alone. The status bar names every selection, from the list as from the page.
void TestZLayerManager::memberClickSelectsItAndTheStatusBarNamesIt()
{
    QFETCH(QString, part);
    addSymbols(3);
    ZSymbol *g = group({ QStringLiteral("S0"), QStringLiteral("S1") });
    QVERIFY(g);
    QTRY_COMPARE(rowNames(), QStringList({ "S2", "G" }));
    QQuickItem *status = findItem(m_window->contentItem(), QStringLiteral("statusText"));
    QVERIFY(status);
    auto statusText = [status] { return status->property("text").toString(); };

    // A top-level row first: the status bar names it too.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QTRY_COMPARE(selectedNames(), QStringList({ "S2" }));
    QVERIFY2(statusText().contains(QStringLiteral("S2")), qPrintable(statusText()));

    // Rows: S2, G, then G's members S1 and S0.
    ZSymbol *s0 = nullptr;
    for (ZSymbol *member : qobject_cast<ZPage *>(g->visual())->symbolChildren()) {
        if (member->name() == QLatin1String("S0"))
            s0 = member;
    }
    QVERIFY(s0);
    const QPoint at = rowItemPoint(3, part);
    QVERIFY(!at.isNull());
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE(designer().designPage(), qobject_cast<ZPage *>(g->visual()));
    QTRY_VERIFY(s0->selected());
    QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ s0 }));
    QTRY_VERIFY2(statusText().contains(QStringLiteral("S0")), qPrintable(statusText()));
    QVERIFY(statusText().contains(QStringLiteral("已选择")));
    QTRY_COMPARE(rowNames(), QStringList({ "S1", "S0" }));

    // Emptying the selection takes the name away again; selecting two names the count.
    designer().unselectAll();
    QTRY_VERIFY2(!statusText().contains(QStringLiteral("S0")), qPrintable(statusText()));
    designer().selectAll();
    QTRY_VERIFY2(statusText().contains(QStringLiteral("2")), qPrintable(statusText()));
    QCOMPARE(steps(), 0);
}

void TestZLayerManager::renameIsCutAt15AndOneStep()
{
    addSymbols(2);
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    const QPoint name = rowItemPoint(0, QStringLiteral("layerName"));
    QVERIFY(!name.isNull());
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, name);
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    for (const char key : QByteArray("abcdefghijklmnopqrst"))
        QTest::keyClick(m_window, key);
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(symbol("abcdefghijklmno") ? symbol("abcdefghijklmno")->name() : QString(),
             QStringLiteral("abcdefghijklmno"));
    QCOMPARE(steps(), 1);
    history().undo();
    QVERIFY(symbol("S1"));
    QCOMPARE(rowNames().first(), QStringLiteral("S1"));
}

void TestZLayerManager::longListScrolls()
{
    addSymbols(60);
    QQuickItem *flick = findItem(manager(), QStringLiteral("layerFlickable"));
    QVERIFY(flick);
    const qreal view = flick->height();
    QVERIFY(view < 60 * 20);
    auto contentY = [flick] { return flick->property("contentY").toReal(); };
    QCOMPARE(contentY(), 0.0);

    // The wheel: 40 pixels a step, not above the top.
    const QPoint over = rowPoint(3);
    auto wheel = [this, over](int delta) {
        QWheelEvent event(over, m_window->mapToGlobal(over), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &event);
    };
    wheel(-120);
    QCOMPARE(contentY(), 40.0);
    wheel(120);
    wheel(120);
    QCOMPARE(contentY(), 0.0);

    // A single selection below the view scrolls just far enough to show it; one above it
    // scrolls to show it two rows below the top. The rows start a few pixels down the list.
    const qreal rowsTop = findItem(manager(), QStringLiteral("layerListMouse"))->y();
    designer().select(symbol(QStringLiteral("S9")), true); // row 50
    QCOMPARE(contentY(), rowsTop + 50 * 20 + 20 - view);
    designer().select(symbol(QStringLiteral("S49")), true); // row 10
    QCOMPARE(contentY(), rowsTop + 10 * 20 - 40.0);

    // Dragging near the bottom of the view scrolls on by 20 pixels a tick, the target along.
    designer().unselectAll();
    const qreal start = contentY();
    const int row = int(start / 20) + 2;
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(row));
    const QPoint bottom = flick->mapToScene(QPointF(70, view - 5)).toPoint();
    QTest::mouseMove(m_window, rowPoint(row + 1));
    QTest::mouseMove(m_window, bottom);
    const int firstTarget = manager()->property("dragingToIdx").toInt();
    QTRY_VERIFY(contentY() >= start + 40);
    QVERIFY(qRound(contentY() - start) % 20 == 0);
    QVERIFY(manager()->property("dragingToIdx").toInt() > firstTarget);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, bottom);
    QCOMPARE(steps(), 1);
    QVERIFY(!manager()->property("isDraging").toBool());
}

void TestZLayerManager::blenderMenu_data()
{
    QTest::addColumn<bool>("chooseNone");
    QTest::newRow("blender in force") << false;
    QTest::newRow("none") << true;
}

void TestZLayerManager::blenderMenu()
{
    QFETCH(bool, chooseNone);
    addSymbols(3);
    ZSymbol *g = group({ QStringLiteral("S0"), QStringLiteral("S1") }, Lib::blenderGuid());
    QVERIFY(g);
    auto *page = qobject_cast<ZPage *>(g->visual());
    QCOMPARE(page->guidBlender(), Lib::blenderGuid());
    QTRY_COMPARE(rowNames(), QStringList({ "S2", "G" }));

    QQuickItem *label = nullptr;
    QTRY_VERIFY((label = rowItem(1, QStringLiteral("rowBlenderLabel"))));
    QCOMPARE(label->property("text").toString(), QStringLiteral("[Test blender]"));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                      rowItemPoint(1, QStringLiteral("rowBlenderLabel")));
    QQuickItem *menu = qvariant_cast<QQuickItem *>(manager()->property("__blenderMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("isPopup").toBool());
    QCOMPARE(menu->property("checkItem").toString(), Lib::blenderGuid());

    QQuickItem *choice = menuEntry(menu, chooseNone ? QString() : Lib::blenderGuid());
    QVERIFY(choice);
    clickItem(choice);
    if (chooseNone) {
        QCOMPARE(page->guidBlender(), QString());
        QCOMPARE(steps(), 1);
        QTRY_COMPARE(label->property("text").toString(), QStringLiteral("[不混合]"));
    } else {
        QCOMPARE(page->guidBlender(), Lib::blenderGuid());
        QCOMPARE(steps(), 0);
    }
}

void TestZLayerManager::layerBlendingGroupsTheSelection()
{
    addSymbols(3);
    QQuickItem *button = findItem(manager(), QStringLiteral("layerBlendingButton"));
    QVERIFY(button && button->isVisible());
    QVERIFY(!button->isEnabled());
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, rowPoint(1));
    QTRY_VERIFY(button->isEnabled());
    clickItem(button);
    QQuickItem *menu = qvariant_cast<QQuickItem *>(manager()->property("__blenderMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("isPopup").toBool());
    QVERIFY(!menuEntry(menu, QString())); // no none entry here
    clickItem(menuEntry(menu, Lib::blenderGuid()));
    QCOMPARE(steps(), 1);
    QTRY_COMPARE(rowNames(), QStringList({ "组合1", "S0" }));
    ZSymbol *group = symbol(QStringLiteral("组合1"));
    QCOMPARE(qobject_cast<ZPage *>(group->visual())->guidBlender(), Lib::blenderGuid());
}

// The first row lies whole under the title band: the line box of its name (bold, with Chinese
// glyphs, taller than a row) stays inside the list's shown part, and in a grab no ink of the
// name meets the list's top edge, where a clipped glyph would end.
void TestZLayerManager::firstRowIsWholeUnderTheTitle()
{
    addSymbols(1);
    ZSymbol *first = symbol("S0");
    first->setName(QStringLiteral("椭圆 Rg"));
    first->setSelected(true, true);
    QTRY_COMPARE(rowNames(), QStringList({ "椭圆 Rg" }));

    QQuickItem *name = rowItem(0, QStringLiteral("layerName"));
    QVERIFY(name);
    QQuickItem *text = nullptr;
    for (QQuickItem *child : name->childItems()) {
        if (child->inherits("QQuickTextInput"))
            text = child;
    }
    QVERIFY(text);
    QQuickItem *list = findItem(manager(), QStringLiteral("layerFlickable"));
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    QVERIFY(waitForFrame(m_window));
    const QRectF box = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    QVERIFY2(
        box.top() >= shown.top(),
        qPrintable(QStringLiteral("name from %1, list from %2").arg(box.top()).arg(shown.top())));

    const QImage frame = m_window->grabWindow();
    QVERIFY(!frame.isNull());
    QVERIFY(!saveListShot(frame, QStringLiteral("layer-first-row")).isEmpty());
    const qreal ratio = frame.devicePixelRatio();
    const int edge = qCeil(shown.top() * ratio);
    const int background = qGray(frame.pixel(qCeil((box.right() + 3) * ratio), edge));
    int ink = 0;
    for (int x = qFloor(box.left() * ratio); x < qCeil(box.right() * ratio); ++x) {
        if (qAbs(qGray(frame.pixel(x, edge)) - background) > 40)
            ++ink;
    }
    QCOMPARE(ink, 0);
}

// A user's new page, a group and a map sheet show in the list and in the status bar under the
// names of their kinds ("页面1", "组合1", "地图1"), counted on each page, with no English; the
// path of the status bar names the map sheet itself once it is entered.
void TestZLayerManager::kindNamesOfAPageAGroupAndAMapSheet()
{
    ZStage *page = history().newStageByTemplate();
    QVERIFY(page);
    QCOMPARE(page->name(), QStringLiteral("页面1"));
    QTRY_COMPARE(designer().designPage(), page);
    for (int i = 0; i < 2; ++i) {
        auto *shape = new ZStyleShape(false);
        auto *rectangle = new ZRectangle();
        shape->setGeometry(rectangle, true);
        rectangle->setControlPoint(2, QPointF(60, 40));
        shape->setEditorRect(QRectF(0, 0, 60, 40));
        shape->setBrush(i ? Qt::blue : Qt::red);
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(shape, true);
        symbol->setPosition(QPointF(40 + 50 * i, 40 + 30 * i));
        symbol->setZ(i + 1);
        history().addSymbol(page, symbol);
    }
    designer().select(page->symbolChildrenObj(), true);
    history().composeComponent(QString());
    ZSymbol *group = designer().symbolSelection().value(0);
    QVERIFY(group);
    group->setExpand(true);
    auto *map = new ZMapStage();
    map->setSize(QSizeF(240, 160));
    ZSymbol *sheet = ZSymbol::createSymbol();
    sheet->setVisual(map, true);
    sheet->setPosition(QPointF(300, 60));
    sheet->setZ(page->topLayerZ());
    history().addSymbol(page, sheet);
    designer().unselectAll();

    // The top layer first; the group's members below it, counted on the group's own page.
    QTRY_COMPARE(rowNames(), QStringList({ "地图1", "组合1" }));
    QTRY_COMPARE(shownTexts(manager(), QStringLiteral("layerName")),
                 QStringList({ "地图1", "组合1" }));
    QCOMPARE(shownTexts(manager(), QStringLiteral("memberName")),
             QStringList({ "形状2", "形状1" }));
    QTRY_COMPARE(breadcrumb(), QStringList { "页面1" });
    const QImage frame = m_window->grabWindow();
    QVERIFY(!frame.isNull());
    QVERIFY(!saveListShot(frame, QStringLiteral("layer-list-kind-names")).isEmpty());
    QVERIFY(!ZPageViewFixture::saveScreenshot(frame, QStringLiteral("main-window-kind-names"))
                 .isEmpty());

    designer().setDesignPage(map);
    QTRY_COMPARE(breadcrumb(), QStringList({ "页面1  >  ", "地图1" }));
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QVERIFY(!breadcrumb().join(QString()).contains(latin));
    QVERIFY(!ZPageViewFixture::saveScreenshot(m_window->grabWindow(),
                                              QStringLiteral("main-window-map-sheet-entered"))
                 .isEmpty());
}

void TestZLayerManager::screenshot()
{
    addSymbols(5);
    ZSymbol *g = group({ QStringLiteral("S1"), QStringLiteral("S2") }, Lib::blenderGuid());
    QVERIFY(g);
    symbol("S4")->setFlagColor(QColor("#e05050"));
    symbol("S0")->setFlagColor(QColor("#3a7bd5"));
    g->setFlagColor(QColor("#40b040"));
    symbol("S3")->setLocked(true);
    symbol("S0")->setVisibleVs(false);
    QTRY_COMPARE(rowNames(), QStringList({ "S4", "S3", "G", "S0" }));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QTRY_VERIFY(symbol("S4")->selected());

    const QImage frame = m_window->grabWindow();
    QVERIFY(!frame.isNull());
    QVERIFY(!saveListShot(frame, QStringLiteral("layer-manager")).isEmpty());
    const qreal ratio = frame.devicePixelRatio();

    // The flag band of the first row is red at its right end, and its selection band grey.
    const QPoint flag = rowPoint(0, manager()->width() - 62);
    const QColor right = frame.pixelColor(int(flag.x() * ratio), int(flag.y() * ratio));
    QVERIFY2(right.red() > 150 && right.green() < 140, qPrintable(right.name()));
    const QPoint band = rowPoint(0, 120);
    QCOMPARE(frame.pixelColor(int(band.x() * ratio), int(band.y() * ratio)), QColor("#a5a5a5"));
}

ZEKRA_TEST_MAIN(TestZLayerManager)
#include "tst_zlayermanager.moc"
