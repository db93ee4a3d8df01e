/*
 * Makes the canvas types importable from QML, in one call that must run before any QML importing
 * the module is loaded.
 */
#include "visuals/Canvas3D/Canvas3DModule.h"

#include "visuals/Canvas3D/Canvas3D.h"
#include "visuals/Canvas3D/CanvasContext.h"
#include "visuals/Canvas3D/CanvasObject.h"
#include "visuals/Canvas3D/TextureImage.h"
#include "visuals/Canvas3D/TextureImageFactory.h"

#include <QQmlEngine>

void registerCanvas3DModule()
{
    const char *const uri = "QtCanvas3D";
    qmlRegisterType<Canvas3D>(uri, 1, 0, "Canvas3D");
    // The engine calls the lambda at first use and owns the object it returns.
    qmlRegisterSingletonType<TextureImageFactory>(
        uri, 1, 0, "TextureImageFactory",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new TextureImageFactory(); });
    // QML reports this text when a document tries to create one of these types.
    const QString reason = QStringLiteral("made by the canvas or its context");
    qmlRegisterUncreatableType<CanvasContext>(uri, 1, 0, "Context3D", reason);
    qmlRegisterUncreatableType<CanvasObject>(uri, 1, 0, "Canvas3DObject", reason);
    qmlRegisterUncreatableType<TextureImage>(uri, 1, 0, "TextureImage", reason);
}
