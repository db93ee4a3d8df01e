/*
 * Cuts a text symbol into one-character copies and works out where each must lie. The text is
 * first split at grapheme boundaries, then a throwaway clone is measured with growing prefixes to
 * find each character's centre on the page, and finally a clone of the source is made per
 * character and shifted onto its centre. The base class decides when the pieces are built and
 * swapped in.
 */
#include "editing/Commands/CommonEditCommands/ZShapeTextUngroupCommand.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZShape.h"

#include <QPointF>
#include <QRectF>
#include <QTextBoundaryFinder>

#include <memory>

namespace {

ZShapeText *textGeometryOf(ZSymbol *symbol)
{
    auto *shape = symbol ? qobject_cast<ZShape *>(symbol->visual()) : nullptr;
    return shape ? qobject_cast<ZShapeText *>(shape->geometry()) : nullptr;
}

} // namespace

ZShapeTextUngroupCommand::ZShapeTextUngroupCommand(ZPage *page, ZSymbol *symbol)
    : ZSplitSymbolCommand(page, symbol)
{
    setText(QStringLiteral("拆分文字"));
    Q_ASSERT_X(textGeometryOf(symbol), "ZShapeTextUngroupCommand",
               "the symbol's visual is a text shape");
}

QStringList ZShapeTextUngroupCommand::characters(const QString &text)
{
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    while (start < text.size()) {
        // Each search restarts from start, so every piece begins exactly where the last one ended
        // and no text is lost or repeated.
        finder.setPosition(start);
        int end = finder.toNextBoundary();
        // A finder without a further boundary gives -1: the rest is one character.
        if (end <= start)
            end = text.size();
        characters.append(text.mid(start, end - start));
        start = end;
    }
    return characters;
}

bool ZShapeTextUngroupCommand::buildPieces()
{
    auto *shape = qobject_cast<ZShape *>(m_source->visual());
    ZShapeText *geometry = textGeometryOf(m_source.data());
    if (!shape || !geometry)
        return false;
    const QString text = geometry->text();
    const QStringList chars = characters(text);
    if (chars.isEmpty())
        return false;
    const QRectF full = geometry->path().boundingRect();
    const bool mirrored = geometry->scaleX() < 0;

    // Where each character's centre lies on the page, measured on a copy whose text is cut to
    // the characters up to it: the character spans from the end of the shorter prefix to the
    // end of the longer one (from the right edge when the text is mirrored).
    QList<QPointF> centres;
    {
        std::unique_ptr<ZGrabObject> probeObject(m_source->clone());
        ZShapeText *probe = textGeometryOf(qobject_cast<ZSymbol *>(probeObject.get()));
        if (!probe)
            return false;
        // Counts UTF-16 units, not characters: an emoji of two units advances it by 2, so a prefix
        // ends on a character boundary.
        int offset = 0;
        for (int i = 0; i < chars.size(); ++i) {
            const int length = chars.at(i).size();
            probe->setText(text.left(offset));
            const QRectF r1 = probe->path().boundingRect();
            probe->setText(text.left(offset + length));
            const QRectF r2 = probe->path().boundingRect();
            const double a = i == 0 ? 0.0 : r1.width();
            // Half the width the character adds, then moved to where that width begins. With "A"
            // 10 wide and "AB" 24 wide from left edge 0, B gets 7 + 10 = 17, the middle of 10 to
            // 24. Mirrored with the right edge at 0, it gets 7 - 24 = -17, the middle of -24 to
            // -10.
            double x = (r2.width() - a) / 2;
            x += mirrored ? r2.left() : r1.left() + a;
            const double y = full.top() + full.height() / 2;
            centres.append(shape->mapToItem(m_page.data(), QPointF(x, y)));
            offset += length;
        }
    }

    for (int i = 0; i < chars.size(); ++i) {
        auto *piece = qobject_cast<ZSymbol *>(m_source->clone());
        ZShapeText *pieceText = textGeometryOf(piece);
        if (!pieceText) {
            // A skipped character leaves the others in place, because centres is indexed by
            // character and not by the number of pieces made.
            delete piece;
            continue;
        }
        pieceText->setArgumentText(chars.at(i));
        m_pieces.append(piece);
        const QPointF centre = m_source->mapToItem(m_page.data(), piece->bbxOnSelf().center());
        // Both centres are in page coordinates, so their difference is the shift: a centre at (50,
        // 20) wanted at (80, 20) moves the piece 30 to the right.
        piece->setPosition(piece->position() + centres.at(i) - centre);
        piece->setZ(m_sourceZ);
    }
    return !m_pieces.isEmpty();
}

void ZShapeTextUngroupCommand::swapIn(const QList<ZSymbol *> &pieces)
{
    m_page->removeSymbol(m_source.data(), false);
    m_page->appendSymbols(pieces);
    ZDesignSelection::current().select(pieces, true);
    selector().setIsUsing(true);
}
