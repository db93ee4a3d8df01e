// The history's edits of shapes: style, control points, line ends and lengths, and the
// conversions between shapes, paths and outlines. Each builds its commands and pushes them.
#include "editing/ZShapeOperations.h"

#include "document/ZDesignSelection.h"
#include "document/ZGrabObject.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTemplateSource.h"
#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZLineArrow.h"
#include "editing/Commands/CommonEditCommands/ZAddSymbolCommand.h"
#include "editing/Commands/CommonEditCommands/ZInsertControlPointCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyShapeStyleCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveControlPointCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeAnchorCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeGroupCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeLineModifyLengthAndAngle.h"
#include "editing/Commands/CommonEditCommands/ZShapeModifyControlPointCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeRegularPolygonToPolygon.h"
#include "editing/Commands/CommonEditCommands/ZShapeTextUngroupCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeToPathCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeUngroupCommand.h"
#include "editing/ZCommandSink.h"
#include "editing/ZHistoryServices.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZRegularPolygon.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZShape.h"
#include "visuals/ZShapeStyleData.h"
#include "visuals/ZStyleShape.h"

#include <QLineF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QString kSimplifyText = QStringLiteral("simplify path");

// Logs why an edit changed nothing; false, for the edit to return.
bool refuse(const char *operation, const char *reason)
{
    qCWarning(lcZekraHistory, "%s: %s", operation, reason);
    return false;
}

// The symbol's visual as a style shape, or null.
ZStyleShape *styleShapeOf(const ZSymbol *symbol)
{
    return symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr;
}

// The distance of p from the segment a-b (from a when the segment has no length).
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    if (length2 <= 0)
        return QLineF(p, a).length();
    const double t = qBound(0.0, QPointF::dotProduct(p - a, d) / length2, 1.0);
    return QLineF(p, a + t * d).length();
}

// Whether the segment from node a to node b is straight: both its handles lie on the chord.
bool isStraight(const ZBezierNode &a, const ZBezierNode &b)
{
    constexpr double kOnChord = 1e-6;
    return distanceToSegment(a.outHandle, a.anchor, b.anchor) <= kOnChord &&
        distanceToSegment(b.inHandle, a.anchor, b.anchor) <= kOnChord;
}

// Ramer-Douglas-Peucker over the anchors first..last of nodes: marks in keep the anchors that
// lie farther than tolerance from the chord of the part they belong to.
void keepFarAnchors(const QVector<ZBezierNode> &nodes, int first, int last, double tolerance,
                    QVector<bool> &keep)
{
    if (last - first < 2)
        return;
    int farthest = -1;
    double distance = tolerance;
    for (int k = first + 1; k < last; ++k) {
        const double d =
            distanceToSegment(nodes.at(k).anchor, nodes.at(first).anchor, nodes.at(last).anchor);
        if (d > distance) {
            distance = d;
            farthest = k;
        }
    }
    if (farthest < 0)
        return;
    keep[farthest] = true;
    keepFarAnchors(nodes, first, farthest, tolerance, keep);
    keepFarAnchors(nodes, farthest, last, tolerance, keep);
}

// The flat control-point indices (of ZShapePath) of the nodes that simplifying leaves out,
// ascending. Only runs of straight segments are simplified, so the outline moves by at most
// tolerance and curves stay as they are; a closed sub-path keeps at least three nodes.
QVector<int> simplifiedAway(const QVector<ZBezierSubPath> &subPaths, double tolerance)
{
    QVector<int> away;
    int base = 0;
    for (const ZBezierSubPath &subPath : subPaths) {
        const QVector<ZBezierNode> &nodes = subPath.beziers;
        const int count = nodes.size();
        QVector<bool> keep(count, true);
        // Each run of straight segments keeps its ends and the anchors RDP needs.
        int start = 0;
        while (start < count - 1) {
            int end = start;
            while (end + 1 < count && isStraight(nodes.at(end), nodes.at(end + 1)))
                ++end;
            if (end - start >= 2) {
                for (int k = start + 1; k < end; ++k)
                    keep[k] = false;
                keepFarAnchors(nodes, start, end, tolerance, keep);
            }
            start = qMax(end, start + 1);
        }
        const int own = subPath.ownNodeCount();
        const int left = int(std::count(keep.cbegin(), keep.cbegin() + own, true));
        if (!subPath.endToEnd || left >= 3) {
            for (int k = 1; k < own; ++k) {
                if (!keep.at(k))
                    away.append(3 * (base + k));
            }
        }
        base += own;
    }
    return away;
}

} // namespace

ZShapeOperations::ZShapeOperations(ZCommandSink &history) : m_history(history) { }

bool ZShapeOperations::modifyShapeStyle(ZStyleShape *ss, QObject *obj)
{
    const auto *style = qobject_cast<ZShapeStyleData *>(obj);
    if (!ss || !style)
        return refuse("modifyShapeStyle", "no shape, or no shape style");
    // The command applies a copy: the template stays with its owner (a library item).
    m_history.addCommand(new ZModifyShapeStyleCommand(ss, style));
    return true;
}

bool ZShapeOperations::modifyGeometryControlPoint(ZShape *s, int index, const QPointF &pt, bool end,
                                                  int modifiers)
{
    if (!s)
        return refuse("modifyGeometryControlPoint", "no shape");
    return pushMove(std::make_unique<ZShapeModifyControlPointCommand>(s, index, pt, end, modifiers,
                                                                      kNoMergeId));
}

bool ZShapeOperations::modifyGeometryControlPointMerge(ZShape *s, int index, const QPointF &newPt,
                                                       qlonglong mergeId)
{
    if (!s)
        return refuse("modifyGeometryControlPointMerge", "no shape");
    return pushMove(
        std::make_unique<ZShapeModifyControlPointCommand>(s, index, newPt, true, 0, mergeId));
}

bool ZShapeOperations::pushMove(std::unique_ptr<ZShapeModifyControlPointCommand> command)
{
    // A move the shape refused changed nothing. Pushed, its command would cost the stack its
    // redo steps before the stack dropped it as obsolete; it is pushed only when there are none
    // to lose, where it may still close the drag it ends (its end flag merges).
    if (!command->prepare() && m_history.hasRedoSteps())
        return false;
    m_history.addCommand(command.release());
    return true;
}

bool ZShapeOperations::insertShapeControlPoint(ZShape *shape, int index, int kind,
                                               const QPointF &point)
{
    if (!shape)
        return refuse("insertShapeControlPoint", "no shape");
    auto command =
        std::make_unique<ZInsertControlPointCommand>(shape, index, kind, point, point, point);
    // An insertion refused for the size limit or ignored by the geometry changed nothing: no
    // step, and the stack keeps its redo steps.
    if (!command->prepare())
        return false;
    m_history.addCommand(command.release());
    return true;
}

bool ZShapeOperations::removeShapeControlPoint(ZShape *shape, int index)
{
    if (!shape)
        return refuse("removeShapeControlPoint", "no shape");
    auto command = std::make_unique<ZRemoveControlPointCommand>(shape, index, 0);
    // A removal refused for the size limit or by the geometry changed nothing: no step, and
    // the stack keeps its redo steps.
    if (!command->prepare())
        return false;
    m_history.addCommand(command.release());
    return true;
}

bool ZShapeOperations::modifyShapeAnchor(ZShape *s, bool isBegin, ZSymbol *anchor, int index)
{
    if (!s || !s->geometry() || !s->geometry()->getTerminalPoint(isBegin, nullptr))
        return refuse("modifyShapeAnchor", "the shape has no such end");
    if (anchor && anchor->page() != s->page())
        return refuse("modifyShapeAnchor", "the anchor lies on another page");
    int currentIndex = -1;
    const ZSymbol *current = isBegin ? s->beginAnchor(&currentIndex) : s->endAnchor(&currentIndex);
    if (anchor) {
        if (anchor == current && index == currentIndex)
            return false;
        // Points the shape refuses to attach to: none of a visual, and the line's own.
        const ZSymbolVisual *visual = anchor->visual();
        if (!visual || visual == s || index < 0 || index >= visual->getAnchorPointCount())
            return refuse("modifyShapeAnchor", "no such anchor point");
    } else {
        // Freeing an end that is free (and waits for no anchor read from a file) changes
        // nothing, whatever the index.
        const QString pending = isBegin ? s->beginAnchorName() : s->endAnchorName();
        if (!current && pending.isEmpty())
            return false;
    }
    m_history.addCommand(new ZShapeAnchorCommand(s, isBegin, anchor, index));
    return true;
}

bool ZShapeOperations::modifyShapeLineLengthAndAngle(ZShape *s, double len, double angle,
                                                     double oldLen, double oldAngle,
                                                     qlonglong mergeId)
{
    if (!s)
        return refuse("modifyShapeLineLengthAndAngle", "no shape");
    m_history.addCommand(
        new ZShapeLineModifyLengthAndAngle(s, len, angle, oldLen, oldAngle, mergeId));
    return true;
}

bool ZShapeOperations::shapeToPath()
{
    ZDesignSelection &d = ZDesignSelection::current();
    const QList<ZSymbol *> selection = d.symbolSelection();
    if (!d.singleSelection() || selection.isEmpty() || !selection.first()->isShapeVisual())
        return refuse("shapeToPath", "not one shape selected");
    ZSymbol *symbol = selection.first();
    // Only a style shape can become a path; the editable path shape is one already.
    bool changed = false;
    if (styleShapeOf(symbol) &&
        symbol->visual()->guidTemplate() != ZKnownTemplates::DefaultShapeGroup) {
        m_history.addCommand(new ZShapeToPathCommand(d.designPage(), symbol));
        d.select(symbol, true);
        changed = true;
    }
    d.enterEdit();
    return changed;
}

bool ZShapeOperations::composeShape(int mergeType)
{
    QList<ZSymbol *> shapes;
    for (ZSymbol *symbol : ZDesignSelection::current().symbolSelection()) {
        if (qobject_cast<ZShape *>(symbol->visual()))
            shapes << symbol;
    }
    if (shapes.isEmpty())
        return refuse("composeShape", "no shape selected");
    auto *command =
        new ZShapeGroupCommand(ZDesignSelection::current().designPage(), shapes, mergeType);
    // Shapes the command cannot combine, or a combination without an outline, change nothing.
    if (command->shapes().isEmpty() || command->combinedPath().isEmpty()) {
        delete command;
        return refuse("composeShape", "the combination has no outline");
    }
    m_history.addCommand(command);
    return true;
}

bool ZShapeOperations::uncomposeShape()
{
    ZSymbol *symbol = ZDesignSelection::current().editSymbol();
    if (!symbol || !symbol->isShapeVisual())
        return refuse("uncomposeShape", "no shape being edited");
    const auto *shape = qobject_cast<ZShape *>(symbol->visual());
    const auto *text = shape ? qobject_cast<ZShapeText *>(shape->geometry()) : nullptr;
    ZPage *page = ZDesignSelection::current().designPage();
    // Characters are whole user-visible characters, not UTF-16 units.
    if (text && ZShapeTextUngroupCommand::characters(text->text()).size() > 1) {
        m_history.addCommand(new ZShapeTextUngroupCommand(page, symbol));
        return true;
    }
    if (ZShapeUngroupCommand::partsOf(symbol).isEmpty())
        return refuse("uncomposeShape", "the shape has no separate parts");
    m_history.addCommand(new ZShapeUngroupCommand(page, symbol));
    return true;
}

bool ZShapeOperations::simplifyPath()
{
    ZDesignSelection &d = ZDesignSelection::current();
    const QList<ZSymbol *> selection = d.symbolSelection();
    ZStyleShape *shape =
        d.singleSelection() && !selection.isEmpty() ? styleShapeOf(selection.first()) : nullptr;
    const auto *path = shape ? qobject_cast<ZShapePath *>(shape->geometry()) : nullptr;
    if (!path)
        return refuse("simplifyPath", "not one path shape selected");
    const QVector<int> away = simplifiedAway(path->subPaths(), kSimplifyTolerance);
    if (away.isEmpty())
        return refuse("simplifyPath", "no point lies within the tolerance");
    const quint64 before = m_history.pushCount();
    m_history.beginOwnMacro(kSimplifyText);
    // From the last to the first, so the indices before each removal stay valid.
    for (auto it = away.crbegin(); it != away.crend(); ++it)
        removeShapeControlPoint(shape, *it);
    m_history.closeOwnMacro();
    return m_history.pushCount() != before;
}
