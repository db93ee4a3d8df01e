#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// Downloads and installs store packages. QML singleton "Downloader".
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
