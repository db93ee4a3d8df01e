#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

class QImage;
class QOpenGLContext;
class QSGTexture;

// Small pictures of the render thread's OpenGL context, kept together in shared pages of
// 256 x 256 texels.
//
// Qt Quick's renderer draws the nodes of one texture in one call and compares every node that
// has a texture of its own with every later node each time it rebuilds its batches, which with
// thousands of painted items is most of every frame. Nodes whose pictures share a page merge.
//
// A page is filled in the order pictures arrive and never reuses a gap, so pictures made one
// after another (the painters of a page, repainted in their stacking order) sit in one page
// and their nodes follow each other in the render list; a page whose pictures are all gone is
// kept for reuse (a few) or freed. Every picture has a one-texel border of copied edge texels,
// so linear sampling at its edges equals that of a clamped texture of its own. Pages stay as
// small as the pictures' own textures were so that the software rasteriser samples them with
// the same precision.
//
// Render thread only, with the context current.
class ZEKRACORE_EXPORT ZTextureAtlas : public QObject
{
public:
    static constexpr int kPageSize = 256;

    // The atlas of the current OpenGL context, made on first use; nullptr without one.
    static ZTextureAtlas *forCurrentContext();

    // A texture of the picture in a page, or nullptr when the picture (with its border) is
    // larger than a page. The picture is uploaded when the texture is first bound.
    QSGTexture *create(const QImage &image);

    // For tests: pages in use and pages kept for reuse.
    int pagesInUse() const;
    int freePages() const;

    class Page;

private:
    friend class ZAtlasTexture;
    explicit ZTextureAtlas(QOpenGLContext *context);
    ~ZTextureAtlas() override;

    void pageEmptied(Page *page);
    void contextGone();

    QOpenGLContext *m_context;
    Page *m_current = nullptr;
    QList<Page *> m_pages; // all pages, the current one included
    QList<Page *> m_freePages; // empty pages kept for reuse (also in m_pages)
    bool m_contextAlive = true;
};
