#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// One request to the store server.
class ZEKRACORE_EXPORT ZHttpRequest : public QObject
{
    Q_OBJECT
public:
    explicit ZHttpRequest(QObject *parent = nullptr);
    ~ZHttpRequest() override;
};
