#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// The geodata services object, QML singleton "GeoUtil". It holds no state and offers QML no
// property or call.
class ZEKRACORE_EXPORT ZGeoUtil : public QObject
{
    Q_OBJECT
public:
    explicit ZGeoUtil(QObject *parent = nullptr);
    ~ZGeoUtil() override;
};
