#pragma once

#include "document/arguments/ZUrl.h"
#include "runtime/ZekraCoreExport.h"

// A video link argument ("VIDEO"): accepts what ZUrl accepts. No meta-object of its own (QML and
// metaObject() see ZArgument's); inherits("ZVideoUrl") still answers true.
class ZEKRACORE_EXPORT ZVideoUrl : public ZUrl
{
public:
    explicit ZVideoUrl(QObject *parent = nullptr);
    ~ZVideoUrl() override;

    QString type() const override;

    void *qt_metacast(const char *className) override;
};
