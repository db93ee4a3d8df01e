/*
 * Places canvases on the page's stage and switches the page view's tool between a canvas editor
 * and the selector. Canvas and editor share one template GUID, and an editor gets its target and
 * mode before it becomes the current tool.
 */
#include "ZCanvasPageFixture.h"

#include "ZPageViewFixture.h"

#include "canvas/ZCanvas.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QImage>
#include <QString>

namespace {
const QString kCanvasGuid = QStringLiteral("55D7F63D-F30F-43F1-B1E4-F5D293991CC2");
} // namespace

ZCanvas *ZCanvasPageFixture::addCanvas(const QPointF &position, const QImage &image, qreal z) const
{
    auto *canvas = new ZCanvas();
    canvas->setGuidTemplate(kCanvasGuid);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(canvas, true);
    symbol->setPosition(position);
    symbol->setZ(z);
    m_page.stage()->appendSymbol(symbol);
    canvas->setImage(image);
    return canvas;
}

void ZCanvasPageFixture::install(ZCanvasEditor &editor, ZCanvas *canvas, int mode) const
{
    editor.setGuidTemplate(kCanvasGuid);
    editor.setTarget(canvas);
    editor.setMode(mode);
    m_page.explorer()->setCurrentTool(&editor);
}

void ZCanvasPageFixture::removeEditor(std::unique_ptr<ZCanvasEditor> &editor) const
{
    // The selector takes over first, so the explorer is not left with a destroyed editor as its
    // current tool.
    m_page.explorer()->setCurrentTool(&selector());
    editor.reset();
}
