#include "visuals/Canvas3D/TextureImage.h"

#include "document/storage/ZPictureDecode.h"
#include "visuals/Canvas3D/Canvas3D.h"

#include <QDebug>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

TextureImage::TextureImage(QObject *parent) : QObject(parent) { }

QString TextureImage::localPathOf(const QString &src)
{
    if (src.startsWith(QLatin1String(":/")))
        return src;
    const QUrl url(src);
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme().isEmpty() && QFileInfo(src).isAbsolute())
        return src;
    return QString();
}

void TextureImage::setSrc(const QString &src)
{
    if (src == m_src)
        return;
    m_src = src;
    emit srcChanged();
    m_state = LOAD_PENDING;
    emit imageStateChanged();
    // Loading waits for the caller to finish, so that handlers set after src are called.
    const int request = ++m_loadRequest;
    QTimer::singleShot(0, this, [this, request] {
        if (request == m_loadRequest)
            load();
    });
}

void TextureImage::load()
{
    m_state = LOADING;
    emit imageStateChanged();
    const bool hadSize = !m_image.isNull();
    m_image = QImage();
    m_error.clear();
    const QString path = localPathOf(m_src);
    if (path.isEmpty()) {
        m_error = QStringLiteral("only local files and resources are loaded: ") + m_src;
    } else {
        // Decoded only within the bound on memory of the document's pictures (a texture is
        // used whole, so a picture beyond it is refused rather than scaled).
        QString why;
        QImage image;
        if (zss::pictureDecodable(path, &why))
            image = zss::decodePicture(path);
        else
            m_error = why;
        if (!image.isNull())
            m_image = image.convertToFormat(QImage::Format_RGBA8888);
        else if (m_error.isEmpty())
            m_error = QStringLiteral("the picture does not decode");
    }
    if (hadSize || !m_image.isNull())
        emit sizeChanged();
    if (m_image.isNull()) {
        qWarning().noquote() << "TextureImage: cannot load" << m_src << "-" << m_error;
        m_state = LOADING_ERROR;
        emit imageStateChanged();
        emit imageLoadingFailed();
        if (m_onerror.isCallable())
            m_onerror.call();
        Canvas3D::requestRenderOfAll();
        return;
    }
    m_state = LOADING_FINISHED;
    emit imageStateChanged();
    emit imageLoaded();
    if (m_onload.isCallable())
        m_onload.call();
    // The scripts have marked their textures for upload; the canvases draw with them.
    Canvas3D::requestRenderOfAll();
}

#include "moc_TextureImage.cpp"
