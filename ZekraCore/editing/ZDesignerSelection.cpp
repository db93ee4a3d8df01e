// The designer's selection: the selected symbols or stages, their kind, selecting by list,
// by kind and by likeness, and the signals that publish a change.
#include "editing/ZDesigner.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "runtime/Globals.h"

namespace {

const QString kSymbol = QStringLiteral("Symbol");
const QString kStage = QStringLiteral("Stage");

// Widens a typed list to QObject pointers so that the typed overloads can share one
// implementation; the order is kept.
template <typename T> QList<QObject *> toObjects(const QList<T *> &list)
{
    QList<QObject *> objects;
    objects.reserve(list.size());
    for (T *item : list)
        objects.append(item);
    return objects;
}

} // namespace

// Answers from the kind recorded at the last publication, not from m_working, which select() and
// unselect() edit before fireSelectionChanged() makes the change visible.
QString ZDesigner::selectionType() const
{
    return m_publishedType;
}

// Judges by the first element alone, and anything that is not a symbol counts as a stage. The
// answer therefore holds only for lists of one kind, which validSelection() checks for incoming
// lists.
QString ZDesigner::selectionType(const QList<QObject *> &list)
{
    if (list.isEmpty())
        return QString();
    return qobject_cast<ZSymbol *>(list.first()) ? kSymbol : kStage;
}

// Accepts a list of symbols that all lie on the current design page, or a list of stages; one
// element that does not fit refuses the whole list. A null element fails too, because qobject_cast
// of null is null. An empty list is refused, so select() with nothing in it leaves the selection
// as it is.
bool ZDesigner::validSelection(const QList<QObject *> &list) const
{
    if (list.isEmpty())
        return false;
    if (qobject_cast<ZSymbol *>(list.first())) {
        for (QObject *object : list) {
            auto *symbol = qobject_cast<ZSymbol *>(object);
            if (!symbol || symbol->page() != m_designPage)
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

QList<QObject *> ZDesigner::symbolSelectionObj() const
{
    if (selectionType() == kStage)
        return QList<QObject *>();
    return m_published;
}

QList<ZSymbol *> ZDesigner::symbolSelection() const
{
    QList<ZSymbol *> symbols;
    if (selectionType() == kStage)
        return symbols;
    // The unchecked cast relies on select() dropping the working list when the kind changes, and
    // on stages having been ruled out just above.
    for (QObject *object : m_published)
        symbols.append(static_cast<ZSymbol *>(object));
    return symbols;
}

// The result follows the document's stage list, not the order of selecting, with the main stage
// last. A published stage that the document no longer lists is left out.
QList<ZStage *> ZDesigner::stageSelection() const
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

QList<QObject *> ZDesigner::stageSelectionObj() const
{
    return toObjects(stageSelection());
}

QList<QObject *> ZDesigner::shapeSelectionObj() const
{
    QList<QObject *> shapes;
    const QList<ZSymbol *> symbols = symbolSelection();
    for (ZSymbol *symbol : symbols) {
        if (symbol->isShapeVisual())
            shapes.append(symbol);
    }
    return shapes;
}

// An empty selection answers false, although no symbol in it fails the test.
bool ZDesigner::isAllSelectSymbolAreShape() const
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

QObject *ZDesigner::firstSelected() const
{
    return m_published.isEmpty() ? nullptr : m_published.first();
}

bool ZDesigner::isSelected(QObject *s) const
{
    return s && m_published.contains(s);
}

// Edits m_working and then lets fireSelectionChanged() publish the result. Selected objects are
// added to what is there unless clearAllSelection is set or the new list is of another kind, so
// symbols and stages do not mix.
void ZDesigner::select(const QList<QObject *> &s, bool clearAllSelection)
{
    if (!validSelection(s))
        return;
    // The branch follows what readers saw when the call began.
    const QString publishedType = selectionType();
    if (!m_published.isEmpty() &&
        (clearAllSelection || selectionType(s) != selectionType(m_working)))
        m_working.clear();

    // With symbols already published, locked symbols are passed over. From an empty or a stage
    // selection the other branch runs, which adds objects without looking at the lock.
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
        ZStage *main = mainStage();
        // Adding a stage s1 to a selection of the main stage gives two entries and leaves s1;
        // adding the main stage to s1 leaves s1 as well, and nothing is published because nothing
        // changed.
        if (main && m_working.size() >= 2)
            m_working.removeOne(main);
    }
    fireSelectionChanged();
}

void ZDesigner::select(const QList<ZSymbol *> &s, bool clearAllSelection)
{
    select(toObjects(s), clearAllSelection);
}

void ZDesigner::select(const QList<ZStage *> &s, bool clearAllSelection)
{
    select(toObjects(s), clearAllSelection);
}

void ZDesigner::select(QObject *s, bool clearAllSelection)
{
    select(QList<QObject *> { s }, clearAllSelection);
}

// Objects that are not selected are ignored by removeOne(), and if none was selected the
// publication finds no difference and stays silent.
void ZDesigner::unselect(const QList<QObject *> &s)
{
    if (!validSelection(s))
        return;
    for (QObject *object : s)
        m_working.removeOne(object);
    fireSelectionChanged();
}

void ZDesigner::unselect(const QList<ZSymbol *> &s)
{
    unselect(toObjects(s));
}

void ZDesigner::unselect(const QList<ZStage *> &s)
{
    unselect(toObjects(s));
}

void ZDesigner::unselect(QObject *s)
{
    unselect(QList<QObject *> { s });
}

void ZDesigner::unselectAll()
{
    if (m_working.isEmpty())
        return;
    m_working.clear();
    fireSelectionChanged();
}

// Hidden and locked symbols are left out. When nothing qualifies, or target names neither kind,
// the list is empty and select() refuses it, so the earlier selection stays.
void ZDesigner::selectAll(const QString &target)
{
    QList<QObject *> list;
    if (target == kSymbol && m_designPage) {
        const QList<ZSymbol *> children = m_designPage->symbolChildren();
        for (ZSymbol *symbol : children) {
            if (symbol->visibleVs() && !symbol->locked())
                list.append(symbol);
        }
    } else if (target == kStage && g_document) {
        list = toObjects(g_document->stages());
    }
    select(list, true);
}

// Collects what m_working lacks and selects it in place of the old selection. With unlocked
// symbols A, B and C on the page and A selected, the result is B and C.
void ZDesigner::invertSelect(const QString &target)
{
    QList<QObject *> list;
    if (target == kSymbol && m_designPage) {
        const QList<ZSymbol *> children = m_designPage->symbolChildren();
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
    // Everything was selected already, or there was nothing to choose from. select() would ignore
    // an empty list, so the clearing has to be asked for explicitly.
    if (list.isEmpty()) {
        unselectAll();
        return;
    }
    select(list, true);
}

// Works from exactly one selected symbol that has a visual, and selects the symbols of the design
// page whose visual carries the same guidTemplate. The starting symbol matches itself, so it stays
// in the result unless select() passes it over as locked.
void ZDesigner::selectSimilar()
{
    if (m_published.size() != 1 || !m_designPage)
        return;
    auto *selected = qobject_cast<ZSymbol *>(m_published.first());
    if (!selected || !selected->visual())
        return;
    const QString guid = selected->visual()->guidTemplate();
    QList<QObject *> list;
    const QList<ZSymbol *> children = m_designPage->symbolChildren();
    for (ZSymbol *symbol : children) {
        if (symbol->visual() && symbol->visual()->guidTemplate() == guid)
            list.append(symbol);
    }
    select(list, true);
}

// Publishes m_working: compares it with m_published, moves the destruction watches, copies the
// list and its kind, then emits. With A and B published and B and C working, A and C are the
// changed objects and B hears nothing. Only membership counts: the same objects in another order
// are no change, and the published order stays.
void ZDesigner::fireSelectionChanged()
{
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
    if (changed.isEmpty())
        return;

    // The watches are moved before the copy below, since both loops find the leaving and arriving
    // objects by the difference between the two lists.
    for (QObject *object : qAsConst(m_published)) {
        if (!m_working.contains(object))
            unwatch(object);
    }
    for (QObject *object : qAsConst(m_working)) {
        if (!m_published.contains(object))
            watch(object);
    }
    // The list and its kind are both in place before the first signal, so a slot that asks for the
    // selection gets the new one.
    m_published = m_working;
    m_publishedType = selectionType(m_published);

    for (QObject *object : qAsConst(changed)) {
        if (auto *symbol = qobject_cast<ZSymbol *>(object))
            emit symbol->selectedChanged();
        else if (auto *stage = qobject_cast<ZStage *>(object))
            emit stage->selectedChanged();
    }
    emitSelectionSignals(oldType);
}

// Emits in a fixed order: the change of kind, the signal of the kind left behind, the edit symbol,
// the signal of the new kind, and selectionChanged last. Going from symbols to stages thus emits
// symbolSelectionChanged too, so that readers of the symbol list learn it is now empty.
void ZDesigner::emitSelectionSignals(const QString &oldType)
{
    const QString newType = m_publishedType;
    if (newType != oldType) {
        emit selectTypeChanged();
        if (oldType == kSymbol)
            emit symbolSelectionChanged();
        else if (oldType == kStage)
            emit stageSelectionChanged();
    }
    // The edit symbol follows the selection: exactly one published symbol becomes it, while two or
    // more, a stage selection or an empty one set it to null. The comparison avoids setting the
    // same symbol again.
    if (newType == kSymbol) {
        ZSymbol *single =
            m_published.size() == 1 ? qobject_cast<ZSymbol *>(m_published.first()) : nullptr;
        if (single != m_editSymbol)
            setEditSymbol(single);
    } else if (m_editSymbol) {
        setEditSymbol(nullptr);
    }
    if (newType == kSymbol)
        emit symbolSelectionChanged();
    else if (newType == kStage)
        emit stageSelectionChanged();
    emit selectionChanged();
}

// Qt::UniqueConnection keeps a repeated watch from connecting twice, which would run the slot
// twice for one destruction.
void ZDesigner::watch(QObject *object)
{
    connect(object, &QObject::destroyed, this, &ZDesigner::onSelectedObjectDestroyed,
            Qt::UniqueConnection);
}

void ZDesigner::unwatch(QObject *object)
{
    disconnect(object, &QObject::destroyed, this, &ZDesigner::onSelectedObjectDestroyed);
}

void ZDesigner::onSelectedObjectDestroyed(QObject *object)
{
    // The object is half destroyed and no longer tells its class: it leaves the lists without
    // a signal of its own, and the kind of the selection comes from what was recorded.
    m_working.removeAll(object);
    // An object that was not published was never visible to readers, so nothing needs to be told.
    if (m_published.removeAll(object) == 0)
        return;
    const QString oldType = m_publishedType;
    // With symbols A and B selected, destroying A keeps the kind and makes B the single edit
    // symbol; destroying B then empties the list and the kind, which emits selectTypeChanged.
    m_publishedType = m_published.isEmpty() ? QString() : oldType;
    emitSelectionSignals(oldType);
}
