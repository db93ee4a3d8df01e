#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickItem>

// Base of the settings object a template may attach to its creator (the size of a star's
// points, the number of a polygon's corners, ...). Templates derive from it in QML and add
// their own properties; the resource library makes one object per QML file and keeps it. The
// base has no members of its own.
class ZEKRACORE_EXPORT ZCreatorOption : public QQuickItem
{
    Q_OBJECT
public:
    explicit ZCreatorOption(QQuickItem *parent = nullptr);
    ~ZCreatorOption() override;
};
