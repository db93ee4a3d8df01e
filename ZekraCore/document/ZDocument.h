#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QObject>
#include <QUrl>

// The one open document: its stages, location and recent documents. QML singleton "Document".
class ZEKRACORE_EXPORT ZDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY documentChanged)

public:
    explicit ZDocument(QObject *parent = nullptr);
    ~ZDocument() override;

    // Remembers the document to open once the main window exists; always true.
    bool initialize(const QUrl &url, bool design);
    // The same work as close().
    void uninitialize();
    // Queues the open of the remembered document on the designer.
    void delayOpen();

    Q_INVOKABLE void close();

    // Resolution of the document in pixels per inch, 96 until set. Unit conversions use it.
    Q_INVOKABLE void setDPI(double d);
    Q_INVOKABLE double dpi() const { return m_dpi; }

    QUrl url() const { return m_url; }
    bool empty() const { return true; }
    QUrl pendingUrl() const { return m_pendingUrl; }
    bool designFlag() const { return m_designFlag; }

    int recentDocumentSize() const { return m_recentDocumentSize; }
    void setRecentDocumentSize(int size);

    // The stored preview of stage `index` of a saved document, read without opening it.
    static QImage getStageOverview(const QUrl &url, int index);

signals:
    void urlChanged();
    void documentChanged();
    void stagesChanged();
    void closingDocument();
    void dpiChanged();

private:
    int m_recentDocumentSize = 20;
    double m_dpi = 96;
    QUrl m_pendingUrl;
    bool m_designFlag = false;
    QUrl m_url;
};
