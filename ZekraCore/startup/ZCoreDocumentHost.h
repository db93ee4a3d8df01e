#pragma once

#include "runtime/ZDocumentHost.h"

// The document host of the running core: the core's open document. Start-up installs the one
// instance (instance()); it stays installed, as it holds nothing and the runtime asks it only
// while the core is valid.
class ZCoreDocumentHost final : public ZDocumentHost
{
public:
    static ZCoreDocumentHost &instance();

    QObject *documentObject() const override;
    double dpi() const override;
    QMetaObject::Connection connectDpiChanged(QObject *context,
                                              std::function<void()> slot) const override;
    void openStartupDocument() override;
    void adoptCreatedObject(QObject *object) override;
};
