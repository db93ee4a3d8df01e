/*
 * Draws an SVG picture through a child item that is fitted to the part of its owner in view.
 * updateGeometry works out where the whole picture lies in the painter's own coordinates, and
 * paint later hands that rectangle to the renderer. The callbacks given to followSymbol and
 * connectRefreshes tell the owner when to fit again. In ZSvgPicture, createPicture must run before
 * takeSource, which uses the painter without a null check.
 */
#include "visuals/SvgImage/ZSvgPainter.h"

#include "document/ZSymbol.h"
#include "visuals/ZPageViewHost.h"
#include "visuals/ZViewWindow.h"

#include <QPainter>
#include <QSvgRenderer>

#include <utility>

ZSvgPainter::ZSvgPainter(QQuickItem *owner, QSvgRenderer *renderer,
                         std::function<QRectF()> pictureRect)
    : QQuickPaintedItem(owner), m_owner(owner), m_renderer(renderer),
      m_pictureRect(std::move(pictureRect))
{
    setAntialiasing(true);
    setZ(-1);
    setTransformOrigin(QQuickItem::TopLeft);
    setContentsSize(QSize(1, 1));
    setSize(QSizeF(1, 1));
}

ZSvgPainter::~ZSvgPainter()
{
    // The symbol connections have the owner as their context, so Qt would not drop them when the
    // painter goes.
    followSymbol(nullptr, {});
}

void ZSvgPainter::paint(QPainter *painter)
{
    // Pairs with the acquiring load in paintCount, which may run on another thread.
    m_paintCount.fetchAndAddRelease(1);
    painter->save();
    m_renderer->render(painter, m_renderRect);
    painter->restore();
}

bool ZSvgPainter::updateGeometry()
{
    const QRectF picture = m_pictureRect();
    ZPageViewHost *host = ZPageViewHost::installed();
    const bool follow = m_followView && host && host->showsItem(m_owner);
    // With a null view the whole picture is fitted, not a visible part.
    const QQuickItem *view = follow ? host->existingView() : nullptr;
    QRectF window;
    const bool changed =
        fitPainterToView(this, m_owner, picture, view, m_renderScale, &m_renderScale, &window);
    // Shifts the picture by the window's origin: a picture at x 10 with a window at x 30 is drawn
    // from x -20, at its full width.
    if (changed)
        m_renderRect = QRectF(picture.x() - window.x(), picture.y() - window.y(), picture.width(),
                              picture.height());
    return changed;
}

void ZSvgPainter::followSymbol(ZSymbol *symbol, const std::function<void()> &refit)
{
    // Dropping the old connections first keeps a repeated call from running refit twice per
    // change.
    for (const QMetaObject::Connection &connection : qAsConst(m_symbolConnections))
        disconnect(connection);
    m_symbolConnections.clear();
    if (!symbol)
        return;
    m_symbolConnections << connect(symbol, &ZSymbol::rotationZChanged, m_owner, refit)
                        << connect(symbol, &QQuickItem::xChanged, m_owner, refit)
                        << connect(symbol, &QQuickItem::yChanged, m_owner, refit)
                        << connect(symbol, &ZSymbol::pageChanged, m_owner, refit);
}

void ZSvgPainter::connectRefreshes(const std::function<void()> &updateView,
                                   const std::function<void()> &forceUpdateView)
{
    if (ZPageViewHost *host = ZPageViewHost::installed())
        host->connectViewMoves(host->view(), m_owner, updateView);
    connect(m_renderer, &QSvgRenderer::repaintNeeded, m_owner, forceUpdateView);
}

bool ZSvgPainter::loadSource(const QUrl &current, const QUrl &source)
{
    if (source == current || !source.isLocalFile())
        return false;
    m_renderer->load(source.toLocalFile());
    return true;
}

ZSvgPicture::~ZSvgPicture()
{
    // The painter is null when createPicture has not run.
    if (m_painter)
        m_painter->followSymbol(nullptr, {});
}

void ZSvgPicture::createPicture(QQuickItem *owner, std::function<QRectF()> pictureRect)
{
    owner->setFlag(QQuickItem::ItemHasContents, true);
    m_renderer = new QSvgRenderer(owner);
    m_painter = new ZSvgPainter(owner, m_renderer, std::move(pictureRect));
}

bool ZSvgPicture::takeSource(const QUrl &source)
{
    if (!m_painter->loadSource(m_source, source))
        return false;
    m_source = source;
    return true;
}
