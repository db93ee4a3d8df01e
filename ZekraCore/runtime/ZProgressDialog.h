#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QProgressDialog>

// A progress dialog shown as a tool window.
class ZEKRACORE_EXPORT ZProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    ZProgressDialog();
    ~ZProgressDialog() override;
};
