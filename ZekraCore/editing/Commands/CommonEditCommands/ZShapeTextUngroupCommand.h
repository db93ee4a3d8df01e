#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointer>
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
// Redo takes the source off the page, puts the pieces on and selects them; undo takes the
// pieces off and puts the source back at its z. The pieces are made by the first redo and
// reused by later ones. Both activate the selection tool. A text without characters leaves
// the source where it is. The command owns the source while it is off the page through its
// redo, and the pieces while they are off the page.
class ZEKRACORE_EXPORT ZShapeTextUngroupCommand : public ZUndoCommand
{
public:
    // The symbol's visual must be a shape whose geometry is a ZShapeText.
    ZShapeTextUngroupCommand(ZPage *page, ZSymbol *symbol);
    ~ZShapeTextUngroupCommand() override;

    void undo() override;
    void redo() override;

    ZSymbol *source() const { return m_source.data(); }
    QList<ZSymbol *> pieces() const;

    // text cut into whole user-visible characters, in order.
    static QStringList characters(const QString &text);

private:
    // Makes the pieces; false when there is nothing to split.
    bool buildPieces();

    QPointer<ZPage> m_page;
    QPointer<ZSymbol> m_source;
    QList<QPointer<ZSymbol>> m_pieces;
    double m_sourceZ = 0;
    // True while the source is off the page through this command's redo.
    bool m_applied = false;
};
