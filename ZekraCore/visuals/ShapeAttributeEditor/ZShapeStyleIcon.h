#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>

#include <memory>

class QPainterPath;
class ZShapeStyleData;
class ZStyleShape;

// A preview of a whole shape style, from a style template or from a shape's current style,
// painted along a path: the given one (pathStr), or one that suits the selection (a rounded
// rectangle, the letter "A" for a text shape, a diagonal line for a style without fill, or
// a line with its arrow heads). QML type "ZShapeStyleIcon"; renderToImage makes the
// thumbnails of the style library.
class ZEKRACORE_EXPORT ZShapeStyleIcon : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString pathStr READ pathStr WRITE setPathStr NOTIFY pathStrChanged)

public:
    explicit ZShapeStyleIcon(QQuickItem *parent = nullptr);
    ~ZShapeStyleIcon() override;

    // The template when one was set, else the shape.
    QObject *source() const;
    // Keeps an object that carries a shape style (a ZShapeStyleTemplate) or a ZStyleShape
    // (anything else gives no source).
    void setSource(QObject *source);
    QString pathStr() const { return m_pathStr; }
    void setPathStr(const QString &pathStr);

    void paint(QPainter *painter) override;

    // Paints a preview of source into the whole image.
    static void renderToImage(QImage &image, QObject *source);

public slots:
    void updateContent();

signals:
    void sourceChanged();
    void pathStrChanged();

private:
    // Draws the line with the template's arrow heads at twice the size, scaled down.
    void paintLineWithArrows(QPainter *painter, const ZShapeStyleData *style);
    // The source template's style while the template lives, else null.
    const ZShapeStyleData *sourceStyle() const;

    QPointer<QObject> m_sourceTemplate;
    // The style m_sourceTemplate carries.
    const ZShapeStyleData *m_sourceStyle = nullptr;
    // Kept untyped: the shape can be told apart while it is being destroyed, when it is no
    // longer a ZStyleShape.
    QPointer<QObject> m_sourceShape;
    std::unique_ptr<ZShapeStyleData> m_privateTemplate;
    QString m_pathStr;
    QList<QMetaObject::Connection> m_connections;
};
