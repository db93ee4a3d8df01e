// The value commands: item and geometry attributes, gradient stops and the gradient background,
// editor rectangles and symbol positions, the design page's size, and the page arguments'
// values, list membership and bindings. Each is checked for what it changes, how it merges,
// that undo and redo bring the document back exactly, and what it owns on every way the undo
// stack lets go of it.
#include "ZHistoryReplay.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "document/geometry/ZGeometry.h"
#include "editing/Commands/CommonEditCommands/ZAddGradientCommand.h"
#include "editing/Commands/CommonEditCommands/ZAppendArgumentCommand.h"
#include "editing/Commands/CommonEditCommands/ZBindArgumentCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyArgumentCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyBackgroundGradientCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyDesignerPageSize.h"
#include "editing/Commands/CommonEditCommands/ZModifyGeometryAttrbuteCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyGradientPositionCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyItemAttrbuteCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolEditorRectCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolsPosition.h"
#include "editing/Commands/CommonEditCommands/ZRemoveArgumentCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveGradientCommand.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ZStyleShape.h"

#include <QJsonObject>
#include <QPointer>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QUndoStack>

#include <limits>

namespace {

// The command classes, for the tables that run every one of them.
enum Kind {
    // The values serve as indexes into kKindNames and as the range the replay and ownership tables
    // loop over. A new kind therefore goes before KindCount, with its name at the same place in
    // kKindNames and a case in make().
    ItemAttribute,
    GeometryAttribute,
    GradientPosition,
    EditorRect,
    GroupEditorRect,
    SymbolsPosition,
    BackgroundGradient,
    AddGradient,
    RemoveGradient,
    PageSize,
    ModifyArgument,
    AppendArgument,
    RemoveArgument,
    BindArgument,
    KindCount
};

// In the order of Kind. The array takes its size from this list, so leaving out a name would
// compile and the tables would then read past its end.
const char *const kKindNames[] = { "item attribute",      "geometry attribute", "gradient position",
                                   "editor rect",         "group editor rect",  "symbols position",
                                   "background gradient", "add gradient",       "remove gradient",
                                   "page size",           "modify argument",    "append argument",
                                   "remove argument",     "bind argument" };

// The whole document as JSON. Two of these compared with QCOMPARE tell whether an edit was taken
// back, and a mismatch means some serialized value differs. State that is not serialized has to be
// checked on the objects themselves.
QJsonObject documentJson()
{
    QJsonObject json;
    document().onSerialize(json, false);
    return json;
}

// The Qt stack behind history(), for what the tests need beyond push, undo and redo: the entry
// count, the undo limit and clear().
QUndoStack *stack()
{
    return history().undoStack();
}

// The positions in list order, not sorted here, so that comparing the result also checks the order
// in which the model keeps its stops.
QList<double> positionsOf(const ZGradientModel *model)
{
    QList<double> positions;
    for (const ZGradient *stop : model->gradientList())
        positions << stop->position();
    return positions;
}

} // namespace

// Runs the commands against a small scene that init() builds anew for every data row and cleanup()
// closes again. Tests either build the command they examine themselves or take a typical one from
// make(), which lets the replay and ownership tables cover every class with the same code.
class TestZValueCommands : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole class. The later lookups by guid in resource() need both sets of
    // templates, so they are installed before the core starts. If a check fails here, Qt Test
    // skips the test functions.
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(ZTestTemplateLibrary(m_core.templateFolder()).addGradientBackground());
        QVERIFY(m_core.start());
    }

    // The document is closed while the core is still running, then the core is stopped.
    void cleanupTestCase()
    {
        document().close();
        m_core.stop();
    }

    // A main stage with the gradient background, two plain visual symbols, a symbol whose
    // visual holds a text argument, a group of two symbols, a shape with a geometry, and two
    // page arguments.
    void init()
    {
        QVERIFY(document().create());
        m_stage = document().mainStage();
        // ZModifyDesignerPageSize is given no page, so the tests that use it depend on the new
        // main stage being the page under design.
        QCOMPARE(designer().designPage(), static_cast<ZPage *>(m_stage));
        m_background = gradientBackground();
        QVERIFY(m_background);
        m_stage->setBackground(m_background, true);
        // This temporary command is never pushed, so its empty colour value is not applied. It is
        // built to find the model by the same lookup the command uses, and the check on the next
        // line shows that the model outlives it.
        m_model = ZModifyBackgroundGradientCommand(m_background, QVariant(), -1).gradientModel();
        QVERIFY(m_model);
        // Other tests rely on these two stops: they take them by index 0 and 1 and expect new
        // positions such as 0.25 to lie between them.
        QCOMPARE(positionsOf(m_model), (QList<double> { 0, 1 }));

        // The first position is the base for designerPageSize(), which expects x to be 10 plus the
        // shift. The second symbol is the other target in the merge tests and the one that
        // filler() edits.
        m_visualSymbol = placeVisualSymbol(m_stage, QPointF(10, 20));
        m_otherVisualSymbol = placeVisualSymbol(m_stage, QPointF(200, 20));

        // Each argument gets a different text, so a value read through a binding shows which
        // argument it came from: "page", "other page" or, further down, "own".
        m_pageArgument = ZArgument::createByType(QStringLiteral("TEXT"));
        m_pageArgument->setValue(QStringLiteral("page"));
        m_otherPageArgument = ZArgument::createByType(QStringLiteral("TEXT"));
        m_otherPageArgument->setValue(QStringLiteral("other page"));
        // The order matters: this argument becomes the first in the list, and it is the one a
        // RemoveArgument command from make() takes out first.
        QVERIFY(m_stage->appendArgument(m_pageArgument));
        QVERIFY(m_stage->appendArgument(m_otherPageArgument));

        // The property "text" holds a ZString object and not a plain string. Setting it through an
        // attribute command must therefore change the value inside that object, which
        // argumentValueUndo() checks.
        m_argumentVisual = qobject_cast<ZSymbolVisual *>(
            m_core.createQml("import Zekra 1.0\nZSymbolVisual { ZAttribute { property ZString "
                             "text: ZString {} } }"));
        QVERIFY(m_argumentVisual);
        ZSymbol *argumentSymbol = ZSymbol::createSymbol();
        argumentSymbol->setVisual(m_argumentVisual, true);
        m_stage->appendSymbol(argumentSymbol);
        setArgumentsEditRoot(m_argumentVisual);
        m_argument = qobject_cast<ZArgument *>(
            m_argumentVisual->attribute()->property("text").value<QObject *>());
        QVERIFY(m_argument);
        m_argument->setValue(QStringLiteral("own"));
        // Checked after the symbol is on the stage, because the visual reaches the page through
        // its symbol. The binding tests then bind this argument to arguments of that same page.
        QCOMPARE(m_argument->scopePage(), static_cast<ZPage *>(m_stage));

        m_groupSymbol = ZSymbol::createSymbol();
        // The visual of a group symbol is itself a page. Its two symbols lie apart, so the group
        // has an extent that the editor rectangle command can flip and stretch.
        auto *group = new ZPage();
        m_groupSymbol->setVisual(group, true);
        placeVisualSymbol(group, QPointF(0, 0));
        placeVisualSymbol(group, QPointF(150, 40));
        m_stage->appendSymbol(m_groupSymbol);
        m_groupSymbol->setPosition(QPointF(300, 300));

        // The attribute object carries radius, starting at 5, while isClosed belongs to the
        // geometry itself. The attribute tests need one name on each holder. The commands in
        // make() set 6 and 7, so they differ from the start value.
        m_geometry = qobject_cast<ZGeometry *>(m_core.createQml(
            "import Zekra 1.0\nZGeometry { ZAttribute { property real radius: 5 } }"));
        QVERIFY(m_geometry);
        auto *shape = new ZStyleShape(false);
        shape->setGeometry(m_geometry, true);
        m_shapeSymbol = ZSymbol::createSymbol();
        m_shapeSymbol->setVisual(shape, true);
        m_stage->appendSymbol(m_shapeSymbol);

        // The scene is built directly on the objects and not through the history. The tests count
        // entries from zero and undo until nothing is left, so an entry left over from the setup
        // would spoil both.
        QCOMPARE(stack()->count(), 0);
    }

    // Closing the document must also empty the undo stack. Commands that stayed would point into
    // the closed scene and would be counted in the next row.
    void cleanup()
    {
        document().close();
        QCOMPARE(stack()->count(), 0);
    }

    // The property is set where the command found it: on the attribute object when that object
    // has it (even when the element has one of the same name), else on the element; undo puts
    // the old value back there, and the other holder is never touched.
    void attributeHolder_data()
    {
        // onAttributeObject names the expected holder of the property. elementHasOwn asks the test
        // to give the element a property of the same name first.
        QTest::addColumn<bool>("geometry");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("onAttributeObject");
        QTest::addColumn<bool>("elementHasOwn");

        QTest::newRow("item, name on the attribute object")
            << false << QByteArray("label") << QVariant(QStringLiteral("new")) << true << false;
        QTest::newRow("item, name on both: the attribute object's")
            << false << QByteArray("label") << QVariant(QStringLiteral("new")) << true << true;
        // opacity is not found on the attribute object, so the command has to fall back to the
        // visual itself.
        QTest::newRow("item, name only on the element")
            << false << QByteArray("opacity") << QVariant(0.5) << false << false;
        QTest::newRow("geometry, name on the attribute object")
            << true << QByteArray("radius") << QVariant(9.0) << true << false;
        // The row requires isClosed to be true beforehand: with false already set, the command
        // would count as unchanged and the check for that would fail.
        QTest::newRow("geometry, name only on the geometry")
            << true << QByteArray("isClosed") << QVariant(false) << false << false;
    }

    void attributeHolder()
    {
        QFETCH(bool, geometry);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(bool, onAttributeObject);
        QFETCH(bool, elementHasOwn);

        QObject *element = geometry ? static_cast<QObject *>(m_geometry)
                                    : static_cast<QObject *>(m_visualSymbol->visual());
        QObject *attributes =
            geometry ? m_geometry->attribute() : m_visualSymbol->visual()->attribute();
        QVERIFY(attributes);
        // Setting an undeclared name creates a dynamic property, so both objects now have one
        // called "label". This comes before the old values are read, so that it counts as part of
        // the starting state.
        if (elementHasOwn)
            element->setProperty(property.constData(), QStringLiteral("element's own"));
        QObject *holder = onAttributeObject ? attributes : element;
        // The bystander may not have the property at all. Then an invalid QVariant is read both
        // times and the comparison still holds, while a command that wrongly created the property
        // there would make it fail.
        QObject *bystander = onAttributeObject ? element : attributes;
        const QVariant before = holder->property(property.constData());
        const QVariant bystanderBefore = bystander->property(property.constData());

        const QString name = QString::fromLatin1(property);
        if (geometry) {
            // Never pushed: the constructor alone has to find the current value and recognise that
            // the new one is equal to it.
            ZModifyGeometryAttrbuteCommand same(element, QString(), name, before);
            QVERIFY(same.isUnchanged());
            auto *command = new ZModifyGeometryAttrbuteCommand(element, QString(), name, value);
            // Asked before the push, because from then on the command belongs to the history.
            QCOMPARE(command->usesContainer(), onAttributeObject);
            QVERIFY(!command->isUnchanged());
            history().push(command);
        } else {
            // The same sequence as for the geometry. The two command classes are separate types,
            // so each needs its own branch.
            ZModifyItemAttrbuteCommand same(element, QString(), name, before);
            QVERIFY(same.isUnchanged());
            auto *command = new ZModifyItemAttrbuteCommand(element, QString(), name, value);
            QCOMPARE(command->usesContainer(), onAttributeObject);
            QVERIFY(!command->isUnchanged());
            history().push(command);
        }
        // The push has already run the first redo, so the new value must be in place here without
        // a further call.
        QCOMPARE(holder->property(property.constData()), value);
        QCOMPARE(bystander->property(property.constData()), bystanderBefore);
        history().undo();
        QCOMPARE(holder->property(property.constData()), before);
        QCOMPARE(bystander->property(property.constData()), bystanderBefore);
    }

    // A value set through an argument: an unbound argument gets its old value back; one that
    // setting the value unbound is bound again; one whose value went through to its binding
    // target gets the old value written back through it, so the target is restored too. The
    // same through the argument command and through the attribute holding the argument.
    void argumentValueUndo_data()
    {
        // pageAfterRedo is the value of the page argument after the edit, while valueAfterUndo is
        // what the edited argument reports, which for a bound argument is the value of its target.
        QTest::addColumn<bool>("viaAttribute");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("editRoot");
        QTest::addColumn<QString>("pageAfterRedo");
        QTest::addColumn<bool>("boundAfterRedo");
        QTest::addColumn<QString>("valueAfterUndo");

        for (bool viaAttribute : { false, true }) {
            const QByteArray via = viaAttribute ? "attribute: " : "argument: ";
            // With no binding the edit stays in the argument: it goes from "own" to "new" and
            // back, and the page argument keeps "page".
            QTest::newRow(via + "unbound")
                << viaAttribute << false << false << "page" << false << "own";
            // Bound but not an edit root: the new value is stored in the argument itself and the
            // binding is dropped. After undo the argument reads "page" again and not "own",
            // because the restored binding supplies the value.
            QTest::newRow(via + "set unbinds, undo rebinds")
                << viaAttribute << true << false << "page" << false << "page";
            // Bound and an edit root: the value passes through to the target, so both arguments
            // read "new" and the binding stays. Undo has to write "page" through the same path, or
            // the target would keep "new".
            QTest::newRow(via + "set writes through, undo writes back")
                << viaAttribute << true << true << "new" << true << "page";
        }
    }

    void argumentValueUndo()
    {
        QFETCH(bool, viaAttribute);
        QFETCH(bool, bound);
        QFETCH(bool, editRoot);
        QFETCH(QString, pageAfterRedo);
        QFETCH(bool, boundAfterRedo);
        QFETCH(QString, valueAfterUndo);

        if (bound)
            QVERIFY(m_argument->setBindingTarget(m_pageArgument, 0));
        // Set for each row, since this flag decides whether a bound argument writes through to its
        // target or gives up the binding.
        m_argument->setEditRoot(editRoot);
        // Read after binding, so it is the effective value: "page" in the bound rows and "own" in
        // the unbound ones.
        const QVariant before = m_argument->value();

        QUndoCommand *command = nullptr;
        if (viaAttribute) {
            // The property is named by "text" and the new value is a plain string. The command has
            // to notice that an argument sits there and set the value of that argument.
            auto *attribute = new ZModifyItemAttrbuteCommand(
                m_argumentVisual, QString(), QStringLiteral("text"), QStringLiteral("new"));
            QVERIFY(attribute->usesContainer());
            // An argument compares by its effective value.
            QVERIFY(ZModifyItemAttrbuteCommand(m_argumentVisual, QString(), QStringLiteral("text"),
                                               before)
                        .isUnchanged());
            command = attribute;
        } else {
            command = new ZModifyArgumentCommand(m_argument, QStringLiteral("new"));
        }
        // The first round runs the redo that comes with the push, the second an explicit one. What
        // the command remembers for undo must survive a full cycle, so both rounds expect the same
        // results.
        for (int round = 0; round < 2; ++round) {
            if (round == 0)
                history().push(command);
            else
                history().redo();
            // "new" is expected in every row, whether the argument holds it itself or reads it
            // back from its target.
            QCOMPARE(m_argument->value().toString(), QStringLiteral("new"));
            QCOMPARE(m_pageArgument->value().toString(), pageAfterRedo);
            QCOMPARE(m_argument->bindingTarget() != nullptr, boundAfterRedo);

            history().undo();
            QCOMPARE(m_argument->value().toString(), valueAfterUndo);
            QCOMPARE(m_pageArgument->value().toString(), QStringLiteral("page"));
            // In the bound rows the very same target object must be back, even where the edit had
            // dropped the binding.
            QCOMPARE(m_argument->bindingTarget(), bound ? m_pageArgument.data() : nullptr);
        }
        // The argument object itself stays in the attribute.
        QCOMPARE(m_argumentVisual->attribute()->property("text").value<QObject *>(),
                 static_cast<QObject *>(m_argument.data()));
    }

    // Binding and undo: the previous binding comes back; an argument that had none is
    // unbound again with the index it reported before.
    void bindArgumentUndo_data()
    {
        // bindToOther false stands for a command with a null target, which removes the binding.
        QTest::addColumn<bool>("previouslyBound");
        QTest::addColumn<bool>("bindToOther");

        QTest::newRow("bound elsewhere before") << true << true;
        QTest::newRow("unbound before") << false << true;
        // Once unbound, the argument shows its own value "own" again, which it kept while the
        // binding hid it.
        QTest::newRow("unbinding") << true << false;
    }

    void bindArgumentUndo()
    {
        QFETCH(bool, previouslyBound);
        QFETCH(bool, bindToOther);

        if (previouslyBound)
            QVERIFY(m_argument->setBindingTarget(m_pageArgument, 0));
        else
            QVERIFY(m_argument->setBindingTarget(nullptr, 3));
        ZArgument *before = m_argument->bindingTarget();
        // The unbound row passed 3 as index, unlike the 0 given to the command below. The test
        // reads the index back and compares with that, so it does not depend on how an argument
        // without a target stores it.
        const int indexBefore = m_argument->bindingTargetIndex();
        ZArgument *target = bindToOther ? m_otherPageArgument.data() : nullptr;

        history().push(new ZBindArgumentCommand(m_argument, target, 0));
        QCOMPARE(m_argument->bindingTarget(), target);
        // The value is checked besides the target, because it shows that the argument really reads
        // through the new binding or, without one, falls back to its own text.
        QCOMPARE(m_argument->value().toString(),
                 bindToOther ? QStringLiteral("other page") : QStringLiteral("own"));
        history().undo();
        QCOMPARE(m_argument->bindingTarget(), before);
        QCOMPARE(m_argument->bindingTargetIndex(), indexBefore);
        history().redo();
        QCOMPARE(m_argument->bindingTarget(), target);
    }

    // The push (the drag) leaves the stops in their order; undo and every later redo sort.
    void gradientPositionSortsAfterFirstRedo()
    {
        // The model is a local one, outside the document. It is declared before the stack, so the
        // stack and its commands are destroyed first and no command outlives the stops it points
        // to.
        ZGradientModel model;
        model.addGradient(0.0, Qt::red);
        model.addGradient(0.5, Qt::green);
        model.addGradient(1.0, Qt::blue);
        // The stop is followed by pointer, because its index changes as soon as the model sorts.
        ZGradient *red = model.gradientAt(0);
        QUndoStack local;

        // After the push the positions are 0.8, 0.5, 1.0 in list order. Red stays at index 0
        // although it now belongs between the other two, so indexes do not shift during a drag.
        local.push(new ZModifyGradientPositionCommand(red, QString(), 0.8));
        QCOMPARE(red->position(), 0.8);
        QCOMPARE(model.gradientAt(0), red);
        local.undo();
        QCOMPARE(red->position(), 0.0);
        QCOMPARE(model.gradientAt(0), red);
        // This redo sorts: 0.5, 0.8, 1.0, with red now at index 1.
        local.redo();
        QCOMPARE(positionsOf(&model), (QList<double> { 0.5, 0.8, 1.0 }));
        QCOMPARE(model.gradientAt(1), red);

        // A position that is no number is not taken.
        local.push(new ZModifyGradientPositionCommand(red, QString(),
                                                      std::numeric_limits<double>::quiet_NaN()));
        // The stop keeps the 0.8 it had before, so NaN never reaches the sorted positions.
        QCOMPARE(red->position(), 0.8);
        // Anything but a stop makes a command that does nothing.
        local.push(new ZModifyGradientPositionCommand(&model, QString(), 0.1));
        QCOMPARE(positionsOf(&model), (QList<double> { 0.5, 0.8, 1.0 }));
    }

    // The whole stop list is replaced with one gradientsChanged each way; an element that is
    // not a pair is skipped. A background of another template has no model and is left alone.
    void backgroundGradientReplacesStops()
    {
        // The spy is connected once and its count adds up: 1 after the push, 2 after the undo. A
        // higher count would mean that the stops were changed one at a time, each with a signal.
        QSignalSpy changed(m_model, &ZGradientModel::gradientsChanged);
        // The middle element has a position but no colour and must be dropped, which leaves two
        // stops. One colour is a name and the other a QColor, so both forms have to be understood.
        const QVariantList colours { QVariantList { 0.0, QStringLiteral("red") },
                                     QVariantList { 0.5 }, QVariantList { 1.0, QColor(Qt::blue) } };
        history().push(new ZModifyBackgroundGradientCommand(m_background, colours, -1));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(positionsOf(m_model), (QList<double> { 0, 1 }));
        // The positions are 0 and 1 before and after the edit, so it is the colours that prove the
        // stops were replaced.
        QCOMPARE(m_model->gradientAt(0)->color(), QColor(Qt::red));
        QCOMPARE(m_model->gradientAt(1)->color(), QColor(Qt::blue));

        history().undo();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(positionsOf(m_model), (QList<double> { 0, 1 }));
        // White and black are the colours of the template's own stops.
        QCOMPARE(m_model->gradientAt(0)->color(), QColor(Qt::white));
        QCOMPARE(m_model->gradientAt(1)->color(), QColor(Qt::black));

        ZBackground *plain =
            resource().createBackgroundByGuid(ZTestTemplateLibrary::backgroundGuid(), QVariant());
        QVERIFY(plain);
        // The plain background goes onto a stage of its own so that it is part of the document,
        // and the JSON comparison below would notice a change to it. The snapshot is taken after
        // this setup.
        ZStage *stage = new ZStage();
        document().appendStage(stage);
        stage->setBackground(plain, true);
        const QJsonObject before = documentJson();
        auto *command = new ZModifyBackgroundGradientCommand(plain, colours, -1);
        // The command without a model is pushed all the same: redo has to cope with the missing
        // model and leave the document as it was.
        QVERIFY(!command->gradientModel());
        history().push(command);
        QCOMPARE(documentJson(), before);
    }

    void toGradientStops_data()
    {
        // The input is a QVariant because it need not be a list at all. The expected positions are
        // those of the elements that are kept.
        QTest::addColumn<QVariant>("colours");
        QTest::addColumn<QList<double>>("positions");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("no list") << QVariant(5) << QList<double>();
        // An integer position such as 1 is accepted as well as a double, and colours may be given
        // by name or as a hex string.
        QTest::newRow("pairs only")
            << QVariant(QVariantList { QVariantList { 0.25, QStringLiteral("red") },
                                       QVariantList { 1, QStringLiteral("#00ff00") } })
            << QList<double> { 0.25, 1 };
        // Of the four elements, the first has one entry, the second is a number and the third has
        // three entries. Only the last is a pair, so 0.75 alone is left.
        QTest::newRow("other sizes and non-lists skipped")
            << QVariant(QVariantList { QVariantList { 0.5 }, 7,
                                       QVariantList { 0.1, QStringLiteral("red"), 3 },
                                       QVariantList { 0.75, QStringLiteral("blue") } })
            << QList<double> { 0.75 };
        // A position that is NaN drops its own pair, and the valid pair after it is still read.
        QTest::newRow("position not finite skipped")
            << QVariant(QVariantList { QVariantList { nan, QStringLiteral("red") },
                                       QVariantList { 0.3, QStringLiteral("red") } })
            << QList<double> { 0.3 };
    }

    void toGradientStops()
    {
        QFETCH(QVariant, colours);
        QFETCH(QList<double>, positions);

        // The conversion is static, so it can be tested without a background or a model.
        const QGradientStops stops = ZModifyBackgroundGradientCommand::toGradientStops(colours);
        QList<double> read;
        for (const QGradientStop &stop : stops) {
            read << stop.first;
            // Every stop that is kept must have a usable colour, whichever form the input gave it
            // in.
            QVERIFY(stop.second.isValid());
        }
        QCOMPARE(read, positions);
    }

    // Resizing the design page moves its symbols by the anchor and keeps the page centred in
    // the view; the command stays with the page it was made for, so undo after the design
    // page changed still restores that page.
    void designerPageSize_data()
    {
        // shift is how far the symbols on the page are expected to move to the right when the
        // width goes from 800 to the expected width.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<double>("expectedWidth");
        QTest::addColumn<double>("shift");

        // The page grows by 1000 - 800 = 200. Anchor 0 moves the content by half of that, 100;
        // anchor 1 by the whole 200; anchor -1 not at all.
        QTest::newRow("content centred") << 1000.0 << 0 << 1000.0 << 100.0;
        QTest::newRow("content at the far edge") << 1000.0 << 1 << 1000.0 << 200.0;
        QTest::newRow("content at the near edge") << 1000.0 << -1 << 1000.0 << 0.0;
        // Zero, NaN and infinity each end as a width of 1. These rows use anchor -1, so the shift
        // stays 0 however much the page shrinks.
        QTest::newRow("zero width") << 0.0 << -1 << 1.0 << 0.0;
        QTest::newRow("width no number")
            << std::numeric_limits<double>::quiet_NaN() << -1 << 1.0 << 0.0;
        QTest::newRow("width infinite")
            << std::numeric_limits<double>::infinity() << -1 << 1.0 << 0.0;
    }

    void designerPageSize()
    {
        QFETCH(double, width);
        QFETCH(int, anchor);
        QFETCH(double, expectedWidth);
        QFETCH(double, shift);

        // The expected shifts assume a start of 800 by 600, so the size is set directly here and
        // leaves no entry on the stack.
        m_stage->setWidth(800);
        m_stage->setHeight(600);
        ZExplorer *view = explorer();
        QCOMPARE(view->page(), static_cast<ZPage *>(m_stage));
        // The offset depends on the view, so it is read before the edit and the checks below
        // compare against it.
        const QPointF offset(view->pageOffsetX(), view->pageOffsetY());

        // The height stays at 600, so neither the symbols nor the view may move vertically,
        // whichever anchor is passed.
        history().push(new ZModifyDesignerPageSize(width, 600, anchor, anchor));
        QCOMPARE(m_stage->width(), expectedWidth);
        QCOMPARE(m_stage->height(), 600.0);
        QCOMPARE(m_visualSymbol->position(), QPointF(10 + shift, 20));
        // Half of the growth goes to each side of the page, scaled by the zoom. Growing to 1000
        // moves the offset left by 100 times the zoom ratio, and shrinking to 1 moves it right by
        // 399.5 times the ratio.
        QCOMPARE(view->pageOffsetX(),
                 offset.x() - (expectedWidth - 800) / 2 * view->pageZoomRatio());
        QCOMPARE(view->pageOffsetY(), offset.y());

        // Another page is designed; undo restores the page the command was made on, and the
        // view (now showing the other stage) is not moved.
        ZStage *other = new ZStage();
        document().appendStage(other);
        // 500 is neither the old nor a new width of the first stage, so an undo or redo applied to
        // the wrong page would show.
        other->setWidth(500);
        designer().setDesignPage(other);
        QCOMPARE(view->page(), static_cast<ZPage *>(other));
        // Read after the switch, because the view now places another page. Undo must leave exactly
        // this offset.
        const QPointF otherOffset(view->pageOffsetX(), view->pageOffsetY());
        history().undo();
        QCOMPARE(m_stage->width(), 800.0);
        QCOMPARE(m_visualSymbol->position(), QPointF(10, 20));
        QCOMPARE(other->width(), 500.0);
        QCOMPARE(QPointF(view->pageOffsetX(), view->pageOffsetY()), otherOffset);
        // Redo must also reach the first stage while the other one is still under design.
        history().redo();
        QCOMPARE(m_stage->width(), expectedWidth);
        QCOMPARE(other->width(), 500.0);
    }

    // The view zooms about its centre within 0.01..16, centres a page that fits when asked,
    // and a page that leaves the view gets scale 1 and position (0, 0) back.
    void viewZoomAndOffset_data()
    {
        // Each row starts from a zoom of 0.5, which is why the row with NaN expects 0.5.
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("expected");

        QTest::newRow("within range") << 2.0 << 2.0;
        QTest::newRow("above 16") << 20.0 << 16.0;
        QTest::newRow("below 0.01") << 0.001 << 0.01;
        QTest::newRow("no number kept") << std::numeric_limits<double>::quiet_NaN() << 0.5;
    }

    void viewZoomAndOffset()
    {
        QFETCH(double, zoom);
        QFETCH(double, expected);

        ZExplorer *view = explorer();
        // The explorer is not rebuilt by init(), so its size is remembered and put back at the end
        // of the test.
        const QSizeF size = view->size();
        view->setSize(QSizeF(1000, 800));
        // Created after the resize, so that signals from setting the size are not counted.
        QSignalSpy moved(view, &ZExplorer::viewPositionChanged);
        view->setPageZoomRatio(0.5, false);
        view->setPageOffset(QPointF(40, -30));
        QCOMPARE(view->pageZoomRatio(), 0.5);
        QCOMPARE(QPointF(view->pageOffsetX(), view->pageOffsetY()), QPointF(40, -30));
        // The centre of the 1000 by 800 view. The offset (40, -30) is off centre on purpose, so
        // zooming about a corner instead would give a different result.
        const QPointF centre(500, 400);
        // The point of the page that lies under the centre, in page coordinates: ((500 - 40) /
        // 0.5, (400 + 30) / 0.5) = (920, 860).
        const QPointF underCentre = (centre - QPointF(40, -30)) / 0.5;

        view->setPageZoomRatio(zoom, false);
        QCOMPARE(view->pageZoomRatio(), expected);
        // The same page point mapped back to the view must still be at the centre. With zoom 2
        // that requires the offset (500 - 1840, 400 - 1720) = (-1340, -1320). The tolerance allows
        // for rounding.
        const QPointF shown =
            QPointF(view->pageOffsetX(), view->pageOffsetY()) + underCentre * expected;
        QVERIFY(qAbs(shown.x() - centre.x()) < 1e-9 && qAbs(shown.y() - centre.y()) < 1e-9);
        // A lower bound, as the test does not fix how many signals one call sends.
        QVERIFY(moved.count() >= 2);

        // Fitting the offset centres a page that fits into the view.
        m_stage->setSize(QSizeF(800, 600));
        // At 0.5 the page is shown as 400 by 300, so the margins are (1000 - 400) / 2 = 300 and
        // (800 - 300) / 2 = 250.
        view->setPageZoomRatio(0.5, true);
        QCOMPARE(QPointF(view->pageOffsetX(), view->pageOffsetY()), QPointF(300, 250));

        ZStage *other = new ZStage();
        document().appendStage(other);
        // Designing another stage takes the first one out of the view. Zoom and offset had been
        // applied to that stage, and they must not stay on it.
        designer().setDesignPage(other);
        QCOMPARE(m_stage->scale(), 1.0);
        QCOMPARE(m_stage->position(), QPointF(0, 0));
        view->setSize(size);
    }

    // Two commands of one class pushed one after the other merge exactly by their rule; the
    // merged entry undoes everything in one step.
    void mergeRules_data()
    {
        // entries is the stack count expected after two pushes: 1 if the second command merged
        // into the first, 2 if it did not.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("variation");
        QTest::addColumn<int>("entries");

        // For the classes that merge by a text key. An empty key never merges, not even with
        // another empty one.
        const QList<QPair<QString, int>> keyed {
            { "same", 1 }, { "other key", 2 }, { "empty key", 2 }, { "other target", 2 }
        };
        for (int kind : { ItemAttribute, GeometryAttribute, GradientPosition }) {
            for (const auto &row : keyed)
                QTest::addRow("%s: %s", kKindNames[kind], qPrintable(row.first))
                    << kind << row.first << row.second;
        }
        // These two classes carry a QVariant, so the type of the value can differ between two
        // commands. A gradient position is a double and has no such row.
        for (int kind : { ItemAttribute, GeometryAttribute })
            QTest::addRow("%s: other value type", kKindNames[kind])
                << kind << QStringLiteral("other type") << 2;
        // For the classes that merge by a number. Equal ids merge, except for -1, which keeps
        // every command separate.
        const QList<QPair<QString, int>> numbered {
            { "same", 1 }, { "other id", 2 }, { "no-merge id", 2 }, { "other target", 2 }
        };
        for (int kind : { EditorRect, BackgroundGradient }) {
            for (const auto &row : numbered)
                QTest::addRow("%s: %s", kKindNames[kind], qPrintable(row.first))
                    << kind << row.first << row.second;
        }
        // For the editor rectangle an id of 0 does not merge either, although both commands carry
        // it.
        QTest::addRow("editor rect: id 0") << int(EditorRect) << QStringLiteral("id 0") << 2;
        // Both commands get the key "k", so this row shows that an equal key does not join
        // commands of different classes.
        QTest::addRow("item attribute, then gradient position with the same key")
            << int(ItemAttribute) << QStringLiteral("other class") << 2;
    }

    void mergeRules()
    {
        QFETCH(int, kind);
        QFETCH(QString, variation);
        QFETCH(int, entries);

        const QJsonObject before = documentJson();
        const bool otherTarget = variation == QLatin1String("other target");
        // Each variation alters one thing and leaves the rest equal. For "empty key" both commands
        // get the empty string; for "other key" they get "k" and "j".
        const QString firstKey =
            variation == QLatin1String("empty key") ? QString() : QStringLiteral("k");
        const QString secondKey =
            variation == QLatin1String("other key") ? QStringLiteral("j") : firstKey;
        const bool otherType = variation == QLatin1String("other type");
        // The default id is 7 for both commands. "no-merge id" and "id 0" replace it in both,
        // while "other id" gives 8 to the second alone.
        const double firstId = variation == QLatin1String("no-merge id") ? -1
            : variation == QLatin1String("id 0")                         ? 0
                                                                         : 7;
        const double secondId = variation == QLatin1String("other id") ? 8 : firstId;

        switch (kind) {
        case ItemAttribute: {
            ZSymbolVisual *second =
                otherTarget ? m_otherVisualSymbol->visual() : m_visualSymbol->visual();
            history().push(new ZModifyItemAttrbuteCommand(m_visualSymbol->visual(), firstKey,
                                                          QStringLiteral("label"),
                                                          QStringLiteral("first")));
            if (variation == QLatin1String("other class")) {
                history().push(
                    new ZModifyGradientPositionCommand(m_model->gradientAt(0), firstKey, 0.25));
            } else {
                // The other type is the integer 5 after the string "first", with target, key and
                // property unchanged.
                history().push(new ZModifyItemAttrbuteCommand(
                    second, secondKey, QStringLiteral("label"),
                    otherType ? QVariant(5) : QVariant(QStringLiteral("second"))));
            }
            break;
        }
        case GeometryAttribute: {
            // The second target is a geometry that belongs to the test and not to the document. It
            // is created in every row but used only by "other target".
            QScopedPointer<QObject> spare(m_core.createQml(
                "import Zekra 1.0\nZGeometry { ZAttribute { property real radius: 1 } }"));
            QObject *second = otherTarget ? spare.data() : m_geometry.data();
            history().push(new ZModifyGeometryAttrbuteCommand(m_geometry, firstKey,
                                                              QStringLiteral("radius"), 6.0));
            // The integer 7 and the double 7.0 are equal as numbers, so what separates the two
            // commands here is the type alone.
            history().push(new ZModifyGeometryAttrbuteCommand(
                second, secondKey, QStringLiteral("radius"), otherType ? QVariant(7) : 7.0));
            // Counted while both targets still exist.
            QCOMPARE(stack()->count(), entries);
            // Deletes the second geometry while its command is still on the stack. In the "other
            // target" row the undo loop below then meets a command whose target is gone and has to
            // get past it.
            spare.reset();
            break;
        }
        case GradientPosition:
            history().push(
                new ZModifyGradientPositionCommand(m_model->gradientAt(0), firstKey, 0.25));
            // The same stop goes from 0 to 0.25 and on to 0.5, so the merged entry must return to
            // 0 and not to 0.25.
            history().push(new ZModifyGradientPositionCommand(
                m_model->gradientAt(otherTarget ? 1 : 0), secondKey, 0.5));
            break;
        case EditorRect:
            history().push(
                new ZModifySymbolEditorRectCommand(m_visualSymbol, QRectF(0, 0, 120, 90), firstId));
            history().push(new ZModifySymbolEditorRectCommand(
                otherTarget ? m_otherVisualSymbol.data() : m_visualSymbol.data(),
                QRectF(0, 0, 140, 90), secondId));
            break;
        case BackgroundGradient: {
            ZBackground *second = m_background;
            if (otherTarget) {
                // This stage is added directly and not through the history, so undo does not
                // remove it. That is why the final JSON comparison leaves this row out.
                ZStage *stage = new ZStage();
                document().appendStage(stage);
                second = gradientBackground();
                stage->setBackground(second, true);
            }
            const QVariantList red { QVariantList { 0.0, QStringLiteral("red") } };
            const QVariantList blue { QVariantList { 0.0, QStringLiteral("blue") } };
            history().push(new ZModifyBackgroundGradientCommand(m_background, red, int(firstId)));
            history().push(new ZModifyBackgroundGradientCommand(second, blue, int(secondId)));
            break;
        }
        default:
            // Stops a row added for a class that has no case here, which would otherwise go on to
            // the count check with nothing pushed.
            QFAIL("no merge case for this class");
        }
        QCOMPARE(stack()->count(), entries);
        // Runs once for a merged entry and twice for separate ones. Either way the document must
        // be back at its start.
        while (history().canUndo())
            history().undo();
        // A merged command that had kept the intermediate value as its old value would fail here.
        if (kind != BackgroundGradient || !otherTarget)
            QCOMPARE(documentJson(), before);
    }

    // Undo and redo bring the document back exactly, for every class.
    void replay_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 0; kind < KindCount; ++kind)
            QTest::newRow(kKindNames[kind]) << kind;
    }

    void replay()
    {
        QFETCH(int, kind);
        QList<ZHistoryReplay::Edit> edits;
        // Each command is made when its edit runs, not while the list is built. make() reads the
        // current scene, for example the first stop or the rectangle of the group, so the second
        // command has to be built after the first has been applied.
        for (int step = 0; step < 2; ++step)
            edits << [this, kind, step] { history().push(make(Kind(kind), step)); };
        QString failure;
        QVERIFY2(ZHistoryReplay::run(edits, &failure), qPrintable(failure));
    }

    // Every class on every way the stack lets go of a command: undone and discarded by a new
    // push, cleared while done or undone, dropped by the undo limit. A command deletes exactly
    // what is out of the document in its state; what it leaves alive is in the document.
    void ownership_data()
    {
        QTest::addColumn<int>("kind");
        // path is an index into the names below, which stand in the same order as the enum in
        // ownership().
        QTest::addColumn<int>("path");

        const char *const paths[] = { "discarded after undo", "cleared while done",
                                      "cleared while undone", "dropped by the undo limit" };
        for (int kind = 0; kind < KindCount; ++kind) {
            for (int path = 0; path < 4; ++path)
                QTest::addRow("%s, %s", kKindNames[kind], paths[path]) << kind << path;
        }
    }

    void ownership()
    {
        QFETCH(int, kind);
        QFETCH(int, path);
        // In the order of the names in ownership_data(), whose index arrives here as path.
        enum { DiscardedAfterUndo, ClearedDone, ClearedUndone, DroppedByLimit };

        // A QPointer becomes null when its object is deleted, so the test can tell afterwards
        // whether the command deleted the stop or argument.
        QPointer<QObject> subject;
        history().push(make(Kind(kind), 0, &subject));
        const bool adds = kind == AddGradient || kind == AppendArgument;
        const bool removes = kind == RemoveGradient || kind == RemoveArgument;
        // Add and remove commands must have reported their object, or the checks at the end would
        // prove nothing. The other kinds leave it null.
        QVERIFY(!(adds || removes) || subject);
        // With the command done, an added object is in the document and a removed one is not.
        QVERIFY(!subject || inDocument(subject) == adds);

        // Whether the object is out of the document when the stack lets the command go. While
        // done, that holds for a remove command; after undo, for an add command.
        bool outOfDocument = removes;
        switch (path) {
        case DiscardedAfterUndo:
            history().undo();
            outOfDocument = adds;
            // Pushing over an undone command makes the stack delete it, so the filler is the one
            // entry left.
            history().push(filler(0));
            QCOMPARE(stack()->count(), 1);
            break;
        case ClearedDone:
            // The command is deleted in its done state: what it added must live on in the
            // document, and what it removed must go with it.
            stack()->clear();
            break;
        case ClearedUndone:
            history().undo();
            outOfDocument = adds;
            stack()->clear();
            break;
        case DroppedByLimit:
            // As many fillers as the limit allows push the first command off the bottom of the
            // stack while it is done. This needs a limit above zero, since zero means no limit to
            // QUndoStack and the count below would not match.
            for (int i = 0; i < stack()->undoLimit(); ++i)
                history().push(filler(i));
            QCOMPARE(stack()->count(), stack()->undoLimit());
            break;
        }
        if (adds || removes) {
            // Exactly the objects outside the document are deleted. One deleted while in the
            // document or left behind outside it fails here.
            QCOMPARE(subject.isNull(), outOfDocument);
            if (subject)
                QVERIFY(inDocument(subject));
        }
    }

private:
    // Makes a new background on each call, which the caller puts on a stage.
    ZBackground *gradientBackground()
    {
        return resource().createBackgroundByGuid(ZTestTemplateLibrary::gradientBackgroundGuid(),
                                                 QVariant());
    }

    // A symbol with the plain test visual on page. The template does not react to a new
    // editor rectangle, so the test makes the visual take its size.
    ZSymbol *placeVisualSymbol(ZPage *page, const QPointF &position)
    {
        // Returns null if the template does not produce a ZSymbolVisual, before any symbol is
        // created.
        auto *visual = qobject_cast<ZSymbolVisual *>(
            resource().createVisualByGuid(ZTestTemplateLibrary::visualGuid(), QVariant()));
        if (!visual)
            return nullptr;
        // The visual is also the context object of the connection, so the lambda is disconnected
        // when the visual is destroyed and never runs with a dangling pointer.
        QObject::connect(visual, &ZSymbolVisual::resetEditorRect, visual,
                         [visual](const QRectF &rect, bool) { visual->setSize(rect.size()); });
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(visual, true);
        page->appendSymbol(symbol);
        // Set after the symbol is on its page, as init() does for the group symbol.
        symbol->setPosition(position);
        return symbol;
    }

    // An edit that owns nothing, to push over another command.
    QUndoCommand *filler(int step)
    {
        // The empty key keeps fillers from merging, so each push adds one entry, which the undo
        // limit case counts on. The text differs by step, so each one is a real change.
        return new ZModifyItemAttrbuteCommand(m_otherVisualSymbol->visual(), QString(),
                                              QStringLiteral("label"),
                                              QStringLiteral("filler %1").arg(step));
    }

    // Knows just the two sorts of object that ownership() follows: stops in the model of the main
    // stage's background and arguments of the main stage. Anything else counts as not in the
    // document.
    bool inDocument(QObject *object) const
    {
        if (auto *stop = qobject_cast<ZGradient *>(object))
            return m_model->gradientList().contains(stop);
        if (auto *argument = qobject_cast<ZArgument *>(object))
            return m_stage->containsArgument(argument);
        return false;
    }

    // A command of the kind that changes the scene; step makes consecutive commands differ
    // (and keeps them from merging). subject receives what an add or remove command adds or
    // takes out.
    QUndoCommand *make(Kind kind, int step, QPointer<QObject> *subject = nullptr)
    {
        // The commands get an empty key or the id -1 where their class takes one, so two steps in
        // a row stay two entries. Several cases read the scene as it is now, so a command has to
        // be pushed before the next is made.
        switch (kind) {
        case ItemAttribute:
            return new ZModifyItemAttrbuteCommand(m_visualSymbol->visual(), QString(),
                                                  QStringLiteral("label"),
                                                  QStringLiteral("label %1").arg(step));
        case GeometryAttribute:
            return new ZModifyGeometryAttrbuteCommand(m_geometry, QString(),
                                                      QStringLiteral("radius"), 6.0 + step);
        // The first stop moves to 0.25 and then to 0.5, staying below the last stop at 1.
        case GradientPosition:
            return new ZModifyGradientPositionCommand(m_model->gradientAt(0), QString(),
                                                      0.25 * (step + 1));
        // Step 0 gives 120 by 90 and step 1 gives 130 by 80, so both dimensions change between the
        // steps.
        case EditorRect:
            return new ZModifySymbolEditorRectCommand(
                m_visualSymbol, QRectF(0, 0, 120 + 10 * step, 90 - 10 * step), -1);
        case GroupEditorRect: {
            // Read from the group in its current state, so the second step stretches the group
            // that the first has already flipped.
            const QRectF rect = m_groupSymbol->editorRectOnSelf();
            // A horizontal flip, then a vertical stretch.
            const QRectF next = step == 0
                ? QRectF(rect.right(), rect.y(), -rect.width(), rect.height())
                : QRectF(rect.x(), rect.y(), rect.width(), rect.height() * 2);
            return new ZModifySymbolEditorRectCommand(m_groupSymbol, next, -1);
        }
        case SymbolsPosition:
            // Both symbols move in step 0. Step 1 then changes x of the first to 31 and y of the
            // second to 61.
            return new ZModifySymbolsPosition({ m_visualSymbol, m_otherVisualSymbol },
                                              { QPointF(30 + step, 40), QPointF(50, 60 + step) });
        case BackgroundGradient:
            return new ZModifyBackgroundGradientCommand(
                m_background,
                QVariantList { QVariantList { 0.0, QStringLiteral("red") },
                               QVariantList { 0.5 + 0.25 * step, QStringLiteral("blue") } },
                -1);
        case AddGradient: {
            // Positions 0.25 and 0.75 lie between the template's stops at 0 and 1. The stop exists
            // as soon as the command is built, so it can be reported before the push.
            auto *command = new ZAddGradientCommand(m_model, 0.25 + 0.5 * step, Qt::green);
            if (subject)
                *subject = command->stop();
            return command;
        }
        case RemoveGradient:
            // Noted before the command runs, while the stop is still at index 0. Step 1 takes the
            // stop that has moved up to index 0 and leaves the model empty, a state undo also has
            // to recover from.
            if (subject)
                *subject = m_model->gradientAt(0);
            return new ZRemoveGradientCommand(m_model, 0);
        case PageSize:
            // Different anchors for width and height, so mixing up the two directions in undo
            // would not go unnoticed.
            return new ZModifyDesignerPageSize(900 + 100 * step, 700, 0, 1);
        case ModifyArgument:
            return new ZModifyArgumentCommand(m_pageArgument, QStringLiteral("value %1").arg(step));
        case AppendArgument: {
            // The new argument is in no page yet. From here on the command answers for it until
            // redo puts it on the stage.
            ZArgument *argument = ZArgument::createByType(QStringLiteral("TEXT"));
            if (subject)
                *subject = argument;
            return new ZAppendArgumentCommand(m_stage, argument);
        }
        case RemoveArgument: {
            // The first argument: undo must put it back in front.
            ZArgument *argument = m_stage->argumentList().value(0);
            if (subject)
                *subject = argument;
            return new ZRemoveArgumentCommand(m_stage, argument);
        }
        case BindArgument:
            // Step 1 replaces the binding made in step 0, so its undo must return to the page
            // argument and not to an unbound state.
            return new ZBindArgumentCommand(m_argument,
                                            step == 0 ? m_pageArgument : m_otherPageArgument, 0);
        case KindCount:
            break;
        }
        // Reached only for KindCount or a value outside the enum, since every other case returns a
        // command.
        return nullptr;
    }

    ZekraCoreFixture m_core;
    // The scene belongs to the document, so these are QPointers: they become null when close()
    // deletes the objects, and init() fills them again for the next row.
    QPointer<ZStage> m_stage;
    QPointer<ZBackground> m_background;
    QPointer<ZGradientModel> m_model;
    QPointer<ZSymbol> m_visualSymbol;
    QPointer<ZSymbol> m_otherVisualSymbol;
    QPointer<ZSymbol> m_groupSymbol;
    QPointer<ZSymbol> m_shapeSymbol;
    QPointer<ZGeometry> m_geometry;
    QPointer<ZSymbolVisual> m_argumentVisual;
    // The argument inside the visual of m_argumentVisual, at first unbound and with the value
    // "own". The two page arguments below are the targets it gets bound to.
    QPointer<ZArgument> m_argument;
    QPointer<ZArgument> m_pageArgument;
    QPointer<ZArgument> m_otherPageArgument;
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output is included below, after the full
// class definition.
ZEKRA_TEST_MAIN(TestZValueCommands)
#include "tst_zvaluecommands.moc"
