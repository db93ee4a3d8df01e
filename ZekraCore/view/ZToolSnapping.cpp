// Snapping of moved and resized symbols to the references of the current stage: the guides of
// the rulers first, then the lines of the other symbols, then the stage edges; the automatic
// reference lines of the rulers show what a value snapped to.
#include "document/ZTool.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorerReferece.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Snapping distance of the align functions, in view pixels.
constexpr double kAlignTolerance = 2.0;

enum class Axis { X, Y };

// The symbol's editor rectangle in the coordinates of stage.
QRectF editorRectOnStage(const ZSymbol *symbol, const QQuickItem *stage)
{
    return symbol->mapRectToItem(stage, symbol->editorRectOnSelf());
}

// The three lines of rect across axis: left (top), centre, right (bottom).
void symbolLines(const QRectF &rect, Axis axis, double lines[3])
{
    const double start = axis == Axis::X ? rect.x() : rect.y();
    const double extent = axis == Axis::X ? rect.width() : rect.height();
    lines[0] = start;
    lines[1] = start + extent / 2;
    lines[2] = start + extent;
}

void searchSymbolLines(ZPage *page, const QQuickItem *stage, Axis axis,
                       const QList<ZSymbol *> &excluded, bool first, bool last, bool centre,
                       double value, double &best, double &line)
{
    if (!page)
        return;
    const QList<ZSymbol *> children = page->symbolChildren();
    for (ZSymbol *symbol : children) {
        if (!symbol || excluded.contains(symbol))
            continue;
        if (symbol->isPageVisual()) {
            // A group offers its members' lines, not its own box.
            searchSymbolLines(qobject_cast<ZPage *>(symbol->visual()), stage, axis, excluded, first,
                              last, centre, value, best, line);
            continue;
        }
        double lines[3];
        symbolLines(editorRectOnStage(symbol, stage), axis, lines);
        const bool wanted[3] = { first, centre, last };
        for (int i = 0; i < 3; ++i) {
            if (!wanted[i])
                continue;
            const double distance = std::abs(lines[i] - value);
            if (best > distance) {
                best = distance;
                line = lines[i];
            }
        }
    }
}

// The symbol lines of one page held for a gesture (ZTool::holdSnapLines): every line that
// searchSymbolLines would meet, made once and sorted by value per axis and kind, so that a
// search looks only at the lines within its distance instead of mapping every symbol of the
// page at every move.
struct HeldLine
{
    double value;
    // Where the full search meets the line: symbols in child order (groups' members in place
    // of the group), then left (top), centre, right (bottom).
    quint64 order;
    // The symbol and the groups around it on the page: excluding any of them leaves it out.
    int owners;
};

struct HeldLines
{
    bool held = false;
    bool built = false;
    QPointer<ZPage> page;
    QPointer<const QQuickItem> stage;
    // [axis][kind]: kind 0 the left (top) lines, 1 the centres, 2 the right (bottom) lines.
    std::vector<HeldLine> lines[2][3];
    std::vector<std::vector<QPointer<ZSymbol>>> owners;
};

HeldLines &heldLines()
{
    static HeldLines held;
    return held;
}

void collectLines(HeldLines &held, ZPage *page, const QQuickItem *stage,
                  std::vector<QPointer<ZSymbol>> &around, quint64 &sequence, int depth)
{
    if (!page || depth > 1000)
        return;
    const QList<ZSymbol *> children = page->symbolChildren();
    for (ZSymbol *symbol : children) {
        if (!symbol)
            continue;
        around.push_back(symbol);
        if (symbol->isPageVisual()) {
            collectLines(held, qobject_cast<ZPage *>(symbol->visual()), stage, around, sequence,
                         depth + 1);
        } else {
            const int owners = int(held.owners.size());
            held.owners.push_back(around);
            const QRectF rect = editorRectOnStage(symbol, stage);
            for (const Axis axis : { Axis::X, Axis::Y }) {
                double lines[3];
                symbolLines(rect, axis, lines);
                for (int i = 0; i < 3; ++i) {
                    // A line that is not a number is never nearer than anything.
                    if (!std::isnan(lines[i]))
                        held.lines[int(axis)][i].push_back({ lines[i], sequence * 3 + i, owners });
                }
            }
            ++sequence;
        }
        around.pop_back();
    }
}

// The held lines of page on stage, made now when they are not there yet; null while no
// gesture holds them.
HeldLines *heldLinesOf(ZPage *page, const QQuickItem *stage)
{
    HeldLines &held = heldLines();
    if (!held.held || !page)
        return nullptr;
    if (held.built && held.page == page && held.stage == stage)
        return &held;
    for (auto &axis : held.lines) {
        for (std::vector<HeldLine> &kind : axis)
            kind.clear();
    }
    held.owners.clear();
    held.page = page;
    held.stage = stage;
    std::vector<QPointer<ZSymbol>> around;
    quint64 sequence = 0;
    collectLines(held, page, stage, around, sequence, 0);
    for (auto &axis : held.lines) {
        for (std::vector<HeldLine> &kind : axis) {
            std::sort(kind.begin(), kind.end(), [](const HeldLine &a, const HeldLine &b) {
                return a.value < b.value || (a.value == b.value && a.order < b.order);
            });
        }
    }
    held.built = true;
    return &held;
}

// searchSymbolLines over the held lines: the same line wins, the nearest one and on equal
// distances the one the full search meets first.
void searchHeldLines(const HeldLines &held, Axis axis, const QList<ZSymbol *> &excluded, bool first,
                     bool last, bool centre, double value, double &best, double &line)
{
    const bool wanted[3] = { first, centre, last };
    quint64 bestOrder = std::numeric_limits<quint64>::max();
    // Twice the distance either way: the exact test below decides.
    const double from = value - 2 * best;
    const double to = value + 2 * best;
    for (int i = 0; i < 3; ++i) {
        if (!wanted[i])
            continue;
        const std::vector<HeldLine> &lines = held.lines[int(axis)][i];
        auto it = std::lower_bound(lines.begin(), lines.end(), from,
                                   [](const HeldLine &a, double v) { return a.value < v; });
        for (; it != lines.end() && it->value <= to; ++it) {
            const double distance = std::abs(it->value - value);
            if (!(distance < best || (distance == best && it->order < bestOrder)))
                continue;
            bool skip = false;
            for (const QPointer<ZSymbol> &owner : held.owners[size_t(it->owners)]) {
                // A symbol deleted meanwhile offers no line.
                if (!owner || excluded.contains(owner.data())) {
                    skip = true;
                    break;
                }
            }
            if (skip)
                continue;
            best = distance;
            bestOrder = it->order;
            line = it->value;
        }
    }
}

void searchLines(ZPage *page, const QQuickItem *stage, Axis axis, const QList<ZSymbol *> &excluded,
                 bool first, bool last, bool centre, double value, double &best, double &line)
{
    if (std::isfinite(best) && std::isfinite(value)) {
        if (const HeldLines *held = heldLinesOf(page, stage)) {
            searchHeldLines(*held, axis, excluded, first, last, centre, value, best, line);
            return;
        }
    }
    searchSymbolLines(page, stage, axis, excluded, first, last, centre, value, best, line);
}

// normalizeX and normalizeY: guides, then symbol lines, then the stage edges.
bool normalizeAxis(Axis axis, double &value, const QList<ZSymbol *> &excluded, bool first,
                   bool last, bool centre, double tolerance, double showReference)
{
    ZDesignSelection &design = ZDesignSelection::current();
    ZStage *stage = design.currentStage();
    if (!design.designPage() || !stage)
        return false;
    // A stage that is not shown at a positive, finite scale has no distance on screen.
    const double scale = stage->scale();
    if (!(scale > 0) || !std::isfinite(scale))
        return false;
    const double t = tolerance / scale;

    ZExplorerReferece *reference = explorerReferece();
    double snapped = value;
    bool found = false;
    if (reference) {
        found = axis == Axis::X ? reference->snapToVerticalLine(&snapped, t)
                                : reference->snapToHorizontalLine(&snapped, t);
    }
    if (!found) {
        double best = t;
        double line = value;
        ZTool::snapToSymbolEdges(axis == Axis::X ? Qt::Horizontal : Qt::Vertical, stage, excluded,
                                 first, last, centre, value, best, line);
        if (best < t) {
            snapped = line;
            found = true;
        }
    }
    if (!found) {
        const double extent = axis == Axis::X ? stage->width() : stage->height();
        if (std::abs(value) < t) {
            snapped = 0;
            found = true;
        } else if (std::abs(value - extent) < t) {
            snapped = extent;
            found = true;
        }
    }
    if (!found)
        return false;

    value = snapped;
    if (showReference != 0 && reference) {
        if (axis == Axis::X)
            reference->setAutoRefV(value);
        else
            reference->setAutoRefH(value);
    }
    return true;
}

// The symbols that are no references while the selection is aligned: the selection itself, the
// groups around its first symbol, and links.
QList<ZSymbol *> alignExcluded(const QList<ZSymbol *> &links)
{
    QList<ZSymbol *> excluded = ZDesignSelection::current().symbolSelection();
    if (!excluded.isEmpty())
        excluded += excluded.first()->ancestorSymbols();
    excluded += links;
    return excluded;
}

// Snaps a copy of value on axis with the align tolerance and the reference line shown; on a
// snap offset becomes the change.
bool alignValue(Axis axis, bool edges, double value, double &offset, const QList<ZSymbol *> &links)
{
    double snapped = value;
    const QList<ZSymbol *> excluded = alignExcluded(links);
    const bool found = axis == Axis::X
        ? ZTool::normalizeX(snapped, excluded, edges, edges, !edges, kAlignTolerance, 1)
        : ZTool::normalizeY(snapped, excluded, edges, edges, !edges, kAlignTolerance, 1);
    if (found)
        offset = snapped - value;
    return found;
}

} // namespace

bool ZTool::normalizeX(double &value, const QList<ZSymbol *> &excluded, bool left, bool right,
                       bool centre, double tolerance, double showReference)
{
    return normalizeAxis(Axis::X, value, excluded, left, right, centre, tolerance, showReference);
}

bool ZTool::normalizeY(double &value, const QList<ZSymbol *> &excluded, bool left, bool right,
                       bool centre, double tolerance, double showReference)
{
    return normalizeAxis(Axis::Y, value, excluded, left, right, centre, tolerance, showReference);
}

void ZTool::snapToSymbolEdges(Qt::Orientation axis, ZPage *page, const QList<ZSymbol *> &excluded,
                              bool first, bool last, bool centre, double value, double &best,
                              double &line)
{
    if (axis == Qt::Horizontal)
        snapToSymbolEdgesX(page, excluded, first, last, centre, value, best, line);
    else
        snapToSymbolEdgesY(page, excluded, first, last, centre, value, best, line);
}

void ZTool::snapToSymbolEdgesX(ZPage *page, const QList<ZSymbol *> &excluded, bool left, bool right,
                               bool centre, double value, double &best, double &line)
{
    searchLines(page, ZDesignSelection::current().currentStage(), Axis::X, excluded, left, right,
                centre, value, best, line);
}

void ZTool::snapToSymbolEdgesY(ZPage *page, const QList<ZSymbol *> &excluded, bool top, bool bottom,
                               bool centre, double value, double &best, double &line)
{
    searchLines(page, ZDesignSelection::current().currentStage(), Axis::Y, excluded, top, bottom,
                centre, value, best, line);
}

void ZTool::holdSnapLines()
{
    heldLines().held = true;
}

void ZTool::releaseSnapLines()
{
    HeldLines &held = heldLines();
    if (!held.held)
        return;
    held = HeldLines();
}

bool ZTool::lrAlignReferenceLine(double value, double &offset, const QList<ZSymbol *> &links)
{
    return alignValue(Axis::X, true, value, offset, links);
}

bool ZTool::hCenterAlignRerenceLine(double value, double &offset, const QList<ZSymbol *> &links)
{
    return alignValue(Axis::X, false, value, offset, links);
}

bool ZTool::tbAlignRerenceLine(double value, double &offset, const QList<ZSymbol *> &links)
{
    return alignValue(Axis::Y, true, value, offset, links);
}

bool ZTool::vCenterAlignRerenceLine(double value, double &offset, const QList<ZSymbol *> &links)
{
    return alignValue(Axis::Y, false, value, offset, links);
}

QPointF ZTool::computeAlignReferenceOffset(ZSymbol *symbol, const QPointF &startPosition,
                                           const QPointF &offset, bool alignX, bool alignY)
{
    ZDesignSelection &design = ZDesignSelection::current();
    ZPage *page = design.designPage();
    ZStage *stage = design.currentStage();
    // Without a design page nothing snaps.
    if (!symbol || !page || !stage)
        return offset;

    symbol->setPosition(startPosition + offset);
    const QRectF rect = editorRectOnStage(symbol, stage);
    if (ZExplorerReferece *reference = explorerReferece())
        reference->clearAutoReference(false);
    const QList<ZSymbol *> links = symbol->anchorAndAnchored();
    const QList<ZSymbol *> selection = design.symbolSelection();
    const bool single = design.singleSelection();

    double dx = 0;
    if (alignX) {
        const QList<ZSymbol *> byLeft = ZPage::getSortedSymbolsByX(selection, true, true);
        const QList<ZSymbol *> byRight = ZPage::getSortedSymbolsByX(selection, false, true);
        const bool leftmost = !byLeft.isEmpty() && byLeft.first() == symbol;
        const bool rightmost = !byRight.isEmpty() && byRight.last() == symbol;
        const bool snapped = (single || leftmost) && lrAlignReferenceLine(rect.x(), dx, links);
        if (!snapped && !(single && hCenterAlignRerenceLine(rect.center().x(), dx, links)) &&
            (single || rightmost))
            lrAlignReferenceLine(rect.x() + rect.width(), dx, links);
    }
    double dy = 0;
    if (alignY) {
        const QList<ZSymbol *> byTop = ZPage::getSortedSymbolsByY(selection, true, true);
        const QList<ZSymbol *> byBottom = ZPage::getSortedSymbolsByY(selection, false, true);
        const bool topmost = !byTop.isEmpty() && byTop.first() == symbol;
        const bool bottommost = !byBottom.isEmpty() && byBottom.last() == symbol;
        const bool snapped = (single || topmost) && tbAlignRerenceLine(rect.y(), dy, links);
        if (!snapped && !(single && vCenterAlignRerenceLine(rect.center().y(), dy, links)) &&
            (single || bottommost))
            tbAlignRerenceLine(rect.y() + rect.height(), dy, links);
    }

    // Stage units to page units. A page that does not map onto its stage at a finite, non-zero
    // scale takes no correction, so no infinity or NaN reaches a position.
    const double s = page->scaleRatioStage2Page();
    if (s != 0 && std::isfinite(s)) {
        dx /= s;
        dy /= s;
    } else {
        dx = 0;
        dy = 0;
    }
    symbol->setPosition(startPosition);
    return QPointF(offset.x() + dx, offset.y() + dy);
}
