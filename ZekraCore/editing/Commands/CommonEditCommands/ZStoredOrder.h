#pragma once

#include "document/ZPage.h"
#include "document/ZSymbol.h"

#include <QList>
#include <QPointer>

// Puts the symbols of a page back into a stored order recorded earlier: the recorded symbols
// still on the page come first, in their recorded order, then any other symbol of the page in
// its present order. Only the part of the list that differs is taken off and appended again,
// so a command undone leaves the page's list (and with it the saved document) as it was.
inline void restoreStoredOrder(ZPage *page, const QList<QPointer<ZSymbol>> &order)
{
    if (!page)
        return;
    const QList<ZSymbol *> now = page->storedSymbols();
    QList<ZSymbol *> wanted;
    for (const QPointer<ZSymbol> &symbol : order) {
        if (symbol && page->containsSymbol(symbol) && !wanted.contains(symbol.data()))
            wanted.append(symbol.data());
    }
    for (ZSymbol *symbol : now) {
        if (!wanted.contains(symbol))
            wanted.append(symbol);
    }
    int keep = 0;
    while (keep < now.size() && now.at(keep) == wanted.at(keep))
        ++keep;
    if (keep == now.size())
        return;
    const QList<ZSymbol *> tail = wanted.mid(keep);
    page->removeSymbols(tail, false);
    page->appendSymbols(tail);
}

inline QList<QPointer<ZSymbol>> storedOrderOf(const ZPage *page)
{
    QList<QPointer<ZSymbol>> order;
    if (page) {
        const QList<ZSymbol *> symbols = page->storedSymbols();
        for (ZSymbol *symbol : symbols)
            order.append(symbol);
    }
    return order;
}
