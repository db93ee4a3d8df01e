#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QPointF>

// One point of a path that QML edits: a position, the kind of path element it starts (move,
// line or curve) and whether it takes part. QML type "ZAttributePoint".
class ZEKRACORE_EXPORT ZAttributePoint : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QPointF position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
public:
    enum PointType { PT_MOVETO = 0, PT_LINETO = 1, PT_CurveTo = 2 };
    Q_ENUM(PointType)

    // At (0, 0), visible, a move-to until QML assigns a type.
    ZAttributePoint();
    ZAttributePoint(const QPointF &position, int type);
    ~ZAttributePoint() override;

    // Any integer is kept as given; the path builders read the three PointType values.
    int type() const { return m_type; }
    void setType(int type);

    QPointF position() const { return m_position; }
    // A position within 1e-12 of the stored one in both coordinates counts as unchanged.
    void setPosition(const QPointF &position);

    bool visible() const { return m_visible; }
    // Stores and emits visibleChanged on every call, also when the value is the same.
    void setVisible(bool visible);

signals:
    void positionChanged();
    void typeChanged();
    void visibleChanged();

private:
    QPointF m_position;
    int m_type = PT_MOVETO;
    bool m_visible = true;
};
