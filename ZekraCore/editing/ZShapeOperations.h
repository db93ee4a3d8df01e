#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPointF>

#include <memory>

class QObject;
class ZCommandSink;
class ZShape;
class ZShapeModifyControlPointCommand;
class ZStyleShape;
class ZSymbol;

// The history's edits of shapes: style, control points, line ends and lengths, and the
// conversions between shapes, paths and outlines. The history forwards its invokables of that kind
// here and pushes what they build. Each returns whether it pushed a command; "nothing" below means
// it pushes nothing and returns false, and where it refuses its target (null, or of the wrong kind)
// it also logs the reason. Merge ids are the 64-bit ZMergeId of the commands (qlonglong in the
// signatures QML calls): every step of one continuous edit (a slider or handle drag) carries the
// same id, a one-off edit -1.
class ZEKRACORE_EXPORT ZShapeOperations
{
public:
    // Pushes onto history (the undo history), which outlives this service.
    explicit ZShapeOperations(ZCommandSink &history);
    ZShapeOperations(const ZShapeOperations &) = delete;
    ZShapeOperations &operator=(const ZShapeOperations &) = delete;

    // Applies the shape style obj (a ZShapeStyleTemplate, left to its owner) to ss. Nothing
    // for another object or without a shape.
    bool modifyShapeStyle(ZStyleShape *ss, QObject *obj);
    // Moves control point index of the shape's geometry to pt while a handle is dragged:
    // every move sends end false, the release end true, and the whole drag is one step.
    bool modifyGeometryControlPoint(ZShape *s, int index, const QPointF &pt, bool end = false,
                                    int modifiers = 0);
    // Moves a control point as one step of the continuous edit mergeId.
    bool modifyGeometryControlPointMerge(ZShape *s, int index, const QPointF &newPt,
                                         qlonglong mergeId);
    // Inserts a control point (point as anchor and both handles) into sub-path kind.
    bool insertShapeControlPoint(ZShape *shape, int index, int kind, const QPointF &point);
    bool removeShapeControlPoint(ZShape *shape, int index);
    // The three control-point edits are made before their command is pushed: one the shape
    // refuses for the size limit of a framed or decorated symbol pushes nothing (nor does an
    // insertion or removal the geometry refuses), and the undo stack keeps its index and its
    // redo steps.
    // Attaches the begin (isBegin) or end of a line to anchor point index of anchor, or frees
    // it (null anchor). Nothing when the geometry has no such end, the anchor lies on another
    // page, or the end would stay as it is.
    bool modifyShapeAnchor(ZShape *s, bool isBegin, ZSymbol *anchor = nullptr, int index = -1);
    // Gives a straight line a length and an angle (degrees); the caller supplies the old
    // ones. Edits of one shape with the same mergeId (not -1) merge.
    bool modifyShapeLineLengthAndAngle(ZShape *s, double len, double angle, double oldLen,
                                       double oldAngle, qlonglong mergeId);
    // Vertex editing of the one selected shape symbol: turns it into an editable path
    // (unless it is one already) and enters editing.
    bool shapeToPath();
    // Combines the selected shape symbols into one path by mergeType: 0 intersection,
    // 1 union, 2 difference, 3 exclusive or, anything else the paths side by side. Nothing
    // when the combination would leave no outline.
    bool composeShape(int mergeType = -1);
    // Splits the edit symbol's shape: a text of several characters into one text per
    // character, any other shape into one path per separate outline.
    bool uncomposeShape();
    // How far simplifyPath() lets the outline move, in the shape's own units.
    static constexpr double kSimplifyTolerance = 1.0;
    // Simplifies the one selected path shape (an editable path, ZShapePath): in every run of
    // straight segments, the anchors that lie within kSimplifyTolerance of the line the
    // simplified run takes are left out (Ramer-Douglas-Peucker), as one step "simplify path"
    // (own). Curved segments keep their nodes, and a closed sub-path keeps at least three.
    // Nothing without one path shape selected, or when no anchor can be left out.
    bool simplifyPath();

private:
    // Pushes a control-point move whose change prepare() made; see the three edits above.
    bool pushMove(std::unique_ptr<ZShapeModifyControlPointCommand> command);

    ZCommandSink &m_history;
};
