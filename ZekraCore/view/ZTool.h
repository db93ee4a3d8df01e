#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickItem>

class ZExplorer;
class ZSymbol;

// Base of every interactive tool. The page view installs one current tool as its child
// item, and the tool receives the input.
class ZEKRACORE_EXPORT ZTool : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool isUsing READ isUsing WRITE setIsUsing NOTIFY isUsingChanged)

public:
    explicit ZTool(QQuickItem *parent = nullptr);
    ~ZTool() override;

    virtual void onInstall(ZExplorer *view);
    virtual void onUninstall(ZExplorer *view);

    // Whether the tool is the page view's current tool.
    bool isUsing() const;
    // true installs the tool as the page view's current tool; false uninstalls it when it is
    // the current one (the page view is then left without tool).
    void setIsUsing(bool use);

    // The turn of a symbol on screen: its rotationZ plus those of the groups that contain it,
    // brought into (-180, 180]. Only whole turns are removed, so a symbol upright on screen
    // reads 0 whatever its stored angles. 0 for null.
    static double computeAccumulateRotationZ(ZSymbol *symbol);

signals:
    void install();
    void uninstall();
    // Emitted by the page view when it installs or uninstalls the tool.
    void isUsingChanged();
};
