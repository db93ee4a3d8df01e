#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

class ZGrabObject;

// The resource library: system templates and user packages on disk. QML singleton "Resource".
class ZEKRACORE_EXPORT ZResource : public QObject
{
    Q_OBJECT
public:
    explicit ZResource(QObject *parent = nullptr);
    ~ZResource() override;

    // Points the library at its template and resource folders. False when already
    // initialised or when either URL is not a local file.
    bool initialize(const QUrl &templateUrl, const QUrl &resourceUrl);
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

    QString templatePath() const { return m_templatePath; }
    QString resourcePath() const { return m_resourcePath; }

    Q_INVOKABLE QString queryName(const QString &guid) const;
    Q_INVOKABLE QString queryIcon(const QString &guid) const;
    // True when family is exactly (case-sensitive) one of the font database's families; the
    // family list is read on the first call and kept.
    Q_INVOKABLE bool hasFontFamily(const QString &family) const;

    // Elements made from the template with that GUID, given args when these are not empty;
    // null when the library holds no such template. Saved items are recreated through these.
    ZGrabObject *createVisualByGuid(const QString &guid, const QVariant &args);
    ZGrabObject *createEffectByGuid(const QString &guid, const QVariant &args);
    ZGrabObject *createFrameByGuid(const QString &guid, const QVariant &args);
    ZGrabObject *createBackgroundByGuid(const QString &guid, const QVariant &args);

private:
    bool m_initialized = false;
    QString m_templatePath;
    QString m_resourcePath;
    mutable QSet<QString> m_fontFamilies;
};
