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

void ZExplorerReferece::reset()
{
    m_settings = QJsonObject();
    update();
}

void ZExplorerReferece::serialize(QJsonObject &json, bool load)
{
    static const char *const keys[] = { "autoRefH",     "autoRefV",  "visibleGrid",
                                        "visibleRuler", "lockRuler", "lines" };
    if (load) {
        reset();
        for (const char *key : keys) {
            const QString name = QLatin1String(key);
            if (json.contains(name))
                m_settings.insert(name, json.value(name));
        }
        update();
        return;
    }
    for (auto it = m_settings.constBegin(); it != m_settings.constEnd(); ++it)
        json.insert(it.key(), it.value());
}

ZExplorerReferece *explorerReferece() { return s_reference; }
