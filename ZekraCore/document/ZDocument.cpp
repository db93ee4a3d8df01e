#include "document/ZDocument.h"

#include "document/ZStagePreviews.h"
#include "editing/ZDesigner.h"
#include "runtime/ZekraCore.h"

#include <QVariant>

ZDocument::ZDocument(QObject *parent) : QObject(parent) { }
ZDocument::~ZDocument() = default;

bool ZDocument::initialize(const QUrl &url, bool design)
{
    m_pendingUrl = url;
    m_designFlag = design;
    return true;
}

void ZDocument::uninitialize() { close(); }

void ZDocument::delayOpen()
{
    if (m_pendingUrl.isEmpty())
        return;
    designer().setDelayEvent(QStringLiteral("Open"), QVariant(m_pendingUrl));
}

void ZDocument::close()
{
    // An empty document is left alone; stages arrive with the document model.
    if (empty())
        return;
}

void ZDocument::setRecentDocumentSize(int size) { m_recentDocumentSize = size; }

void ZDocument::setDPI(double d)
{
    if (d == m_dpi)
        return;
    m_dpi = d;
    emit dpiChanged();
}

QImage ZDocument::getStageOverview(const QUrl &url, int index)
{
    if (!url.isLocalFile())
        return QImage();
    return zss::readStagePreview(url.toLocalFile(), index);
}
