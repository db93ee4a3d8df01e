#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>

class ZRecentDocument;

// The one open document: its stages, location and recent documents. QML singleton "Document".
class ZEKRACORE_EXPORT ZDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY documentChanged)
    Q_PROPERTY(double maxPixelWidth READ maxPixelWidth NOTIFY maxPixelSizeChanged)
    Q_PROPERTY(double maxPixelHeight READ maxPixelHeight NOTIFY maxPixelSizeChanged)
    Q_PROPERTY(QList<QObject *> recentDocuments READ recentDocuments NOTIFY recentDocumentsChanged)
    Q_PROPERTY(QVariantList recentDocumentsSeparateByDay READ recentDocumentsSeparateByDay
                   NOTIFY recentDocumentsChanged)

public:
    explicit ZDocument(QObject *parent = nullptr);
    ~ZDocument() override;

    // Remembers the document to open once the main window exists; always true.
    // Also loads the recent-documents list.
    bool initialize(const QUrl &url, bool design);
    // The same work as close().
    void uninitialize();
    // Queues the open of the remembered document on the designer.
    void delayOpen();

    Q_INVOKABLE void close();

    // Resolution of the document in pixels per inch, 96 until set. Unit conversions use it.
    Q_INVOKABLE void setDPI(double d);
    Q_INVOKABLE double dpi() const { return m_dpi; }

    // Empties the recent-documents list, writes it and emits recentDocumentsChanged().
    Q_INVOKABLE void clearRecentDocuments();
    // Takes the first entry whose path equals `file` exactly out of the list, writes the list
    // and emits recentDocumentsChanged(); a path that is not listed changes nothing.
    Q_INVOKABLE void removeRecentDocument(const QString &file);

    // Largest width and height in pixels of a stage, and of a symbol that carries a frame or
    // effects. Both read the stored maximum pixel size, a value below 1 reading as 8000.
    double maxPixelWidth() const;
    double maxPixelHeight() const;

    QUrl url() const { return m_url; }
    bool empty() const { return true; }
    QUrl pendingUrl() const { return m_pendingUrl; }
    bool designFlag() const { return m_designFlag; }

    int recentDocumentSize() const { return m_recentDocumentSize; }
    void setRecentDocumentSize(int size);
    // The main stage's preview of a save is stored: reloads the recent list (whose entries
    // show that preview) and emits recentDocumentsChanged().
    void mainStageGrabImageFinished();
    // The file of the recent-documents list in the user folder; empty before the core runs.
    QString recentFilesPath() const;

    // The stored preview of stage `index` of a saved document, read without opening it.
    static QImage getStageOverview(const QUrl &url, int index);

signals:
    void urlChanged();
    void documentChanged();
    void stagesChanged();
    void recentDocumentsChanged();
    void closingDocument();
    void dpiChanged();
    // Declared for QML bindings of the maximum pixel size; nothing changes that size yet.
    void maxPixelSizeChanged();

private:
    // Lets the tests of the recent list reach its private operations.
    friend class ZRecentDocumentsTestAccess;

    // Recent documents. Entries leave the list through retireRecentDocument(), which deletes
    // them later: a QML delegate may still hold an entry while the list changes.
    bool loadRecentDocuments();
    bool saveRecentDocuments();
    void addRecentDocument(const QString &path);
    QList<QObject *> recentDocuments() const;
    QVariantList recentDocumentsSeparateByDay() const;
    QVariantList recentDocumentsSeparateByDay(const QDate &today) const;
    void retireRecentDocument(ZRecentDocument *entry);
    void clearRecentDocumentList();

    QList<ZRecentDocument *> m_recentDocuments;
    QList<QPointer<ZRecentDocument>> m_retiredRecentDocuments;
    int m_recentDocumentSize = 20;
    double m_dpi = 96;
    int m_maxPixelSize = -1;
    QUrl m_pendingUrl;
    bool m_designFlag = false;
    QUrl m_url;
};
