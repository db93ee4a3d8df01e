// The tools and panels that templates name, as the library hands them out: one creator,
// editor and attribute panel per URL shared and re-targeted, the page panel, the shape editor,
// the cache that creators and editors share, tools and templates registered at run time, and
// what a closing document frees.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "Store/ZUserOperation.h"
#include "document/ZAttributeEditor.h"
#include "document/ZDocument.h"
#include "document/ZEditor.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZCategorizeItem.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/Template/ZBlenderTemplate.h"
#include "resource/Template/ZSwitcherTemplate.h"
#include "resource/Template/ZTemplate.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZCreatorOption.h"
#include "visuals/ShapeEditor/ZShapeEditor.h"
#include "visuals/ZShape.h"

#include <QChildEvent>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QSignalSpy>

#include <functional>

namespace {

using Library = ZTestTemplateLibrary;

// A visual whose editor and attribute panel are QML of another class.
const QString kWrongToolsGuid = QStringLiteral("7E57A1A1-0000-4000-8000-0000000007B1");

// The objects the engine's QML loader makes while it lives: each is a child of the engine
// object once made.
class MadeObjects : public QObject
{
public:
    // Counting starts here, so a test makes this object after its elements and just before the
    // queries it wants to measure. The destructor takes the filter off again, and objects made
    // later go unseen.
    MadeObjects() { zekra().installEventFilter(this); }
    ~MadeObjects() override { zekra().removeEventFilter(this); }

    int count() const { return m_made.size(); }
    // How many of them still exist.
    int alive() const
    {
        // A QPointer turns null when its object is destroyed, so entries stay in the list and only
        // the live ones add one.
        int alive = 0;
        for (const QPointer<QObject> &object : m_made)
            alive += object ? 1 : 0;
        return alive;
    }

protected:
    // The child may still be under construction when this event arrives, so only its pointer is
    // stored and nothing is called on it. The base class result lets the event go on to the engine
    // object.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            m_made.append(static_cast<QChildEvent *>(event)->child());
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QPointer<QObject>> m_made;
};

// The file a QML-made object was made from.
QUrl madeFrom(QObject *object)
{
    // An object made in C++ has no QML context and gives an empty URL, which then fails the
    // comparison with a file instead of crashing.
    QQmlContext *context = object ? QQmlEngine::contextForObject(object) : nullptr;
    return context ? context->baseUrl() : QUrl();
}

ZEditable *createElement(const QString &guid)
{
    // The caller owns the element; the tests hold it in a QScopedPointer. The result is null if
    // nothing was made or the visual is no ZEditable.
    return qobject_cast<ZEditable *>(resource().createVisualByGuid(guid, QVariant()));
}

void writeQml(const QString &path, const QByteArray &qml)
{
    // Creates the missing parent folders, as opening a file for writing does not.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed check leaves only this helper: the caller runs on, though Qt Test has already
    // marked the running test as failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(qml), qint64(qml.size()));
}

} // namespace

// All slots share one running core, so tools cached by one slot are still there in the next. Some
// counts rely on that order: editorAndPanelShared() must be the first to ask for the attribute
// panel file, and cacheAnswersOnlyItsClass() the first to ask for the creator option. Tests look
// at changes within the slot, through MadeObjects and signal spies, rather than at totals.
class TestZResourceQueries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void templateCreator();
    void editorAndPanelShared();
    void pagePanel();
    void toolsOfAnotherClass();
    void cacheAnswersOnlyItsClass();
    void registerCreatorEditorByUrl();
    void registerCreatorEditorByTool();
    void registerTemplates_data();
    void registerTemplates();
    void registerRefusesKnownGuid();
    void shapeEditor();
    // Closes the document: keep last.
    void closingDocumentFreesPanels();

private:
    QString commonFile(const QString &name) const
    {
        // Only builds the path. Whether the file exists is up to initTestCase(), which writes two
        // files here and leaves out Missing.qml, so that loading it fails.
        return QDir(m_core.templateFolder())
            .absoluteFilePath(QStringLiteral("systemLibrary/common/") + name);
    }

    ZekraCoreFixture m_core;
    // Path of the panel file for pages, kept from initTestCase() so that pagePanel() can check
    // where the panel came from.
    QString m_pagePanel;
};

void TestZResourceQueries::initTestCase()
{
    // Every template and tool file is written before m_core.start(), so that the library finds
    // them when it loads.
    QVERIFY(m_core.installTestTemplates());
    Library library(m_core.templateFolder());
    QVERIFY(library.addShapeTemplates());
    QVERIFY(library.addToolTemplates());
    m_pagePanel = Library::addPageAttributeEditor(m_core.templateFolder());
    QVERIFY(!m_pagePanel.isEmpty());

    // Valid QML that loads without error but yields a plain Item. The failure it provokes is
    // therefore one of class and not of loading.
    const QByteArray item = "import QtQuick 2.5\nItem {}\n";
    QVERIFY(library.addTemplate(Library::Visual, kWrongToolsGuid, QStringLiteral("TT_VISUAL"),
                                "import QtQuick 2.5\nimport Zekra 1.0\nZSymbolVisual {}\n"));
    // The template must exist first, as both tool files go into its own folder.
    writeQml(library.templateFolder(Library::Visual, kWrongToolsGuid) +
                 QStringLiteral("/editor.qml"),
             item);
    writeQml(library.templateFolder(Library::Visual, kWrongToolsGuid) +
                 QStringLiteral("/attributeEditor.qml"),
             item);
    writeQml(commonFile(QStringLiteral("RegisteredEditor.qml")),
             "import QtQuick 2.5\nimport Zekra 1.0\nZEditor {}\n");
    writeQml(commonFile(QStringLiteral("NoTool.qml")), item);

    QVERIFY(m_core.start());
    // pagePanel() and shapeEditor() need a main stage, so a document is created if the start left
    // none.
    if (document().empty())
        QVERIFY(document().create());
}

void TestZResourceQueries::cleanupTestCase()
{
    m_core.stop();
}

void TestZResourceQueries::templateCreator()
{
    const QString guid = Library::toolVisualGuid();
    // The store of user operations may be missing; the count is then zero here and the comparison
    // at the end is skipped.
    const int counted = userOperationPtr() ? userOperationPtr()->operationCount(guid) : 0;

    // Listeners hear of the new template when the parameter is in place too.
    QString guidSeen;
    QVariant parameterSeen;
    ZCreator *creator = resource().queryTemplateCreator(guid);
    QVERIFY(creator);
    QCOMPARE(madeFrom(creator), Library(m_core.templateFolder()).toolFileUrl("creator.qml"));
    QCOMPARE(creator->guidTemplate(), guid);
    // No parameter was given, so the creator carries the template's own default.
    QCOMPARE(creator->parameter(), QVariant(QVariantMap { { QStringLiteral("points"), 3.0 } }));

    // Connected after the first query, so only the second one is counted. That query names the
    // same template with another parameter and must still signal once.
    QSignalSpy changed(creator, &ZCreator::guidTemplateChanged);
    connect(creator, &ZCreator::guidTemplateChanged, this, [&]() {
        guidSeen = creator->guidTemplate();
        parameterSeen = creator->parameter();
    });
    QCOMPARE(resource().queryTemplateCreator(guid, QStringLiteral("given")), creator);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(guidSeen, guid);
    QCOMPARE(parameterSeen, QVariant(QStringLiteral("given")));
    // The shared creator outlives this slot, while the lambda refers to local variables. Left
    // connected, a later query would write to variables that are gone.
    disconnect(creator, nullptr, this, nullptr);

    // Visual templates only; queries count no use.
    QVERIFY(!resource().queryTemplateCreator(Library::backgroundGuid()));
    QVERIFY(!resource().queryTemplateCreator(QStringLiteral("no such template")));
    if (userOperationPtr())
        QCOMPARE(userOperationPtr()->operationCount(guid), counted);
}

void TestZResourceQueries::editorAndPanelShared()
{
    QScopedPointer<ZEditable> first(createElement(Library::toolVisualGuid()));
    QScopedPointer<ZEditable> second(createElement(Library::toolVisualGuid()));
    // This template names the same panel file as the tool visual, but has creator and editor
    // swapped, which cacheAnswersOnlyItsClass() uses.
    QScopedPointer<ZEditable> crossed(createElement(Library::crossedToolsGuid()));
    QVERIFY(first && second && crossed);
    const Library library(m_core.templateFolder());

    // One editor for the elements of the template, re-targeted at each query.
    ZEditor *editor = resource().queryTemplateEditor(first.data());
    QVERIFY(editor);
    QCOMPARE(madeFrom(editor), library.toolFileUrl("editor.qml"));
    QCOMPARE(editor->target(), first.data());
    QCOMPARE(editor->guidTemplate(), Library::toolVisualGuid());
    // The spy starts after the editor took its first target, so the single signal belongs to the
    // move from first to second.
    QSignalSpy retargeted(editor, &ZEditor::targetChanged);
    // Asking the element itself leads to the same shared editor and moves its target as a query to
    // the library does.
    QCOMPARE(second->editor(), editor);
    QCOMPARE(editor->target(), second.data());
    QCOMPARE(retargeted.count(), 1);

    // One panel per URL: asked again for its target it is answered as it is; every element
    // of the templates naming that file shares it.
    MadeObjects made;
    ZAttributeEditor *panel = resource().queryTemplateAttributeEditor(first.data());
    QVERIFY(panel);
    // The one object is the panel. This holds only while no earlier slot has asked for the same
    // file.
    QCOMPARE(made.count(), 1);
    QCOMPARE(madeFrom(panel), library.toolFileUrl("attributeEditor.qml"));
    QCOMPARE(panel->target(), first.data());
    QCOMPARE(resource().queryTemplateAttributeEditor(first.data()), panel);
    QCOMPARE(second->attributeEditor(), panel);
    QCOMPARE(panel->target(), second.data());
    QCOMPARE(resource().queryTemplateAttributeEditor(crossed.data()), panel);
    QCOMPARE(panel->target(), crossed.data());
    QCOMPARE(panel->guidTemplate(), Library::crossedToolsGuid());
    // Still one object after four queries for three elements of two templates.
    QCOMPARE(made.count(), 1);

    // An element that goes away leaves neither the editor nor the panel pointing at it.
    QSignalSpy panelRetargeted(panel, &ZAttributeEditor::targetChanged);
    // The panel points at crossed since the last query, so deleting that element must clear the
    // target and signal it once.
    crossed.reset();
    QCOMPARE(panelRetargeted.count(), 1);
    QVERIFY(!panel->target());
    // The panel queries left the editor alone: it still points at second, and loses its target
    // only now.
    second.reset();
    QVERIFY(!editor->target());

    QVERIFY(!resource().queryTemplateEditor(nullptr));
    QVERIFY(!resource().queryTemplateAttributeEditor(nullptr));
}

void TestZResourceQueries::pagePanel()
{
    ZStage *page = document().mainStage();
    QVERIFY(page);
    // Without a template guid the panel cannot come from a template, so the library has to choose
    // it because the element is a page.
    QVERIFY(page->guidTemplate().isEmpty());
    ZAttributeEditor *panel = resource().queryTemplateAttributeEditor(page);
    QVERIFY(panel);
    QCOMPARE(madeFrom(panel), QUrl::fromLocalFile(m_pagePanel));
    QCOMPARE(panel->target(), page);

    // Every page shares it.
    QScopedPointer<ZStage> other(new ZStage);
    QCOMPARE(resource().queryTemplateAttributeEditor(other.data()), panel);
    QCOMPARE(panel->target(), other.data());

    // Other elements without template have none.
    QScopedPointer<QObject> bare(
        m_core.createQml("import QtQuick 2.5\nimport Zekra 1.0\nZSymbolVisual {}\n"));
    // Makes sure that the null answers below come from the missing template and not from a failed
    // cast, which would pass null as well.
    QVERIFY(qobject_cast<ZEditable *>(bare.data()));
    QVERIFY(!resource().queryTemplateAttributeEditor(qobject_cast<ZEditable *>(bare.data())));
    QVERIFY(!resource().queryTemplateEditor(qobject_cast<ZEditable *>(bare.data())));
}

void TestZResourceQueries::toolsOfAnotherClass()
{
    QScopedPointer<ZEditable> element(createElement(kWrongToolsGuid));
    QScopedPointer<ZEditable> plain(createElement(Library::visualGuid()));
    QVERIFY(element && plain);
    // Made after the two elements, whose own QML objects would otherwise be counted too.
    MadeObjects made;
    QVERIFY(!resource().queryTemplateEditor(element.data()));
    QVERIFY(!resource().queryTemplateAttributeEditor(element.data()));
    // Both were made and destroyed at once.
    QCOMPARE(made.count(), 2);
    QCOMPARE(made.alive(), 0);

    // A template naming no tool file (the files are absent) gives none, and makes nothing.
    QVERIFY(!resource().queryTemplateEditor(plain.data()));
    QVERIFY(!resource().queryTemplateAttributeEditor(plain.data()));
    QVERIFY(!resource().queryCreatorOptionByNameUrl(QUrl()));
    // The three queries for absent files added nothing to the two objects made before.
    QCOMPARE(made.count(), 2);
}

// Creators and editors share one cache; a query meeting the other class answers null and
// makes nothing.
void TestZResourceQueries::cacheAnswersOnlyItsClass()
{
    const Library library(m_core.templateFolder());
    QScopedPointer<ZEditable> element(createElement(Library::toolVisualGuid()));
    QScopedPointer<ZEditable> crossed(createElement(Library::crossedToolsGuid()));
    // Editor and creator are both put in the cache here, so each crossed query below meets an
    // entry of the other class instead of loading a file.
    ZEditor *editor = resource().queryTemplateEditor(element.data());
    ZCreator *creator = resource().queryTemplateCreator(Library::toolVisualGuid());
    QVERIFY(editor && creator);

    MadeObjects made;
    // The crossed template's creator is the cached editor, its editor the cached creator.
    QVERIFY(!resource().queryTemplateCreator(Library::crossedToolsGuid()));
    QVERIFY(!resource().queryTemplateEditor(crossed.data()));
    QVERIFY(!resource().queryCreatorByNameUrl(library.toolFileUrl("editor.qml")));
    QVERIFY(!resource().queryEditorByNameUrl(library.toolFileUrl("creator.qml")));
    // Names serve as keys as well as file URLs: the shape editor is registered under this name,
    // but it is no creator.
    QVERIFY(!resource().queryCreatorByNameUrl(QUrl(QStringLiteral("ShapeEditor"))));
    // None of the five refused queries loaded a file.
    QCOMPARE(made.count(), 0);
    QCOMPARE(resource().queryEditorByNameUrl(library.toolFileUrl("editor.qml")), editor);
    QCOMPARE(resource().queryCreatorByNameUrl(library.toolFileUrl("creator.qml")), creator);
    QCOMPARE(resource().queryTemplateEditor(element.data()), editor);

    // An empty URL names no tool, whatever cached tools have no name.
    QVERIFY(editor->name().isEmpty());
    QVERIFY(!resource().queryEditorByNameUrl(QUrl()));
    QVERIFY(!resource().queryCreatorByNameUrl(QUrl()));

    // Creator options have a cache of their own.
    ZCreatorOption *option =
        resource().queryCreatorOptionByNameUrl(library.toolFileUrl("creatorOption.qml"));
    QVERIFY(option);
    QCOMPARE(resource().queryCreatorOptionByNameUrl(library.toolFileUrl("creatorOption.qml")),
             option);
    // The file is already cached as an editor, yet it is loaded again because options are looked
    // up elsewhere. The new object is no ZCreatorOption and is destroyed.
    QVERIFY(!resource().queryCreatorOptionByNameUrl(library.toolFileUrl("editor.qml")));
    // Two were made, the option and the rejected editor, and one lives, the option. Had an earlier
    // slot asked for the option, the first number would be one.
    QCOMPARE(made.count(), 2);
    QCOMPARE(made.alive(), 1);
}

void TestZResourceQueries::registerCreatorEditorByUrl()
{
    const QUrl url = QUrl::fromLocalFile(commonFile(QStringLiteral("RegisteredEditor.qml")));
    MadeObjects made;
    QVERIFY(resource().registerCreatorEditor(url));
    // An equal URL built anew from its text counts as the same tool: the answer is true again, but
    // no second editor is made.
    QVERIFY(resource().registerCreatorEditor(QUrl(url.toString())));
    QCOMPARE(made.count(), 1);
    ZEditor *editor = resource().queryEditorByNameUrl(url);
    QVERIFY(editor);
    QCOMPARE(madeFrom(editor), url);
    QCOMPARE(made.count(), 1);

    // QML that makes no tool is refused and destroyed.
    QVERIFY(!resource().registerCreatorEditor(
        QUrl::fromLocalFile(commonFile(QStringLiteral("NoTool.qml")))));
    // The editor from above and the rejected Item make two, of which only the editor is alive.
    QCOMPARE(made.count(), 2);
    QCOMPARE(made.alive(), 1);
    QVERIFY(!resource().registerCreatorEditor(
        QUrl::fromLocalFile(commonFile(QStringLiteral("Missing.qml")))));
}

void TestZResourceQueries::registerCreatorEditorByTool()
{
    // The library owns what it takes; the test keeps what it refuses.
    auto *first = new ZCreator;
    first->setName(QStringLiteral("TestCreatorTool"));
    QVERIFY(resource().registerCreatorEditor(first));
    // The name is already taken, so this one is refused and the scoped pointer has to free it.
    QScopedPointer<ZCreator> second(new ZCreator);
    second->setName(QStringLiteral("TestCreatorTool"));
    QVERIFY(!resource().registerCreatorEditor(second.data()));
    QCOMPARE(resource().queryCreatorByNameUrl(QUrl(QStringLiteral("TestCreatorTool"))), first);
    // The name is known but belongs to a creator, so the query for an editor answers null.
    QVERIFY(!resource().queryEditorByNameUrl(QUrl(QStringLiteral("TestCreatorTool"))));

    QScopedPointer<ZTool> plain(new ZTool);
    plain->setName(QStringLiteral("PlainTool"));
    // A name alone is not enough: a tool that is neither creator nor editor is refused.
    QVERIFY(!resource().registerCreatorEditor(plain.data()));
    // The cast selects the overload that takes a tool rather than the one that takes a URL.
    QVERIFY(!resource().registerCreatorEditor(static_cast<ZTool *>(nullptr)));

    // The shape editor that start-up registered keeps its name.
    QScopedPointer<ZShapeEditor> shapeEditor(new ZShapeEditor);
    QVERIFY(!resource().registerCreatorEditor(shapeEditor.data()));
    QVERIFY(resource().queryEditorByNameUrl(QUrl(QStringLiteral("ShapeEditor"))) !=
            shapeEditor.data());
}

void TestZResourceQueries::registerTemplates_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("templateType");
    QTest::newRow("visual") << int(ZResource::VisualTemplates) << QStringLiteral("ZTemplate")
                            << int(ZTemplate::TT_VISUAL);
    QTest::newRow("background") << int(ZResource::BackgroundTemplates)
                                << QStringLiteral("ZTemplate") << int(ZTemplate::TT_BACKGROUND);
    QTest::newRow("effect") << int(ZResource::EffectTemplates) << QStringLiteral("ZTemplate")
                            << int(ZTemplate::TT_EFFECT);
    QTest::newRow("frame") << int(ZResource::FrameTemplates) << QStringLiteral("ZTemplate")
                           << int(ZTemplate::TT_FRAME);
    // Blender and switcher items are not expected to be a ZTemplate, so registerTemplates() never
    // compares their -1 with a type.
    QTest::newRow("blender") << int(ZResource::BlenderTemplates)
                             << QStringLiteral("ZBlenderTemplate") << -1;
    QTest::newRow("switcher") << int(ZResource::SwitcherTemplates)
                              << QStringLiteral("ZSwitcherTemplate") << -1;
}

void TestZResourceQueries::registerTemplates()
{
    QFETCH(int, category);
    QFETCH(QString, className);
    QFETCH(int, templateType);
    // The library keeps what earlier rows registered, so each row needs its own guid and
    // sub-category name. Category 3, for example, gives a guid ending in C03, and the row "visual"
    // the name "Run time visual".
    const QString guid = QStringLiteral("7E57A1A1-0000-4000-8000-00000000C0%1").arg(category);
    const QString subName = QStringLiteral("Run time ") + QTest::currentDataTag();
    const QUrl icon(QStringLiteral("qrc:/images/PageIcon.png"));
    // The URLs all differ, so two arguments swapped on the way into the template show up in the
    // comparisons below.
    const QUrl define(QStringLiteral("qrc:/define.qml"));
    const QUrl panel(QStringLiteral("qrc:/panel.qml"));
    const QUrl creator(QStringLiteral("qrc:/creator.qml"));
    const QUrl editor(QStringLiteral("qrc:/editor.qml"));

    ZResource &library = resource();
    // Hides the different argument lists: only visuals take a creator, and blenders and switchers
    // take neither panel nor editor. It is called twice with the same values to test the refusal
    // of a duplicate.
    const auto add = [&]() {
        switch (ZResource::TemplateCategory(category)) {
        case ZResource::VisualTemplates:
            return library.registerVisual(subName, guid, "Registered", icon, define, panel, creator,
                                          editor);
        case ZResource::BackgroundTemplates:
            return library.registerBackground(subName, guid, "Registered", icon, define, panel,
                                              editor);
        case ZResource::EffectTemplates:
            return library.registerEffect(subName, guid, "Registered", icon, define, panel, editor);
        case ZResource::FrameTemplates:
            return library.registerFrame(subName, guid, "Registered", icon, define, panel, editor);
        case ZResource::BlenderTemplates:
            return library.registerBlender(subName, guid, "Registered", icon, define);
        case ZResource::SwitcherTemplates:
            return library.registerSwitcher(subName, guid, "Registered", icon, define);
        // A category without a case of its own makes the first add() check fail.
        default:
            return false;
        }
    };

    QSignalSpy changed(&library, &ZResource::resourceChanged);
    QVERIFY(add());
    ZCategorize *target = library.templateCategory(ZResource::TemplateCategory(category));
    // No sub-category had this name before, so finding it with exactly one item shows that the
    // registration made it.
    ZSubCategorize *sub = target->querySubCategorize(subName);
    QVERIFY(sub);
    QCOMPARE(sub->name(), subName);
    QCOMPARE(sub->count(), 1);
    ZAbstractCategorizeItem *item = sub->itemList().first();
    QCOMPARE(QString::fromLatin1(item->metaObject()->className()), className);
    // The cast brings both sides to one pointer type, which QCOMPARE requires.
    QCOMPARE(static_cast<ZAbstractCategorizeItem *>(
                 library.findTemplate(ZResource::TemplateCategory(category), guid)),
             item);
    QCOMPARE(library.queryName(guid), QStringLiteral("Registered"));
    if (auto *tpl = qobject_cast<ZTemplate *>(item)) {
        // The arguments come as icon, define, panel, then creator and editor.
        QCOMPARE(int(tpl->type()), templateType);
        QCOMPARE(tpl->url(), define);
        QCOMPARE(tpl->attributeEditor(), panel);
        QCOMPARE(tpl->editor(), editor);
        // For backgrounds, effects and frames no creator was passed, so theirs must be empty.
        QCOMPARE(tpl->creator(), templateType == ZTemplate::TT_VISUAL ? creator : QUrl());
        QVERIFY(tpl->creatorOption().isEmpty());
    } else {
        QCOMPARE(qobject_cast<ZCategorizeItem *>(item)->url(), define);
    }

    // A second registration changes nothing; geometries are never registered.
    QVERIFY(!add());
    QCOMPARE(sub->count(), 1);
    QVERIFY(!library.registerGeometry(subName, QStringLiteral("GEOMETRY"), "Geometry", icon, define,
                                      panel, editor));
    // Neither the accepted registration nor the refused ones emit resourceChanged.
    QCOMPARE(changed.count(), 0);
}

void TestZResourceQueries::registerRefusesKnownGuid()
{
    ZResource &library = resource();
    const int subs = library.visualTemplates()->count();
    QVERIFY(!library.registerVisual(QStringLiteral("Another"), Library::visualGuid(), "Twice",
                                    QUrl(), QUrl(), QUrl(), QUrl(), QUrl()));
    // An unchanged count shows that the refused call did not leave an empty "Another" sub-category
    // behind.
    QCOMPARE(library.visualTemplates()->count(), subs);
    QCOMPARE(library.queryName(Library::visualGuid()), QStringLiteral("Test visual"));

    // The names are searched through the visual templates before the backgrounds.
    QVERIFY(library.registerBackground(QStringLiteral("Shadow"), Library::visualGuid(),
                                       "Background twin", QUrl(), QUrl(), QUrl(), QUrl()));
    QCOMPARE(library.queryName(Library::visualGuid()), QStringLiteral("Test visual"));
}

void TestZResourceQueries::shapeEditor()
{
    auto *editor =
        qobject_cast<ZShapeEditor *>(resource().queryEditorByNameUrl(QUrl("ShapeEditor")));
    QVERIFY(editor);
    QCOMPARE(editor->name(), QStringLiteral("ShapeEditor"));

    ZStage *page = document().mainStage();
    ZDesigner &d = designer();
    QVERIFY(page);
    d.setDesignPage(page);
    // The visual goes to the symbol and the symbol to the page, so the returned pointer is only
    // for selecting the symbol and removing it at the end.
    const auto place = [page](const QString &guid) {
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(
            qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, QVariant())), true);
        page->appendSymbol(symbol);
        return symbol;
    };
    ZSymbol *text = place(Library::textVisualGuid());
    ZSymbol *shape = place(Library::rectangleShapeGuid());
    QVERIFY(qobject_cast<ZShape *>(shape->visual()));

    d.unselectAll();
    QVERIFY(!resource().getShapeEditor());
    d.select(QList<ZSymbol *> { text, shape }, true);
    // The shape is selected too, but the text comes first. The null answer that follows shows that
    // a shape further back in the selection does not count.
    QCOMPARE(d.symbolSelection().first(), text);
    QVERIFY(!resource().getShapeEditor());
    QVERIFY(!editor->target());

    d.select(shape, true);
    QCOMPARE(resource().getShapeEditor(), editor);
    // The target is the visual inside the selected symbol, not the symbol itself.
    QCOMPARE(editor->target(), shape->visual());
    QCOMPARE(editor->guidTemplate(), Library::rectangleShapeGuid());

    d.unselectAll();
    // The symbols are removed from the page so that the next slot finds it without them, and the
    // shared editor must not keep pointing at the removed visual.
    page->removeSymbols({ text, shape }, true);
    QVERIFY(!editor->target());
}

void TestZResourceQueries::closingDocumentFreesPanels()
{
    const Library library(m_core.templateFolder());
    QScopedPointer<ZEditable> element(createElement(Library::toolVisualGuid()));
    // QPointers, because most of these objects are destroyed by the close and the test has to see
    // that without touching freed memory.
    QPointer<ZAttributeEditor> panel = resource().queryTemplateAttributeEditor(element.data());
    QPointer<ZAttributeEditor> pagePanel =
        resource().queryTemplateAttributeEditor(document().mainStage());
    QPointer<ZCreatorOption> option =
        resource().queryCreatorOptionByNameUrl(library.toolFileUrl("creatorOption.qml"));
    QPointer<ZEditor> editor = resource().queryTemplateEditor(element.data());
    QPointer<ZSubCategorize> used = resource().usedShapeStyleCategorize();
    QVERIFY(panel && pagePanel && option && editor && used);

    QSignalSpy changed(&resource(), &ZResource::resourceChanged);
    QSignalSpy panelRetargeted(panel.data(), &ZAttributeEditor::targetChanged);
    document().close();
    // Checked right after close() returns, without the test running an event loop in between, so
    // the objects must be gone by then.
    QVERIFY(!panel && !pagePanel && !option && !used);
    // The panel still had element as its target when it was destroyed, and went without signalling
    // a change.
    QCOMPARE(panelRetargeted.count(), 0);
    // One signal for the whole close, not one for each object freed.
    QCOMPARE(changed.count(), 1);

    // A new, empty sub-category of used styles, in no category.
    ZSubCategorize *fresh = resource().usedShapeStyleCategorize();
    QVERIFY(fresh);
    QCOMPARE(fresh->name(), QStringLiteral("used"));
    QVERIFY(!fresh->category());
    // The library is its parent and so deletes it, as no category holds it.
    QCOMPARE(fresh->parent(), &resource());
    QCOMPARE(fresh->count(), 0);

    // Editors stay; the panels are made afresh.
    QVERIFY(editor);
    QCOMPARE(resource().queryTemplateEditor(element.data()), editor.data());
    MadeObjects made;
    ZAttributeEditor *newPanel = resource().queryTemplateAttributeEditor(element.data());
    QVERIFY(newPanel);
    // The element outlived the document, and its first query loads the panel file again; the
    // creator option below makes the second object.
    QCOMPARE(made.count(), 1);
    QCOMPARE(newPanel->target(), element.data());
    QVERIFY(resource().queryCreatorOptionByNameUrl(library.toolFileUrl("creatorOption.qml")));
    QCOMPARE(made.count(), 2);

    // The new panel follows the life of its target just as the old one did.
    element.reset();
    QVERIFY(!newPanel->target());
    // Ends the slot with a document open, as it began, before cleanupTestCase() stops the core.
    QVERIFY(document().create());
}

ZEKRA_TEST_MAIN(TestZResourceQueries)

#include "tst_zresourcequeries.moc"
