// Page arguments: the kinds and the values they accept, their JSON form, binding to the
// arguments of the scope page (by name and index, through nested groups, with write-through
// for an edit root), saving with the page and its files, the owner held weakly, and the engine
// making an editable the owner of the arguments its template declares.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "document/arguments/ZString.h"
#include "document/arguments/ZTableArgument.h"
#include "document/arguments/ZUrl.h"
#include "document/storage/ZFolderSave.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZGradientModel.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// This guid ties three places together: initTestCase adds kArgsQml to the template library under
// it, createArgsVisual asks the resource for a visual by it, and engineMakesEditableTheOwner finds
// the folder of the template's define.qml with it.
const QString kArgsGuid = QStringLiteral("7E57A4A6-0000-4000-8000-000000000001");

// A visual whose attribute object holds arguments of several kinds beside a plain value.
const char kArgsQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolVisual {
    width: 100
    height: 80
    editorRect: Qt.rect(0, 0, width, height)
    ZAttribute {
        property real level: 1
        property ZString title: ZString { isRich: false }
        property ZImageUrl picture: ZImageUrl {}
        property ZTableArgument table: ZTableArgument {}
        property QtObject empty: null
    }
}
)";

// Reaches an argument through the editable's attribute object by its QML property name. An object
// that is no ZEditable, an editable without attributes, an unknown name and a property holding no
// ZArgument all give nullptr, so a misspelt name shows up as a null pointer at the caller.
ZArgument *attributeArgument(const QObject *editable, const char *name)
{
    const auto *element = qobject_cast<const ZEditable *>(editable);
    QObject *attributes = element ? element->attribute() : nullptr;
    return attributes ? qobject_cast<ZArgument *>(attributes->property(name).value<QObject *>())
                      : nullptr;
}

// The number in a "<TYPE>_<n>" name, or -1.
int nameNumber(const ZArgument *argument, const QString &type)
{
    const QString prefix = type + QLatin1Char('_');
    if (!argument->name().startsWith(prefix))
        return -1;
    // The conversion refuses anything but a plain number, which keeps kinds with a common
    // beginning apart: for type IMAGE, "IMAGE_7" gives 7, while "IMAGE_SET_4" passes the prefix
    // test, leaves "SET_4" and gives -1.
    bool ok = false;
    const int number = argument->name().mid(prefix.size()).toInt(&ok);
    return ok ? number : -1;
}

// Puts a visual on a page inside a symbol of its own, which is what gives the visual's arguments a
// scope page. A ZPage can be passed too, as it is itself a visual; that is how the tests nest
// groups. Callers do not delete the symbol or the visual afterwards, as these go with the page.
ZSymbol *place(ZPage *page, ZSymbolVisual *visual)
{
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, false);
    page->appendSymbol(symbol);
    return symbol;
}

// Makes a page argument, the kind that others can bind to. The type must be one of the known
// upper-case names: createByType returns null for others and the result is used unchecked. A value
// the kind refuses is dropped without notice, so the argument would then stand on the page with
// its initial value.
ZArgument *addArgument(ZPage *page, const QString &type, const QVariant &value)
{
    ZArgument *argument = ZArgument::createByType(type);
    argument->setValue(value);
    page->appendArgument(argument);
    return argument;
}

// Returns text, not a QUrl. The difference shows in valueRoundTrip: a string comes back from JSON
// as it was, whereas a QUrl comes back as its text.
QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

// Qt Test runs the slots in the order declared here, and a slot ending in _data supplies the rows
// for the test it precedes. The tests share only the running core and the temporary folder; each
// builds its own pages and arguments, so one can be changed or run alone without regard to the
// others.
class TestZArgument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void createByType_data();
    void createByType();
    void acceptedValues_data();
    void acceptedValues();
    void valueRoundTrip_data();
    void valueRoundTrip();
    void readingHostileJson();
    void indexedValues();
    void plainText();
    void tableEntries();
    void bindingToPage();
    void bindingRefusals();
    void settingBoundValue();
    void bindingThroughNestedGroups();
    void longBindingChains();
    void savedWithPage();
    void usedResourcesLocalFilesOnly();
    void ownerDestroyedFirst();
    void engineMakesEditableTheOwner();

private:
    ZSymbolVisual *createArgsVisual();

    ZekraCoreFixture m_core;
    // Only savedWithPage writes here. The rows of valueRoundTrip and the checks of
    // usedResourcesLocalFilesOnly take paths in this folder for files that are never created,
    // since they need only the form of a local file URL.
    QTemporaryDir m_files;
};

// The templates are put into the template folder before the core starts, so that they are in place
// whenever the core reads it. If a check fails here, Qt Test runs none of the test functions,
// which is why the later tests rely on the core and the template without asking again.
void TestZArgument::initTestCase()
{
    ZTestTemplateLibrary library(m_core.templateFolder());
    QVERIFY(library.addStandardTemplates());
    QVERIFY(library.addTemplate(ZTestTemplateLibrary::Visual, kArgsGuid,
                                QStringLiteral("TT_VISUAL"), kArgsQml, QStringLiteral("Args")));
    QVERIFY(m_core.start());
    QVERIFY(m_files.isValid());
}

void TestZArgument::cleanupTestCase()
{
    m_core.stop();
}

// Needs the started core, because the visual comes from the resource by guid. The result is null
// if the template cannot be made or is no ZSymbolVisual. Until it is placed on a page the visual
// belongs to the caller, which has to delete it or hold it in a scoped pointer.
ZSymbolVisual *TestZArgument::createArgsVisual()
{
    return qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kArgsGuid, QVariant()));
}

void TestZArgument::createByType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("className");
    // The class name that metaObject() reports, kept apart from className because the two differ
    // for the four URL kinds: an IMAGE argument answers to inherits("ZImageUrl"), yet its
    // meta-object is ZArgument's. Code that tells these kinds apart must therefore ask type() or
    // inherits, not the meta-object's name.
    QTest::addColumn<QString>("metaClass");
    QTest::addColumn<QVariant>("initial");

    // An unset URL kind holds an empty QUrl inside a valid QVariant, whereas an unset image set or
    // table holds an invalid QVariant. Code that asks whether a value is set cannot use isValid()
    // for both groups.
    const QVariant emptyUrl = QVariant::fromValue(QUrl());
    QTest::newRow("TEXT") << "TEXT"
                          << "ZString"
                          << "ZString" << QVariant(QString());
    QTest::newRow("URL") << "URL"
                         << "ZUrl"
                         << "ZArgument" << emptyUrl;
    QTest::newRow("IMAGE") << "IMAGE"
                           << "ZImageUrl"
                           << "ZArgument" << emptyUrl;
    QTest::newRow("VIDEO") << "VIDEO"
                           << "ZVideoUrl"
                           << "ZArgument" << emptyUrl;
    QTest::newRow("AUDIO") << "AUDIO"
                           << "ZAudioUrl"
                           << "ZArgument" << emptyUrl;
    QTest::newRow("MAP") << "MAP"
                         << "ZMapArgument"
                         << "ZMapArgument" << emptyUrl;
    QTest::newRow("IMAGE_SET") << "IMAGE_SET"
                               << "ZImageSetArgument"
                               << "ZImageSetArgument" << QVariant();
    QTest::newRow("VECTOR_GRAPH") << "VECTOR_GRAPH"
                                  << "ZVectorGraphArgument"
                                  << "ZVectorGraphArgument" << emptyUrl;
    QTest::newRow("TABLE") << "TABLE"
                           << "ZTableArgument"
                           << "ZTableArgument" << QVariant();
    // An empty class name in a row means that no argument may be made. Type names are matched with
    // their case, so "text" is as unknown as "UNKNOWN".
    QTest::newRow("lower case") << "text" << QString() << QString() << QVariant();
    QTest::newRow("UNKNOWN") << "UNKNOWN" << QString() << QString() << QVariant();
    QTest::newRow("empty") << "" << QString() << QString() << QVariant();
}

void TestZArgument::createByType()
{
    QFETCH(QString, type);
    QFETCH(QString, className);
    QFETCH(QString, metaClass);
    QFETCH(QVariant, initial);

    // A new argument has neither owner nor parent, so the test has to delete it; the scoped
    // pointer does so on the early return as well.
    QScopedPointer<ZArgument> first(ZArgument::createByType(type));
    if (className.isEmpty()) {
        QVERIFY(!first);
        return;
    }
    QVERIFY(first);
    // Made directly after the first, because the check below expects consecutive numbers: if the
    // first is TEXT_4, this one must be TEXT_5. Creating another argument of the same type in
    // between would break that.
    QScopedPointer<ZArgument> second(ZArgument::createByType(type));
    QCOMPARE(first->type(), type);
    QVERIFY(first->inherits(className.toLatin1()));
    QVERIFY(first->inherits("ZArgument"));
    QCOMPARE(QString::fromLatin1(first->metaObject()->className()), metaClass);
    QCOMPARE(first->property("type").toString(), type);
    QCOMPARE(first->ownValue(), initial);
    // Ownership comes only later, from a page, from the engine or from setOwner, so nothing may
    // assume an owner right after creation.
    QVERIFY(!first->owner());
    QVERIFY(!first->editRoot());
    // Numbers count per type for the whole process.
    const int number = nameNumber(first.data(), type);
    QVERIFY2(number >= 0, qPrintable(first->name()));
    QCOMPARE(nameNumber(second.data(), type), number + 1);

    // A clone keeps the kind, name and value, also for kinds sharing ZArgument's meta-object.
    first->setValue(type == QLatin1String("TABLE")
                        ? QVariant(QVariantMap { { QStringLiteral("rows"), QVariantList { 1 } } })
                        : type == QLatin1String("IMAGE_SET") ? QVariant(QStringList { "a", "b" })
                                                             : QVariant(QStringLiteral("c")));
    // clone() returns the general serializable type, and the new object belongs to the caller. The
    // cast to ZArgument succeeds for each kind, as they all derive from it, and type() then shows
    // that the kind itself was kept.
    QScopedPointer<ZSerializable> copy(first->clone());
    auto *cloned = qobject_cast<ZArgument *>(copy.data());
    QVERIFY(cloned);
    QCOMPARE(cloned->type(), type);
    QCOMPARE(cloned->name(), first->name());
    // The string form compares the kinds that hold text. The image set holds two entries and has
    // no string form, so the list size on the next line is what compares it.
    QCOMPARE(cloned->value().toString(), first->value().toString());
    QCOMPARE(cloned->value().toList().size(), first->value().toList().size());
}

void TestZArgument::acceptedValues_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");

    const QVariant text(QStringLiteral("text"));
    const QVariant url = QVariant::fromValue(QUrl(QStringLiteral("file:///a.png")));
    const QVariant list(QVariantList { 1, 2 });
    const QVariant map(QVariantMap { { QStringLiteral("rows"), QVariantList() } });
    // Acceptance goes by the type the variant holds, not by what it could be converted to: a QUrl
    // and the number 3 both have a text form, yet a text argument refuses them. The URL kind takes
    // any string without checking its form, here the word "text".
    QTest::newRow("text: string") << "TEXT" << text << true;
    QTest::newRow("text: url") << "TEXT" << url << false;
    QTest::newRow("text: number") << "TEXT" << QVariant(3) << false;
    QTest::newRow("url: string") << "URL" << text << true;
    QTest::newRow("url: url") << "URL" << url << true;
    QTest::newRow("url: number") << "URL" << QVariant(3.5) << false;
    QTest::newRow("image: url") << "IMAGE" << url << true;
    QTest::newRow("vector graph: list") << "VECTOR_GRAPH" << list << false;
    QTest::newRow("image set: list") << "IMAGE_SET" << list << true;
    QTest::newRow("image set: string list") << "IMAGE_SET" << QVariant(QStringList { "a" }) << true;
    QTest::newRow("image set: number") << "IMAGE_SET" << QVariant(3) << false;
    QTest::newRow("table: map") << "TABLE" << map << true;
    QTest::newRow("table: list") << "TABLE" << list << false;
    // An invalid QVariant is refused like a value of the wrong kind, so setValue(QVariant()) does
    // not clear a URL argument; it leaves the old value standing.
    QTest::newRow("any: invalid") << "URL" << QVariant() << false;
    QTest::newRow("base: string") << "" << text << false;
}

void TestZArgument::acceptedValues()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);

    // createByType makes nothing for an empty name, so an empty type in a row stands for a plain
    // ZArgument, built directly. The base class refuses even a string: it is the derived kinds
    // that decide what they accept.
    QScopedPointer<ZArgument> argument(type.isEmpty() ? new ZArgument()
                                                      : ZArgument::createByType(type));
    QCOMPARE(argument->isValidValue(value), accepted);
    // Taken before setValue, so that a refused value can be checked to leave the argument exactly
    // as it was, including the invalid QVariant of an unset table or image set.
    const QVariant before = argument->ownValue();
    QSignalSpy changed(argument.data(), &ZArgument::valueChanged);
    argument->setValue(value);
    // A refused value is ignored silently.
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    QCOMPARE(argument->ownValue(), accepted ? value : before);
}

void TestZArgument::valueRoundTrip_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QJsonValue>("json");

    const QString image = m_files.filePath(QStringLiteral("photo.png"));
    // In JSON a string is wrapped as "string(...)", a QUrl is written as its bare text, and so is
    // a string that is itself a local file URL. Brackets inside the text are not escaped: "Hello
    // <b>(world)</b>" becomes "string(Hello <b>(world)</b>)", so a reader must not stop at the
    // first closing bracket.
    QTest::newRow("text") << "TEXT" << QVariant(QStringLiteral("Hello <b>(world)</b>"))
                          << QJsonValue(QStringLiteral("string(Hello <b>(world)</b>)"));
    QTest::newRow("url") << "URL" << QVariant(QUrl(QStringLiteral("https://example.org/a")))
                         << QJsonValue(QStringLiteral("https://example.org/a"));
    QTest::newRow("image") << "IMAGE" << QVariant(fileUrl(image)) << QJsonValue(fileUrl(image));
    QTest::newRow("video") << "VIDEO" << QVariant(QStringLiteral("clip.mp4"))
                           << QJsonValue(QStringLiteral("string(clip.mp4)"));
    QTest::newRow("audio") << "AUDIO" << QVariant(QUrl()) << QJsonValue(QString());
    QTest::newRow("map") << "MAP" << QVariant(QStringLiteral("http://maps/1"))
                         << QJsonValue(QStringLiteral("string(http://maps/1)"));
    QTest::newRow("vector graph") << "VECTOR_GRAPH" << QVariant(QStringLiteral("a.svg"))
                                  << QJsonValue(QStringLiteral("string(a.svg)"));
    QTest::newRow("image set") << "IMAGE_SET"
                               << QVariant(QVariantList { fileUrl(image), QStringLiteral("b.png") })
                               << QJsonValue(QJsonArray { fileUrl(image),
                                                          QStringLiteral("string(b.png)") });
    // QJsonValue() is a JSON null, which does not compare equal to the undefined value of a
    // missing key. The entry must therefore be written even when the argument has no value.
    QTest::newRow("empty image set") << "IMAGE_SET" << QVariant() << QJsonValue();
    // Numbers inside a table are written with their type, 1.5 as "real(1.5)" and 2 as "int(2)".
    // JSON has a single number type, so bare numbers would come back without that difference.
    const QVariantMap table { { QStringLiteral("rows"), QVariantList { QStringLiteral("r1") } },
                              { QStringLiteral("cols"), QVariantList { QStringLiteral("c1") } },
                              { QStringLiteral("data"), QVariantList { 1.5, 2 } } };
    const QJsonObject tableJson { { QStringLiteral("rows"), QJsonArray { "string(r1)" } },
                                  { QStringLiteral("cols"), QJsonArray { "string(c1)" } },
                                  { QStringLiteral("data"),
                                    QJsonArray { "real(1.5)", "int(2)" } } };
    QTest::newRow("table") << "TABLE" << QVariant(table) << QJsonValue(tableJson);
}

void TestZArgument::valueRoundTrip()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QJsonValue, json);

    QScopedPointer<ZArgument> argument(ZArgument::createByType(type));
    argument->setValue(value);
    QJsonObject saved;
    // The flag chooses the direction of onSerialize: false writes the argument into the object,
    // true reads it from there. One method does both, so a new entry has to be handled in each
    // direction or the comparisons below fail.
    QVERIFY(argument->onSerialize(saved, false));
    QCOMPARE(saved.value(QStringLiteral("name")).toString(), argument->name());
    QCOMPARE(saved.value(QStringLiteral("value")), json);
    // An unbound argument still writes both binding entries, with an empty name and index 0 in the
    // typed string form. Readers can count on the keys being there.
    QCOMPARE(saved.value(QStringLiteral("bind_target")).toString(), QStringLiteral("string()"));
    QCOMPARE(saved.value(QStringLiteral("bind_target_index")).toString(), QStringLiteral("int(0)"));
    QCOMPARE(saved.value(QStringLiteral("type")).toString(), type);

    // This argument starts with a number of its own in its name, so equal names after reading show
    // that the saved name replaced the generated one. Bindings are resolved by name, so they
    // depend on this when a page is loaded.
    QScopedPointer<ZArgument> loaded(ZArgument::createByType(type));
    QSignalSpy bindingChanged(loaded.data(), &ZArgument::bindingChanged);
    QVERIFY(loaded->onSerialize(saved, true));
    QVERIFY(bindingChanged.count() >= 1);
    QCOMPARE(loaded->name(), argument->name());
    // URLs come back as their text; everything else as it was.
    const QVariant expected =
        value.userType() == QMetaType::QUrl ? QVariant(value.toUrl().toString()) : value;
    // The empty image set is the row with no valid value; for it the test asks for an invalid
    // variant instead of comparing two.
    if (expected.isValid())
        QCOMPARE(loaded->value(), expected);
    else
        QVERIFY(!loaded->value().isValid());
    QJsonObject again;
    loaded->onSerialize(again, false);
    // Apart from URLs, saving what was read must give the identical object, with name, binding and
    // type, so repeated loading and saving does not change the data.
    if (value.userType() != QMetaType::QUrl) {
        QCOMPARE(again, saved);
    } else {
        // A URL read back is its text: from then on it is saved as a string.
        QCOMPARE(again.value(QStringLiteral("value")).toString(),
                 QStringLiteral("string(%1)").arg(value.toUrl().toString()));
    }
}

void TestZArgument::readingHostileJson()
{
    // A value of the wrong kind is ignored; a binding written by hand as a number is read; a
    // value string that makes objects leaves none behind unowned.
    QScopedPointer<ZArgument> text(ZArgument::createByType(QStringLiteral("TEXT")));
    text->setValue(QStringLiteral("kept"));
    // Three odd entries in one object: a number where text belongs, a binding target that
    // describes an object instead of a name, and an index as the number 2 instead of "int(2)".
    // Reading still returns true; the first two have no effect, and the index is taken although no
    // target name goes with it.
    QJsonObject json { { QStringLiteral("name"), QStringLiteral("T") },
                       { QStringLiteral("value"), 12 },
                       { QStringLiteral("bind_target"), QStringLiteral("gradient_model({})") },
                       { QStringLiteral("bind_target_index"), 2 } };
    QVERIFY(text->onSerialize(json, true));
    QCOMPARE(text->value().toString(), QStringLiteral("kept"));
    QCOMPARE(text->bindingTargetName(), QString());
    QCOMPARE(text->bindingTargetIndex(), 2);

    json.insert(QStringLiteral("value"), QStringLiteral("gradient_model({})"));
    QVERIFY(text->onSerialize(json, true));
    QCOMPARE(text->value().toString(), QStringLiteral("kept"));

    // A table whose data holds such an object keeps it, owned by the engine object.
    QScopedPointer<ZArgument> table(ZArgument::createByType(QStringLiteral("TABLE")));
    json.insert(QStringLiteral("value"),
                QJsonObject { { QStringLiteral("data"), QJsonArray { "gradient_model({})" } } });
    QVERIFY(table->onSerialize(json, true));
    // value(0) gives an invalid variant when the list is empty, so a lost entry ends as a null
    // model at the check below and not as an access out of range.
    auto *model = qobject_cast<ZGradientModel *>(
        static_cast<ZTableArgument *>(table.data())->data().value(0).value<QObject *>());
    QVERIFY(model);
    QCOMPARE(model->parent(), static_cast<QObject *>(&zekra()));
    // Its parent is the engine object, which would keep the model beyond this test, so the test
    // deletes it. The table still refers to the deleted model and is not read again.
    delete model;
}

// Indices into an image set count from 1, and 0 stands for the whole list. With three entries, 1
// gives a.png, 3 gives c.png, and 4 and -1 are not valid. Asking for the value at an index past
// the end gives an invalid variant, not an error.
void TestZArgument::indexedValues()
{
    QScopedPointer<ZArgument> set(ZArgument::createByType(QStringLiteral("IMAGE_SET")));
    QVERIFY(set->isValidIndex(0)); // also without a value
    QVERIFY(!set->isValidIndex(1));
    set->setValue(
        QVariantList { QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png") });
    QVERIFY(set->isValidIndex(3));
    QVERIFY(!set->isValidIndex(4));
    QVERIFY(!set->isValidIndex(-1));
    QCOMPARE(set->effectiveValue(1).toString(), QStringLiteral("a.png"));
    QCOMPARE(set->effectiveValue(3).toString(), QStringLiteral("c.png"));
    QVERIFY(!set->effectiveValue(5).isValid());
    QCOMPARE(set->effectiveValue(0).toList().size(), 3);
}

void TestZArgument::plainText()
{
    QScopedPointer<ZString> text(
        static_cast<ZString *>(ZArgument::createByType(QStringLiteral("TEXT"))));
    QVERIFY(text->isRich());
    text->setValue(QStringLiteral("<b>A</b>"));
    QCOMPARE(text->value().toString(), QStringLiteral("<b>A</b>"));
    // The spies are created after the value is set, so the counts below belong to the change of
    // the flag alone.
    QSignalSpy rich(text.data(), &ZString::richChanged);
    QSignalSpy changed(text.data(), &ZArgument::valueChanged);
    // The markup is taken out on reading, not from storage: value() now gives "A" while ownValue()
    // still holds "<b>A</b>". Code that needs the text as entered has to ask for ownValue().
    text->setIsRich(false);
    QCOMPARE(text->value().toString(), QStringLiteral("A"));
    QCOMPARE(text->ownValue().toString(), QStringLiteral("<b>A</b>"));
    // The reported value changed with the flag.
    QCOMPARE(rich.count(), 1);
    QCOMPARE(changed.count(), 1);
    // Setting the flag to what it already is emits nothing, so the count stays at 1.
    text->setIsRich(false);
    QCOMPARE(rich.count(), 1);
}

void TestZArgument::tableEntries()
{
    QScopedPointer<ZTableArgument> table(
        static_cast<ZTableArgument *>(ZArgument::createByType(QStringLiteral("TABLE"))));
    QVERIFY(table->rows().isEmpty());
    QSignalSpy data(table.data(), &ZTableArgument::dataChanged);
    QSignalSpy value(table.data(), &ZArgument::valueChanged);
    // On a table without a value this starts a map that has only the key "rows". A column list
    // that was never set is not stored as an empty list; it merely reads as one.
    table->setRows(QVariantList { QStringLiteral("r1"), QStringLiteral("r2") });
    QCOMPARE(table->value().toMap().keys(), QStringList { QStringLiteral("rows") });
    QCOMPARE(table->rows().size(), 2);
    QVERIFY(table->cols().isEmpty());
    // Adds its key to the existing map and leaves the rows as they are, so the setters can be
    // called in either order.
    table->setCols(QVariantList { QStringLiteral("c1") });
    QCOMPARE(table->value().toMap().size(), 2);
    QCOMPARE(table->rows().size(), 2);
    // Each change emits each signal once, whichever of the two starts.
    QCOMPARE(data.count(), 2);
    QCOMPARE(value.count(), 2);
    // Raised by hand to start from the other signal. Both counts go from 2 to 3 and no further:
    // valueChanged follows dataChanged but does not set it off again, which would otherwise run in
    // a circle.
    emit table->dataChanged();
    QCOMPARE(data.count(), 3);
    QCOMPARE(value.count(), 3);
    // Entries that are missing or no list read as empty lists.
    table->setValue(QVariantMap { { QStringLiteral("rows"), QStringList { "a" } },
                                  { QStringLiteral("cols"), 5 } });
    // A QStringList entry is read as a list of variants, while the number 5 under "cols" is no
    // list and gives an empty one. setValue replaces the whole map, so nothing of the earlier
    // columns shows through.
    QCOMPARE(table->rows(), QVariantList { QStringLiteral("a") });
    QVERIFY(table->cols().isEmpty());
    QVERIFY(table->data().isEmpty());
}

void TestZArgument::bindingToPage()
{
    ZPage page;
    ZArgument *set = addArgument(&page, QStringLiteral("IMAGE_SET"),
                                 QVariantList { QStringLiteral("a.png"), QStringLiteral("b.png") });
    ZArgument *cover = addArgument(&page, QStringLiteral("IMAGE"), QStringLiteral("cover.png"));
    addArgument(&page, QStringLiteral("TEXT"), QStringLiteral("caption"));
    ZSymbolVisual *visual = createArgsVisual();
    QVERIFY(visual);
    ZArgument *picture = attributeArgument(visual, "picture");
    QVERIFY(picture);
    // Not on a page yet: nothing to bind to.
    QVERIFY(!picture->scopePage());
    // A refused binding is reported by the return value. The same call succeeds once the visual
    // stands on the page, because the scope page is found by walking up from the argument's owner.
    QVERIFY(!picture->setBindingTarget(set, 2));
    place(&page, visual);
    QCOMPARE(picture->scopePage(), &page);
    // The text argument is not offered, although a URL kind accepts a string as its value:
    // candidates are chosen by kind and listed in the order of the page. The image set is among
    // them because one of its entries can be bound by index.
    QCOMPARE(picture->validArguments(), (QList<ZArgument *> { set, cover }));
    QCOMPARE(picture->validArgumentsObject().size(), 2);

    QSignalSpy binding(picture, &ZArgument::bindingChanged);
    QSignalSpy value(picture, &ZArgument::valueChanged);
    QSignalSpy setCount(set, &ZArgument::refCountChanged);
    // One binding tells both sides once: the bound argument emits bindingChanged and valueChanged,
    // and the target emits refCountChanged. Index 2 is the second entry, b.png.
    QVERIFY(picture->setBindingTarget(set, 2));
    QCOMPARE(binding.count(), 1);
    QCOMPARE(value.count(), 1);
    QCOMPARE(setCount.count(), 1);
    QCOMPARE(picture->bindingTarget(), set);
    QCOMPARE(picture->bindingTargetName(), set->name());
    QCOMPARE(picture->property("bindingTarget").value<ZArgument *>(), set);
    QCOMPARE(picture->value().toString(), QStringLiteral("b.png"));
    QCOMPARE(set->refCount(), 1);
    QCOMPARE(cover->refCount(), 0);
    // An attribute argument is not on a page, so nothing counts towards it.
    QCOMPARE(picture->refCount(), 0);

    // The bound value follows the target.
    set->setValue(QVariantList { QStringLiteral("x.png"), QStringLiteral("y.png") });
    QCOMPARE(picture->value().toString(), QStringLiteral("y.png"));
    QCOMPARE(value.count(), 2);

    // Index 0 binds the whole list; rebinding tells the old target.
    QSignalSpy coverCount(cover, &ZArgument::refCountChanged);
    QVERIFY(picture->setBindingTarget(set, 0));
    QCOMPARE(picture->value().toList().size(), 2);
    QVERIFY(picture->setBindingTarget(cover, 0));
    QCOMPARE(coverCount.count(), 1);
    QCOMPARE(set->refCount(), 0);
    QCOMPARE(cover->refCount(), 1);
    QCOMPARE(picture->value().toString(), QStringLiteral("cover.png"));

    // Renaming the target leaves a name that resolves to nothing.
    cover->setName(QStringLiteral("renamed"));
    // The binding is kept as a name, not as a pointer, and a rename is not passed on to the
    // dependents. With no argument of that name the value falls back to the picture's own, which
    // was never set and so is the empty URL.
    QVERIFY(!picture->bindingTarget());
    QVERIFY(!picture->bindingTargetName().isEmpty());
    QCOMPARE(picture->value(), QVariant::fromValue(QUrl()));
}

void TestZArgument::bindingRefusals()
{
    ZPage page;
    ZPage other;
    ZArgument *set = addArgument(&page, QStringLiteral("IMAGE_SET"),
                                 QVariantList { QStringLiteral("a.png"), QStringLiteral("b.png") });
    ZArgument *foreign = addArgument(&other, QStringLiteral("IMAGE"), QStringLiteral("f.png"));
    ZSymbolVisual *visual = createArgsVisual();
    place(&page, visual);
    ZArgument *picture = attributeArgument(visual, "picture");
    QVERIFY(picture->setBindingTarget(set, 1));

    // Outside the scope page: refused, nothing changes.
    QSignalSpy binding(picture, &ZArgument::bindingChanged);
    // Only a target outside the scope page makes the call return false. The index of 3 below,
    // which the set of two entries does not accept, counts as a successful call that unbinds and
    // emits bindingChanged.
    QVERIFY(!picture->setBindingTarget(foreign, 0));
    QCOMPARE(binding.count(), 0);
    QCOMPARE(picture->bindingTarget(), set);

    // An index the target does not accept unbinds but keeps the index.
    QVERIFY(picture->setBindingTarget(set, 3));
    QCOMPARE(binding.count(), 1);
    QVERIFY(!picture->bindingTarget());
    QVERIFY(picture->bindingTargetName().isEmpty());
    QCOMPARE(picture->bindingTargetIndex(), 3);

    // A null target unbinds.
    QVERIFY(picture->setBindingTarget(set, 2));
    // The binding to entry 2 just before gives this call something to undo, since the refused
    // index above had already left the argument unbound.
    QVERIFY(picture->setBindingTarget(nullptr, 0));
    QVERIFY(!picture->bindingTarget());
    QCOMPARE(set->refCount(), 0);

    // A page without arguments is no scope: the walk goes on up and finds none.
    page.clearArguments(true);
    QVERIFY(!picture->scopePage());
}

void TestZArgument::settingBoundValue()
{
    ZPage page;
    ZArgument *caption = addArgument(&page, QStringLiteral("TEXT"), QStringLiteral("outer"));
    ZSymbolVisual *first = createArgsVisual();
    ZSymbolVisual *second = createArgsVisual();
    place(&page, first);
    place(&page, second);
    ZArgument *title = attributeArgument(first, "title");
    ZArgument *sibling = attributeArgument(second, "title");
    QVERIFY(title->setBindingTarget(caption, 0));
    QVERIFY(sibling->setBindingTarget(caption, 0));
    // Both titles are bound to the same caption, so it counts two dependents. The second one is
    // there to show that a change made through the first also reaches it.
    QCOMPARE(caption->refCount(), 2);

    // An edit root writes through and stays bound; every other dependent is told.
    title->setEditRoot(true);
    QSignalSpy siblingValue(sibling, &ZArgument::valueChanged);
    title->setValue(QStringLiteral("through"));
    QCOMPARE(caption->value().toString(), QStringLiteral("through"));
    QCOMPARE(title->value().toString(), QStringLiteral("through"));
    QCOMPARE(sibling->value().toString(), QStringLiteral("through"));
    QCOMPARE(title->bindingTarget(), caption);
    QVERIFY(siblingValue.count() >= 1);

    // Without edit root the argument takes the value and lets go of the binding.
    QSignalSpy editRoot(title, &ZArgument::editRootChanged);
    title->setEditRoot(false);
    title->setEditRoot(false);
    // setEditRoot reports each call, also the second one, which changes nothing. A handler that
    // sets the flag again in answer to this signal would therefore call itself without end.
    QCOMPARE(editRoot.count(), 2);
    QSignalSpy binding(title, &ZArgument::bindingChanged);
    QSignalSpy value(title, &ZArgument::valueChanged);
    QSignalSpy captionCount(caption, &ZArgument::refCountChanged);
    title->setValue(QStringLiteral("own"));
    QCOMPARE(binding.count(), 1);
    QCOMPARE(value.count(), 1);
    QCOMPARE(captionCount.count(), 1);
    // Letting go clears the target and sets the index back to 0, unlike a refused index, which
    // remains readable after the argument is unbound. The caption keeps "through", as it is no
    // longer written to.
    QVERIFY(!title->bindingTarget());
    QCOMPARE(title->bindingTargetIndex(), 0);
    QCOMPARE(title->value().toString(), QStringLiteral("own"));
    QCOMPARE(caption->value().toString(), QStringLiteral("through"));
    QCOMPARE(caption->refCount(), 1);

    // A bound argument is saved with its target's current value and its binding.
    QJsonObject json;
    sibling->onSerialize(json, false);
    QCOMPARE(json.value(QStringLiteral("value")).toString(), QStringLiteral("string(through)"));
    QCOMPARE(json.value(QStringLiteral("bind_target")).toString(),
             QStringLiteral("string(%1)").arg(caption->name()));
}

void TestZArgument::bindingThroughNestedGroups()
{
    // outer page (arguments) > group symbol > group page (arguments) > symbol > visual, and a
    // group without arguments in between, which the scope and the walk pass through.
    ZPage outer;
    ZArgument *source = addArgument(&outer, QStringLiteral("TEXT"), QStringLiteral("from outer"));
    auto *group = new ZPage();
    place(&outer, group);
    ZArgument *input = addArgument(group, QStringLiteral("TEXT"), QStringLiteral("own"));
    auto *plain = new ZPage();
    place(group, plain);
    ZSymbolVisual *visual = createArgsVisual();
    place(plain, visual);
    ZArgument *title = attributeArgument(visual, "title");

    // An argument of a page looks for targets above its own page, not among its neighbours there,
    // so the scope of the group's input is the outer page. The title lies in the plain group,
    // which has no arguments, and so finds the next group up.
    QCOMPARE(input->scopePage(), &outer);
    QCOMPARE(title->scopePage(), group);
    QVERIFY(input->setBindingTarget(source, 0));
    QVERIFY(title->setBindingTarget(input, 0));
    // Resolving takes two steps, from title to input and from input to source. The input's own
    // value "own" is hidden for as long as it is bound.
    QCOMPARE(title->value().toString(), QStringLiteral("from outer"));
    QCOMPARE(source->refCount(), 1); // direct dependents only
    QCOMPARE(input->refCount(), 1);

    QSignalSpy inner(title, &ZArgument::valueChanged);
    source->setValue(QStringLiteral("changed"));
    // The change passes through the input and reaches the title exactly once, although the title
    // is not bound to the source directly.
    QCOMPARE(inner.count(), 1);
    QCOMPARE(title->value().toString(), QStringLiteral("changed"));
}

void TestZArgument::longBindingChains()
{
    // Groups nested one in another, each with a text argument bound to the one a level up: a
    // chain of kMaxBindingDepth steps resolves to the top; one step more ends at the argument
    // where the limit is reached, instead of following bad data without end.
    const int levels = ZArgument::kMaxBindingDepth + 2;
    ZPage top;
    QList<ZArgument *> chain { addArgument(&top, QStringLiteral("TEXT"), QStringLiteral("0")) };
    ZPage *page = &top;
    for (int level = 1; level < levels; ++level) {
        auto *group = new ZPage();
        // The group has to be on the page above before its argument is bound, because the target
        // is accepted only if it lies on the scope page found by walking up.
        place(page, group);
        chain.append(addArgument(group, QStringLiteral("TEXT"), QString::number(level)));
        QVERIFY(chain.last()->setBindingTarget(chain.at(level - 1), 0));
        page = group;
    }
    const int limit = ZArgument::kMaxBindingDepth;
    QCOMPARE(chain.at(limit)->value().toString(), QStringLiteral("0"));
    QCOMPARE(chain.last()->value().toString(), QString::number(levels - 1 - limit));

    // Notifications go down the chain as far.
    QSignalSpy reached(chain.at(limit), &ZArgument::valueChanged);
    QSignalSpy beyond(chain.last(), &ZArgument::valueChanged);
    chain.first()->setValue(QStringLiteral("new"));
    QCOMPARE(reached.count(), 1);
    // The last argument hears nothing, which agrees with its value: its walk ends at level 1,
    // whose own text did not change.
    QCOMPARE(beyond.count(), 0);
    QCOMPARE(chain.at(limit)->value().toString(), QStringLiteral("new"));
}

void TestZArgument::savedWithPage()
{
    // A page with an argument that names a local file, and a group whose argument is bound to
    // it, saved into a folder and loaded back.
    const QString image = m_files.filePath(QStringLiteral("cover.png"));
    QImage pixels(4, 4, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    QVERIFY(pixels.save(image));

    ZPage page;
    ZArgument *cover = addArgument(&page, QStringLiteral("IMAGE"), fileUrl(image));
    addArgument(&page, QStringLiteral("TABLE"),
                QVariantMap { { QStringLiteral("rows"), QVariantList { 1 } } });
    auto *group = new ZPage();
    place(&page, group);
    ZArgument *input = addArgument(group, QStringLiteral("IMAGE"), QString());
    QVERIFY(input->setBindingTarget(cover, 0));
    ZSymbolVisual *visual = createArgsVisual();
    place(group, visual);
    ZArgument *picture = attributeArgument(visual, "picture");
    QVERIFY(picture->setBindingTarget(input, 0));

    const QString folder = m_files.filePath(QStringLiteral("saved"));
    // The folder is made first, and all that is saved lies below it: the index and the picture's
    // copy in the image folder.
    QVERIFY(QDir().mkpath(folder));
    const QUrl index = QUrl::fromLocalFile(folder + QStringLiteral("/index.zis"));
    QVERIFY(page.saveToUrl(index, 0, false));
    QVERIFY(QFile::exists(folder + QStringLiteral("/image/cover.png")));

    QFile file(index.toLocalFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray args = json.value(QStringLiteral("args")).toArray();
    QCOMPARE(args.size(), 2);
    QCOMPARE(args.at(0).toObject().value(QStringLiteral("type")).toString(),
             QStringLiteral("IMAGE"));
    // The absolute file URL has become a path relative to the index, so the saved folder does not
    // depend on where the original picture was.
    QCOMPARE(args.at(0).toObject().value(QStringLiteral("value")).toString(),
             QStringLiteral("url(image/cover.png)"));
    QCOMPARE(args.at(1).toObject().value(QStringLiteral("type")).toString(),
             QStringLiteral("TABLE"));

    // The loaded page is deleted with this pointer, and its arguments, group and visual go with
    // it; the pointers taken from it below are only borrowed.
    QScopedPointer<ZGrabObject> loaded(ZGrabObject::loadFromUrl(index, false));
    auto *copy = qobject_cast<ZPage *>(loaded.data());
    QVERIFY(copy);
    QCOMPARE(copy->argumentCount(), 2);
    ZArgument *copiedCover = copy->findArgument(cover->name(), 0);
    QVERIFY(copiedCover);
    QCOMPARE(copiedCover->owner(), copy);
    // The loader turns the relative path back into a file URL, now of the copy inside the saved
    // folder and no longer of the original cover.png.
    QCOMPARE(copiedCover->value().toString(), fileUrl(folder + QStringLiteral("/image/cover.png")));
    QCOMPARE(copiedCover->refCount(), 1);
    auto *copiedGroup = qobject_cast<ZPage *>(copy->symbolChildren().value(0)->visual());
    QVERIFY(copiedGroup);
    ZArgument *copiedInput = copiedGroup->args(QString()).value(0);
    // The bindings are found again by name among the loaded arguments, so they lead to the copies
    // and not to the arguments of the page that was saved.
    QCOMPARE(copiedInput->bindingTarget(), copiedCover);
    ZArgument *copiedPicture =
        attributeArgument(copiedGroup->symbolChildren().value(0)->visual(), "picture");
    QVERIFY(copiedPicture);
    QCOMPARE(copiedPicture->bindingTarget(), copiedInput);
    QCOMPARE(copiedPicture->value(), copiedCover->value());

    // A reference out of the loaded folder is dropped by the loader: the argument keeps its
    // initial value.
    QJsonObject hostile = json;
    // JSON arrays and objects are copied by value, so the changed entry has to be put back into
    // the array and the array into the page object; changing only the copies would leave the
    // written file as it was.
    QJsonArray hostileArgs = args;
    QJsonObject first = args.at(0).toObject();
    first.insert(QStringLiteral("value"), QStringLiteral("url(../../outside.png)"));
    hostileArgs.replace(0, first);
    hostile.insert(QStringLiteral("args"), hostileArgs);
    // Written beside the first index, so that relative paths start from the same folder. From
    // there the two steps up in the changed entry lead above the folder.
    const QString hostileIndex = folder + QStringLiteral("/hostile.zis");
    QFile out(hostileIndex);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(hostile).toJson());
    // Closing writes out what is still buffered, so that the loader reads the complete file.
    out.close();
    QScopedPointer<ZGrabObject> dropped(
        ZGrabObject::loadFromUrl(QUrl::fromLocalFile(hostileIndex), false));
    auto *droppedPage = qobject_cast<ZPage *>(dropped.data());
    QVERIFY(droppedPage);
    QCOMPARE(droppedPage->findArgument(cover->name(), 0)->value(), QVariant::fromValue(QUrl()));
}

void TestZArgument::usedResourcesLocalFilesOnly()
{
    const QString local = fileUrl(m_files.filePath(QStringLiteral("a.png")));
    QScopedPointer<ZArgument> set(ZArgument::createByType(QStringLiteral("IMAGE_SET")));
    // One entry for each case: a local file as text, a web address as a QUrl, a web address as
    // text and a relative path. Only the first is collected, and it comes out as a QUrl though it
    // went in as a string.
    set->setValue(QVariantList { local, QUrl(QStringLiteral("https://example.org/b.png")),
                                 QStringLiteral("http://example.org/c.png"),
                                 QStringLiteral("relative.png") });
    QSet<QUrl> urls;
    QVERIFY(set->usedResources(urls));
    QCOMPARE(urls, QSet<QUrl> { QUrl(local) });

    QScopedPointer<ZArgument> link(ZArgument::createByType(QStringLiteral("URL")));
    link->setValue(QUrl(QStringLiteral("https://example.org/")));
    urls.clear();
    // The return value does not tell whether files were found: it is true also for a web link,
    // which adds nothing. Callers have to look at the set.
    QVERIFY(link->usedResources(urls));
    QVERIFY(urls.isEmpty());

    // A bound argument uses its target's files.
    ZPage page;
    ZArgument *cover = addArgument(&page, QStringLiteral("IMAGE"), local);
    ZSymbolVisual *visual = createArgsVisual();
    place(&page, visual);
    ZArgument *picture = attributeArgument(visual, "picture");
    QVERIFY(picture->setBindingTarget(cover, 0));
    urls.clear();
    // The picture's own value is still the empty URL; the file comes from following the binding to
    // the cover.
    QVERIFY(picture->usedResources(urls));
    QCOMPARE(urls, QSet<QUrl> { QUrl(local) });
}

void TestZArgument::ownerDestroyedFirst()
{
    // An argument held by an editable that is not its QObject parent.
    QScopedPointer<ZArgument> held(ZArgument::createByType(QStringLiteral("TEXT")));
    QPointer<ZSymbolVisual> visual = createArgsVisual();
    // The property "empty" is declared as null in kArgsQml for this purpose: it lets the visual
    // refer to an argument that the test goes on owning, so the argument can outlive its owner.
    visual->attribute()->setProperty("empty", QVariant::fromValue<QObject *>(held.data()));
    // After this call the argument must know the visual as its owner. An argument made by
    // createByType starts without one, so the link has to be there before its loss can be tested.
    setArgumentsEditRoot(visual);
    QCOMPARE(held->owner(), visual.data());
    QCOMPARE(held->parentNamable(), static_cast<ZNamable *>(visual.data()));
    // The visual was never placed on a page, so the test deletes it itself. The argument must
    // notice this on its own: owner, parent and scope page all become null instead of pointing at
    // the deleted visual.
    delete visual;
    QVERIFY(!held->owner());
    QVERIFY(!held->parentNamable());
    QVERIFY(!held->scopePage());
    held->setValue(QStringLiteral("still works"));
    QCOMPARE(held->value().toString(), QStringLiteral("still works"));

    // A bound argument whose page goes away first, and a page argument whose page goes.
    QScopedPointer<ZArgument> pageArgument(ZArgument::createByType(QStringLiteral("TEXT")));
    QScopedPointer<ZArgument> bound(ZArgument::createByType(QStringLiteral("TEXT")));
    {
        // The page lives only in this block. Its end destroys the page together with the target
        // and the element, while the two arguments declared outside stay alive without their
        // owners.
        ZPage page;
        ZArgument *target = addArgument(&page, QStringLiteral("TEXT"), QStringLiteral("t"));
        ZSymbolVisual *element = createArgsVisual();
        place(&page, element);
        element->attribute()->setProperty("empty", QVariant::fromValue<QObject *>(bound.data()));
        setArgumentsEditRoot(element);
        QVERIFY(bound->setBindingTarget(target, 0));
        // Only the owner is set; the argument is not appended to the page. It has no dependents
        // there, so its count is 0 while the page lives and remains 0 afterwards.
        pageArgument->setOwner(&page);
        QCOMPARE(pageArgument->refCount(), 0);
    }
    QVERIFY(!bound->owner());
    QVERIFY(!bound->bindingTarget());
    QVERIFY(!pageArgument->owner());
    QCOMPARE(pageArgument->refCount(), 0);
    QVERIFY(pageArgument->validArguments().isEmpty());
    // With the target gone, reading falls back to the argument's own value, which was never set.
    // Saving has to work in this state too, since it asks for the value and the binding.
    QCOMPARE(bound->value().toString(), QString());
    QJsonObject json;
    QVERIFY(bound->onSerialize(json, false));
    QCOMPARE(json.value(QStringLiteral("bind_target_index")).toString(), QStringLiteral("int(0)"));
}

void TestZArgument::engineMakesEditableTheOwner()
{
    const QString define = ZTestTemplateLibrary(m_core.templateFolder())
                               .templateFolder(ZTestTemplateLibrary::Visual, kArgsGuid) +
        QStringLiteral("/define.qml");
    // Made by the engine straight from the template file, without the resource, so the owners
    // checked below come from the engine's creation of the object and not from a later step.
    QScopedPointer<QObject> object(zekra().createQmlObjectByUrl(QUrl::fromLocalFile(define)));
    auto *visual = qobject_cast<ZSymbolVisual *>(object.data());
    QVERIFY(visual);
    for (const char *name : { "title", "picture", "table" }) {
        ZArgument *argument = attributeArgument(visual, name);
        QVERIFY2(argument, name);
        QCOMPARE(argument->owner(), visual);
    }
    QCOMPARE(attributeArgument(visual, "picture")->type(), QStringLiteral("IMAGE"));
    QVERIFY(!static_cast<ZString *>(attributeArgument(visual, "title"))->isRich());

    // The element saves its arguments as objects and reads them back, also from a bare value.
    QScopedPointer<ZSymbolVisual> element(createArgsVisual());
    QVERIFY(element);
    // The template declares the title as not rich, so the loaded element gives back "Hi" without
    // the markup entered here.
    attributeArgument(element.data(), "title")->setValue(QStringLiteral("<i>Hi</i>"));
    QJsonObject json;
    QVERIFY(element->onSerialize(json, false));
    const QJsonObject attributes = json.value(QStringLiteral("attributes")).toObject();
    QCOMPARE(attributes.value(QStringLiteral("title")).toObject().value(QStringLiteral("type")),
             QJsonValue(QStringLiteral("TEXT")));
    QJsonObject bare = json;
    QJsonObject bareAttributes = attributes;
    // A bare value in place of the argument's object. Reading must put it into the argument the
    // template has already made, not replace that argument with a string; the owner check below
    // confirms the argument is still there and still tied to its element.
    bareAttributes.insert(QStringLiteral("picture"), QStringLiteral("string(p.png)"));
    bare.insert(QStringLiteral("attributes"), bareAttributes);
    QScopedPointer<ZGrabObject> loaded(ZGrabObject::loadFromJson(bare));
    QVERIFY(loaded);
    QCOMPARE(attributeArgument(loaded.data(), "title")->value().toString(), QStringLiteral("Hi"));
    QCOMPARE(attributeArgument(loaded.data(), "picture")->value().toString(),
             QStringLiteral("p.png"));
    QCOMPARE(attributeArgument(loaded.data(), "picture")->owner(), loaded.data());

    // Arguments declared in QML take values from QML.
    QScopedPointer<QObject> fromQml(
        m_core.createQml("import Zekra 1.0\nZTableArgument { rows: [1, 2]; editRoot: true }"));
    auto *table = qobject_cast<ZTableArgument *>(fromQml.data());
    QVERIFY(table);
    // A QML array literal arrives in rows as a list of two, and editRoot can be set from QML in
    // the same declaration.
    QCOMPARE(table->rows().size(), 2);
    QVERIFY(table->editRoot());
}

// The moc include after this line is needed because the Q_OBJECT class is declared in this source
// file and not in a header; without it the class's meta-object would be undefined when linking.
ZEKRA_TEST_MAIN(TestZArgument)
#include "tst_zargument.moc"
