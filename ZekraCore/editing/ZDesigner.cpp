/*
 * Holds the editing state of the open document: the design page, the stage derived from it, the
 * edit symbol and the edit element. Changes of page go through setDesignPage, which brings
 * dimming, selection, page view and tool in line before it announces the new page; document
 * signals enter there as well. Commands that replace or close the document are queued and run from
 * a timer, one per tick, with a waiting open ahead of the queue. They wait while the designer is
 * marked as delaying or a usage report is being sent. New documents rely on the document's change
 * signal having set the design page before their content is added.
 */
#include "editing/ZDesigner.h"

#include "document/ZAbstractSymbolElement.h"
#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZEditor.h"
#include "document/ZKnownTemplates.h"
#include "document/ZNameIndex.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTemplateSource.h"
#include "document/ZTool.h"
#include "document/arguments/ZArgument.h"
#include "editing/ZCanvasVisualFactory.h"
#include "editing/ZCreationSession.h"
#include "editing/ZDocumentOpener.h"
#include "editing/ZHistory.h"
#include "editing/ZUsageReport.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZShellHost.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"
#include "visuals/ZShape.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QQmlEngine>
#include <QSize>
#include <QSizeF>
#include <QTimerEvent>
#include <QVariantMap>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// The selection type whose objects belong to a design page; setDesignPage drops such a selection
// when the page changes.
const QString kSymbol = QStringLiteral("Symbol");

// The focus factor of the symbols outside an entered group.
constexpr double kOutsideFocus = 0.5;

// Whether object is a map stage (whose class lives with the geodata tools: its kind tells it).
bool isMap(const QObject *object)
{
    const auto *visual = qobject_cast<const ZSymbolVisual *>(object);
    return visual && visual->symbolKind() == ZDefaultNames::Kind::MapSheet;
}

// The delayed events and the templates their handlers use.
const QString kQuit = QStringLiteral("Quit");
// These names are the keys of the queue: runDelayEvent compares them, and they go out unchanged
// with the delayEvent signal.
const QString kClose = QStringLiteral("Close");
const QString kCreate = QStringLiteral("Create");
const QString kCreateText = QStringLiteral("CreateText");
const QString kCreateCanvas = QStringLiteral("CreateCanvas");
// Milliseconds between two ticks. A tick runs one command, so three queued commands take about
// three intervals.
constexpr int kDelayInterval = 100;
constexpr double kTextPageSize = 1024;

// The page view's current tool, or null (without creating a page view).
ZTool *currentTool()
{
    ZExplorer *view = existingExplorer();
    return view ? view->currentTool() : nullptr;
}

bool selectorIsCurrent()
{
    // The selector is tested first: with neither a selector nor a current tool, comparing two null
    // pointers would say yes.
    return g_selector && currentTool() == g_selector;
}

void useSelector()
{
    if (g_selector)
        g_selector->setIsUsing(true);
}

// Walks the symbols below page at every depth. A symbol is in focus when its visual is target or
// when it lies somewhere inside target; a null target puts all in focus. The groups around target
// fail this test and are dimmed here, which applyFocusOpacity corrects afterwards.
void setFocusOpacityOutside(ZPage *page, ZPage *target, double factor)
{
    if (!page)
        return;
    const QList<ZSymbol *> children = page->symbolChildren();
    for (ZSymbol *symbol : children) {
        ZSymbolVisual *visual = symbol->visual();
        const bool inFocus = !target || target == visual || symbol->ancestors().contains(target);
        symbol->setFocusOpacity(inFocus ? 1.0 : factor);
        if (visual && visual->isPage())
            setFocusOpacityOutside(qobject_cast<ZPage *>(visual), target, factor);
    }
}

// Symbols of root (at every depth) outside target get the dimmed opacity, the others 1; then
// the groups around target are set to 1.
void applyFocusOpacity(ZPage *root, ZPage *target)
{
    // With root and target the same stage, every symbol on it lies inside the target and gets 1,
    // which is how setDesignPage takes the dimming back.
    setFocusOpacityOutside(root, target, kOutsideFocus);
    ZPage *page = target;
    while (page) {
        ZSymbol *group = page->symbolParent();
        if (!group)
            break;
        group->setFocusOpacity(1.0);
        page = group->page();
    }
}

// Whether the selected symbols of page can move one layer or to the end towards its top
// (towardsTop) or its bottom: false unless some of them are not already there.
bool layerMovable(ZPage *page, const QList<ZSymbol *> &selected, bool towardsTop)
{
    if (!page)
        return false;
    const QList<ZSymbol *> children = page->symbolChildren();
    const int n = selected.size();
    // With nothing selected there is nothing to move, and with everything selected there is no
    // other symbol to pass.
    if (n == 0 || n >= children.size())
        return false;
    // Movable unless the n symbols at that end are exactly the selected ones.
    const int first = towardsTop ? children.size() - n : 0;
    for (int i = first; i < first + n; ++i) {
        if (!selected.contains(children.at(i)))
            return true;
    }
    return false;
}

} // namespace

// The four helpers are children of the designer and are deleted with it. The picture and creation
// helpers also get the designer itself to work on.
ZDesigner::ZDesigner(QObject *parent)
    : QObject(parent), m_selection(new ZSelectionModel(this)),
      m_pictures(new ZStagePictures(*this, this)), m_creation(new ZCreationSession(*this, this)),
      m_opener(new ZDocumentOpener(this))
{
    connect(m_pictures, &ZStagePictures::saveAsPictureComplete, this,
            &ZDesigner::saveAsPictureComplete);
    connect(m_pictures, &ZStagePictures::saveAsPictureFinished, this,
            &ZDesigner::saveAsPictureFinished);
    // The model's signals are the designer's: readers follow them under the designer's names,
    // in the order the model emits them.
    connect(m_selection, &ZSelectionModel::selectTypeChanged, this, &ZDesigner::selectTypeChanged);
    connect(m_selection, &ZSelectionModel::symbolSelectionChanged, this,
            &ZDesigner::symbolSelectionChanged);
    connect(m_selection, &ZSelectionModel::stageSelectionChanged, this,
            &ZDesigner::stageSelectionChanged);
    connect(m_selection, &ZSelectionModel::selectionChanged, this, &ZDesigner::selectionChanged);
    connect(m_selection, &ZSelectionModel::publishedSymbol, this, &ZDesigner::onPublishedSymbol);
    connect(m_opener, &ZDocumentOpener::needsDamageConfirmation, this,
            &ZDesigner::openNeedsDamageConfirmation);
    connect(m_opener, &ZDocumentOpener::needsSaveDecision, this, &ZDesigner::openNeedsSaveDecision);
    connect(m_opener, &ZDocumentOpener::finished, this, &ZDesigner::openFinished);
    // The opener keeps the waiting URL itself; the designer's timer fetches it in timerEvent, so
    // the timer must run even when the event queue is empty.
    connect(m_opener, &ZDocumentOpener::openQueued, this, &ZDesigner::startDelayTimer);
}

ZDesigner::~ZDesigner()
{
    // Nothing reaches a designer that is going through the interface start-up installed.
    if (ZDesignSelection::installed() == this)
        ZDesignSelection::install(nullptr);
}

bool ZDesigner::initialize()
{
    // The connections are unique, so a repeated call does not make the slots run twice. Without a
    // document nothing is connected, and the result is still true.
    if (g_document) {
        connect(g_document, &ZDocument::documentChanged, this, &ZDesigner::onDocumentChanged,
                Qt::UniqueConnection);
        connect(g_document, &ZDocument::closingDocument, this, &ZDesigner::onClosingDocument,
                Qt::UniqueConnection);
    }
    return true;
}

void ZDesigner::uninitialize()
{
    // Tool changes are cut off before the creation is released, so that none of them can start a
    // new pending symbol afterwards.
    if (ZExplorer *view = existingExplorer())
        disconnect(view, &ZExplorer::currentToolChanged, this, &ZDesigner::onCurrentToolChanged);
    if (g_document) {
        disconnect(g_document, &ZDocument::closingDocument, this, &ZDesigner::onClosingDocument);
        disconnect(g_document, &ZDocument::documentChanged, this, &ZDesigner::onDocumentChanged);
    }
    m_creation->release();
    killDelayTimer();
    // Commands still waiting are dropped, not run.
    m_events.clear();
}

QMetaObject::Connection ZDesigner::followDesignPage(QObject *context, std::function<void()> slot)
{
    // The connection ends with context, so slot may use context without disconnecting by hand.
    return connect(this, &ZDesigner::designPageChanged, context, std::move(slot));
}

QMetaObject::Connection ZDesigner::followSymbolSelection(QObject *context,
                                                         std::function<void()> slot)
{
    return connect(this, &ZDesigner::symbolSelectionChanged, context, std::move(slot));
}

void ZDesigner::symbolBoxChanged(ZSymbol *symbol)
{
    ZPage *stage = currentStage();
    // A symbol not on the current stage, at whatever depth, cannot change what the view shows, so
    // symbols under construction or on other stages cause no update.
    if (!symbol || !stage || !symbol->ancestors().contains(stage))
        return;
    if (ZExplorer *view = existingExplorer())
        view->updateView();
}

// Design page and current stage -------------------------------------------------------------

void ZDesigner::setDesignPage(ZPage *page)
{
    if (page == m_designPage)
        return;
    // Read before the page is replaced, because currentStage() is derived from it and would
    // afterwards give the new stage.
    ZPage *oldPage = m_designPage.data();
    ZStage *oldStage = oldPage ? oldPage->stage() : nullptr;
    // Naming the stage itself as target brings the whole old stage back to full opacity, whichever
    // group was entered.
    if (oldPage)
        applyFocusOpacity(oldStage, oldStage);

    m_designPage = page;
    m_selection->setPage(page);
    // Only an entered group dims its surroundings; on a stage everything stays at full opacity.
    if (page && !page->isStage())
        applyFocusOpacity(page->stage(), page);

    ZStage *stage = currentStage();
    // A stage that lives inside a symbol has its place there noted before the page view takes it
    // over and changes it. Going between groups of the same stage skips this, since the stage's
    // values are then the view's and no longer its place in the symbol.
    if (stage != oldStage && stage && stage->symbolParent()) {
        m_symbolStagePlace.stage = stage;
        m_symbolStagePlace.position = stage->position();
        m_symbolStagePlace.scale = stage->scale();
        m_symbolStagePlace.rotation = stage->rotation();
        m_symbolStagePlace.origin = stage->transformOrigin();
    }
    explorer()->setPage(stage, true);
    // A stage that went back into its symbol takes its place there again; the page view has
    // left it at the view's origin, unscaled.
    if (oldStage && oldStage != stage && oldStage == m_symbolStagePlace.stage &&
        oldStage->parentItem() != explorer()) {
        oldStage->setTransformOrigin(m_symbolStagePlace.origin);
        oldStage->setRotation(m_symbolStagePlace.rotation);
        oldStage->setScale(m_symbolStagePlace.scale);
        oldStage->setPosition(m_symbolStagePlace.position);
        // Forgotten once it is given back, so that a later page change cannot apply an outdated
        // place, and symbolStagePlace() no longer answers for this stage.
        m_symbolStagePlace = SymbolStagePlace();
    }
    // A tool still working on the old page is replaced by the selector, but only while designing
    // is enabled.
    if (g_engine && g_engine->enableDesign())
        useSelector();
    // The selected symbols belong to the old page; a stage selection stays.
    if (selectionType() == kSymbol)
        unselectAll();

    // Sent after page, view and selection agree, so that receivers can read any of them. Entering
    // a group of the same stage changes the design page but not the current stage.
    emit designPageChanged();
    if (stage != oldStage)
        emit currentStageChanged();

    // A group's display chain is rebuilt when it is entered or left.
    if (oldPage) {
        if (ZSymbol *group = oldPage->symbolParent())
            group->updateVisualFrameEffect();
    }
    if (page) {
        if (ZSymbol *group = page->symbolParent())
            group->updateVisualFrameEffect();
    }
    // Whatever the steps before did to the stage's parent, the current stage has to end up inside
    // the page view.
    if (stage && stage->parentItem() != explorer())
        stage->setParentItem(explorer());
}

ZStage *ZDesigner::currentStage() const
{
    return m_designPage ? m_designPage->stage() : nullptr;
}

int ZDesigner::currentStageIndex() const
{
    // -2 means that there is no document. With one, the document answers, also for a null stage.
    if (!g_document)
        return -2;
    return g_document->indexOfStage(currentStage());
}

void ZDesigner::setCurrentStageIndex(int index)
{
    // The target is the stage itself, so choosing the current index from within a group leaves
    // that group.
    setDesignPage(g_document ? g_document->getStageAt(index) : nullptr);
}

QList<QObject *> ZDesigner::designSequence() const
{
    QList<QObject *> sequence;
    // Climbs from the design page to the outermost page and puts each one in front: a group B
    // inside a group A on a stage gives stage, A, B. A stage that lies in a symbol is not the end;
    // the climb goes on to the page holding that symbol.
    ZPage *page = m_designPage.data();
    while (page) {
        sequence.prepend(page);
        ZSymbol *group = page->symbolParent();
        if (!group)
            break;
        page = group->page();
    }
    return sequence;
}

bool ZDesigner::symbolStagePlace(const ZStage *stage, QPointF &position, double &scale,
                                 double &rotation) const
{
    // Answers just while the stage is the current one and its place in its symbol is noted.
    // Otherwise the three output values are left untouched.
    if (!stage || stage != m_symbolStagePlace.stage || stage != currentStage())
        return false;
    position = m_symbolStagePlace.position;
    scale = m_symbolStagePlace.scale;
    rotation = m_symbolStagePlace.rotation;
    return true;
}

bool ZDesigner::isInMap() const
{
    // The stage is tested, not the design page, so the answer stays true inside a group entered on
    // a map.
    return isMap(currentStage());
}

ZStage *ZDesigner::mainStage() const
{
    return g_document ? g_document->mainStage() : nullptr;
}

// Edit symbol and edit element --------------------------------------------------------------

void ZDesigner::setEditSymbol(ZSymbol *symbol)
{
    if (symbol == m_editSymbol)
        return;
    // Set and announced before the edit element, so receivers of editElementChanged already see
    // the matching symbol. Without a symbol the design page becomes the edit element; without a
    // design page too, the old element stays.
    m_editSymbol = symbol;
    emit editSymbolChanged();
    if (symbol)
        setEditElement(symbol->visual());
    else if (m_designPage)
        setEditElement(m_designPage);
}

void ZDesigner::setEditElement(ZEditable *element)
{
    if (element == m_editElement)
        return;
    if (ZEditor *editor = qobject_cast<ZEditor *>(currentTool())) {
        // An editor working on some other element is ended before the edit element changes; an
        // editor already on the new element goes on.
        if (editor->target() != element)
            useSelector();
    }
    m_editElement = element;
    emit editElementChanged();
}

void ZDesigner::resetTool(ZSymbol *symbol, ZEditable *element)
{
    // Ends the current editor when it works on the given symbol or element. A given symbol covers
    // its elements through their symbolParent(), and element is then not looked at.
    if (selectorIsCurrent())
        return;
    ZEditor *editor = qobject_cast<ZEditor *>(currentTool());
    if (!editor)
        return;
    if (symbol) {
        auto *target = qobject_cast<ZAbstractSymbolElement *>(editor->target());
        if (target && target->symbolParent() == symbol)
            useSelector();
    } else if (element && editor->target() == element) {
        useSelector();
    }
}

void ZDesigner::enterEdit()
{
    ZEditable *element = m_editElement.data();
    if (!element)
        return;
    explorer()->setCursor(ZExplorer::CT_SYSTEMNORMAL, 0.0);
    ZStage *stage = currentStage();
    ZTool *tool = nullptr;
    // The element's own editor comes first. The stage is left out because it is edited through its
    // background, further down. An element without an editor falls back to its symbol: a group is
    // entered, another visual is edited with the visual's editor.
    if (element != stage)
        tool = element->editor();
    if (!tool) {
        ZSymbolVisual *visual = m_editSymbol ? m_editSymbol->visual() : nullptr;
        if (visual && visual->isPage()) {
            // Entering a group: its page becomes the design page.
            if (!visual->isVisible())
                visual->setVisibleVs(true);
            // No tool is set for a group. A hidden one has just been made visible, since its
            // content is to be edited now.
            setDesignPage(qobject_cast<ZPage *>(visual));
            return;
        }
        // The element is not null here, so when it equals the stage, the stage is not null either.
        if (element == stage) {
            ZBackground *background = stage->background();
            tool = background ? background->editor() : nullptr;
        } else if (visual) {
            tool = visual->editor();
        }
        if (!tool)
            return;
    }
    explorer()->setCurrentTool(tool);
}

void ZDesigner::leaveEdit()
{
    // One call leaves one level: first the tool in use, and with the selector already current the
    // entered group, whose surrounding page becomes the design page. On a stage that lies in no
    // symbol the second step does nothing.
    if (!selectorIsCurrent()) {
        useSelector();
        return;
    }
    ZSymbol *group = m_designPage ? m_designPage->symbolParent() : nullptr;
    if (group)
        setDesignPage(group->page());
}

// Tests for the user interface --------------------------------------------------------------

QString ZDesigner::editableType(ZEditable *obj) const
{
    if (qobject_cast<ZSymbolEffect *>(obj))
        return QStringLiteral("Effect");
    if (qobject_cast<ZSymbolVisual *>(obj))
        return QStringLiteral("Visual");
    if (qobject_cast<ZSymbolFrame *>(obj))
        return QStringLiteral("Frame");
    return QString();
}

bool ZDesigner::enableSplit(const QList<QObject *> &syms) const
{
    for (QObject *object : syms) {
        auto *symbol = qobject_cast<ZSymbol *>(object);
        ZSymbolVisual *visual = symbol ? symbol->visual() : nullptr;
        // One group among the symbols is enough. A map stage is a page as well, but does not count
        // as a group that can be split.
        if (visual && visual->isPage() && !isMap(visual))
            return true;
    }
    return false;
}

void ZDesigner::onPublishedSymbol(ZSymbol *single)
{
    // A null symbol clears the edit symbol, and setEditSymbol then makes the design page the edit
    // element.
    if (single != m_editSymbol)
        setEditSymbol(single);
}

bool ZDesigner::enableTop(const QList<QObject *> &) const
{
    // The list passed in is ignored; the current selection decides. One layer up and straight to
    // the top are possible under the same condition, so enableForward gives the same answer, and
    // enableBottom and enableBack share theirs.
    return layerMovable(m_designPage, symbolSelection(), true);
}

bool ZDesigner::enableBottom(const QList<QObject *> &) const
{
    return layerMovable(m_designPage, symbolSelection(), false);
}

bool ZDesigner::enableForward(const QList<QObject *> &) const
{
    return layerMovable(m_designPage, symbolSelection(), true);
}

bool ZDesigner::enableBack(const QList<QObject *> &) const
{
    return layerMovable(m_designPage, symbolSelection(), false);
}

bool ZDesigner::enableEnter(ZEditable *element) const
{
    ZStage *stage = currentStage();
    ZBackground *background = stage ? stage->background() : nullptr;
    // Without an element the question is about the present state: whether the stage is the edit
    // element and has a background that can be edited.
    if (!element)
        return stage && m_editElement == stage && background && background->editor();
    if (background && (element == background || element == stage))
        return background->editor() != nullptr;
    auto *symbolElement = qobject_cast<ZAbstractSymbolElement *>(element);
    if (!symbolElement)
        return false;
    ZSymbol *owner = symbolElement->symbolParent();
    // Any element of a group's symbol can be entered, even one without an editor, because
    // enterEdit then goes into the group.
    if (owner && owner->visual() && owner->visual()->isPage())
        return true;
    return element->editor() != nullptr;
}

bool ZDesigner::enableFlip(const QList<QObject *> &) const
{
    if (!m_designPage)
        return false;
    const QList<ZSymbol *> selected = symbolSelection();
    // One symbol that is no text is enough; an empty selection or one of texts alone gives false.
    for (ZSymbol *symbol : selected) {
        if (!symbol->isTextVisual())
            return true;
    }
    return false;
}

// Tools -------------------------------------------------------------------------------------

// Document ----------------------------------------------------------------------------------

void ZDesigner::onDocumentChanged()
{
    // Both opening and creating come through here, so code that has just created a document finds
    // its main stage as the design page.
    setDesignPage(mainStage());
}

void ZDesigner::onClosingDocument()
{
    // A symbol being drawn lies on a page of the closing document.
    m_creation->release();
    // Cleared here in full, because setDesignPage drops a selection of symbols but lets a stage
    // selection stay.
    unselectAll();
    setDesignPage(nullptr);
    setEditSymbol(nullptr);
    // Nothing may point into the closed document: the edit element goes too (with no design
    // page, setEditSymbol leaves it as it was).
    setEditElement(nullptr);
    clearNameIndexes();
}

// Creation tools ----------------------------------------------------------------------------

void ZDesigner::onCurrentToolChanged()
{
    // A tool that is no creator gives null, which ends the creation followed so far without
    // starting another. Without a design page there is nothing to draw on and the session is not
    // touched.
    if (ZPage *page = m_designPage.data())
        m_creation->follow(qobject_cast<ZCreator *>(currentTool()), page);
}

// Delayed document commands -----------------------------------------------------------------

void ZDesigner::setDelayEvent(const QString &name, const QVariant &value)
{
    if (name.isEmpty())
        return;
    // Commands run in the order they were queued; equal names are not merged.
    m_events.append(qMakePair(name, value));
    startDelayTimer();
}

void ZDesigner::startDelayTimer()
{
    // An id of 0 means that no timer runs. A running timer is left alone, so new commands do not
    // put off those already waiting.
    if (m_timerId == 0)
        m_timerId = startTimer(kDelayInterval, Qt::CoarseTimer);
}

void ZDesigner::killDelayTimer()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void ZDesigner::setDelaying(bool delaying)
{
    if (delaying == m_delaying)
        return;
    // While this is set, mayRunDelayed holds the queue back. Nothing is lost: the timer keeps
    // ticking and the commands run after the flag is cleared.
    m_delaying = delaying;
    if (ZExplorer *view = existingExplorer())
        view->setCursorOverride(delaying ? ZExplorer::CT_WAITING : ZExplorer::CT_SYSTEMNORMAL);
}

void ZDesigner::delayQuit()
{
    // A quit already on its way is not asked for again: another close of the window while the
    // quit waits for the usage report would post another report and keep the quit waiting.
    for (const QPair<QString, QVariant> &event : qAsConst(m_events)) {
        if (event.first == kQuit)
            return;
    }
    // The usage report goes out first; the quit waits until it is no longer in flight.
    if (ZUsageReport *usage = ZUsageReport::installed())
        usage->send();
    // The quit goes to the end of the queue, so commands queued before it still run first.
    setDelayEvent(kQuit, QVariant());
    qDebug("delay Quit");
}

bool ZDesigner::requestOpen(const QUrl &url)
{
    return m_opener->request(url);
}

bool ZDesigner::answerOpen(bool goOn)
{
    return m_opener->answer(goOn);
}

void ZDesigner::delayOpen(const QUrl &url)
{
    m_opener->openLater(url);
}

void ZDesigner::delayOpen(const QString &filename)
{
    m_opener->openLater(QUrl::fromLocalFile(filename));
}

QUrl ZDesigner::waitingOpen() const
{
    return m_opener->openWaiting() ? m_opener->url() : QUrl();
}

void ZDesigner::delayCreate(const QString &guid, const QVariant &val)
{
    // The value has two forms: the GUID alone, or a map with "guid" and "data". createDelayed
    // tells them apart by type, so both places have to change together.
    if (val.isNull()) {
        setDelayEvent(kCreate, guid);
        return;
    }
    setDelayEvent(
        kCreate, QVariantMap { { QStringLiteral("guid"), guid }, { QStringLiteral("data"), val } });
}

void ZDesigner::delayCreateByText(const QString &text)
{
    setDelayEvent(kCreateText, text);
}

void ZDesigner::delayCreateByCanvas(int w, int h)
{
    // The size and the URL of the other overload share one event name; the canvas factory receives
    // the value as it is.
    setDelayEvent(kCreateCanvas, QSize(w, h));
}

void ZDesigner::delayCreateByCanvas(const QUrl &url)
{
    setDelayEvent(kCreateCanvas, url);
}

void ZDesigner::delayClose()
{
    setDelayEvent(kClose, QVariant());
}

void ZDesigner::timerEvent(QTimerEvent *event)
{
    // The designer starts no other timer.
    Q_UNUSED(event)
    if (!mayRunDelayed())
        return;
    if (m_opener->openWaiting()) {
        const QUrl url = m_opener->takeWaitingOpen();
        // Stopped before the open runs: startDelayTimer ignores a running timer, so a command
        // queued during the open gets a fresh one.
        if (m_events.isEmpty())
            killDelayTimer();
        QString reason;
        const bool ok = openNow(url, &reason);
        // Reported after success and failure alike, so whoever waits for the open gets an answer.
        m_opener->finish(ok, reason);
        return;
    }
    if (m_events.isEmpty()) {
        killDelayTimer();
        return;
    }
    // Taken out before it runs. A command that lets events through, for example with a message
    // box, could otherwise be started a second time by the next tick.
    const QPair<QString, QVariant> next = m_events.takeFirst();
    if (m_events.isEmpty())
        killDelayTimer();
    // Sent before the designer's own handling, and also for names runDelayEvent does not know, so
    // receivers can act on events of their own.
    emit delayEvent(next.first, next.second);
    runDelayEvent(next.first, next.second);
}

bool ZDesigner::mayRunDelayed() const
{
    if (m_delaying)
        return false;
    const ZUsageReport *usage = ZUsageReport::installed();
    // Without a usage report installed there is nothing to wait for.
    return !usage || !usage->isSending();
}

void ZDesigner::runDelayEvent(const QString &name, const QVariant &value)
{
    // Without the core's document (a designer of its own) there is nothing to work on.
    if (!g_document)
        return;
    if (name == kQuit) {
        // The timer is forgotten with its id, so a later event starts it again.
        killDelayTimer();
        // An empty document is not closed, so closing handlers do not run for nothing.
        if (!g_document->empty())
            g_document->close();
        QCoreApplication::quit();
    } else if (name == kClose) {
        if (!g_document->empty())
            g_document->close();
    } else if (name == kCreate) {
        createDelayed(value);
    } else if (name == kCreateText) {
        createTextDelayed(value);
    } else if (name == kCreateCanvas) {
        createCanvasDelayed(value);
    }
    // Unknown names: consumed without effect.
}

bool ZDesigner::openNow(const QUrl &url, QString *reason)
{
    if (!g_document)
        return false;
    const QString file = url.toLocalFile();
    // A repeated open of the document that is open (the document named at start, asked for
    // again) changes nothing and needs no telling.
    if (ZDocumentOpener::isOpenDocument(url)) {
        *reason = ZDocumentOpener::alreadyOpenText(url);
        return false;
    }
    if (!ZDocumentOpener::isPicture(file)) {
        // The document tells the user why it refuses; an open that fails without saying so
        // is told here.
        if (!ZDocumentOpener::runTold([&url] { return g_document->open(url, false); },
                                      QStringLiteral("文件无法打开：%1").arg(file), reason))
            return false;
        // A page larger than the view is scaled down to fit, but a small one is not enlarged.
        fitPageInView(true, false);
        return true;
    }

    // A picture becomes a new document of its size holding it as one image symbol.
    const QImage image(file);
    if (image.isNull()) {
        *reason = ZDocumentOpener::tellUser(QStringLiteral("图片无法读取：%1").arg(file));
        return false;
    }
    const QVariantMap args { { QStringLiteral("url"), url },
                             { QStringLiteral("size"), QSizeF(image.width(), image.height()) },
                             { QStringLiteral("openDocument"), true } };
    // One page unit per image pixel: a picture of 800 x 600 gives a page of 800 x 600, which the
    // symbol at (0, 0) covers.
    ZPage *page = newBlankPage(QSizeF(image.width(), image.height()));
    if (!page) {
        *reason = ZDocumentOpener::tellUser(QStringLiteral("图片无法打开：%1").arg(file));
        return false;
    }
    fitPageInView(true, true);

    ZSymbolVisual *visual = ZTemplateSource::createSymbolVisual(ZKnownTemplates::ImageVisual, args);
    if (!visual) {
        *reason = ZDocumentOpener::tellUser(QStringLiteral("图片无法打开：%1").arg(file));
        return false;
    }
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, false);
    symbol->setPosition(QPointF(0, 0));
    history().addSymbol(page, symbol);
    return true;
}

void ZDesigner::createDelayed(const QVariant &value)
{
    // Without a template library the result is null, and the document is then created without a
    // template.
    auto documentTemplate = [](const QString &guid) -> ZDocumentTemplate * {
        ZTemplateSource *library = ZTemplateSource::installed();
        return library ? library->createDocumentTemplateByGuid(guid) : nullptr;
    };
    // The order matters: a string is a GUID, a map carries more data, and anything else creates a
    // document without a template.
    if (value.canConvert<QString>()) {
        g_document->create(documentTemplate(value.toString()));
        return;
    }
    if (!value.canConvert<QVariantMap>()) {
        g_document->create(nullptr);
        return;
    }
    const QVariantMap map = value.toMap();
    g_document->create(documentTemplate(map.value(QStringLiteral("guid")).toString()));
    const QVariant dataValue = map.value(QStringLiteral("data"));
    // Without a data map, the size and background that came with the new document stay.
    if (!dataValue.canConvert<QVariantMap>())
        return;
    const QVariantMap data = dataValue.toMap();
    // A size that is no finite number (a failed conversion in the dialog) counts as 0.
    const auto finite = [](double value) { return std::isfinite(value) ? value : 0.0; };
    // A missing key gives 0 too, so both sizes are set on the page in any case, also when data
    // names just one of them.
    const double width = finite(data.value(QStringLiteral("width")).toDouble());
    const double height = finite(data.value(QStringLiteral("height")).toDouble());
    const QString background = data.value(QStringLiteral("background")).toString();
    if (ZPage *page = m_designPage.data()) {
        page->setWidth(width);
        page->setHeight(height);
    }
    if (ZStage *stage = currentStage()) {
        ZBackground *made = nullptr;
        ZTemplateSource *library = ZTemplateSource::installed();
        if (!background.isEmpty() && library)
            made = library->createBackgroundByGuid(background, QVariant());
        // Set even when null: without a background GUID or a library, the one the template brought
        // is removed.
        stage->setBackground(made, true);
    }
    fitPageInView(true, true);
}

void ZDesigner::createTextDelayed(const QVariant &value)
{
    const QString text = value.toString();
    ZPage *page = newBlankPage(QSizeF(kTextPageSize, kTextPageSize));
    if (!page)
        return;
    // A short text on a large page: the page may be shown above 100 %.
    fitPageInView(false, true);

    ZSymbolVisual *visual =
        ZTemplateSource::createSymbolVisual(ZKnownTemplates::TextVisual, QRectF(0, 0, 400, 300));
    if (!visual)
        return;
    if (QObject *attributes = visual->attribute()) {
        // The text goes in through the visual's "text" attribute. A visual without such an
        // argument is still added, with the content its template gave it.
        if (auto *argument =
                qobject_cast<ZArgument *>(attributes->property("text").value<QObject *>()))
            argument->setValue(text);
    }
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, false);
    // Measured after the visual and its text are set, because both determine the box.
    const QRectF box = symbol->bbxOnSelf();
    // Centres the box, not the symbol's origin, which is why the box's own offset is subtracted.
    // On the 1024 page a box from -2 with width 404 gives 310 + 2 = 312, so it runs from 310 to
    // 714.
    symbol->setPosition(QPointF((page->width() - box.width()) * 0.5 - box.x(),
                                (page->height() - box.height()) * 0.5 - box.y()));
    history().addSymbol(page, symbol);
}

void ZDesigner::createCanvasDelayed(const QVariant &value)
{
    ZCanvasVisualFactory *factory = ZCanvasVisualFactory::installed();
    if (!factory) {
        qWarning() << "no canvas can be made: no canvas visual factory installed";
        return;
    }
    // Everything that can fail comes before the open document is replaced.
    QSize size;
    // Held here until a symbol takes it, so the visual is deleted if no page can be made. The
    // factory also fills in size, which becomes the page's size.
    std::unique_ptr<ZSymbolVisual> visual(factory->createCanvasVisual(value, size));
    if (!visual)
        return;

    ZPage *page = newBlankPage(size);
    if (!page)
        return;
    fitPageInView(true, true);

    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual.release(), false);
    symbol->setPosition(QPointF(0, 0));
    history().addSymbol(page, symbol);
    // Opens the new canvas for editing at once. setEditSymbol makes its visual the edit element,
    // which enterEdit then reads, so the order is fixed.
    setEditSymbol(symbol);
    enterEdit();
}

ZPage *ZDesigner::newBlankPage(const QSizeF &size)
{
    // Replaces the open document, so callers should first check whatever can fail. The new design
    // page is set through onDocumentChanged during this call, which is why it is read only
    // afterwards.
    g_document->create(nullptr);
    if (ZStage *stage = currentStage())
        stage->setBackground(nullptr, true);
    ZPage *page = m_designPage.data();
    // No design page means that the new document's main stage did not arrive; callers then stop
    // without adding anything.
    if (!page)
        return nullptr;
    page->setWidth(size.width());
    page->setHeight(size.height());
    return page;
}

void ZDesigner::fitPageInView(bool noEnlarge, bool centre)
{
    explorer()->fitPage(noEnlarge, centre);
}

void ZDesigner::openContextMenu()
{
    // Without a shell installed the request has no effect.
    if (ZShellHost *shell = ZShellHost::installed())
        shell->openContextMenu();
}
