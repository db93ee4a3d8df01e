#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QEasingCurve>
#include <QList>
#include <QMetaObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QVariantList>

#include <vector>

// The content of the path tile effect (QML type "ZPathTileEffectContent"): the texture of a
// source item (a layer or a shader effect source) repeated as a row of tiles along a curve or
// an arc, each tile turned, scaled, shaded and faded by its place on the path. The tiles'
// geometry is computed while polishing (GUI thread) and drawn as one indexed triangle list
// with MyTextureMaterial.
//
// Tile i of n sits at t = 1 - i / (n - 1) (one tile at t = 0), a fraction of the path's length
// or, with useDensity, the path's own parameter, eased by easing. Its centre is the path point
// moved across the path by the source's height times (0.5 - pathPostionPrecent); it turns by
// addAngle (plus the path angle with usePathAngle) and deltaAngle * t degrees, is scaled by
// 1 + deltaScale% * t, shaded to (100 + deltaLum * t)% luminance and drawn deltaAlpha% opaque.
// At most maxTileCount() tiles are placed, whatever tileCount holds.
class ZEKRACORE_EXPORT ZPathTileEffectContent : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QRectF boundingBox READ boundingBox NOTIFY boundingBoxChanged)
    Q_PROPERTY(QVariantList controlPoints READ controlPoints WRITE setControlPoints NOTIFY
                   controlPointsChanged)
    Q_PROPERTY(int tileCount READ tileCount WRITE setTileCount NOTIFY tileCountChanged)
    Q_PROPERTY(double pathPostionPrecent READ pathPostionPrecent WRITE setPathPostionPrecent NOTIFY
                   pathPositionPrecentChanged)
    Q_PROPERTY(int pathType READ pathType WRITE setPathType NOTIFY pathTypeChanged)
    Q_PROPERTY(bool useDensity READ useDensity WRITE setUseDensity NOTIFY useDensityChanged)
    Q_PROPERTY(double addAngle READ addAngle WRITE setAddAngle NOTIFY addAngleChanged)
    Q_PROPERTY(bool usePathAngle READ usePathAngle WRITE setUsePathAngle NOTIFY usePathAngleChanged)
    Q_PROPERTY(int deltaAngle READ deltaAngle WRITE setDeltaAngle NOTIFY deltaAngleChanged)
    Q_PROPERTY(int deltaScale READ deltaScale WRITE setDeltaScale NOTIFY deltaScaleChanged)
    Q_PROPERTY(int deltaLum READ deltaLum WRITE setDeltaLum NOTIFY deltaLumChanged)
    Q_PROPERTY(int deltaAlpha READ deltaAlpha WRITE setDeltaAlpha NOTIFY deltaAlphaChanged)
    Q_PROPERTY(int easing READ easing WRITE setEasing NOTIFY easingChanged)

public:
    enum PathType { InValid = -1, Curve = 0, Arc = 1 };
    Q_ENUM(PathType)

    // One corner of a tile: its position and its texture coordinate with the shading.
    struct Vertex
    {
        double x;
        double y;
        double u;
        double v;
    };

    explicit ZPathTileEffectContent(QQuickItem *parent = nullptr);
    ~ZPathTileEffectContent() override;

    // The most tiles drawn: their corners still take 16-bit indices.
    static constexpr int maxTileCount() { return 16384; }

    QQuickItem *source() const { return m_source.data(); }
    // Drops the previous source's size connections and follows the new one's size.
    void setSource(QQuickItem *source);
    QRectF boundingBox() const { return m_boundingBox; }
    QVariantList controlPoints() const;
    // Entries that are not points become (0, 0); a list equal within 1e-12 changes nothing.
    void setControlPoints(const QVariantList &points);
    int tileCount() const { return m_tileCount; }
    void setTileCount(int count);
    double pathPostionPrecent() const { return m_pathPostionPrecent; }
    void setPathPostionPrecent(double percent);
    int pathType() const { return m_pathType; }
    void setPathType(int type);
    bool useDensity() const { return m_useDensity; }
    void setUseDensity(bool use);
    double addAngle() const { return m_addAngle; }
    void setAddAngle(double angle);
    bool usePathAngle() const { return m_usePathAngle; }
    void setUsePathAngle(bool use);
    int deltaAngle() const { return m_deltaAngle; }
    void setDeltaAngle(int angle);
    int deltaScale() const { return m_deltaScale; }
    void setDeltaScale(int scale);
    int deltaLum() const { return m_deltaLum; }
    void setDeltaLum(int lum);
    int deltaAlpha() const { return m_deltaAlpha; }
    void setDeltaAlpha(int alpha);
    int easing() const { return int(m_easing.type()); }
    void setEasing(int type);

    // The buffers of the last successful polish: 4 vertices and 6 indices per tile.
    const std::vector<Vertex> &vertices() const { return m_vertices; }
    const std::vector<quint16> &indices() const { return m_indices; }

signals:
    void sourceChanged();
    void boundingBoxChanged();
    void controlPointsChanged();
    void tileCountChanged();
    void pathPositionPrecentChanged();
    void pathTypeChanged();
    void useDensityChanged();
    void addAngleChanged();
    void usePathAngleChanged();
    void deltaAngleChanged();
    void deltaScaleChanged();
    void deltaLumChanged();
    void deltaAlphaChanged();
    void easingChanged();

public slots:
    void onSourceSizeChanged();

protected:
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    void changed();
    void placeTile(int index, double t);

    QPointer<QQuickItem> m_source;
    QList<QMetaObject::Connection> m_sourceConnections;
    // Set when the source is destroyed: its texture goes with it, so the node must go too.
    bool m_dropNode = false;
    QRectF m_boundingBox;
    QList<QPointF> m_controlPoints;
    int m_tileCount = 5;
    double m_pathPostionPrecent = 0.5;
    int m_pathType = InValid;
    bool m_useDensity = false;
    double m_addAngle = 0.0;
    bool m_usePathAngle = false;
    int m_deltaAngle = 0;
    int m_deltaScale = 0;
    int m_deltaLum = 0;
    int m_deltaAlpha = 100;
    QEasingCurve m_easing;

    std::vector<Vertex> m_vertices;
    std::vector<quint16> m_indices;

    // Inputs of the tile placement while a polish runs.
    QPainterPath m_path;
    double m_pathLength = 0.0;
    double m_halfWidth = 0.0;
    double m_halfHeight = 0.0;
    double m_minX = 0.0;
    double m_minY = 0.0;
    double m_maxX = 0.0;
    double m_maxY = 0.0;
};
