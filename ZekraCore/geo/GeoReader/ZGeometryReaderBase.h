#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QString>

class ZGRLayer;

// Base of the vector-file readers: the layers read so far, which the reader owns.
class ZEKRACORE_EXPORT ZGeometryReaderBase : public QObject
{
    Q_OBJECT
public:
    explicit ZGeometryReaderBase(QObject *parent = nullptr);
    ~ZGeometryReaderBase() override;

    // Reads every layer of the file and appends it to the layers; features with the same
    // value of mergeField (when not empty) become one. False when the file does not open.
    virtual bool open(const QString &path, const QString &mergeField) = 0;

    QList<ZGRLayer *> layers() const;
    // Empties the list of layers, deleting them when asked.
    void clear(bool deleteLayers);

protected:
    void appendLayer(ZGRLayer *layer);

private:
    QList<ZGRLayer *> m_layers;
};
