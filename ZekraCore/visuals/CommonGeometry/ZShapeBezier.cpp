/*
 * Edits one chain of cubic segments, addressing its nodes through flat control point indexes,
 * three to a node. An edit changes m_chain first and then calls the base setControlPoint, so the
 * announcement finds the new outline. In a closed chain the last node repeats the first, and the
 * end-to-end flag decides whether that node counts as control points. Saving and loading therefore
 * clear the flag while the points pass through the base class, and the duplicate travels like any
 * other node.
 */
#include "visuals/CommonGeometry/ZShapeBezier.h"

#include "runtime/ZFinite.h"
#include "visuals/CommonGeometry/ZStrokeHit.h"
#include "visuals/ZPageViewHost.h"

#include <QJSValue>
#include <QJsonValue>
#include <QPainterPathStroker>
#include <QQuickItem>
#include <QVariantList>
#include <QVector2D>

#include <cmath>

namespace {
const QString kEndToEnd = QStringLiteral("bezier_end_to_end");
const QString kControlPoint = QStringLiteral("control_point");

QVariant unwrapScript(const QVariant &value)
{
    // A script array can be wrapped at each level, so this is applied to the list, to each node
    // and to each point.
    return value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant()
                                                       : value;
}

// A node from a list of exactly three finite points (anchor, incoming, outgoing).
bool nodeFromVariant(const QVariant &value, ZBezierNode *node)
{
    const QVariant list = unwrapScript(value);
    if (!list.canConvert<QVariantList>())
        return false;
    const QVariantList items = list.toList();
    if (items.size() != 3)
        return false;
    // Gathered here first, so that a bad third point leaves the caller's node untouched.
    QPointF points[3];
    for (int j = 0; j < 3; ++j) {
        const QVariant item = unwrapScript(items.at(j));
        if (!item.canConvert<QPointF>())
            return false;
        points[j] = item.toPointF();
        if (!zIsFinite(points[j]))
            return false;
    }
    *node = ZBezierNode(points[0], points[1], points[2]);
    return true;
}

// Sets the flag for as long as the scope lives and puts the previous value back.
class FlagScope
{
public:
    FlagScope(bool &flag, bool value) : m_flag(flag), m_saved(flag) { m_flag = value; }
    ~FlagScope() { m_flag = m_saved; }
    // A copy would put the old value back a second time, when its own life ends.
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
    bool m_saved;
};
} // namespace

ZShapeBezier::ZShapeBezier(QObject *parent) : ZNativeGeometry(true, true, parent)
{
    setEnableEditOcp(false);
}

ZShapeBezier::~ZShapeBezier() = default;

void ZShapeBezier::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    if (index >= 0 && zIsFinite(pos)) {
        // Index 7 is point 1 of node 2, so a shorter chain grows to three nodes. Loading relies on
        // this growth after it has cleared the nodes.
        const int k = index / 3;
        if (k >= m_chain.beziers.size())
            m_chain.beziers.resize(k + 1);
        m_chain.moveControlPoint(index, pos, modifiers & Qt::ControlModifier);
    }
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZShapeBezier::controlPointCount() const
{
    return m_chain.controlPointCount();
}

QPointF ZShapeBezier::controlPoint(int index)
{
    if (index < 0 || index >= controlPointCount())
        return QPointF();
    return m_chain.point(index);
}

ZControlPointType ZShapeBezier::controlPointType(int index)
{
    const int count = controlPointCount();
    if (index < 0 || index >= count)
        return ZP_UNKNOW;
    if (index % 3 != 0)
        return ZP_OUTER;
    if (!m_chain.endToEnd) {
        if (index == 0)
            return ZP_BEGIN;
        // The last node's anchor: with four nodes the count is 12 and the index 9. A single node
        // has been reported as ZP_BEGIN already.
        if (index == count - 3)
            return ZP_END;
    }
    return ZP_INNER;
}

QPainterPath ZShapeBezier::path()
{
    QPainterPath path;
    if (m_chain.beziers.size() >= 2)
        m_chain.addTo(path);
    return path;
}

QPainterPath ZShapeBezier::editRefPath()
{
    const int active = getActivityControlPoint();
    // Rounds down to the anchor of the active node, so 8 becomes 6.
    return m_chain.editRefPath(active - active % 3);
}

bool ZShapeBezier::isClosed() const
{
    return m_chain.endToEnd;
}

bool ZShapeBezier::canEqualRadioModify() const
{
    return false;
}

bool ZShapeBezier::isCurve() const
{
    return true;
}

bool ZShapeBezier::isControlPointEnable(int index) const
{
    // controlPointType() is not const in its declaration but changes nothing here, so the cast
    // does no harm.
    if (const_cast<ZShapeBezier *>(this)->controlPointType(index) == ZP_INNER)
        return true;
    const int active = getActivityControlPoint();
    // The sign is tested first because -1 - -1 % 3 is 0, which would make node 0 count as active.
    return active >= 0 && ZBezierSubPath::isNearActive(index, active - active % 3);
}

int ZShapeBezier::getAnchorPointCount()
{
    return m_chain.ownNodeCount();
}

QPointF ZShapeBezier::getAnchorPointByIndex(int index)
{
    if (index < 0 || index >= m_chain.ownNodeCount())
        return QPointF(-1, -1);
    return m_chain.beziers.at(index).anchor;
}

void ZShapeBezier::resetEditorRect(const QRectF &rect, bool)
{
    // The old box is taken from path(), which is empty below two nodes. When refit reports false,
    // nothing is announced.
    if (!ZBezierSubPath::refit(&m_chain, 1, path().boundingRect(), rect))
        return;
    // The nodes have already moved; point 0 is passed at its new place only to trigger the base
    // signals.
    ZNativeGeometry::setControlPoint(0, controlPoint(0), 0, false);
}

bool ZShapeBezier::insertControlPointTest(const QPointF &pos, bool wholePath, int &index,
                                          int &subIndex)
{
    return ZStrokeHit::insertionTest(
        this, pos, wholePath, index, subIndex, [this, &index](const ZStrokeHit &hit) {
            const int k = m_chain.hitSegment(hit.stroker(), hit.square());
            if (k < 0)
                return false;
            // Segment k ends at node k, so a new node placed before node k splits it. A hit
            // between nodes 1 and 2 gives k = 2 and index 6, which insertControlPoint turns back
            // into node 2.
            index = 3 * k;
            return true;
        });
}

void ZShapeBezier::insertControlPoint(int index, int, const QPointF &anchor, const QPointF &in,
                                      const QPointF &out)
{
    if (index < 0 || index % 3 != 0 || !zIsFinite(anchor) || !zIsFinite(in) || !zIsFinite(out))
        return;
    if (!m_chain.insertNode(index / 3, ZBezierNode(anchor, in, out)))
        return;
    ZNativeGeometry::setControlPoint(index, anchor, 0, false);
}

bool ZShapeBezier::removeControlPoint(int index, int &, bool testOnly, QPointF &anchor, QPointF &in,
                                      QPointF &out)
{
    // Tested before testOnly is looked at, so a trial call and a real removal accept the same
    // indexes.
    if (index < 0 || index % 3 != 0 || !m_chain.canRemoveNode(index / 3))
        return false;
    if (testOnly)
        return true;
    ZBezierNode removed;
    m_chain.removeNode(index / 3, &removed);
    // Handing back all three points lets insertControlPoint with the same index restore the node.
    anchor = removed.anchor;
    in = removed.inHandle;
    out = removed.outHandle;
    ZNativeGeometry::setControlPoint(index, anchor, 0, false);
    return true;
}

bool ZShapeBezier::onSerialize(QJsonObject &json, bool load)
{
    if (!load) {
        {
            // Open for the moment, so that the closing duplicate is written as well.
            const FlagScope open(m_chain.endToEnd, false);
            ZNativeGeometry::onSerialize(json, false);
        }
        // The inner scope has ended by now, so this writes the real flag and not the cleared one.
        json.insert(kEndToEnd, m_chain.endToEnd);
        return true;
    }

    // Cleared before the points are replayed; otherwise each change to node 0 would be copied into
    // the last node of a half-built chain.
    m_chain.endToEnd = false;
    // The stored points rebuild the chain node by node, the duplicate included.
    if (json.value(kControlPoint).isArray())
        m_chain.beziers.clear();
    ZNativeGeometry::onSerialize(json, true);
    // Set once all nodes are back, which turns the last one into the duplicate. A closed chain of
    // four nodes is saved as five, and its control point count drops from 15 to 12 here.
    m_chain.endToEnd = json.value(kEndToEnd).toBool(false);
    return true;
}

void ZShapeBezier::setPoints(const QVariant &pts, bool isInCreate)
{
    QVector<ZBezierNode> nodes;
    const QVariant value = unwrapScript(pts);
    if (value.canConvert<QVariantList>()) {
        const QVariantList items = value.toList();
        for (const QVariant &item : items) {
            ZBezierNode node;
            // An unusable element is dropped and the later ones move up, so node numbers can
            // differ from positions in pts.
            if (nodeFromVariant(item, &node))
                nodes.append(node);
        }
    }
    m_chain.beziers = nodes;
    // The size test also guards first() and last() on an empty list, and keeps a single node, at
    // distance 0 from itself, from being closed.
    if (!isInCreate && nodes.size() >= 2 &&
        viewDistance(nodes.first().anchor, nodes.last().anchor) < 5) {
        // The whole node is copied, so the last node's own handles give way to those of the first.
        m_chain.beziers.last() = m_chain.beziers.first();
        m_chain.endToEnd = true;
    }
    ZNativeGeometry::setControlPoint(0, controlPoint(0), 0, false);
}

double ZShapeBezier::viewDistance(const QPointF &a, const QPointF &b) const
{
    QPointF viewA = a;
    QPointF viewB = b;
    // Measured in view coordinates, so the closing distance follows what is on screen: at fourfold
    // zoom, ends 2 units apart are 8 pixels apart and stay open.
    if (const QQuickItem *item = qobject_cast<const QQuickItem *>(shape())) {
        ZPageViewHost *host = ZPageViewHost::installed();
        QQuickItem *view = host ? host->view() : nullptr;
        // Without a view the target is null, and mapToItem then maps into the scene.
        viewA = item->mapToItem(view, a);
        viewB = item->mapToItem(view, b);
    }
    return QVector2D(viewA - viewB).length();
}
