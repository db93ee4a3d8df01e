#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// The map editor tool's object, QML singleton "MapEditor". It holds no state and offers QML
// no property or call.
class ZEKRACORE_EXPORT ZMapEditor : public QObject
{
    Q_OBJECT
public:
    explicit ZMapEditor(QObject *parent = nullptr);
    ~ZMapEditor() override;
};
