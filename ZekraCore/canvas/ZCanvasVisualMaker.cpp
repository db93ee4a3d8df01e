/*
 * Makes a canvas visual from either a size or the URL of a local picture file. The variant's type
 * picks the route, both routes settle the pixel size, and the library's template is then
 * instantiated in a box of that size. A picture is decoded first and written to a new canvas file
 * only once the canvas exists. A failure at any step returns null, and pictures over the limits or
 * a failed save are also reported through the open document.
 */
#include "canvas/ZCanvasVisualMaker.h"

#include "canvas/ZCanvas.h"
#include "document/ZDocument.h"
#include "document/ZKnownTemplates.h"
#include "document/ZTemplateSource.h"
#include "runtime/Globals.h"

#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QRectF>
#include <QSize>
#include <QUrl>
#include <QVariant>

#include <memory>

ZCanvasVisualMaker &ZCanvasVisualMaker::instance()
{
    static ZCanvasVisualMaker maker;
    return maker;
}

ZSymbolVisual *ZCanvasVisualMaker::createCanvasVisual(const QVariant &value, QSize &size)
{
    auto warn = [](const QString &text) {
        qWarning().noquote() << text;
        if (g_document)
            emit g_document->warningMessage(text);
    };
    auto refuse = [&warn](const QSize &size) {
        warn(QStringLiteral("图片太大，无法做成画布：%1 × %2 像素（画布每边最多 %3 像素，"
                            "总共最多 %4 像素）")
                 .arg(size.width())
                 .arg(size.height())
                 .arg(ZCanvas::MaxSide)
                 .arg(ZCanvas::MaxPixels));
    };

    QImage picture;
    if (value.type() == QVariant::Size) {
        // The caller's size is written before it is checked, so it changes even when null is
        // returned. A size over the limits is refused without a message.
        size = value.toSize();
        if (size.isEmpty() || !ZCanvas::fitsRasterLimits(size))
            return nullptr;
    } else if (value.canConvert<QUrl>()) {
        const QUrl url = value.toUrl();
        if (!url.isLocalFile())
            return nullptr;
        QImageReader reader(url.toLocalFile());
        // The header tells a picture over the limits before anything is decoded.
        const QSize announced = reader.size();
        if (announced.isValid() && !ZCanvas::fitsRasterLimits(announced)) {
            refuse(announced);
            return nullptr;
        }
        picture = reader.read();
        if (picture.isNull())
            return nullptr;
        // Checked again after decoding, because a format may announce no size in its header, and
        // the first check is then skipped.
        if (!ZCanvas::fitsRasterLimits(picture.size())) {
            refuse(picture.size());
            return nullptr;
        }
        size = picture.size();
    } else {
        return nullptr;
    }

    const QRectF box(0, 0, size.width(), size.height());
    ZTemplateSource *library = ZTemplateSource::installed();
    ZGrabObject *made =
        library ? library->createVisualByGuid(ZKnownTemplates::CanvasVisual, box) : nullptr;
    // From here the canvas is freed by each early return. If the cast gives null, the pointer
    // holds nothing and the created object has to be deleted by hand.
    std::unique_ptr<ZCanvas> canvas(qobject_cast<ZCanvas *>(made));
    if (!canvas) {
        delete made;
        qWarning() << "the library has no canvas template" << ZKnownTemplates::CanvasVisual;
        return nullptr;
    }
    if (!picture.isNull()) {
        // The canvas owns a copy: painting never touches the user's picture.
        const QUrl file =
            saveCanvasImage(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        if (file.isEmpty()) {
            warn(QStringLiteral("无法在临时文件夹中保存画布图像"));
            return nullptr;
        }
        canvas->setImageUrl(file);
    }
    canvas->setBbxOnSelf(box);
    // Ownership passes to the caller.
    return canvas.release();
}
