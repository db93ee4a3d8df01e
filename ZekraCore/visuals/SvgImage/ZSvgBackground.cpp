/*
 * Shows an SVG picture over the background's box through a painter child that normally renders the
 * part in view. Changes of source, view or symbol end in refreshView, where m_forceRepaint decides
 * between an unconditional repaint and one that depends on visibility and changed geometry. Page
 * grabs switch the painter's view following off to get the whole picture.
 */
#include "visuals/SvgImage/ZSvgBackground.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "visuals/ZPageViewHost.h"

ZSvgBackground::ZSvgBackground(QQuickItem *parent) : ZBackground(parent)
{
    createPicture(this, [this] { return pictureRect(); });

    connect(this, &ZBackground::enter, this, &ZSvgBackground::onEnter);
    connect(this, &ZBackground::leave, this, &ZSvgBackground::onLeave);
    m_painter->connectRefreshes([this] { updateView(); }, [this] { forceUpdateView(); });
}

ZSvgBackground::~ZSvgBackground() = default;

void ZSvgBackground::setSource(const QUrl &source)
{
    if (!takeSource(source))
        return;
    refreshView();
    emit dataChanged();
}

QRectF ZSvgBackground::pictureRect() const
{
    return bbxOnSelf();
}

void ZSvgBackground::beforeGrabImage()
{
    if (!m_painter)
        return;
    m_painter->setFollowView(false);
    // The flag carries the refresh past the visibility check, so a background not on show is
    // rendered too. Following is restored without another refresh, which leaves the whole picture
    // in the painter for the grab.
    m_forceRepaint = true;
    refreshView();
    m_forceRepaint = false;
    m_painter->setFollowView(true);
}

bool ZSvgBackground::isFullRender() const
{
    return followsView();
}

void ZSvgBackground::beginFullRender()
{
    if (!m_painter)
        return;
    m_painter->setFollowView(true);
    updateView();
}

void ZSvgBackground::endFullRender()
{
    if (!m_painter)
        return;
    m_painter->setFollowView(false);
    forceUpdateView();
}

void ZSvgBackground::refreshView()
{
    if (!m_painter)
        return;
    if (m_forceRepaint) {
        m_painter->updateGeometry();
        m_painter->update();
        return;
    }
    ZPageViewHost *host = ZPageViewHost::installed();
    // The order matters: a hidden background does not even update its painter's geometry, and a
    // shown one repaints only if that geometry changed.
    if (host && host->showsItem(this) && m_painter->updateGeometry())
        m_painter->update();
}

void ZSvgBackground::updateView()
{
    m_forceRepaint = false;
    refreshView();
    // Left raised, so a later direct refresh, such as the one in setSource, repaints
    // unconditionally.
    m_forceRepaint = true;
}

void ZSvgBackground::forceUpdateView()
{
    m_forceRepaint = true;
    refreshView();
    m_forceRepaint = false;
}

void ZSvgBackground::onEnter()
{
    ZPage *stage = page();
    if (!stage)
        return;
    ZSymbol *symbol = stage->symbolParent();
    if (!symbol) {
        refreshView();
        return;
    }
    // The symbol holding the page can move the background in the view, so its changes refresh the
    // painter until onLeave stops the following.
    m_painter->followSymbol(symbol, [this] { updateView(); });
    emit bbxChanged();
}

void ZSvgBackground::onLeave()
{
    m_painter->followSymbol(nullptr, {});
}
