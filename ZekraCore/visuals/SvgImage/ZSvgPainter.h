#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QAtomicInt>
#include <QList>
#include <QMetaObject>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QUrl>

#include <functional>

class QSvgRenderer;
class ZSymbol;

// The painted child of the SVG image and the SVG background (transform origin top left, z -1,
// antialiased, 1 x 1 at first). It covers only the part of its owner's picture the page view
// shows, rendered at the view's magnification.
class ZEKRACORE_EXPORT ZSvgPainter : public QQuickPaintedItem
{
public:
    // pictureRect gives the owner's picture rectangle in owner coordinates; renderer draws it.
    ZSvgPainter(QQuickItem *owner, QSvgRenderer *renderer, std::function<QRectF()> pictureRect);
    ~ZSvgPainter() override;

    // Runs on Qt Quick's render thread while the GUI thread waits: renders the owner's
    // picture into renderRect.
    void paint(QPainter *painter) override;

    // Where the whole picture is drawn, in the painter's drawing coordinates.
    QRectF renderRect() const { return m_renderRect; }
    // The magnification the painter was last fitted to.
    double renderScale() const { return m_renderScale; }
    // True: the painter covers only what the page view shows, at its magnification;
    // false: the whole picture at the last magnification.
    bool followView() const { return m_followView; }
    void setFollowView(bool follow) { m_followView = follow; }
    // Fits the painter to the picture rectangle (see fitPainterToView); true when it has
    // to be painted anew.
    bool updateGeometry();
    // How many times the painter has painted.
    int paintCount() const { return m_paintCount.loadAcquire(); }
    // Calls refit whenever symbol turns, moves or changes page, in place of the symbol followed
    // before; a null symbol only stops following. refit runs in the owner's thread and ends
    // with it; an owner stops following at the start of its destruction, as refit calls it.
    void followSymbol(ZSymbol *symbol, const std::function<void()> &refit);
    // Connects the owner's refreshes: updateView when the page view moves, and
    // forceUpdateView when the renderer asks for a repaint (both end with the owner).
    void connectRefreshes(const std::function<void()> &updateView,
                          const std::function<void()> &forceUpdateView);
    // Loads source into the renderer (a missing or broken file leaves it empty) unless it is
    // current or no local file; true when it was loaded and the owner takes it as its source.
    bool loadSource(const QUrl &current, const QUrl &source);

private:
    QQuickItem *m_owner;
    QSvgRenderer *m_renderer;
    std::function<QRectF()> m_pictureRect;
    QRectF m_renderRect;
    double m_renderScale = 1.0;
    bool m_followView = true;
    QAtomicInt m_paintCount;
    QList<QMetaObject::Connection> m_symbolConnections;
};

// What the SVG image and the SVG background hold alike: the file they show, the renderer that
// reads it and the painted child that draws it. The second base of both items, after their
// item class.
class ZEKRACORE_EXPORT ZSvgPicture
{
public:
    // The painted child; see ZSvgPainter.
    using Painter = ZSvgPainter;

    QUrl source() const { return m_source; }
    Painter *painter() const { return m_painter; }
    QSvgRenderer *renderer() const { return m_renderer; }

protected:
    ZSvgPicture() = default;
    // The owner stops being followed before its item part goes.
    ~ZSvgPicture();
    ZSvgPicture(const ZSvgPicture &) = delete;
    ZSvgPicture &operator=(const ZSvgPicture &) = delete;

    // Gives owner contents and creates the renderer and the painter as its children;
    // pictureRect gives the picture rectangle in owner coordinates.
    void createPicture(QQuickItem *owner, std::function<QRectF()> pictureRect);
    // Loads source as ZSvgPainter::loadSource does and keeps it as the source; false when
    // nothing changed.
    bool takeSource(const QUrl &source);
    // The render switch of page grabs: true while the painter follows the view.
    bool followsView() const { return m_painter && m_painter->followView(); }

    QUrl m_source;
    Painter *m_painter = nullptr;
    QSvgRenderer *m_renderer = nullptr;
    bool m_forceRepaint = true;
};
