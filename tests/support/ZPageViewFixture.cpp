#include "ZPageViewFixture.h"

#include "ZTestTemplateLibrary.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZExplorerReferece.h"
#include "view/ZPopup.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/ZStyleShape.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

const int kFrameWait = 5000;

} // namespace

ZPageViewFixture::ZPageViewFixture() = default;

ZPageViewFixture::~ZPageViewFixture()
{
    stop();
}

bool ZPageViewFixture::start(bool mobile)
{
    if (m_started)
        return true;
    if (!m_core.installTestTemplates())
        return false;
    if (!ZTestTemplateLibrary(m_core.templateFolder()).addShapeTemplates())
        return false;
    return startCoreAndWindow(mobile);
}

bool ZPageViewFixture::startOnLibrary(const QString &templateSource)
{
    if (m_started)
        return true;
    if (!m_core.installTemplateCopy(templateSource))
        return false;
    return startCoreAndWindow(false);
}

bool ZPageViewFixture::startCoreAndWindow(bool mobile)
{
    if (!m_core.start(mobile))
        return false;
    m_started = true;

    // The window shares the core's engine, so QML a test creates lives beside the core's.
    m_window.reset(new QQuickView(m_core.engine(), nullptr));
    m_window->setResizeMode(QQuickView::SizeRootObjectToView);
    m_window->setColor(QColor(230, 230, 230));
    m_window->resize(kViewWidth, kViewHeight);
    // Made after the core started: the page view connects the designer when it is made, and
    // from now on explorer() answers it.
    m_explorer = new ZExplorer(m_window->contentItem());
    m_explorer->setSize(QSizeF(kViewWidth, kViewHeight));
    if (explorer() != m_explorer) {
        qWarning() << "the fixture's page view is not the live page view";
        return false;
    }
    // The rulers over the page view, following its geometry.
    m_rulers = new ZExplorerReferece(m_window->contentItem());
    m_rulers->setZ(1);
    const auto followView = [this]() {
        if (m_rulers && m_explorer) {
            m_rulers->setPosition(m_explorer->position());
            m_rulers->setSize(m_explorer->size());
        }
    };
    QObject::connect(m_explorer.data(), &QQuickItem::xChanged, m_rulers.data(), followView);
    QObject::connect(m_explorer.data(), &QQuickItem::yChanged, m_rulers.data(), followView);
    QObject::connect(m_explorer.data(), &QQuickItem::widthChanged, m_rulers.data(), followView);
    QObject::connect(m_explorer.data(), &QQuickItem::heightChanged, m_rulers.data(), followView);
    followView();
    m_rulers->reset();
    m_rulers->setLockRuler(false);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return false;
    m_window->requestActivate();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        qWarning() << "the page-view window did not become active; key input may not arrive";
    return true;
}

void ZPageViewFixture::stop()
{
    if (!m_started)
        return;
    tearDownPage();
    m_toolsColumn.reset();
    // The view goes before the core: the core's teardown must not find a dead view.
    delete m_rulers.data();
    delete m_explorer.data();
    m_window.reset();
    m_core.stop();
    m_started = false;
}

bool ZPageViewFixture::chooseCreator(const QString &guid)
{
    if (!m_toolsColumn) {
        m_toolsColumn.reset(m_core.createQml("import QtQml 2.2\n"
                                             "import Zekra 1.0\n"
                                             "QtObject {\n"
                                             "    function choose(guid) {\n"
                                             "        Explorer.currentTool = "
                                             "Resource.queryTemplateCreator(guid)\n"
                                             "    }\n"
                                             "}\n"));
    }
    return m_toolsColumn &&
        QMetaObject::invokeMethod(m_toolsColumn.get(), "choose", Q_ARG(QVariant, QVariant(guid)));
}

bool ZPageViewFixture::setUpPage()
{
    if (!m_started || !m_explorer)
        return false;
    ZDocument &doc = document();
    if (!doc.create())
        return false;
    m_stage = doc.mainStage();
    if (!m_stage || m_explorer->page() != m_stage)
        return false;
    m_stage->setSize(QSizeF(kStageWidth, kStageHeight));
    addRectangle(QRectF(100, 100, 200, 150), QBrush(QColor(255, 0, 0)), QPen(Qt::black, 1),
                 QStringLiteral("Red"));
    addRectangle(QRectF(250, 200, 150, 100), QBrush(QColor(0, 160, 0)), QPen(Qt::NoPen),
                 QStringLiteral("Green"));
    addRectangle(QRectF(500, 300, 120, 80), QBrush(QColor(0, 0, 255)), QPen(Qt::NoPen),
                 QStringLiteral("Blue"));
    // As the page view shows a newly set page that fits: at zoom 1, centred.
    showPage(1.0, QPointF((kViewWidth - kStageWidth) / 2.0, (kViewHeight - kStageHeight) / 2.0));
    return true;
}

void ZPageViewFixture::tearDownPage()
{
    if (m_started)
        document().close();
    m_stage = nullptr;
    reset();
}

void ZPageViewFixture::reset()
{
    // --- The page view ---
    if (ZExplorer *view = m_explorer.data()) {
        view->setCurrentTool(nullptr);
        view->setMovePage(false);
        view->setPosition(QPointF(0, 0));
        view->setSize(QSizeF(kViewWidth, kViewHeight));
        view->setCursor(ZExplorer::CT_SYSTEMNORMAL, 0.0);
    }
    // Override cursors left stacked by a test.
    for (int i = 0; QGuiApplication::overrideCursor() && i < 100; ++i)
        QGuiApplication::restoreOverrideCursor();

    // --- Further process-wide state (each part adds its own reset below) ---
    // The handle points a transform cached at its press.
    ZTool::clearCachedHandlePoints();
    // The flip flags a transform leaves set when it turned a rectangle over.
    ZTool::setFlipHorizontal(false);
    ZTool::setFlipVertical(false);
    // Open popups: dismissed, so none stays open (and holds the grab) into the next test.
    ZPopup::closeAllPopups();
    // The rulers as the interface starts them: hidden, no grid, unlocked, no guides.
    if (ZExplorerReferece *rulers = m_rulers.data()) {
        rulers->reset();
        rulers->setLockRuler(false);
    }
}

ZExplorerReferece *ZPageViewFixture::rulers() const
{
    return m_rulers.data();
}

QQuickView *ZPageViewFixture::window() const
{
    return m_window.get();
}

ZSymbol *ZPageViewFixture::symbol(const QString &name) const
{
    return m_stage ? m_stage->getSymbolByName(name) : nullptr;
}

QList<ZSymbol *> ZPageViewFixture::symbols() const
{
    return m_stage ? m_stage->symbolChildren() : QList<ZSymbol *>();
}

ZSymbol *ZPageViewFixture::rectangleSymbol(const QRectF &rect, const QBrush &fill, const QPen &pen)
{
    auto *shape = new ZStyleShape(false);
    auto *rectangle = new ZRectangle();
    shape->setGeometry(rectangle, true);
    // Set once the geometry has its shape, so that it also gives the shape its editor
    // rectangle (0, 0, width, height).
    rectangle->setControlPoint(2, QPointF(rect.width(), rect.height()));
    rectangle->setRadiu(0);
    // A geometry gives its shape the editor rectangle when its points change; these points
    // were set before the shape took it.
    shape->setEditorRect(QRectF(QPointF(0, 0), rect.size()));
    // The shape draws the outline with its pen's brush whatever the pen's style: no outline is
    // a pen without brush.
    shape->setPen(pen.style() == Qt::NoPen ? QPen(QBrush(Qt::NoBrush), 0) : pen);
    shape->setBrush(fill);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setPosition(rect.topLeft());
    return symbol;
}

ZSymbol *ZPageViewFixture::addRectangle(const QRectF &rect, const QBrush &fill, const QPen &pen,
                                        const QString &name, ZPage *page)
{
    if (!page)
        page = m_stage.data();
    if (!page)
        return nullptr;
    double top = 0;
    for (ZSymbol *sibling : page->symbolChildren())
        top = std::max(top, sibling->z());
    ZSymbol *symbol = rectangleSymbol(rect, fill, pen);
    symbol->setZ(top + 1);
    page->appendSymbol(symbol);
    if (!name.isEmpty())
        symbol->setName(name);
    return symbol;
}

ZSymbol *ZPageViewFixture::addGroup(const QRectF &rect, const QString &name, ZPage *page)
{
    if (!page)
        page = m_stage.data();
    if (!page)
        return nullptr;
    double top = 0;
    for (ZSymbol *sibling : page->symbolChildren())
        top = std::max(top, sibling->z());
    ZSymbol *group = ZSymbol::createSymbol();
    auto *inner = new ZPage();
    inner->setSize(rect.size());
    group->setVisual(inner, true);
    group->setPosition(rect.topLeft());
    group->setZ(top + 1);
    page->appendSymbol(group);
    if (!name.isEmpty())
        group->setName(name);
    return group;
}

ZPage *ZPageViewFixture::groupPage(ZSymbol *group)
{
    return group ? qobject_cast<ZPage *>(group->visual()) : nullptr;
}

ZStyleShape *ZPageViewFixture::shapeOf(ZSymbol *symbol)
{
    return symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr;
}

void ZPageViewFixture::showPage(double zoom, const QPointF &offset)
{
    if (m_explorer)
        m_explorer->setPagePosition(zoom, offset.x(), offset.y(), false);
}

QPoint ZPageViewFixture::toWindow(const QQuickItem *item, const QPointF &point)
{
    const QPointF scene = item ? item->mapToScene(point) : point;
    return QPoint(qRound(scene.x()), qRound(scene.y()));
}

QPoint ZPageViewFixture::stageToWindow(const QPointF &point) const
{
    return toWindow(m_stage.data(), point);
}

bool ZPageViewFixture::renderFrame()
{
    if (!m_window)
        return false;
    QSignalSpy swapped(m_window.get(), &QQuickWindow::frameSwapped);
    m_window->update();
    return swapped.wait(kFrameWait);
}

QImage ZPageViewFixture::grabWindow()
{
    if (!m_window || !renderFrame())
        return QImage();
    return m_window->grabWindow();
}

QString ZPageViewFixture::saveScreenshot(const QString &name)
{
    const QImage image = grabWindow();
    if (image.isNull())
        return QString();
    return saveScreenshot(image, name);
}

QString ZPageViewFixture::saveScreenshot(const QImage &image, const QString &name)
{
    QString folder = qEnvironmentVariable("ZEKRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir::currentPath();
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
    if (!image.save(path, "PNG"))
        return QString();
    qInfo().noquote() << "screenshot:" << path;
    return path;
}
