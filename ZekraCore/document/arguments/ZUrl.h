#pragma once

#include "document/arguments/ZArgument.h"
#include "runtime/ZekraCoreExport.h"

// A link argument ("URL"): accepts a URL or a string, starts with an empty URL. The base of
// the image, video, audio, map and vector-graphic links.
//
// It has no meta-object of its own (QML and metaObject() see ZArgument's); inherits("ZUrl")
// still answers true.
class ZEKRACORE_EXPORT ZUrl : public ZArgument
{
public:
    explicit ZUrl(QObject *parent = nullptr);
    ~ZUrl() override;

    QString type() const override;
    bool isValidValue(const QVariant &value) const override;

    void *qt_metacast(const char *className) override;
};
