/*
 * Keeps the rows of a layer list in step with a page. reload() reads the page's symbols into
 * m_symbols and connects to the page, to each symbol and to each group's own page; later changes
 * come back as a full reset or, through groupChanged(), as a change of one row. Member rows are
 * not stored: data(), rowAt() and rowTop() ask membersOf() for them each time. While inactive
 * nothing is read and the rows stay as last read.
 */
#include "editing/ZLayerListModel.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"

#include <cmath>

namespace {
// The page a group symbol shows; null for another symbol.
ZPage *groupPage(ZSymbol *symbol)
{
    return symbol && symbol->isPageVisual() ? qobject_cast<ZPage *>(symbol->visual()) : nullptr;
}
} // namespace

ZLayerListModel::ZLayerListModel(QObject *parent) : QAbstractListModel(parent) { }

int ZLayerListModel::rowCount(const QModelIndex &parent) const
{
    // Only the root has rows; member symbols are reached through the "members" role, not as child
    // indexes.
    return parent.isValid() ? 0 : m_symbols.size();
}

QVariant ZLayerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_symbols.size())
        return QVariant();
    // Null once the symbol has been destroyed. isGroup() and membersOf() take null as no group, so
    // such a row answers false and an empty list.
    ZSymbol *symbol = m_symbols.at(index.row());
    switch (role) {
    case SymbolRole:
        return QVariant::fromValue<QObject *>(symbol);
    case GroupRole:
        return isGroup(symbol);
    case MembersRole:
        return QVariant::fromValue(membersOf(symbol));
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ZLayerListModel::roleNames() const
{
    return { { SymbolRole, "symbol" }, { GroupRole, "group" }, { MembersRole, "members" } };
}

void ZLayerListModel::setPage(ZPage *page)
{
    if (page == m_page)
        return;
    // Set before the signal, so that listeners read the new page. While inactive reload() does
    // nothing and the old rows stay until setActive(true).
    m_page = page;
    emit pageChanged();
    reload();
}

void ZLayerListModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    if (active)
        reload();
}

void ZLayerListModel::setRowHeight(double height)
{
    // The negated test also refuses NaN; rowAt() divides by the height, so it must stay above 0.
    if (height == m_rowHeight || !(height > 0))
        return;
    m_rowHeight = height;
    emit rowHeightChanged();
}

QList<QObject *> ZLayerListModel::symbols() const
{
    QList<QObject *> list;
    list.reserve(m_symbols.size());
    for (const QPointer<ZSymbol> &symbol : m_symbols)
        list.append(symbol.data());
    return list;
}

bool ZLayerListModel::isGroup(QObject *symbol)
{
    return groupPage(qobject_cast<ZSymbol *>(symbol)) != nullptr;
}

QList<QObject *> ZLayerListModel::membersOf(QObject *symbol)
{
    auto *group = qobject_cast<ZSymbol *>(symbol);
    ZPage *page = groupPage(group);
    return page && group->expand() ? page->symbolChildrenObj() : QList<QObject *>();
}

void ZLayerListModel::reload()
{
    if (!m_active)
        return;
    beginResetModel();
    // Without this, symbols that left the page would still report here, and each reload would add
    // another connection to those that stayed.
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_symbols.clear();
    if (m_page) {
        m_connections.append(
            connect(m_page, &ZPage::symbolChildrenChanged, this, &ZLayerListModel::reload));
        for (QObject *object : m_page->symbolChildrenObj()) {
            auto *symbol = qobject_cast<ZSymbol *>(object);
            if (!symbol)
                continue;
            m_symbols.append(symbol);
            // A group's rows follow its expansion, its visual and its own page's symbols.
            const auto changed = [this, symbol] { groupChanged(symbol); };
            m_connections.append(connect(symbol, &ZSymbol::expandChanged, this, changed));
            m_connections.append(connect(symbol, &ZSymbol::visualChanged, this,
                                         [this, symbol] { groupChanged(symbol); }));
            if (ZPage *page = groupPage(symbol))
                m_connections.append(connect(page, &ZPage::symbolChildrenChanged, this, changed));
        }
    }
    endResetModel();
    emit symbolsChanged();
}

void ZLayerListModel::groupChanged(ZSymbol *symbol)
{
    if (!m_active)
        return;
    const int row = m_symbols.indexOf(symbol);
    if (row < 0)
        return;
    // A symbol that became or stopped being a group follows other pages: read again.
    if (symbol->isPageVisual() != data(index(row), GroupRole).toBool()) {
        reload();
        return;
    }
    emit dataChanged(index(row), index(row), { GroupRole, MembersRole });
}

QVariantMap ZLayerListModel::rowAt(double y) const
{
    QVariantMap hit { { QStringLiteral("index"), -1 },
                      { QStringLiteral("symbol"), QVariant::fromValue<QObject *>(nullptr) },
                      { QStringLiteral("member"), QVariant::fromValue<QObject *>(nullptr) } };
    if (!(y > 0))
        return hit;
    // Rounds y down to the start of its row: at a height of 20, y 47 gives 40, which the loop
    // reaches after two rows.
    const double top = std::floor(y / m_rowHeight) * m_rowHeight;
    double sum = 0;
    for (int i = 0; i < m_symbols.size(); ++i) {
        ZSymbol *symbol = m_symbols.at(i);
        if (sum == top) {
            hit.insert(QStringLiteral("index"), i);
            hit.insert(QStringLiteral("symbol"), QVariant::fromValue<QObject *>(symbol));
            return hit;
        }
        sum += m_rowHeight;
        for (QObject *member : membersOf(symbol)) {
            if (sum == top) {
                hit.insert(QStringLiteral("index"), -2);
                hit.insert(QStringLiteral("symbol"), QVariant::fromValue<QObject *>(symbol));
                hit.insert(QStringLiteral("member"), QVariant::fromValue(member));
                return hit;
            }
            sum += m_rowHeight;
        }
    }
    hit.insert(QStringLiteral("index"), m_symbols.size());
    return hit;
}

double ZLayerListModel::rowTop(int index) const
{
    double sum = 0;
    // A symbol takes one row plus one for each member shown: at a height of 20, a first group with
    // 3 members puts the row of index 1 at 80.
    for (int i = 0; i < index && i < m_symbols.size(); ++i)
        sum += m_rowHeight * (1 + membersOf(m_symbols.at(i)).size());
    return sum;
}

int ZLayerListModel::dropTargetAt(double y) const
{
    const QVariantMap hit = rowAt(y);
    const int index = hit.value(QStringLiteral("index")).toInt();
    if (index == -2)
        return m_symbols.indexOf(
            qobject_cast<ZSymbol *>(hit.value(QStringLiteral("symbol")).value<QObject *>()));
    // Past the end the index is the symbol count, so 5 of 5 becomes 4. A hit of -1 passes
    // unchanged, and an empty list gives -1 everywhere.
    return qMin(index, m_symbols.size() - 1);
}

bool ZLayerListModel::anySelected() const
{
    for (const QPointer<ZSymbol> &symbol : m_symbols) {
        // The pointer is null for a symbol destroyed since the last reload().
        if (symbol && symbol->selected())
            return true;
    }
    return false;
}

QList<QObject *> ZLayerListModel::selectedSymbols() const
{
    QList<QObject *> selected;
    for (const QPointer<ZSymbol> &symbol : m_symbols) {
        if (symbol && symbol->selected())
            selected.append(symbol.data());
    }
    return selected;
}
