#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariant>

// The item of a 3D visual that holds the Canvas3D: it builds its content from the core's QML
// file "qrc:/qml/ZCanvas3DInternal.qml", which loads three.js, makes the canvas and calls
// setup() and the three GL signals of this item. Without that content (the file cannot be
// made) it stays empty and no GL signal ever comes.
class ZEKRACORE_EXPORT ZCanvas3D : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QVariant canvas READ canvas)
    Q_PROPERTY(QVariant THREE READ three)

public:
    explicit ZCanvas3D(QQuickItem *parent = nullptr);
    // Hands the content to ZEngine::destoryQmlObject.
    ~ZCanvas3D() override;

    QVariant canvas() const { return m_canvas; }
    QVariant three() const { return m_three; }
    // The content made from the internal QML file, null when it could not be made.
    QObject *internalItem() const { return m_internal.data(); }

    // Copies the content's "canvas" and "three"; nothing without content.
    Q_INVOKABLE void setup();

    // The QML file later wrappers build their content from; an empty URL restores the core's
    // own file. For tests, which replace the content or make it fail.
    static void setInternalQmlUrl(const QUrl &url);
    static QUrl internalQmlUrl();

signals:
    void initializeGL();
    void paintGL();
    void resizeGL();

private:
    QPointer<QObject> m_internal;
    QVariant m_canvas;
    QVariant m_three;
};
