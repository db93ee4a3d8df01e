#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickImageProvider>

// Image provider "documentOverView": the stored first-stage preview of a saved document.
// The id is the document's percent-encoded local path, "_" and a time; only the last "_"
// separates them. A document without a readable preview gives the default picture.
class ZEKRACORE_EXPORT ZDocumentOverviewProvider : public QQuickImageProvider
{
public:
    ZDocumentOverviewProvider();
    ~ZDocumentOverviewProvider() override;

    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override;

    static QString pathFromId(const QString &id);
};
