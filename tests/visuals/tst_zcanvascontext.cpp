// The WebGL context of the Canvas3D item as a table: what WebGL 1.0 refuses is refused before
// it reaches OpenGL (with the error WebGL names, and nothing drawn), getError reports an error
// once, a failing compile reports false with a log, and UNPACK_FLIP_Y_WEBGL flips uploaded
// rows. Each row runs a script on a shown canvas's context.
#include "ZekraTestMain.h"

#include "visuals/Canvas3D/Canvas3DModule.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

// The scene behind each script row. `gl` stays null until the canvas calls onInitializeGL, so
// nothing may run before then. `run` first drains errors left by an earlier script, then builds a
// function from the text; such a function sees no QML ids, so `gl` and `root` are passed in as
// arguments. `triangle` writes two floats, 8 bytes, per vertex: count 3 gives 24 bytes with
// corners (-1,-1), (3,-1) and (-1,3), which enclose the whole clip square and so the centre pixel.
// `centre` reads red and alpha: 0,255 after the clear, 255,255 once drawn.
const char kScene[] = R"(
import QtQuick 2.0
import QtCanvas3D 1.0

Item {
    id: root
    width: 64
    height: 64
    property var gl: null

    Canvas3D {
        id: canvas
        anchors.fill: parent
        onInitializeGL: root.gl = canvas.getContext("webgl")
    }

    // A program drawing red where its attribute "p" (vec2, clip space) puts it.
    function program() {
        var vs = gl.createShader(gl.VERTEX_SHADER);
        gl.shaderSource(vs, "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }");
        gl.compileShader(vs);
        var fs = gl.createShader(gl.FRAGMENT_SHADER);
        gl.shaderSource(fs, "precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }");
        gl.compileShader(fs);
        var prog = gl.createProgram();
        gl.attachShader(prog, vs);
        gl.attachShader(prog, fs);
        gl.linkProgram(prog);
        gl.useProgram(prog);
        return prog;
    }
    // A buffer of `count` vertices of a triangle covering the canvas, bound to "p".
    function triangle(prog, count) {
        var data = [-1, -1, 3, -1, -1, 3];
        var values = new Float32Array(count * 2);
        for (var i = 0; i < count * 2; ++i)
            values[i] = data[i % 6];
        var buffer = gl.createBuffer();
        gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
        gl.bufferData(gl.ARRAY_BUFFER, values, gl.STATIC_DRAW);
        var p = gl.getAttribLocation(prog, "p");
        gl.enableVertexAttribArray(p);
        gl.vertexAttribPointer(p, 2, gl.FLOAT, false, 0, 0);
        return buffer;
    }
    function clearBlack() {
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
        gl.clearColor(0, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
    }
    // The red and alpha of the canvas's centre.
    function centre() {
        var px = new Uint8Array(4);
        gl.readPixels(32, 32, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
        return [px[0], px[3]];
    }
    property var image: null
    function loadImage(source) {
        image = TextureImageFactory.newTexImage();
        image.src = source;
        return image;
    }
    function run(code) {
        while (gl.getError() !== gl.NO_ERROR) {}
        var f = new Function("gl", "root", code);
        return f(gl, root);
    }
}
)";

// Turns a script's returned array into compact text, so that numbers, booleans and strings can
// share one expected column, as in [true,1280]. A value that does not convert to a list becomes
// [], which no row expects, so a script that returns nothing fails its comparison.
QString json(const QVariant &value)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromVariantList(value.toList())).toJson(QJsonDocument::Compact));
}

} // namespace

// One view and one context serve all the rows, so GL state outlives the script that set it:
// bindings, the current program, even the BLEND switched on by the first row (harmless to the
// colour checks, as the default blend function writes the source unchanged). A row must therefore
// set up or unbind whatever its result depends on.
class TestZCanvasContext : public QObject
{
    Q_OBJECT

private slots:
    // Brings up the scene in a fixed order: the module is registered before the source is set,
    // because the QML import is resolved during loading, and the window is shown before waiting
    // for `gl`.
    void initTestCase()
    {
        registerCanvas3DModule();
        QVERIFY(m_folder.isValid());
        const QString path = m_folder.filePath(QStringLiteral("scene.qml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kScene);
        // Closing flushes the text to disk before the QML engine reads the file.
        file.close();
        m_view.reset(new QQuickView());
        // The root item follows the window's size, so the 64 x 64 resize below keeps pixel 32,32
        // at the canvas's centre.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(QUrl::fromLocalFile(path));
        // A local file loads synchronously, so the status is already final here. value(0) yields
        // an empty error if the list is empty, where at(0) would assert.
        QVERIFY2(m_view->status() == QQuickView::Ready,
                 qPrintable(m_view->errors().value(0).toString()));
        m_view->resize(64, 64);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // The context arrives from the canvas's own initialisation, some time after the window is
        // exposed; the macro keeps the event loop running while it waits.
        QTRY_VERIFY(!m_view->rootObject()->property("gl").isNull());
    }
    // Destroys the window here, at the end of the run, instead of leaving it to the destructor of
    // the test object.
    void cleanupTestCase() { m_view.reset(); }

    // `code` is the body of a JavaScript function and `expected` the JSON of the array it returns.
    // The error numbers are those of OpenGL: 1280 INVALID_ENUM, 1281 INVALID_VALUE, 1282
    // INVALID_OPERATION, 0 none.
    void refusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // getError reports the first error once, then NO_ERROR.
        QTest::newRow("bad enum in enable")
            << "gl.enable(0x1234); gl.enable(gl.BLEND); return [gl.getError(), gl.getError()];"
            << "[1280,0]";
        // The buffer is new and valid, which leaves the target as the only thing to refuse.
        QTest::newRow("bad enum in bindBuffer")
            << "gl.bindBuffer(0x1234, gl.createBuffer()); return [gl.getError()];"
            << "[1280]";
        // REPEAT is a real enum, but one for wrapping; values have to be checked against the
        // parameter they are given for.
        QTest::newRow("bad enum value in texParameteri")
            << "gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());"
               "gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.REPEAT);"
               "return [gl.getError()];"
            << "[1280]";
        QTest::newRow("unknown getParameter")
            << "var v = gl.getParameter(0x1234); return [v === null, gl.getError()];"
            << "[true,1280]";
        // A line width of 0 would be 1281 on its own. It is dropped because 1280 is still pending,
        // hence the 0 from the second call.
        QTest::newRow("first error kept")
            << "gl.enable(0x1234); gl.lineWidth(0); return [gl.getError(), gl.getError()];"
            << "[1280,0]";
        // 2 x 2 RGBA pixels need 16 bytes, so 15 is one short. The error is read between the two
        // uploads to give each its own result.
        QTest::newRow("short texture upload")
            << "gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());"
               "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE,"
               "              new Uint8Array(15));"
               "var short = gl.getError();"
               "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE,"
               "              new Uint8Array(16));"
               "return [short, gl.getError()];"
            << "[1282,0]";
        // Rows of 3 x 3 bytes padded to 12 under the default alignment of 4: 12 + 9 bytes.
        QTest::newRow("short upload of padded rows")
            << "gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());"
               "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 3, 2, 0, gl.RGB, gl.UNSIGNED_BYTE,"
               "              new Uint8Array(20));"
               "var short = gl.getError();"
               "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 3, 2, 0, gl.RGB, gl.UNSIGNED_BYTE,"
               "              new Uint8Array(21));"
               "return [short, gl.getError()];"
            << "[1282,0]";
        // The array's element type must be the pixel type's, for a part as for a whole image.
        QTest::newRow("sub-image upload from an array of another type")
            << "gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());"
               "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE,"
               "              new Uint8Array(16));"
               "gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE,"
               "                 new Uint16Array(4));"
               "var other = gl.getError();"
               "gl.texSubImage2D(gl.TEXTURE_2D, 0, 1, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE,"
               "                 new Uint8Array(4));"
               "return [other, gl.getError()];"
            << "[1282,0]";
        // Earlier rows leave a texture bound, so it is unbound explicitly. The 4 bytes fit the one
        // pixel exactly and cannot be the cause.
        QTest::newRow("upload without a bound texture")
            << "gl.bindTexture(gl.TEXTURE_2D, null);"
               "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE,"
               "              new Uint8Array(4));"
               "return [gl.getError()];"
            << "[1282]";
        // The buffer holds 8 bytes; two floats at offset 4 would end at 12. This is 1281, unlike
        // the short uploads above, which give 1282.
        QTest::newRow("buffer update past the end")
            << "var b = gl.createBuffer(); gl.bindBuffer(gl.ARRAY_BUFFER, b);"
               "gl.bufferData(gl.ARRAY_BUFFER, 8, gl.STATIC_DRAW);"
               "gl.bufferSubData(gl.ARRAY_BUFFER, 4, new Float32Array(2));"
               "return [gl.getError()];"
            << "[1281]";
        // The null bind matters: the previous row leaves its buffer bound to ARRAY_BUFFER.
        QTest::newRow("attribute pointer without a buffer")
            << "gl.bindBuffer(gl.ARRAY_BUFFER, null);"
               "gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0); return [gl.getError()];"
            << "[1282]";
        // The program has no such uniform, so the location is null, and a null location is
        // normally ignored without an error. The length, 4 where a multiple of 3 is needed, must
        // still be reported.
        QTest::newRow("uniform array of a wrong length")
            << "var prog = root.program();"
               "var loc = gl.getUniformLocation(prog, 'nothing');"
               "gl.uniform3fv(loc, new Float32Array(4)); return [loc === null, gl.getError()];"
            << "[true,1281]";
        // Draws: refused ones leave the black canvas black, the valid one paints it red.
        QTest::newRow("valid draw")
            << "root.clearBlack(); var prog = root.program(); root.triangle(prog, 3);"
               "gl.drawArrays(gl.TRIANGLES, 0, 3); return [gl.getError()].concat(root.centre());"
            << "[0,255,255]";
        // Six vertices would read 48 bytes from a buffer of 24.
        QTest::newRow("draw past the vertex buffer")
            << "root.clearBlack(); var prog = root.program(); root.triangle(prog, 3);"
               "gl.drawArrays(gl.TRIANGLES, 0, 6); return [gl.getError()].concat(root.centre());"
            << "[1282,0,255]";
        // Three vertices alone would fit, but starting at 1 they end at vertex 4, byte 32 of 24:
        // the check has to add first and count.
        QTest::newRow("draw from a first vertex past the buffer")
            << "root.clearBlack(); var prog = root.program(); root.triangle(prog, 3);"
               "gl.drawArrays(gl.TRIANGLES, 1, 3); return [gl.getError()].concat(root.centre());"
            << "[1282,0,255]";
        // The index buffer is long enough for three indices; it is the value 10 that would read up
        // to byte 88 of 24. Refusing this takes knowledge of the indices themselves, not just of
        // buffer sizes.
        QTest::newRow("draw of an index past the vertex buffer")
            << "root.clearBlack(); var prog = root.program(); root.triangle(prog, 3);"
               "var e = gl.createBuffer(); gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, e);"
               "gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 10]), "
               "gl.STATIC_DRAW);"
               "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 0);"
               "return [gl.getError()].concat(root.centre());"
            << "[1282,0,255]";
        // Six 16-bit indices need 12 bytes and the buffer has 6. The second draw uses the same
        // state with a count that fits, so the red centre comes from it and shows that the refusal
        // left the state usable.
        QTest::newRow("draw past the index buffer")
            << "root.clearBlack(); var prog = root.program(); root.triangle(prog, 3);"
               "var e = gl.createBuffer(); gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, e);"
               "gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 2]), gl.STATIC_DRAW);"
               "gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_SHORT, 0);"
               "var past = gl.getError();"
               "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 0);"
               "return [past, gl.getError()].concat(root.centre());"
            << "[1282,0,255,255]";
        // The attribute stays enabled after its buffer is deleted, so the draw has an array with
        // nothing behind it.
        QTest::newRow("draw from a deleted buffer")
            << "root.clearBlack(); var prog = root.program(); var b = root.triangle(prog, 3);"
               "gl.deleteBuffer(b);"
               "gl.drawArrays(gl.TRIANGLES, 0, 3); return [gl.getError()].concat(root.centre());"
            << "[1282,0,255]";
        // The program is dropped only after `triangle` has used it to set up the attribute, so the
        // vertex data is in order and the program alone is absent.
        QTest::newRow("draw without a program")
            << "root.clearBlack(); var prog = root.program(); root.triangle(prog, 3);"
               "gl.useProgram(null);"
               "gl.drawArrays(gl.TRIANGLES, 0, 3); return [gl.getError()].concat(root.centre());"
            << "[1282,0,255]";
        // Plain OpenGL ES would create a new buffer when an unused name is bound; WebGL refuses
        // the deleted object, and it must not come back to life for isBuffer.
        QTest::newRow("bind of a deleted buffer")
            << "var b = gl.createBuffer(); gl.deleteBuffer(b);"
               "gl.bindBuffer(gl.ARRAY_BUFFER, b); return [gl.getError(), gl.isBuffer(b)];"
            << "[1282,false]";
        QTest::newRow("bind of a deleted texture")
            << "var t = gl.createTexture(); gl.deleteTexture(t);"
               "gl.bindTexture(gl.TEXTURE_2D, t); return [gl.getError()];"
            << "[1282]";
        // The program is still current when it is deleted, a case where OpenGL itself only marks
        // it for deletion. Using it again is refused all the same.
        QTest::newRow("use of a deleted program")
            << "var prog = root.program(); gl.deleteProgram(prog);"
               "gl.useProgram(prog); return [gl.getError()];"
            << "[1282]";
        // WebGL ties a buffer to index data or to other data by its first bind, a limit plain
        // OpenGL does not have.
        QTest::newRow("buffer bound to the other target")
            << "var b = gl.createBuffer(); gl.bindBuffer(gl.ARRAY_BUFFER, b);"
               "gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, b); return [gl.getError()];"
            << "[1282]";
        // A failed compile is not a GL error, so getError stays 0. The log's wording depends on
        // the driver, so only its being non-empty is checked.
        QTest::newRow("failing compile")
            << "var s = gl.createShader(gl.VERTEX_SHADER);"
               "gl.shaderSource(s, 'void main() { this is not glsl; }'); gl.compileShader(s);"
               "var log = gl.getShaderInfoLog(s);"
               "return [gl.getShaderParameter(s, gl.COMPILE_STATUS), log.length > 0,"
               "        gl.getError()];"
            << "[false,true,0]";
        QTest::newRow("no extensions") << "return [gl.getExtension('OES_texture_float') === null,"
                                          "        gl.getSupportedExtensions().length];"
                                       << "[true,0]";
    }

    // Functions declared in QML take and return QVariant, so the code is wrapped as one; with
    // QString as the argument type invokeMethod would find no match.
    void refusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QVariant result;
        QVERIFY(QMetaObject::invokeMethod(m_view->rootObject(), "run",
                                          Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, code)));
        QCOMPARE(json(result), expected);
    }

    // Images load from local files and resources only; an image that failed (or never loaded)
    // is refused by texImage2D.
    void textureImageSources_data()
    {
        // "file", "path" and "missing" are keywords that the test replaces with real locations in
        // the temporary folder; other values are used as they stand. `expected` is width, height,
        // imageState and the error of the upload, where state 3 is loaded and 4 is failed.
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file URL") << "file" << true << "[8,4,3,0]";
        QTest::newRow("local path") << "path" << true << "[8,4,3,0]";
        QTest::newRow("resource") << "qrc:/images/wait.png" << true << "[32,32,3,0]";
        QTest::newRow("network") << "http://127.0.0.1:9/image.png" << false << "[0,0,4,1282]";
        // An image.png does exist beside scene.qml when this runs, so the failure shows that
        // relative names are not resolved against the scene's folder.
        QTest::newRow("relative path") << "image.png" << false << "[0,0,4,1282]";
        QTest::newRow("missing file") << "missing" << false << "[0,0,4,1282]";
    }

    // Loads through `loadImage`, which also keeps the object in root.image, where the later script
    // picks it up for the upload.
    void textureImageSources()
    {
        QFETCH(QString, source);
        QFETCH(bool, loads);
        QFETCH(QString, expected);
        const QString imagePath = m_folder.filePath(QStringLiteral("image.png"));
        // Width and height differ so that swapping them would show in the result.
        QImage image(8, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(imagePath));
        if (source == QLatin1String("file"))
            source = QUrl::fromLocalFile(imagePath).toString();
        else if (source == QLatin1String("path"))
            source = imagePath;
        else if (source == QLatin1String("missing"))
            source = QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("none.png"))).toString();
        // Must be set before the load starts. It also makes the warning compulsory: the row fails
        // if the message never comes.
        if (!loads)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("TextureImage: cannot load"));
        QVariant result;
        QVERIFY(QMetaObject::invokeMethod(m_view->rootObject(), "loadImage",
                                          Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, source)));
        QObject *textureImage = result.value<QObject *>();
        QVERIFY(textureImage);
        // Waits for either end state, 3 or 4, so that a failing image finishes as promptly as a
        // good one.
        QTRY_VERIFY(textureImage->property("imageState").toInt() >= 3);
        const QString code = QStringLiteral(
            "var image = root.image;"
            "gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());"
            "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, image);"
            "return [image.width, image.height, image.imageState, gl.getError()];");
        QVERIFY(QMetaObject::invokeMethod(m_view->rootObject(), "run",
                                          Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, code)));
        QCOMPARE(json(result), expected);
    }

    // A two-row texture read back through a framebuffer: row 0 comes first unless
    // UNPACK_FLIP_Y_WEBGL was set for the upload.
    void flipY_data()
    {
        QTest::addColumn<bool>("flip");
        QTest::addColumn<QString>("expected");
        // The values are red and blue of row 0, then of row 1. The upload gives a red row and then
        // a blue one: 255,0 and 0,255; flipped, the pairs change places.
        QTest::newRow("as given") << false << "[255,0,0,255]";
        QTest::newRow("flipped") << true << "[0,255,255,0]";
    }

    void flipY()
    {
        QFETCH(bool, flip);
        QFETCH(QString, expected);
        // The flip setting persists in the context, so it is put back to false right after the
        // upload, and the framebuffer is unbound so that later rows draw to the canvas again. One
        // RGBA pixel per row is 4 bytes, which needs no padding under the default alignment. Any
        // GL error returns ["error"], which matches neither row.
        const QString code =
            QStringLiteral(
                "var t = gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, t);"
                "gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, %1);"
                "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE,"
                "              new Uint8Array([255, 0, 0, 255, 0, 0, 255, 255]));"
                "gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);"
                "var fb = gl.createFramebuffer(); gl.bindFramebuffer(gl.FRAMEBUFFER, fb);"
                "gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, t, "
                "0);"
                "var px = new Uint8Array(8);"
                "gl.readPixels(0, 0, 1, 2, gl.RGBA, gl.UNSIGNED_BYTE, px);"
                "gl.bindFramebuffer(gl.FRAMEBUFFER, null); gl.deleteFramebuffer(fb);"
                "if (gl.getError() !== gl.NO_ERROR) return ['error'];"
                "return [px[0], px[2], px[4], px[6]];")
                .arg(flip ? QStringLiteral("true") : QStringLiteral("false"));
        QVariant result;
        QVERIFY(QMetaObject::invokeMethod(m_view->rootObject(), "run",
                                          Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, code)));
        QCOMPARE(json(result), expected);
    }

private:
    // Holds scene.qml and the generated image.png, and removes them when destroyed.
    QTemporaryDir m_folder;
    // Declared after the folder, so it is destroyed first if it still exists by then.
    std::unique_ptr<QQuickView> m_view;
};

// The class has Q_OBJECT inside a .cpp file, so moc's output is included below, after the full
// class definition it needs.
ZEKRA_TEST_MAIN(TestZCanvasContext)
#include "tst_zcanvascontext.moc"
