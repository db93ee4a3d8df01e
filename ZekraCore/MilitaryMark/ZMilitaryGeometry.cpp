#include "MilitaryMark/ZMilitaryGeometry.h"

#include "MilitaryMark/ZMilitaryMarkBase.h"
#include "document/storage/ZValueString.h"
#include "runtime/ZFinite.h"
#include "visuals/ZClassRegistry.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLineF>
#include <QPainterPathStroker>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
const QString kControlPoint = QStringLiteral("control_point");
const QString kFactors = QStringLiteral("factors");

// The class registry also creates objects that are not marks (the line-end head builders),
// so only the names of the military marks are looked up: any other class would be taken for
// a mark it is not.
const char *const kMarkClasses[] = {
    "ZMArrowCurve",           "ZMArrowCurveEW",       "ZMArrowCurveSwallow", "ZMArrowToLarge",
    "ZMArrowTwoFoot2",        "ZMArrowTwoFoot2Close", "ZMTwoArrow",          "ZMArrowMultiHead",
    "ZMArrowMultiHeadClosed", "ZMilitaryAssembly",
};

std::unique_ptr<ZMilitaryMarkBase> createMark(const QString &name)
{
    const QByteArray className = name.toUtf8();
    const bool isMark = std::any_of(std::begin(kMarkClasses), std::end(kMarkClasses),
                                    [&](const char *mark) { return className == mark; });
    if (!isMark)
        return nullptr;
    return std::unique_ptr<ZMilitaryMarkBase>(
        static_cast<ZMilitaryMarkBase *>(createObjectByClassName(className)));
}

// The point a value holds, when it holds one with finite coordinates.
bool toFinitePoint(const QVariant &value, QPointF &point)
{
    const int type = value.userType();
    if (type != QMetaType::QPointF && type != QMetaType::QPoint)
        return false;
    point = value.toPointF();
    return zIsFinite(point);
}

// The inner points stored in a document: at most max of them, skipping every element that is
// not a point value string with finite coordinates.
QList<QPointF> readPoints(const QJsonArray &array, int max)
{
    QList<QPointF> points;
    for (const QJsonValue &element : array) {
        if (points.size() >= max)
            break;
        if (!element.isString())
            continue;
        QPointF point;
        if (toFinitePoint(zss::stringToVariant(element.toString()), point))
            points.append(point);
    }
    return points;
}

// The factors stored in a document; empty, so that the mark keeps its own, when any element
// is not a finite number: factors are positional, and a list with a hole would shift them.
QList<double> readFactors(const QJsonValue &value)
{
    QList<double> factors;
    if (!value.isArray())
        return factors;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isDouble() || !std::isfinite(element.toDouble()))
            return {};
        factors.append(element.toDouble());
    }
    return factors;
}
} // namespace

ZMilitaryGeometry::ZMilitaryGeometry(QObject *parent) : ZNativeGeometry(true, true, parent)
{
    setEnableEditOcp(true);
}

ZMilitaryGeometry::~ZMilitaryGeometry() = default;

void ZMilitaryGeometry::setMgName(const QString &name)
{
    if (name == m_mgName)
        return;
    m_mgName = name;
    m_mark.reset();
    m_mark = createMark(name);
    // Announced once the new mark is in place, so that a receiver reads its counts.
    emit mgChanged();
    announceChange();
}

int ZMilitaryGeometry::maxCpCount() const
{
    return m_mark ? m_mark->maxCpCount() : 0;
}

int ZMilitaryGeometry::simpleMaxCpCount() const
{
    return m_mark ? m_mark->simpleMaxCpCount() : 0;
}

bool ZMilitaryGeometry::needCreatorInterplate() const
{
    return m_mark && m_mark->needCreatorInterplate();
}

void ZMilitaryGeometry::setArrowInnerCps(const QVariantList &points, bool creating)
{
    if (!m_mark)
        return;
    QList<QPointF> kept;
    for (const QVariant &value : points) {
        QPointF point;
        if (!toFinitePoint(value, point))
            continue;
        if (kept.isEmpty() || QLineF(kept.last(), point).length() >= 0.1)
            kept.append(point);
    }
    if (kept.isEmpty())
        return;
    m_mark->setInnerCps(kept, creating);
    announceChange();
}

void ZMilitaryGeometry::resetEditorRect(const QRectF &rect, bool)
{
    if (!m_mark)
        return;
    const QList<QPointF> points = m_mark->innerCps();
    if (points.isEmpty())
        return;
    const QRectF from = m_mark->markPath().boundingRect();
    const QRectF to = rect.normalized();
    const bool flipX = rect.width() < 0;
    const bool flipY = rect.height() < 0;
    QList<QPointF> mapped;
    mapped.reserve(points.size());
    for (const QPointF &p : points) {
        double u = from.width() != 0 ? (p.x() - from.x()) / from.width() : 0;
        double v = from.height() != 0 ? (p.y() - from.y()) / from.height() : 0;
        if (flipX)
            u = 1 - u;
        if (flipY)
            v = 1 - v;
        mapped.append(QPointF(to.x() + to.width() * u, to.y() + to.height() * v));
    }
    m_mark->setInnerCps(mapped, false);
    announceChange();
}

bool ZMilitaryGeometry::enableTransformEditor() const
{
    return false;
}

QPainterPath ZMilitaryGeometry::editRefPath()
{
    return m_mark ? m_mark->editRefPath() : QPainterPath();
}

void ZMilitaryGeometry::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    if (!m_mark)
        return;
    m_mark->setCp(index, pos);
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZMilitaryGeometry::controlPointCount() const
{
    return m_mark ? m_mark->cpCount() : 0;
}

QPointF ZMilitaryGeometry::controlPoint(int index)
{
    return m_mark ? m_mark->cp(index) : QPointF();
}

ZControlPointType ZMilitaryGeometry::controlPointType(int index)
{
    return m_mark ? m_mark->cpType(index) : ZP_UNKNOW;
}

QPainterPath ZMilitaryGeometry::path()
{
    return m_mark ? m_mark->markPath() : QPainterPath();
}

bool ZMilitaryGeometry::insertControlPointTest(const QPointF &pos, bool wholePath, int &index,
                                               int &subIndex)
{
    index = -1;
    subIndex = -1;
    if (!m_mark)
        return false;
    const QRectF square(pos.x() - 5, pos.y() - 5, 10, 10);
    QPainterPathStroker stroker;
    stroker.setWidth(10);
    const QPainterPath axis = m_mark->editRefPath();
    if (wholePath) {
        if (!stroker.createStroke(axis).intersects(square))
            return false;
        index = 0;
        return true;
    }
    const int reduce = m_mark->editRefCpReduceCount();
    index = -1 + reduce;
    QPainterPath partial;
    for (int i = 0; i < axis.elementCount(); ++i) {
        const QPainterPath::Element e = axis.elementAt(i);
        if (e.isMoveTo()) {
            partial.moveTo(e);
        } else if (e.isLineTo()) {
            partial.lineTo(e);
        } else if (e.isCurveTo() && i + 2 < axis.elementCount()) {
            partial.cubicTo(e, axis.elementAt(i + 1), axis.elementAt(i + 2));
            i += 2;
            if (stroker.createStroke(partial).intersects(square)) {
                index = i / 3 + reduce;
                break;
            }
        }
    }
    return true;
}

void ZMilitaryGeometry::insertControlPoint(int index, int, const QPointF &anchor, const QPointF &,
                                           const QPointF &)
{
    if (!m_mark)
        return;
    // A point goes only between two axis points and only while the mark takes one more: there
    // removeControlPoint can take it back, which is how the insertion is undone.
    const int count = m_mark->innerCps().size();
    const int reduce = m_mark->editRefCpReduceCount();
    if (index <= reduce || index >= count || count >= m_mark->maxCpCount())
        return;
    m_mark->insertInnerCps(index, anchor);
    announceChange();
}

bool ZMilitaryGeometry::removeControlPoint(int index, int &, bool testOnly, QPointF &anchor,
                                           QPointF &in, QPointF &out)
{
    if (!m_mark)
        return false;
    const int count = m_mark->innerCps().size();
    const int reduce = m_mark->editRefCpReduceCount();
    if (count - reduce < 3 || index <= reduce || index >= count - 1)
        return false;
    // The removed point, so that inserting it at index again (an undone removal) puts it back
    // where it was.
    anchor = in = out = m_mark->getInnerCp(index);
    if (!testOnly) {
        m_mark->removeInnerCps(index);
        announceChange();
    }
    return true;
}

bool ZMilitaryGeometry::onSerialize(QJsonObject &json, bool load)
{
    if (!m_mark)
        return false;
    if (!load) {
        QJsonArray points;
        for (const QPointF &point : m_mark->innerCps())
            points.append(zss::pointToJson(point));
        json.insert(kControlPoint, points);

        QJsonArray factors;
        for (double factor : m_mark->factors())
            factors.append(factor);
        json.insert(kFactors, factors);

        writeGeometryAttributes(json);
        return true;
    }

    // A document is outside input: a "control_point" that is not a list keeps the mark's
    // points, and the points read never exceed what the mark takes.
    const QJsonValue pointsValue = json.value(kControlPoint);
    const QList<QPointF> points = pointsValue.isArray()
        ? readPoints(pointsValue.toArray(), m_mark->maxCpCount())
        : m_mark->innerCps();
    m_mark->load(points, readFactors(json.value(kFactors)));
    emit needUpdateBBX();
    emit controlPointChanged();

    readGeometryAttributes(json);
    return true;
}

void ZMilitaryGeometry::announceChange()
{
    ZNativeGeometry::setControlPoint(0, QPointF());
}

ZDefaultNames::Kind ZMilitaryGeometry::shapeKind() const
{
    return ZDefaultNames::Kind::MilitaryMark;
}
