/*
 * Creates the content item of a 3D visual through the engine, shows it as a child and disposes of
 * it on destruction. The canvas and three values stay empty until setup() reads them from that
 * content.
 */
#include "visuals/3DVisual/ZCanvas3D.h"

#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QQmlProperty>

namespace {

QUrl &overriddenUrl()
{
    static QUrl url;
    return url;
}

} // namespace

ZCanvas3D::ZCanvas3D(QQuickItem *parent) : QQuickItem(parent)
{
    QObject *internal = zekraValid() ? zekra().createQmlObjectByUrl(internalQmlUrl()) : nullptr;
    auto *item = qobject_cast<QQuickItem *>(internal);
    if (!item) {
        if (internal && zekraValid())
            zekra().destoryQmlObject(internal);
        qDebug() << "create canvas3d failed!";
        return;
    }
    m_internal = item;
    // This sets only the visual parent, not QObject ownership, so the destructor has to dispose of
    // the content.
    item->setParentItem(this);
}

ZCanvas3D::~ZCanvas3D()
{
    if (QObject *internal = m_internal.data()) {
        if (zekraValid())
            zekra().destoryQmlObject(internal);
        else
            delete internal;
    }
}

void ZCanvas3D::setup()
{
    // Also true while the constructor is still creating the content: a call made then copies
    // nothing.
    if (!m_internal)
        return;
    m_canvas = QQmlProperty::read(m_internal.data(), QStringLiteral("canvas"));
    m_three = QQmlProperty::read(m_internal.data(), QStringLiteral("three"));
}

void ZCanvas3D::setInternalQmlUrl(const QUrl &url)
{
    overriddenUrl() = url;
}

QUrl ZCanvas3D::internalQmlUrl()
{
    return overriddenUrl().isEmpty() ? QUrl(QStringLiteral("qrc:/qml/ZCanvas3DInternal.qml"))
                                     : overriddenUrl();
}

#include "moc_ZCanvas3D.cpp"
