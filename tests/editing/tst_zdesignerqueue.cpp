// The designer's delayed document commands (one per tick of its queue, held while delaying
// or while a usage report is in flight) and the hook-up of creation tools, in a page view of
// 1000 x 800.
#include "ZPageViewFixture.h"
#include "ZTestCreator.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "Store/ZUserOperation.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/arguments/ZArgument.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimerEvent>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

// One tick of the queue, as its timer delivers it.
void tick()
{
    // Timer id 0 belongs to no running timer, so the tests rely on the designer taking a timer
    // event whatever its id. sendEvent() delivers synchronously: when tick() returns, the taken
    // command has run and its effects can be checked.
    QTimerEvent event(0);
    QCoreApplication::sendEvent(&designer(), &event);
}

// Names in queue order. An open asked for with delayOpen() is not among them; it is held apart and
// read through waitingOpen().
QStringList pendingNames()
{
    QStringList names;
    for (const auto &event : designer().pendingEvents())
        names << event.first;
    return names;
}

// The symbol a creation tool draws: an item of the page that is not one of its symbols.
ZSymbol *pendingSymbol(ZPage *page)
{
    const QList<QQuickItem *> items = page->childItems();
    for (QQuickItem *item : items) {
        // The cast gives null for page children that are no symbols, and these are skipped. The
        // first match is returned, so the result is clear only while at most one symbol is being
        // drawn.
        auto *symbol = qobject_cast<ZSymbol *>(item);
        if (symbol && !page->symbolChildren().contains(symbol))
            return symbol;
    }
    return nullptr;
}

// Reads a property through symbol, visual and attribute object. A missing link or an unknown name
// gives an invalid QVariant, so a comparison fails in the test instead of crashing it.
QVariant attributeOf(ZSymbol *symbol, const char *name)
{
    QObject *attributes = symbol && symbol->visual() ? symbol->visual()->attribute() : nullptr;
    return attributes ? attributes->property(name) : QVariant();
}

// QUndoStack::count() includes undone commands, so undo() does not lower it. The tests therefore
// compare it before they undo and look at the page's symbols afterwards.
int undoCount()
{
    return history().undoStack()->count();
}

} // namespace

// Qt Test runs the private slots in the order of declaration, with init() and cleanup() around
// each test and each data row. A slot ending in _data fills the table for the slot named before
// it. The tests share the global designer, document, history and usage counter, so a state set by
// hand has to be set back. The class is declared in a .cpp file, which is why the moc output is
// included at the end.
class TestZDesignerQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void queueTakesOneEventPerTick();
    void eventValues();
    void heldWhileDelayingOrReportInFlight_data();
    void heldWhileDelayingOrReportInFlight();
    void delayingShowsWaitCursorOnChange();
    void createThenCloseRunOnTwoTicks();
    void openPicture_data();
    void openPicture();
    void openDocument();
    void requestedOpenAsksThenOpens();
    void createFromNewDocumentDialog_data();
    void createFromNewDocumentDialog();
    void createWithSizeThatIsNoNumber();
    void createByUnknownTemplateGivesEmptyDocument();
    void createText();
    void quitWaitsForUsageReport();

    void creatorCompletionIsOneStep();
    void repeatTool_data();
    void repeatTool();
    void switchingAwayDeletesPendingSymbol();
    void creationWithoutVisualAddsNothing();

private:
    ZPageViewFixture m_fixture;
    // Lives as long as the test object, so files stay from one test to the next. Tests that write
    // use names of their own, and "missing.zis" must not be written: two tests need it to be
    // absent.
    QTemporaryDir m_files;
    // The usage counter, made here when the core has none.
    std::unique_ptr<ZUserOperation> m_usage;
};

void TestZDesignerQueue::initTestCase()
{
    // The templates are put into the core's template folder before the fixture starts.
    ZTestTemplateLibrary library(m_fixture.core().templateFolder());
    QVERIFY(library.addTextStyleVisual());
    QVERIFY(library.addCreationTemplates());
    // No usage report leaves this test: the report's in-flight state is set by hand.
    qputenv("ZEKRA_STORE_URL", "http://store.example.invalid");
    QVERIFY(m_fixture.start());
    QVERIFY(m_files.isValid());
    // The tests reach the counter through userOperation(); m_usage merely owns the one made here
    // and stays null when the core brought its own.
    if (!userOperationPtr())
        m_usage.reset(new ZUserOperation());
}

void TestZDesignerQueue::cleanupTestCase()
{
    // The fixture stops first, while the usage counter still exists.
    m_fixture.stop();
    m_usage.reset();
}

void TestZDesignerQueue::init()
{
    QVERIFY(m_fixture.setUpPage());
}

void TestZDesignerQueue::cleanup()
{
    // Whatever a failed test left queued must not run into the next one.
    designer().setDelaying(false);
    // Both holds have to be lifted before the ticks below, since a held queue takes nothing. The
    // limit of 10 ends the loop even if the queue does not drain.
    userOperation().setSending(false);
    for (int i = 0; i < 10 && !designer().pendingEvents().isEmpty(); ++i)
        tick();
    m_fixture.tearDownPage();
}

void TestZDesignerQueue::queueTakesOneEventPerTick()
{
    ZDesigner &d = designer();
    // Kept to show at the end that the page was not replaced by any of the events.
    ZStage *stage = document().mainStage();
    QVERIFY(!d.delayTimerActive());

    // An empty name queues nothing and starts no timer.
    d.setDelayEvent(QString(), 1);
    QVERIFY(d.pendingEvents().isEmpty());
    QVERIFY(!d.delayTimerActive());

    // The signal carries the event's name as argument 0 and its value as argument 1.
    QSignalSpy taken(&d, &ZDesigner::delayEvent);
    d.delayCreateByCanvas();
    d.delayCreateByCanvas(QUrl::fromLocalFile(QStringLiteral("/pictures/a.png")));
    // Queued as a plain named event, so unlike delayOpen() it shows up among the pending names.
    // The lower-case name and the folder as value open nothing.
    d.setDelayEvent(QStringLiteral("open"), QUrl::fromLocalFile(m_files.path()));
    QVERIFY(d.delayTimerActive());
    QCOMPARE(pendingNames(), QStringList({ "CreateCanvas", "CreateCanvas", "open" }));

    tick();
    QCOMPARE(taken.count(), 1);
    // The oldest event goes first: of three, one "CreateCanvas" is gone and the order of the rest
    // is kept.
    QCOMPARE(pendingNames(), QStringList({ "CreateCanvas", "open" }));
    QVERIFY(d.delayTimerActive());
    tick();
    tick();
    QCOMPARE(taken.count(), 3);
    QCOMPARE(taken.at(2).at(0).toString(), QStringLiteral("open"));
    // The timer stops together with the last event, not one tick later.
    QVERIFY(!d.delayTimerActive());
    // Without a canvas template in the library "CreateCanvas" changes nothing, and names are
    // compared exactly.
    QCOMPARE(document().mainStage(), stage);
    QCOMPARE(stage->symbolChildrenCount(), 3);

    // The queue's own timer takes them one per tick, too.
    taken.clear();
    d.delayCreateByCanvas(10, 20);
    d.delayCreateByCanvas(30, 40);
    // wait() returns after the first signal. With one event per tick the second is still queued
    // then, which the next two checks show.
    QVERIFY(taken.wait(5000));
    QCOMPARE(taken.count(), 1);
    QCOMPARE(d.pendingEvents().size(), 1);
    QTRY_VERIFY(!d.delayTimerActive());
    QCOMPARE(taken.count(), 2);
    // The overload taking width and height hands both on as one QSize.
    QCOMPARE(taken.at(1).at(1), QVariant(QSize(30, 40)));
}

void TestZDesignerQueue::eventValues()
{
    ZDesigner &d = designer();
    const QVariantMap data { { "width", 10 } };
    const QString file = m_files.filePath(QStringLiteral("missing.zis"));
    d.delayCreate(QStringLiteral("G"));
    d.delayCreate(QStringLiteral("G"), data);
    // The open waits beside the named events; a later one replaces it.
    d.delayOpen(file);
    // A plain path is turned into a local file URL, so both overloads of delayOpen() leave the
    // same kind of value.
    QCOMPARE(d.waitingOpen(), QUrl::fromLocalFile(file));
    d.delayOpen(QUrl(QStringLiteral("file:///x/y.zis")));
    QCOMPARE(d.waitingOpen(), QUrl(QStringLiteral("file:///x/y.zis")));
    d.delayCreateByText(QStringLiteral("hi"));
    d.delayCreateByCanvas();
    d.delayClose();
    const QList<QPair<QString, QVariant>> events = d.pendingEvents();
    // Two "Create" and one each of "CreateText", "CreateCanvas" and "Close" make five. The opens
    // are not counted here.
    QCOMPARE(events.size(), 5);
    QCOMPARE(events.at(0), qMakePair(QStringLiteral("Create"), QVariant(QStringLiteral("G"))));
    // With data the value is a map of guid and data; without data, as in the event before, it is
    // the bare guid string.
    QCOMPARE(events.at(1).second.toMap(),
             QVariantMap({ { "guid", QStringLiteral("G") }, { "data", data } }));
    QCOMPARE(events.at(2), qMakePair(QStringLiteral("CreateText"), QVariant(QStringLiteral("hi"))));
    // Without arguments delayCreateByCanvas() sends a size of 720 x 1024.
    QCOMPARE(events.at(3), qMakePair(QStringLiteral("CreateCanvas"), QVariant(QSize(720, 1024))));
    QCOMPARE(events.at(4).first, QStringLiteral("Close"));
    QVERIFY(!events.at(4).second.isValid());
    // Run them, the open first: it fails, saying so; unknown templates and missing files leave
    // empty documents, nothing worse.
    QSignalSpy finished(&d, &ZDesigner::openFinished);
    // Six ticks: one for the waiting open and five for the named events.
    for (int i = 0; i < 6; ++i)
        tick();
    QVERIFY(d.pendingEvents().isEmpty());
    QVERIFY(d.waitingOpen().isEmpty());
    // Two opens were asked for but one result comes, since the second replaced the first before a
    // tick ran.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0), QVariant(false));
    QVERIFY(!finished.at(0).at(1).toString().isEmpty());
    // "Close" was queued last, so no document is left whatever the events before it created.
    QVERIFY(document().empty());
}

void TestZDesignerQueue::heldWhileDelayingOrReportInFlight_data()
{
    QTest::addColumn<bool>("delaying");
    QTest::newRow("designer delaying") << true;
    QTest::newRow("usage report in flight") << false;
}

// Both rows expect the same: while either hold is on, ticks take nothing, and the first tick after
// its release runs the event.
void TestZDesignerQueue::heldWhileDelayingOrReportInFlight()
{
    QFETCH(bool, delaying);
    ZDesigner &d = designer();
    if (delaying)
        d.setDelaying(true);
    else
        userOperation().setSending(true);
    d.delayClose();
    // Ticks sent by hand must not get past the hold, and neither must those of the queue's own
    // timer, awaited next.
    tick();
    tick();
    QVERIFY(waitForTimerEvents(&d, 2));
    QCOMPARE(pendingNames(), QStringList { "Close" });
    // The timer keeps running while the queue is held, so lifting the hold needs no restart for
    // the event to be taken.
    QVERIFY(d.delayTimerActive());
    QVERIFY(!document().empty());

    if (delaying)
        d.setDelaying(false);
    else
        userOperation().setSending(false);
    tick();
    QVERIFY(d.pendingEvents().isEmpty());
    QVERIFY(!d.delayTimerActive());
    QVERIFY(document().empty());
}

void TestZDesignerQueue::delayingShowsWaitCursorOnChange()
{
    ZDesigner &d = designer();
    // Qt keeps override cursors on a stack and returns null when it is empty. The test needs it
    // empty at the start, or the last check could not tell whose cursor is left.
    QVERIFY(!QGuiApplication::overrideCursor());
    d.setDelaying(true);
    QVERIFY(QGuiApplication::overrideCursor());
    // Setting the same state again leaves the cursor alone.
    QGuiApplication::changeOverrideCursor(QCursor(Qt::CrossCursor));
    d.setDelaying(true);
    // The cross is a marker: had the second call pushed or set a wait cursor, the shape would have
    // changed.
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    d.setDelaying(false);
    // One release empties the stack, so the two setDelaying(true) calls pushed one cursor between
    // them.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestZDesignerQueue::createThenCloseRunOnTwoTicks()
{
    ZDesigner &d = designer();
    ZStage *old = document().mainStage();
    // A QPointer turns null when its object is destroyed, which shows that the old stage is
    // deleted and not just replaced.
    QPointer<ZStage> guard(old);
    // An empty guid asks for a new document without a template.
    d.delayCreate(QString());
    d.delayClose();
    tick();
    QVERIFY(!document().empty());
    QVERIFY(guard.isNull());
    // The designer has to follow to the new stage at once; its former page is already deleted.
    QCOMPARE(d.designPage(), document().mainStage());
    tick();
    QVERIFY(document().empty());
    QVERIFY(!d.designPage());
}

// The zoom is the smaller of 950 / width and 750 / height, but at most 1. For 600 x 400 that is
// 1.58 and 1.88, so 1.0 is kept; for 1900 x 1500 both ratios are 0.5.
void TestZDesignerQueue::openPicture_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("zoom");
    // The view keeps 25 pixels free on each side: 950 x 750 for the page.
    QTest::newRow("smaller than the view: not enlarged") << 600 << 400 << 1.0;
    QTest::newRow("larger than the view: fitted") << 1900 << 1500 << 0.5;
}

void TestZDesignerQueue::openPicture()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, zoom);
    // The width is part of the file name, so each row opens a picture of its own.
    const QString file = ZTestTemplateLibrary::writePicture(
        m_files.path(), QStringLiteral("picture%1.png").arg(width), width, height);
    QVERIFY(!file.isEmpty());

    designer().delayOpen(file);
    tick();

    ZStage *stage = document().mainStage();
    QVERIFY(stage);
    QCOMPARE(designer().designPage(), stage);
    QCOMPARE(stage->width(), double(width));
    QCOMPARE(stage->height(), double(height));
    QVERIFY(!stage->background());
    ZExplorer *view = m_fixture.explorer();
    QCOMPARE(view->page(), stage);
    QCOMPARE(view->pageZoomRatio(), zoom);
    // The page is centred. At 600 x 400 and zoom 1.0 both offsets are 200; at 1900 x 1500 and zoom
    // 0.5 the page covers 950 x 750 and both are 25.
    QCOMPARE(view->pageOffsetX(), (ZPageViewFixture::kViewWidth - width * zoom) / 2);
    QCOMPARE(view->pageOffsetY(), (ZPageViewFixture::kViewHeight - height * zoom) / 2);

    QCOMPARE(stage->symbolChildrenCount(), 1);
    ZSymbol *image = stage->symbolChildren().first();
    QVERIFY(image->visual());
    QCOMPARE(image->visual()->guidTemplate(), ZTestTemplateLibrary::imageVisualGuid());
    QCOMPARE(image->position(), QPointF(0, 0));
    // The picture is one undoable step.
    QCOMPARE(undoCount(), 1);
    // Undo takes away the picture but leaves the page that was created for it.
    history().undo();
    QCOMPARE(stage->symbolChildrenCount(), 0);
}

void TestZDesignerQueue::openDocument()
{
    const QUrl url = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("saved.zis")));
    QVERIFY(document().save(url, false));
    // Closing first makes sure that the names checked below come from the file and not from the
    // fixture's page still in memory.
    document().close();
    QVERIFY(document().empty());

    designer().delayOpen(url);
    tick();
    QCOMPARE(document().url(), url);
    ZStage *stage = document().mainStage();
    QVERIFY(stage);
    QCOMPARE(stage->symbolChildrenName(), QStringList({ "Red", "Green", "Blue" }));
    QCOMPARE(m_fixture.explorer()->page(), stage);
    // 800 x 600 would fit at 1.1875: a document is not enlarged either.
    QCOMPARE(m_fixture.explorer()->pageZoomRatio(), 1.0);
}

// The user's open runs in the core: with unsaved changes it asks whether to save, the answer
// gives it up or lets it wait for the queue; the document already open and a file that cannot
// be read end it at once, with the reason told to the user.
void TestZDesignerQueue::requestedOpenAsksThenOpens()
{
    ZDesigner &d = designer();
    const QUrl url = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("asked.zis")));
    QVERIFY(document().save(url, false));
    QVERIFY(document().create(nullptr));
    // The change goes through the history, which is what makes the new document count as unsaved.
    // Without it there would be no question to answer.
    QVERIFY(history().modifyItemAttribute(document().mainStage(), QStringLiteral("opacity"), 0.5));
    QVERIFY(!history().isSaved());
    // The pointer identifies the unsaved document: as long as mainStage() equals it, nothing has
    // been opened.
    ZStage *unsaved = document().mainStage();
    QSignalSpy damage(&d, &ZDesigner::openNeedsDamageConfirmation);
    QSignalSpy save(&d, &ZDesigner::openNeedsSaveDecision);
    QSignalSpy finished(&d, &ZDesigner::openFinished);
    QSignalSpy told(&document(), &ZDocument::warningMessage);

    // No question waits yet.
    QVERIFY(!d.answerOpen(true));
    // "Cancel" at the save question: the open ends, the document stays.
    QVERIFY(d.requestOpen(url));
    QCOMPARE(save.count(), 1);
    // requestOpen() returned true although nothing is open yet: the request now waits for
    // answerOpen(), and openFinished comes later.
    QCOMPARE(finished.count(), 0);
    QVERIFY(d.answerOpen(false));
    QCOMPARE(finished.count(), 1);
    // A cancelled open finishes as not successful with an empty reason, unlike a failed one, which
    // carries a text.
    QCOMPARE(finished.at(0), QVariantList({ false, QString() }));
    // An answer uses up the question, so a second one is refused.
    QVERIFY(!d.answerOpen(true));
    QVERIFY(d.waitingOpen().isEmpty());
    tick();
    QCOMPARE(document().mainStage(), unsaved);

    // Going on: the open waits for the queue and ends well.
    QVERIFY(d.requestOpen(url));
    QCOMPARE(save.count(), 2);
    QVERIFY(d.answerOpen(true));
    QCOMPARE(d.waitingOpen(), url);
    // answerOpen(true) does not open the file itself; it puts the URL into waitingOpen(), and the
    // next tick replaces the document.
    QCOMPARE(document().mainStage(), unsaved);
    tick();
    QCOMPARE(document().url(), url);
    QCOMPARE(finished.count(), 2);
    QCOMPARE(finished.at(1), QVariantList({ true, QString() }));
    QCOMPARE(damage.count(), 0);
    // (The fixture's symbols of test kinds are told as left out.)
    told.clear();

    // The document already open: told at once, nothing else.
    QVERIFY(!d.requestOpen(url));
    // openFinished has already come when requestOpen() returns false. No tick is needed and
    // nothing is left waiting.
    QCOMPARE(finished.count(), 3);
    QCOMPARE(finished.at(2), QVariantList({ false, QStringLiteral("文件已经打开") }));
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("文件已经打开"));
    QVERIFY(d.waitingOpen().isEmpty());

    // A file that cannot be read: told why, no question.
    const QUrl missing = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("missing.zis")));
    QVERIFY(!d.requestOpen(missing));
    QCOMPARE(finished.count(), 4);
    QCOMPARE(told.count(), 2);
    // The reason given with openFinished and the warning shown by the document are the same text.
    QCOMPARE(finished.at(3).at(1).toString(), told.at(1).at(0).toString());
    QVERIFY(!told.at(1).at(0).toString().isEmpty());
    // Still the two questions from before: a file that cannot be read is refused ahead of the save
    // question, so the open document is untouched.
    QCOMPARE(save.count(), 2);
    QCOMPARE(document().url(), url);
}

void TestZDesignerQueue::createFromNewDocumentDialog_data()
{
    QTest::addColumn<QString>("background");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("zoom");
    QTest::newRow("no background") << QString() << 800 << 600 << 1.0;
    QTest::newRow("background, larger than the view")
        << ZTestTemplateLibrary::backgroundGuid() << 1900 << 1500 << 0.5;
}

// An empty guid together with data builds the page from the map. Size and background come from
// there, and the zoom follows the same fit as for an opened picture.
void TestZDesignerQueue::createFromNewDocumentDialog()
{
    QFETCH(QString, background);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, zoom);
    const QVariantMap data { { "background", background },
                             { "width", width },
                             { "height", height } };
    designer().delayCreate(QString(), data);
    tick();

    ZStage *stage = document().mainStage();
    QVERIFY(stage);
    QCOMPARE(stage->width(), double(width));
    QCOMPARE(stage->height(), double(height));
    // The background is held apart from the symbols, so even the row that has one counts no
    // symbol.
    QCOMPARE(stage->symbolChildrenCount(), 0);
    if (background.isEmpty()) {
        QVERIFY(!stage->background());
    } else {
        QVERIFY(stage->background());
        QCOMPARE(stage->background()->guidTemplate(), background);
    }
    ZExplorer *view = m_fixture.explorer();
    QCOMPARE(view->pageZoomRatio(), zoom);
    QCOMPARE(view->pageOffsetX(), (ZPageViewFixture::kViewWidth - width * zoom) / 2);
    QCOMPARE(view->pageOffsetY(), (ZPageViewFixture::kViewHeight - height * zoom) / 2);
}

void TestZDesignerQueue::createWithSizeThatIsNoNumber()
{
    // Qt reads the text "inf" as infinity, so both sizes are not finite, one given as a number and
    // one as text.
    const QVariantMap data { { "background", QString() },
                             { "width", qQNaN() },
                             { "height", QStringLiteral("inf") } };
    designer().delayCreate(QString(), data);
    tick();
    ZStage *stage = document().mainStage();
    QVERIFY(stage);
    // Sizes that are not finite become 0, so NaN or infinity does not reach the page geometry.
    QCOMPARE(stage->width(), 0.0);
    QCOMPARE(stage->height(), 0.0);
    // Fitting a page of width 0 would divide by zero, 950 / 0 for example. Zoom and offset have to
    // stay finite all the same.
    QVERIFY(std::isfinite(m_fixture.explorer()->pageZoomRatio()));
    QVERIFY(std::isfinite(m_fixture.explorer()->pageOffsetX()));
}

void TestZDesignerQueue::createByUnknownTemplateGivesEmptyDocument()
{
    QPointer<ZStage> old = document().mainStage();
    designer().delayCreate(QStringLiteral("00000000-0000-0000-0000-00000000DEAD"));
    tick();
    // The old document is given up even though the template is not found; a new empty page takes
    // its place.
    QVERIFY(old.isNull());
    QVERIFY(document().mainStage());
    QCOMPARE(document().mainStage()->symbolChildrenCount(), 0);
    // There is a main stage and the count is still 0, so stageCount() does not include the main
    // stage.
    QCOMPARE(document().stageCount(), 0);
}

void TestZDesignerQueue::createText()
{
    // A view larger than the page: the text page is enlarged to fit.
    ZExplorer *view = m_fixture.explorer();
    view->setSize(QSizeF(2000, 1600));
    designer().delayCreateByText(QStringLiteral("Hello"));
    tick();

    ZStage *stage = document().mainStage();
    QVERIFY(stage);
    QCOMPARE(stage->width(), 1024.0);
    QCOMPARE(stage->height(), 1024.0);
    QVERIFY(!stage->background());
    // Less 25 pixels on each side the view offers 1950 x 1550. The height is the tighter limit, so
    // the zoom is 1550 / 1024, about 1.51. The page then covers 1550 x 1550, with offsets of 225
    // and 25.
    const double zoom = 1550.0 / 1024;
    QCOMPARE(view->pageZoomRatio(), zoom);
    QCOMPARE(view->pageOffsetX(), (2000 - 1024 * zoom) / 2);
    QCOMPARE(view->pageOffsetY(), (1600 - 1024 * zoom) / 2);

    QCOMPARE(stage->symbolChildrenCount(), 1);
    ZSymbol *text = stage->symbolChildren().first();
    QCOMPARE(text->visual()->guidTemplate(), ZTestTemplateLibrary::textStyleVisualGuid());
    // The "text" attribute holds an argument object and not the string itself, so the text is read
    // through its value().
    auto *argument = qobject_cast<ZArgument *>(attributeOf(text, "text").value<QObject *>());
    QVERIFY(argument);
    QCOMPARE(argument->value().toString(), QStringLiteral("Hello"));
    // The text is centred on the page: half of 1024 is 512.
    QCOMPARE(text->bbx().center(), QPointF(512, 512));
    QCOMPARE(undoCount(), 1);
}

// The quit is due while a report is marked as in flight. The event loop really runs here: a timer
// ends the report after 400 ms, and only then may the document close and the application quit.
void TestZDesignerQueue::quitWaitsForUsageReport()
{
    ZDesigner &d = designer();
    ZUserOperation &usage = userOperation();
    const QString guid = ZTestTemplateLibrary::visualGuid();
    usage.addOperation(guid);
    QCOMPARE(usage.operationCount(guid), 1);

    // The report goes out first and is still in flight when the quit is due.
    usage.setSending(true);
    // Qt Test fails the test if this message does not come, so the line also checks that the quit
    // was put off.
    QTest::ignoreMessage(QtDebugMsg, "delay Quit");
    d.delayQuit();
    QCOMPARE(usage.operationCount(guid), 1);

    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    bool openWhenReportEnded = false;
    QTimer reportEnds;
    reportEnds.setSingleShot(true);
    connect(&reportEnds, &QTimer::timeout, [&] {
        // Taken just before the hold is lifted, to show that the document was still open up to
        // then.
        openWhenReportEnded = !document().empty();
        usage.setSending(false);
    });
    reportEnds.start(400);
    bool timedOut = false;
    // Ends the event loop after 20 seconds if the quit does not come, so the test fails instead of
    // hanging. It is stopped once exec() returns, or it could quit a later event loop.
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    safety.start(20000);
    QCoreApplication::exec();
    safety.stop();

    QVERIFY(!timedOut);
    QVERIFY(openWhenReportEnded);
    QVERIFY(document().empty());
    QCOMPARE(quitting.count(), 1);
    // The quit forgot the timer: a later event starts it again and runs.
    QVERIFY(!d.delayTimerActive());
    d.delayCreateByCanvas();
    QVERIFY(d.delayTimerActive());
    QTRY_VERIFY(d.pendingEvents().isEmpty());
}

void TestZDesignerQueue::creatorCompletionIsOneStep()
{
    ZStage *stage = m_fixture.stage();
    ZExplorer *view = m_fixture.explorer();
    const int before = undoCount();
    ZTestCreator creator(ZTestTemplateLibrary::visualGuid());
    // Installing the tool puts the symbol to draw on the page right away, before the first step.
    view->setCurrentTool(&creator);

    // Drawn above every symbol, but not one of the page's symbols yet.
    ZSymbol *drawn = pendingSymbol(stage);
    QVERIFY(drawn);
    // The symbol starts out empty; its visual is made from the template by the first step().
    QVERIFY(!drawn->visual());
    QCOMPARE(drawn->z(), 4.0);
    QCOMPARE(stage->symbolChildrenCount(), 3);

    creator.step(QVariantMap { { "label", "drawing" } });
    QVERIFY(drawn->visual());
    QCOMPARE(drawn->visual()->guidTemplate(), ZTestTemplateLibrary::visualGuid());
    // The cast gives both sides the same type, which QCOMPARE needs.
    QCOMPARE(creator.editable(), static_cast<ZEditable *>(drawn->visual()));
    QCOMPARE(attributeOf(drawn, "label").toString(), QStringLiteral("drawing"));
    // Steps change the drawn symbol directly and leave no undo commands behind.
    QCOMPARE(undoCount(), before);

    creator.complete(QVariantMap { { "label", "done" } });
    QCOMPARE(attributeOf(drawn, "label").toString(), QStringLiteral("done"));
    QCOMPARE(stage->symbolChildrenCount(), 4);
    // The symbol that was being drawn joins the page itself, as the topmost one; it is not
    // replaced by a copy.
    QCOMPARE(stage->symbolChildren().last(), drawn);
    QCOMPARE(undoCount(), before + 1);
    QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { drawn });
    // Completion without "repeatTool" hands the view back to the selector, with the new symbol
    // selected and nothing left pending.
    QCOMPARE(view->currentTool(), &selector());
    QVERIFY(!pendingSymbol(stage));

    // One undo takes the whole creation back, steps included.
    history().undo();
    QCOMPARE(stage->symbolChildrenCount(), 3);
}

void TestZDesignerQueue::repeatTool_data()
{
    QTest::addColumn<QVariant>("repeat");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("repeatTool true") << QVariant(true) << true;
    QTest::newRow("repeatTool false") << QVariant(false) << false;
    QTest::newRow("no repeatTool") << QVariant() << false;
}

// "repeatTool" in the completion arguments decides what follows: true installs the same creator
// again with a fresh pending symbol, while false or a missing key ends the creation.
void TestZDesignerQueue::repeatTool()
{
    QFETCH(QVariant, repeat);
    QFETCH(bool, keeps);
    ZStage *stage = m_fixture.stage();
    ZExplorer *view = m_fixture.explorer();
    ZTestCreator creator(ZTestTemplateLibrary::visualGuid());
    view->setCurrentTool(&creator);
    creator.step(QVariantMap { { "label", "a" } });
    ZSymbol *drawn = pendingSymbol(stage);
    QVERIFY(drawn);

    QVariantMap args { { "label", "b" } };
    // For the row with an invalid value the key is left out altogether, which is not the same as
    // passing false.
    if (repeat.isValid())
        args.insert(QStringLiteral("repeatTool"), repeat);
    creator.complete(args);
    QVERIFY(stage->symbolChildren().contains(drawn));
    // The new symbol is selected; a creator installed again starts with an empty selection.
    QCOMPARE(designer().symbolSelection(), keeps ? QList<ZSymbol *>() : QList<ZSymbol *> { drawn });
    QCOMPARE(view->currentTool() == &creator, keeps);
    ZSymbol *next = pendingSymbol(stage);
    QCOMPARE(next != nullptr, keeps);
    if (keeps) {
        QVERIFY(next != drawn);
        QVERIFY(!next->visual());
        // The next element is drawn the same way.
        creator.complete(QVariantMap { { "label", "c" } });
        // Three symbols of the fixture plus "b" and "c". The second completion has no step before
        // it and no "repeatTool", so it makes its visual itself and its symbol stays selected.
        QCOMPARE(stage->symbolChildrenCount(), 5);
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { next });
    }
    // The creator is local to this test, so the view lets go of it before it is destroyed.
    view->setCurrentTool(nullptr);
}

void TestZDesignerQueue::switchingAwayDeletesPendingSymbol()
{
    ZStage *stage = m_fixture.stage();
    ZExplorer *view = m_fixture.explorer();
    const int before = undoCount();
    ZTestCreator creator(ZTestTemplateLibrary::visualGuid());
    view->setCurrentTool(&creator);
    creator.step(QVariantMap { { "label", "a" } });
    QPointer<ZSymbol> drawn = pendingSymbol(stage);
    QVERIFY(drawn);
    // Followed separately from the symbol, to show that the visual made by the step is deleted
    // with it and not left without an owner.
    QPointer<ZSymbolVisual> visual = drawn->visual();
    QVERIFY(visual);

    view->setCurrentTool(&selector());
    // The deletion happens within setCurrentTool(); no event loop runs between the switch and this
    // check.
    QVERIFY(drawn.isNull());
    QVERIFY(visual.isNull());
    QCOMPARE(undoCount(), before);
    QCOMPARE(stage->symbolChildrenCount(), 3);
    // The creator is no longer followed.
    creator.complete(QVariantMap());
    QCOMPARE(undoCount(), before);
    QCOMPARE(stage->symbolChildrenCount(), 3);
}

// The guid names no template, so the step cannot make a visual. Completion then deletes the
// pending symbol, adds no undo step and selects nothing, but still goes back to the selector.
void TestZDesignerQueue::creationWithoutVisualAddsNothing()
{
    ZStage *stage = m_fixture.stage();
    ZExplorer *view = m_fixture.explorer();
    const int before = undoCount();
    ZTestCreator creator(QStringLiteral("00000000-0000-0000-0000-00000000DEAD"));
    view->setCurrentTool(&creator);
    QPointer<ZSymbol> drawn = pendingSymbol(stage);
    QVERIFY(drawn);
    creator.step(QVariantMap());
    QVERIFY(!drawn->visual());

    creator.complete(QVariantMap());
    QVERIFY(drawn.isNull());
    QCOMPARE(undoCount(), before);
    QCOMPARE(stage->symbolChildrenCount(), 3);
    QCOMPARE(view->currentTool(), &selector());
    QVERIFY(designer().noSelection());
}

ZEKRA_TEST_MAIN(TestZDesignerQueue)
#include "tst_zdesignerqueue.moc"
