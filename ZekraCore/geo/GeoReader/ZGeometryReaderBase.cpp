/*
 * Holds the layers a reader has gathered; destruction deletes those still listed.
 */
#include "geo/GeoReader/ZGeometryReaderBase.h"

#include "geo/GeoReader/ZGRLayer.h"

ZGeometryReaderBase::ZGeometryReaderBase(QObject *parent) : QObject(parent) { }

ZGeometryReaderBase::~ZGeometryReaderBase()
{
    clear(true);
}

QList<ZGRLayer *> ZGeometryReaderBase::layers() const
{
    return m_layers;
}

void ZGeometryReaderBase::clear(bool deleteLayers)
{
    // The member list is emptied before the layers are deleted, so it holds no dangling pointers
    // meanwhile.
    const QList<ZGRLayer *> layers = m_layers;
    m_layers.clear();
    if (deleteLayers)
        qDeleteAll(layers);
}

void ZGeometryReaderBase::appendLayer(ZGRLayer *layer)
{
    if (layer)
        m_layers.append(layer);
}
