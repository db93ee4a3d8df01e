#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QJSValue>
#include <QObject>
#include <QString>

// An image a WebGL context uploads with texImage2D, made by TextureImageFactory.newTexImage().
// Setting `src` loads the image after the current call returns, so handlers set after `src`
// still hear of it. Once it has loaded or failed, every canvas draws a frame, so a texture that
// waited for its image shows without the script asking. Only local files (a path or a file URL) and
// Qt resources (":/..." or a qrc URL) are read: any other address fails without being fetched.
class ZEKRACORE_EXPORT TextureImage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString src READ src WRITE setSrc NOTIFY srcChanged)
    Q_PROPERTY(int width READ width NOTIFY sizeChanged)
    Q_PROPERTY(int height READ height NOTIFY sizeChanged)
    Q_PROPERTY(TextureImageState imageState READ imageState NOTIFY imageStateChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY imageStateChanged)
    // Called without arguments once the image has loaded, as a browser image's onload.
    Q_PROPERTY(QJSValue onload READ onload WRITE setOnload)
    Q_PROPERTY(QJSValue onerror READ onerror WRITE setOnerror)

public:
    enum TextureImageState { INITIALIZED, LOAD_PENDING, LOADING, LOADING_FINISHED, LOADING_ERROR };
    Q_ENUM(TextureImageState)

    explicit TextureImage(QObject *parent = nullptr);

    QString src() const { return m_src; }
    void setSrc(const QString &src);
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    TextureImageState imageState() const { return m_state; }
    QString errorString() const { return m_error; }
    QJSValue onload() const { return m_onload; }
    void setOnload(const QJSValue &callback) { m_onload = callback; }
    QJSValue onerror() const { return m_onerror; }
    void setOnerror(const QJSValue &callback) { m_onerror = callback; }

    // The loaded image as RGBA bytes (null before loading or after a failure).
    const QImage &image() const { return m_image; }

    // The local file a source text names, or an empty text when it names anything else.
    static QString localPathOf(const QString &src);

signals:
    void srcChanged();
    void sizeChanged();
    void imageStateChanged();
    void imageLoaded();
    void imageLoadingFailed();

private:
    void load();

    QString m_src;
    QImage m_image;
    TextureImageState m_state = INITIALIZED;
    QString m_error;
    QJSValue m_onload;
    QJSValue m_onerror;
    int m_loadRequest = 0;
};
