#pragma once

#include "editing/Commands/CommonEditCommands/ZSplitSymbolCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QString>
#include <QStringList>

class ZPage;
class ZSymbol;

// Splits a text shape (a ZShape whose geometry is a ZShapeText) into one text shape per
// character. The characters are whole user-visible characters (grapheme clusters): a
// surrogate pair or a letter with its combining marks stays one piece. Each piece is a copy
// of the source holding one character, moved so that its centre lies over that character of
// the source text (measured from the right when the text is mirrored), at the source's z.
//
// Redo and undo as ZSplitSymbolCommand gives them; a text without characters leaves the
// source where it is.
class ZEKRACORE_EXPORT ZShapeTextUngroupCommand : public ZSplitSymbolCommand
{
public:
    // The symbol's visual must be a shape whose geometry is a ZShapeText.
    ZShapeTextUngroupCommand(ZPage *page, ZSymbol *symbol);

    // text cut into whole user-visible characters, in order.
    static QStringList characters(const QString &text);

private:
    bool buildPieces() override;
    // The source leaves first, so the pieces, copies of it, may keep its name.
    void swapIn(const QList<ZSymbol *> &pieces) override;
};
