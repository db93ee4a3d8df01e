#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// Platform services of the mobile build (picture picking, saving, sharing, toasts).
// QML singleton "MobileUtil", mobile mode only.
class ZEKRACORE_EXPORT ZMobileUtil : public QObject
{
    Q_OBJECT
public:
    enum GetPictureType { GPT_Photo = 0, GPT_Camera = 1 };
    Q_ENUM(GetPictureType)

    explicit ZMobileUtil(QObject *parent = nullptr);
    ~ZMobileUtil() override;
};
