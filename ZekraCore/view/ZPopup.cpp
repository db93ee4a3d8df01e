#include "view/ZPopup.h"

#include <QList>

namespace {
QList<ZPopup *> s_popups;
}

ZPopup::ZPopup(QWindow *parent) : QQuickWindow()
{
    if (parent)
        setTransientParent(parent);
    s_popups.append(this);
}

ZPopup::~ZPopup() { s_popups.removeAll(this); }

void ZPopup::closeAllPopups()
{
    const QList<ZPopup *> popups = s_popups;
    for (ZPopup *popup : popups)
        popup->close();
}
