#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// Merges selected shapes into one. QML singleton "SymbolMerge".
class ZEKRACORE_EXPORT ZSymbolMergeTool : public QObject
{
    Q_OBJECT
public:
    explicit ZSymbolMergeTool(QObject *parent = nullptr);
    ~ZSymbolMergeTool() override;
};
