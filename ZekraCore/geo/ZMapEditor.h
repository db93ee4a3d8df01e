#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// The map editor tool's state: edits the decorations of a map stage. QML singleton "MapEditor".
class ZEKRACORE_EXPORT ZMapEditor : public QObject
{
    Q_OBJECT
public:
    explicit ZMapEditor(QObject *parent = nullptr);
    ~ZMapEditor() override;
};
