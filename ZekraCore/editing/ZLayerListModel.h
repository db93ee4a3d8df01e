#pragma once

#include "document/ZPage.h"
#include "runtime/ZekraCoreExport.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QVariantMap>

class ZSymbol;

// The layer panel's rows: the symbols of page, topmost first, one row each; a group (a symbol
// whose visual is a page) that is expanded is followed by its own page's symbols, topmost
// first, as member rows of the same height. The model's items are the top-level symbols, with
// the roles "symbol", "group" (whether it is a group) and "members" (the member symbols shown
// under it: empty unless an expanded group). It follows the page's and the groups' changes
// while active; turned active, it reads the page again. QML type ZLayerListModel; the layer
// panel binds to it and forwards its gestures.
class ZEKRACORE_EXPORT ZLayerListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(ZPage *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // The height of a row, in the list's pixels.
    Q_PROPERTY(double rowHeight READ rowHeight WRITE setRowHeight NOTIFY rowHeightChanged)
    // The top-level symbols, topmost first.
    Q_PROPERTY(QList<QObject *> symbols READ symbols NOTIFY symbolsChanged)

public:
    enum Role { SymbolRole = Qt::UserRole + 1, GroupRole, MembersRole };

    explicit ZLayerListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ZPage *page() const { return m_page; }
    void setPage(ZPage *page);
    bool active() const { return m_active; }
    void setActive(bool active);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    QList<QObject *> symbols() const;

    // Whether symbol is a group: its visual is a page.
    Q_INVOKABLE static bool isGroup(QObject *symbol);
    // The member symbols shown under symbol: its page's symbols, topmost first, when it is an
    // expanded group; else none.
    Q_INVOKABLE static QList<QObject *> membersOf(QObject *symbol);
    // The row at height y of the list: {"index", "symbol", "member"}. index is -1 at or above
    // the top, the symbol's index for a top-level row, -2 for a member row (symbol then is
    // its group and member the member), the symbol count past the last row.
    Q_INVOKABLE QVariantMap rowAt(double y) const;
    // The height at which the row of top-level symbol index starts (past the end: the list's
    // height).
    Q_INVOKABLE double rowTop(int index) const;
    // The drop target at height y: -1 above the list, else a top-level index (a member row
    // counts as its group's, anything past the end as the last row).
    Q_INVOKABLE int dropTargetAt(double y) const;
    // Whether a top-level symbol is selected.
    Q_INVOKABLE bool anySelected() const;
    // The selected top-level symbols, topmost first.
    Q_INVOKABLE QList<QObject *> selectedSymbols() const;

signals:
    void pageChanged();
    void activeChanged();
    void rowHeightChanged();
    void symbolsChanged();

private:
    // Reads the page's symbols again (nothing while inactive).
    void reload();
    // The row of symbol changed what it shows as group or members.
    void groupChanged(ZSymbol *symbol);

    QPointer<ZPage> m_page;
    bool m_active = true;
    double m_rowHeight = 20;
    QList<QPointer<ZSymbol>> m_symbols;
    QList<QMetaObject::Connection> m_connections;
};
