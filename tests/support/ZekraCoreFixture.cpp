/*
 * Runs the core for a test inside one temporary folder, whose Template and Resource subfolders
 * exist from construction on. A test may fill the template folder first; start() then exports both
 * paths through the environment, initialises the core on a QML engine and waits for its start-up
 * report. createQml() needs the engine that start() stored. stop(), also run by the destructor,
 * shuts the core down before it deletes an engine the fixture made, and a second call has nothing
 * left to undo.
 */
#include "ZekraCoreFixture.h"

#include "ZTestTemplateLibrary.h"

#include "Store/ZUserOperation.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

ZekraCoreFixture::ZekraCoreFixture()
{
    QDir(m_folders.path()).mkpath(QStringLiteral("Template"));
    QDir(m_folders.path()).mkpath(QStringLiteral("Resource"));
}

ZekraCoreFixture::~ZekraCoreFixture()
{
    stop();
}

QString ZekraCoreFixture::templateFolder() const
{
    return m_folders.path() + QStringLiteral("/Template/");
}

QString ZekraCoreFixture::resourceFolder() const
{
    return m_folders.path() + QStringLiteral("/Resource/");
}

bool ZekraCoreFixture::installTestTemplates()
{
    return ZTestTemplateLibrary(templateFolder()).addStandardTemplates();
}

QString ZekraCoreFixture::shippedTemplateFolder()
{
    // Without the variable the path is resolved from the working directory, as if that were the
    // tests folder.
    const QString tests = qEnvironmentVariable("ZEKRA_TEST_SOURCE_DIR");
    return QDir(tests.isEmpty() ? QStringLiteral(".") : tests)
        .absoluteFilePath(QStringLiteral("../library/Template"));
}

bool ZekraCoreFixture::installTemplateCopy(const QString &source)
{
    const QDir from(source);
    if (!from.exists())
        return false;
    const QDir to(templateFolder());
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to.filePath(from.relativeFilePath(file));
        // QFile::copy() refuses to overwrite, so a file from an earlier install has to go first;
        // the later copy wins.
        QFile::remove(target);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target)) {
            qWarning() << "cannot copy" << file << "to" << target;
            return false;
        }
    }
    return true;
}

bool ZekraCoreFixture::start(bool mobile, const QUrl &documentUrl)
{
    const bool started = start(new QQmlEngine(), mobile, documentUrl);
    // Set even when the core failed to start, so that stop() still deletes the engine while it
    // skips zekraUninitialize().
    m_ownsEngine = true;
    return started;
}

bool ZekraCoreFixture::start(QQmlEngine *engine, bool mobile, const QUrl &documentUrl)
{
    qputenv("ZEKRA_TEMPLATE_PATH", QFile::encodeName(templateFolder()));
    qputenv("ZEKRA_RESOURCE_PATH", QFile::encodeName(resourceFolder()));
    m_engine = engine;
    m_started = zekraInitialize(m_engine, documentUrl, true, mobile, m_typesRegistered);
    // The core posts a usage report at start; it is answered or given up before the test
    // goes on, so it never arrives amid a test's own requests.
    ZUserOperation *usage = m_started ? userOperationPtr() : nullptr;
    // A report still pending at the timeout gives a warning; the return value depends on
    // zekraInitialize() alone.
    if (usage && !QTest::qWaitFor([usage] { return !usage->isSending(); }))
        qWarning("the start-up usage report is still in flight");
    return m_started;
}

void ZekraCoreFixture::stop()
{
    if (m_started) {
        zekraUninitialize();
        m_started = false;
    }
    if (m_ownsEngine)
        delete m_engine;
    m_engine = nullptr;
    m_ownsEngine = false;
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
