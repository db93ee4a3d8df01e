#include "resource/ZResource.h"

#include <QFontDatabase>

ZResource::ZResource(QObject *parent) : QObject(parent) { }
ZResource::~ZResource() = default;

bool ZResource::initialize(const QUrl &templateUrl, const QUrl &resourceUrl)
{
    if (m_initialized || !templateUrl.isLocalFile() || !resourceUrl.isLocalFile())
        return false;
    m_templatePath = templateUrl.toLocalFile();
    m_resourcePath = resourceUrl.toLocalFile();
    m_initialized = true;
    return true;
}

void ZResource::uninitialize()
{
    m_initialized = false;
    m_templatePath.clear();
    m_resourcePath.clear();
}

QString ZResource::queryName(const QString &) const { return QString(); }

QString ZResource::queryIcon(const QString &) const { return QStringLiteral("qrc:/images/PageIcon.png"); }

bool ZResource::hasFontFamily(const QString &family) const
{
    if (m_fontFamilies.isEmpty()) {
        const QStringList families = QFontDatabase().families();
        m_fontFamilies = QSet<QString>(families.cbegin(), families.cend());
    }
    return m_fontFamilies.contains(family);
}

// The template library is not read yet: no template can be instantiated.
ZGrabObject *ZResource::createVisualByGuid(const QString &, const QVariant &)
{
    return nullptr;
}

ZGrabObject *ZResource::createEffectByGuid(const QString &, const QVariant &)
{
    return nullptr;
}

ZGrabObject *ZResource::createFrameByGuid(const QString &, const QVariant &)
{
    return nullptr;
}

ZGrabObject *ZResource::createBackgroundByGuid(const QString &, const QVariant &)
{
    return nullptr;
}
