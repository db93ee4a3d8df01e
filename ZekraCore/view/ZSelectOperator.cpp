/*
 * Lets the user point at symbols and, on release, either pastes a format onto them or makes a
 * shape from the first. Press and move events fill m_picked and m_pickRect, paint() draws from
 * both, and a release with picks consumes and resets them. Holding Ctrl switches a drag from
 * picking the one symbol under the pointer to picking what a rectangle hits. Picks are guarded
 * pointers, read back through pickedSymbols(), because a symbol may be deleted in the middle of a
 * gesture.
 */
#include "view/ZSelectOperator.h"

#include "document/ZAbstractSymbolElement.h"
#include "document/ZDesignSelection.h"
#include "document/ZSymbol.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZToolEditing.h"
#include "visuals/ZEditHistory.h"

#include <QColor>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// How far the outline of a picked symbol lies outside its box, in view pixels.
constexpr double kOutlineMargin = 2.0;
// A zero-size rectangle just outside the view's top-left corner, set when a gesture is reset.
const QRectF kNoPickRect(-1, -1, 0, 0);

} // namespace

ZSelectOperator::ZSelectOperator(QQuickItem *parent)
    : ZTool(QString(), parent), m_pickRect(0, 0, 0, 0)
{
    setName(QStringLiteral("ZSelectOperator"));
    setUsePaintedCanvas(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
}

ZSelectOperator::~ZSelectOperator() = default;

void ZSelectOperator::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

void ZSelectOperator::showModeCursor()
{
    explorer()->setCursor(m_mode == FormatBrush ? ZExplorer::CT_BRUSH : ZExplorer::CT_SELECT_SYMBOL,
                          0.0);
}

void ZSelectOperator::resetGesture()
{
    m_picked.clear();
    m_pickRect = kNoPickRect;
}

// Live picks in pick order. Deleted symbols drop out, so a list that held only those counts as
// empty in paint() and on release.
QList<ZSymbol *> ZSelectOperator::pickedSymbols() const
{
    QList<ZSymbol *> symbols;
    for (const QPointer<ZSymbol> &symbol : m_picked) {
        if (symbol)
            symbols.append(symbol.data());
    }
    return symbols;
}

void ZSelectOperator::onInstall(ZExplorer *view)
{
    ZTool::onInstall(view);
    showModeCursor();
    // Runs in either mode. Without an installed editing object the tool still picks, but no format
    // is copied or pasted.
    if (ZToolEditing *editing = ZToolEditing::installed())
        editing->copyFormat();
    resetGesture();
    m_ctrlHeld = false;
}

void ZSelectOperator::onUninstall(ZExplorer *view)
{
    m_ctrlHeld = false;
    resetGesture();
    explorer()->setCursor(ZExplorer::CT_NORMAL, 0.0);
    ZTool::onUninstall(view);
}

// Input ----------------------------------------------------------------------------------------

void ZSelectOperator::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control) {
        m_ctrlHeld = true;
        event->accept();
        return;
    }
    ZTool::keyPressEvent(event);
}

void ZSelectOperator::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control) {
        m_ctrlHeld = false;
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        // A held key repeats its releases too; only the real one may end the page move and bring
        // back the mode's cursor.
        if (event->isAutoRepeat()) {
            event->ignore();
            return;
        }
        ZExplorer *view = explorer();
        if (view->movePage()) {
            view->setMovePage(false);
            showModeCursor();
        }
        event->accept();
        return;
    }
    ZTool::keyReleaseEvent(event);
}

void ZSelectOperator::hoverMoveEvent(QHoverEvent *event)
{
    event->ignore();
}

void ZSelectOperator::mousePressEvent(QMouseEvent *event)
{
    const QPointF position = event->localPos();
    m_pickRect = QRectF(position, QSizeF(0, 0));
    // A press on empty space only sets the anchor for a Ctrl rectangle; a later move can still
    // pick.
    if (ZSymbol *symbol = hitTest(position.x(), position.y())) {
        m_picked = { QPointer<ZSymbol>(symbol) };
        update();
    }
    event->accept();
}

void ZSelectOperator::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (event->buttons() == Qt::NoButton)
        return;
    const QPointF position = event->localPos();
    if (m_ctrlHeld) {
        // Whole pixels from the press corner to the pointer; the size may be negative.
        const double left = std::trunc(m_pickRect.x());
        const double top = std::trunc(m_pickRect.y());
        // Anchor (10.6, 20.3) and pointer (5.9, 30.8) give (10, 20) with size -4 x 10. The corner
        // must stay at the anchor for the next move, so only the copy for hitTest is normalized,
        // here to (6, 20) with size 4 x 10.
        m_pickRect =
            QRectF(left, top, std::trunc(position.x() - left), std::trunc(position.y() - top));
        m_picked.clear();
        const QList<ZSymbol *> hits = hitTest(m_pickRect.normalized());
        for (ZSymbol *symbol : hits)
            m_picked.append(symbol);
        update();
        return;
    }
    // Moving over empty space keeps the last pick.
    if (ZSymbol *symbol = hitTest(position.x(), position.y())) {
        m_pickRect = QRectF(position, QSizeF(0, 0));
        m_picked = { QPointer<ZSymbol>(symbol) };
        update();
    }
}

void ZSelectOperator::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const QList<ZSymbol *> picked = pickedSymbols();
    // A gesture that picked nothing gives way to the selector.
    if (picked.isEmpty()) {
        selector().setIsUsing(true);
        return;
    }
    if (m_mode == FormatBrush) {
        // The picks are selected just for the paste; unselectAll() then clears the selection,
        // whatever was selected before.
        ZDesignSelection::current().select(picked, true);
        if (ZToolEditing *editing = ZToolEditing::installed())
            editing->pasteFormat(picked);
        ZDesignSelection::current().unselectAll();
    } else {
        // Only the first pick is traced, also after a rectangle picked several.
        ZEditHistory::current().createShapeBySymbol(picked.first(), !m_ctrlHeld);
    }
    resetGesture();
    update();
}

// Painting -------------------------------------------------------------------------------------

void ZSelectOperator::paint(QPainter *painter)
{
    const QList<ZSymbol *> picked = pickedSymbols();
    if (picked.isEmpty())
        return;
    ZExplorer *view = explorer();
    const double zoom = view->pageZoomRatio();
    // The margin is in the symbol's own units, which the page zoom scales: at zoom 0.5 it is 4
    // units, shown as 2 view pixels. A zero or non-finite zoom would spoil the division.
    const double margin = zoom > 0 && std::isfinite(zoom) ? kOutlineMargin / zoom : kOutlineMargin;

    QPen outlinePen(QColor(128, 128, 128, 255), 0.4, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(outlinePen);
    painter->setBrush(Qt::NoBrush);
    for (ZSymbol *symbol : picked) {
        ZAbstractSymbolElement *element = symbol->finalDisplayElement();
        if (!element)
            continue;
        const QRectF box = element->bbxOnSymbol().adjusted(-margin, -margin, margin, margin);
        // Corner by corner, so that a turned symbol gets a turned outline.
        const QPointF corners[4] = { view->mapFromItem(symbol, box.topLeft()),
                                     view->mapFromItem(symbol, box.topRight()),
                                     view->mapFromItem(symbol, box.bottomRight()),
                                     view->mapFromItem(symbol, box.bottomLeft()) };
        for (int i = 0; i < 4; ++i)
            painter->drawLine(corners[i], corners[(i + 1) % 4]);
    }
    // The pick rectangle is in view coordinates already, has no size after a plain pick, and is
    // drawn only when something is picked.
    painter->setPen(QPen(Qt::black));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_pickRect);
}
