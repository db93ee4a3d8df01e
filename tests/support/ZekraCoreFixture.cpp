#include "ZekraCoreFixture.h"

#include "ZTestTemplateLibrary.h"

#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>

ZekraCoreFixture::ZekraCoreFixture()
{
    QDir(m_folders.path()).mkpath(QStringLiteral("Template"));
    QDir(m_folders.path()).mkpath(QStringLiteral("Resource"));
}

ZekraCoreFixture::~ZekraCoreFixture() { stop(); }

QString ZekraCoreFixture::templateFolder() const { return m_folders.path() + QStringLiteral("/Template/"); }

QString ZekraCoreFixture::resourceFolder() const { return m_folders.path() + QStringLiteral("/Resource/"); }

bool ZekraCoreFixture::installTestTemplates()
{
    return ZTestTemplateLibrary(templateFolder()).addStandardTemplates();
}

bool ZekraCoreFixture::start(bool mobile, const QUrl &documentUrl)
{
    qputenv("ZEKRA_TEMPLATE_PATH", QFile::encodeName(templateFolder()));
    qputenv("ZEKRA_RESOURCE_PATH", QFile::encodeName(resourceFolder()));
    m_engine = new QQmlEngine();
    m_started = zekraInitialize(m_engine, documentUrl, true, mobile);
    return m_started;
}

void ZekraCoreFixture::stop()
{
    if (m_started) {
        zekraUninitialize();
        m_started = false;
    }
    delete m_engine;
    m_engine = nullptr;
}

QObject *ZekraCoreFixture::createQml(const QByteArray &source)
{
    QQmlComponent component(m_engine);
    component.setData(source, QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    QObject *object = component.create();
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}
