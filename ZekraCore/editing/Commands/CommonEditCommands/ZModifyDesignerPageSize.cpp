/*
 * Resizes a page, shifts the page view's offset and moves the page's symbols, with one apply()
 * serving redo and undo. It measures the change from the size the page has when it runs, so undo
 * gets changes of the opposite sign and moves offset and symbols back the other way.
 */
#include "editing/Commands/CommonEditCommands/ZModifyDesignerPageSize.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "runtime/Globals.h"
#include "view/ZExplorer.h"

#include <QPointF>

#include <cmath>

namespace {

// A page is at least 1 wide and high.
double pageExtent(double value)
{
    // NaN would fail the comparison anyway; the finite test is what turns positive infinity into
    // 1.
    return std::isfinite(value) && value > 1 ? value : 1.0;
}

// How far the content moves for a size change: half of it for anchor 0 (centred), all of it
// for anchor 1 (far edge), nothing otherwise (near edge).
double contentShift(double anchor, double change)
{
    // A page going from 100 to 140 wide changes by 40: anchor 0 gives 20, anchor 1 gives 40 and
    // anchor -1 gives 0.
    if (anchor == 0)
        return change / 2;
    if (anchor == 1)
        return change;
    return 0.0;
}

} // namespace

ZModifyDesignerPageSize::ZModifyDesignerPageSize(double width, double height, int horizontalAnchor,
                                                 int verticalAnchor, QUndoCommand *parent)
    : QUndoCommand(parent),
      m_page(ZDesignSelection::installed() ? ZDesignSelection::installed()->designPage() : nullptr),
      m_newWidth(width), m_newHeight(height), m_horizontalAnchor(horizontalAnchor),
      m_verticalAnchor(verticalAnchor)
{
    setText(QStringLiteral("修改页面大小"));
    if (m_page) {
        m_oldWidth = m_page->width();
        m_oldHeight = m_page->height();
    }
}

ZModifyDesignerPageSize::~ZModifyDesignerPageSize() = default;

void ZModifyDesignerPageSize::apply(double width, double height)
{
    ZPage *page = m_page.data();
    if (!page)
        return;
    // Read before the setters run, as the change is taken from these. It uses the clamped size:
    // asking for 0 on a page 100 wide gives width 1 and a change of -99.
    const double oldWidth = page->width();
    const double oldHeight = page->height();
    width = pageExtent(width);
    height = pageExtent(height);
    page->setWidth(width);
    page->setHeight(height);

    const double dW = width - oldWidth;
    const double dH = height - oldHeight;
    ZExplorer *view = explorer();
    if (view->page() == page) {
        const double ratio = view->pageZoomRatio();
        view->setPageZoomRatio(ratio, false);
        // The change is in page units and the offset is scaled by the zoom: 40 more width at ratio
        // 2 moves the offset by -40.
        view->setPageOffset(
            QPointF(view->pageOffsetX() - dW / 2 * ratio, view->pageOffsetY() - dH / 2 * ratio));
    }

    // Both shifts come from the same change as the offset; undoing 100 to 140 with anchor 0 gives
    // -20, which cancels the 20 of redo.
    const QPointF shift(contentShift(m_horizontalAnchor, dW), contentShift(m_verticalAnchor, dH));
    const QList<ZSymbol *> symbols = page->symbolChildren();
    for (ZSymbol *symbol : symbols)
        symbol->setPosition(symbol->position() + shift);
}

void ZModifyDesignerPageSize::undo()
{
    apply(m_oldWidth, m_oldHeight);
}

void ZModifyDesignerPageSize::redo()
{
    apply(m_newWidth, m_newHeight);
}
