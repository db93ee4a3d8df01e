#pragma once

#include "document/arguments/ZUrl.h"
#include "runtime/ZekraCoreExport.h"

// A map link argument ("MAP"): accepts what ZUrl accepts.
class ZEKRACORE_EXPORT ZMapArgument : public ZUrl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ZMapArgument(QObject *parent = nullptr);
    ~ZMapArgument() override;

    QString type() const override;
};
