#pragma once

#include "document/arguments/ZUrl.h"
#include "runtime/ZekraCoreExport.h"

// A vector graphic link argument ("VECTOR_GRAPH"): accepts what ZUrl accepts.
class ZEKRACORE_EXPORT ZVectorGraphArgument : public ZUrl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ZVectorGraphArgument(QObject *parent = nullptr);
    ~ZVectorGraphArgument() override;

    QString type() const override;
};
