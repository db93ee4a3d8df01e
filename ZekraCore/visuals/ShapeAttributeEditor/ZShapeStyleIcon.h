#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>

class QPainterPath;
class ZShapeStyleTemplate;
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
    // Keeps a ZShapeStyleTemplate or a ZStyleShape (anything else gives no source).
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
    void paintLineWithArrows(QPainter *painter, ZShapeStyleTemplate *style);

    QPointer<ZShapeStyleTemplate> m_sourceTemplate;
    // Kept untyped: the shape can be told apart while it is being destroyed, when it is no
    // longer a ZStyleShape.
    QPointer<QObject> m_sourceShape;
    ZShapeStyleTemplate *m_privateTemplate = nullptr;
    QString m_pathStr;
    QList<QMetaObject::Connection> m_connections;
};
