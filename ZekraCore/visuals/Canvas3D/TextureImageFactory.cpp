/*
 * Creates images whose lifetime the JavaScript garbage collector decides.
 */
#include "visuals/Canvas3D/TextureImageFactory.h"

#include "visuals/Canvas3D/TextureImage.h"

#include <QQmlEngine>

TextureImageFactory::TextureImageFactory(QObject *parent) : QObject(parent) { }

TextureImage *TextureImageFactory::newTexImage()
{
    // Left without a parent, because the collector does not delete an object that has one.
    auto *image = new TextureImage();
    QQmlEngine::setObjectOwnership(image, QQmlEngine::JavaScriptOwnership);
    return image;
}

#include "moc_TextureImageFactory.cpp"
