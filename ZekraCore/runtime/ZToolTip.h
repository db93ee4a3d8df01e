#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QPointF>

class QQuickItem;

// Shows the desktop tooltip at a point of a Qt Quick item. QML singleton "ToolTip".
class ZEKRACORE_EXPORT ZToolTip : public QObject
{
    Q_OBJECT
public:
    explicit ZToolTip(QObject *parent = nullptr);
    ~ZToolTip() override;

    Q_INVOKABLE void showText(QQuickItem *item, QPointF pos, const QString &text);
    Q_INVOKABLE void hideText();
};
