/*
 * Holds an outline as a list of Bezier sub-paths and serves flat control-point indexes by
 * resolving them to a sub-path and a local index. Outlines enter through setPath or setRect, which
 * fit them to m_rect and pass them to updateBeziers, where painter elements become nodes. Loading
 * can take that route too, or lay out zeroed nodes of the stored sizes before the base reads its
 * keys. Point edits, insertions and removals change the nodes directly, leave m_rect alone and
 * finish with the base call that emits the signals.
 */
#include "visuals/CommonGeometry/ZShapePath.h"

#include "document/storage/ZValueString.h"
#include "runtime/ZFinite.h"
#include "visuals/CommonGeometry/ZStrokeHit.h"
#include "visuals/CommonGeometry/ZUnitRectPath.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPainterPathStroker>
#include <QtGlobal>

#include <cmath>

namespace {
const QString kShapePathData = QStringLiteral("shape_path_data");
const QString kRect = QStringLiteral("rect");
const QString kPath = QStringLiteral("path");
const QString kBezierPath = QStringLiteral("bezier_path");
const QString kEndToEnd = QStringLiteral("end_to_end");
const QString kBezierSize = QStringLiteral("bezier_size");
const QString kControlPoint = QStringLiteral("control_point");

// Both coordinates equal under a relative tolerance of 1e-12.
bool samePoint(const QPointF &a, const QPointF &b)
{
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y());
}

// The sub-paths that a "bezier_path" array describes, as all-zero nodes; false when a size is
// negative or the sizes ask for more control points than the document stores (so that
// nothing is allocated on the word of a damaged file).
bool subPathsFromJson(const QJsonArray &array, qint64 storedPoints,
                      QVector<ZBezierSubPath> *subPaths)
{
    // A 64-bit sum cannot overflow here: one entry adds at most three times an int, and the loop
    // stops at the first excess.
    qint64 needed = 0;
    for (const QJsonValue &entry : array) {
        const QJsonObject object = entry.toObject();
        const int size = object.value(kBezierSize).toInt();
        const bool endToEnd = object.value(kEndToEnd).toBool();
        if (size < 0)
            return false;
        // The closing duplicate has no stored points of its own. An end-to-end size of 4 and an
        // open size of 3 need 3 * 3 + 3 * 3 = 18 points.
        const qint64 ownNodes = endToEnd && size > 0 ? size - 1 : size;
        needed += 3 * ownNodes;
        if (needed > storedPoints)
            return false;
    }
    // Starts after all sizes have passed, so a refused list leaves *subPaths as it was.
    subPaths->clear();
    subPaths->reserve(array.size());
    for (const QJsonValue &entry : array) {
        const QJsonObject object = entry.toObject();
        subPaths->append(ZBezierSubPath(QVector<ZBezierNode>(object.value(kBezierSize).toInt()),
                                        object.value(kEndToEnd).toBool()));
    }
    return true;
}
} // namespace

ZShapePath::ZShapePath(QObject *parent) : ZNativeGeometry(true, true, parent)
{
    setEnableEditOcp(false);
}

ZShapePath::~ZShapePath() = default;

// Takes the point count of each sub-path off the index until the rest fits: with counts 9 and 6,
// index 11 gives sub-path 1 and local index 2. On false neither output is written, so callers must
// test the result first.
bool ZShapePath::resolve(int index, int *subPath, int *local) const
{
    if (index < 0)
        return false;
    int rest = index;
    for (int s = 0; s < m_subPaths.size(); ++s) {
        const int count = m_subPaths.at(s).controlPointCount();
        if (rest < count) {
            *subPath = s;
            *local = rest;
            return true;
        }
        rest -= count;
    }
    return false;
}

void ZShapePath::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    int s = 0;
    int local = 0;
    // A position that is not finite moves no node, but the base call below still passes it on.
    if (zIsFinite(pos) && resolve(index, &s, &local))
        m_subPaths[s].moveControlPoint(local, pos, modifiers & Qt::ControlModifier);
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZShapePath::controlPointCount() const
{
    int count = 0;
    for (const ZBezierSubPath &subPath : m_subPaths)
        count += subPath.controlPointCount();
    return count;
}

QPointF ZShapePath::controlPoint(int index)
{
    int s = 0;
    int local = 0;
    if (!resolve(index, &s, &local))
        return QPointF();
    return m_subPaths.at(s).point(local);
}

ZControlPointType ZShapePath::controlPointType(int index)
{
    int s = 0;
    int local = 0;
    if (!resolve(index, &s, &local))
        return ZP_UNKNOW;
    // Each node takes three consecutive indexes with its anchor in front, so local indexes 0, 3
    // and 6 are anchors in any sub-path.
    return local % 3 == 0 ? ZP_INNER : ZP_OUTER;
}

QPainterPath ZShapePath::path()
{
    QPainterPath outline;
    for (const ZBezierSubPath &subPath : m_subPaths)
        subPath.addTo(outline);
    return outline;
}

QPainterPath ZShapePath::editRefPath()
{
    int s = 0;
    int local = 0;
    if (!resolve(getActivityControlPoint(), &s, &local))
        return QPainterPath();
    // Rounds down to the anchor of the active node: local index 7 becomes 6, so a selected handle
    // shows the same guide as its anchor.
    return m_subPaths.at(s).editRefPath(local - local % 3);
}

bool ZShapePath::canEqualRadioModify() const
{
    return false;
}

bool ZShapePath::isCurve() const
{
    return true;
}

bool ZShapePath::isControlPointEnable(int index) const
{
    int s = 0;
    int local = 0;
    if (!resolve(index, &s, &local))
        return false;
    // Answered before the active point is looked up, so anchors stay available when no point is
    // active.
    if (local % 3 == 0)
        return true;
    int activeSubPath = 0;
    int activeLocal = 0;
    // Local indexes compare only within one sub-path, so a handle of another one is refused before
    // isNearActive.
    if (!resolve(getActivityControlPoint(), &activeSubPath, &activeLocal) || activeSubPath != s)
        return false;
    return ZBezierSubPath::isNearActive(local, activeLocal - activeLocal % 3);
}

void ZShapePath::resetEditorRect(const QRectF &rect, bool)
{
    // The bounding box is taken before refit changes a node, so all points are mapped from the old
    // outline. data() detaches the vector, and lists handed out by subPaths() keep their points.
    if (!ZBezierSubPath::refit(m_subPaths.data(), m_subPaths.size(), path().boundingRect(), rect))
        return;
    ZNativeGeometry::setControlPoint(0, controlPoint(0), 0, false);
}

bool ZShapePath::insertControlPointTest(const QPointF &pos, bool wholePath, int &index,
                                        int &subIndex)
{
    return ZStrokeHit::insertionTest(
        this, pos, wholePath, index, subIndex, [&](const ZStrokeHit &hit) {
            // Counts nodes without closing duplicates, to match the flat numbering: after a
            // sub-path with 4 such nodes, a hit on segment 1 of the next gives 3 * (4 + 1) = 15.
            int nodesBefore = 0;
            for (int s = 0; s < m_subPaths.size(); ++s) {
                const int k = m_subPaths.at(s).hitSegment(hit.stroker(), hit.square());
                if (k >= 0) {
                    index = 3 * (nodesBefore + k);
                    subIndex = s;
                    return true;
                }
                nodesBefore += m_subPaths.at(s).ownNodeCount();
            }
            index = nodesBefore;
            subIndex = m_subPaths.size();
            return false;
        });
}

void ZShapePath::insertControlPoint(int index, int subIndex, const QPointF &anchor,
                                    const QPointF &in, const QPointF &out)
{
    if (index < 0 || index % 3 != 0 || subIndex < 0 || subIndex >= m_subPaths.size() ||
        !zIsFinite(anchor) || !zIsFinite(in) || !zIsFinite(out))
        return;
    // Sub-path subIndex counts with its duplicate, so that an index at its end (or at the
    // duplicate of an end-to-end sub-path) lands in it rather than in the next one.
    int rest = index;
    for (int s = 0; s < m_subPaths.size(); ++s) {
        const ZBezierSubPath &subPath = m_subPaths.at(s);
        const int count = 3 * (s == subIndex ? subPath.beziers.size() : subPath.ownNodeCount());
        // With 3 open nodes in sub-path subIndex, count is 9: a rest of 9 passes by the second
        // test and becomes insertNode(3), behind the last node.
        if (rest < count || (s == subIndex && rest == count)) {
            // Landing in another sub-path means that index and subIndex disagree. Nothing is
            // inserted then, and no signal goes out; the same holds when insertNode refuses.
            if (s != subIndex || !m_subPaths[s].insertNode(rest / 3, ZBezierNode(anchor, in, out)))
                return;
            ZNativeGeometry::setControlPoint(index, anchor, 0, false);
            return;
        }
        rest -= count;
    }
}

bool ZShapePath::removeControlPoint(int index, int &subIndex, bool testOnly, QPointF &anchor,
                                    QPointF &in, QPointF &out)
{
    int s = 0;
    int local = 0;
    // resolve has to run first, because the later tests use the s and local it fills in.
    if (!resolve(index, &s, &local) || local % 3 != 0 || !m_subPaths.at(s).canRemoveNode(local / 3))
        return false;
    // Set for a mere test too, whereas anchor, in and out are written only by a real removal.
    subIndex = s;
    if (testOnly)
        return true;
    ZBezierNode removed;
    m_subPaths[s].removeNode(local / 3, &removed);
    anchor = removed.anchor;
    in = removed.inHandle;
    out = removed.outHandle;
    // Passes the position of the removed node; the index may by now belong to another node or to
    // none.
    ZNativeGeometry::setControlPoint(index, anchor, 0, false);
    return true;
}

bool ZShapePath::onSerialize(QJsonObject &json, bool load)
{
    if (!load) {
        QJsonArray subPaths;
        for (const ZBezierSubPath &subPath : qAsConst(m_subPaths)) {
            QJsonObject entry;
            entry.insert(kEndToEnd, subPath.endToEnd);
            entry.insert(kBezierSize, subPath.beziers.size());
            subPaths.append(entry);
        }
        QJsonObject data;
        // No coordinates are written here, just the rectangle and the layout of the sub-paths.
        data.insert(kRect, zss::rectToString(m_rect));
        data.insert(kBezierPath, subPaths);
        json.insert(kShapePathData, data);
        return ZNativeGeometry::onSerialize(json, false);
    }

    bool damaged = false;
    const QJsonValue dataValue = json.value(kShapePathData);
    if (dataValue.isObject()) {
        const QJsonObject data = dataValue.toObject();
        const QString pathText = data.value(kPath).toString();
        // Comes before the rectangle: setPath fits the outline into the current m_rect, and
        // setRect below then refits it to the stored one.
        if (!pathText.isEmpty())
            setPath(zss::painterPathFromBase64(pathText));
        const QString rectText = data.value(kRect).toString();
        if (!rectText.isEmpty()) {
            const QVariant rect = zss::stringToVariant(rectText);
            if (rect.userType() == QMetaType::QRectF)
                setRect(rect.toRectF());
        }
        const QJsonValue subPathsValue = data.value(kBezierPath);
        if (subPathsValue.isArray()) {
            const qint64 storedPoints = json.value(kControlPoint).toArray().size();
            QVector<ZBezierSubPath> subPaths;
            // Replaces whatever "path" and "rect" built with zeroed nodes; a refused list leaves
            // those sub-paths in place.
            if (subPathsFromJson(subPathsValue.toArray(), storedPoints, &subPaths))
                m_subPaths = subPaths;
            else
                damaged = true;
        }
    }
    // The base load comes last, when the nodes exist, since setControlPoint cannot store a point
    // whose index has no node.
    if (!damaged)
        return ZNativeGeometry::onSerialize(json, true);

    // The stored points belong to the sub-path list that was refused.
    qWarning("ZShapePath: damaged \"bezier_path\" ignored");
    // The points are dropped from a copy, so the caller's object stays whole and they cannot land
    // on sub-paths they were not stored for.
    QJsonObject rest = json;
    rest.remove(kControlPoint);
    return ZNativeGeometry::onSerialize(rest, true);
}

void ZShapePath::setRect(const QRectF &rect)
{
    if (!zIsFinite(rect))
        return;
    QPainterPath outline = path();
    normalizePathToUnitRect(outline);
    // All work so far was on a copy, so a failed mapping leaves both m_rect and the nodes
    // untouched.
    if (!mapPathFromUnitRect(rect, outline))
        return;
    m_rect = rect;
    // A painter path does not carry the outer handles of an open sub-path's two ends. They are
    // derived anew here, so earlier edits to them are not kept.
    updateBeziers(outline);
    emit needUpdateBBX();
}

void ZShapePath::setPath(const QPainterPath &outline)
{
    QPainterPath fitted = outline;
    normalizePathToUnitRect(fitted);
    // m_rect sets place and size, so those of the given outline do not survive.
    if (!mapPathFromUnitRect(m_rect, fitted))
        return;
    updateBeziers(fitted);
    emit needUpdateBBX();
}

// Gathers the nodes of one sub-path at a time, stores them at each move and once more after the
// loop, then completes the end handles in a second pass. An empty outline leaves no sub-paths.
void ZShapePath::updateBeziers(const QPainterPath &outline)
{
    m_subPaths.clear();
    const int count = outline.elementCount();
    if (count == 0)
        return;

    QVector<ZBezierNode> nodes;
    int start = 0;
    const QPainterPath::Element first = outline.elementAt(0);
    if (first.isMoveTo()) {
        // All three points share one position. Where both facing handles rest on their anchors,
        // the cubic between them is a straight line, which is how line elements are kept.
        nodes.append(ZBezierNode(first, first, first));
        start = 1;
    } else {
        nodes.append(ZBezierNode());
    }

    QPainterPath::ElementType previous = QPainterPath::MoveToElement;
    for (int i = start; i < count; ++i) {
        const QPainterPath::Element element = outline.elementAt(i);
        const QPointF p = element;
        switch (element.type) {
        case QPainterPath::MoveToElement:
            m_subPaths.append(ZBezierSubPath(nodes, false));
            nodes = { ZBezierNode(p, p, p) };
            break;
        case QPainterPath::LineToElement:
            nodes.append(ZBezierNode(p, p, p));
            break;
        case QPainterPath::CurveToElement: {
            ZBezierNode &last = nodes.last();
            // Qt stores a cubic as one CurveToElement and two CurveToDataElements. This first
            // control point belongs to the node already at the end of the list.
            last.outHandle = p;
            if (nodes.size() == 1)
                last.inHandle = last.anchor;
            break;
        }
        case QPainterPath::CurveToDataElement:
            if (previous == QPainterPath::CurveToElement) {
                // The second control point opens a new node whose anchor is still unknown; the
                // next data element supplies it. From (0, 0), a cubic (10, 0), (20, 10), (20, 20)
                // gives the old node out handle (10, 0) and the new one in handle (20, 10) and
                // anchor (20, 20).
                nodes.append(ZBezierNode(QPointF(), p, QPointF()));
            } else if (previous == QPainterPath::CurveToDataElement) {
                nodes.last().anchor = p;
                // Rests on the anchor until a following cubic replaces it; before a line it stays
                // there and keeps the line straight.
                nodes.last().outHandle = p;
            } else {
                qDebug("shape path warning");
            }
            break;
        }
        previous = element.type;
    }
    if (!nodes.isEmpty())
        m_subPaths.append(ZBezierSubPath(nodes, false));

    // Needs the finished lists, because the missing handles depend on both ends of a sub-path.
    for (ZBezierSubPath &subPath : m_subPaths) {
        ZBezierNode &firstNode = subPath.beziers.first();
        ZBezierNode &lastNode = subPath.beziers.last();
        if (samePoint(firstNode.anchor, lastNode.anchor)) {
            // The closing duplicate must carry the same handles as the first node: the in handle
            // comes from the last curve, the out handle from the first.
            firstNode.inHandle = lastNode.inHandle;
            lastNode.outHandle = firstNode.outHandle;
            subPath.endToEnd = true;
        } else {
            // Reflects the known handle through the anchor: anchor (10, 10) with out handle (14,
            // 12) gives in handle (6, 8). If the known handle lies on its anchor, so does the new
            // one.
            firstNode.inHandle = 2 * firstNode.anchor - firstNode.outHandle;
            lastNode.outHandle = 2 * lastNode.anchor - lastNode.inHandle;
        }
    }
}
