#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QQuickPaintedItem>

class ZMattingResultView;

// Preview of the outline a matting view has traced: the path scaled to fit the item with a
// margin of 10 on each side and centred, filled in light yellow, outlined in yellow, with a
// small square on every point. Repaints when the source traces a new outline.
class ZEKRACORE_EXPORT ZMattingShapeView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
public:
    explicit ZMattingShapeView(QQuickItem *parent = nullptr);
    ~ZMattingShapeView() override;

    QObject *source() const;
    // Anything but a ZMattingResultView is taken as no source.
    void setSource(QObject *source);

    // Repaints with the source's current outline.
    Q_INVOKABLE void updateResult();

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<ZMattingResultView> m_source;
    QMetaObject::Connection m_resultConnection;
};
