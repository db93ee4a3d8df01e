// The text visuals (rich text, plain text, text shape) and the 3D visual of the shipped library:
// each is created through the resource library, edited and saved and read back; a text is
// placed with its creator and typed into through its on-page editor on the real page view,
// which is one undo step; rich text taken over by a plain view shows as plain text; the
// attribute panels change their attributes; and screenshots show texts being edited, the
// panels and the 3D cube (saved in the test's own folder, or in ZEKRA_SCREENSHOT_DIR).
#include "ZPageViewFixture.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZAttributeEditor.h"
#include "document/ZDocument.h"
#include "document/ZEditor.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZSymbolOperations.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"
#include "visuals/3DVisual/Z3DVisual.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUndoStack>

#include <memory>

namespace {

const QString kRichText = QStringLiteral("E3A8277A-EA47-455C-91CC-009E17A5B036");
const QString kPlainText = QStringLiteral("C29DAF42-83A3-476C-A223-F73BD5062D91");
const QString kTextShape = QStringLiteral("E177B410-8950-48FC-9A32-C8E0DCA9D385");
const QString k3D = QStringLiteral("AEA901FD-FD60-4CE7-B439-99BEE4E086E6");

// The argument under the attribute "text" of visual, or null.
ZArgument *textArgument(ZSymbolVisual *visual)
{
    QObject *attributes = visual ? visual->attribute() : nullptr;
    return attributes ? qobject_cast<ZArgument *>(attributes->property("text").value<QObject *>())
                      : nullptr;
}

// What a stored text shows: rich text (HTML) as its plain text.
QString shownText(const QVariant &value)
{
    const QString text = value.toString();
    if (!text.contains(QLatin1Char('<')))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The geometry of a text shape, or null.
ZShapeText *outlineOf(ZSymbolVisual *visual)
{
    auto *shape = qobject_cast<ZStyleShape *>(visual);
    return shape ? qobject_cast<ZShapeText *>(shape->geometry()) : nullptr;
}

// The text shape as its template declared it in QML before the program made it natively,
// started in folder/Template/Visual/<guid> beside a copy of the library's TextArgs.js: what the
// native shape saves and draws is compared with it.
const char kPreviousTextShape[] = R"(import QtQuick 2.5
import Zekra 1.0
import "../../../common/TextArgs.js" as TextArgs
ZStyleShape {
    id: root
    fillStyle: Qt.SolidPattern
    fillColor: "#000000"
    strokeStyle: Qt.NoPen
    property bool editing: false
    readonly property Item textItem: input
    function getName() { return "文字形状" }
    function editedText() { return input.text }
    ZAttribute {
        id: attr
        property ZString text: ZString { value: "文字" }
        property font font: Qt.font({ family: "Noto Sans CJK SC", pixelSize: 64, bold: true })
        property int letterSpace: 100
    }
    FontMetrics { id: metrics; font: attr.font }
    geometry: ZShapeText {
        id: outline
        text: TextArgs.plainText(attr.text ? attr.text.value : "")
        font: attr.font
        letterSpace: attr.letterSpace
        function onSetArgs(args) {
            var text = TextArgs.textOf(args)
            if (text !== null && attr.text)
                attr.text.value = text
            var r = TextArgs.rectOf(args)
            if (!r)
                return
            var box = metrics.tightBoundingRect(outline.text === "" ? "{}" : outline.text)
            outline.pos = Qt.point(r.x - box.x, r.y - box.y)
        }
    }
    TextInput {
        id: input
        visible: root.editing
        width: Math.max(implicitWidth, 40)
        x: root.editorRect.x
        y: root.editorRect.y
        font: attr.font
        color: "#202020"
        text: TextArgs.plainText(attr.text ? attr.text.value : "")
        readOnly: !root.editing
        selectByMouse: false
        activeFocusOnPress: false
        persistentSelection: true
        Rectangle { z: -1; anchors.fill: parent; anchors.margins: -3 }
    }
}
)";

// The elements of a path, as text, for comparing outlines exactly.
QString elementsOf(const QPainterPath &path)
{
    QString text;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        text += QStringLiteral("%1 %2 %3;").arg(e.type).arg(e.x, 0, 'g', 17).arg(e.y, 0, 'g', 17);
    }
    return text;
}
} // namespace

class tst_ZTextVisualTemplates : public QObject
{
    Q_OBJECT

private:
    QQuickView *window() const { return m_view.window(); }

    // The texture picture: left half red, right half blue.
    QString texturePicture()
    {
        const QString path = m_pictures.filePath(QStringLiteral("texture.png"));
        if (QFileInfo::exists(path))
            return path;
        QImage image(64, 64, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, 32, 64, QColor(220, 30, 30));
        painter.fillRect(32, 0, 32, 64, QColor(30, 60, 220));
        painter.end();
        return image.save(path) ? path : QString();
    }

    // A new symbol holding visual, added to the stage through the history.
    ZSymbol *addSymbol(ZSymbolVisual *visual)
    {
        if (!visual)
            return nullptr;
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(visual, false);
        history().addSymbol(m_view.stage(), symbol);
        return symbol;
    }

    // A window point on the visual that hit tests find: the middle of its editor rectangle,
    // or for a text shape a point well inside a letter of its outline.
    QPoint middleOf(ZSymbolVisual *visual) const
    {
        const QRectF box = visual->editorRect();
        if (ZShapeText *outline = outlineOf(visual)) {
            const QPainterPath path = outline->path();
            for (double y = box.top(); y <= box.bottom(); y += 1) {
                for (double x = box.left(); x <= box.right(); x += 1) {
                    const QPointF p(x, y);
                    if (path.contains(p) && path.contains(p + QPointF(3, 0)) &&
                        path.contains(p + QPointF(-3, 0)) && path.contains(p + QPointF(0, 3)) &&
                        path.contains(p + QPointF(0, -3)))
                        return ZPageViewFixture::toWindow(visual, p);
                }
            }
        }
        return ZPageViewFixture::toWindow(visual, box.center());
    }

    // A Z3DVisual that has painted three frames since the call; false after 10 s.
    bool waitForPaint(Z3DVisual *visual)
    {
        int paints = 0;
        auto connection = connect(visual, &Z3DVisual::paintGL, this, [&paints] { ++paints; });
        // The canvas paints the frames it is asked for: each check asks for one and renders it.
        (void)QTest::qWaitFor(
            [this, visual, &paints] {
                if (paints < 3) {
                    visual->requestRender();
                    m_view.renderFrame();
                }
                return paints >= 3;
            },
            10000);
        disconnect(connection);
        return paints >= 3;
    }

    // Types the characters one key after another into the window.
    void typeText(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window(), *c);
    }

    ZPageViewFixture m_view;
    QTemporaryDir m_pictures;

private slots:
    void initTestCase()
    {
        QVERIFY(m_pictures.isValid());
        QVERIFY(m_view.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
    }
    void cleanupTestCase() { m_view.stop(); }
    void init()
    {
        QVERIFY(m_view.setUpPage());
        m_view.stage()->removeSymbols(m_view.symbols(), true);
    }
    void cleanup() { m_view.tearDownPage(); }

    // Created through the resource library with creation arguments, then one attribute edited:
    // both survive saving the symbol and reading it back.
    void createEditRoundTrip_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QVariant>("value");
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        font.setBold(true);
        QTest::newRow("rich text font") << kRichText << "font" << QVariant(font);
        QTest::newRow("rich text colour") << kRichText << "color" << QVariant(QColor(200, 30, 40));
        QTest::newRow("plain text letter spacing") << kPlainText << "letterSpace" << QVariant(150);
        QTest::newRow("plain text line height") << kPlainText << "lineSpace" << QVariant(180);
        QTest::newRow("text shape font") << kTextShape << "font" << QVariant(font);
        QTest::newRow("text shape letter spacing") << kTextShape << "letterSpace" << QVariant(140);
        QTest::newRow("3D texture") << k3D << "texture" << QVariant(QUrl());
        QTest::newRow("3D colour") << k3D << "color" << QVariant(QColor(10, 200, 30));
    }
    void createEditRoundTrip()
    {
        QFETCH(QString, guid);
        QFETCH(QString, attribute);
        QFETCH(QVariant, value);
        if (attribute == QLatin1String("texture"))
            value = QUrl::fromLocalFile(texturePicture());
        const bool text = guid != k3D;

        const QVariantMap args { { QStringLiteral("rect"), QRectF(40, 50, 260, 120) },
                                 { QStringLiteral("text"), QStringLiteral("Round trip") } };
        auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, args));
        QVERIFY(visual);
        QCOMPARE(visual->guidTemplate(), guid);
        ZSymbol *symbol = addSymbol(visual);
        QVERIFY(symbol);
        QVERIFY(m_view.renderFrame());
        QObject *attributes = visual->attribute();
        QVERIFY(attributes);
        if (text) {
            QVERIFY(textArgument(visual));
            QCOMPARE(shownText(textArgument(visual)->value()), QStringLiteral("Round trip"));
        }
        // The rectangle places the element: its box starts at the rectangle's corner.
        const QRectF box = visual->mapRectToItem(m_view.stage(), visual->editorRect());
        QVERIFY2(qAbs(box.left() - 40) < 12 && qAbs(box.top() - 50) < 12,
                 qPrintable(QStringLiteral("box at (%1, %2)").arg(box.left()).arg(box.top())));
        if (guid == k3D)
            QCOMPARE(qobject_cast<Z3DVisual *>(visual)->contentRect(), QRectF(40, 50, 260, 120));

        history().modifyItemAttribute(visual, attribute, value);
        QCOMPARE(attributes->property(qPrintable(attribute)), value);
        if (guid == kTextShape) {
            if (attribute == QLatin1String("font"))
                QCOMPARE(outlineOf(visual)->font().family(), value.value<QFont>().family());
            else
                QCOMPARE(outlineOf(visual)->letterSpace(), value.toDouble());
        }

        // Saved with its stage and read back as a document reads it.
        symbol->setName(QStringLiteral("Saved"));
        QJsonObject json;
        QVERIFY(m_view.stage()->onSerialize(json, false));
        QJsonObject read = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
        std::unique_ptr<ZGrabObject> loaded(ZGrabObject::loadFromJson(read));
        auto *page = qobject_cast<ZPage *>(loaded.get());
        QVERIFY(page);
        ZSymbol *copy = page->getSymbolByName(QStringLiteral("Saved"));
        QVERIFY(copy);
        ZSymbolVisual *copied = copy->visual();
        QVERIFY(copied);
        QCOMPARE(copied->guidTemplate(), guid);
        QCOMPARE(copied->attribute()->property(qPrintable(attribute)), value);
        if (text)
            QCOMPARE(shownText(textArgument(copied)->value()), QStringLiteral("Round trip"));
        QCOMPARE(copied->mapRectToItem(copy, copied->editorRect()).size(),
                 visual->mapRectToItem(symbol, visual->editorRect()).size());
        if (guid == k3D) {
            QCOMPARE(qobject_cast<Z3DVisual *>(copied)->contentRect(),
                     qobject_cast<Z3DVisual *>(visual)->contentRect());
        }
        if (guid == kTextShape)
            QCOMPARE(outlineOf(copied)->path().boundingRect(),
                     outlineOf(visual)->path().boundingRect());
    }

    // The text shape is made natively: for the same creation arguments and edits it saves the
    // same JSON, draws the same outline with the same style and has the same box as the QML
    // form its template had before, rich and blank texts included.
    void textShapeAsItsQmlForm_data()
    {
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("labelStyle");
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        QTest::newRow("as an import makes a label") << QVariant() << "Well A" << true;
        QTest::newRow("no edits") << QVariant() << QString() << false;
        QTest::newRow("rectangle and text")
            << QVariant(QVariantMap { { "rect", QRectF(40, 50, -260, 120) }, { "text", "Ab" } })
            << QString() << false;
        QTest::newRow("rectangle as arguments")
            << QVariant(QRectF(10.5, 20.25, 30, 40)) << "通州区" << false;
        QTest::newRow("rich text")
            << QVariant() << "<p>one &amp; <b>two</b><br/>x&#x41;&#66;&bogus;</p>" << true;
        QTest::newRow("plain text with a bracket") << QVariant() << "x < y <b" << false;
        QTest::newRow("blank text") << QVariant() << "   " << true;
    }
    void textShapeAsItsQmlForm()
    {
        QFETCH(QVariant, args);
        QFETCH(QString, text);
        QFETCH(bool, labelStyle);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Template/Visual/previous")));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("common")));
        QVERIFY(QFile::copy(ZekraCoreFixture::shippedTemplateFolder() +
                                QStringLiteral("/systemLibrary/common/TextArgs.js"),
                            folder.filePath(QStringLiteral("common/TextArgs.js"))));
        QFile qml(folder.filePath(QStringLiteral("Template/Visual/previous/define.qml")));
        QVERIFY(qml.open(QIODevice::WriteOnly));
        qml.write(kPreviousTextShape);
        qml.close();

        QQmlComponent component(zekra().qmlEngine(), QUrl::fromLocalFile(qml.fileName()));
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *previous = qobject_cast<ZStyleShape *>(made.get());
        QVERIFY(previous);
        previous->setGuidTemplate(kTextShape);
        auto *native = qobject_cast<ZStyleShape *>(resource().createVisualByGuid(kTextShape, {}));
        QVERIFY(native);
        std::unique_ptr<QObject> nativeOwned(native);
        QCOMPARE(native->metaObject()->className(), "ZTextShape");

        for (ZStyleShape *shape : { previous, native }) {
            shape->setArgs(args);
            if (labelStyle) {
                QFont label(QStringLiteral("Noto Sans CJK SC"));
                label.setPixelSize(12);
                label.setBold(false);
                shape->attribute()->setProperty("font", label);
            }
            if (!text.isEmpty())
                qobject_cast<ZShapeText *>(shape->geometry())->setArgumentText(text);
        }
        QJsonObject before, after;
        QVERIFY(previous->onSerialize(before, false));
        QVERIFY(native->onSerialize(after, false));
        QCOMPARE(QJsonDocument(after).toJson(), QJsonDocument(before).toJson());
        QCOMPARE(elementsOf(outlineOf(native)->path()), elementsOf(outlineOf(previous)->path()));
        QCOMPARE(outlineOf(native)->text(), outlineOf(previous)->text());
        QCOMPARE(native->bbxOnSelf(), previous->bbxOnSelf());
        QCOMPARE(native->editorRect(), previous->editorRect());
        QCOMPARE(native->pen(), previous->pen());
        QCOMPARE(native->brush(), previous->brush());
        QCOMPARE(native->property("textItem").value<QQuickItem *>()->property("text"),
                 previous->property("textItem").value<QQuickItem *>()->property("text"));
    }

    // A text placed with the template's creator by a click on the page, opened in its editor
    // by a double click and typed into: the typed text is the text's value and the whole
    // typing is one undo step, which undo takes back and redo puts again.
    void typingIsOneUndoStep_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::newRow("rich text") << kRichText;
        QTest::newRow("plain text") << kPlainText;
        QTest::newRow("text shape") << kTextShape;
    }
    void typingIsOneUndoStep()
    {
        QFETCH(QString, guid);
        ZExplorer *view = m_view.explorer();
        ZCreator *creator = resource().queryTemplateCreator(guid);
        QVERIFY(creator);
        view->setCurrentTool(creator);
        QTest::mouseMove(window(), m_view.stageToWindow(QPointF(120, 140)));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                          m_view.stageToWindow(QPointF(120, 140)));
        QCOMPARE(m_view.symbols().size(), 1);
        ZSymbol *symbol = m_view.symbols().first();
        ZSymbolVisual *visual = symbol->visual();
        QVERIFY(visual);
        QCOMPARE(visual->guidTemplate(), guid);
        ZArgument *argument = textArgument(visual);
        QVERIFY(argument);
        const QVariant before = argument->value();
        QVERIFY(!shownText(before).isEmpty());
        QVERIFY(m_view.renderFrame());

        if (view->currentTool() == creator)
            view->setCurrentTool(&selector());
        QUndoStack *stack = history().undoStack();
        const int steps = stack->count();
        const QPoint middle = middleOf(visual);
        QTest::mouseMove(window(), middle);
        QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, middle);
        auto *editor = qobject_cast<ZEditor *>(view->currentTool());
        QVERIFY2(editor, "the double click opens no editor");
        QCOMPARE(editor->target(), visual);
        QCOMPARE(visual->property("editing").toBool(), true);

        // Everything selected and typed over, in several keys.
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        typeText("Typed text");
        QCOMPARE(stack->count(), steps);
        QVERIFY(
            !m_view.saveScreenshot(QStringLiteral("typing-") + QTest::currentDataTag()).isEmpty());
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(view->currentTool() != editor);
        QCOMPARE(visual->property("editing").toBool(), false);

        QCOMPARE(stack->count(), steps + 1);
        QCOMPARE(shownText(argument->value()).trimmed(), QStringLiteral("Typed text"));
        if (guid == kTextShape)
            QCOMPARE(outlineOf(visual)->text(), QStringLiteral("Typed text"));
        // The text item shows the text of every step.
        auto *item = qvariant_cast<QQuickItem *>(visual->property("textItem"));
        QVERIFY(item);
        history().undo();
        QCOMPARE(argument->value(), before);
        QCOMPARE(shownText(item->property("text")), shownText(before));
        history().redo();
        QCOMPARE(shownText(argument->value()).trimmed(), QStringLiteral("Typed text"));
        QCOMPARE(shownText(item->property("text")).trimmed(), QStringLiteral("Typed text"));

        // Opening and leaving the editor without typing records nothing.
        QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, middleOf(visual));
        QVERIFY(qobject_cast<ZEditor *>(view->currentTool()));
        QTest::keyClick(window(), Qt::Key_Escape);
        QCOMPARE(stack->count(), steps + 1);
    }

    // The rich-text editor's bar makes the selected characters bold; that is part of the edit's
    // one undo step.
    void richTextBold()
    {
        const QVariantMap args { { QStringLiteral("rect"), QRectF(100, 100, 400, 0) },
                                 { QStringLiteral("text"), QStringLiteral("plain bold") } };
        auto *visual =
            qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kRichText, args));
        QVERIFY(visual);
        addSymbol(visual);
        QVERIFY(m_view.renderFrame());
        const int steps = history().undoStack()->count();
        QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, middleOf(visual));
        auto *editor = qobject_cast<ZEditor *>(m_view.explorer()->currentTool());
        QVERIFY(editor);
        auto *item = qvariant_cast<QQuickItem *>(visual->property("textItem"));
        QVERIFY(item);
        QVERIFY(QMetaObject::invokeMethod(item, "select", Q_ARG(int, 6), Q_ARG(int, 10)));
        QVERIFY(QMetaObject::invokeMethod(editor, "apply", Q_ARG(QVariant, QStringLiteral("bold")),
                                          Q_ARG(QVariant, true)));
        QTest::keyClick(window(), Qt::Key_Escape);
        QCOMPARE(history().undoStack()->count(), steps + 1);
        const QString html = textArgument(visual)->value().toString();
        QVERIFY2(html.contains(QStringLiteral("font-weight:600")) ||
                     html.contains(QStringLiteral("font-weight:700")),
                 qPrintable(html));
        QCOMPARE(shownText(html), QStringLiteral("plain bold"));
    }

    // A document made from a text: the text visual holds it, line breaks included, and lies in
    // the middle of the 1024 x 1024 page.
    void documentFromText()
    {
        designer().delayCreateByText(QStringLiteral("Hello\nworld"));
        ZStage *stage = nullptr;
        QTRY_VERIFY((stage = document().mainStage()) && stage != m_view.stage() &&
                    stage->symbolChildren().size() == 1);
        ZSymbolVisual *visual = stage->symbolChildren().first()->visual();
        QVERIFY(visual);
        QCOMPARE(visual->guidTemplate(), kRichText);
        QCOMPARE(textArgument(visual)->value().toString(), QStringLiteral("Hello\nworld"));
        auto *item = qvariant_cast<QQuickItem *>(visual->property("textItem"));
        QVERIFY(item);
        QCOMPARE(shownText(item->property("text")), QStringLiteral("Hello\nworld"));
        QCOMPARE(visual->width(), 400.0);
        const QPointF middle = visual->mapRectToItem(stage, visual->editorRect()).center();
        QVERIFY2(qAbs(middle.x() - 512) < 1 && qAbs(middle.y() - 512) < 1,
                 qPrintable(QStringLiteral("(%1, %2)").arg(middle.x()).arg(middle.y())));
    }

    // The look of a text shape applied to a rich text keeps the rich text's words: the shape
    // shows them as plain text, never the HTML they are stored as.
    void richTextTakesTextShapeLook()
    {
        const QString words = QStringLiteral("Fish & <chips>");
        const QVariantMap args { { QStringLiteral("rect"), QRectF(100, 100, 400, 0) },
                                 { QStringLiteral("text"), words } };
        auto *rich = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kRichText, args));
        QVERIFY(rich);
        ZSymbol *target = addSymbol(rich);
        // Stored as the editor stores it: HTML.
        QVariant html;
        QVERIFY(QMetaObject::invokeMethod(rich, "editedText", Q_RETURN_ARG(QVariant, html)));
        QVERIFY(html.toString().contains(QStringLiteral("&amp;")));
        history().modifyArgumentValue(textArgument(rich), html);

        auto *look = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kTextShape, {}));
        QVERIFY(look);
        ZSymbol *source = ZSymbol::createSymbol();
        source->setVisual(look, false);
        const QList<ZSymbol *> result =
            history().symbols().applySymbolFormat({ target }, source, true);
        QCOMPARE(result.size(), 1);
        ZSymbolVisual *restyled = result.first()->visual();
        QCOMPARE(restyled->guidTemplate(), kTextShape);
        QCOMPARE(outlineOf(restyled)->text(), words);

        // A plain text visual shows it the same way.
        auto *plain = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kPlainText, {}));
        QVERIFY(plain);
        addSymbol(plain);
        textArgument(plain)->setValue(html);
        auto *item = qvariant_cast<QQuickItem *>(plain->property("textItem"));
        QVERIFY(item);
        QCOMPARE(item->property("text").toString(), words);
    }

    // The attribute panels: the text panel offers the system's fonts and changes the font as
    // one undo step; the 3D panel sets the texture. Both are shown beside the page for a
    // screenshot.
    void attributePanels()
    {
        const QVariantMap args { { QStringLiteral("rect"), QRectF(20, 20, 300, 0) },
                                 { QStringLiteral("text"), QStringLiteral("Panel") } };
        auto *text = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kRichText, args));
        auto *cube = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(
            k3D, QVariantMap { { QStringLiteral("rect"), QRectF(20, 200, 240, 200) } }));
        QVERIFY(text && cube);
        addSymbol(text);
        addSymbol(cube);
        ZAttributeEditor *textPanel = resource().queryTemplateAttributeEditor(text);
        QVERIFY(textPanel);
        QCOMPARE(textPanel->target(), text);
        QVariant families;
        QVERIFY(QMetaObject::invokeMethod(textPanel, "families", Q_RETURN_ARG(QVariant, families)));
        QVERIFY(families.toStringList().contains(QStringLiteral("DejaVu Sans")));
        QVERIFY(!families.toStringList().contains(QString()));

        const QFont before = text->attribute()->property("font").value<QFont>();
        const int steps = history().undoStack()->count();
        QVariant font;
        QVERIFY(QMetaObject::invokeMethod(textPanel, "fontWith", Q_RETURN_ARG(QVariant, font),
                                          Q_ARG(QVariant, QStringLiteral("family")),
                                          Q_ARG(QVariant, QStringLiteral("DejaVu Sans"))));
        QVERIFY(QMetaObject::invokeMethod(
            textPanel, "setValue", Q_ARG(QVariant, QStringLiteral("font")), Q_ARG(QVariant, font)));
        QCOMPARE(history().undoStack()->count(), steps + 1);
        const QFont after = text->attribute()->property("font").value<QFont>();
        QCOMPARE(after.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(after.pixelSize(), before.pixelSize());
        history().undo();
        QCOMPARE(text->attribute()->property("font").value<QFont>().family(), before.family());
        history().redo();

        ZAttributeEditor *cubePanel = resource().queryTemplateAttributeEditor(cube);
        QVERIFY(cubePanel);
        const QUrl texture = QUrl::fromLocalFile(texturePicture());
        QVERIFY(QMetaObject::invokeMethod(cubePanel, "setValue",
                                          Q_ARG(QVariant, QStringLiteral("texture")),
                                          Q_ARG(QVariant, texture)));
        QCOMPARE(cube->attribute()->property("texture").toUrl(), texture);

        // Shown at the right of the window, over the page view's margin.
        QQuickItem *content = window()->contentItem();
        textPanel->setParentItem(content);
        textPanel->setPosition(QPointF(740, 10));
        textPanel->setSize(QSizeF(250, textPanel->implicitHeight()));
        QVERIFY(m_view.renderFrame());
        // The family list shows the text's family.
        auto *familyBox = textPanel->findChild<QQuickItem *>(QStringLiteral("familyBox"));
        QVERIFY(familyBox);
        QCOMPARE(familyBox->property("currentText").toString(), QStringLiteral("DejaVu Sans"));
        textPanel->setSize(QSizeF(250, textPanel->implicitHeight()));
        cubePanel->setParentItem(content);
        cubePanel->setPosition(QPointF(740, textPanel->implicitHeight() + 30));
        cubePanel->setSize(QSizeF(250, cubePanel->implicitHeight()));
        QVERIFY(waitForPaint(qobject_cast<Z3DVisual *>(cube)));
        QVERIFY(!m_view.saveScreenshot(QStringLiteral("attribute-panels")).isEmpty());
        textPanel->setParentItem(nullptr);
        cubePanel->setParentItem(nullptr);
    }

    // Screenshots: the three texts with the rich text being edited (a word selected), and the
    // 3D cube without and with a texture.
    void screenshots()
    {
        const QVariantMap richArgs { { QStringLiteral("rect"), QRectF(30, 30, 360, 0) },
                                     { QStringLiteral("text"),
                                       QStringLiteral("Rich text being edited") } };
        auto *rich =
            qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kRichText, richArgs));
        const QVariantMap plainArgs { { QStringLiteral("rect"), QRectF(30, 200, 360, 0) },
                                      { QStringLiteral("text"),
                                        QStringLiteral("Plain text\nin two lines") } };
        auto *plain =
            qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kPlainText, plainArgs));
        const QVariantMap shapeArgs { { QStringLiteral("rect"), QRectF(30, 380, 0, 0) },
                                      { QStringLiteral("text"), QStringLiteral("Outline") } };
        auto *shape =
            qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kTextShape, shapeArgs));
        auto *cube = qobject_cast<Z3DVisual *>(resource().createVisualByGuid(
            k3D, QVariantMap { { QStringLiteral("rect"), QRectF(450, 40, 300, 240) } }));
        auto *textured = qobject_cast<Z3DVisual *>(resource().createVisualByGuid(
            k3D, QVariantMap { { QStringLiteral("rect"), QRectF(450, 320, 300, 240) } }));
        QVERIFY(rich && plain && shape && cube && textured);
        textured->attribute()->setProperty("texture", QUrl::fromLocalFile(texturePicture()));
        for (ZSymbolVisual *visual : { rich, plain, shape, static_cast<ZSymbolVisual *>(cube),
                                       static_cast<ZSymbolVisual *>(textured) })
            addSymbol(visual);
        QVERIFY(waitForPaint(cube));
        QVERIFY(waitForPaint(textured));

        QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, middleOf(rich));
        auto *editor = qobject_cast<ZEditor *>(m_view.explorer()->currentTool());
        QVERIFY(editor);
        auto *item = qvariant_cast<QQuickItem *>(rich->property("textItem"));
        QVERIFY(QMetaObject::invokeMethod(item, "select", Q_ARG(int, 5), Q_ARG(int, 9)));
        QVERIFY(QMetaObject::invokeMethod(editor, "apply", Q_ARG(QVariant, QStringLiteral("bold")),
                                          Q_ARG(QVariant, true)));
        QVERIFY(waitForPaint(cube));
        const QImage frame = m_view.grabWindow();
        QVERIFY(!frame.isNull());
        QVERIFY(!ZPageViewFixture::saveScreenshot(frame, QStringLiteral("text-and-3d-visuals"))
                     .isEmpty());

        // The cubes draw: the plain one in its blue, the textured one in red and blue.
        bool plainBlue = false;
        for (int x = 520; x <= 680; x += 4) {
            const QRgb c = frame.pixel(m_view.stageToWindow(QPointF(x, 160)));
            plainBlue = plainBlue || (qBlue(c) > 120 && qBlue(c) > qRed(c) + 40);
        }
        QVERIFY2(plainBlue, "the cube does not show");
        bool red = false;
        bool blue = false;
        for (int x = 520; x <= 680; x += 4) {
            const QRgb c = frame.pixel(m_view.stageToWindow(QPointF(x, 450)));
            red = red || (qRed(c) > 120 && qBlue(c) < 80);
            blue = blue || (qBlue(c) > 120 && qRed(c) < 80);
        }
        QVERIFY2(red && blue, "the texture does not show on the cube");

        QTest::keyClick(window(), Qt::Key_Escape);
    }
};

ZEKRA_TEST_MAIN(tst_ZTextVisualTemplates)
#include "tst_ztextvisualtemplates.moc"
