#pragma once

#include "runtime/ZekraCoreExport.h"

#include "document/geometry/ZNativeGeometry.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

class ZMilitaryMarkBase;

// The geometry of a military plotting mark, QML type "ZMilitaryGeometry": a native geometry
// with fill and stroke whose work is done by one mark chosen by class name (mgName) through
// the class registry. The user's points are the mark's inner points; the mark computes the
// outline and its handles (outer points), which can be dragged.
//
// Control points are numbered inner points first (ZP_INNER), then outer points (ZP_OUTER);
// any other index is (0, 0) and ZP_UNKNOW. Without a mark (no name, or one the registry does
// not know) every operation gives its neutral result and nothing is saved or loaded.
class ZEKRACORE_EXPORT ZMilitaryGeometry : public ZNativeGeometry
{
    Q_OBJECT
    // A mark drawn with its creator keeps the dark outline its template gives it, as the
    // marks of the library's package have it (a closed shape is drawn without one otherwise).
    Q_CLASSINFO("createOutlined", "true")
    Q_PROPERTY(QString mgName READ mgName WRITE setMgName NOTIFY mgChanged)
public:
    explicit ZMilitaryGeometry(QObject *parent = nullptr);
    ~ZMilitaryGeometry() override;

    // A military mark.
    ZDefaultNames::Kind shapeKind() const override;

    QString mgName() const { return m_mgName; }
    // A different name is stored and announced with mgChanged(), then the current mark is
    // deleted and a new empty one of that class made (none for an unregistered name).
    void setMgName(const QString &name);

    // The mark, owned by the geometry; null without one.
    ZMilitaryMarkBase *mark() const { return m_mark.get(); }

    // The mark's largest number of inner points; 0 without a mark.
    Q_INVOKABLE int maxCpCount() const;
    // The mark's point count for simple (two-click) placement; 0 without a mark.
    Q_INVOKABLE int simpleMaxCpCount() const;
    // Whether the creator adds points between the user's clicks; false without a mark.
    Q_INVOKABLE bool needCreatorInterplate() const;
    // Hands the points (elements convertible to a point, in order) to the mark as its inner
    // points, dropping each one closer than 0.1 to the last point kept. creating is true while
    // the creator is still placing points. A list without a point changes nothing.
    Q_INVOKABLE void setArrowInnerCps(const QVariantList &points, bool creating = true);

    // Maps the inner points from the outline's bounding box into rect (normalised; a negative
    // width or height mirrors along that axis). The flag is unused.
    void resetEditorRect(const QRectF &rect, bool editing) override;
    // Marks are edited through their points only.
    bool enableTransformEditor() const override;
    QPainterPath editRefPath() override;
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    QPointF controlPoint(int index) override;
    ZControlPointType controlPointType(int index) override;
    QPainterPath path() override;
    // wholePath: whether the axis curve passes within 5 of pos (index 0). Otherwise index is
    // where a new inner point goes: after the axis point before the first curve segment near
    // pos, or -1 past the leading points when none is near; subIndex is -1. False without a
    // mark.
    bool insertControlPointTest(const QPointF &pos, bool wholePath, int &index,
                                int &subIndex) override;
    // Inserts an inner point at pos before index (0 to the inner count); the other arguments
    // are unused.
    void insertControlPoint(int index, int subIndex, const QPointF &anchor, const QPointF &in,
                            const QPointF &out) override;
    // Removing is allowed for an inner point that is neither the first (nor, for the
    // two-footed arrows, the second) nor the last, and only while at least three inner points
    // stay on the axis; true when allowed. When allowed anchor, in and out are the inner point
    // at index, which insertControlPoint at index takes back.
    bool removeControlPoint(int index, int &subIndex, bool testOnly, QPointF &anchor, QPointF &in,
                            QPointF &out) override;

    // Keys "control_point" (the inner points as point value strings), "factors" (the mark's
    // factors) and "geometry_attributes" (the attribute object's properties). The class name
    // is not saved: the template sets it. False, with nothing written or read, without a mark.
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void mgChanged();

private:
    // Emits needUpdateBBX() and controlPointChanged() through the base.
    void announceChange();

    QString m_mgName;
    std::unique_ptr<ZMilitaryMarkBase> m_mark;
};
