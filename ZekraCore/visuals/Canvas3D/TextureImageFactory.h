#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

class TextureImage;

// The module-level object "TextureImageFactory" of QtCanvas3D: scripts ask it for images
// that a WebGL context can upload.
class ZEKRACORE_EXPORT TextureImageFactory : public QObject
{
    Q_OBJECT

public:
    explicit TextureImageFactory(QObject *parent = nullptr);

    // A new, empty image owned by the script engine.
    Q_INVOKABLE TextureImage *newTexImage();
};
