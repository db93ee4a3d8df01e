#include "runtime/ZDocumentOverviewProvider.h"

#include "document/ZDocument.h"

#include <QImage>
#include <QUrl>

ZDocumentOverviewProvider::ZDocumentOverviewProvider()
    : QQuickImageProvider(QQuickImageProvider::Pixmap)
{ }

ZDocumentOverviewProvider::~ZDocumentOverviewProvider() = default;

QString ZDocumentOverviewProvider::pathFromId(const QString &id)
{
    // The interface percent-encodes the path, so "_", "#" and "%" in it arrive intact.
    const int separator = id.lastIndexOf(QLatin1Char('_'));
    const QString encoded = separator < 0 ? id : id.left(separator);
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

QPixmap ZDocumentOverviewProvider::requestPixmap(const QString &id, QSize *, const QSize &)
{
    const QImage image = ZDocument::getStageOverview(QUrl::fromLocalFile(pathFromId(id)), 0);
    if (image.isNull())
        return QPixmap(QStringLiteral(":/Welcome/images/Welcome/overviewDefault.png"));
    return QPixmap::fromImage(image);
}
