#pragma once

#include "document/arguments/ZArgument.h"
#include "runtime/ZekraCoreExport.h"

// A set of images ("IMAGE_SET"): accepts any value that converts to a list, starts without
// a value. Image arguments bind to single images of it by index (1 for the first).
class ZEKRACORE_EXPORT ZImageSetArgument : public ZArgument
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ZImageSetArgument(QObject *parent = nullptr);
    ~ZImageSetArgument() override;

    QString type() const override;
    bool isValidValue(const QVariant &value) const override;
};
