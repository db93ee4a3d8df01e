#include "runtime/ZEngine.h"

#include "document/ZDocument.h"
#include "runtime/ZekraCore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>

bool ZEngine::s_needClearTempPath = false;

ZEngine::ZEngine(QObject *parent) : QObject(parent) { }

ZEngine::~ZEngine() = default;

bool ZEngine::initialize(QQmlEngine *engine, bool enableDesign, const QString &tempPath)
{
    if (m_engine)
        return false;
    m_engine = engine;
    m_enableDesign = enableDesign;
    if (!tempPath.isEmpty())
        setTempPath(tempPath);
    else
        setTempPath(QCoreApplication::applicationDirPath() + QStringLiteral("/TempPath"));
    QDir(m_tempPath).mkpath(QStringLiteral("."));
    QFile::setPermissions(m_tempPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

void ZEngine::uninitialize() { m_engine = nullptr; }

void ZEngine::setNeedClearTempPath(bool needClear) { s_needClearTempPath = needClear; }
bool ZEngine::needClearTempPath() { return s_needClearTempPath; }

void ZEngine::loadApplicationConfig() { }
void ZEngine::saveApplicationConfig() { }

void ZEngine::setAsMobile() { m_isMobile = true; }
bool ZEngine::isMobile() const { return m_isMobile; }
bool ZEngine::enableDesign() const { return m_enableDesign; }
QQmlEngine *ZEngine::qmlEngine() const { return m_engine; }

QString ZEngine::tempPath() const { return m_tempPath; }

void ZEngine::setTempPath(const QString &path)
{
    if (path == m_tempPath)
        return;
    m_tempPath = path;
    emit tempPathChanged();
}

QString ZEngine::getWriteablePath() const { return QCoreApplication::applicationDirPath(); }

QVariant ZEngine::contextProperty(const QString &name) const
{
    if (!m_engine)
        return QVariant();
    return m_engine->rootContext()->contextProperty(name);
}

void ZEngine::registerContextProperty(const QString &name, QObject *p)
{
    if (!m_engine)
        return;
    if (name == QLatin1String("zMainWindow"))
        document().delayOpen();
    m_engine->rootContext()->setContextProperty(name, p);
}
