// The designer's export for print: PDF, SVG and pictures at any resolution of the document's
// pages, through the page exporter.
#include "editing/ZDesigner.h"

#include "document/ZDocument.h"
#include "editing/ZPageExporter.h"
#include "runtime/Globals.h"

#include <QFileInfo>

namespace {

// The pages of the document in order: the main stage, then the stage list.
QList<ZStage *> documentPages()
{
    QList<ZStage *> pages;
    if (!g_document)
        return pages;
    if (ZStage *main = g_document->mainStage())
        pages.append(main);
    pages.append(g_document->stages());
    return pages;
}

} // namespace

// The exporter is made on first use as a child of the designer, and later calls return the same
// one. The two connections are therefore made once, and each progress or end signal is relayed a
// single time.
ZPageExporter *ZDesigner::pageExporter()
{
    if (!m_exporter) {
        m_exporter = new ZPageExporter(this);
        connect(m_exporter, &ZPageExporter::progressChanged, this,
                &ZDesigner::exportProgressChanged);
        connect(m_exporter, &ZPageExporter::finished, this, &ZDesigner::exportFinished);
    }
    return m_exporter;
}

int ZDesigner::exportProgress() const
{
    return m_exporter ? m_exporter->progress() : 0;
}

double ZDesigner::documentDpi() const
{
    // The condition groups as (document present and dpi above 0), so a missing document or a dpi
    // of 0 gives 96 and the result is always positive.
    return g_document && g_document->dpi() > 0 ? g_document->dpi() : 96.0;
}

QSize ZDesigner::exportPixelSize(double dpi) const
{
    ZStage *stage = currentStage();
    // Without a current stage the answer is an invalid QSize, which callers can tell from a real
    // size with isValid().
    if (!stage)
        return QSize();
    return ZPageExporter::pixelSize(stage->size(), dpi > 0 ? dpi : documentDpi(), documentDpi());
}

bool ZDesigner::exportDocument(const QUrl &url, double dpi, int firstPage, int lastPage)
{
    // Reports a refusal in both ways a caller may listen: through exportFinished and through the
    // false result.
    const auto fail = [this](const QString &message) {
        emit exportFinished(false, message);
        return false;
    };
    const QList<ZStage *> pages = documentPages();
    if (pages.isEmpty())
        return fail(QStringLiteral("没有打开的文档"));
    if (!url.isLocalFile())
        return fail(QStringLiteral("只能导出到本地文件：%1").arg(url.toString()));
    const QString path = url.toLocalFile();
    const ZPageExporter::Format format = ZPageExporter::formatOfPath(path);

    // A pair of zeros means no range was given. In a document of four pages a PDF then gets 1 to
    // 4, while another format gets the current page alone: index 2 gives 3 to 3, and a current
    // stage that is not in the list gives page 1. A single zero is not filled in and fails the
    // range check below.
    if (firstPage == 0 && lastPage == 0) {
        if (format == ZPageExporter::Pdf) {
            firstPage = 1;
            lastPage = pages.size();
        } else {
            const int current = pages.indexOf(currentStage());
            firstPage = lastPage = current >= 0 ? current + 1 : 1;
        }
    }
    if (firstPage < 1 || lastPage < firstPage || lastPage > pages.size())
        return fail(QStringLiteral("页码超出范围：%1-%2（文档共 %3 页）")
                        .arg(firstPage)
                        .arg(lastPage)
                        .arg(pages.size()));

    QList<QQuickItem *> items;
    QList<int> numbers;
    for (int number = firstPage; number <= lastPage; ++number) {
        // Page numbers count from 1 and the list from 0; the range check above keeps the index
        // inside the list.
        items.append(pages.at(number - 1));
        numbers.append(number);
    }
    QString error;
    // True means only that start() accepted the job; its end arrives later through the relayed
    // finished signal.
    if (!pageExporter()->start(items, numbers, path, dpi > 0 ? dpi : documentDpi(), documentDpi(),
                               &error))
        return fail(error);
    return true;
}

void ZDesigner::cancelExport()
{
    // Cancelling before any export does nothing and does not create an exporter.
    if (m_exporter)
        m_exporter->cancel();
}
