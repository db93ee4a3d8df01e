#pragma once

#include "runtime/ZekraCoreExport.h"
#include "view/ZTool.h"

#include <QPointer>
#include <QQuickItem>

// The page view: shows the current stage and hands input to its current tool.
class ZEKRACORE_EXPORT ZExplorer : public QQuickItem
{
    Q_OBJECT
public:
    explicit ZExplorer(QQuickItem *parent = nullptr);
    ~ZExplorer() override;

    Q_INVOKABLE void updateView();
    ZTool *currentTool() const { return m_currentTool; }
    void setCurrentTool(ZTool *tool);

private:
    QPointer<ZTool> m_currentTool;
};

// The page view the QML scene created, else a default one of the core's own (never null).
ZEKRACORE_EXPORT ZExplorer *explorer();
// Deletes the default page view, if one was made; start-up's teardown calls it.
ZEKRACORE_EXPORT void releaseDefaultExplorer();
