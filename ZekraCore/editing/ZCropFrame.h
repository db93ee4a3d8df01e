#pragma once

#include "runtime/ZekraCoreExport.h"
#include "view/ZExplorer.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QStringList>

// The crop tool's rectangle and its handles. The rectangle is kept in stage coordinates
// (output, never narrower or lower than 1) and shown in the page view's coordinates (shown),
// which follow every move of the view. Twelve handles resize it: "left", "leftTop",
// "leftBottom", "right", "rightTop", "rightBottom", "top", "topLeft", "topRight", "bottom",
// "bottomLeft", "bottomRight" (the first word names the side a handle lies on, the second the
// end of that side); the model's rows are the handles in that order, which is also the order
// in which a point is looked up, with the roles "name" and "rect" (in view coordinates).
// QML type ZCropFrame; the crop tool binds to it and forwards its gestures.
class ZEKRACORE_EXPORT ZCropFrame : public QAbstractListModel
{
    Q_OBJECT
    // The page view mapping stage and view coordinates.
    Q_PROPERTY(ZExplorer *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QRectF output READ output NOTIFY frameChanged)
    Q_PROPERTY(QRectF shown READ shown NOTIFY frameChanged)
    // True from reset() until the user first changes the rectangle.
    Q_PROPERTY(bool initialSize READ initialSize NOTIFY frameChanged)
    // The aspect lock: a width or height typed keeps the rectangle's proportion.
    Q_PROPERTY(bool lockRatio READ lockRatio WRITE setLockRatio NOTIFY lockRatioChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, RectRole };

    // The handles' sizes in view pixels: thickness and length.
    static constexpr int kHandleThin = 5;
    static constexpr int kHandleLong = 20;

    explicit ZCropFrame(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ZExplorer *view() const { return m_view; }
    void setView(ZExplorer *view);
    QRectF output() const { return m_output; }
    QRectF shown() const { return m_shown; }
    bool initialSize() const { return m_initialSize; }
    bool lockRatio() const { return m_lockRatio; }
    void setLockRatio(bool lock);

    // The whole stage of size (at least 1 x 1), marked as the initial size.
    Q_INVOKABLE void reset(const QSizeF &stage);
    // Changes the rectangle in view terms: the view rectangle grown by the four amounts is
    // mapped into the stage. With aboutCentre only its size is taken, about the old centre.
    Q_INVOKABLE void growShown(double left, double top, double right, double bottom,
                               bool aboutCentre);
    // The rectangle drawn over the view: viewRect (view coordinates) mapped into the stage.
    Q_INVOKABLE void drawShown(const QRectF &viewRect);
    // A new size about the rectangle's centre.
    Q_INVOKABLE void setCentredSize(double width, double height);
    // The width or height typed; with the aspect lock the other follows in proportion.
    Q_INVOKABLE void setCropWidth(double width);
    Q_INVOKABLE void setCropHeight(double height);
    Q_INVOKABLE void swapSize();
    // The handle's rectangle in view coordinates; empty for an unknown name.
    Q_INVOKABLE QRectF handleRect(const QString &name) const;
    // The page view's cursor over the named object: a handle, "rect" or "area".
    Q_INVOKABLE int handleCursor(const QString &name) const;
    // The object strictly inside which (x, y) lies: a handle, "rect" (the rectangle) or
    // "area".
    Q_INVOKABLE QString objectAt(double x, double y) const;
    // Drags the named handle (or "rect") by (dx, dy) view pixels. keepAspect makes the other
    // axis follow in the rectangle's proportion (for a corner the larger displacement leads);
    // aboutCentre doubles the displacement along the resized axes and keeps the centre.
    Q_INVOKABLE void dragHandle(const QString &name, double dx, double dy, bool keepAspect,
                                bool aboutCentre);
    // Pans the page by (dx, dy) view pixels; the rectangle keeps its place on screen, so
    // another part of the stage comes under it.
    Q_INVOKABLE void panBy(double dx, double dy);
    // The rectangle as whole stage pixels, at least 1 x 1: what a clip grabs.
    Q_INVOKABLE QRect grabRect() const;

signals:
    void viewChanged();
    void frameChanged();
    void lockRatioChanged();

private:
    void setOutput(const QRectF &rect);
    void updateShown();
    QPointF toView(const QPointF &point) const;
    QPointF toStage(const QPointF &point) const;

    QPointer<ZExplorer> m_view;
    QMetaObject::Connection m_viewMoves;
    QRectF m_output { 0, 0, 1, 1 };
    QRectF m_shown { 0, 0, 1, 1 };
    bool m_initialSize = true;
    bool m_lockRatio = false;
};
