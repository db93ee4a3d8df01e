#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// The downloader of store packages, QML singleton "Downloader". It holds only its started
// flag: it offers QML no property or call and downloads nothing.
class ZEKRACORE_EXPORT ZPackagesDownloader : public QObject
{
    Q_OBJECT
public:
    explicit ZPackagesDownloader(QObject *parent = nullptr);
    ~ZPackagesDownloader() override;

    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};
