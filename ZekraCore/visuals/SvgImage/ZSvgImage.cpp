/*
 * Shows an SVG picture as a symbol's visual, drawn by a painter child fitted to the visible part
 * of the picture. pictureRect, the renderer's view box moved by the offset, is the basis of the
 * painter's area, the bounding box and the editor rectangle, so a new source or offset refreshes
 * the painter and announces the box and rectangle. Ordinary refreshes pass through refreshView and
 * need a page view that shows the item; the steps for page grabs address the painter directly.
 */
#include "visuals/SvgImage/ZSvgImage.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolFrame.h"
#include "visuals/ZPageViewHost.h"

#include <QSvgRenderer>

#include <cmath>

namespace {

bool withinTolerance(double a, double b)
{
    // An absolute limit, the same for coordinates of any size: a shift of 1e-13 is ignored, one of
    // 1e-6 is taken.
    return std::abs(a - b) <= 1e-12;
}

} // namespace

ZSvgImage::ZSvgImage(ZSymbol *symbol) : ZSymbolVisual(symbol)
{
    createPicture(this, [this] { return pictureRect(); });

    connect(this, &ZAbstractSymbolElement::symbolParentChanged, this,
            &ZSvgImage::onSymbolParentChanged);
    m_painter->connectRefreshes([this] { updateView(); }, [this] { forceUpdateView(); });
    connect(this, &ZSymbolVisual::resetEditorRect, this, &ZSvgImage::onResetEditorRect);

    // A symbol given here was taken before the connection above existed.
    if (symbolParent())
        onSymbolParentChanged();
}

ZSvgImage::~ZSvgImage() = default;

void ZSvgImage::setSource(const QUrl &source)
{
    if (!takeSource(source))
        return;
    refreshView();
    emit dataChanged();
    // The picture's rectangle is the box and the editor rectangle.
    bbxOnSelfUpdated();
    emit editorRectChanged();
}

void ZSvgImage::setOffset(const QPointF &offset)
{
    if (withinTolerance(offset.x(), m_offset.x()) && withinTolerance(offset.y(), m_offset.y()))
        return;
    // Stored before the refresh because the painter's area comes from pictureRect, which reads it.
    m_offset = offset;
    refreshView();
    emit dataChanged();
    bbxOnSelfUpdated();
    emit editorRectChanged();
}

QSizeF ZSvgImage::sourceSize() const
{
    return QSizeF(m_renderer->defaultSize());
}

bool ZSvgImage::canvasVisible() const
{
    return m_painter && m_painter->isVisible();
}

void ZSvgImage::setCanvasVisible(bool visible)
{
    if (m_painter)
        m_painter->setVisible(visible);
    emit canvasVisibleChanged();
}

QRectF ZSvgImage::pictureRect() const
{
    return m_renderer->viewBoxF().translated(m_offset);
}

QRectF ZSvgImage::bbxOnSelf() const
{
    QRectF box = pictureRect();
    const QQuickItem *parent = parentItem();
    if (const auto *frame = qobject_cast<const ZSymbolFrame *>(parent)) {
        // Whole units only: a margin of 2.7 counts as 2 and grows a 100 by 50 picture to 104 by
        // 54, with its corner moved by -2 in both directions.
        const int margins = int(frame->margins());
        box.adjust(-margins, -margins, margins, margins);
    }
    return box;
}

QRectF ZSvgImage::editorRect() const
{
    return pictureRect();
}

void ZSvgImage::beforeGrabImage()
{
    if (m_painter) {
        // With following off, the geometry update covers the whole picture. It bypasses
        // refreshView and its visibility check, so a picture outside the view is prepared as well,
        // and it has to come before the base call, which announces the grab.
        m_painter->setFollowView(false);
        if (m_painter->updateGeometry())
            m_painter->update();
    }
    ZSymbolVisual::beforeGrabImage();
    // The grab renders what the painter holds now; the next refresh fits it to the view
    // again, so later zooms do not render the whole picture at the grab's magnification.
    if (m_painter)
        m_painter->setFollowView(true);
}

bool ZSvgImage::isFullRender() const
{
    return followsView();
}

void ZSvgImage::beginFullRender()
{
    if (!m_painter)
        return;
    // Following has to be on before the refresh, or the painter would be fitted to the whole
    // picture again.
    m_painter->setFollowView(true);
    updateView();
}

void ZSvgImage::endFullRender()
{
    if (!m_painter)
        return;
    m_painter->setFollowView(false);
    if (m_painter->updateGeometry())
        m_painter->update();
}

void ZSvgImage::refreshView()
{
    if (!m_painter)
        return;
    ZPageViewHost *host = ZPageViewHost::installed();
    if (!host || !host->showsItem(this))
        return;
    // Evaluated on its own line so that the geometry is brought up to date even when a repaint is
    // forced; joined into the condition behind the flag, it could be skipped.
    const bool changed = m_painter->updateGeometry();
    if (changed || m_forceRepaint)
        m_painter->update();
}

void ZSvgImage::updateView()
{
    // Lowered for this one refresh and raised again afterwards, because forceUpdateView, setSource
    // and setOffset call refreshView with the flag as they find it and count on a repaint.
    m_forceRepaint = false;
    refreshView();
    m_forceRepaint = true;
}

void ZSvgImage::forceUpdateView()
{
    refreshView();
}

void ZSvgImage::onResetEditorRect(QRectF, bool) { }

void ZSvgImage::onSymbolParentChanged()
{
    ZSymbol *symbol = symbolParent();
    if (!symbol)
        return;
    // From here on changes of the symbol refit the painter, repainting only when its geometry
    // comes out different.
    m_painter->followSymbol(symbol, [this] { updateView(); });
    emit bbxChanged();
    // A symbol placed on a shown page where it already stands moves no more: fit now.
    updateView();
}

ZDefaultNames::Kind ZSvgImage::symbolKind() const
{
    return ZDefaultNames::Kind::VectorGraphic;
}
