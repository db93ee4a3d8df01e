#pragma once

#include "runtime/ZAttributePoint.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlListProperty>

// An ordered list of path points that QML edits. QML type "ZAttributePointModel".
//
// The model owns the points it holds: destroying it deletes every listed point, and
// removeElement with deletion deletes the removed one. Points that QML appends through
// `elements` are owned the same way; the model takes them from the JavaScript collector so
// they live exactly as long as it lists them.
//
// `elements` behaves as a plain list: appending adds the point at the end (a null entry
// included) and clearing empties the list, neither deleting nor signalling. A listed point
// that something else deletes reads as a null entry from then on.
class ZEKRACORE_EXPORT ZAttributePointModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<ZAttributePoint> elements READ elements NOTIFY elementsChanged)
public:
    ZAttributePointModel();
    ZAttributePointModel(const ZAttributePointModel &) = delete;
    ZAttributePointModel &operator=(const ZAttributePointModel &) = delete;
    ~ZAttributePointModel() override;

    QQmlListProperty<ZAttributePoint> elements();

    // Creates a visible point at position with type t, appends it and emits elementsChanged.
    Q_INVOKABLE void addElement(const QPointF &position, int t);
    // Takes the point at index out of the list and emits elementsChanged; deletes it when del
    // is true. Without deletion the caller becomes responsible for the point. An index outside
    // the list does nothing.
    Q_INVOKABLE void removeElement(int index, bool del);
    Q_INVOKABLE void removeElement(int index);

    int count() const { return m_points.size(); }
    // The point at index; null for an index outside the list and for a null entry.
    ZAttributePoint *elementAt(int index) const;
    // The listed points in order, null entries included.
    QList<ZAttributePoint *> elementList() const;

signals:
    void elementsChanged();

private:
    static void appendPoint(QQmlListProperty<ZAttributePoint> *list, ZAttributePoint *point);
    static int countPoints(QQmlListProperty<ZAttributePoint> *list);
    static ZAttributePoint *pointAt(QQmlListProperty<ZAttributePoint> *list, int index);
    static void clearPoints(QQmlListProperty<ZAttributePoint> *list);
    static void replacePoint(QQmlListProperty<ZAttributePoint> *list, int index,
                             ZAttributePoint *point);
    static void removeLastPoint(QQmlListProperty<ZAttributePoint> *list);

    // Guarded entries: a point deleted behind the model's back becomes null instead of
    // dangling, so the model never deletes it a second time.
    QList<QPointer<ZAttributePoint>> m_points;
};
