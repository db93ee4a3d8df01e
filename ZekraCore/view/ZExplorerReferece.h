#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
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
    // Writes the reference settings into json ("autoRefH", "autoRefV", "visibleGrid",
    // "visibleRuler", "lockRuler" and "lines"), or with load resets and then reads them.
    void serialize(QJsonObject &json, bool load);

private:
    // The settings as last read; the rulers and guide lines are kept here until they are drawn.
    QJsonObject m_settings;
};

// The live rulers-and-guides item, or null when none exists.
ZEKRACORE_EXPORT ZExplorerReferece *explorerReferece();
