/*
 * Shows the program's main window on a core that reads a copy of the shipped templates, for
 * documents that hold one test picture. start() has to succeed first: newDocument() evaluates QML
 * in the window it creates, and addPicture() reads the file it saves.
 */
#include "ZPictureWindowFixture.h"

#include "ZMainWindowTest.h"
#include "ZTestPictures.h"

#include <QDebug>
#include <QQuickWindow>
#include <QTest>

ZPictureWindowFixture::ZPictureWindowFixture() = default;

ZPictureWindowFixture::~ZPictureWindowFixture()
{
    stop();
}

bool ZPictureWindowFixture::start(const QImage &picture)
{
    initProgramResources();
    if (!m_files.isValid()) {
        qWarning() << "no temporary folder for the picture";
        return false;
    }
    m_picture = m_files.filePath(QStringLiteral("landscape.png"));
    if (!picture.save(m_picture)) {
        qWarning() << "the picture was not saved as" << m_picture;
        return false;
    }
    if (!m_core.installTemplateCopy(ZekraCoreFixture::shippedTemplateFolder())) {
        qWarning() << "the shipped library was not copied";
        return false;
    }
    if (!m_core.start())
        return false;
    m_window.reset(createMainWindow(m_core.engine()));
    return bool(m_window);
}

void ZPictureWindowFixture::stop()
{
    // The window was created on the core's engine, so it goes before the core stops. The
    // isStarted() check lets the destructor run this again after a test has called it.
    m_window.reset();
    if (m_core.isStarted())
        m_core.stop();
}

bool ZPictureWindowFixture::newDocument()
{
    if (!openNewDocument())
        return false;
    // The expression is evaluated anew at each poll, and the event loop runs in between, which
    // lets the window react to the new document.
    if (!QTest::qWaitFor(
            [this] { return evaluate(QStringLiteral("zActions.enabled")).toBool(); })) {
        qWarning() << "the window's actions stay disabled on the new document";
        return false;
    }
    evaluate(QStringLiteral("uiManager.topPanelName = ''"));
    return true;
}

ZSymbol *ZPictureWindowFixture::addPicture(const QPointF &position) const
{
    return ZTestPictures::addPictureSymbol(m_picture, QSizeF(240, 160), position);
}

QVariant ZPictureWindowFixture::evaluate(const QString &expression) const
{
    return evaluateInWindow(m_window.get(), expression);
}
