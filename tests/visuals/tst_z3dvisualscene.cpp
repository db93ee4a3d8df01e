// The 3D visual on a canvas that really draws: a template's three.js scene (a lit, textured
// cube) in a symbol on the shown stage, checked by the pixels of window grabs, the order of the
// GL signals, and the frames the canvas draws only when asked (a loaded texture, a changed
// attribute, a request, an exposed window, an animating script) while an idle cube lets the
// window swap nothing. The test runs with the basic render loop; the threaded loop runs the
// same test in a child process.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "view/ZExplorer.h"
#include "view/ZExplorerReferece.h"
#include "visuals/3DVisual/Z3DVisual.h"
#include "visuals/3DVisual/ZCanvas3D.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJSValue>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

namespace {

// The render loop is chosen when the first window is made: this process uses the basic one
// unless its parent asked for another.
const bool g_renderLoopChosen = [] {
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    return true;
}();

const QColor kClear(51, 153, 68);
const QColor kTextureLeft(220, 30, 30);
const QColor kTextureRight(30, 60, 220);

// The template: on initializeGL it builds the renderer, a box turned to show its front, right
// and top faces (the front one textured, the others white), ambient light and a directional
// light that lights the right face and turns away from the top one. Each painted frame renders
// and records where the sample points of the faces lie in the canvas. The attribute rotationY
// turns the box; startAnimation() turns it a step at every animation frame until `running` is
// set false.
const char kTemplate[] = R"(
import QtQuick 2.0
import Zekra 1.0

Z3DVisual {
    id: visual
    property string textureUrl
    property var log: []
    property int paints: 0
    property int resizes: 0
    property bool readyAtInit: false
    property bool browserShim: false
    property bool textureReady: false
    property int paintsAtTexture: 0
    property bool running: false
    property int ticks: 0
    property real lastTime: -1
    property bool timesRise: true
    property int cancelledCalls: 0
    property string failure
    property var points: ({})
    property var renderer: null
    property var scene: null
    property var camera: null
    property var mesh: null

    function note(text) { var l = log; l.push(text); log = l; }

    function build() {
        var T = THREE;
        renderer = new T.WebGLRenderer({ canvas: canvas, antialias: false });
        renderer.setPixelRatio(canvas.devicePixelRatio);
        renderer.setSize(canvas.width, canvas.height);
        renderer.setClearColor(0x339944, 1);
        scene = new T.Scene();
        camera = new T.PerspectiveCamera(45, canvas.width / canvas.height, 0.1, 100);
        camera.position.z = 3;
        var image = T.TextureImageFactory.newTexImage();
        var texture = new T.Texture(image);
        image.imageLoaded.connect(function () {
            texture.needsUpdate = true;
            paintsAtTexture = paints;
            textureReady = true;
        });
        image.src = textureUrl;
        var front = new T.MeshLambertMaterial({ map: texture });
        var white = new T.MeshLambertMaterial({ color: 0xffffff });
        mesh = new T.Mesh(new T.BoxGeometry(1, 1, 1),
                          new T.MeshFaceMaterial([white, white, white, white, front, white]));
        mesh.rotation.x = 0.5;
        mesh.rotation.y = attr.rotationY;
        scene.add(mesh);
        scene.add(new T.AmbientLight(0x333333));
        var light = new T.DirectionalLight(0xffffff, 1);
        light.position.set(0.6, -0.5, 1);
        scene.add(light);
    }

    function project() {
        mesh.updateMatrixWorld(true);
        var samples = { frontLeft: [-0.25, 0, 0.5], frontRight: [0.25, 0, 0.5],
                        right: [0.5, 0, 0], top: [0, 0.5, 0], centre: [0, 0, 0] };
        var out = {};
        for (var key in samples) {
            var s = samples[key];
            var v = new THREE.Vector3(s[0], s[1], s[2]).applyMatrix4(mesh.matrixWorld);
            v.project(camera);
            out[key] = Qt.point((v.x + 1) / 2 * canvas.width, (1 - v.y) / 2 * canvas.height);
        }
        points = out;
    }

    function tick(time) {
        if (!(time > lastTime))
            timesRise = false;
        lastTime = time;
        ticks++;
        mesh.rotation.y += 0.1;
        if (running)
            canvas.requestAnimationFrame(tick);
    }

    function startAnimation() {
        running = true;
        canvas.requestAnimationFrame(tick);
        // A cancelled request is never called.
        canvas.cancelAnimationFrame(canvas.requestAnimationFrame(function () { cancelledCalls++; }));
    }

    ZAttribute {
        id: attr
        property real rotationY: -0.6
        onRotationYChanged: if (visual.mesh) visual.mesh.rotation.y = rotationY
    }

    onInitializeGL: {
        note("initializeGL");
        readyAtInit = !!canvas && !!THREE && THREE.REVISION === "71";
        // What three.js asks of a browser document comes from the shim: no DOM, no fetch.
        try { browserShim = new THREE.ImageLoader().load("none.png").tagName === "IMG"; }
        catch (e) { failure = "shim: " + e; }
        try { build(); } catch (e) { failure = "build: " + e; }
    }
    onResizeGL: {
        note("resizeGL");
        resizes++;
        if (!renderer)
            return;
        renderer.setSize(canvas.width, canvas.height);
        camera.aspect = canvas.width / canvas.height;
        camera.updateProjectionMatrix();
    }
    onPaintGL: {
        if (paints === 0)
            note("paintGL");
        paints++;
        if (!renderer)
            return;
        try {
            renderer.render(scene, camera);
            project();
        } catch (e) {
            failure = "paint: " + e;
        }
    }
}
)";

int lightness(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c);
}

using ZTestCompare::nearRgb;

QString describe(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

} // namespace

class TestZ3DVisualScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(g_renderLoopChosen);
        QVERIFY(m_fixture.start());
        connect(
            m_fixture.window(), &QQuickWindow::frameSwapped, this, [this] { ++m_swaps; },
            Qt::DirectConnection);
        // Two colours side by side.
        QImage texture(64, 32, QImage::Format_RGB32);
        QPainter painter(&texture);
        painter.fillRect(0, 0, 32, 32, kTextureLeft);
        painter.fillRect(32, 0, 32, 32, kTextureRight);
        painter.end();
        m_texturePath = m_folder.filePath(QStringLiteral("texture.png"));
        QVERIFY(texture.save(m_texturePath));
    }
    void cleanupTestCase() { m_fixture.stop(); }
    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup()
    {
        delete m_symbol.data();
        m_fixture.tearDownPage();
    }

    void litTexturedCube()
    {
        Z3DVisual *visual = addCube(QRectF(450, 20, 300, 250), QRectF(25, 20, 250, 200));
        QVERIFY(visual);
        QObject *canvas = nullptr;
        QVERIFY(waitForCube(visual, &canvas));

        // GL runs where Qt Quick renders: under the threaded loop the frames come from another
        // thread, under the basic loop from this one.
        QThread *renderThread = nullptr;
        auto connection = connect(
            m_fixture.window(), &QQuickWindow::frameSwapped, this,
            [&renderThread] { renderThread = QThread::currentThread(); }, Qt::DirectConnection);
        const QImage image = m_fixture.grabWindow();
        disconnect(connection);
        QVERIFY(!image.isNull());
        const bool threaded = qgetenv("QSG_RENDER_LOOP") == "threaded";
        QCOMPARE(renderThread != QThread::currentThread(), threaded);

        const QString screenshot =
            m_fixture.saveScreenshot(threaded ? QStringLiteral("z3dvisual-cube-threaded")
                                              : QStringLiteral("z3dvisual-cube-basic"));
        QVERIFY(!screenshot.isEmpty());

        const auto at = [&](const QPointF &canvasPoint) {
            const QPointF p = visual->canvasItem()->mapToScene(canvasPoint);
            return image.pixel(qRound(p.x() - 0.5), qRound(p.y() - 0.5));
        };
        const QVariantMap points = visual->property("points").toMap();
        const QPointF frontLeft = points.value("frontLeft").toPointF();
        const QPointF frontRight = points.value("frontRight").toPointF();
        const QPointF right = points.value("right").toPointF();
        const QPointF top = points.value("top").toPointF();

        // The stage's background outside contentRect (inside the symbol), the same as beside
        // the symbol.
        const QRgb background = image.pixel(m_fixture.stageToWindow(QPointF(440, 10)));
        const QRgb besideCanvas = image.pixel(m_fixture.stageToWindow(QPointF(460, 30)));
        QVERIFY2(besideCanvas == background, qPrintable(describe(besideCanvas)));
        QVERIFY2(!nearRgb(background, kClear, 30), qPrintable(describe(background)));
        // The clear colour around the cube.
        const QRgb corner = at(QPointF(5, 5));
        QVERIFY2(nearRgb(corner, kClear, 3), qPrintable(describe(corner)));
        const QRgb otherCorner = at(QPointF(244, 194));
        QVERIFY2(nearRgb(otherCorner, kClear, 3), qPrintable(describe(otherCorner)));
        // Both texture colours on the front face, dimmed by the light alike.
        const QRgb left = at(frontLeft);
        const QRgb rightHalf = at(frontRight);
        QVERIFY2(qRed(left) > qBlue(left) + 40 && qRed(left) > 60, qPrintable(describe(left)));
        QVERIFY2(qBlue(rightHalf) > qRed(rightHalf) + 40 && qBlue(rightHalf) > 60,
                 qPrintable(describe(rightHalf)));
        // The white face the light falls on is brighter than the one turned away from it.
        const QRgb lit = at(right);
        const QRgb away = at(top);
        QVERIFY2(lightness(lit) > lightness(away) + 150,
                 qPrintable(describe(lit) + " vs " + describe(away)));
        QVERIFY2(!nearRgb(away, kClear, 10), qPrintable(describe(away)));
    }

    // canvas and THREE are there at initializeGL; a new content rectangle brings resizeGL and
    // the cube at the new size.
    void eventOrderAndResize()
    {
        Z3DVisual *visual = addCube(QRectF(450, 20, 300, 250), QRectF(0, 0, 120, 100));
        QVERIFY(visual);
        QObject *canvas = nullptr;
        QVERIFY(waitForCube(visual, &canvas));
        QVERIFY(visual->property("readyAtInit").toBool());
        QVERIFY(visual->property("browserShim").toBool());
        QCOMPARE(visual->property("log").toStringList(),
                 QStringList({ "initializeGL", "paintGL" }));

        QSignalSpy resized(visual, &Z3DVisual::resizeGL);
        const int beforeResize = visual->property("paints").toInt();
        visual->setContentRect(QRectF(10, 10, 280, 220));
        QTRY_COMPARE(resized.count(), 1);
        QCOMPARE(canvas->property("pixelSize").toSize(), QSize(280, 220));
        QCOMPARE(visual->property("log").toStringList(),
                 QStringList({ "initializeGL", "paintGL", "resizeGL" }));
        QTRY_VERIFY(visual->property("paints").toInt() > beforeResize);

        const QImage image = m_fixture.grabWindow();
        m_fixture.saveScreenshot(QStringLiteral("z3dvisual-resized"));
        const auto at = [&](const QPointF &canvasPoint) {
            const QPointF p = visual->canvasItem()->mapToScene(canvasPoint);
            return image.pixel(qRound(p.x() - 0.5), qRound(p.y() - 0.5));
        };
        // The whole new rectangle is drawn: the clear colour at its far corner, the cube at its
        // centre.
        QVERIFY2(nearRgb(at(QPointF(275, 215)), kClear, 3), qPrintable(describe(at({ 275, 215 }))));
        QVERIFY2(nearRgb(at(QPointF(3, 3)), kClear, 3), qPrintable(describe(at({ 3, 3 }))));
        const QRgb centre = at(QPointF(140, 110));
        QVERIFY2(!nearRgb(centre, kClear, 30), qPrintable(describe(centre)));
        QCOMPARE(visual->canvasItem()->size(), QSizeF(280, 220));
    }

    // An idle cube draws nothing: after its first frame the window swaps none for 3 s, and a
    // frame the window renders for another reason brings no paint. A changed attribute brings
    // one frame, which shows the change; requests before a frame bring one paint; a window
    // shown again draws anew.
    void drawsWhenAsked()
    {
        Z3DVisual *visual = addCube(QRectF(450, 20, 300, 250), QRectF(25, 20, 250, 200));
        QVERIFY(visual);
        QObject *canvas = nullptr;
        QVERIFY(waitForCube(visual, &canvas));
        QVERIFY(waitForQuiet(500));
        QSignalSpy painted(visual, &Z3DVisual::paintGL);
        const QImage before = canvasPixels(visual);
        QVERIFY(!before.isNull());

        const int swaps = m_swaps;
        // Nothing is to happen within the time: the wait is a fixed one.
        QTest::qWait(3000);
        QCOMPARE(m_swaps - swaps, 0);
        QCOMPARE(painted.count(), 0);

        visual->attribute()->setProperty("rotationY", 0.4);
        QTRY_VERIFY(m_swaps > swaps);
        QTRY_COMPARE(painted.count(), 1);
        QVERIFY(waitForQuiet(500));
        QCOMPARE(painted.count(), 1);
        const QImage after = canvasPixels(visual);
        QCOMPARE(after.size(), before.size());
        int changed = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x)
                changed += !nearRgb(after.pixel(x, y), before.pixel(x, y), 30);
        }
        QVERIFY2(changed > 2000, qPrintable(QString::number(changed)));

        for (int i = 0; i < 5; ++i)
            visual->requestRender();
        QTRY_COMPARE(painted.count(), 2);
        QVERIFY(waitForQuiet(500));
        QCOMPARE(painted.count(), 2);

        m_fixture.window()->hide();
        m_fixture.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_fixture.window()));
        QTRY_COMPARE(painted.count(), 3);
        QVERIFY(waitForQuiet(500));
        QCOMPARE(painted.count(), 3);
    }

    // A script that asks for the next animation frame from each one keeps the canvas drawing,
    // one paint after each call, with rising times; a cancelled request is never called; once
    // the script stops asking, the window falls quiet.
    void animationKeepsAsking()
    {
        Z3DVisual *visual = addCube(QRectF(450, 20, 300, 250), QRectF(25, 20, 250, 200));
        QVERIFY(visual);
        QObject *canvas = nullptr;
        QVERIFY(waitForCube(visual, &canvas));
        QVERIFY(waitForQuiet(500));
        QSignalSpy painted(visual, &Z3DVisual::paintGL);
        const int swaps = m_swaps;

        QVERIFY(QMetaObject::invokeMethod(visual, "startAnimation"));
        QTRY_VERIFY_WITH_TIMEOUT(visual->property("ticks").toInt() >= 30, 30000);
        QVERIFY(m_swaps - swaps >= 30);
        QVERIFY(visual->property("timesRise").toBool());
        QCOMPARE(visual->property("cancelledCalls").toInt(), 0);

        visual->setProperty("running", false);
        QVERIFY(waitForQuiet(500));
        QCOMPARE(painted.count(), visual->property("ticks").toInt());
        QCOMPARE(visual->property("cancelledCalls").toInt(), 0);
    }

    // The same under the threaded render loop, in a child process.
    void threadedRenderLoop()
    {
        if (qgetenv("QSG_RENDER_LOOP") == "threaded")
            QSKIP("this is the threaded run");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("threaded"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    { QStringLiteral("litTexturedCube"), QStringLiteral("eventOrderAndResize"),
                      QStringLiteral("drawsWhenAsked"), QStringLiteral("animationKeepsAsking") });
        QVERIFY(child.waitForFinished(240000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

private:
    Z3DVisual *addCube(const QRectF &symbolRect, const QRectF &contentRect)
    {
        QObject *object = m_fixture.core().createQml(kTemplate);
        auto *visual = qobject_cast<Z3DVisual *>(object);
        if (!visual) {
            delete object;
            return nullptr;
        }
        visual->setProperty("textureUrl", QUrl::fromLocalFile(m_texturePath).toString());
        visual->setContentRect(contentRect);
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(visual, true);
        symbol->setPosition(symbolRect.topLeft());
        symbol->setZ(10);
        m_fixture.stage()->appendSymbol(symbol);
        m_symbol = symbol;
        return visual;
    }

    // Waits until the template has painted a frame after its texture loaded: the loaded
    // image itself asks the canvas for that frame, which uploads and shows the texture.
    bool waitForCube(Z3DVisual *visual, QObject **canvas)
    {
        const auto drawn = [visual] {
            return visual->property("textureReady").toBool() &&
                visual->property("paints").toInt() > visual->property("paintsAtTexture").toInt();
        };
        const auto failed = [visual] { return !visual->property("failure").toString().isEmpty(); };
        (void)QTest::qWaitFor([&] { return drawn() || failed(); }, 60000);
        if (failed()) {
            qWarning().noquote() << visual->property("failure").toString();
            return false;
        }
        if (!drawn()) {
            qWarning() << "no frame with the texture; paints:" << visual->property("paints");
            return false;
        }
        *canvas = visual->canvas().value<QObject *>();
        if (!*canvas)
            *canvas = qvariant_cast<QJSValue>(visual->canvas()).toQObject();
        return *canvas != nullptr;
    }

    // Waits until the window has swapped no frame for quiet milliseconds, so the frames under
    // way have ended; false when it still swaps after 10 s. Nothing is to happen within that
    // time, so the wait is a fixed one.
    bool waitForQuiet(int quiet)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            const int before = m_swaps;
            QTest::qWait(quiet); // no frame may swap within quiet milliseconds
            if (m_swaps == before)
                return true;
        }
        return false;
    }

    // The canvas area of a window grab.
    QImage canvasPixels(Z3DVisual *visual)
    {
        const QImage image = m_fixture.grabWindow();
        const QRectF area = visual->canvasItem()->mapRectToScene(
            QRectF(QPointF(0, 0), visual->canvasItem()->size()));
        return image.copy(area.toAlignedRect());
    }

    ZPageViewFixture m_fixture;
    QTemporaryDir m_folder;
    QString m_texturePath;
    QPointer<ZSymbol> m_symbol;
    // Frames the window swapped, counted where Qt Quick renders.
    std::atomic<int> m_swaps { 0 };
};

ZEKRA_TEST_MAIN(TestZ3DVisualScene)
#include "tst_z3dvisualscene.moc"
