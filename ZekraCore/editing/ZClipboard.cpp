#include "editing/ZClipboard.h"

#include "editing/ZDesigner.h"
#include "runtime/Globals.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

ZClipboard::ZClipboard(QObject *parent) : QObject(parent) { }
ZClipboard::~ZClipboard() = default;

// Symbols and stages ---------------------------------------------------------------------------

bool ZClipboard::cut()
{
    return false;
}

bool ZClipboard::copy()
{
    return false;
}

bool ZClipboard::copyRaster()
{
    return false;
}

bool ZClipboard::paste(bool)
{
    return false;
}

// Formats --------------------------------------------------------------------------------------

bool ZClipboard::copyFormat(ZClipboard::ZPasteFormatType)
{
    if (!g_designer)
        return false;
    const QList<ZSymbol *> selection = g_designer->symbolSelection();
    return !selection.isEmpty() && selection.first() != nullptr;
}

bool ZClipboard::pasteFormat(const QList<ZSymbol *> &)
{
    return false;
}

// Dropped urls ---------------------------------------------------------------------------------

namespace {
QString urlSuffix(const QUrl &url)
{
    return QFileInfo(url.path()).suffix();
}
} // namespace

QList<QUrl> ZClipboard::getImageFiles(const QList<QUrl> &urls) const
{
    QSet<QString> formats;
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const QByteArray &format : readable)
        formats.insert(QString::fromLatin1(format).toLower());
    QList<QUrl> images;
    for (const QUrl &url : urls) {
        if (formats.contains(urlSuffix(url).toLower()))
            images.append(url);
    }
    return images;
}

QUrl ZClipboard::getZisFile(const QList<QUrl> &urls) const
{
    for (const QUrl &url : urls) {
        if (urlSuffix(url) == QLatin1String("zis"))
            return url;
    }
    return QUrl();
}

QUrl ZClipboard::getImageFile(const QList<QUrl> &urls) const
{
    const QList<QUrl> images = getImageFiles(urls);
    return images.isEmpty() ? QUrl() : images.first();
}

QUrl ZClipboard::getNetworkImage(const QList<QUrl> &urls) const
{
    const QList<QUrl> images = getImageFiles(urls);
    for (const QUrl &url : images) {
        if (url.isValid() && !url.isLocalFile())
            return url;
    }
    return QUrl();
}

QList<QUrl> ZClipboard::systemTempFilesFilter(const QList<QUrl> &urls) const
{
    QList<QUrl> local;
    const QList<QUrl> images = getImageFiles(urls);
    for (const QUrl &url : images) {
        if (url.isValid() && url.isLocalFile())
            local.append(url);
    }
    return local;
}

void ZClipboard::dropUrls(const QPointF &, const QList<QUrl> &, bool) { }
