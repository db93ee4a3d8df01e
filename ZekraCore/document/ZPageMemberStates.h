#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>

class ZPage;
class ZSymbol;
class ZSymbolVisual;

// The saved places of the symbols on a page, to put them back exactly where computing them
// back would not (a flip, a text that reflowed, a map sheet that fitted its extent): every
// symbol on the page and in the groups on it, at any depth, with its position, rotation and
// visual state (what the visual's onSerialize writes), and the rectangle and extent of the map
// sheets among them. A sheet is a page visual with a size and extent of its own, known by its
// extent property, so the states need no map type.
class ZPageMemberStates
{
public:
    // Adds the extent of visual when it is a map sheet, and with withRect its rectangle. A sheet
    // entered in the page view is moved and scaled by the view, so a command that does not
    // change the sheet's own rectangle leaves it out.
    void saveSheet(ZSymbolVisual *visual, bool withRect = true);
    // Adds the state of every symbol on page and in the groups on it, outer ones first, and
    // the sheets among them.
    void saveMembers(ZPage *page);
    // The sheets get their rectangle (where saved) and extent back first, outer ones first (each
    // re-places its members); then every symbol its saved state, inner ones first, so a group gets
    // its members back before its own place. Symbols and sheets that are gone are passed over.
    void restore() const;

    bool isEmpty() const { return m_members.isEmpty() && m_sheets.isEmpty(); }

private:
    void saveMembers(ZPage *page, int depth);

    struct MemberState
    {
        QPointer<ZSymbol> symbol;
        QPointF position;
        double rotation = 0;
        QJsonObject visualState;
    };
    struct SheetState
    {
        QPointer<ZSymbolVisual> map;
        QRectF rect;
        QRectF extent;
        bool withRect = true;
    };
    QList<MemberState> m_members;
    QList<SheetState> m_sheets;
};
