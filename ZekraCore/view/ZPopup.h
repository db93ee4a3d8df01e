#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickWindow>

// A popup window of the interface (menus, pickers). All open popups can be closed at once.
class ZEKRACORE_EXPORT ZPopup : public QQuickWindow
{
    Q_OBJECT
public:
    explicit ZPopup(QWindow *parent = nullptr);
    ~ZPopup() override;

    static void closeAllPopups();
};
