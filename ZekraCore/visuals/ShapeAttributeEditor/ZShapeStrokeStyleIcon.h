#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QMetaObject>
#include <QPointer>
#include <QQuickPaintedItem>

class ZLineArrow;
class ZStyleShape;

// A preview of a pen style with its line-end arrow heads: a horizontal line across the item,
// heads pulled back inside when they would stick out; or, in brush-stroke mode, the stamps of
// a shape's pen brush along that line. QML type "ZShapeStrokeStyleIcon".
class ZEKRACORE_EXPORT ZShapeStrokeStyleIcon : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int strokeStyle READ strokeStyle WRITE setStrokeStyle NOTIFY strokeStyleChanged)
    Q_PROPERTY(
        int arrowBeginType READ arrowBeginType WRITE setArrowBeginType NOTIFY arrowBeginTypeChanged)
    Q_PROPERTY(int arrowEndType READ arrowEndType WRITE setArrowEndType NOTIFY arrowEndTypeChanged)
    Q_PROPERTY(bool isRound READ isRound WRITE setIsRound NOTIFY roundChanged)
    Q_PROPERTY(ZStyleShape *styleShape READ styleShape WRITE setStyleShape NOTIFY styleShapeChanged)
    Q_PROPERTY(bool useArtStyle READ useArtStyle WRITE setUseArtStyle NOTIFY useArtStyleChanged)

public:
    explicit ZShapeStrokeStyleIcon(QQuickItem *parent = nullptr);
    ~ZShapeStrokeStyleIcon() override;

    int strokeStyle() const { return m_strokeStyle; }
    void setStrokeStyle(int style);
    int arrowBeginType() const;
    void setArrowBeginType(int type);
    int arrowEndType() const;
    void setArrowEndType(int type);
    bool isRound() const { return m_isRound; }
    void setIsRound(bool round);
    ZStyleShape *styleShape() const;
    void setStyleShape(ZStyleShape *shape);
    bool useArtStyle() const { return m_useArtStyle; }
    void setUseArtStyle(bool use);

    void paint(QPainter *painter) override;

public slots:
    void styleShapePenBrushChanged();

signals:
    void strokeStyleChanged();
    void arrowBeginTypeChanged();
    void arrowEndTypeChanged();
    void roundChanged();
    void styleShapeChanged();
    void useArtStyleChanged();

private:
    int m_strokeStyle = 1;
    bool m_isRound = false;
    ZLineArrow *m_lineArrow;
    // Kept untyped: the shape can be told apart while it is being destroyed, when it is no
    // longer a ZStyleShape.
    QPointer<QObject> m_styleShape;
    QMetaObject::Connection m_penBrushConnection;
    bool m_useArtStyle = false;
};
