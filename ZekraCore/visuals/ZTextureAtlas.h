#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <functional>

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
// Pictures too large for a page get textures of their own, shared by every picture with the
// same texels (createShared): a page of many copies of one large shape shown together keeps
// one texture of it, not one per copy, and draws the same pixels.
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

    // A texture of the picture that shares one texture with every other such texture of a
    // picture of the same size and texels, while any of them lives. makeTexture makes that
    // texture for the first of them (from the picture it is given). nullptr for a null picture,
    // or when makeTexture gives none.
    QSGTexture *createShared(const QImage &image,
                             const std::function<QSGTexture *(const QImage &)> &makeTexture);

    // For tests: pages in use and pages kept for reuse; the pictures shared textures hold.
    int pagesInUse() const;
    int freePages() const;
    int sharedPictures() const;

    class Page;
    struct SharedPicture;

private:
    friend class ZAtlasTexture;
    friend class ZSharedTexture;
    explicit ZTextureAtlas(QOpenGLContext *context);
    ~ZTextureAtlas() override;

    void pageEmptied(Page *page);
    void sharedReleased(SharedPicture *picture);
    void contextGone();
    // Deletes the atlas once its context is gone and nothing refers to it any more.
    void deleteWhenOrphaned();

    QOpenGLContext *m_context;
    QHash<int, Page *> m_current; // the page each group fills
    QList<Page *> m_pages; // all pages, the groups' current ones included
    QList<Page *> m_freePages; // empty pages kept for reuse (also in m_pages)
    // The shared pictures by their key: size and a digest of the texels.
    QHash<QByteArray, SharedPicture *> m_shared;
    bool m_contextAlive = true;
};
