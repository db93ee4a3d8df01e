/*
 * Serves stored document previews as pixmaps: the path is decoded from the image id and handed to
 * a process-wide reader function, with a bundled picture standing in when no reader is set or the
 * read gives a null image.
 */
#include "runtime/ZDocumentOverviewProvider.h"

#include <QImage>
#include <QUrl>

namespace {

ZDocumentOverviewProvider::PreviewReader g_previewReader = nullptr;

} // namespace

bool ZDocumentOverviewProvider::setPreviewReader(PreviewReader reader)
{
    g_previewReader = reader;
    return true;
}

ZDocumentOverviewProvider::ZDocumentOverviewProvider()
    : QQuickImageProvider(QQuickImageProvider::Pixmap)
{ }

ZDocumentOverviewProvider::~ZDocumentOverviewProvider() = default;

QString ZDocumentOverviewProvider::pathFromId(const QString &id)
{
    // The interface percent-encodes the path, so "_", "#" and "%" in it arrive intact.
    const int separator = id.lastIndexOf(QLatin1Char('_'));
    // Cut before decoding: "a%5Fb_17" splits at index 5 and gives "a_b". An id without "_" is
    // taken whole.
    const QString encoded = separator < 0 ? id : id.left(separator);
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

QPixmap ZDocumentOverviewProvider::requestPixmap(const QString &id, QSize *, const QSize &)
{
    const QImage image =
        g_previewReader ? g_previewReader(QUrl::fromLocalFile(pathFromId(id)), 0) : QImage();
    if (image.isNull())
        return QPixmap(QStringLiteral(":/Welcome/images/Welcome/overviewDefault.png"));
    return QPixmap::fromImage(image);
}
