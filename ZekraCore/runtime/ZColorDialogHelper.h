#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// State shared by the colour dialogs of the interface. One process-wide instance is reached
// through ZEngine::colorDialogHelper(); QML may also create its own ("ZColorDialogHelper").
class ZEKRACORE_EXPORT ZColorDialogHelper : public QObject
{
    Q_OBJECT
public:
    explicit ZColorDialogHelper(QObject *parent = nullptr);
    ~ZColorDialogHelper() override;
};
