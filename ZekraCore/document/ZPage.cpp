/*
 * Implements a page: a symbol's visual that holds further symbols, so that pages nest, and that
 * also carries an optional blender and a list of arguments. The list m_children records which
 * symbols belong here, and adopt() and release() keep it in step with each symbol's page field and
 * parent item. Adding and removing change the membership first, then announce each move, then emit
 * symbolChildrenChanged() and refresh the arguments' reference counts. The list is in joining
 * order; stacking order is worked out by sorting on z when it is asked for. Loading takes symbols,
 * blender and arguments in that order and resolves line anchors last.
 */
#include "document/ZPage.h"

#include "document/ZAnchoredLine.h"
#include "document/ZPageMoves.h"
#include "document/ZStage.h"
#include "document/ZTemplateSource.h"
#include "document/arguments/ZArgument.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QPointer>
#include <QVector>
#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Runs while the module's static objects are initialised, so ZGrabObject::createByTypeInfo() can
// make a page from "PAGE" before any other page exists.
const bool g_registered = [] {
    ZGrabObject::registerClassCreator(QStringLiteral("ZPage"),
                                      []() -> ZGrabObject * { return new ZPage(); });
    return true;
}();

// A static inside a function is built on first use, so a follower can be added from another source
// file's static initialiser whatever the order of initialisation.
QVector<ZPageMoves::Follower> &moveFollowers()
{
    static QVector<ZPageMoves::Follower> followers;
    return followers;
}

// The symbol announces its new page, then the followers hear of it. A receiver of pageChanged
// may delete the symbol: the followers are told only of a symbol that is still there.
void announceMove(ZSymbol *symbol)
{
    const QVector<ZPageMoves::Follower> &followers = moveFollowers();
    if (followers.isEmpty()) {
        emit symbol->pageChanged();
        return;
    }
    const QPointer<ZSymbol> alive(symbol);
    emit symbol->pageChanged();
    for (const ZPageMoves::Follower follower : followers) {
        // Checked again before each follower, because a follower may itself delete the symbol.
        if (!alive)
            return;
        follower(symbol);
    }
}

// Sorted copy of list by key; symbols with equal keys keep their order in list. Each key is
// read once: on a page of thousands of symbols, reading them in every comparison touched each
// symbol's item again and again, which cost more than the sort itself.
template <typename Key>
QList<ZSymbol *> sortedBy(const QList<ZSymbol *> &list, bool ascending, Key key)
{
    using KeyType = decltype(key(list.first()));
    // The call of first() above stands only inside decltype and is not evaluated, so an empty list
    // is fine here.
    std::vector<std::pair<KeyType, ZSymbol *>> keyed;
    keyed.reserve(list.size());
    for (ZSymbol *symbol : list)
        keyed.emplace_back(key(symbol), symbol);
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto &a, const auto &b) {
        // Descending order swaps the operands instead of reversing the result, so equal keys keep
        // their list order both ways: A, B, C with keys 1, 2, 2 come out descending as B, C, A.
        return ascending ? a.first < b.first : b.first < a.first;
    });
    QList<ZSymbol *> sorted;
    sorted.reserve(list.size());
    for (const auto &entry : keyed)
        sorted.append(entry.second);
    return sorted;
}

// A shape symbol whose line is attached to another symbol at one of its ends.
bool hasAnchor(const ZSymbol *symbol)
{
    // A null symbol and a visual of another kind both end as a null line here, and so as false.
    const auto *line = dynamic_cast<const ZAnchoredLine *>(symbol ? symbol->visual() : nullptr);
    return line && (line->beginAnchor() || line->endAnchor());
}

// The list without repeated entries, first occurrences kept.
QList<ZSymbol *> withoutRepeats(const QList<ZSymbol *> &list)
{
    QList<ZSymbol *> unique;
    unique.reserve(list.size());
    for (ZSymbol *symbol : list) {
        if (!unique.contains(symbol))
            unique.append(symbol);
    }
    return unique;
}

// True when page lies inside symbol: symbol owns page, or a page above it. Such a symbol
// cannot become a child of page, as it would contain itself.
bool holdsPage(const ZSymbol *symbol, const ZPage *page)
{
    // The walk goes from a page to the symbol that owns it and on to the page that symbol lies on.
    // With page P in symbol S, S on page Q and Q in symbol T, asking about T and P visits P, then
    // Q, and finds T. The visited list ends the walk if the hierarchy runs in a circle.
    QList<const ZPage *> visited;
    while (page && !visited.contains(page)) {
        visited.append(page);
        const ZSymbol *owner = page->symbolParent();
        if (owner == symbol)
            return true;
        page = owner ? owner->page() : nullptr;
    }
    return false;
}

} // namespace

ZPage::ZPage(ZSymbol *symbol) : ZSymbolVisual(symbol)
{
    // Symbols that reach past the page item's own rectangle are still drawn in full.
    setClip(false);
}

ZPage::~ZPage()
{
    // The blender gives the symbols back to the page before it goes, so they are deleted
    // from the page and not lost with the blender's source items.
    if (ZBlender *blender = m_blender.data()) {
        // The member is cleared first, so code that runs during the blender's destruction no
        // longer sees one on this page.
        m_blender = nullptr;
        delete blender;
    }
    // This comes before the arguments are let go, as it ends by emitting refCountChanged() on
    // those still listed.
    clearSymbols(true);
    const QList<ZArgument *> arguments = m_arguments;
    m_arguments.clear();
    for (ZArgument *argument : arguments) {
        // Without this, deleting the argument would call onArgumentDestroyed() on a page that is
        // being torn down.
        disconnect(argument, nullptr, this, nullptr);
        argument->setOwner(nullptr);
        delete argument;
    }
}

// Symbols -------------------------------------------------------------------------------------

bool ZPage::isStage() const
{
    return false;
}

// Enters symbol into this page without emitting page signals; the callers do that. The symbol must
// already be out of its former page's m_children, because the page field is simply overwritten.
// With siblingNames the name is checked against that set, without it setName() walks the siblings.
// Pass newNames only together with siblingNames: only that branch tells the counter about the
// resulting name. Naming comes after the membership change, since uniqueness is judged through the
// sibling structure.
void ZPage::adopt(ZSymbol *symbol, QSet<QString> *siblingNames, ZDefaultNames::Counter *newNames)
{
    symbol->setPageField(this);
    m_children.append(symbol);
    symbol->setParentItem(this);
    // A symbol that has no name of its own yet is new here: it is called by its kind.
    const QString name = newNames && symbol->storedName().isEmpty()
        ? newNames->next(ZDefaultNames::symbolWord(symbol))
        : symbol->name();
    // Makes the name unique among the new siblings.
    if (siblingNames) {
        symbol->setName(name, *siblingNames);
        if (newNames)
            newNames->note(symbol->name());
    } else {
        symbol->setName(name);
    }
}

// Reverses adopt() except for the name, which the symbol keeps. Null and symbols of other pages
// are refused, and removeSymbol() and removeSymbols() rely on that to ignore them. No signal is
// emitted here.
bool ZPage::release(ZSymbol *symbol)
{
    if (!symbol || symbol->page() != this)
        return false;
    symbol->setPageField(nullptr);
    m_children.removeOne(symbol);
    symbol->setParentItem(nullptr);
    return true;
}

void ZPage::appendSymbol(ZSymbol *symbol)
{
    if (!symbol || symbol->page() == this || holdsPage(symbol, this))
        return;
    if (ZPage *former = symbol->page()) {
        former->m_children.removeOne(symbol);
        emit former->symbolChildrenChanged();
    }
    // The stored name is asked for, not name(), because name() may show a text for an object
    // without a stored name, as ZPage::name() does with "GROUP".
    if (symbol->storedName().isEmpty()) {
        QSet<QString> siblingNames;
        for (const ZNamable *sibling : childrenNamable()) {
            if (sibling)
                siblingNames.insert(sibling->name());
        }
        ZDefaultNames::Counter newNames(siblingNames);
        adopt(symbol, &siblingNames, &newNames);
    } else {
        adopt(symbol);
    }
    announceMove(symbol);
    emit symbolChildrenChanged();
    updateArgumentsRefCount();
}

void ZPage::appendSymbols(const QList<ZSymbol *> &symbols)
{
    appendSymbolsNaming(symbols, true);
}

// Moves many symbols with few signals: each symbol announces its own move at once, but this page
// and each former page emit symbolChildrenChanged() once, at the end. Moving three symbols over
// from one page therefore gives one such signal from that page, not three. This page emits it even
// when no symbol joined. With nameNew false, symbols without a stored name are not given one by
// their kind.
void ZPage::appendSymbolsNaming(const QList<ZSymbol *> &symbols, bool nameNew)
{
    // Receivers of pageChanged run before this list is used, and one of them may delete a former
    // page, hence the guarded pointers.
    QList<QPointer<ZPage>> formers;
    // The names of this page's children, kept up to date as the symbols join, so that each
    // joining symbol's name is made unique without walking its new siblings (a page of
    // thousands of symbols loads in linear time).
    QSet<QString> siblingNames;
    for (const ZNamable *sibling : childrenNamable()) {
        if (sibling)
            siblingNames.insert(sibling->name());
    }
    ZDefaultNames::Counter newNames(siblingNames);
    for (ZSymbol *symbol : symbols) {
        // A symbol listed twice is skipped the second time, since its page is then already this
        // one. A symbol that contains this page is refused.
        if (!symbol || symbol->page() == this || holdsPage(symbol, this))
            continue;
        if (ZPage *former = symbol->page()) {
            former->m_children.removeOne(symbol);
            if (!formers.contains(former))
                formers.append(former);
        }
        adopt(symbol, &siblingNames, nameNew ? &newNames : nullptr);
        announceMove(symbol);
    }
    for (const QPointer<ZPage> &former : qAsConst(formers)) {
        if (!former)
            continue;
        emit former->symbolChildrenChanged();
        former->updateArgumentsRefCount();
    }
    emit symbolChildrenChanged();
    updateArgumentsRefCount();
}

// Does nothing for a symbol that is not on this page. The deletion comes last, so receivers of the
// signals still find a live symbol that has already left the page. With del false the symbol is
// left without a parent item, and the caller has to keep or delete it.
void ZPage::removeSymbol(ZSymbol *symbol, bool del)
{
    if (!release(symbol))
        return;
    announceMove(symbol);
    emit symbolChildrenChanged();
    updateArgumentsRefCount();
    if (del)
        delete symbol;
}

void ZPage::removeSymbols(const QList<ZSymbol *> &symbols, bool del)
{
    // A symbol listed twice is removed (and deleted) once.
    const QList<ZSymbol *> unique = withoutRepeats(symbols);
    for (ZSymbol *symbol : unique) {
        if (!release(symbol))
            continue;
        // Unlike in removeSymbol(), the symbol is deleted before symbolChildrenChanged() goes out,
        // so receivers of that signal must not use pointers to removed symbols.
        announceMove(symbol);
        if (del)
            delete symbol;
    }
    emit symbolChildrenChanged();
    updateArgumentsRefCount();
}

void ZPage::clearSymbols(bool del)
{
    // The list is passed by reference and shrinks while the symbols are released; removeSymbols()
    // stays correct because it loops over its own copy.
    removeSymbols(m_children, del);
}

bool ZPage::containsSymbol(ZSymbol *symbol) const
{
    return symbol && m_children.contains(symbol);
}

int ZPage::childrenCount() const
{
    return m_children.size();
}

int ZPage::symbolChildrenCount() const
{
    return m_children.size();
}

// Gives the symbols in joining order, which is also the order in which onSerialize() writes them;
// symbolChildren() gives the stacking order.
QList<ZSymbol *> ZPage::storedSymbols() const
{
    return m_children;
}

QList<ZSymbol *> ZPage::symbolChildren() const
{
    return getSortedSymbolsByZ(m_children, true);
}

// Gives the topmost symbol first: z values 1, 2, 3 come out as 3, 2, 1. Because the ascending list
// is read backwards, of two symbols with equal z the one that joined later comes first, which a
// descending stable sort would not give.
QList<QObject *> ZPage::symbolChildrenObj() const
{
    const QList<ZSymbol *> sorted = symbolChildren();
    QList<QObject *> objects;
    objects.reserve(sorted.size());
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it)
        objects.append(*it);
    return objects;
}

QStringList ZPage::symbolChildrenName() const
{
    QStringList names;
    const QList<ZSymbol *> sorted = symbolChildren();
    for (const ZSymbol *symbol : sorted)
        names.append(symbol->name());
    return names;
}

QList<QObject *> ZPage::symbolChildrenWithBlenderSourceObj() const
{
    QList<QObject *> objects;
    const QList<ZSymbol *> sorted = symbolChildren();
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        ZSymbol *symbol = *it;
        objects.append(symbol);
        // The members of an expanded group follow directly after the group's own symbol. Only one
        // level is opened, as symbolChildrenObj() does not look into groups inside the group.
        auto *group = qobject_cast<ZPage *>(symbol->visual());
        if (group && group != this && symbol->expand())
            objects.append(group->symbolChildrenObj());
    }
    return objects;
}

QList<ZSymbol *> ZPage::lastAppendSymbol(int n) const
{
    if (n <= 0)
        return {};
    return m_children.mid(0, qMin(n, m_children.size()));
}

// Looks only at this page's own symbols; if several match, the one that joined first is returned.
ZSymbol *ZPage::getSymbolByName(const QString &name) const
{
    for (ZSymbol *symbol : m_children) {
        if (symbol->name() == name)
            return symbol;
    }
    return nullptr;
}

// Also looks one level into groups. A group's members are searched before the symbols that joined
// after the group: with group A holding an X, followed by another X on this page, asking for "X"
// returns the one inside A.
ZSymbol *ZPage::querySymbol(const QString &name) const
{
    for (ZSymbol *symbol : m_children) {
        if (symbol->name() == name)
            return symbol;
        auto *group = qobject_cast<ZPage *>(symbol->visual());
        if (group && group != this) {
            if (ZSymbol *found = group->getSymbolByName(name))
                return found;
        }
    }
    return nullptr;
}

// Coordinates ---------------------------------------------------------------------------------

ZStage *ZPage::stage() const
{
    // The walk stops at a page met twice, so a malformed hierarchy cannot loop.
    QList<const ZPage *> visited;
    const ZPage *page = this;
    while (page && !visited.contains(page)) {
        // The page itself is tested first, so a stage returns itself. A page whose chain of owners
        // ends without a stage gives null.
        if (page->isStage())
            return qobject_cast<ZStage *>(const_cast<ZPage *>(page));
        visited.append(page);
        const ZSymbol *owner = page->symbolParent();
        page = owner ? owner->page() : nullptr;
    }
    return nullptr;
}

QPointF ZPage::mapToStage(const QPointF &point) const
{
    const ZStage *target = stage();
    // Without a stage the point comes back unchanged, still in page coordinates; the three
    // mappings below do the same.
    return target ? mapToItem(target, point) : point;
}

QPointF ZPage::mapFromStage(const QPointF &point) const
{
    const ZStage *target = stage();
    return target ? mapFromItem(target, point) : point;
}

QRectF ZPage::mapRectToStage(const QRectF &rect) const
{
    const ZStage *target = stage();
    return target ? mapRectToItem(target, rect) : rect;
}

QRectF ZPage::mapRectFromStage(const QRectF &rect) const
{
    const ZStage *target = stage();
    return target ? mapRectFromItem(target, rect) : rect;
}

double ZPage::scaleRatioStage2Page() const
{
    const ZStage *target = stage();
    // Two points one unit apart are mapped and their distance taken, so the page's offset and
    // rotation cancel out and the scale along y remains: images at (5, 12) and (5, 14) give 2.
    // With no stage the target is null, which mapToItem() takes as the scene.
    const QPointF p1 = mapToItem(target, QPointF(0, 1));
    const QPointF p2 = mapToItem(target, QPointF(0, 2));
    return ZMath::distance(p1, p2);
}

// Stacking ------------------------------------------------------------------------------------

QList<ZSymbol *> ZPage::getSortedSymbolsByX(const QList<ZSymbol *> &list, bool leftEdge,
                                            bool ascending)
{
    // The boxes are in each symbol's parent coordinates, so the order is meaningful for symbols
    // that share a parent item.
    return sortedBy(list, ascending, [leftEdge](const ZSymbol *symbol) {
        const QRectF box = symbol->bbx();
        return leftEdge ? box.x() : box.x() + box.width();
    });
}

QList<ZSymbol *> ZPage::getSortedSymbolsByY(const QList<ZSymbol *> &list, bool topEdge,
                                            bool ascending)
{
    return sortedBy(list, ascending, [topEdge](const ZSymbol *symbol) {
        const QRectF box = symbol->bbx();
        return topEdge ? box.y() : box.y() + box.height();
    });
}

QList<ZSymbol *> ZPage::getSortedSymbolsByZ(const QList<ZSymbol *> &list, bool ascending)
{
    return sortedBy(list, ascending, [](const ZSymbol *symbol) { return symbol->z(); });
}

// Puts the symbols with an attached line first; within both halves the order of list is kept.
QList<ZSymbol *> ZPage::getSortedSymbolsByAnchor(const QList<ZSymbol *> &list)
{
    QList<ZSymbol *> anchored;
    QList<ZSymbol *> others;
    for (ZSymbol *symbol : list)
        (hasAnchor(symbol) ? anchored : others).append(symbol);
    return anchored + others;
}

// Gives the z of the next symbol above sym, or infinity when sym is the topmost: with z values 1,
// 2 and 5, the symbol at 2 gives 5 and the one at 5 gives infinity. The result can equal the z of
// sym when two symbols share a value. Where asserts are compiled out, a sym not in the list has
// index -1 and gives the lowest z.
double ZPage::zCeil(const QList<ZSymbol *> &allSymbols, ZSymbol *sym)
{
    Q_ASSERT_X(sym && !allSymbols.isEmpty(), "zCeil", "sym && !allSymbols.isEmpty()");
    if (allSymbols.isEmpty())
        return std::numeric_limits<double>::infinity();
    const QList<ZSymbol *> sorted = getSortedSymbolsByZ(allSymbols, true);
    const int i = sym ? sorted.indexOf(sym) : -1;
    if (i < sorted.size() - 1)
        return sorted.at(i + 1)->z();
    return std::numeric_limits<double>::infinity();
}

void ZPage::zCeilFloor(const QList<ZSymbol *> &allSymbols, const QList<ZSymbol *> &subset,
                       double &floor, double &ceil)
{
    Q_ASSERT_X(!subset.isEmpty() && !allSymbols.isEmpty(), "zCeilFloor",
               "!subset.isEmpty() && !allSymbols.isEmpty()");
    const QList<ZSymbol *> sortedAll = getSortedSymbolsByZ(withoutRepeats(allSymbols), true);
    // Both results are set on every path, so callers need not initialise them.
    floor = 0;
    if (sortedAll.isEmpty()) {
        ceil = 1;
        return;
    }
    // Positions in sortedAll of the subset's symbols; symbols outside allSymbols have none
    // and are left out, so a caller's mistake cannot index outside the list.
    int f = -1;
    int o = -1;
    int members = 0;
    for (int i = 0; i < sortedAll.size(); ++i) {
        if (!subset.contains(sortedAll.at(i)))
            continue;
        if (f < 0)
            f = i;
        o = i;
        // As sortedAll has no repeats, this counts distinct symbols, and comparing it with the
        // list's size tells whether the subset is the whole list even if the subset names a symbol
        // twice.
        ++members;
    }
    const int last = sortedAll.size() - 1;
    if (members == 0 || members == sortedAll.size()) {
        // With no neighbours to lie between, the range runs from 0 to one above the topmost
        // symbol: z values 1 to 4 give 0 and 5.
        ceil = sortedAll.at(last)->z() + 1;
        return;
    }
    // The range is bounded by the neighbours outside the subset. With z values 1, 2, 3, 4 and the
    // symbols at 2 and 3, f is 1 and o is 2, giving floor 1 and ceil 4. With nothing below, floor
    // is 0; when the subset contains the topmost symbol, ceil is that symbol's own z. Symbols
    // lying between the subset's members do not narrow the range.
    floor = f == 0 ? 0 : sortedAll.at(f - 1)->z();
    ceil = o == last ? sortedAll.at(o)->z() : sortedAll.at(o + 1)->z();
}

void ZPage::zCeilFloor(const QList<ZSymbol *> &allSymbols, ZSymbol *sym, double &floor,
                       double &ceil)
{
    zCeilFloor(allSymbols, QList<ZSymbol *> { sym }, floor, ceil);
}

double ZPage::topLayerZ() const
{
    if (m_children.isEmpty())
        return 1;
    // Starting from a real symbol and not from 0 keeps the result right for negative values: a
    // single symbol at -3 gives -2.
    double top = m_children.first()->z();
    for (const ZSymbol *symbol : m_children)
        top = qMax(top, symbol->z());
    return top + 1.0;
}

// Blender -------------------------------------------------------------------------------------

void ZPage::setGuidBlender(const QString &guid)
{
    // A stage takes no blender. The GUID is stored only once a blender is attached, so after a
    // failed attempt the same GUID is not caught here and is tried again.
    if (guid == m_guidBlender || isStage())
        return;
    // The old blender goes before the new one is created, so two are never attached to the page at
    // once.
    if (ZBlender *old = m_blender.data()) {
        m_blender = nullptr;
        delete old;
    }
    m_guidBlender.clear();
    ZBlender *created = !guid.isEmpty() && zekraValid()
        ? ZTemplateSource::current().createBlenderByGuid(guid)
        : nullptr;
    if (created) {
        if (created->attachToPage(this)) {
            m_blender = created;
            m_guidBlender = guid;
        } else {
            delete created;
        }
    }
    // Also sent when the blender was only removed or the new one could not be made or attached.
    emit blenderChanged();
}

bool ZPage::enableBlender() const
{
    return !isStage();
}

QString ZPage::blenderName() const
{
    if (m_guidBlender.isEmpty() || !zekraValid())
        return QString();
    return ZTemplateSource::current().queryName(m_guidBlender);
}

// Page arguments ------------------------------------------------------------------------------

QList<QObject *> ZPage::arguments() const
{
    QList<QObject *> objects;
    objects.reserve(m_arguments.size());
    for (ZArgument *argument : m_arguments)
        objects.append(argument);
    return objects;
}

int ZPage::argumentCount() const
{
    return m_arguments.size();
}

int ZPage::indexOfArgument(ZArgument *argument) const
{
    return argument ? m_arguments.indexOf(argument) : -1;
}

bool ZPage::containsArgument(ZArgument *argument) const
{
    return indexOfArgument(argument) >= 0;
}

QList<ZArgument *> ZPage::args(const QString &type) const
{
    if (type.isEmpty())
        return m_arguments;
    // An argument type and its "_SET" form count as one kind: asking for "A" finds both "A" and
    // "A_SET". An empty type has already returned the whole list.
    const QString setType = type + QStringLiteral("_SET");
    QList<ZArgument *> found;
    for (ZArgument *argument : m_arguments) {
        const QString kind = argument->type();
        if (kind == type || kind == setType)
            found.append(argument);
    }
    return found;
}

bool ZPage::existArgs(const QString &name) const
{
    // An empty name asks whether the page has any argument at all.
    if (name.isEmpty())
        return !m_arguments.isEmpty();
    return std::any_of(m_arguments.cbegin(), m_arguments.cend(),
                       [&name](const ZArgument *argument) { return argument->name() == name; });
}

// The first argument with the name decides: if index is not valid for it, the result is null, even
// if a later argument has the same name.
ZArgument *ZPage::findArgument(const QString &name, int index) const
{
    for (ZArgument *argument : m_arguments) {
        if (argument->name() == name)
            return argument->isValidIndex(index) ? argument : nullptr;
    }
    return nullptr;
}

bool ZPage::insertArgument(int index, ZArgument *argument)
{
    if (!argument || m_arguments.contains(argument))
        return false;
    // An index out of range is clamped: with three arguments, -1 inserts at the front and 10 at
    // the end.
    m_arguments.insert(qBound(0, index, m_arguments.size()), argument);
    // An argument deleted elsewhere leaves the list instead of dangling in it.
    connect(argument, &QObject::destroyed, this, &ZPage::onArgumentDestroyed, Qt::UniqueConnection);
    // The owner is set before the signal, so receivers of argsChanged() find the argument
    // complete.
    argument->setOwner(this);
    emit argsChanged();
    return true;
}

bool ZPage::appendArgument(ZArgument *argument)
{
    return insertArgument(m_arguments.size(), argument);
}

bool ZPage::removeArgument(ZArgument *argument, bool del)
{
    if (!argument || !m_arguments.removeOne(argument))
        return false;
    // An argument that lives on after its removal must no longer report its destruction to this
    // page.
    disconnect(argument, &QObject::destroyed, this, &ZPage::onArgumentDestroyed);
    argument->setOwner(nullptr);
    if (del)
        delete argument;
    emit argsChanged();
    return true;
}

void ZPage::clearArguments(bool del)
{
    // The list is read afresh on each round, so a receiver of argsChanged() may change it in
    // between. The signal goes out once per argument and once more at the end, which means once
    // for a list that was already empty.
    while (!m_arguments.isEmpty()) {
        ZArgument *argument = m_arguments.takeFirst();
        disconnect(argument, &QObject::destroyed, this, &ZPage::onArgumentDestroyed);
        argument->setOwner(nullptr);
        if (del)
            delete argument;
        emit argsChanged();
    }
    emit argsChanged();
}

void ZPage::updateArgumentsRefCount()
{
    // The loop runs over a copy, so a receiver that changes m_arguments does not disturb the
    // iteration.
    const QList<ZArgument *> arguments = m_arguments;
    for (ZArgument *argument : arguments)
        emit argument->refCountChanged();
}

void ZPage::onArgumentDestroyed(QObject *object)
{
    // Only the address is compared: the argument is already destroyed.
    for (int i = 0; i < m_arguments.size(); ++i) {
        if (static_cast<QObject *>(m_arguments.at(i)) == object) {
            // insertArgument() refuses an argument that is already listed, so there is one entry
            // at most and the search can stop.
            m_arguments.removeAt(i);
            emit argsChanged();
            return;
        }
    }
}

// Item, visual and namable overrides ----------------------------------------------------------

bool ZPage::usedResources(QSet<QUrl> &urls)
{
    // What the base, the symbols and the arguments return is not looked at; the page reports true
    // in any case.
    ZSymbolVisual::usedResources(urls);
    for (ZSymbol *symbol : qAsConst(m_children))
        symbol->usedResources(urls);
    for (ZArgument *argument : qAsConst(m_arguments))
        argument->usedResources(urls);
    return true;
}

void ZPage::beforeGrabImage()
{
    ZSymbolVisual::beforeGrabImage();
    const QList<ZSymbol *> children = m_children;
    for (ZSymbol *symbol : children)
        symbol->beforeGrabImage();
}

QRectF ZPage::bbxOnSelf() const
{
    // An empty page has a null box and gets no frame margins either.
    if (m_children.isEmpty())
        return QRectF();
    QRectF box;
    if (m_blender) {
        box = m_blender->sourceRect();
    } else {
        for (const ZSymbol *symbol : m_children)
            box = box.united(symbol->bbx());
    }
    const QQuickItem *parent = parentItem();
    if (parent && isClass(parent, "ZSymbolFrame")) {
        // The margin is cut to a whole number and added on every side: 7.9 becomes 7, making the
        // box 14 wider and 14 higher. A frame without this property counts as 0.
        const int margins = int(parent->property("margins").toDouble());
        box.adjust(-margins, -margins, margins, margins);
    }
    return box;
}

ZGrabObject *ZPage::createCompatibleInstance() const
{
    return new ZPage();
}

// A page answers with itself; the page it is nested in is reached through symbolParent().
ZPage *ZPage::page() const
{
    return const_cast<ZPage *>(this);
}

bool ZPage::isPage() const
{
    return true;
}

QRectF ZPage::editorRect() const
{
    if (m_children.isEmpty())
        return QRectF();
    if (m_blender)
        return m_blender->sourceRect();
    // Each symbol's editor rectangle as it lies on the page, turned with the symbol: a
    // rotated member's corners stick out of its unturned box, and the group's box holds them.
    QRectF rect;
    for (const ZSymbol *symbol : m_children) {
        // A symbol without a visual adds nothing to the rectangle.
        if (symbol->visual())
            rect = rect.united(symbol->mapRectToItem(this, symbol->editorRectOnSelf()));
    }
    return rect;
}

void ZPage::adjustEditorRect(const QRectF &rect, bool editing)
{
    // Read before any symbol is touched, because editorRect() is computed from the symbols and
    // would change during the loop.
    const QRectF old = editorRect();
    // A width of zero, old or new, gives scale 1, which avoids a division by zero and keeps
    // symbols from collapsing. A negative width gives a negative scale, which means mirroring.
    const double sx =
        !qFuzzyIsNull(rect.width()) && !qFuzzyIsNull(old.width()) ? rect.width() / old.width() : 1;
    const double sy = !qFuzzyIsNull(rect.height()) && !qFuzzyIsNull(old.height())
        ? rect.height() / old.height()
        : 1;
    const QList<ZSymbol *> children = m_children;
    for (ZSymbol *symbol : children) {
        const QPointF centre = symbol->editorRectOnParent().center();
        // The centre keeps its relative place in the rectangle. Going from (0, 0, 100, 50) to (10,
        // 0, 200, 50) gives sx 2 and sy 1, so a centre at (25, 25) is to land at (60, 25).
        const QPointF target((centre.x() - old.x()) * sx + rect.x(),
                             (centre.y() - old.y()) * sy + rect.y());
        const QRectF self = symbol->editorRectOnSelf();
        // A mirrored group mirrors the rotation of every symbol in it.
        if (sx < 0) {
            // A rotation of 30 becomes 330.
            const double w = ZMath::wrapValue(symbol->rotationZ(), 0, 360);
            symbol->setRotationZ(360 - w);
        }
        if (sy < 0) {
            // Again 30 becomes 330, here as 180 - 30 = 150, plus 180.
            const double w = ZMath::wrapValue(symbol->rotationZ(), 0, 360);
            symbol->setRotationZ(ZMath::wrapValue(180 - w, 0, 360) + 180);
        }
        symbol->adjustEditorRectOnSelf(
            QRectF(self.x(), self.y(), self.width() * sx, self.height() * sy), editing);
        // Turning and resizing can move the centre, so it is measured again and the symbol shifted
        // by what is missing: with a target x of 60 and a centre now at 40, the position moves by
        // 20.
        const QPointF now = symbol->editorRectOnParent().center();
        symbol->setPosition(symbol->position() + target - now);
    }
    emit editorRectChanged();
}

void ZPage::setEditorRect(const QRectF &rect)
{
    adjustEditorRect(rect, false);
}

// Shows a fixed text whatever name is stored; storedName() still gives the stored one, and that is
// what is saved.
QString ZPage::name() const
{
    return QStringLiteral("GROUP");
}

QString ZPage::kindName() const
{
    return ZDefaultNames::pageWord(this);
}

// The base's namables and the symbols share one set of siblings, so a symbol's name is kept unique
// against both.
QList<ZNamable *> ZPage::childrenNamable() const
{
    QList<ZNamable *> namables = ZSymbolVisual::childrenNamable();
    for (ZSymbol *symbol : m_children)
        namables.append(symbol);
    return namables;
}

bool ZPage::onSerialize(QJsonObject &json, bool load)
{
    ZSymbolVisual::onSerialize(json, load);
    if (!load) {
        // Empty parts write no key, and loading treats a missing key as nothing to add.
        if (!m_children.isEmpty()) {
            QJsonArray children;
            for (ZSymbol *symbol : qAsConst(m_children)) {
                QJsonObject object;
                symbol->onSerialize(object, false);
                children.append(object);
            }
            json.insert(QStringLiteral("children"), children);
        }
        if (!m_guidBlender.isEmpty())
            json.insert(QStringLiteral("blender"), m_guidBlender);
        if (!m_arguments.isEmpty()) {
            QJsonArray arguments;
            for (ZArgument *argument : qAsConst(m_arguments)) {
                QJsonObject object;
                // An argument that reports failure is left out of the array.
                if (argument->onSerialize(object, false))
                    arguments.append(object);
            }
            json.insert(QStringLiteral("args"), arguments);
        }
        return true;
    }

    // Loading adds to the symbols and arguments the page already has and does not clear them. A
    // key that is missing or of another JSON type is passed over without an error.
    const QJsonValue children = json.value(QLatin1String("children"));
    // Joining the page emits signals whose receivers may delete a symbol, so the ones needed later
    // for the anchors are held by guarded pointers.
    QList<QPointer<ZSymbol>> loaded;
    QHash<QString, QPointer<ZSymbol>> loadedNames;
    if (children.isArray()) {
        QList<ZSymbol *> symbols;
        const QJsonArray array = children.toArray();
        for (const QJsonValue &value : array) {
            if (!value.isObject())
                continue;
            QJsonObject object = value.toObject();
            ZSymbol *symbol = ZSymbol::createSymbol();
            symbol->onSerialize(object, true);
            symbols.append(symbol);
            loaded.append(symbol);
            // The names the anchors of the loaded lines refer to, before joining the page
            // makes them unique among symbols the page had already.
            const QString name = symbol->name();
            // The first symbol with a name wins. If a loaded "A1" becomes "A2" because the page
            // already had an "A1", it is still found here as "A1", the name the loaded lines use.
            if (!loadedNames.contains(name))
                loadedNames.insert(name, symbol);
        }
        // Loaded symbols keep the names they were saved with.
        appendSymbolsNaming(symbols, false);
    }
    // The blender is attached only now, when the loaded symbols are already on the page.
    const QJsonValue blender = json.value(QLatin1String("blender"));
    if (blender.isString())
        setGuidBlender(blender.toString());
    const QJsonValue arguments = json.value(QLatin1String("args"));
    if (arguments.isArray()) {
        const QJsonArray array = arguments.toArray();
        for (const QJsonValue &value : array) {
            if (!value.isObject())
                continue;
            QJsonObject object = value.toObject();
            ZArgument *argument =
                ZArgument::createByType(object.value(QLatin1String("type")).toString());
            // An entry of a type that gives no argument is skipped and the rest is still read.
            if (!argument)
                continue;
            argument->onSerialize(object, true);
            insertArgument(m_arguments.size(), argument);
        }
    }
    // Anchors wait until now because a line may name a symbol that comes after it in the array.
    resolveAnchors(loaded, loadedNames);
    if (!isStage())
        setClip(false);
    return true;
}

void ZPage::resolveAnchors(const QList<QPointer<ZSymbol>> &loaded,
                           const QHash<QString, QPointer<ZSymbol>> &loadedNames)
{
    // Only the lines just loaded have names to resolve: lines the page had before keep their
    // anchors. A name refers to a symbol loaded with the line, else to one the page had; an
    // empty or unknown name, or an anchor the shape refuses, leaves the end free.
    const auto find = [this, &loadedNames](const QString &name) -> ZSymbol * {
        if (name.isEmpty())
            return nullptr;
        ZSymbol *symbol = loadedNames.value(name).data();
        // A loaded symbol counts only if it is still on this page; otherwise the name is looked up
        // among the page's present symbols.
        if (symbol && symbol->page() == this)
            return symbol;
        return getSymbolByName(name);
    };
    for (const QPointer<ZSymbol> &guarded : loaded) {
        ZSymbol *symbol = guarded.data();
        auto *shape = dynamic_cast<ZAnchoredLine *>(symbol ? symbol->visual() : nullptr);
        // Leaves out symbols that were deleted or moved away since loading, and those whose visual
        // is no line with anchors.
        if (!shape || symbol->page() != this)
            continue;
        // A null symbol with index -1 frees the end.
        if (!shape->setBeginAnchor(find(shape->beginAnchorName()), shape->beginAnchorIndex()))
            shape->setBeginAnchor(nullptr, -1);
        if (!shape->setEndAnchor(find(shape->endAnchorName()), shape->endAnchorIndex()))
            shape->setEndAnchor(nullptr, -1);
    }
}

void ZPageMoves::addFollower(Follower follower)
{
    QVector<Follower> &followers = moveFollowers();
    // A null follower is ignored, and adding the same one again has no effect, so each is called
    // once per move, in the order they were added.
    if (follower && !followers.contains(follower))
        followers.append(follower);
}

ZDefaultNames::Kind ZPage::symbolKind() const
{
    return ZDefaultNames::Kind::Group;
}

QList<QObject *> ZPage::renderSymbols() const
{
    return symbolChildrenObj();
}

QObject *ZPage::renderBackground() const
{
    return nullptr;
}
