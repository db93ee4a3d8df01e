/*
 * Turns the url and name filters of a file dialog into the file to write, its options format and a
 * proposed name. The suffixes drawn from filters and from file names are the common ground:
 * exportTarget() keeps a suffix that an export filter offers and otherwise falls back on
 * withFilterSuffix(). The proposed name and the size check read the global document and cope with
 * its absence. The objects hold no data of their own; the installed instance is the one piece of
 * shared state.
 */
#include "editing/ZExportRequest.h"

#include "document/ZDocument.h"
#include "editing/ZPageExporter.h"
#include "runtime/Globals.h"

#include <QFileInfo>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>

namespace {
// Does not own the request; a QPointer turns null when its object is destroyed, so installed()
// does not return a dangling pointer.
QPointer<ZExportRequest> s_installed;

// The lower-case suffix of the file name of the local file url, after its last dot; empty for
// a name without one (a leading dot starts no suffix) or a url that is no local file.
QString suffixOf(const QUrl &url)
{
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "map.v2.PDF" gives "pdf"; ".zis" has its dot at index 0 and gives nothing, as does "plan."
    // with nothing after the dot.
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}
} // namespace

ZExportRequest::ZExportRequest(QObject *parent) : QObject(parent) { }

ZExportRequest *ZExportRequest::installed()
{
    return s_installed;
}

void ZExportRequest::install(ZExportRequest *request)
{
    s_installed = request;
}

QStringList ZExportRequest::filterSuffixes(const QString &filter) const
{
    // Reads up to the first character that is no letter, digit or underscore: "*.png" gives "png",
    // "*.tar.gz" gives "tar", and "*.*" gives nothing.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    QStringList suffixes;
    QRegularExpressionMatchIterator it = pattern.globalMatch(filter);
    while (it.hasNext())
        suffixes.append(it.next().captured(1).toLower());
    return suffixes;
}

bool ZExportRequest::isDocumentFilter(const QString &filter) const
{
    return filterSuffixes(filter).contains(QStringLiteral("zis"));
}

QUrl ZExportRequest::withFilterSuffix(const QUrl &url, const QString &filter) const
{
    const QStringList suffixes = filterSuffixes(filter);
    const QString path = url.toLocalFile();
    if (suffixes.isEmpty() || path.isEmpty())
        return url;
    // The suffix is appended, not exchanged. Under "*.png *.jpg", "plan.jpg" stays, "plan" becomes
    // "plan.png" and "plan.v2" becomes "plan.v2.png".
    if (suffixes.contains(suffixOf(url)))
        return url;
    return QUrl::fromLocalFile(path + QLatin1Char('.') + suffixes.constFirst());
}

QUrl ZExportRequest::exportTarget(const QUrl &url, const QString &filter,
                                  const QStringList &offered) const
{
    const QString suffix = suffixOf(url);
    if (!suffix.isEmpty()) {
        // With PDF and SVG filters offered, "plan.svg" stays as it is even under the PDF filter.
        // Document filters are skipped, so "plan.zis" under the PDF filter becomes "plan.zis.pdf"
        // and does not take the name of a document file.
        for (const QString &shown : offered) {
            if (!isDocumentFilter(shown) && filterSuffixes(shown).contains(suffix))
                return url;
        }
    }
    return withFilterSuffix(url, filter);
}

QString ZExportRequest::optionsFormat(const QUrl &url, bool mapSheet) const
{
    // The format comes from the same table the exporter uses, so the options agree with what is
    // written; mapSheet matters for TIFF alone.
    switch (ZPageExporter::formatOfPath(url.toLocalFile())) {
    case ZPageExporter::Pdf:
        return QStringLiteral("pdf");
    case ZPageExporter::Svg:
        return QStringLiteral("svg");
    case ZPageExporter::Png:
        return QStringLiteral("png");
    case ZPageExporter::Jpeg:
        return QStringLiteral("jpg");
    case ZPageExporter::Tiff:
        return mapSheet ? QStringLiteral("geotiff") : QStringLiteral("tif");
    case ZPageExporter::Picture:
    case ZPageExporter::Unknown:
        break;
    }
    return QString();
}

QString ZExportRequest::proposedName(const QStringList &filters) const
{
    QString name;
    if (g_document) {
        const QString path = g_document->url().toLocalFile();
        if (path.isEmpty()) {
            name = g_document->displayName();
        } else {
            name = QFileInfo(path).fileName();
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            // Only the last suffix is cut: "plan.v2.zis" becomes "plan.v2", and a name that starts
            // with its only dot is kept whole.
            if (dot > 0)
                name.truncate(dot);
        }
    }
    const QStringList suffixes =
        filters.isEmpty() ? QStringList() : filterSuffixes(filters.constFirst());
    return suffixes.isEmpty() ? name : name + QLatin1Char('.') + suffixes.constFirst();
}

QString ZExportRequest::refusal(QQuickItem *page) const
{
    if (!page || !g_document)
        return QString();
    // One side over its limit is enough to refuse, while a page exactly at the maximum passes.
    if (page->width() > g_document->maxPixelWidth() ||
        page->height() > g_document->maxPixelHeight()) {
        // chinese-texts: begin
        return QStringLiteral("文档尺寸太大，无法输出！");
        // chinese-texts: end
    }
    return QString();
}
