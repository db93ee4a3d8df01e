#include "visuals/SvgImage/ZSvgBackground.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "visuals/ZPageViewHost.h"

#include <QSvgRenderer>

ZSvgBackground::ZSvgBackground(QQuickItem *parent) : ZBackground(parent)
{
    setFlag(QQuickItem::ItemHasContents, true);
    m_renderer = new QSvgRenderer(this);
    m_painter = new ZSvgPainter(this, m_renderer, [this] { return pictureRect(); });

    connect(this, &ZBackground::enter, this, &ZSvgBackground::onEnter);
    connect(this, &ZBackground::leave, this, &ZSvgBackground::onLeave);
    m_painter->connectRefreshes([this] { forceUpdateView(); });
}

ZSvgBackground::~ZSvgBackground()
{
    m_painter->followSymbol(nullptr, {});
}

void ZSvgBackground::setSource(const QUrl &source)
{
    if (!m_painter->loadSource(m_source, source))
        return;
    m_source = source;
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
    m_forceRepaint = true;
    refreshView();
    m_forceRepaint = false;
    m_painter->setFollowView(true);
}

bool ZSvgBackground::isFullRender() const
{
    return m_painter && m_painter->followView();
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
    if (host && host->showsItem(this) && m_painter->updateGeometry())
        m_painter->update();
}

void ZSvgBackground::updateView()
{
    m_forceRepaint = false;
    refreshView();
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
    m_painter->followSymbol(symbol, [this] { updateView(); });
    emit bbxChanged();
}

void ZSvgBackground::onLeave()
{
    m_painter->followSymbol(nullptr, {});
}
