#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QHash>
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
// A page is filled in the order pictures arrive and never reuses a gap. Each group of pictures
// fills pages of its own: the renderer sorts nodes into batches in stacking order, and a page
// whose nodes are scattered through that order among other pages' nodes costs it a search of
// everything in between for each of them. Painters made one after another mostly follow each
// other in the stacking order, so they share a group, and their pictures stay together in the
// pages however their repaints are ordered (a view that re-renders nearest its centre first).
// A page whose pictures are all gone is kept for reuse (a few) or freed. Every picture has a
// one-texel border of copied edge texels, so linear sampling at its edges equals that of a
// clamped texture of its own. Pages stay as small as the pictures' own textures were so that
// the software rasteriser samples them with about the same precision.
//
// Render thread only, with the context current.
class ZEKRACORE_EXPORT ZTextureAtlas : public QObject
{
public:
    static constexpr int kPageSize = 256;

    // The atlas of the current OpenGL context, made on first use; nullptr without one.
    static ZTextureAtlas *forCurrentContext();

    // A texture of the picture in a page, or nullptr when the picture (with its border) is
    // larger than a page. The picture is uploaded when the texture is first bound. Pictures of
    // one group, a number from 0 up, fill pages of their own (see the class comment).
    QSGTexture *create(const QImage &image, int group = 0);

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
    QHash<int, Page *> m_current; // the page each group fills
    QList<Page *> m_pages; // all pages, the groups' current ones included
    QList<Page *> m_freePages; // empty pages kept for reuse (also in m_pages)
    bool m_contextAlive = true;
};
