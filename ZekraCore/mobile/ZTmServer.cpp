/*
 * Carries out the linked mobile's commands on the open document and sends back the document's
 * name, share images and favourites. onRecieve picks a handler by command name. Handlers that take
 * a picture go through receivePicture, which decodes it into a temporary file, and those that edit
 * the page do so through g_history. Documents and pictures meant to replace the open document meet
 * in requestOpen. A share image is answered later, from a grab callback matched by serial number.
 * The handlers use the core's globals without testing them, relying on the check at the entry
 * points onRecieve and favorite.
 */
#include "mobile/ZTmServer.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvasEditor.h"
#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZTool.h"
#include "editing/ZClipboard.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZPathShapeSymbol.h"
#include "mobile/ZTmCommands.h"
#include "mobile/ZTmPayload.h"
#include "mobile/ZTmServerConnector.h"
#include "resource/ZResource.h"
#include "runtime/Globals.h"
#include "runtime/ZColorDialogHelper.h"
#include "runtime/ZEngine.h"
#include "runtime/ZGrabImage.h"
#include "runtime/ZLogger.h"
#include "view/ZExplorer.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaMethod>
#include <QPointer>
#include <QTransform>

#include <cstring>

namespace {

// UTF-8 text, so it has to be converted with QString::fromUtf8 before it goes to refuse().
const char kNoCanvasEdited[] = "请先在电脑上打开画布编辑";

const char kDocumentTooLarge[] = "Document too large,favorite failed.";
const char kSymbolTooLarge[] = "Symbol too large,favorite failed.";
const char kShareImageTooLarge[] = "Share image too large,sent without picture.";

const QString kTextureEffect = ZKnownTemplates::TextureEffect;
const QString kPictureBackground = ZKnownTemplates::PictureBackground;

// The services the commands work with exist only while the core runs.
bool coreRunning()
{
    // g_logger and g_selector are not covered here, so code that uses them tests them itself.
    return g_engine && g_document && g_designer && g_history && g_resource && g_clipboard;
}

// Where something the phone sends goes on the page: at most the page's size (a larger box is
// scaled down, keeping its proportions), centred on the part of the page the view shows (the
// whole page when the view shows none of it), and moved inside the page where it would
// reach out of it. The result is in page coordinates.
QRectF placeOnPage(ZPage *page, const QSizeF &size)
{
    const QRectF pageRect(0, 0, page->width(), page->height());
    QRectF visible;
    if (ZExplorer *view = explorer(); view && view->width() > 0 && view->height() > 0)
        visible = view->mapRectToPage(QRectF(0, 0, view->width(), view->height())) & pageRect;
    if (visible.isEmpty())
        visible = pageRect;
    // Width is fitted first, then height at the scale found so far. For a 2000 x 2000 box on a
    // 1000 x 500 page the width gives 0.5, the height would still be 1000, so the scale becomes
    // 0.25 and the box 500 x 500. The second step can only lower the scale, so the width still
    // fits.
    double scale = 1;
    if (size.width() > pageRect.width() && size.width() > 0)
        scale = pageRect.width() / size.width();
    if (size.height() * scale > pageRect.height() && size.height() > 0)
        scale = pageRect.height() / size.height();
    const QSizeF placed = size * scale;
    const QPointF centre = visible.center();
    // On a page 1000 wide, a box 500 wide centred at 900 would start at 650 and is moved back to
    // 500. The qMax keeps the upper bound from going below the lower one when rounding makes the
    // box slightly wider than the page.
    const double x = qBound(0.0, centre.x() - placed.width() * 0.5,
                            qMax(0.0, pageRect.width() - placed.width()));
    const double y = qBound(0.0, centre.y() - placed.height() * 0.5,
                            qMax(0.0, pageRect.height() - placed.height()));
    return QRectF(QPointF(x, y), placed);
}

// Whether the file is a picture the picture reader recognises by its content and whose
// header gives a size.
bool readsAsPicture(const QString &path)
{
    QImageReader reader(path);
    // The file's extension comes from the phone's payload, and safeExtension turns unknown ones
    // into ".jpg", so it says nothing reliable about the real format.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty();
}

// The bytes of a file of at most limit bytes; false when it cannot be read or is larger.
bool readLimited(const QString &path, qint64 limit, QByteArray *bytes, bool *tooLarge)
{
    *tooLarge = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Tested before readAll so that an oversized file is never loaded. tooLarge lets the caller
    // tell this case from a file that cannot be read.
    if (file.size() > limit) {
        *tooLarge = true;
        return false;
    }
    *bytes = file.readAll();
    // A read that stops early counts as a failure, so a truncated package is not sent.
    return qint64(bytes->size()) == file.size();
}

} // namespace

ZTmServer::ZTmServer(QObject *parent) : ZTmTerminal(new ZTmServerConnector(), parent)
{
    // The document must exist by now for later changes of its URL to be reported to the mobile.
    if (g_document)
        connect(g_document, &ZDocument::urlChanged, this, &ZTmServer::onDocumentChanged);
}

ZTmServer::~ZTmServer() = default;

int ZTmServer::helloTimeout() const
{
    // The cast relies on the constructor handing a ZTmServerConnector to the base class; another
    // connector type there would break it and the setter below.
    return static_cast<ZTmServerConnector *>(connector())->helloTimeout();
}

void ZTmServer::setHelloTimeout(int ms)
{
    static_cast<ZTmServerConnector *>(connector())->setHelloTimeout(ms);
}

// Names and sending
// ----------------------------------------------------------------------------------------

void ZTmServer::onLinked()
{
    sendDocumentName();
}

void ZTmServer::onDocumentChanged()
{
    if (state() == Linked)
        sendDocumentName();
}

void ZTmServer::sendDocumentName()
{
    // Without the core there is no document to name.
    if (!g_document)
        return;
    // Full decoding turns percent escapes back into characters, so "My%20Page" is sent as "My
    // Page".
    send(ZTmCommand::DocumentNameChanged, g_document->url().fileName(QUrl::FullyDecoded).toUtf8());
}

bool ZTmServer::sendChecked(const char *command, const QByteArray &data, const char *tooLarge)
{
    // The limit applies to the whole message, so the command name and the colon count as well as
    // the data.
    if (!ZTmPayload::fitsLink(ZTmPayload::messageSize(command, data.size()))) {
        qCritical().noquote() << tooLarge;
        return false;
    }
    send(command, data);
    return true;
}

// Received commands
// ----------------------------------------------------------------------------------------

void ZTmServer::onRecieve(const char *command, const QByteArray &data)
{
    if (!command || !coreRunning())
        return;
    // Compares the text of the names, not the pointers, since the received name need not be the
    // same constant.
    const auto is = [command](const char *name) { return std::strcmp(command, name) == 0; };
    if (is(ZTmCommand::AddImage))
        addImage(data);
    else if (is(ZTmCommand::CreateDocument))
        requestOpen(receivePicture(data));
    else if (is(ZTmCommand::SetPenShape))
        setPenShape(data);
    else if (is(ZTmCommand::AddCanvas))
        addCanvas(data);
    else if (is(ZTmCommand::AddTexture))
        addTexture(data);
    else if (is(ZTmCommand::SetBackground))
        setBackground(data);
    else if (is(ZTmCommand::CreateShape))
        createShape(data);
    else if (is(ZTmCommand::PickColors))
        pickColors(data);
    else if (is(ZTmCommand::RequestShareImage))
        requestShareImage();
    else if (is(ZTmCommand::ClientDocument))
        receiveDocument(data);
    // Any other name is not one of the desktop's commands.
}

QUrl ZTmServer::writeTempFile(const QString &extension, const QByteArray &bytes)
{
    const QString path = createTempFilePath(extension);
    if (path.isEmpty())
        return QUrl();
    QFile file(path);
    // flush is part of the test because a buffered write may fail only when the data reaches the
    // disk. On any failure the partial file is removed, so a returned URL always stands for a
    // completely written file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        QFile::remove(path);
        return QUrl();
    }
    file.close();
    return QUrl::fromLocalFile(path);
}

QUrl ZTmServer::receivePicture(const QByteArray &data)
{
    QString extension;
    QByteArray bytes;
    if (!ZTmPayload::decodePicture(data, &extension, &bytes) || bytes.isEmpty())
        return QUrl();
    const QUrl url = writeTempFile(extension, bytes);
    if (url.isEmpty())
        return QUrl();
    // The check needs the file on disk, so it comes after the writing, and a file that fails it is
    // deleted at once.
    if (!readsAsPicture(url.toLocalFile())) {
        QFile::remove(url.toLocalFile());
        return QUrl();
    }
    return url;
}

void ZTmServer::requestOpen(const QUrl &url)
{
    // Callers pass on the result of receiving unchecked; a failed one arrives here as an empty URL
    // and ends quietly.
    if (url.isEmpty())
        return;
    if (isSignalConnected(QMetaMethod::fromSignal(&ZTmServer::openDocumentRequested))) {
        emit openDocumentRequested(url);
        return;
    }
    // No shell to ask the user: the open document is replaced only when nothing of it would
    // be lost.
    if (!g_history->isSaved()) {
        qWarning().noquote() << "document from the mobile not opened: the open document has "
                                "unsaved changes";
        return;
    }
    g_designer->delayOpen(url);
}

ZPage *ZTmServer::receivePictureForPage(const QByteArray &data, QUrl *url)
{
    // The page is looked up before the payload is decoded, so no temporary file is written when
    // there is nowhere to put the picture.
    ZPage *page = g_designer->designPage();
    if (!page)
        return nullptr;
    *url = receivePicture(data);
    return url->isEmpty() ? nullptr : page;
}

void ZTmServer::addImage(const QByteArray &data)
{
    QUrl url;
    ZPage *page = receivePictureForPage(data, &url);
    if (!page)
        return;
    const QList<ZSymbol *> selection = g_designer->symbolSelection();
    // Exactly one selected image symbol gets the new file as its picture. With no selection,
    // several symbols or one of another kind, a new symbol is added.
    if (selection.size() == 1 && selection.first()->isImageVisual()) {
        g_history->modifyItemAttribute(selection.first()->visual(), QStringLiteral("file"), url);
        return;
    }
    addPictureSymbol(page, url);
}

ZSymbol *ZTmServer::addPictureSymbol(ZPage *page, const QUrl &url)
{
    QImageReader reader(url.toLocalFile());
    reader.setDecideFormatFromContent(true);
    // The pixel size is used as the size in page units: a 4000 x 3000 picture on a 1000 x 1000
    // page is placed at 1000 x 750.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return nullptr;
    const QVariantMap args { { QStringLiteral("url"), url },
                             { QStringLiteral("openDocument"), false },
                             { QStringLiteral("rect"), placeOnPage(page, QSizeF(size)) } };
    auto *visual = qobject_cast<ZSymbolVisual *>(
        g_resource->createVisualByGuid(ZKnownTemplates::ImageVisual, args));
    if (!visual)
        return nullptr;
    g_designer->unselectAll();
    ZSymbol *symbol = ZSymbol::createSymbol();
    // The visual is set before the symbol goes to the history, so the symbol is complete when it
    // is added to the page.
    symbol->setVisual(visual, true);
    g_history->addSymbol(page, symbol);
    g_designer->select(symbol, false);
    return symbol;
}

void ZTmServer::refuse(const QString &reason)
{
    if (g_logger)
        g_logger->showInfo(reason);
    send(ZTmCommand::Refused, reason.toUtf8());
}

void ZTmServer::setPenShape(const QByteArray &data)
{
    // A pen shape needs a canvas being edited: without one the user on both ends learns so.
    ZCanvasEditor *editor = ZCanvasEditor::instance();
    // Tested before the picture is received, so a refused command writes no temporary file.
    if (!editor || !editor->brush()) {
        refuse(QString::fromUtf8(kNoCanvasEdited));
        return;
    }
    const QUrl url = receivePicture(data);
    if (url.isEmpty())
        return;
    // The receiving may have run events: ask again.
    editor = ZCanvasEditor::instance();
    if (ZAbstractBrush *brush = editor ? editor->brush() : nullptr)
        brush->setSource(url);
    else
        refuse(QString::fromUtf8(kNoCanvasEdited));
}

void ZTmServer::addCanvas(const QByteArray &data)
{
    QUrl url;
    ZPage *page = receivePictureForPage(data, &url);
    if (!page)
        return;
    ZSymbol *picture = addPictureSymbol(page, url);
    if (!picture)
        return;
    // The picture is placed like any added image, then rasterised, and only then made the edit
    // symbol, so editing starts on the rasterised symbol.
    g_history->rasterizeSymbol(page, picture);
    g_designer->setEditSymbol(picture);
}

void ZTmServer::addTexture(const QByteArray &data)
{
    // The selection is held as its own list, so the loop and the use of its first symbol below do
    // not depend on what the edits do to the current selection.
    const QList<ZSymbol *> selection = g_designer->symbolSelection();
    if (selection.isEmpty()) {
        qWarning().noquote() << QStringLiteral("选择编辑对象才能设置纹理！");
        return;
    }
    const QUrl url = receivePicture(data);
    if (url.isEmpty())
        return;
    g_history->beginMacro(QStringLiteral("SetTextureByTm"));
    for (ZSymbol *symbol : selection) {
        ZSymbolEffectGroup *group = symbol->effect();
        ZSymbolEffect *last = group ? group->lastUsedEffect() : nullptr;
        // A symbol whose last used effect is already a texture keeps it and only gets a new image,
        // so repeated textures do not pile up effects.
        if (!last || last->guidTemplate() != kTextureEffect)
            g_history->addSymbolEffect(symbol, kTextureEffect);
        // Both pointers are fetched again because the effect just added may be the symbol's first,
        // in which case the earlier ones were null.
        group = symbol->effect();
        last = group ? group->lastUsedEffect() : nullptr;
        // An effect refused (a symbol too large for effects) leaves another last effect.
        if (last && last->guidTemplate() == kTextureEffect)
            g_history->modifyItemAttribute(last, QStringLiteral("image"), url);
    }
    // Nothing between beginMacro and this call returns early, so the macro is closed even when no
    // symbol took the effect.
    g_history->endMacro();
    ZSymbol *first = selection.first();
    g_designer->setEditSymbol(first);
    if (first->effect() && first->effect()->lastUsedEffect())
        g_designer->setEditElement(first->effect()->lastUsedEffect());
}

void ZTmServer::setBackground(const QByteArray &data)
{
    ZStage *stage = g_designer->currentStage();
    if (!stage)
        return;
    const QUrl url = receivePicture(data);
    if (url.isEmpty())
        return;
    g_history->beginMacro(QStringLiteral("SetBackgroundByTm"));
    // A null background skips the attribute change but not the endMacro below, which keeps the
    // pair balanced.
    if (ZBackground *background = g_history->modifyPageBackground(stage, kPictureBackground))
        g_history->modifyItemAttribute(background, QStringLiteral("pagePictureSource"), url);
    g_history->endMacro();
}

void ZTmServer::createShape(const QByteArray &data)
{
    ZPage *page = g_designer->designPage();
    if (!g_designer->currentStage() || !page)
        return;
    QPainterPath path;
    if (!ZTmPayload::decodePath(data, &path))
        return;
    // Where the user looks, at the path's own size unless larger than the page.
    const QRectF bounds = path.boundingRect();
    const QRectF place = placeOnPage(page, bounds.size());
    // One factor serves both directions because placeOnPage keeps the proportions. A vertical line
    // has no width, so its height gives the factor; a path with neither, such as a single point,
    // keeps 1.0.
    const double scale = bounds.width() > 0 ? place.width() / bounds.width()
        : bounds.height() > 0               ? place.height() / bounds.height()
                                            : 1.0;
    // QTransform applies the call made last first: move the path's corner to the origin, scale,
    // then move to the place. Bounds at (10, 20) of 200 x 100, placed at (0, 25) with scale 0.5,
    // take the corner (210, 120) to (200, 100), then (100, 50), then (100, 75).
    QTransform transform;
    transform.translate(place.x(), place.y());
    transform.scale(scale, scale);
    transform.translate(-bounds.x(), -bounds.y());
    path = transform.map(path);
    ZSymbol *symbol = makePathShapeSymbol(path, QColor(0, 0, 255, 255));
    if (!symbol)
        return;
    g_history->addSymbol(page, symbol);
    if (g_selector)
        g_selector->setIsUsing(true);
    g_designer->select(symbol, true);
}

void ZTmServer::pickColors(const QByteArray &data)
{
    if (!g_designer->currentStage())
        return;
    QList<QColor> colors;
    if (!ZTmPayload::decodeColors(data, &colors))
        return;
    // The last colour that is valid and not fully transparent becomes the current one. The search
    // skips the transparent padding of encodeColors: with two real colours and six padded ones, it
    // stops at index 1.
    for (int i = colors.size() - 1; i >= 0; --i) {
        if (colors.at(i).isValid() && colors.at(i).alpha() != 0) {
            if (auto *helper = qobject_cast<ZColorDialogHelper *>(g_engine->colorDialogHelper()))
                helper->setCurrentColor(colors.at(i));
            break;
        }
    }
    // Recorded from the end, so the first colour of the payload is the last one recorded.
    for (int i = colors.size() - 1; i >= 0; --i)
        recordUsedColor(colors.at(i));
}

void ZTmServer::requestShareImage()
{
    ZStage *stage = g_document->empty() ? nullptr : g_document->mainStage();
    if (!stage) {
        // Clearing the pending serial keeps an older grab that is still running from sending a
        // second answer after this empty one.
        m_pendingGrab = 0;
        send(ZTmCommand::SendShareImage, QByteArray());
        return;
    }
    // A later request replaces the pending one: only the newest grab is answered.
    const quint64 serial = ++m_nextGrab;
    m_pendingGrab = serial;
    // The callback can outlive the server; the QPointer turns null when the server is destroyed
    // and the result is then ignored.
    QPointer<ZTmServer> self(this);
    ZGrabImage::instance().grabStage(stage, 0, [self, serial](const QImage &image) {
        if (self)
            self->grabImageComplete(serial, image);
    });
}

void ZTmServer::grabImageComplete(quint64 serial, const QImage &image)
{
    if (serial != m_pendingGrab)
        return;
    m_pendingGrab = 0;
    QByteArray png;
    // A failed grab or a failed PNG encoding leaves png empty, and the empty answer is still sent
    // so the mobile does not wait for nothing.
    if (!image.isNull()) {
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", 100))
            png.clear();
    }
    if (!ZTmPayload::fitsLink(ZTmPayload::messageSize(ZTmCommand::SendShareImage, png.size()))) {
        // The mobile still gets its answer, without a picture.
        qCritical().noquote() << kShareImageTooLarge;
        png.clear();
    }
    // The link may have ended while the grab was running.
    if (state() == Linked)
        send(ZTmCommand::SendShareImage, png);
}

void ZTmServer::receiveDocument(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    // Written as a document: a picture reader must not take the package for a picture.
    const QUrl url = writeTempFile(QStringLiteral(".zis"), data);
    // The file lies in the private temporary folder: the document opens untitled, so the
    // first save asks where, and the file goes when the document closes.
    if (!url.isEmpty())
        g_document->markOpenUntitled(url);
    // The untitled mark has to be set before this call, since the call may lead straight to the
    // opening of the document.
    requestOpen(url);
}

// Favourites
// ----------------------------------------------------------------------------------------

void ZTmServer::favorite()
{
    if (!coreRunning() || state() != Linked)
        return;
    if (g_designer->symbolSelection().isEmpty())
        favoriteDocument();
    else
        favoriteSymbols();
}

void ZTmServer::favoriteDocument()
{
    if (g_document->empty())
        return;
    const QString path = createTempFilePath(QStringLiteral(".zpk"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    bool tooLarge = false;
    const bool saved = g_document->save(QUrl::fromLocalFile(path), true);
    // The file is read only after a successful save, so a failed save leaves tooLarge false and
    // ends without the size message.
    const bool read = saved && readLimited(path, ZTmPayload::kMaxPicture, &bytes, &tooLarge);
    // Removed before any of the returns below, so the temporary package goes on every outcome.
    QFile::remove(path);
    if (tooLarge) {
        qCritical().noquote() << kDocumentTooLarge;
        return;
    }
    if (!read)
        return;
    qDebug() << "SENDING:" << bytes.size();
    sendChecked(ZTmCommand::ServerFavoriteDocument, bytes, kDocumentTooLarge);
}

void ZTmServer::favoriteSymbols()
{
    const QList<ZSymbol *> selection = g_designer->symbolSelection();
    // One path serves all the symbols: each package is read back into memory before the next
    // symbol is saved to it.
    const QString path = createTempFilePath(QStringLiteral(".zpk"));
    if (path.isEmpty())
        return;
    const QUrl url = QUrl::fromLocalFile(path);
    QList<QByteArray> packages;
    qint64 total = 0;
    bool failed = false;
    bool tooLarge = false;
    for (ZSymbol *symbol : selection) {
        QByteArray bytes;
        // The limit is what remains of the 16 MiB: after packages of 10 and 4 MiB the next may
        // have 2 MiB. As no read exceeds its limit, the remainder never becomes negative. One
        // failure gives up the whole list, so the mobile never gets part of a selection.
        if (!symbol->saveToUrl(url, 1, true) ||
            !readLimited(path, ZTmPayload::kMaxPicture - total, &bytes, &tooLarge)) {
            failed = true;
            break;
        }
        // The whole list must reach the mobile in one message.
        total += bytes.size();
        packages.append(bytes);
    }
    QFile::remove(path);
    if (tooLarge) {
        qCritical().noquote() << kSymbolTooLarge;
        return;
    }
    if (failed)
        return;
    const QByteArray payload = ZTmPayload::encodePackages(packages);
    qDebug() << "SENDING:" << payload.size();
    // The encoded list is larger than total by its count and length fields, 12 bytes for two
    // packages, so the size of the finished message is tested once more here.
    sendChecked(ZTmCommand::ServerFavoriteSymbol, payload, kSymbolTooLarge);
}
