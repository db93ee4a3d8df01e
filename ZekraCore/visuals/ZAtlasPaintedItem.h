#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickPaintedItem>

// A painted item whose picture goes into the window's shared texture atlas when it is small
// enough, instead of a texture of its own; a larger picture shares one texture with the other
// painters' pictures of the same texels (ZTextureAtlas::createShared), so that many copies of
// one large shape shown together hold one picture, not one each.
//
// Qt Quick's renderer merges the nodes of one texture into one draw call, and compares every
// node that has a texture of its own with every later node under the same batch root each time
// it rebuilds its batches; with thousands of painted items on a page that comparison dominates
// every frame. Items that share the atlas merge and keep that work linear.
//
// The picture is painted exactly as QQuickPaintedItem paints into an image (same texture
// size from the contents bounding rectangle and contents scale, transparent fill, the same
// render hints, linear filtering when smooth), and drawn over the same rectangle; the atlas
// keeps a one-pixel border of copied edge pixels, so sampling at the edges equals a clamped
// texture of its own. Every updatePaintNode paints anew, as QQuickPaintedItem does. Only the
// image render target, an explicit texture size of zero and a transparent fill are supported:
// that is what the page's painters use.
//
// A picture with a fully opaque inside of at least 32 texels a side (a filled rectangle,
// much of a filled ellipse) draws that inside without blending and the edges around it
// blended. The pixels are the same (an opaque texel blended over anything is itself), but Qt
// Quick's renderer then draws the inside front to back with the depth test before everything
// that blends, so the software rasteriser skips what the inside covers: on a page of many
// large overlapping shapes each frame would otherwise blend every shape in view over the
// ones below.
class ZEKRACORE_EXPORT ZAtlasPaintedItem : public QQuickPaintedItem
{
public:
    explicit ZAtlasPaintedItem(QQuickItem *parent = nullptr);

    // Only a layer makes this item a texture provider: its picture may sit in a shared atlas.
    bool isTextureProvider() const override;
    QSGTextureProvider *textureProvider() const override;

    // Tests switch the opaque insides off (and on again) to compare the pictures drawn; items
    // follow at their next repaint.
    static bool drawsOpaqueInsides();
    static void setDrawsOpaqueInsides(bool on);

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    // The atlas group of the item's pictures: items made one after another share one.
    int m_atlasGroup;
};
