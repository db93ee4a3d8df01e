#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QPainterPath>
#include <QRectF>

// A QObject holding one painter path, for handing a path to QML.
class ZEKRACORE_EXPORT PainterPathRef : public QObject
{
    Q_OBJECT
    // The path's bounding box anchored at its largest y: the top-left corner in
    // longitude/latitude coordinates, where y grows upwards.
    Q_PROPERTY(QRectF latLonBBX READ latLonBBX NOTIFY pathChanged)
public:
    explicit PainterPathRef(QObject *parent = nullptr);

    QPainterPath path() const;
    // Stores path; emits pathChanged when it differs from the held one.
    void setPath(const QPainterPath &path);
    QRectF latLonBBX() const;

signals:
    void pathChanged();

private:
    QPainterPath m_path;
};
