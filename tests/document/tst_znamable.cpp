// The naming and serialisation bases: unique names among siblings, the name frame of the JSON
// form, cloning, type-info strings and the factory, and the bounding box of scene items.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZGrabObject.h"
#include "document/ZNamable.h"
#include "document/ZNameIndex.h"
#include "document/ZSerializable.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>

#include <type_traits>

// Small persistent classes of the tests' own, named like the classes the type-info table
// knows; the namespace keeps them apart from the real ones.
namespace fake {

// What both fakes below share, over either base: a value written after the name frame, a read
// that can be made to fail, siblings for naming, and a count of the objects alive. Scene items
// write their type-info string as well, so that they can be recreated.
template <typename Base> class Fake : public Base
{
public:
    // The parent type is a template parameter so that one constructor serves both bases: Item
    // passes a QObject and Persistent a QQuickItem.
    template <typename Parent> explicit Fake(Parent *parent) : Base(parent) { ++alive; }
    ~Fake() override { --alive; }

    // The naming tree is separate from QObject and item parents. Tests fill in both directions by
    // hand: namingParent on the child and namingChildren on the parent.
    ZNamable *parentNamable() const override { return namingParent; }
    QList<ZNamable *> childrenNamable() const override { return namingChildren; }
    // With load false the object writes itself into json, otherwise it reads from it. The name
    // frame comes first in both directions, and its failure ends the call before the value is
    // touched.
    bool onSerialize(QJsonObject &json, bool load) override
    {
        if (!ZNamable::onSerialize(json, load))
            return false;
        if (!load) {
            // The branch is dropped at compile time for bases that are not scene items, so
            // getTypeInfo is looked up only where it applies. The this-> is needed because the
            // base class depends on the template parameter.
            if constexpr (std::is_base_of_v<ZGrabObject, Base>)
                json.insert(QStringLiteral("type_info"), this->getTypeInfo());
            json.insert(QStringLiteral("value"), value);
            // The failure travels in the JSON: the object with the flag writes fine, and whichever
            // object reads the result fails. That is how a test makes a clone fail by setting the
            // flag on the source.
            if (failRead)
                json.insert(QStringLiteral("fail"), true);
            return true;
        }
        // The value is taken over even when the read then reports failure, and a missing value
        // reads as 0.
        value = json.value(QStringLiteral("value")).toInt();
        return !json.value(QStringLiteral("fail")).toBool();
    }

    int value = 0;
    bool failRead = false;
    ZNamable *namingParent = nullptr;
    QList<ZNamable *> namingChildren;
    // Each instantiation has its own counter, so fake::Item::alive and Persistent::alive count
    // separately, and the latter covers all scene item classes together.
    static inline int alive = 0;
};

// A non-visual object whose shown name may differ from the stored one.
class Item : public Fake<ZSerializable>
{
    Q_OBJECT
public:
    // An invokable constructor lets an object of this class be created through its meta-object,
    // without the caller knowing the type.
    Q_INVOKABLE explicit Item(QObject *parent = nullptr) : Fake(parent) { }

    // Setting shown hides the stored name without changing it, so tests can tell which of the two
    // a piece of code uses.
    QString name() const override { return shown.isEmpty() ? ZNamable::name() : shown; }

    QString shown;
};

// The common part of the scene items below: a template GUID.
class Persistent : public Fake<ZGrabObject>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit Persistent(QQuickItem *parent = nullptr) : Fake(parent) { }

    // Invokable, so that it can be called by name through the meta-object on an item whose C++
    // type is not known.
    Q_INVOKABLE QString guidTemplate() const { return guid; }

    QString guid;
};

// The meta-object reports this class as "fake::ZSymbol"; what is left after the namespace has to
// match the name used in the type-info tests.
class ZSymbol : public Persistent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZSymbol(QQuickItem *parent = nullptr) : Persistent(parent) { }
};

class ZBackground : public Persistent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZBackground(QQuickItem *parent = nullptr) : Persistent(parent) { }
};

// The property makes the wrapped element readable by name. It has no change signal, so a new value
// of wrapped takes effect only the next time the property is read, which bbxPropagation relies on
// when it breaks the chain.
class ZAbstractSymbolElement : public Persistent
{
    Q_OBJECT
    Q_PROPERTY(fake::ZAbstractSymbolElement *source READ source CONSTANT)
public:
    Q_INVOKABLE explicit ZAbstractSymbolElement(QQuickItem *parent = nullptr) : Persistent(parent)
    { }
    ZAbstractSymbolElement *source() const { return wrapped; }
    ZAbstractSymbolElement *wrapped = nullptr;
};

class ZSymbolVisual : public ZAbstractSymbolElement
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZSymbolVisual(QQuickItem *parent = nullptr)
        : ZAbstractSymbolElement(parent)
    { }
};

class ZPage : public ZSymbolVisual
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZPage(QQuickItem *parent = nullptr) : ZSymbolVisual(parent) { }
};

class ZStage : public ZPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZStage(QQuickItem *parent = nullptr) : ZPage(parent) { }
};

// Inherits the stage, page and visual fakes, so an inheritance check for any of those matches it
// as well. The type-info tests use it to show that the most derived class has to win.
class ZMapStage : public ZStage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZMapStage(QQuickItem *parent = nullptr) : ZStage(parent) { }
};

class ZSymbolEffect : public ZAbstractSymbolElement
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZSymbolEffect(QQuickItem *parent = nullptr)
        : ZAbstractSymbolElement(parent)
    { }
};

// The margins are a property so that they can be read by name; bbxOnSelf sets them and expects the
// box of a framed item to grow.
class ZSymbolFrame : public ZAbstractSymbolElement
{
    Q_OBJECT
    Q_PROPERTY(double margins MEMBER margins CONSTANT)
public:
    Q_INVOKABLE explicit ZSymbolFrame(QQuickItem *parent = nullptr) : ZAbstractSymbolElement(parent)
    { }
    double margins = 0;
};

} // namespace fake

using fake::Persistent;

namespace {

// Names are compared exactly, so the order of the branches does not matter, unlike with
// inheritance checks. Any unknown name, an empty one included, gives a plain Persistent. The
// caller owns the item.
Persistent *makeItem(const QString &className, const QString &guid = QString())
{
    Persistent *item = nullptr;
    if (className == QLatin1String("ZSymbol"))
        item = new fake::ZSymbol;
    else if (className == QLatin1String("ZMapStage"))
        item = new fake::ZMapStage;
    else if (className == QLatin1String("ZStage"))
        item = new fake::ZStage;
    else if (className == QLatin1String("ZPage"))
        item = new fake::ZPage;
    else if (className == QLatin1String("ZSymbolVisual"))
        item = new fake::ZSymbolVisual;
    else if (className == QLatin1String("ZSymbolEffect"))
        item = new fake::ZSymbolEffect;
    else if (className == QLatin1String("ZSymbolFrame"))
        item = new fake::ZSymbolFrame;
    else if (className == QLatin1String("ZBackground"))
        item = new fake::ZBackground;
    else if (className == QLatin1String("ZAbstractSymbolElement"))
        item = new fake::ZAbstractSymbolElement;
    else
        item = new Persistent;
    item->guid = guid;
    return item;
}

// Keeps the part after the last "::": "fake::ZStage" becomes "ZStage", and a name without a
// namespace is returned whole.
QString withoutNamespace(const char *className)
{
    return QString::fromLatin1(className).section(QStringLiteral("::"), -1);
}

// QJsonObject keeps its keys sorted, so objects with equal content give equal bytes. A failed
// write gives an empty array.
QByteArray jsonOf(ZNamable *object)
{
    QJsonObject json;
    if (!object->onSerialize(json, false))
        return QByteArray();
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace

// init and cleanup run around every test function and every data row, so each row starts from the
// same name table, template map and call log.
class TestZNamable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setName_data();
    void setName();
    void sameNameChangesNothing();
    void enableReName();
    void nameFrame();
    void namableInterface();
    void defaultOwner();

    void cloneSerializable();
    void cloneScene();
    void typeInfo_data();
    void typeInfo();
    void createByTypeInfo_data();
    void createByTypeInfo();
    void factoryWithoutTemplates();
    void loadFromJson();
    void createCompatibleInstance();

    void bbxOnSelf();
    void bbxPropagation();
    void visibleVs();
    void saveGrabobject();

private:
    ZekraCoreFixture m_core;
    // The stand-in resource library: the calls it got, and the class of each known template
    // (other GUIDs give the plain class of the kind asked for).
    QStringList m_templateCalls;
    QHash<QString, QString> m_templates;
};

void TestZNamable::initTestCase()
{
    QVERIFY(m_core.start());
    // These three classes have type-info forms without a GUID and are built by registered
    // creators; the other forms go through the template creator set in init. The registrations
    // last for the whole run.
    ZGrabObject::registerClassCreator(QStringLiteral("ZSymbol"), [] { return new fake::ZSymbol; });
    ZGrabObject::registerClassCreator(QStringLiteral("ZPage"), [] { return new fake::ZPage; });
    ZGrabObject::registerClassCreator(QStringLiteral("ZStage"), [] { return new fake::ZStage; });
}

void TestZNamable::init()
{
    // The table of name numbers is global; a number left by an earlier test would change the names
    // expected in the next one.
    clearNameIndexes();
    m_templateCalls.clear();
    // Set afresh because typeInfo adds an entry of its own. The guid "m1" stands for a map stage
    // in createByTypeInfo.
    m_templates = { { QStringLiteral("m1"), QStringLiteral("ZMapStage") } };
    zekra_test::setTemplateCreator([this](const QString &kind, const QString &guid) {
        // Logged as kind and guid, for example "VISUAL:m1", the form in which createByTypeInfo
        // compares the calls.
        m_templateCalls.append(kind + QLatin1Char(':') + guid);
        const QHash<QString, QString> byKind {
            { QStringLiteral("VISUAL"), QStringLiteral("ZSymbolVisual") },
            { QStringLiteral("EFFECT"), QStringLiteral("ZSymbolEffect") },
            { QStringLiteral("FRAME"), QStringLiteral("ZSymbolFrame") },
            { QStringLiteral("BACKGROUND"), QStringLiteral("ZBackground") }
        };
        // A known guid decides the class, otherwise the kind does: VISUAL with "m1" gives a
        // ZMapStage, VISUAL with "g" a ZSymbolVisual. An unknown kind ends up as a plain
        // Persistent.
        return static_cast<ZGrabObject *>(
            makeItem(m_templates.value(guid, byKind.value(kind)), guid));
    });
}

void TestZNamable::cleanup()
{
    // The creator captures this test object, so it is taken out again after each test.
    zekra_test::setTemplateCreator({});
    // The locals of the test function are gone by now, so a count other than zero means that the
    // test or the code under it left an object behind.
    QCOMPARE(Persistent::alive, 0);
    QCOMPARE(fake::Item::alive, 0);
}

void TestZNamable::setName_data()
{
    QTest::addColumn<QStringList>("siblings");
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("expected");

    // "Rect" is taken by a sibling and the highest number stored for it is 3, so the result is
    // "Rect4".
    QTest::newRow("clash, 3 stored")
        << QStringList { "Oval", "Rect" } << QStringList { "Rect3" } << "Rect"
        << "Rect4";
    QTest::newRow("clash, nothing stored") << QStringList { "Rect" } << QStringList() << "Rect"
                                           << "Rect1";
    // The candidate's own number is dropped: "Rect7" splits into "Rect" and 7, and with nothing
    // stored for "Rect" counting starts at 1, not at 8.
    QTest::newRow("numbered clash, nothing stored")
        << QStringList { "Rect7" } << QStringList() << "Rect7"
        << "Rect1";
    // With digits only, the text part is empty and the whole name is the number, so 12 is followed
    // by 13.
    QTest::newRow("digits only") << QStringList { "12" } << QStringList { "12" } << "12"
                                 << "13";
    // A stored number matters only on a clash; a free name is kept as given.
    QTest::newRow("no clash") << QStringList { "Oval", "Rect1" } << QStringList { "Rect3" }
                              << "Rect"
                              << "Rect";
    // The stored number is the largest int; the next one must be 2147483648 and not wrap to a
    // negative number.
    QTest::newRow("stored beyond int")
        << QStringList { "Rect" } << QStringList { "Rect2147483647" } << "Rect"
        << "Rect2147483648";
}

void TestZNamable::setName()
{
    QFETCH(QStringList, siblings);
    QFETCH(QStringList, registered);
    QFETCH(QString, candidate);
    QFETCH(QString, expected);

    // The items below are QObject children of parent and are deleted with it at the end of the
    // row.
    fake::Item parent;
    QList<fake::Item *> items;
    // The siblings are named while the parent's list of naming children is still empty, so no
    // clash is found and each keeps the exact name from the row.
    for (const QString &name : qAsConst(siblings)) {
        auto *item = new fake::Item(&parent);
        item->namingParent = &parent;
        item->setName(name);
        items.append(item);
    }
    auto *renamed = new fake::Item(&parent);
    renamed->namingParent = &parent;
    items.append(renamed);
    for (fake::Item *item : qAsConst(items))
        parent.namingChildren.append(item);
    // Naming the siblings can itself register numbers, so the table is cleared and then holds just
    // what the row asks for.
    clearNameIndexes();
    for (const QString &name : qAsConst(registered))
        registerNameIndex(name);

    QSignalSpy changed(renamed, &ZSerializable::nameChanged);
    renamed->setName(candidate);
    QCOMPARE(renamed->name(), expected);
    QCOMPARE(renamed->property("name").toString(), expected);
    QCOMPARE(changed.count(), 1);
    // The new name's number is registered, so the next copy counts on from it.
    QString base;
    QString digits;
    // "Rect4" gives "Rect" and "4"; "Rect" gives no digits, and then there is no number to check.
    // The row beyond int is left out because maxNameIndex is compared as an int.
    splitNameIndex(expected, &base, &digits);
    if (!digits.isEmpty() && digits.toLongLong() <= INT_MAX)
        QCOMPARE(maxNameIndex(base), digits.toInt());
}

void TestZNamable::sameNameChangesNothing()
{
    fake::Item parent;
    // Declared after their parent, both children are destroyed before it and leave its list, so
    // the parent does not delete stack objects.
    fake::Item a(&parent);
    fake::Item b(&parent);
    a.namingParent = b.namingParent = &parent;
    parent.namingChildren = { &a, &b };
    a.setName(QStringLiteral("Rect"));
    b.setName(QStringLiteral("Oval"));

    QSignalSpy changed(&a, &ZSerializable::nameChanged);
    a.setName(QStringLiteral("Rect")); // only the object itself carries it
    a.setProperty("name", QStringLiteral("Rect"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(a.name(), QStringLiteral("Rect"));

    // A shown name that differs from the stored one still lets the name be set again.
    a.shown = QStringLiteral("Shown");
    // The comparison goes by name(), which now returns "Shown", so setting the stored name again
    // counts as a change and signals.
    a.setName(QStringLiteral("Rect"));
    QCOMPARE(changed.count(), 1);
}

void TestZNamable::enableReName()
{
    Persistent page;
    Persistent a;
    Persistent b;
    a.namingParent = b.namingParent = &page;
    page.namingChildren = { &a, &b };
    a.setName(QStringLiteral("Rect"));
    b.setName(QStringLiteral("Oval"));

    // An object's own current name counts as available, because only siblings are looked at;
    // "Oval" is refused since b carries it.
    QVERIFY(a.enableReName(QStringLiteral("Rect")));
    QVERIFY(!a.enableReName(QStringLiteral("Oval")));
    QVERIFY(a.enableReName(QStringLiteral("Star")));
    bool result = false;
    QVERIFY(QMetaObject::invokeMethod(&a, "enableReName", Q_RETURN_ARG(bool, result),
                                      Q_ARG(QString, QStringLiteral("Oval"))));
    QVERIFY(!result);
}

void TestZNamable::nameFrame()
{
    fake::Item parent;
    fake::Item item(&parent);
    fake::Item sibling(&parent);
    item.namingParent = sibling.namingParent = &parent;
    parent.namingChildren = { &item, &sibling };
    sibling.setName(QStringLiteral("Rect7"));
    // Cleared after the sibling got its number, so that the 7 found below can only have been
    // registered by the read.
    clearNameIndexes();

    // Writing stores the stored name, not the shown one.
    item.setName(QStringLiteral("Stored"));
    item.shown = QStringLiteral("Shown");
    QJsonObject written;
    QVERIFY(item.onSerialize(written, false));
    QCOMPARE(written.value(QStringLiteral("name")).toString(), QStringLiteral("Stored"));
    // Without this, name() would go on returning the shown text and hide what the read stored.
    item.shown.clear();

    // Reading takes the name as it is (even a sibling's), registers it, signals nothing.
    QSignalSpy changed(&item, &ZSerializable::nameChanged);
    // Reading is deliberately unlike setName: a duplicate is accepted, so saved names survive
    // loading unchanged.
    QJsonObject json { { QStringLiteral("name"), QStringLiteral("Rect7") } };
    QVERIFY(item.onSerialize(json, true));
    QCOMPARE(item.name(), QStringLiteral("Rect7"));
    QCOMPARE(maxNameIndex(QStringLiteral("Rect")), 7);
    QCOMPARE(changed.count(), 0);

    // A name of another JSON type clears it.
    json = QJsonObject { { QStringLiteral("name"), 5 } };
    QVERIFY(item.onSerialize(json, true));
    QVERIFY(item.name().isEmpty());
    json = QJsonObject();
    // Gives the object a name first, so that the read has something to clear. A JSON object
    // without any name must clear it just like a name of the wrong type.
    item.setName(QStringLiteral("Again"));
    QVERIFY(item.onSerialize(json, true));
    QVERIFY(item.name().isEmpty());
}

void TestZNamable::namableInterface()
{
    fake::Item item;
    Persistent scene;
    // The interface part of an object with several bases may lie at another address than the
    // object, so the pointer is cast to ZNamable before it becomes void*. Comparing with &item
    // directly could fail.
    QCOMPARE(item.qt_metacast("ZNamable"), static_cast<void *>(static_cast<ZNamable *>(&item)));
    QCOMPARE(scene.qt_metacast("ZNamable"), static_cast<void *>(static_cast<ZNamable *>(&scene)));
    QObject *asObject = &scene;
    // Starting from a plain QObject pointer, the cast can succeed only through the interface
    // declaration in the meta-object.
    QCOMPARE(qobject_cast<ZNamable *>(asObject), static_cast<ZNamable *>(&scene));
    QObject plain;
    QVERIFY(!qobject_cast<ZNamable *>(&plain));
}

void TestZNamable::defaultOwner()
{
    const int before = zekra().children().size();
    {
        fake::Item item;
        Persistent scene;
        // An object created without a parent is given to the engine as its QObject parent, while a
        // scene item still has no visual parent.
        QCOMPARE(item.parent(), &zekra());
        QCOMPARE(scene.QObject::parent(), &zekra());
        QVERIFY(!scene.parentItem());
        QCOMPARE(zekra().children().size(), before + 2);

        // With an item as parent, that item is both the visual and the QObject parent, so the
        // engine's list does not grow.
        Persistent child(&scene);
        QCOMPARE(child.parentItem(), &scene);
        QCOMPARE(child.QObject::parent(), &scene);
    }
    // Both objects left the engine's list when they were destroyed at the end of the block, which
    // is why stack objects can have the engine as parent.
    QCOMPARE(zekra().children().size(), before);
}

void TestZNamable::cloneSerializable()
{
    fake::Item source;
    source.setName(QStringLiteral("Arg3"));
    source.value = 42;
    const int engineChildren = zekra().children().size();

    QScopedPointer<ZSerializable> copy(source.clone());
    QVERIFY(copy);
    // The copy must have exactly the source's class, not a base of it.
    QCOMPARE(copy->metaObject(), source.metaObject());
    QCOMPARE(jsonOf(copy.data()), jsonOf(&source));
    QCOMPARE(copy->parent(), &zekra());
    copy.reset();

    // Reading fails: nothing is left behind.
    source.failRead = true;
    // The source writes its failure mark and the copy fails on reading it. The half-made copy has
    // to be deleted: only the source stays alive, and the engine has no extra child.
    QVERIFY(!source.clone());
    QCOMPARE(fake::Item::alive, 1);
    QCOMPARE(zekra().children().size(), engineChildren);
}

void TestZNamable::cloneScene()
{
    fake::ZSymbol owner;
    fake::ZStage stage;
    stage.setName(QStringLiteral("Stage2"));
    stage.value = 7;
    // Gives the source a visual parent, to show below that the copy is not put next to it in the
    // scene.
    stage.setParentItem(&owner);

    QScopedPointer<ZGrabObject> copy(stage.clone());
    QVERIFY(copy);
    QCOMPARE(copy->metaObject(), stage.metaObject());
    QCOMPARE(jsonOf(copy.data()), jsonOf(&stage));
    QVERIFY(!copy->parentItem());
    copy.reset();

    const int alive = Persistent::alive;
    const int engineChildren = zekra().children().size();
    stage.failRead = true;
    QVERIFY(!stage.clone());
    QCOMPARE(Persistent::alive, alive);
    QCOMPARE(zekra().children().size(), engineChildren);

    // An item without a type-info string cannot be recreated.
    Persistent plain;
    QVERIFY(!plain.clone());
    // One more than before, and that one is plain itself; the attempted clone added nothing.
    QCOMPARE(Persistent::alive, alive + 1);
}

void TestZNamable::typeInfo_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("expected");

    // The item has a guid, but symbols, stages and pages write the bare word without it.
    QTest::newRow("symbol") << "ZSymbol"
                            << "SYMBOL";
    // A map stage is also a stage, a page and a visual here, so it has to be tested for before
    // those classes. It is the only one of the stage and page forms that carries a guid.
    QTest::newRow("map stage is not a stage") << "ZMapStage"
                                              << "MAPSTAGE:guid-1";
    QTest::newRow("stage") << "ZStage"
                           << "STAGE";
    QTest::newRow("page") << "ZPage"
                          << "PAGE";
    QTest::newRow("visual") << "ZSymbolVisual"
                            << "VISUAL:guid-1";
    QTest::newRow("effect") << "ZSymbolEffect"
                            << "EFFECT:guid-1";
    QTest::newRow("frame") << "ZSymbolFrame"
                           << "FRAME:guid-1";
    QTest::newRow("background") << "ZBackground"
                                << "BACKGROUND:guid-1";
    QTest::newRow("bare element") << "ZAbstractSymbolElement" << QString();
    QTest::newRow("other item") << "Persistent" << QString();
}

void TestZNamable::typeInfo()
{
    QFETCH(QString, className);
    QFETCH(QString, expected);
    QScopedPointer<Persistent> item(makeItem(className, QStringLiteral("guid-1")));
    QCOMPARE(item->getTypeInfo(), expected);
    m_templates.insert(QStringLiteral("guid-1"), className);

    // Each form recreates an item of the same class.
    if (expected.isEmpty())
        return;
    QScopedPointer<ZGrabObject> created(ZGrabObject::createByTypeInfo(expected));
    QVERIFY(created);
    QCOMPARE(withoutNamespace(created->metaObject()->className()), className);
    // The second string must equal the first, so the guid has to survive the round trip as well as
    // the class.
    QCOMPARE(created->getTypeInfo(), expected);
}

void TestZNamable::createByTypeInfo_data()
{
    QTest::addColumn<QString>("typeInfo");
    QTest::addColumn<QString>("className");
    // The one call the library should get, or an empty string when it must not be asked at all.
    QTest::addColumn<QString>("libraryCall");

    QTest::newRow("symbol") << "SYMBOL"
                            << "ZSymbol" << QString();
    QTest::newRow("symbol, trailing text") << "SYMBOL:x"
                                           << "ZSymbol" << QString();
    QTest::newRow("page") << "PAGE"
                          << "ZPage" << QString();
    QTest::newRow("stage") << "STAGE"
                           << "ZStage" << QString();
    // A map stage is requested as a visual; the template map turns "m1" into the map stage class.
    QTest::newRow("map stage") << "MAPSTAGE:m1"
                               << "ZMapStage"
                               << "VISUAL:m1";
    QTest::newRow("map stage without guid") << "MAPSTAGE" << QString() << QString();
    // Unlike the row above, the colon is there, so the library is asked with an empty guid. No
    // template matches, and the kind's default class is built.
    QTest::newRow("map stage, empty guid") << "MAPSTAGE:"
                                           << "ZSymbolVisual"
                                           << "VISUAL:";
    // Only the text between the first and the second colon is the guid.
    QTest::newRow("visual, text after guid") << "VISUAL:g:extra"
                                             << "ZSymbolVisual"
                                             << "VISUAL:g";
    QTest::newRow("effect") << "EFFECT:e1"
                            << "ZSymbolEffect"
                            << "EFFECT:e1";
    QTest::newRow("frame") << "FRAME:f1"
                           << "ZSymbolFrame"
                           << "FRAME:f1";
    QTest::newRow("background") << "BACKGROUND:b1"
                                << "ZBackground"
                                << "BACKGROUND:b1";
    // The forms that take a guid need the colon, and the words are case-sensitive. These rows give
    // null without asking the library.
    QTest::newRow("visual without colon") << "VISUAL" << QString() << QString();
    QTest::newRow("lower case") << "visual:g" << QString() << QString();
    QTest::newRow("geometry") << "GEOMETRY:ZRectGeometry" << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestZNamable::createByTypeInfo()
{
    QFETCH(QString, typeInfo);
    QFETCH(QString, className);
    QFETCH(QString, libraryCall);

    QScopedPointer<ZGrabObject> created(ZGrabObject::createByTypeInfo(typeInfo));
    if (className.isEmpty()) {
        QVERIFY(!created);
    } else {
        QVERIFY(created);
        QCOMPARE(withoutNamespace(created->metaObject()->className()), className);
    }
    // The whole list is compared, so an additional call fails the row as surely as a wrong one.
    QCOMPARE(m_templateCalls, libraryCall.isEmpty() ? QStringList() : QStringList { libraryCall });
}

void TestZNamable::factoryWithoutTemplates()
{
    // Without a template creator, template forms give nothing.
    zekra_test::setTemplateCreator({});
    QVERIFY(!ZGrabObject::createByTypeInfo(QStringLiteral("VISUAL:unknown")));
    QVERIFY(!ZGrabObject::createByTypeInfo(QStringLiteral("BACKGROUND:unknown")));
    // A class nobody registered is not created.
    ZGrabObject::registerClassCreator(QStringLiteral("ZPage"), {});
    // Has to be set up before the call that prints the message. Qt Test also fails the function if
    // the expected message never arrives.
    QTest::ignoreMessage(QtWarningMsg, "no class \"ZPage\" to create");
    QVERIFY(!ZGrabObject::createByTypeInfo(QStringLiteral("PAGE")));
    // initTestCase registered this creator once for the whole run, so it is put back for the tests
    // that follow.
    ZGrabObject::registerClassCreator(QStringLiteral("ZPage"), [] { return new fake::ZPage; });
}

void TestZNamable::loadFromJson()
{
    QJsonObject json { { QStringLiteral("type_info"), QStringLiteral("STAGE") },
                       { QStringLiteral("name"), QStringLiteral("Stage9") },
                       { QStringLiteral("value"), 5 } };
    QScopedPointer<ZGrabObject> loaded(ZGrabObject::loadFromJson(json));
    QVERIFY(qobject_cast<fake::ZStage *>(loaded.data()));
    QCOMPARE(loaded->name(), QStringLiteral("Stage9"));
    QCOMPARE(static_cast<Persistent *>(loaded.data())->value, 5);
    // Loading goes through the name frame, so the 9 is registered and the next clash on "Stage"
    // counts on from it.
    QCOMPARE(maxNameIndex(QStringLiteral("Stage")), 9);
    loaded.reset();

    // A failing read does not stop loadFromJson: the item is returned.
    json.insert(QStringLiteral("fail"), true);
    // This differs from clone, which throws the object away when reading fails.
    loaded.reset(ZGrabObject::loadFromJson(json));
    QVERIFY(loaded);
    loaded.reset();

    // An unknown kind, a number and a null value: none of them names a class to create, so the
    // result is null.
    for (const QJsonValue &type :
         { QJsonValue(QStringLiteral("GEOMETRY:x")), QJsonValue(3), QJsonValue() }) {
        QJsonObject other { { QStringLiteral("type_info"), type } };
        QVERIFY(!ZGrabObject::loadFromJson(other));
    }
}

void TestZNamable::createCompatibleInstance()
{
    fake::ZSymbolFrame frame;
    frame.guid = QStringLiteral("f");
    QScopedPointer<ZGrabObject> created(frame.createCompatibleInstance());
    QVERIFY(qobject_cast<fake::ZSymbolFrame *>(created.data()));
    // getClassName keeps the namespace, unlike the names used in the type-info strings.
    QCOMPARE(created->getClassName(), QStringLiteral("fake::ZSymbolFrame"));
}

void TestZNamable::bbxOnSelf()
{
    Persistent item;
    QCOMPARE(item.bbxOnSelf(), QRectF());

    // Children that are not symbol elements make the box.
    QQuickItem a(&item);
    a.setPosition(QPointF(10, 20));
    a.setSize(QSizeF(30, 40));
    QQuickItem b(&item);
    b.setPosition(QPointF(-5, 0));
    b.setSize(QSizeF(10, 10));
    // Far away on purpose: if the element were counted, the box would reach to 510 in both
    // directions.
    fake::ZSymbolEffect element(&item);
    element.setPosition(QPointF(500, 500));
    element.setSize(QSizeF(10, 10));
    // a covers 10 to 40 by 20 to 60 and b covers -5 to 5 by 0 to 10. Together they span -5 to 40
    // and 0 to 60, which is 45 by 60.
    QCOMPARE(item.bbxOnSelf(), QRectF(-5, 0, 45, 60));
    // A child's move reports the box made of the children.
    QSignalSpy boxChanged(&item, &ZGrabObject::bbxOnSelfChanged);
    a.setX(11);
    QVERIFY(boxChanged.count() > 0);

    // An own box wins over the children, whose moves then change nothing.
    item.setBbxOnSelf(QRectF(1, 2, 3, 4));
    QCOMPARE(item.bbxOnSelf(), QRectF(1, 2, 3, 4));
    QCOMPARE(item.property("bbxOnSelf").toRectF(), QRectF(1, 2, 3, 4));
    boxChanged.clear();
    a.setX(10);
    b.setWidth(12);
    // Added while the own box is in force, so it must not signal now but has to be followed once
    // that box is gone.
    QQuickItem added(&item);
    added.setWidth(5);
    QCOMPARE(boxChanged.count(), 0);
    // Without it again the children, including one added meanwhile, are followed again.
    item.setBbxOnSelf(QRectF());
    QCOMPARE(item.bbxOnSelf(), QRectF(-5, 0, 45, 60));
    boxChanged.clear();
    added.setX(100);
    QVERIFY(boxChanged.count() > 0);
    // The added child now ends at 100 + 5 = 105, so the width is 105 + 5 = 110. It counts although
    // its height is zero.
    QCOMPARE(item.bbxOnSelf(), QRectF(-5, 0, 110, 60));
    boxChanged.clear();
    b.setHeight(70);
    QVERIFY(boxChanged.count() > 0);
    item.setBbxOnSelf(QRectF(1, 2, 3, 4));

    // Inside a frame the box grows by the margins, truncated.
    fake::ZSymbolFrame frame;
    // 2.7 is cut to 2 on each side: (1, 2, 3, 4) becomes x 1 - 2, y 2 - 2, width 3 + 4 and height
    // 4 + 4. Rounding would have given 3.
    frame.margins = 2.7;
    item.setParentItem(&frame);
    item.setPosition(QPointF(100, 50));
    QCOMPARE(item.bbxOnSelf(), QRectF(-1, 0, 7, 8));
    // bbx is the box shifted by the item's position: -1 + 100 and 0 + 50.
    QCOMPARE(item.bbx(), QRectF(99, 50, 7, 8));
    QCOMPARE(item.bbxOnSymbol(), item.bbx());
    item.setParentItem(nullptr);
    // Without a parent item neither margins nor position are added, although the item still stands
    // at (100, 50).
    QCOMPARE(item.bbx(), QRectF(1, 2, 3, 4));
}

void TestZNamable::bbxPropagation()
{
    // visual inside frame inside effect; each wraps the one below.
    fake::ZSymbolEffect effect;
    fake::ZSymbolFrame frame(&effect);
    fake::ZSymbolVisual visual(&frame);
    // Parenthood alone is not enough for the chain; each outer element must also name the inner
    // one as its source.
    effect.wrapped = &frame;
    frame.wrapped = &visual;

    QStringList order;
    // The name is captured by value because the argument is gone when the signals arrive; the list
    // is shared by reference, which gives one common order for all three items.
    const auto record = [&order](ZGrabObject *item, const QString &name) {
        QObject::connect(item, &ZGrabObject::bbxOnSelfChanged,
                         [&order, name] { order << name + QStringLiteral(".self"); });
        QObject::connect(item, &ZGrabObject::bbxChanged,
                         [&order, name] { order << name + QStringLiteral(".bbx"); });
    };
    record(&visual, QStringLiteral("visual"));
    record(&frame, QStringLiteral("frame"));
    record(&effect, QStringLiteral("effect"));

    // The change runs from the inside out, and each item reports its own box before its box in the
    // parent.
    visual.setBbxOnSelf(QRectF(0, 0, 10, 10));
    QCOMPARE(order,
             (QStringList { "visual.self", "visual.bbx", "frame.self", "frame.bbx", "effect.self",
                            "effect.bbx" }));

    // A fuzzily equal box changes nothing.
    order.clear();
    // The sum really is a different double, but the difference is far below Qt's relative
    // tolerance for a value of 10.
    visual.setBbxOnSelf(QRectF(0, 0, 10, 10 + 1e-14));
    QVERIFY(order.isEmpty());

    // The chain stops at an element that wraps something else.
    effect.wrapped = nullptr;
    // The frame still wraps the visual and reports. The effect stays silent although it is still
    // the frame's parent, because its source no longer is the frame.
    visual.setBbxOnSelf(QRectF(0, 0, 20, 10));
    QCOMPARE(order, (QStringList { "visual.self", "visual.bbx", "frame.self", "frame.bbx" }));
}

void TestZNamable::visibleVs()
{
    Persistent item;
    QSignalSpy changed(&item, &ZGrabObject::visibleVsChanged);
    QVERIFY(item.visibleVs());
    // Setting the value it already has must not signal.
    item.setVisibleVs(true);
    QCOMPARE(changed.count(), 0);
    item.setProperty("visibleVs", false);
    QCOMPARE(changed.count(), 1);
    // The flag also drives the item's real visibility, so hiding it through the property hides it
    // in the scene.
    QVERIFY(!item.isVisible());
    QVERIFY(item.useRefresh());
    item.setUseRefresh(false);
    QVERIFY(!item.useRefresh());
}

void TestZNamable::saveGrabobject()
{
    fake::ZSymbol symbol;
    symbol.setName(QStringLiteral("Sym"));
    QJsonObject json;
    // The object is written into a JSON object of its own, which is stored under the given key.
    QVERIFY(symbol.saveGrabobject(QStringLiteral("visual"), json));
    QCOMPARE(
        json.value(QStringLiteral("visual")).toObject().value(QStringLiteral("name")).toString(),
        QStringLiteral("Sym"));

    // A failing write stores nothing. (The fake fails only on reading, so use a failing class.)
    struct Failing : Persistent
    {
        // Overriding the virtual method is enough, so the local class needs no Q_OBJECT, which moc
        // does not support in local classes.
        bool onSerialize(QJsonObject &, bool) override { return false; }
    } failing;
    QJsonObject other;
    QVERIFY(!failing.saveGrabobject(QStringLiteral("visual"), other));
    // Not even an empty object may be left under the key after a failed write.
    QVERIFY(other.isEmpty());
}

ZEKRA_TEST_MAIN(TestZNamable)

#include "tst_znamable.moc"
