#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// The shape merge object, QML singleton "SymbolMerge". It holds no state and offers QML no
// property or call.
class ZEKRACORE_EXPORT ZSymbolMergeTool : public QObject
{
    Q_OBJECT
public:
    explicit ZSymbolMergeTool(QObject *parent = nullptr);
    ~ZSymbolMergeTool() override;
};
