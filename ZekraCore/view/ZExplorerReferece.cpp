#include "view/ZExplorerReferece.h"

#include <QPointer>

namespace {
QPointer<ZExplorerReferece> s_reference;
}

ZExplorerReferece::ZExplorerReferece(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    s_reference = this;
}

ZExplorerReferece::~ZExplorerReferece() = default;

void ZExplorerReferece::paint(QPainter *) { }

void ZExplorerReferece::reset() { update(); }

ZExplorerReferece *explorerReferece() { return s_reference; }
