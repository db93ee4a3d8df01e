#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickItem>

// Base of every interactive tool. The page view installs one current tool as its child
// item, and the tool receives the input.
class ZEKRACORE_EXPORT ZTool : public QQuickItem
{
    Q_OBJECT
public:
    explicit ZTool(QQuickItem *parent = nullptr);
    ~ZTool() override;

    virtual void onInstall();
    virtual void onUninstall();

signals:
    void install();
    void uninstall();
};
