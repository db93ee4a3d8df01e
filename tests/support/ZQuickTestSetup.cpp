#include "ZQuickTestSetup.h"

#include "ZekraCoreFixture.h"

#include <QDebug>
#include <QQmlEngine>

#include <cstdio>
#include <cstdlib>

ZQuickTestSetup::ZQuickTestSetup(ZekraCoreFixture *core, QObject *parent)
    : QObject(parent), m_core(core)
{ }

void ZQuickTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    if (m_engine || m_core->isStarted()) {
        qCritical("a Qt Quick Test executable runs one QML file: the core starts once");
        m_failed = true;
        return;
    }
    m_engine = engine;
    if (!m_core->installTestTemplates() || !m_core->start(engine)) {
        qCritical("the core did not start on the test's engine");
        m_failed = true;
        return;
    }
    // The test cases end with Qt.quit(), which the engine passes on as quit(); the scene is
    // still there, as the core's teardown expects.
    connect(engine, &QQmlEngine::quit, this, &ZQuickTestSetup::stopCore, Qt::DirectConnection);
}

void ZQuickTestSetup::stopCore()
{
    if (m_core->isStarted())
        m_core->stop();
}

void ZQuickTestSetup::cleanupTestCase()
{
    if (!m_core->isStarted())
        return;
    // The QML file never finished (it did not load): its engine is gone, and tearing the core
    // down now would reach into it. End without the teardown.
    qCritical("the QML test did not finish; the core was not torn down");
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}
