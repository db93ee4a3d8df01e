#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QMetaObject>
#include <QPointer>
#include <QQuickPaintedItem>

class ZStyleShape;

// A swatch of a shape's current fill (type 0) or stroke (any other type): the two brushes of
// that part over the whole item, framed in black. QML type "ZShapeColorIcon".
class ZEKRACORE_EXPORT ZShapeColorIcon : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QObject *shape READ shape WRITE setShape NOTIFY shapeChanged)
    Q_PROPERTY(int type READ type WRITE setType NOTIFY typeChanged)

public:
    explicit ZShapeColorIcon(QQuickItem *parent = nullptr);
    ~ZShapeColorIcon() override;

    QObject *shape() const;
    // Anything that is no ZStyleShape is kept as null.
    void setShape(QObject *shape);
    int type() const { return m_type; }
    void setType(int type);

    void paint(QPainter *painter) override;

public slots:
    void shapeDataChanged();

signals:
    void shapeChanged();
    void typeChanged();

private:
    // Kept untyped: the shape can be told apart while it is being destroyed (when its
    // attribute editor lets go of it), when it is no longer a ZStyleShape.
    QPointer<QObject> m_shape;
    int m_type = 0;
    QMetaObject::Connection m_strokeConnection;
    QMetaObject::Connection m_fillConnection;
};
