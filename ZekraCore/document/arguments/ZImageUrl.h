#pragma once

#include "document/arguments/ZUrl.h"
#include "runtime/ZekraCoreExport.h"

// An image link argument ("IMAGE"): accepts what ZUrl accepts. No meta-object of its own (QML and
// metaObject() see ZArgument's); inherits("ZImageUrl") still answers true.
class ZEKRACORE_EXPORT ZImageUrl : public ZUrl
{
public:
    explicit ZImageUrl(QObject *parent = nullptr);
    ~ZImageUrl() override;

    QString type() const override;

    void *qt_metacast(const char *className) override;
};
