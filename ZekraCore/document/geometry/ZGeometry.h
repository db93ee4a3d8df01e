#pragma once

#include "document/ZAttributeContainer.h"
#include "document/ZDefaultNames.h"
#include "document/ZSerializable.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QQmlListProperty>
#include <QRectF>
#include <QString>
#include <QVariant>

class ZLineArrow;

// The non-visual outline of a shape: ordered control points, each with a type, the painter
// path the shape draws, a reference path drawn while the shape is edited, whether the outline
// is closed, whether it may be filled and stroked, and the arrow heads of an open line.
//
// This class is the script geometry (QML type "ZGeometry"): a geometry template is a QML
// object of this type that computes its outline in functions which the geometry calls by name
// on itself and whose results it reads back from named properties:
//
//   function                          arguments        result property
//   updateGeometryControlPointCount   -                geometry_control_point_count (int)
//   updateGeometryControlPoint        index            geometry_control_point (point)
//   updateGeometryControlPointType    index            geometry_control_point_type (int)
//   updateGeometryPath                -                geometry_path (ZAttributePointModel)
//   updateGeometryRefPath             -                geometry_ref_path (ZAttributePointModel)
//   setControlPoint                   index, position  -
//   onSetArgs                         args             -
//
// A missing function, a missing result property or a result of the wrong type gives a neutral
// value: 0, (0, 0), ZP_UNKNOW or an empty path. The functions run on every read (nothing is
// cached), synchronously, so a geometry is used on the GUI thread only.
//
// Geometries computed in code derive from ZNativeGeometry instead.
class ZEKRACORE_EXPORT ZGeometry : public ZSerializable, public ZAttributeContainer
{
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "data")
    Q_PROPERTY(
        bool enableEditOcp READ enableEditOcp WRITE setEnableEditOcp NOTIFY enableEditOcpChanged)
    Q_PROPERTY(bool enableTransformEditor READ enableTransformEditor NOTIFY shapeChanged)
    Q_PROPERTY(bool isClosed READ isClosed WRITE setIsClosed NOTIFY shapeChanged)
    Q_PROPERTY(QQmlListProperty<QObject> data READ data)
    Q_PROPERTY(int arrowBeginType READ arrowBeginType WRITE setArrowBeginType NOTIFY arrowChanged)
    Q_PROPERTY(int arrowEndType READ arrowEndType WRITE setArrowEndType NOTIFY arrowChanged)
    Q_PROPERTY(int arrowBeginSize READ arrowBeginSize WRITE setArrowBeginSize NOTIFY arrowChanged)
    Q_PROPERTY(int arrowEndSize READ arrowEndSize WRITE setArrowEndSize NOTIFY arrowChanged)
    Q_PROPERTY(bool enableFill READ enableFill NOTIFY shapeChanged)
    Q_PROPERTY(bool enableStroke READ enableStroke NOTIFY shapeChanged)

public:
    // The role of a control point; ZP_BEGIN and ZP_END mark the two ends of an open line.
    // QML reads the values as ZGeometry.ZP_INNER and so on.
    enum ZControlPointType {
        ZP_UNKNOW = 0,
        ZP_INNER = 1,
        ZP_OUTER = 2,
        ZP_BEGIN = 17,
        ZP_END = 33,
    };
    Q_ENUM(ZControlPointType)

    Q_INVOKABLE explicit ZGeometry(bool enableFill_ = true, bool enableStroke_ = true,
                                   QObject *parent = nullptr);
    // A parent pointer would silently convert to the first flag.
    ZGeometry(QObject *parent) = delete;
    ~ZGeometry() override;

    // ---- virtual operations ---------------------------------------------------------------

    // Moves control points 0 and 2, taken as opposite corners, so that the outline's bounding
    // box fills rect; a negative width or height mirrors along that axis. The flag is unused.
    virtual void resetEditorRect(const QRectF &rect, bool editing);
    virtual bool enableTransformEditor() const;
    // The kind of symbol a shape of this geometry makes: Shape here; a military mark's and a
    // text outline's geometry answer their own kind.
    virtual ZDefaultNames::Kind shapeKind() const;
    virtual bool isClosed() const;
    // The construction guide drawn while the shape is edited.
    virtual QPainterPath editRefPath();
    // Moves one control point (no history), then emits needUpdateBBX() and
    // controlPointChanged() unless a geometry is loading. The script receives index and pos
    // only.
    Q_INVOKABLE virtual void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                                             bool creating = false);
    Q_INVOKABLE virtual int controlPointCount() const;
    Q_INVOKABLE virtual QPointF controlPoint(int index);
    Q_INVOKABLE virtual ZGeometry::ZControlPointType controlPointType(int index);
    // The 3 x 3 grid of the shape's editor rectangle: 9 points with a shape, none without.
    virtual int getAnchorPointCount();
    // Point i of that grid, row by row; (0, 0) without a shape or for an index outside 0..8.
    virtual QPointF getAnchorPointByIndex(int index);
    virtual bool isControlPointEnable(int index) const;
    virtual bool useGLPainter() const;
    // The outline the shape draws.
    virtual QPainterPath path();
    virtual bool canEqualRadioModify() const;
    virtual bool insertControlPointTest(const QPointF &pos, bool wholePath, int &index,
                                        int &subIndex);
    virtual void insertControlPoint(int index, int subIndex, const QPointF &anchor,
                                    const QPointF &in, const QPointF &out);
    virtual bool removeControlPoint(int index, int &subIndex, bool testOnly, QPointF &anchor,
                                    QPointF &in, QPointF &out);
    virtual bool isCurve() const;

    // ---- naming, attributes, serialisation ------------------------------------------------

    // Always "GEOMETRY".
    QString name() const override;
    // The shape showing the geometry, when it is a named object.
    ZNamable *parentNamable() const override;
    // The first object of the data list whose objectName is "attributes", or null.
    QObject *attribute() const override;
    // Keys "lineArrow" (written for open geometries only), "control_point" (point value
    // strings), "geometry_attributes" (the attribute object's properties) and "isClosed".
    // Loading emits needUpdateBBX() and controlPointChanged() once at the end. Always true.
    bool onSerialize(QJsonObject &json, bool load) override;

    // ---- members --------------------------------------------------------------------------

    ZLineArrow *lineArrow() const { return m_lineArrow; }
    // The shape visual (a ZShape) that shows the geometry; null until a shape takes it.
    QObject *shape() const { return m_shape; }

    bool enableFill() const { return m_enableFill; }
    bool enableStroke() const { return m_enableStroke; }
    bool enableEditOcp() const { return m_enableEditOcp; }
    // Stores a changed value and emits shapeChanged().
    void setIsClosed(bool closed);

    int arrowBeginType() const;
    int arrowEndType() const;
    int arrowBeginSize() const;
    int arrowEndSize() const;
    // A changed value is stored in lineArrow() and announced with arrowChanged(),
    // needUpdateBBX() and the shape's arrowChanged().
    void setArrowBeginType(int type);
    void setArrowEndType(int type);
    void setArrowBeginSize(int size);
    void setArrowEndSize(int size);

    // The control point an editor works on; no signal.
    int getActivityControlPoint() const { return m_activityControlPoint; }
    void setActivityControlPoint(int index) { m_activityControlPoint = index; }

    // The first control point of type ZP_BEGIN (begin true) or ZP_END: its position goes to
    // pos when pos is given; false when there is none.
    bool getTerminalPoint(bool begin, QPointF *pos);
    // Moves that point with setControlPoint(i, pos, 0, false); nothing when there is none.
    void setTerminalPoint(bool begin, const QPointF &pos);

    // Creation arguments from a template: calls the script's "onSetArgs", then emits
    // needUpdateBBX() and controlPointChanged().
    void setArgs(const QVariant &args);

    // The GUID of the template the geometry was made from; empty unless its creator set it.
    QString guidTemplate() const { return m_guidTemplate; }
    void setGuidTemplate(const QString &guid) { m_guidTemplate = guid; }

    QQmlListProperty<QObject> data();

signals:
    void needUpdateBBX();
    void controlPointChanged();
    void shapeChanged();
    void arrowChanged();
    void enableEditOcpChanged();

protected:
    friend class ZShape;

    // Called by the shape that takes the geometry (null detaches); always emits
    // shapeChanged().
    void setShape(QObject *shape);
    // Stores a changed value and emits enableEditOcpChanged().
    void setEnableEditOcp(bool enable);
    // Writes the attribute object's properties (all but objectName) under
    // "geometry_attributes"; nothing without an attribute object.
    void writeGeometryAttributes(QJsonObject &json) const;
    // Sets the attribute object's properties from "geometry_attributes" (objectName skipped);
    // objects that a value creates become children of the attribute object.
    void readGeometryAttributes(const QJsonObject &json);

    // Non-zero while a geometry reads itself from JSON, shared by all geometries; it silences
    // the per-point signals of setControlPoint. It counts nested loads, so a load that runs
    // inside another one does not unmute the outer one when it ends.
    static int _loading;

private slots:
    // Fits the shape's editor rectangle to the outline.
    void onControlPointChanged();

private:
    // Calls the QML function of that name with the arguments, when the object has one taking
    // exactly that many; false otherwise.
    bool callScript(const char *function, const QVariantList &arguments = QVariantList()) const;
    // The outline described by the point model in the named property.
    QPainterPath scriptPath(const char *function, const char *property) const;
    int findTerminalPoint(bool begin);
    void announceArrowChange();

    int m_activityControlPoint = 0;
    QString m_guidTemplate;
    // Guarded: an object deleted elsewhere (one JavaScript created, say) reads as null.
    QList<QPointer<QObject>> m_data;
    QPointer<QObject> m_shape;
    bool m_isClosed = true;
    bool m_enableFill;
    bool m_enableStroke;
    bool m_enableEditOcp = true;
    ZLineArrow *m_lineArrow;
};

using ZControlPointType = ZGeometry::ZControlPointType;
