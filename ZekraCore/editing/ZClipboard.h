#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// Copies and pastes symbols, stages and formats. QML singleton "Clipboard".
class ZEKRACORE_EXPORT ZClipboard : public QObject
{
    Q_OBJECT
public:
    explicit ZClipboard(QObject *parent = nullptr);
    ~ZClipboard() override;
};
