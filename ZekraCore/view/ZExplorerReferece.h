#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickPaintedItem>

// Rulers, guide lines and grid of the page view.
class ZEKRACORE_EXPORT ZExplorerReferece : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit ZExplorerReferece(QQuickItem *parent = nullptr);
    ~ZExplorerReferece() override;

    void paint(QPainter *painter) override;
    // Hides grid and ruler and removes the guide lines.
    Q_INVOKABLE void reset();
};

// The live rulers-and-guides item, or null when none exists.
ZEKRACORE_EXPORT ZExplorerReferece *explorerReferece();
