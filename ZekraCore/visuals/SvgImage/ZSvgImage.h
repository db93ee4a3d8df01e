#pragma once

#include "document/ZSymbolVisual.h"
#include "runtime/ZPartialRender.h"
#include "runtime/ZekraCoreExport.h"
#include "visuals/SvgImage/ZSvgPainter.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUrl>

// A symbol visual that shows an SVG file (QML type "ZSvgImage"). The picture is drawn by a
// painted child item, the painter, which covers only the part of the picture the page view
// shows, rendered at the view's magnification: the picture stays sharp at any zoom and a
// large one costs only its visible part. Nothing is rendered again while nothing relevant
// changes. The picture lies at the renderer's view box moved by offset; only local files are
// read. Nothing of its own is saved: the template's attributes hold the file.
class ZEKRACORE_EXPORT ZSvgImage : public ZSymbolVisual, public ZSvgPicture, public ZPartialRender
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY dataChanged)
    Q_PROPERTY(QPointF offset READ offset WRITE setOffset NOTIFY dataChanged)
    Q_PROPERTY(QSizeF sourceSize READ sourceSize NOTIFY dataChanged)
    Q_PROPERTY(
        bool canvasVisible READ canvasVisible WRITE setCanvasVisible NOTIFY canvasVisibleChanged)

public:
    Q_INVOKABLE explicit ZSvgImage(ZSymbol *symbol = nullptr);
    ~ZSvgImage() override;

    // A vector graphic.
    ZDefaultNames::Kind symbolKind() const override;

    // The file shown; it hides the symbol element's source, as the QML property does.
    using ZSvgPicture::source;
    // Nothing for the current URL or one that is no local file. Otherwise the renderer loads
    // the file (a missing or broken file leaves it empty, and the URL is still kept), the view
    // refresh runs, dataChanged is emitted, and the box and the editor rectangle (the picture
    // rectangle) are announced as changed.
    void setSource(const QUrl &source);
    QPointF offset() const { return m_offset; }
    // Nothing for a point within 1e-12 of the current one in both coordinates; otherwise as
    // setSource, after the offset is stored.
    void setOffset(const QPointF &offset);
    // The SVG's natural size; (-1, -1) without a loaded picture.
    QSizeF sourceSize() const;
    bool canvasVisible() const;
    // Shows or hides the painter; emits canvasVisibleChanged on every call.
    void setCanvasVisible(bool visible);

    // The picture rectangle: the renderer's view box moved by offset.
    QRectF pictureRect() const;

    // The picture rectangle, grown by the margins of a frame that is the parent item.
    QRectF bbxOnSelf() const override;
    // The picture rectangle.
    QRectF editorRect() const override;
    // Renders the whole picture for the grab, then follows the view again from the next
    // refresh on (the grab moves nothing after this call); emits grabImageBegin.
    void beforeGrabImage() override;

    // The render switch of page grabs (as a styled shape's): true while the painter follows
    // the view. endFullRender() makes it cover the whole picture until beginFullRender().
    Q_INVOKABLE bool isFullRender() const override;
    Q_INVOKABLE void beginFullRender() override;
    Q_INVOKABLE void endFullRender() override;

signals:
    void dataChanged();
    void canvasVisibleChanged();

public slots:
    void onSymbolParentChanged();
    // A refresh that repaints only when the painter's geometry changed.
    void updateView();
    // A refresh that always repaints.
    void forceUpdateView();
    // Does nothing: the picture keeps its own size.
    void onResetEditorRect(QRectF rect, bool editing);

private:
    void refreshView();

    QPointF m_offset;
};
