// The history's operations on pictures of symbols: a symbol replaced by a picture of it, and
// the traced outline of a symbol added as a path shape. Both render the symbol through the grab
// service into a new file and finish in the grab's callback, on a later turn of the event loop.
#include "canvas/ZCanvasHistoryOps.h"

#include "canvas/ZImageTracing.h"
#include "document/ZDocument.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "editing/Commands/CommonEditCommands/ZAddSymbolCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveSymbolCommand.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZLiveSymbol.h"
#include "editing/ZPathShapeSymbol.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZFinite.h"
#include "runtime/ZTimeNamedFile.h"
#include "runtime/ZekraCore.h"
#include "view/ZSmartTools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QTransform>
#include <QVariantMap>

#include <cmath>

namespace {

const QString kRasterizeText = QStringLiteral("Rasterize symbol");
const QColor kOutlineFill(128, 200, 200, 255);
// The outline's picture covers about this many pixels (512 x 512) whatever the symbol's size.
constexpr double kOutlinePixels = 262144;

// A box that can be rendered and mapped to: finite, with area.
bool hasArea(const QRectF &box)
{
    return zIsFinite(box) && box.width() > 0 && box.height() > 0;
}

bool hasTransparentPixel(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                return true;
        }
    }
    return false;
}

// Gives an opaque picture (a photograph) the alpha of its foreground: its brightness split in
// two by Otsu's threshold, with the class of most of the top row as the transparent
// background. A picture of one brightness (a plain filled box) has nothing to split and stays
// opaque as a whole. False when the threshold fails.
bool maskByBrightness(QImage &image)
{
    const QByteArray foreground = foregroundByThreshold(image);
    if (foreground.isEmpty())
        return false;
    const int set = int(foreground.count(char(1)));
    if (set == 0 || set == foreground.size())
        return true;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const char *mask = foreground.constData() + qsizetype(y) * width;
        for (int x = 0; x < width; ++x)
            line[x] = (line[x] & 0x00ffffffu) | (mask[x] ? 0xff000000u : 0u);
    }
    return true;
}

} // namespace

// --- Requests -----------------------------------------------------------------------------------

ZCanvasHistoryOps::ZCanvasHistoryOps(ZHistory &history) : m_history(history) { }

ZCanvasHistoryOps::~ZCanvasHistoryOps() = default;

bool ZCanvasHistoryOps::startSymbolGrab(const GrabRequest &request, double size,
                                        void (ZCanvasHistoryOps::*onDone)(const GrabRequest &,
                                                                          bool))
{
    const QPointer<ZCanvasHistoryOps> self(this);
    const bool started = request.symbol->grabImage(
        QUrl::fromLocalFile(request.file), size,
        [self, request, onDone](void *object, QVariant &) {
            if (self)
                (self.data()->*onDone)(request, object != nullptr);
            else
                QFile::remove(request.file);
        },
        QVariant(), true);
    if (!started)
        QFile::remove(request.file);
    return started;
}

bool ZCanvasHistoryOps::rasterizeSymbol(ZSymbol *symbol)
{
    // A symbol on no page of the document would be handed over to the grab service, which
    // deletes parentless items after their render.
    if (!symbol || !isOnOpenDocument(symbol)) {
        qCWarning(lcZekraHistory) << "rasterizeSymbol: the symbol is on no page of the document";
        return false;
    }
    const QRectF box = symbol->bbx();
    if (!hasArea(box)) {
        qCWarning(lcZekraHistory) << "rasterizeSymbol: the symbol's box has no area" << box;
        return false;
    }
    GrabRequest request;
    request.symbol = symbol;
    request.file = claimTimeNamedFile(renderFolder(), QStringLiteral("png"));
    if (request.file.isEmpty()) {
        qCWarning(lcZekraHistory) << "rasterizeSymbol: no file in" << renderFolder();
        return false;
    }
    // One pixel per unit: the longer side of the picture is the longer side of the box.
    if (startSymbolGrab(request, qMax(box.width(), box.height()),
                        &ZCanvasHistoryOps::onRasterizeGrabbed))
        return true;
    qCWarning(lcZekraHistory) << "rasterizeSymbol: the render did not start";
    return false;
}

bool ZCanvasHistoryOps::createShapeBySymbol(ZSymbol *symbol, bool completeSelected)
{
    if (!symbol || !isOnOpenDocument(symbol)) {
        qCWarning(lcZekraHistory)
            << "createShapeBySymbol: the symbol is on no page of the document";
        return false;
    }
    const QRectF box = symbol->bbxOnSymbol();
    if (!hasArea(box)) {
        qCWarning(lcZekraHistory) << "createShapeBySymbol: the symbol's box has no area" << box;
        return false;
    }
    GrabRequest request;
    request.symbol = symbol;
    request.select = completeSelected;
    request.file = claimTimeNamedFile(renderFolder(), QStringLiteral("png"));
    if (request.file.isEmpty()) {
        qCWarning(lcZekraHistory) << "createShapeBySymbol: no file in" << renderFolder();
        return false;
    }
    const double size =
        qMax(box.width(), box.height()) * std::sqrt(kOutlinePixels / (box.width() * box.height()));
    if (startSymbolGrab(request, size, &ZCanvasHistoryOps::onShapeBySymbolGrabbed))
        return true;
    qCWarning(lcZekraHistory) << "createShapeBySymbol: the render did not start";
    return false;
}

// --- Callbacks ----------------------------------------------------------------------------------

void ZCanvasHistoryOps::onRasterizeGrabbed(const GrabRequest &request, bool rendered)
{
    ZSymbol *source = request.symbol;
    ZPage *page = rendered && source && isOnOpenDocument(source) ? source->page() : nullptr;
    const QRectF box = page ? source->bbx() : QRectF();
    if (!page || !hasArea(box)) {
        QFile::remove(request.file);
        return;
    }
    const QVariantMap args { { QStringLiteral("url"), QUrl::fromLocalFile(request.file) },
                             { QStringLiteral("openDocument"), false },
                             { QStringLiteral("canScale"), false } };
    QObject *made = resource().createVisualByGuid(ZKnownTemplates::ImageVisual, args);
    auto *visual = qobject_cast<ZSymbolVisual *>(made);
    if (!visual) {
        delete made;
        QFile::remove(request.file);
        return;
    }
    ZSymbol *picture = ZSymbol::createSymbol();
    QQmlEngine::setObjectOwnership(picture, QQmlEngine::CppOwnership);
    picture->setVisual(visual, true);
    picture->setName(source->name());

    designer().unselectAll();
    m_history.beginMacro(kRasterizeText);
    // The symbol is taken off directly: removeSymbol would take a group along with its only
    // symbol, and the picture replaces that symbol inside the group.
    designer().resetTool(source, nullptr);
    m_history.addCommand(new ZRemoveSymbolCommand(page, source));
    m_history.addCommand(new ZAddSymbolCommand(page, picture));
    // At position (0, 0) the editor rectangle is the box on the page.
    m_history.modifySymbolEditorRect(picture, box, -1);
    m_history.endMacro();
    if (picture->page() == designer().designPage())
        designer().select(picture, false);
}

void ZCanvasHistoryOps::onShapeBySymbolGrabbed(const GrabRequest &request, bool rendered)
{
    // The picture of an outline that was added stays in the temporary folder, as rasterized
    // pictures do; any other goes.
    bool added = false;
    const auto removeUnused = qScopeGuard([&request, &added]() {
        if (!added)
            QFile::remove(request.file);
    });
    if (!rendered)
        return;
    QImage image(request.file);
    ZSymbol *source = request.symbol;
    ZPage *page = source && isOnOpenDocument(source) ? source->page() : nullptr;
    const QRectF box = page ? source->bbxOnSymbol() : QRectF();
    if (image.isNull() || !page || !hasArea(box))
        return;

    image = image.convertToFormat(QImage::Format_ARGB32);
    if (!hasTransparentPixel(image) && !maskByBrightness(image))
        return;
    QPainterPath outline = traceImageToPath(image, 0);
    if (outline.isEmpty())
        return;
    // From picture pixels into the symbol's box on its page.
    outline = QTransform(box.width() / image.width(), 0, 0, box.height() / image.height(), box.x(),
                         box.y())
                  .map(outline);

    ZSymbol *symbol = makePathShapeSymbol(outline, kOutlineFill);
    if (!symbol)
        return;
    m_history.addCommand(new ZAddSymbolCommand(page, symbol));
    added = true;
    if (request.select) {
        selector().setIsUsing(true);
        designer().select(symbol, true);
    }
}
