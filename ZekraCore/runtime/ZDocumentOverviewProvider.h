#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickImageProvider>

// Image provider "documentOverView": the stored first-stage preview of a saved document.
// The id is the document's percent-encoded local path, "_" and a time; only the last "_"
// separates them. A document without a readable preview gives the default picture.
//
// The previews are read by the document model, which installs its reader when the library
// loads (setPreviewReader), so the provider serves in any QML engine, with or without a
// running core.
class ZEKRACORE_EXPORT ZDocumentOverviewProvider : public QQuickImageProvider
{
public:
    ZDocumentOverviewProvider();
    ~ZDocumentOverviewProvider() override;

    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override;

    static QString pathFromId(const QString &id);

    // Reads the preview at index of the saved document at url; a null image when there is none.
    using PreviewReader = QImage (*)(const QUrl &url, int index);
    // Installs reader (null removes it: every document then gives the default picture).
    // Always true.
    static bool setPreviewReader(PreviewReader reader);
};
