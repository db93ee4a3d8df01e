/*
 * Holds the selected symbols or stages in two lists: m_working, which the selecting methods edit,
 * and m_published, which the readers see. publish compares the two, connects to the objects that
 * joined, disconnects from those that left, copies the working list over and then emits the
 * signals. Page changes and changes of a selected object lead to dropRemoved, which takes out
 * whatever has lost its place and publishes the rest. A destroyed object goes through onDestroyed
 * instead, which edits both lists directly.
 */
#include "document/ZSelectionModel.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "runtime/Globals.h"

#include <algorithm>

namespace {

// These two words name the kind of a selection and are also the targets that selectAll and
// invertSelect accept. Any other target gives an empty list: selectAll then keeps the selection,
// while invertSelect clears it.
const QString kSymbol = QStringLiteral("Symbol");
const QString kStage = QStringLiteral("Stage");

// The stage index of a stage that the document does not hold.
constexpr int kNoStageIndex = -2;

} // namespace

ZSelectionModel::ZSelectionModel(QObject *parent) : QObject(parent) { }

void ZSelectionModel::setPage(ZPage *page)
{
    if (page == m_page)
        return;
    // The former page is let go first, or its signals would go on reaching dropRemoved.
    // Disconnecting a handle that was never connected does nothing.
    disconnect(m_pageSymbols);
    disconnect(m_pageStage);
    m_page = page;
    if (!page)
        return;
    // Symbols leave the page one by one or several at once; the page tells after each.
    m_pageSymbols =
        connect(page, &ZPage::symbolChildrenChanged, this, &ZSelectionModel::dropRemoved);
    if (auto *stage = qobject_cast<ZStage *>(page))
        m_pageStage =
            connect(stage, &ZStage::stageIndexChanged, this, &ZSelectionModel::dropRemoved);
}

ZPage *ZSelectionModel::page() const
{
    return m_page;
}

// The first object decides for the whole list, and whatever is not a symbol counts as a stage. The
// answer therefore holds only for lists of one kind, which validSelection checks for incoming
// ones.
QString ZSelectionModel::selectionType(const QList<QObject *> &list)
{
    if (list.isEmpty())
        return QString();
    return qobject_cast<ZSymbol *>(list.first()) ? kSymbol : kStage;
}

// Accepts symbols that are all on the current page, or stages only; one object out of line rejects
// the whole list. An empty list is invalid too, so select and unselect return on it without
// touching the selection.
bool ZSelectionModel::validSelection(const QList<QObject *> &list) const
{
    if (list.isEmpty())
        return false;
    if (qobject_cast<ZSymbol *>(list.first())) {
        for (QObject *object : list) {
            auto *symbol = qobject_cast<ZSymbol *>(object);
            if (!symbol || symbol->page() != m_page)
                return false;
        }
        return true;
    }
    for (QObject *object : list) {
        if (!qobject_cast<ZStage *>(object))
            return false;
    }
    return true;
}

QList<QObject *> ZSelectionModel::symbolSelectionObj() const
{
    if (selectionType() == kStage)
        return QList<QObject *>();
    return m_published;
}

QList<ZSymbol *> ZSelectionModel::symbolSelection() const
{
    QList<ZSymbol *> symbols;
    if (selectionType() == kStage)
        return symbols;
    // The published type is symbol or empty here, so the list holds symbols or nothing and the
    // cast needs no check.
    for (QObject *object : m_published)
        symbols.append(static_cast<ZSymbol *>(object));
    return symbols;
}

// The result follows the order of the document's stages, not the order of selection, and the main
// stage is asked for separately and comes last.
QList<ZStage *> ZSelectionModel::stageSelection() const
{
    QList<ZStage *> stages;
    if (selectionType() == kSymbol || !g_document)
        return stages;
    const QList<ZStage *> all = g_document->stages();
    for (ZStage *stage : all) {
        if (m_published.contains(stage))
            stages.append(stage);
    }
    ZStage *main = g_document->mainStage();
    if (main && m_published.contains(main))
        stages.append(main);
    return stages;
}

QList<QObject *> ZSelectionModel::stageSelectionObj() const
{
    return objects(stageSelection());
}

QList<QObject *> ZSelectionModel::shapeSelectionObj() const
{
    QList<QObject *> shapes;
    const QList<ZSymbol *> symbols = symbolSelection();
    for (ZSymbol *symbol : symbols) {
        if (symbol->isShapeVisual())
            shapes.append(symbol);
    }
    return shapes;
}

// An empty selection gives false, so true also means that at least one symbol is selected.
bool ZSelectionModel::allShapes() const
{
    const QList<ZSymbol *> symbols = symbolSelection();
    if (symbols.isEmpty())
        return false;
    for (ZSymbol *symbol : symbols) {
        if (!symbol->isShapeVisual())
            return false;
    }
    return true;
}

QObject *ZSelectionModel::firstSelected() const
{
    return m_published.isEmpty() ? nullptr : m_published.first();
}

bool ZSelectionModel::isSelected(QObject *s) const
{
    return s && m_published.contains(s);
}

void ZSelectionModel::select(const QList<QObject *> &s, bool clearAllSelection)
{
    if (!validSelection(s))
        return;
    // The branch follows what readers saw when the call began.
    const QString publishedType = selectionType();
    // A selection holds one kind. Selecting stages while symbols are selected replaces the symbols
    // even when clearAllSelection is false.
    if (!m_published.isEmpty() &&
        (clearAllSelection || selectionType(s) != selectionType(m_working)))
        m_working.clear();

    // The lock counts only when symbols were already published: with A selected, a locked L is not
    // added, while with nothing selected L is taken.
    if (publishedType == kSymbol) {
        for (QObject *object : s) {
            auto *symbol = qobject_cast<ZSymbol *>(object);
            if (!m_working.contains(object) && !(symbol && symbol->locked()))
                m_working.append(object);
        }
    } else {
        for (QObject *object : s) {
            if (!m_working.contains(object))
                m_working.append(object);
        }
        // The main stage is selected alone or not at all.
        ZStage *main = g_document ? g_document->mainStage() : nullptr;
        // With S selected, adding the main stage M gives S and M, and M drops out again. With M
        // selected, adding S leaves S alone.
        if (main && m_working.size() >= 2)
            m_working.removeOne(main);
    }
    publish();
}

// Objects that are not selected are passed over. Since the whole list must be valid, one symbol
// from another page makes the call do nothing.
void ZSelectionModel::unselect(const QList<QObject *> &s)
{
    if (!validSelection(s))
        return;
    for (QObject *object : s)
        m_working.removeOne(object);
    publish();
}

void ZSelectionModel::unselectAll()
{
    if (m_working.isEmpty())
        return;
    m_working.clear();
    publish();
}

void ZSelectionModel::selectAll(const QString &target)
{
    QList<QObject *> list;
    if (target == kSymbol && m_page) {
        const QList<ZSymbol *> children = m_page->symbolChildren();
        for (ZSymbol *symbol : children) {
            if (symbol->visibleVs() && !symbol->locked())
                list.append(symbol);
        }
    } else if (target == kStage && g_document) {
        list = objects(g_document->stages());
    }
    // When nothing qualifies the list is empty and select returns at once, so the previous
    // selection stays.
    select(list, true);
}

void ZSelectionModel::invertSelect(const QString &target)
{
    QList<QObject *> list;
    if (target == kSymbol && m_page) {
        const QList<ZSymbol *> children = m_page->symbolChildren();
        for (ZSymbol *symbol : children) {
            if (!m_working.contains(symbol))
                list.append(symbol);
        }
    } else if (target == kStage && g_document) {
        const QList<ZStage *> stages = g_document->stages();
        for (ZStage *stage : stages) {
            if (!m_working.contains(stage))
                list.append(stage);
        }
    }
    // select ignores an empty list, so the case where everything was selected has to be cleared
    // here: inverting A and B on a page of A and B leaves nothing.
    if (list.isEmpty()) {
        unselectAll();
        return;
    }
    select(list, true);
}

// Needs exactly one selected symbol with a visual, and replaces the selection with the page's
// symbols whose visuals have the same guidTemplate. As a symbol is already published, select
// leaves the locked ones out.
void ZSelectionModel::selectSimilar()
{
    if (m_published.size() != 1 || !m_page)
        return;
    auto *selected = qobject_cast<ZSymbol *>(m_published.first());
    if (!selected || !selected->visual())
        return;
    const QString guid = selected->visual()->guidTemplate();
    QList<QObject *> list;
    const QList<ZSymbol *> children = m_page->symbolChildren();
    for (ZSymbol *symbol : children) {
        if (symbol->visual() && symbol->visual()->guidTemplate() == guid)
            list.append(symbol);
    }
    select(list, true);
}

// Works on the difference of the two lists. With A and B published and B and C in the working
// list, A is unwatched, C is watched, and these two emit selectedChanged; B keeps its connections
// and stays silent.
void ZSelectionModel::publish()
{
    // Kept now, because m_publishedType is overwritten before emitSignals needs the former kind.
    const QString oldType = m_publishedType;
    QList<QObject *> changed;
    for (QObject *object : qAsConst(m_published)) {
        if (!m_working.contains(object))
            changed.append(object);
    }
    for (QObject *object : qAsConst(m_working)) {
        if (!m_published.contains(object))
            changed.append(object);
    }
    // Only membership counts: the same objects in another order are not announced, and the
    // published order stays.
    if (changed.isEmpty())
        return;

    for (QObject *object : qAsConst(m_published)) {
        if (!m_working.contains(object))
            unwatch(object);
    }
    for (QObject *object : qAsConst(m_working)) {
        if (!m_published.contains(object))
            watch(object);
    }
    // Both fields change before the first signal goes out, so a handler that reads the selection
    // gets the new one.
    m_published = m_working;
    m_publishedType = selectionType(m_published);

    for (QObject *object : qAsConst(changed)) {
        if (auto *symbol = qobject_cast<ZSymbol *>(object))
            emit symbol->selectedChanged();
        else if (auto *stage = qobject_cast<ZStage *>(object))
            emit stage->selectedChanged();
    }
    emitSignals(oldType);
}

void ZSelectionModel::emitSignals(const QString &oldType)
{
    const QString newType = m_publishedType;
    // When the kind changes, the readers of the old kind are told as well, since their list is now
    // empty. Going from symbols to stages emits symbolSelectionChanged here and
    // stageSelectionChanged below.
    if (newType != oldType) {
        emit selectTypeChanged();
        if (oldType == kSymbol)
            emit symbolSelectionChanged();
        else if (oldType == kStage)
            emit stageSelectionChanged();
    }
    // The signal carries a symbol only when it is the single one selected; none, several or stages
    // give null.
    ZSymbol *single = newType == kSymbol && m_published.size() == 1
        ? qobject_cast<ZSymbol *>(m_published.first())
        : nullptr;
    emit publishedSymbol(single);
    if (newType == kSymbol)
        emit symbolSelectionChanged();
    else if (newType == kStage)
        emit stageSelectionChanged();
    emit selectionChanged();
}

void ZSelectionModel::watch(QObject *object)
{
    // Called once for each object that joins the published list; unwatch() undoes it.
    connect(object, &QObject::destroyed, this, &ZSelectionModel::onDestroyed);
    if (auto *symbol = qobject_cast<ZSymbol *>(object)) {
        // A symbol taken off the page for none is dropped when the page tells, once for
        // several; one taken to another page is dropped at once, as the page it left tells
        // before the symbol has moved.
        connect(symbol, &ZSymbol::pageChanged, this, [this, symbol] {
            if (symbol->page() && symbol->page() != m_page)
                dropRemoved();
        });
    } else if (auto *stage = qobject_cast<ZStage *>(object)) {
        // A stage taken out of the document is told its index of none.
        connect(stage, &ZStage::stageIndexChanged, this, &ZSelectionModel::dropRemoved);
    }
}

void ZSelectionModel::unwatch(QObject *object)
{
    disconnect(object, nullptr, this, nullptr);
}

// A symbol must be on the current page, and when that page is a stage, the stage must still be in
// the document. Taking a stage out thus also drops the symbols selected on it.
bool ZSelectionModel::stillPlaced(QObject *object) const
{
    // A stage the document no longer holds has the index of none (the main stage is never
    // taken out).
    const auto removedStage = [](ZStage *stage) {
        return stage->stageIndex() == kNoStageIndex && !stage->isMainStage();
    };
    if (auto *symbol = qobject_cast<ZSymbol *>(object)) {
        if (!m_page || symbol->page() != m_page)
            return false;
        auto *stage = qobject_cast<ZStage *>(m_page.data());
        return !stage || !removedStage(stage);
    }
    if (auto *stage = qobject_cast<ZStage *>(object))
        return !removedStage(stage);
    return true;
}

void ZSelectionModel::dropRemoved()
{
    const int before = m_working.size();
    m_working.erase(std::remove_if(m_working.begin(), m_working.end(),
                                   [this](QObject *object) { return !stillPlaced(object); }),
                    m_working.end());
    // The page also tells of changes that leave the selection alone. Erasing can only shrink the
    // list, so an equal size means nothing was dropped.
    if (m_working.size() != before)
        publish();
}

void ZSelectionModel::onDestroyed(QObject *object)
{
    // The object is half destroyed and no longer tells its class: it leaves the lists without
    // a signal of its own, and the kind of the selection comes from what was recorded.
    m_working.removeAll(object);
    // An object that was not published was never announced, so its loss needs no signal.
    if (m_published.removeAll(object) == 0)
        return;
    const QString oldType = m_publishedType;
    // The remaining objects are of the same kind, so the type stays until the last one goes and
    // then becomes empty.
    m_publishedType = m_published.isEmpty() ? QString() : oldType;
    emitSignals(oldType);
}
