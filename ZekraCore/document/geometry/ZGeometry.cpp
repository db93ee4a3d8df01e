/*
 * Lets a QML template define an outline and its control points through script functions. A query
 * calls a function of the template and then reads the property in which the function leaves its
 * answer; without the function the query gives a neutral result. Moving a control point calls the
 * script and then emits controlPointChanged, on which the geometry sets the shape's editor
 * rectangle to the bounds of the new outline. onSerialize saves and loads the state; during a load
 * a shared counter mutes the signals of the single points, and one announcement follows at the
 * end.
 */
#include "document/geometry/ZGeometry.h"

#include "document/ZSymbolVisual.h"
#include "document/geometry/ZLineArrow.h"
#include "document/storage/ZValueString.h"
#include "runtime/ZAttributePoint.h"
#include "runtime/ZAttributePointModel.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonValue>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QVariantMap>

#include <cmath>

// A depth rather than a flag, so the end of an inner load does not unmute an outer one. It is
// shared: while one geometry loads, setControlPoint is silent on the others too.
int ZGeometry::_loading = 0;

namespace {
// JSON keys used for both writing and reading; changing one leaves the matching part of saved
// geometries unread.
const QString kControlPoint = QStringLiteral("control_point");
const QString kGeometryAttributes = QStringLiteral("geometry_attributes");
const QString kIsClosed = QStringLiteral("isClosed");
// Not a JSON key but the objectName by which attribute() finds its object in the data list.
const QString kAttributes = QStringLiteral("attributes");
const char *const kObjectName = "objectName";

// Marks one load for as long as it runs, also when it ends early.
class LoadingScope
{
public:
    explicit LoadingScope(int &depth) : m_depth(depth) { ++m_depth; }
    ~LoadingScope() { --m_depth; }
    // A copy would lower the counter a second time for a single raise.
    LoadingScope(const LoadingScope &) = delete;
    LoadingScope &operator=(const LoadingScope &) = delete;

private:
    int &m_depth;
};

// The object a property value holds: a typed object property or a var property holding one.
QObject *objectIn(const QVariant &value)
{
    // A wrapped script value is unpacked by its own toQObject(), which gives null when it holds no
    // QObject.
    if (value.userType() == qMetaTypeId<QJSValue>())
        return value.value<QJSValue>().toQObject();
    if (value.canConvert<QObject *>())
        return value.value<QObject *>();
    return nullptr;
}

// Builds the outline of a point model: move and line points directly, curve points three at a
// time as one cubic segment. Null and invisible points and unknown types are skipped; the
// pending curve points survive move and line points, and one or two left at the end are
// dropped.
QPainterPath pathOfModel(const ZAttributePointModel *model)
{
    QPainterPath path;
    if (!model)
        return path;
    // The points MOVETO a, CurveTo b, CurveTo c, LINETO d, CurveTo e give a line from a to d, then
    // a cubic that starts at d with b and c as its controls and e as its end.
    QList<QPointF> curve;
    for (const ZAttributePoint *point : model->elementList()) {
        if (!point || !point->visible())
            continue;
        switch (point->type()) {
        case ZAttributePoint::PT_MOVETO:
            path.moveTo(point->position());
            break;
        case ZAttributePoint::PT_LINETO:
            path.lineTo(point->position());
            break;
        case ZAttributePoint::PT_CurveTo:
            curve.append(point->position());
            while (curve.size() >= 3) {
                path.cubicTo(curve.at(0), curve.at(1), curve.at(2));
                curve.erase(curve.begin(), curve.begin() + 3);
            }
            break;
        default:
            break;
        }
    }
    return path;
}

// Objects that a value string creates (gradient and outline-text models) have no owner; the
// attribute object that receives them becomes their parent so they do not outlive it.
void adoptCreatedObjects(const QVariant &value, QObject *owner)
{
    // Containers are walked to any depth, so a model in a list inside a map is adopted as well.
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (const QVariant &member : map)
            adoptCreatedObjects(member, owner);
        return;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        for (const QVariant &element : list)
            adoptCreatedObjects(element, owner);
        return;
    }
    default:
        break;
    }
    if (QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject) {
        QObject *object = value.value<QObject *>();
        // An object that already has a parent keeps it.
        if (object && !object->parent())
            object->setParent(owner);
    }
}
} // namespace

ZGeometry::ZGeometry(bool enableFill_, bool enableStroke_, QObject *parent)
    : ZSerializable(parent), m_enableFill(enableFill_), m_enableStroke(enableStroke_),
      m_lineArrow(new ZLineArrow(this))
{
    // The geometry listens to its own signal, so each emission, from a moved point, a load or
    // setArgs, also updates the shape's rectangle.
    connect(this, &ZGeometry::controlPointChanged, this, &ZGeometry::onControlPointChanged);
}

ZGeometry::~ZGeometry() = default;

// ---- script calls ---------------------------------------------------------------------------

bool ZGeometry::callScript(const char *function, const QVariantList &arguments) const
{
    // QML functions take QVariant arguments. Looking the signature up first keeps a template
    // without the function quiet: invokeMethod would warn about every missing one.
    QByteArray signature(function);
    // indexOfMethod compares normalised signatures, so there must be no space after the comma: two
    // arguments for setControlPoint give "setControlPoint(QVariant,QVariant)".
    signature += '(';
    for (int i = 0; i < arguments.size(); ++i)
        signature += i == 0 ? "QVariant" : ",QVariant";
    signature += ')';
    const int index = metaObject()->indexOfMethod(signature.constData());
    if (index < 0)
        return false;
    const QMetaMethod method = metaObject()->method(index);
    // Const readers such as controlPointCount() come through here although the script writes its
    // answer into properties of this object.
    QObject *self = const_cast<ZGeometry *>(this);
    // Q_ARG needs the number of arguments at compile time, hence one case for each count. A call
    // with three or more arguments returns false even when the function exists, so a longer script
    // function needs a new case. The direct connection matters to the callers: the function has
    // finished when invoke returns, and its result property can be read at once.
    switch (arguments.size()) {
    case 0:
        return method.invoke(self, Qt::DirectConnection);
    case 1:
        return method.invoke(self, Qt::DirectConnection, Q_ARG(QVariant, arguments.at(0)));
    case 2:
        return method.invoke(self, Qt::DirectConnection, Q_ARG(QVariant, arguments.at(0)),
                             Q_ARG(QVariant, arguments.at(1)));
    default:
        return false;
    }
}

QPainterPath ZGeometry::scriptPath(const char *function, const char *property) const
{
    // The function has to run first, because it brings the property up to date. A property that
    // holds no point model ends as a null model, for which pathOfModel gives an empty path.
    if (!callScript(function))
        return QPainterPath();
    return pathOfModel(qobject_cast<ZAttributePointModel *>(objectIn(this->property(property))));
}

// ---- virtual operations ---------------------------------------------------------------------

void ZGeometry::resetEditorRect(const QRectF &rect, bool)
{
    // Fits the outline into rect by moving control points 0 and 2 only; what happens to the rest
    // is up to the script. The bounds and both points are read before anything changes.
    const QRectF box = path().boundingRect();
    const QPointF centre = box.center();
    const double halfWidth = box.width() / 2;
    const double halfHeight = box.height() / 2;
    const QPointF p0 = controlPoint(0);
    const QPointF p2 = controlPoint(2);

    // Each factor is a point's distance from the centre as a share of half the size, 1 on the
    // edge. In a box from 0 to 100, p0.x = 10 gives |10 - 50| / 50 = 0.8. A flat outline keeps 1,
    // which avoids dividing by zero.
    double kx0 = 1, kx2 = 1, ky0 = 1, ky2 = 1;
    if (halfWidth != 0) {
        kx0 = std::abs(p0.x() - centre.x()) / halfWidth;
        kx2 = std::abs(p2.x() - centre.x()) / halfWidth;
    }
    if (halfHeight != 0) {
        ky0 = std::abs(p0.y() - centre.y()) / halfHeight;
        ky2 = std::abs(p2.y() - centre.y()) / halfHeight;
    }

    // A mirrored outline stays mirrored; a negative size in rect mirrors it once more.
    bool flipX = p0.x() > p2.x();
    bool flipY = p0.y() > p2.y();
    if (rect.width() < 0)
        flipX = !flipX;
    if (rect.height() < 0)
        flipY = !flipY;

    // start is the side that point 0 belongs to and extent runs from there towards point 2,
    // negative when flipped. For an unmirrored outline, x = 100 with width = -40 normalises to x =
    // 60, width = 40; the flip gives startX = 100, extentX = -40 and the centre u = 80.
    const QRectF target = rect.normalized();
    const double startX = flipX ? target.x() + target.width() : target.x();
    const double extentX = flipX ? -target.width() : target.width();
    const double startY = flipY ? target.y() + target.height() : target.y();
    const double extentY = flipY ? -target.height() : target.height();
    const double u = startX + extentX / 2;
    const double v = startY + extentY / 2;

    // The factors restore the distances from the centre. With the numbers above and 0.8 for both
    // points, p0.x becomes 80 + 20 * 0.8 = 96 and p2.x becomes 80 - 20 * 0.8 = 64.
    const QPointF newP0(u + (startX - u) * kx0, v + (startY - v) * ky0);
    const QPointF newP2(u + (startX + extentX - u) * kx2, v + (startY + extentY - v) * ky2);
    // Both positions are worked out before this call, since it already changes the outline and
    // emits signals.
    setControlPoint(0, newP0, 0, false);
    setControlPoint(2, newP2, 0, false);
}

ZDefaultNames::Kind ZGeometry::shapeKind() const
{
    return ZDefaultNames::Kind::Shape;
}

bool ZGeometry::enableTransformEditor() const
{
    return true;
}

bool ZGeometry::isClosed() const
{
    return m_isClosed;
}

QPainterPath ZGeometry::editRefPath()
{
    return scriptPath("updateGeometryRefPath", "geometry_ref_path");
}

void ZGeometry::setControlPoint(int index, const QPointF &pos, int, bool)
{
    // The script receives the index and the position only; the last two parameters are ignored
    // here.
    callScript("setControlPoint", { index, pos });
    // While loading, every signal would set the shape's rectangle from a half-read outline.
    // onSerialize emits both signals once after the last point.
    if (_loading)
        return;
    emit needUpdateBBX();
    emit controlPointChanged();
}

int ZGeometry::controlPointCount() const
{
    if (!callScript("updateGeometryControlPointCount"))
        return 0;
    bool ok = false;
    // A property that is missing or holds no number counts as 0 points, so loops over the points
    // do nothing.
    const int count = property("geometry_control_point_count").toInt(&ok);
    return ok ? count : 0;
}

QPointF ZGeometry::controlPoint(int index)
{
    if (!callScript("updateGeometryControlPoint", { index }))
        return QPointF();
    const QVariant value = property("geometry_control_point");
    return value.canConvert<QPointF>() ? value.toPointF() : QPointF();
}

ZGeometry::ZControlPointType ZGeometry::controlPointType(int index)
{
    if (!callScript("updateGeometryControlPointType", { index }))
        return ZP_UNKNOW;
    bool ok = false;
    const int type = property("geometry_control_point_type").toInt(&ok);
    return ok ? ZControlPointType(type) : ZP_UNKNOW;
}

int ZGeometry::getAnchorPointCount()
{
    // Must agree with the index limit in getAnchorPointByIndex.
    return m_shape ? 9 : 0;
}

QPointF ZGeometry::getAnchorPointByIndex(int index)
{
    if (!m_shape || index < 0 || index >= 9)
        return QPointF();
    // The anchors form a grid of three by three, row by row from the rectangle's origin. Index 5
    // is column 5 % 3 = 2 and row 5 / 3 = 1: x + width, y + height / 2, the middle of the right
    // side.
    const QRectF editor = m_shape->property("editorRect").toRectF();
    return QPointF(editor.x() + (index % 3) * editor.width() / 2,
                   editor.y() + (index / 3) * editor.height() / 2);
}

bool ZGeometry::isControlPointEnable(int) const
{
    return true;
}

bool ZGeometry::useGLPainter() const
{
    return false;
}

QPainterPath ZGeometry::path()
{
    return scriptPath("updateGeometryPath", "geometry_path");
}

bool ZGeometry::canEqualRadioModify() const
{
    return true;
}

bool ZGeometry::insertControlPointTest(const QPointF &, bool, int &, int &)
{
    // Points cannot be inserted or removed by default, and the reference parameters keep the
    // caller's values.
    return false;
}

void ZGeometry::insertControlPoint(int, int, const QPointF &, const QPointF &, const QPointF &) { }

bool ZGeometry::removeControlPoint(int, int &, bool, QPointF &, QPointF &, QPointF &)
{
    return false;
}

bool ZGeometry::isCurve() const
{
    return false;
}

// ---- naming, attributes, serialisation ------------------------------------------------------

QString ZGeometry::name() const
{
    return QStringLiteral("GEOMETRY");
}

ZNamable *ZGeometry::parentNamable() const
{
    // Null as well when the shape is set but is no ZNamable.
    return m_shape ? qobject_cast<ZNamable *>(m_shape.data()) : nullptr;
}

QObject *ZGeometry::attribute() const
{
    // The list holds guarded pointers, which turn null when their object is destroyed. The first
    // object with the right name wins.
    for (QObject *object : m_data) {
        if (object && object->objectName() == kAttributes)
            return object;
    }
    return nullptr;
}

bool ZGeometry::onSerialize(QJsonObject &json, bool load)
{
    if (!load) {
        // Only an open outline saves its arrow heads.
        if (!isClosed())
            m_lineArrow->onSerialize(json, false);

        // The order carries the meaning: when loading, the place in the array is the control
        // point's index.
        QJsonArray points;
        const int count = controlPointCount();
        for (int i = 0; i < count; ++i)
            points.append(zss::variantToJson(controlPoint(i)));
        json.insert(kControlPoint, points);

        writeGeometryAttributes(json);

        json.insert(kIsClosed, isClosed());
        return true;
    }

    // The arrow heads are read whenever they are present: a geometry that becomes open only
    // through this JSON (a clone, an undo step) would otherwise lose them.
    m_lineArrow->onSerialize(json, true);
    {
        // The scope closes before the signals below, so a slot that moves a control point in
        // answer to them is no longer muted by this load.
        const LoadingScope scope(_loading);

        // A missing or non-boolean entry keeps the present state. The member is set directly, so a
        // load does not emit shapeChanged for it.
        const QJsonValue closed = json.value(kIsClosed);
        if (closed.isBool())
            m_isClosed = closed.toBool();

        const QJsonValue points = json.value(kControlPoint);
        if (points.isArray()) {
            const QJsonArray array = points.toArray();
            for (int i = 0; i < array.size(); ++i) {
                const QPointF point = zss::stringToVariant(array.at(i).toString()).toPointF();
                setControlPoint(i, point, Qt::ControlModifier, true);
            }
        }

        // Read after the points, so the script's setControlPoint still sees the attributes'
        // earlier values.
        readGeometryAttributes(json);
    }
    emit needUpdateBBX();
    emit controlPointChanged();
    return true;
}

void ZGeometry::writeGeometryAttributes(QJsonObject &json) const
{
    QObject *attributes = attribute();
    if (!attributes)
        return;
    QVariantMap values;
    // The object's runtime meta-object includes the properties declared in QML, so a template's
    // own attributes are saved without being listed here.
    const QMetaObject *meta = attributes->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // The name only marks the object for attribute(); readGeometryAttributes skips it too.
        if (qstrcmp(property.name(), kObjectName) == 0)
            continue;
        values.insert(QString::fromLatin1(property.name()), property.read(attributes));
    }
    json.insert(kGeometryAttributes, zss::variantMapToJson(values));
}

void ZGeometry::readGeometryAttributes(const QJsonObject &json)
{
    const QJsonValue attributesValue = json.value(kGeometryAttributes);
    QObject *attributes = attribute();
    // Without an attribute object the saved values are dropped, and without saved values the
    // object keeps its own.
    if (!attributes || !attributesValue.isObject())
        return;
    const QVariantMap values = attributesValue.toObject().toVariantMap();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Renaming the attribute object would detach it from the geometry.
        if (it.key() == QLatin1String(kObjectName))
            continue;
        const QVariant value = zss::decodeVariant(it.value());
        // Done before the assignment, so a new object has an owner even if the property does not
        // take the value.
        adoptCreatedObjects(value, attributes);
        // A name the object does not declare becomes a dynamic property, which
        // writeGeometryAttributes does not save, as it walks the declared ones.
        attributes->setProperty(it.key().toUtf8().constData(), value);
    }
}

// ---- members --------------------------------------------------------------------------------

void ZGeometry::setIsClosed(bool closed)
{
    if (m_isClosed == closed)
        return;
    m_isClosed = closed;
    // The same signal reports a new shape and a new closed state, so listeners cannot tell the two
    // apart by it.
    emit shapeChanged();
}

void ZGeometry::setEnableEditOcp(bool enable)
{
    if (m_enableEditOcp == enable)
        return;
    m_enableEditOcp = enable;
    emit enableEditOcpChanged();
}

void ZGeometry::setShape(QObject *shape)
{
    // No ownership is taken, and the signal is sent even when the same shape is set again.
    m_shape = shape;
    emit shapeChanged();
}

int ZGeometry::arrowBeginType() const
{
    return m_lineArrow->beginType();
}

int ZGeometry::arrowEndType() const
{
    return m_lineArrow->endType();
}

int ZGeometry::arrowBeginSize() const
{
    return m_lineArrow->beginSize();
}

int ZGeometry::arrowEndSize() const
{
    return m_lineArrow->endSize();
}

void ZGeometry::setArrowBeginType(int type)
{
    // Setting the present value again ends here, as in the other three arrow setters, and raises
    // no signals.
    if (m_lineArrow->beginType() == type)
        return;
    m_lineArrow->setBeginType(type);
    announceArrowChange();
}

void ZGeometry::setArrowEndType(int type)
{
    if (m_lineArrow->endType() == type)
        return;
    m_lineArrow->setEndType(type);
    announceArrowChange();
}

void ZGeometry::setArrowBeginSize(int size)
{
    if (m_lineArrow->beginSize() == size)
        return;
    m_lineArrow->setBeginSize(size);
    announceArrowChange();
}

void ZGeometry::setArrowEndSize(int size)
{
    if (m_lineArrow->endSize() == size)
        return;
    m_lineArrow->setEndSize(size);
    announceArrowChange();
}

void ZGeometry::announceArrowChange()
{
    emit arrowChanged();
    emit needUpdateBBX();
    if (!m_shape)
        return;
    const QMetaObject *meta = m_shape->metaObject();
    // The shape is known only as a QObject, so its signal is looked up by signature; a shape
    // without one is passed over quietly.
    const int index = meta->indexOfSignal("arrowChanged()");
    if (index >= 0)
        meta->method(index).invoke(m_shape.data(), Qt::DirectConnection);
}

int ZGeometry::findTerminalPoint(bool begin)
{
    // Every step asks the script for a type, so the cost grows with the number of points. The
    // first match is taken, and -1 means there is none, as with a template that does not report
    // types.
    const ZControlPointType wanted = begin ? ZP_BEGIN : ZP_END;
    const int count = controlPointCount();
    for (int i = 0; i < count; ++i) {
        if (controlPointType(i) == wanted)
            return i;
    }
    return -1;
}

bool ZGeometry::getTerminalPoint(bool begin, QPointF *pos)
{
    const int index = findTerminalPoint(begin);
    if (index < 0)
        return false;
    // Pass null to ask only whether the point exists; on failure the target is left untouched.
    if (pos)
        *pos = controlPoint(index);
    return true;
}

void ZGeometry::setTerminalPoint(bool begin, const QPointF &pos)
{
    const int index = findTerminalPoint(begin);
    // An outline without such a point, a closed one for example, is left as it is.
    if (index >= 0)
        setControlPoint(index, pos, 0, false);
}

void ZGeometry::setArgs(const QVariant &args)
{
    // The braces make args a single argument, even when it is a list itself. Both signals follow
    // whether or not the template has the function.
    callScript("onSetArgs", { args });
    emit needUpdateBBX();
    emit controlPointChanged();
}

// ---- the data list --------------------------------------------------------------------------

namespace {
QList<QPointer<QObject>> &dataOf(QQmlListProperty<QObject> *list)
{
    // The data pointer is the address of m_data set in ZGeometry::data(), so this cast has to
    // change together with that member's type.
    return *static_cast<QList<QPointer<QObject>> *>(list->data);
}
} // namespace

QQmlListProperty<QObject> ZGeometry::data()
{
    // These callbacks store and drop pointers only: appending does not reparent an object, and
    // clearing does not delete any.
    return QQmlListProperty<QObject>(
        this, &m_data,
        [](QQmlListProperty<QObject> *list, QObject *object) { dataOf(list).append(object); },
        [](QQmlListProperty<QObject> *list) { return dataOf(list).size(); },
        [](QQmlListProperty<QObject> *list, int index) -> QObject * {
            // value() gives null for an index out of range as well as for a destroyed object.
            return dataOf(list).value(index);
        },
        [](QQmlListProperty<QObject> *list) { dataOf(list).clear(); });
}

// ---- slots ----------------------------------------------------------------------------------

void ZGeometry::onControlPointChanged()
{
    // A geometry can change or load before it has a shape; then there is no rectangle to update.
    if (!m_shape)
        return;
    // The rectangle follows the outline to the last digit (see setEditorRectExactly).
    if (auto *visual = qobject_cast<ZSymbolVisual *>(m_shape.data()))
        visual->setEditorRectExactly(path().boundingRect());
    else
        m_shape->setProperty("editorRect", path().boundingRect());
}
