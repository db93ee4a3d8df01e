#pragma once

#include "document/arguments/ZUrl.h"
#include "runtime/ZekraCoreExport.h"

// An audio link argument ("AUDIO"): accepts what ZUrl accepts. No meta-object of its own (QML and
// metaObject() see ZArgument's); inherits("ZAudioUrl") still answers true.
class ZEKRACORE_EXPORT ZAudioUrl : public ZUrl
{
public:
    explicit ZAudioUrl(QObject *parent = nullptr);
    ~ZAudioUrl() override;

    QString type() const override;

    void *qt_metacast(const char *className) override;
};
