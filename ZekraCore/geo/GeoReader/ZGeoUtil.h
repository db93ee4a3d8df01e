#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// Geodata import and conversion services. QML singleton "GeoUtil".
class ZEKRACORE_EXPORT ZGeoUtil : public QObject
{
    Q_OBJECT
public:
    explicit ZGeoUtil(QObject *parent = nullptr);
    ~ZGeoUtil() override;
};
