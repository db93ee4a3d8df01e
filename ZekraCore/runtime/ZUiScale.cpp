#include "runtime/ZUiScale.h"

#include "runtime/Globals.h"
#include "runtime/ZEngine.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <cmath>

namespace {

double s_uiScale = 1.0;
bool s_uiScaleKnown = false;

} // namespace

double zekraUiScale()
{
    if (s_uiScaleKnown)
        return s_uiScale;
    // Before the engine exists there is no context to ask: answer the default, keep asking.
    if (!g_engine)
        return 1.0;
    double scale = 1.0;
    const QVariant adapterValue = g_engine->contextProperty(QStringLiteral("uiAdapter"));
    if (QObject *adapter = adapterValue.value<QObject *>()) {
        const QVariant value = adapter->property("scale");
        if (value.isValid() && !value.isNull()) {
            bool ok = false;
            const double read = value.toDouble(&ok);
            // Every handle size is multiplied by it: only a positive finite number will do.
            if (ok && std::isfinite(read) && read > 0)
                scale = read;
        }
    }
    s_uiScale = scale;
    s_uiScaleKnown = true;
    return s_uiScale;
}
