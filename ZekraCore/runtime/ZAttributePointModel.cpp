/*
 * Backs a QML list property with a list of guarded pointers to points. QML's list operations
 * arrive as static callbacks, which recover the model from the property and change m_points
 * without a signal, while addElement and removeElement change the same list and emit
 * elementsChanged. Points are put under C++ ownership as they enter, and the destructor deletes
 * those still listed.
 */
#include "runtime/ZAttributePointModel.h"

#include <QQmlEngine>

namespace {
ZAttributePointModel *modelOf(QQmlListProperty<ZAttributePoint> *list)
{
    // The cast holds because elements() builds the property with this model as its object.
    return static_cast<ZAttributePointModel *>(list->object);
}

// The model owns what it lists: a point created in JavaScript (Component.createObject without
// a parent) would otherwise be collected while the list still holds it.
void adopt(ZAttributePoint *point)
{
    if (point)
        QQmlEngine::setObjectOwnership(point, QQmlEngine::CppOwnership);
}
} // namespace

ZAttributePointModel::ZAttributePointModel() : QObject(nullptr) { }

ZAttributePointModel::~ZAttributePointModel()
{
    // The list is copied and emptied before the first delete, so code that runs while a point is
    // being destroyed finds an empty model, not a list in the middle of a loop.
    const QList<QPointer<ZAttributePoint>> points = m_points;
    m_points.clear();
    // A point listed twice is deleted once: its other entries are null by then.
    for (const QPointer<ZAttributePoint> &point : points)
        delete point.data();
}

QQmlListProperty<ZAttributePoint> ZAttributePointModel::elements()
{
    return QQmlListProperty<ZAttributePoint>(this, nullptr, &appendPoint, &countPoints, &pointAt,
                                             &clearPoints, &replacePoint, &removeLastPoint);
}

void ZAttributePointModel::appendPoint(QQmlListProperty<ZAttributePoint> *list,
                                       ZAttributePoint *point)
{
    adopt(point);
    modelOf(list)->m_points.append(point);
}

int ZAttributePointModel::countPoints(QQmlListProperty<ZAttributePoint> *list)
{
    return modelOf(list)->m_points.size();
}

ZAttributePoint *ZAttributePointModel::pointAt(QQmlListProperty<ZAttributePoint> *list, int index)
{
    return modelOf(list)->elementAt(index);
}

void ZAttributePointModel::clearPoints(QQmlListProperty<ZAttributePoint> *list)
{
    modelOf(list)->m_points.clear();
}

void ZAttributePointModel::replacePoint(QQmlListProperty<ZAttributePoint> *list, int index,
                                        ZAttributePoint *point)
{
    QList<QPointer<ZAttributePoint>> &points = modelOf(list)->m_points;
    // An index outside the list is ignored, so replacing never makes the list longer.
    if (index < 0 || index >= points.size())
        return;
    adopt(point);
    points[index] = point;
}

void ZAttributePointModel::removeLastPoint(QQmlListProperty<ZAttributePoint> *list)
{
    QList<QPointer<ZAttributePoint>> &points = modelOf(list)->m_points;
    if (!points.isEmpty())
        points.removeLast();
}

void ZAttributePointModel::addElement(const QPointF &position, int t)
{
    // No QObject parent: the list is the only owner.
    auto *point = new ZAttributePoint(position, t);
    adopt(point);
    m_points.append(point);
    emit elementsChanged();
}

void ZAttributePointModel::removeElement(int index, bool del)
{
    if (index < 0 || index >= m_points.size())
        return;
    // The entry leaves the list before the delete, so the point's destructor already sees the
    // shorter list. A null entry yields a null pointer, which delete accepts.
    ZAttributePoint *point = m_points.takeAt(index).data();
    if (del)
        delete point;
    emit elementsChanged();
}

void ZAttributePointModel::removeElement(int index)
{
    removeElement(index, true);
}

ZAttributePoint *ZAttributePointModel::elementAt(int index) const
{
    if (index < 0 || index >= m_points.size())
        return nullptr;
    return m_points.at(index).data();
}

QList<ZAttributePoint *> ZAttributePointModel::elementList() const
{
    QList<ZAttributePoint *> points;
    points.reserve(m_points.size());
    for (const QPointer<ZAttributePoint> &point : m_points)
        points.append(point.data());
    return points;
}
