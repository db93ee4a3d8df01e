// The page background's thumbnail, picker and properties in the property strip, on the page
// view with the shipped library, through the real undo history: the gradient data the colour
// bubble gets, the bubble's choices (gradient type, kind, angle and other continuous values),
// the picture properties (fill style, blur and its lock), the kind grid and the categories of
// the picker, and screenshots with the picture and the gradient properties.
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZPropertyStripHost.h"
#include "ZQuickItems.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZBackground.h"
#include "document/ZStage.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZPopup.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QUndoStack>
#include <QVector2D>

#include <memory>

using Lib = ZTestTemplateLibrary;

using Changes = QList<QPair<double, int>>;

namespace {

// GUIDs of the four kinds of background template, compared below with guidTemplate() of the
// stage's background. A background made from the none template is still an object, which differs
// from a stage without any background object.
const QString kNoneGuid = QStringLiteral("318D064C-ACC8-4BBA-84C9-F8B48EF6170D");
const QString kColourGuid = QStringLiteral("EA843419-44BB-4DF5-8E4F-BE53AE99D1A4");
const QString kGradientGuid = QStringLiteral("BA5F4F01-6006-4DD6-8E90-B98EEBC1BEB8");
const QString kPictureGuid = QStringLiteral("F1810F8C-D078-4767-89D1-3B172A25AD04");
// A package of collected backgrounds with one red colour background, and a background
// package without any category.
const QString kBackgroundPackageGuid = QStringLiteral("7E57A1A1-0000-4000-8000-00000000B601");
const QString kEmptyPackageGuid = QStringLiteral("7E57A1A1-0000-4000-8000-00000000B602");
// Names the collected item and its folder in the package. A background applied from that item
// still reports kColourGuid as its guidTemplate(), as categories() checks.
const QString kRedBackgroundGuid = QStringLiteral("7E57A1A1-0000-4000-8000-00000000B603");

// Compares a gradient data list with the expected one: numbers within 1e-9, colours by value.
bool sameData(const QVariantList &actual, const QVariantList &expected, QString *why)
{
    // Sizes are compared first, so the loop can index both lists with the same i.
    if (actual.size() != expected.size()) {
        *why = QStringLiteral("%1 entries, expected %2").arg(actual.size()).arg(expected.size());
        return false;
    }
    for (int i = 0; i < actual.size(); ++i) {
        const QVariant &e = expected.at(i);
        // The expected entry decides how a pair is compared. In { 0, 90, 100, 0, 0, 0, #ffffff }
        // the entries 0 to 5 are compared as numbers and entry 6 as a colour, with its alpha.
        if (e.userType() == QMetaType::QColor) {
            const QColor got = actual.at(i).value<QColor>();
            if (got != e.value<QColor>()) {
                *why = QStringLiteral("entry %1 is %2, expected %3")
                           .arg(i)
                           .arg(got.name(QColor::HexArgb), e.value<QColor>().name(QColor::HexArgb));
                return false;
            }
        } else if (std::abs(actual.at(i).toDouble() - e.toDouble()) > 1e-9) {
            *why = QStringLiteral("entry %1 is %2, expected %3")
                       .arg(i)
                       .arg(actual.at(i).toString(), e.toString());
            return false;
        }
    }
    return true;
}

// Builds the nested list that the history and the bubble take for gradient stops: { 0, "#ff0000" }
// and { 1, "#0000ff" } become [[0, "#ff0000"], [1, "#0000ff"]].
QVariantList stops(const QList<QPair<double, QString>> &list)
{
    QVariantList result;
    // The inner list is wrapped in a QVariant because streaming a QVariantList into another
    // appends its elements. Without the wrapper two stops would give four flat entries instead of
    // two pairs.
    for (const auto &stop : list)
        result << QVariant(QVariantList { stop.first, stop.second });
    return result;
}

} // namespace

// Drives the property strip's QML items and checks the result on the stage, in the items and in
// the undo history. A test picks a background with useBackground(), which leaves the history
// empty, then acts through clicks or invoked QML members and compares steps() with the expected
// count. Set-up that must not count is either written straight to the attribute object or followed
// by clearing the undo stack. The library is shared by all tests, so their order matters where one
// adds to it.
class TestZBackgroundProperties : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() and cleanupTestCase() once, but init() and cleanup() around
    // every test function and every data row, so each row starts on a newly set up page.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // A slot named x_data() fills the table for x(), which then runs once per row. The slots run
    // in the order declared here.
    void gradientData_data();
    void gradientData();
    void gradientDefaults_data();
    void gradientDefaults();
    void gradientType_data();
    void gradientType();
    void showTypeActived_data();
    void showTypeActived();
    void continuousValues_data();
    void continuousValues();
    void colourOfPlainBackground();
    void swatchOpensBubble_data();
    void swatchOpensBubble();
    void blurLength_data();
    void blurLength();
    void blurLockAddsNoStep();
    void fillStyle_data();
    void fillStyle();
    void pictureChoices();
    void kindGridTransparent();
    void kindGridChoosesProperties();
    void categories();
    void links();
    // Adds an item to the package that categories() expects to be empty, so it has to stay behind
    // categories() in this list.
    void collectIntoCategory();
    void screenshots();

private:
    QQuickItem *stripChild(const char *name) const { return m_host.child(name); }
    // Objects of the host on which links() reads what a click on a link has set.
    QObject *stub(const char *name) const { return m_host.stub(name); }
    // The properties loaded for the background's kind, once the loader has them.
    QQuickItem *properties(const QString &file);
    // Used for the plain colour, the gradient, the none template and a stage without a background
    // object; the picture kind loads the other file.
    QQuickItem *colourProperties() { return properties("ZColorBackgroundProperty.qml"); }
    QQuickItem *pictureProperties() { return properties("ZImageBackgroundProperty.qml"); }
    // The colour bubble of the colour properties (found before it is ever shown).
    QQuickItem *colourBubble();
    // Gives the stage the background of guid through the history, then empties the history.
    ZBackground *useBackground(const QString &guid);
    // Looks the attribute object up on the stage at each call. Choosing a kind and undoing that
    // choice change the stage's background, so a pointer kept from before may no longer belong to
    // it. Null when the stage has no background.
    QObject *attributes() const
    {
        return m_fixture.stage()->background() ? m_fixture.stage()->background()->attribute()
                                               : nullptr;
    }
    QQuickItem *openPicker();
    // Counts the commands on the stack, including undone ones that could be redone, so an undo
    // does not lower it. Changes merged into one command count once.
    int steps() const { return history().undoStack()->count(); }
    // Calls a QML function without arguments and returns its list result.
    QVariantList callList(QObject *object, const char *function);

    // Declared before m_host, which is constructed with a reference to it; members are built in
    // this order and destroyed in reverse.
    ZPageViewFixture m_fixture;
    ZPropertyStripHost m_host { m_fixture };
};

// Changing the background's kind changes the loader's source, so the tests fetch the properties
// through here after each change rather than keep the item. Null if the loader is missing or does
// not get there in 20 seconds.
QQuickItem *TestZBackgroundProperties::properties(const QString &file)
{
    QQuickItem *loader = stripChild("backgroundProperties");
    if (!loader)
        return nullptr;
    // Both conditions are needed: right after a change of kind the loader may still be ready with
    // the previous file, and the new source may be set before its item exists.
    if (!QTest::qWaitFor(
            [&] {
                return loader->property("source").toUrl().toString().endsWith(file) &&
                    loader->property("status").toInt() == 1; // Loader.Ready
            },
            20000))
        return nullptr;
    // The rows lay their children out before the next frame.
    m_fixture.renderFrame();
    return qvariant_cast<QQuickItem *>(loader->property("item"));
}

// Searches the QObject tree by object name instead of the visible items, which is why a closed
// bubble is found too.
QQuickItem *TestZBackgroundProperties::colourBubble()
{
    QQuickItem *item = colourProperties();
    return item ? item->findChild<QQuickItem *>(QStringLiteral("colorBubble")) : nullptr;
}

// Returns the stage's new background, or null for an empty guid, which stands for no background
// object. The pointer is the one on the stage, not a copy to be deleted.
ZBackground *TestZBackgroundProperties::useBackground(const QString &guid)
{
    ZBackground *background = history().modifyPageBackground(m_fixture.stage(), guid);
    // Choosing the start background is a step itself. Clearing it makes steps() count from zero
    // and keeps a test's undo from going back past its own start.
    history().undoStack()->clear();
    return background;
}

// Opens the picker with a real click on the thumbnail and returns its bubble once the bubble's
// window is exposed, so that callers can click inside it at once. Null on any failure.
QQuickItem *TestZBackgroundProperties::openPicker()
{
    QQuickItem *thumbnail = stripChild("backgroundThumbnail");
    QQuickItem *loader = stripChild("backgroundPickerLoader");
    if (!thumbnail || !loader)
        return nullptr;
    // A bubble closed from outside ignores a click on its opener until the event loop has run
    // once.
    QQuickItem *bubble = qvariant_cast<QQuickItem *>(loader->property("item"));
    // On the first opening the loader may hold no item yet, and then there is nothing to wait for.
    // After that, links() closes the bubble and opens it again, which is the case the wait is for.
    if (bubble &&
        !QTest::qWaitFor([bubble] { return !bubble->property("__ignoreNextShow").toBool(); }))
        return nullptr;
    const QPoint centre = ZPageViewFixture::toWindow(
        thumbnail, QPointF(thumbnail->width() / 2, thumbnail->height() / 2));
    QTest::mouseMove(thumbnail->window(), centre);
    QTest::mouseClick(thumbnail->window(), Qt::LeftButton, Qt::NoModifier, centre);
    // Read again after the click, because the loader may have created the item only then.
    bubble = qvariant_cast<QQuickItem *>(loader->property("item"));
    if (!bubble || !bubble->isVisible() || !bubble->window())
        return nullptr;
    return QTest::qWaitForWindowExposed(bubble->window()) ? bubble : nullptr;
}

// A failed call must not look like an empty result: the row "plain colour has none" expects an
// empty list and would pass. The failure therefore returns one text entry, which shows up as a
// wrong size.
QVariantList TestZBackgroundProperties::callList(QObject *object, const char *function)
{
    QVariant result;
    if (!object || !QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result)))
        return { QStringLiteral("call failed") };
    return result.toList();
}

// Prepares the library once for all tests. The packages are written into the resource folder of
// the running core, then the resources are started again, and the strip is created last, on the
// finished library.
void TestZBackgroundProperties::initTestCase()
{
    initProgramResources();
    QVERIFY(m_fixture.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
    ZekraCoreFixture &core = m_fixture.core();

    // The collected backgrounds: one red colour background in the first package, nothing in
    // the second.
    const QString resources = core.resourceFolder();
    QVERIFY(Lib::addPackage(resources, kBackgroundPackageGuid, QStringLiteral("Test backgrounds"),
                            QStringLiteral("PT_Background")));
    QVERIFY(Lib::addPackage(resources, kEmptyPackageGuid, QStringLiteral("Empty backgrounds"),
                            QStringLiteral("PT_Background")));
    // The index lists the package with the red background first; categories() relies on this order
    // for its two headers.
    QVERIFY(Lib::writePackagesIndex(
        resources, { { kBackgroundPackageGuid, true }, { kEmptyPackageGuid, true } }));
    // The created background belongs to this function. It serves as the model for the collected
    // one and never goes on a stage.
    std::unique_ptr<ZBackground> red(resource().createBackgroundByGuid(kColourGuid));
    QVERIFY(red && red->attribute());
    red->attribute()->setProperty("color", QColor(Qt::red));
    QVERIFY(Lib::addCollectedObject(Lib::packageFolder(resources, kBackgroundPackageGuid),
                                    QStringLiteral("/Background"), QStringLiteral("Background"),
                                    QStringLiteral("Reds"), kRedBackgroundGuid, red.get(),
                                    ZFavorite::FT_BACKGROUND));
    // Deleted before the resources it was created from are uninitialized below.
    red.reset();
    // Its icon, as collecting would have drawn it.
    QImage icon(112, 84, QImage::Format_RGB32);
    icon.fill(Qt::red);
    QVERIFY(icon.save(Lib::packageFolder(resources, kBackgroundPackageGuid) +
                      QStringLiteral("/Background/") + kRedBackgroundGuid +
                      QStringLiteral("/icon.png")));
    // The packages were written after the library had been started, so it is initialized a second
    // time to pick them up.
    resource().uninitialize();
    QVERIFY(resource().initialize(QUrl::fromLocalFile(core.templateFolder()),
                                  QUrl::fromLocalFile(resources)));

    QVERIFY(m_host.create());
}

void TestZBackgroundProperties::cleanupTestCase()
{
    // The host goes first, since it holds a reference to the fixture.
    m_host.destroy();
    m_fixture.stop();
}

void TestZBackgroundProperties::init()
{
    QVERIFY(m_host.setUpPage());
    // Fails here, before the test body, if the strip does not show the page's properties.
    QVERIFY(stripChild("pagePropertyArea"));
    // Whatever setting up the page put on the stack must not count in steps().
    history().undoStack()->clear();
}

void TestZBackgroundProperties::cleanup()
{
    m_host.tearDownPage();
}

// --- The colour properties ---

void TestZBackgroundProperties::gradientData_data()
{
    // The data list is flat: style number, angle, indent, location x, location y, then a position
    // and a colour for each stop. An empty newStops keeps the shipped stops.
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QVariantMap>("edits");
    QTest::addColumn<QVariantList>("newStops");
    QTest::addColumn<QVariantList>("expected");

    // Two stops after the five leading values make 5 + 2 * 2 = 9 entries.
    QTest::newRow("shipped gradient")
        << kGradientGuid << QVariantMap() << QVariantList()
        << QVariantList { 0, 90, 100, 0, 0, 0, QColor("#ffffff"), 1, QColor("#4a7fc1") };
    // Changes all five leading values and the number of stops: "辐射" gives 1, the location is split
    // into 10 and -20, and three stops follow, 5 + 3 * 2 = 11 entries.
    QTest::newRow("edited values and stops")
        << kGradientGuid
        << QVariantMap { { "gradientStyle", QStringLiteral("辐射") },
                         { "gradientAngle", 45 },
                         { "colorsIndent", 50 },
                         { "location", QVector2D(10, -20) } }
        << stops({ { 0, "#ff0000" }, { 0.25, "#00ff00" }, { 1, "#0000ff" } })
        << QVariantList {
               1, 45, 50, 10, -20, 0, QColor(Qt::red), 0.25, QColor(Qt::green), 1, QColor(Qt::blue)
           };
    QTest::newRow("angle style") << kGradientGuid
                                 << QVariantMap { { "gradientStyle", QStringLiteral("角度") } }
                                 << QVariantList()
                                 << QVariantList {
                                        2, 90, 100, 0, 0, 0, QColor("#ffffff"), 1, QColor("#4a7fc1")
                                    };
    // A single stop is passed on as it is. "#80102030" is read as alpha, red, green, blue, so the
    // expected colour has alpha 0x80 as its last argument.
    QTest::newRow("symmetric style")
        << kGradientGuid << QVariantMap { { "gradientStyle", QStringLiteral("对称") } }
        << stops({ { 0.5, "#80102030" } })
        << QVariantList { 3, 90, 100, 0, 0, 0.5, QColor(0x10, 0x20, 0x30, 0x80) };
    // An empty style counts as the default, linear.
    QTest::newRow("empty style") << kGradientGuid << QVariantMap { { "gradientStyle", QString() } }
                                 << QVariantList()
                                 << QVariantList {
                                        0, 90, 100, 0, 0, 0, QColor("#ffffff"), 1, QColor("#4a7fc1")
                                    };
    QTest::newRow("plain colour has none")
        << kColourGuid << QVariantMap() << QVariantList() << QVariantList();
}

void TestZBackgroundProperties::gradientData()
{
    QFETCH(QString, guid);
    QFETCH(QVariantMap, edits);
    QFETCH(QVariantList, newStops);
    QFETCH(QVariantList, expected);
    ZBackground *background = useBackground(guid);
    QVERIFY(background);
    // The edits go through the history, the way a user's changes do, so the data is read after
    // regular commands.
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        history().modifyItemAttribute(background, it.key(), it.value());
    // An empty list means that the row leaves the stops alone, not that it removes them.
    if (!newStops.isEmpty())
        history().modifyBackgroundGradient(background, newStops, -1);

    QQuickItem *item = colourProperties();
    QVERIFY(item);
    QString why;
    QVERIFY2(sameData(callList(item, "gradientData"), expected, &why), qPrintable(why));
    // The rest needs a gradient: for the plain colour the expected list is empty and
    // expected.at(0) would be out of range.
    if (guid != kGradientGuid)
        return;
    // The swatch paints the gradient with the same values.
    QQuickItem *swatch = findItem(item, "gradientSwatch");
    QVERIFY(swatch && swatch->isVisible());
    // The swatch holds the style's name while the data holds its number, so the number indexes
    // this list: 2 must go with "角度". The order has to match the numbering in gradientData().
    const QStringList styles { "线性", "辐射", "角度", "对称" };
    QCOMPARE(swatch->property("gradientStyle").toString(), styles.at(expected.at(0).toInt()));
    QCOMPARE(swatch->property("gradientAngle").toDouble(), expected.at(1).toDouble());
    QCOMPARE(swatch->property("colorsIndent").toDouble(), expected.at(2).toDouble());
}

void TestZBackgroundProperties::gradientDefaults_data()
{
    // The text is a run of QML property declarations, placed in a bare QtObject by the test, so a
    // row decides exactly which values the attribute object has.
    QTest::addColumn<QString>("properties");
    QTest::addColumn<QVariantList>("expected");
    // With no property at all the five leading values are still there and no stop follows.
    QTest::newRow("nothing") << "" << QVariantList { 0, 90, 100, 0, 0 };
    QTest::newRow("angle only") << "property real gradientAngle: 30"
                                << QVariantList { 0, 30, 100, 0, 0 };
    QTest::newRow("style and location")
        << "property string gradientStyle: \"辐射\"; property var location: Qt.vector2d(5, 6)"
        << QVariantList { 1, 90, 100, 5, 6 };
    // A property that exists but cannot be used counts like a missing one: "spiral" is no known
    // style and gives 0, "wide" is no number and gives 100.
    QTest::newRow("unknown style and no number")
        << "property string gradientStyle: \"spiral\"; property var colorsIndent: \"wide\""
        << QVariantList { 0, 90, 100, 0, 0 };
    // Defaults and real stops can mix: five default values, then 0.5 and its colour, make 7
    // entries.
    QTest::newRow("stops without other values")
        << "property ZGradientModel gradientModel: ZGradientModel { Component.onCompleted: "
           "addGradient(0.5, \"#102030\") }"
        << QVariantList { 0, 90, 100, 0, 0, 0.5, QColor(0x10, 0x20, 0x30) };
}

// Values an attribute object lacks take their defaults in the gradient data: style "线性",
// angle 90, indent 100, location (0, 0).
void TestZBackgroundProperties::gradientDefaults()
{
    QFETCH(QString, properties);
    QFETCH(QVariantList, expected);
    // The object is built from QML source, with the row's declarations in place of %1, and is
    // owned here. The text is encoded as UTF-8 because style names such as "辐射" are not Latin.
    std::unique_ptr<QObject> attribute(m_fixture.core().createQml(
        QStringLiteral("import QtQuick 2.5\nimport Zekra 1.0\nQtObject { %1 }\n")
            .arg(properties)
            .toUtf8()));
    QVERIFY(attribute);
    QVariant result;
    // The function takes the attribute object as its argument, so the stage's own background plays
    // no part. Arguments and results of QML functions without declared types travel as QVariant,
    // hence the wrapping.
    QVERIFY(QMetaObject::invokeMethod(colourProperties(), "gradientDataOf",
                                      Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QVariant::fromValue(attribute.get()))));
    QString why;
    QVERIFY2(sameData(result.toList(), expected, &why), qPrintable(why));
}

void TestZBackgroundProperties::gradientType_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("startStyle");
    QTest::addColumn<QString>("expectedStyle");
    // Starts from "对称" because the other valid rows start from "线性"; a start equal to the expected
    // style would leave no change to count or undo.
    QTest::newRow("Linear") << "Linear"
                            << "对称"
                            << "线性";
    QTest::newRow("Radial") << "Radial"
                            << "线性"
                            << "辐射";
    QTest::newRow("Angle") << "Angle"
                           << "线性"
                           << "角度";
    QTest::newRow("Symmetric") << "Symmetric"
                               << "线性"
                               << "对称";
    // A name outside the four is not refused: it still writes a style and is still one undo step.
    // The next row shows that the names are case sensitive, since "linear" is not taken for
    // "Linear".
    QTest::newRow("unknown name") << "Spiral"
                                  << "辐射"
                                  << "";
    QTest::newRow("lower case") << "linear"
                                << "辐射"
                                << "";
    QTest::newRow("empty name") << ""
                                << "角度"
                                << "";
}

// The bubble's gradient type becomes the background's style as one undo step, and the
// bubble gets the new gradient data.
void TestZBackgroundProperties::gradientType()
{
    QFETCH(QString, typeName);
    QFETCH(QString, startStyle);
    QFETCH(QString, expectedStyle);
    ZBackground *background = useBackground(kGradientGuid);
    // Written straight to the attribute object, so it adds no step and the single undo below
    // returns to this style.
    background->attribute()->setProperty("gradientStyle", startStyle);
    QQuickItem *bubble = colourBubble();
    QVERIFY(bubble);
    QVERIFY(QMetaObject::invokeMethod(bubble, "updateGradientType", Q_ARG(QString, typeName)));
    QCOMPARE(attributes()->property("gradientStyle").toString(), expectedStyle);
    QCOMPARE(steps(), 1);
    const QVariantList shown = bubble->property("shapeGradients").toList();
    // Checked before at(0), which needs at least one entry.
    QVERIFY(!shown.isEmpty());
    // A style outside the list gives indexOf() -1, which qMax() raises to 0, the number of linear.
    // "角度" gives 2.
    QCOMPARE(shown.at(0).toInt(),
             qMax(0, QStringList({ "线性", "辐射", "角度", "对称" }).indexOf(expectedStyle)));
    history().undoStack()->undo();
    QCOMPARE(attributes()->property("gradientStyle").toString(), startStyle);
}

void TestZBackgroundProperties::showTypeActived_data()
{
    QTest::addColumn<QString>("start"); // a template GUID, or "" for no background object
    QTest::addColumn<int>("showType");
    QTest::addColumn<QString>("expected"); // the GUID after, or "" for no background object
    QTest::addColumn<int>("expectedSteps");
    QTest::addColumn<bool>("unknown");

    // The kinds are 0 for none, 1 for the plain colour and 2 for the gradient. A stage without a
    // background object counts as kind 0, so choosing none there does nothing.
    QTest::newRow("none in force") << "" << 0 << "" << 0 << false;
    QTest::newRow("colour in force") << kColourGuid << 1 << kColourGuid << 0 << false;
    QTest::newRow("gradient in force") << kGradientGuid << 2 << kGradientGuid << 0 << false;
    // Choosing none does not remove the background object; it puts one made from the none template
    // in its place.
    QTest::newRow("colour to none") << kColourGuid << 0 << kNoneGuid << 1 << false;
    QTest::newRow("gradient to colour") << kGradientGuid << 1 << kColourGuid << 1 << false;
    QTest::newRow("colour to gradient") << kColourGuid << 2 << kGradientGuid << 1 << false;
    QTest::newRow("no object to colour") << "" << 1 << kColourGuid << 1 << false;
    // The none template is none of the three kinds: choosing none applies it again.
    QTest::newRow("none template to none") << kNoneGuid << 0 << kNoneGuid << 1 << false;
    // Kinds just outside 0 to 2 on either side change nothing and add no step; they are reported
    // with a debug message.
    QTest::newRow("kind 3") << kColourGuid << 3 << kColourGuid << 0 << true;
    QTest::newRow("kind -1") << kGradientGuid << -1 << kGradientGuid << 0 << true;
}

void TestZBackgroundProperties::showTypeActived()
{
    QFETCH(QString, start);
    QFETCH(int, showType);
    QFETCH(QString, expected);
    QFETCH(int, expectedSteps);
    QFETCH(bool, unknown);
    ZBackground *before = useBackground(start);
    // Checks the set-up itself: no background object exactly when the row asks for none.
    QCOMPARE(!before, start.isEmpty());
    QQuickItem *bubble = colourBubble();
    QVERIFY(bubble);
    // Magenta and the empty list are marks that no expected result contains. If the bubble shows
    // the right values afterwards, the choice has put them there.
    bubble->setProperty("currentColor", QColor(Qt::magenta));
    bubble->setProperty("shapeGradients", QVariantList());
    // The text must match the message letter for letter, spelling included. Qt Test also fails the
    // row if the announced message does not arrive.
    if (unknown)
        QTest::ignoreMessage(QtDebugMsg, "unknow background type");
    QVERIFY(QMetaObject::invokeMethod(bubble, "showTypeActived", Q_ARG(int, showType)));

    ZBackground *after = m_fixture.stage()->background();
    QCOMPARE(after ? after->guidTemplate() : QString(), expected);
    QCOMPARE(steps(), expectedSteps);
    if (expectedSteps == 0) {
        // The same object, not merely one of the same template: choosing the kind in force must
        // not replace the background and lose its values.
        QCOMPARE(after, before);
        return;
    }
    // A step was taken, so the stage has a new object. This also holds for none chosen on the none
    // template, where the GUIDs alone would show no difference.
    QVERIFY(after != before);
    // The bubble shows the new background.
    if (showType == 1) {
        QCOMPARE(bubble->property("currentColor").value<QColor>(),
                 after->attribute()->property("color").value<QColor>());
    } else if (showType == 2) {
        QString why;
        QVERIFY2(sameData(bubble->property("shapeGradients").toList(),
                          { 0, 90, 100, 0, 0, 0, QColor("#ffffff"), 1, QColor("#4a7fc1") }, &why),
                 qPrintable(why));
    }
    // One undo must bring back the start, including the case where the stage had no background
    // object.
    history().undoStack()->undo();
    const ZBackground *undone = m_fixture.stage()->background();
    QCOMPARE(undone ? undone->guidTemplate() : QString(), start);
}

void TestZBackgroundProperties::continuousValues_data()
{
    QTest::addColumn<QString>("signal");
    // "location.x" and "location.y" are not properties of their own; the test reads them as parts
    // of the vector property "location".
    QTest::addColumn<QString>("attribute");
    // Each change: the value and the merge id.
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<int>("expectedSteps");
    QTest::addColumn<double>("expectedValue");

    // Three changes with the merge id 500 collapse into one step that holds the last value, 35.
    QTest::newRow("dragged angle")
        << "updateColorsAngle"
        << "gradientAngle" << Changes { { 10, 500 }, { 20, 500 }, { 35, 500 } } << 1 << 35.0;
    QTest::newRow("typed angle") << "updateColorsAngle"
                                 << "gradientAngle" << Changes { { 45, -1 } } << 1 << 45.0;
    QTest::newRow("two typed angles")
        << "updateColorsAngle"
        << "gradientAngle" << Changes { { 45, -1 }, { 60, -1 } } << 2 << 60.0;
    // 10 and 20 merge under id 500, then 70 with -1 stays separate: two steps.
    QTest::newRow("dragged then typed angle")
        << "updateColorsAngle"
        << "gradientAngle" << Changes { { 10, 500 }, { 20, 500 }, { 70, -1 } } << 2 << 70.0;
    // Different ids keep two drags apart even when they directly follow each other on the same
    // value.
    QTest::newRow("two drags") << "updateColorsAngle"
                               << "gradientAngle" << Changes { { 10, 500 }, { 20, 600 } } << 2
                               << 20.0;
    // 90 is the shipped gradient's angle. Writing the value in force adds no step, although the -1
    // asks for one of its own.
    QTest::newRow("typed current angle") << "updateColorsAngle"
                                         << "gradientAngle" << Changes { { 90, -1 } } << 0 << 90.0;
    QTest::newRow("dragged indent")
        << "updateColorsIndent"
        << "colorsIndent" << Changes { { 80, 700 }, { 60, 700 } } << 1 << 60.0;
    QTest::newRow("typed indent") << "updateColorsIndent"
                                  << "colorsIndent" << Changes { { 40, -1 } } << 1 << 40.0;
    QTest::newRow("dragged location x")
        << "updateLocationX"
        << "location.x" << Changes { { 5, 800 }, { 15, 800 } } << 1 << 15.0;
    QTest::newRow("typed location y") << "updateLocationY"
                                      << "location.y" << Changes { { -30, -1 } } << 1 << -30.0;
}

// Continuous values of the gradient from the bubble: a drag (one merge id) is one undo step,
// a typed value (-1) its own; undoing them all puts the start value back.
void TestZBackgroundProperties::continuousValues()
{
    QFETCH(QString, signal);
    QFETCH(QString, attribute);
    QFETCH(Changes, changes);
    QFETCH(int, expectedSteps);
    QFETCH(double, expectedValue);
    useBackground(kGradientGuid);
    QQuickItem *bubble = colourBubble();
    QVERIFY(bubble);
    // Reads the value under test from the stage as a double, whether it is a property or one part
    // of the location vector.
    auto read = [&]() {
        if (attribute == QLatin1String("location.x"))
            return double(attributes()->property("location").value<QVector2D>().x());
        if (attribute == QLatin1String("location.y"))
            return double(attributes()->property("location").value<QVector2D>().y());
        return attributes()->property(qPrintable(attribute)).toDouble();
    };
    // Taken before the first change, to compare with once everything is undone.
    const double start = read();
    for (const auto &change : changes)
        QVERIFY(QMetaObject::invokeMethod(bubble, qPrintable(signal), Q_ARG(double, change.first),
                                          Q_ARG(QVariant, QVariant(change.second))));
    QCOMPARE(read(), expectedValue);
    QCOMPARE(steps(), expectedSteps);
    // The bubble has the new values.
    const QVariantList shown = bubble->property("shapeGradients").toList();
    // Without a step there was no change to hand to the bubble, so its list is not looked at.
    if (expectedSteps > 0) {
        QVERIFY(shown.size() >= 5);
        // Position of the value in the gradient data: 1 angle, 2 indent, 3 location x, 4 location
        // y. The size check above covers the largest index.
        const int index = attribute == QLatin1String("gradientAngle") ? 1
            : attribute == QLatin1String("colorsIndent")              ? 2
            : attribute == QLatin1String("location.x")                ? 3
                                                                      : 4;
        QCOMPARE(shown.at(index).toDouble(), expectedValue);
    }
    // Rows with two steps need two undos, so the stack is unwound completely.
    while (history().undoStack()->canUndo())
        history().undoStack()->undo();
    QCOMPARE(read(), start);
}

// The plain colour from the bubble: a drag is one step and its closing repeat adds none; a
// single choice is one step; the stops of a gradient go through the history as one step.
void TestZBackgroundProperties::colourOfPlainBackground()
{
    useBackground(kColourGuid);
    QQuickItem *bubble = colourBubble();
    QVERIFY(bubble);
    // Stands for the bubble's report of a colour: the colour, whether it may merge with the one
    // before, and the merge id. A QVERIFY in here leaves just the lambda, not the test.
    auto choose = [&](const QColor &colour, bool merge, int mergeId) {
        QVERIFY(QMetaObject::invokeMethod(bubble, "colorChanged", Q_ARG(QColor, colour),
                                          Q_ARG(bool, merge), Q_ARG(QVariant, mergeId)));
    };
    // Two changes of one drag, then the same colour again without merging, as the bubble sends it
    // when a drag ends. The repeat equals the colour in force, so the count stays at 1.
    choose(QColor(10, 20, 30), true, 900);
    choose(QColor(40, 50, 60), true, 900);
    choose(QColor(40, 50, 60), false, -1);
    QCOMPARE(steps(), 1);
    QCOMPARE(attributes()->property("color").value<QColor>(), QColor(40, 50, 60));
    choose(QColor(Qt::yellow), false, -1);
    // A different colour with -1 does not join the drag before it: 1 + 1 = 2.
    QCOMPARE(steps(), 2);
    QCOMPARE(attributes()->property("color").value<QColor>(), QColor(Qt::yellow));
    // The swatch shows it.
    QQuickItem *swatch = findItem(colourProperties(), "colorSwatch");
    QCOMPARE(swatch->property("color").value<QColor>(), QColor(Qt::yellow));

    // Stops for a gradient background: one step, and the bubble gets them.
    useBackground(kGradientGuid);
    // The plain colour and the gradient share one property file, so the bubble found above still
    // serves the gradient background. Switching has emptied the history, and the count starts at
    // zero again.
    QVERIFY(QMetaObject::invokeMethod(
        bubble, "updateColors", Q_ARG(QVariant, stops({ { 0, "#000000" }, { 1, "#ff0000" } })),
        Q_ARG(QVariant, -1)));
    QCOMPARE(steps(), 1);
    QString why;
    QVERIFY2(sameData(bubble->property("shapeGradients").toList(),
                      { 0, 90, 100, 0, 0, 0, QColor(Qt::black), 1, QColor(Qt::red) }, &why),
             qPrintable(why));
    // A colour for the gradient background writes nothing.
    choose(QColor(Qt::cyan), false, -1);
    // Still the one step of the stops: the cyan choice added nothing.
    QCOMPARE(steps(), 1);
}

void TestZBackgroundProperties::swatchOpensBubble_data()
{
    QTest::addColumn<QString>("guid"); // "" for no background object
    QTest::addColumn<int>("expectedType");
    // The expected type is the kind the bubble must show, with the same numbers as in
    // showTypeActived().
    QTest::newRow("no background object") << "" << 0;
    QTest::newRow("plain colour") << kColourGuid << 1;
    QTest::newRow("gradient") << kGradientGuid << 2;
    // Another kind leaves the bubble's kind as it was.
    QTest::newRow("none template") << kNoneGuid << 7;
}

// A click on the swatch opens the bubble on the background's kind, with its colour or its
// gradient data.
void TestZBackgroundProperties::swatchOpensBubble()
{
    QFETCH(QString, guid);
    QFETCH(int, expectedType);
    ZBackground *background = useBackground(guid);
    // Set directly on the object, so that the history stays empty and the last check can show that
    // opening the bubble writes nothing.
    if (guid == kColourGuid)
        background->attribute()->setProperty("color", QColor(0x12, 0x34, 0x56));
    QQuickItem *bubble = colourBubble();
    QVERIFY(bubble);
    // 7 is none of the kinds 0 to 2. A row that still finds it has shown that opening left the
    // kind alone, as the none template expects.
    bubble->setProperty("showType", 7);
    bubble->setProperty("shapeGradients", QVariantList());
    QQuickItem *swatch = findItem(colourProperties(), "colorSwatch");
    QVERIFY(swatch);
    // The chequerboard only without a background object.
    QCOMPARE(swatch->childItems().at(0)->isVisible(), guid.isEmpty());
    clickItem(swatch);
    // The bubble appears some time after the click, so its visibility is polled; the values below
    // are read once it is open.
    QTRY_VERIFY(bubble->isVisible());
    QCOMPARE(bubble->property("showType").toInt(), expectedType);
    if (expectedType == 1)
        QCOMPARE(bubble->property("currentColor").value<QColor>(), QColor(0x12, 0x34, 0x56));
    // Five leading values and two stops of two entries each give 9 for the shipped gradient; for
    // the other kinds the list stays empty as set above.
    QCOMPARE(bubble->property("shapeGradients").toList().size(), expectedType == 2 ? 9 : 0);
    QCOMPARE(steps(), 0);
}

// --- The picture properties ---

void TestZBackgroundProperties::blurLength_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("value");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<int>("expectedSteps");
    // With the lock on, a length typed into either field goes to both: 30 in X turns (10, 10) into
    // (30, 30). Both lengths change in one step.
    QTest::newRow("locked x 30") << true << QPointF(10, 10) << "blurXInput" << 30 << QPointF(30, 30)
                                 << 1;
    QTest::newRow("locked y 40") << true << QPointF(10, 10) << "blurYInput" << 40 << QPointF(40, 40)
                                 << 1;
    // With the lock off the other length keeps its value. The start lengths differ, so that
    // copying one to the other would be noticed.
    QTest::newRow("unlocked x 30")
        << false << QPointF(10, 20) << "blurXInput" << 30 << QPointF(30, 20) << 1;
    QTest::newRow("unlocked y 5") << false << QPointF(10, 20) << "blurYInput" << 5 << QPointF(10, 5)
                                  << 1;
    // Entering the length already in force adds no step.
    QTest::newRow("current x") << false << QPointF(10, 20) << "blurXInput" << 10 << QPointF(10, 20)
                               << 0;
}

void TestZBackgroundProperties::blurLength()
{
    QFETCH(bool, locked);
    QFETCH(QPointF, start);
    QFETCH(QString, input);
    QFETCH(int, value);
    QFETCH(QPointF, expected);
    QFETCH(int, expectedSteps);
    ZBackground *background = useBackground(kPictureGuid);
    QObject *attribute = background->attribute();
    // The start state is written past the history, so steps() counts just the input below. The
    // blur has to be on for the fields to be visible.
    attribute->setProperty("enableBlur", true);
    attribute->setProperty("enableBlurLock", locked);
    attribute->setProperty("blurLength", start);
    QQuickItem *field = findItem(pictureProperties(), input);
    QVERIFY(field);
    QTRY_VERIFY(field->isVisible());
    // A single input passes false where the drag in blurLockAddsNoStep() passes its merge id.
    QVERIFY(QMetaObject::invokeMethod(field, "updateValue", Q_ARG(QVariant, value),
                                      Q_ARG(QVariant, QVariant(false))));
    QCOMPARE(attribute->property("blurLength").toPointF(), expected);
    QCOMPARE(steps(), expectedSteps);
    // The fields show the lengths.
    QCOMPARE(findItem(pictureProperties(), "blurXInput")->property("value").toInt(),
             int(expected.x()));
    // Both fields are checked, since with the lock on the one that was not used must follow too.
    QCOMPARE(findItem(pictureProperties(), "blurYInput")->property("value").toInt(),
             int(expected.y()));
}

// The lock button and the bracket change the lock through the attribute object, without an
// undo step; a drag of X with the lock on is one step for both lengths.
void TestZBackgroundProperties::blurLockAddsNoStep()
{
    ZBackground *background = useBackground(kPictureGuid);
    QObject *attribute = background->attribute();
    history().modifyItemAttribute(background, "enableBlur", true);
    // Turning the blur on is preparation, so its step is dropped before the lock is tried.
    history().undoStack()->clear();
    QQuickItem *item = pictureProperties();
    QQuickItem *lock = findItem(item, "blurLockButton");
    QVERIFY(lock);
    QTRY_VERIFY(lock->isVisible());
    // A new picture background starts with the lock on. The clicks below toggle it, so their
    // expected results depend on this.
    QVERIFY(attribute->property("enableBlurLock").toBool());
    // The blur column lies past the window's right edge: the row is flicked to its end.
    item->setProperty("contentX",
                      qMax(0.0, item->property("contentWidth").toDouble() - item->width()));
    // A frame is rendered after the flick, before the button is clicked at its new place. The
    // qMax() above keeps the row at 0 when its content is narrower than the row itself.
    QVERIFY(m_fixture.renderFrame());

    // The first click unlocks and the second locks again. After each one the attribute and the
    // button's own state must agree, and the drag below needs the lock back on.
    clickItem(lock);
    QVERIFY(!attribute->property("enableBlurLock").toBool());
    QVERIFY(!lock->property("isLocked").toBool());
    clickItem(lock);
    QVERIFY(attribute->property("enableBlurLock").toBool());
    QVERIFY(lock->property("isLocked").toBool());
    QCOMPARE(steps(), 0);

    QQuickItem *x = findItem(item, "blurXInput");
    // Three values with one merge id make one step. With the lock on, each also sets Y, so the
    // result is (30, 30) and not (30, 10).
    for (int value : { 20, 25, 30 })
        QVERIFY(QMetaObject::invokeMethod(x, "updateValue", Q_ARG(QVariant, value),
                                          Q_ARG(QVariant, QVariant(qlonglong(4242)))));
    QCOMPARE(attribute->property("blurLength").toPointF(), QPointF(30, 30));
    QCOMPARE(steps(), 1);

    // The bracket only unlocks.
    clickItem(findItem(item, "blurBracket"));
    // The second click on the bracket tells it apart from the lock button: a toggle would have
    // locked again.
    QVERIFY(!attribute->property("enableBlurLock").toBool());
    clickItem(findItem(item, "blurBracket"));
    QVERIFY(!attribute->property("enableBlurLock").toBool());
    QCOMPARE(steps(), 1);
    // The one step holds both lengths, so a single undo restores both, even though the lock has
    // been switched off in the meantime.
    history().undoStack()->undo();
    QCOMPARE(attribute->property("blurLength").toPointF(), QPointF(10, 10));
}

void TestZBackgroundProperties::fillStyle_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("expectedSteps");
    // "Fill" is the style a new picture background has, so clicking its button changes nothing and
    // adds no step.
    QTest::newRow("Fill in force") << "Fill" << 0;
    QTest::newRow("Suit") << "Suit" << 1;
    QTest::newRow("Stretch") << "Stretch" << 1;
    QTest::newRow("Tile") << "Tile" << 1;
    QTest::newRow("Center") << "Center" << 1;
}

// A click on a fill style button writes the style unless it is in force; exactly the button
// of the style in force is checked.
void TestZBackgroundProperties::fillStyle()
{
    QFETCH(QString, style);
    QFETCH(int, expectedSteps);
    useBackground(kPictureGuid);
    QQuickItem *item = pictureProperties();
    QVERIFY(item);
    QQuickItem *button = findItem(item, QStringLiteral("fillStyle") + style);
    QVERIFY(button);
    // The click is sent to a window position, so the window must be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(button->window()));
    clickItem(button);
    QCOMPARE(steps(), expectedSteps);
    QCOMPARE(attributes()->property("fillStyle").toString(), style);
    // Goes through all five buttons, the clicked one included, so that a second checked button or
    // none at all is caught.
    for (const char *other : { "Fill", "Suit", "Stretch", "Tile", "Center" }) {
        QQuickItem *b = findItem(item, QStringLiteral("fillStyle") + QLatin1String(other));
        QCOMPARE(b->property("checked").toBool(), style == QLatin1String(other));
    }
}

// The picture from the path modifier, the two check boxes and the overlay colour each go
// through the history: a dragged overlay colour is one step.
void TestZBackgroundProperties::pictureChoices()
{
    useBackground(kPictureGuid);
    QQuickItem *item = pictureProperties();
    QVERIFY(item);
    const QString path = m_fixture.core().resourceFolder() + QStringLiteral("/photo..png");
    // A real image is saved to the path, so that the background has a file to load.
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    QVERIFY(photo.save(path));
    // The chosen file is handed straight to the path modifier as a URL, and the property must hold
    // the same URL.
    QVERIFY(QMetaObject::invokeMethod(findItem(item, "picturePath"), "__accept",
                                      Q_ARG(QVariant, QUrl::fromLocalFile(path))));
    QCOMPARE(attributes()->property("pagePictureSource").toUrl(), QUrl::fromLocalFile(path));
    QCOMPARE(steps(), 1);

    // The overlay's colour picker is hidden until the overlay is switched on; that is why the
    // check box comes first.
    QQuickItem *overlay = findItem(item, "overlayColorPicker");
    QVERIFY(!overlay->isVisible());
    clickItem(findItem(item, "colorOverlayCheck"));
    QVERIFY(attributes()->property("enableColorOverlay").toBool());
    QCOMPARE(steps(), 2);
    QTRY_VERIFY(overlay->isVisible());
    // Both colours carry the id 31337 and merge into the third step: picture, check box, overlay
    // colour. The alpha, 100 and then 120, is part of the value and must survive.
    for (const QColor &colour : { QColor(10, 10, 10, 100), QColor(20, 20, 20, 120) })
        QVERIFY(QMetaObject::invokeMethod(overlay, "updateColor", Q_ARG(QColor, colour),
                                          Q_ARG(bool, true), Q_ARG(QVariant, 31337)));
    QCOMPARE(steps(), 3);
    QCOMPARE(attributes()->property("overlayColor").value<QColor>(), QColor(20, 20, 20, 120));
    QCOMPARE(overlay->property("color").value<QColor>(), QColor(20, 20, 20, 120));

    // The blur check box is past the window's right edge: it reports as a click would. The
    // history keeps three steps: it is emptied first to count this one.
    history().undoStack()->clear();
    QVERIFY(
        QMetaObject::invokeMethod(findItem(item, "blurCheck"), "updateChecked", Q_ARG(bool, true)));
    QVERIFY(attributes()->property("enableBlur").toBool());
    QTRY_VERIFY(findItem(item, "blurRows")->isVisible());
    // One step since the history was emptied above, for the blur check box alone.
    QCOMPARE(steps(), 1);
}

// --- The picker ---

// The kind grid names the none background "透明"; choosing it leaves only the chequerboard in
// the thumbnail, as one undo step.
void TestZBackgroundProperties::kindGridTransparent()
{
    ZBackground *background = useBackground(kColourGuid);
    // A strong red tells the background apart from the chequerboard when pixels are counted below.
    history().modifyItemAttribute(background, "color", QColor(Qt::red));
    history().undoStack()->clear();
    QQuickItem *thumbnail = stripChild("backgroundThumbnail");
    QVERIFY(thumbnail);
    // Red pixels in the thumbnail, inside its border.
    auto redPixels = [&]() {
        // The grabbed image is in device pixels while item positions are logical, so positions are
        // multiplied by the ratio: with a ratio of 2, logical x 30 is read at pixel 60.
        const QImage frame = m_fixture.grabWindow();
        const qreal ratio = frame.devicePixelRatio();
        // Starts 2 units inside the thumbnail, past its border.
        const QPointF topLeft = thumbnail->mapToScene(QPointF(2, 2));
        int count = 0;
        for (int y = 0; y < 56; ++y) {
            for (int x = 0; x < 56; ++x) {
                const QColor c = frame.pixelColor(int((topLeft.x() + x) * ratio),
                                                  int((topLeft.y() + y) * ratio));
                // Wide limits allow for shades that are not pure red. At most 56 * 56 = 3136
                // samples can count, and more than 500 are asked for, so the thumbnail need not be
                // completely red.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++count;
            }
        }
        return count;
    };
    // The thumbnail is painted some frames after the change, so the count is repeated until it
    // passes. It also proves that the zero at the end means something.
    QTRY_VERIFY(redPixels() > 500);

    QQuickItem *bubble = openPicker();
    QVERIFY(bubble);
    // Sorted by position, so the names can be compared as the grid shows them and at(0) is the
    // none background.
    const QList<QQuickItem *> kinds = visibleItemsByPosition(bubble, "backgroundKind");
    QStringList names;
    for (QQuickItem *kind : kinds)
        names << kind->property("shownName").toString();
    QCOMPARE(names, QStringList({ "透明", "颜色", "渐变", "图片" }));
    clickItem(kinds.at(0));
    QVERIFY(m_fixture.stage()->background());
    QCOMPARE(m_fixture.stage()->background()->guidTemplate(), kNoneGuid);
    QCOMPARE(steps(), 1);

    QQuickItem *view = findItem(thumbnail, "backgroundView");
    QVERIFY(view);
    // The view that paints the background is hidden, not painted transparent, which leaves the
    // chequerboard beneath it in sight.
    QTRY_VERIFY(!view->isVisible());
    ZPopup::closeAllPopups();
    QTRY_COMPARE(redPixels(), 0);
}

void TestZBackgroundProperties::kindGridChoosesProperties()
{
    QQuickItem *bubble = openPicker();
    QVERIFY(bubble);
    const QList<QQuickItem *> kinds = visibleItemsByPosition(bubble, "backgroundKind");
    // Guards the indexes below: 2 is the gradient and 3 the picture, in the order that
    // kindGridTransparent() checks.
    QCOMPARE(kinds.size(), 4);
    clickItem(kinds.at(3));
    QCOMPARE(m_fixture.stage()->background()->guidTemplate(), kPictureGuid);
    QVERIFY(pictureProperties());
    // The bubble stays open for the next choice.
    QVERIFY(bubble->isVisible());
    // Reuses the items found before the first choice, which works because the bubble is still
    // open.
    clickItem(kinds.at(2));
    QCOMPARE(m_fixture.stage()->background()->guidTemplate(), kGradientGuid);
    // Waits for the loader to go from the picture's file back to the colour's.
    QVERIFY(colourProperties());
    QVERIFY(findItem(colourProperties(), "gradientSwatch")->isVisible());
    // Two choices with different results are two steps; they do not merge.
    QCOMPARE(steps(), 2);
}

// One header per background category with its item count, 0 for a package without
// sub-category; a click on a collected background applies it and leaves the bubble open; a
// header click folds the grid.
void TestZBackgroundProperties::categories()
{
    QQuickItem *bubble = openPicker();
    QVERIFY(bubble);
    const QList<QQuickItem *> headers = visibleItemsByPosition(bubble, "backgroundCategoryHeader");
    // One for each background package that initTestCase() put into the index, in the index's
    // order.
    QCOMPARE(headers.size(), 2);
    QVERIFY2(headers.at(0)->property("title").toString().endsWith(" (1)"),
             qPrintable(headers.at(0)->property("title").toString()));
    QVERIFY2(headers.at(1)->property("title").toString().endsWith(" (0)"),
             qPrintable(headers.at(1)->property("title").toString()));
    const QList<QQuickItem *> categories = visibleItemsByPosition(bubble, "backgroundCategory");
    QCOMPARE(categories.size(), 2);
    // A folded category is just its header, 35 high. The empty one has that height without being
    // clicked.
    QCOMPARE(categories.at(1)->height(), 35.0);

    // The category may be unfolded already, and a click would then fold it.
    if (!headers.at(0)->property("expand").toBool())
        clickItem(headers.at(0));
    // The header's 35 and one row of cells, 110 high. The height is polled until it gets there.
    QTRY_COMPARE(categories.at(0)->height(), 35.0 + 110.0);
    const QList<QQuickItem *> cells = visibleItemsByPosition(bubble, "backgroundCell");
    QCOMPARE(cells.size(), 1);
    clickItem(cells.at(0));
    ZBackground *background = m_fixture.stage()->background();
    QVERIFY(background);
    // The collected background was made from the plain colour template and reports that GUID, not
    // kRedBackgroundGuid; its colour shows that the collected values came along.
    QCOMPARE(background->guidTemplate(), kColourGuid);
    QCOMPARE(background->attribute()->property("color").value<QColor>(), QColor(Qt::red));
    QCOMPARE(steps(), 1);
    QVERIFY(bubble->isVisible());

    clickItem(headers.at(0));
    QVERIFY(!headers.at(0)->property("expand").toBool());
    QTRY_COMPARE(categories.at(0)->height(), 35.0);
    // A folded grid has no visible cells, while the header still counts the items.
    QVERIFY(visibleItemsByPosition(bubble, "backgroundCell").isEmpty());
    QVERIFY(headers.at(0)->property("title").toString().endsWith(" (1)"));
}

void TestZBackgroundProperties::links()
{
    QQuickItem *bubble = openPicker();
    QVERIFY(bubble);
    // Either link closes the picker once it has done its work, so the picker has to be opened a
    // second time for the other one.
    clickItem(findItem(bubble, "moreLink"));
    QCOMPARE(stub("zMainWindow")->property("storeUse").toString(), QStringLiteral("背景"));
    QTRY_VERIFY(!bubble->isVisible());

    // Opening again right after closing depends on the wait in openPicker().
    bubble = openPicker();
    QVERIFY(bubble);
    clickItem(findItem(bubble, "manageLink"));
    QCOMPARE(stub("managerDialog")->property("openedType").toInt(), int(ZResource::PT_Background));
    QTRY_VERIFY(!bubble->isVisible());
}

// The star of a category's header collects the stage's background into that category.
void TestZBackgroundProperties::collectIntoCategory()
{
    ZBackground *background = useBackground(kColourGuid);
    history().modifyItemAttribute(background, "color", QColor(0, 0, 200));
    QQuickItem *bubble = openPicker();
    QVERIFY(bubble);
    // Finds a header by its complete title, count included, and looks afresh at each call. Null
    // while no header has that title, so the lambda can serve as the condition of a polling check.
    auto header = [&](const QString &title) -> QQuickItem * {
        for (QQuickItem *item : visibleItemsByPosition(bubble, "backgroundCategoryHeader")) {
            if (item->property("title").toString() == title)
                return item;
        }
        return nullptr;
    };
    QQuickItem *empty = header(QStringLiteral("Empty backgrounds (0)"));
    QVERIFY(empty);
    // The star is hit by position, 17 units from the header's right edge and halfway down; a
    // changed header layout needs this number changed too.
    const QPoint star =
        ZPageViewFixture::toWindow(empty, QPointF(empty->width() - 17, empty->height() / 2));
    QTest::mouseMove(empty->window(), star);
    QTest::mouseClick(empty->window(), Qt::LeftButton, Qt::NoModifier, star);
    // The count in the title goes from 0 to 1 once the background is collected.
    QTRY_VERIFY(header(QStringLiteral("Empty backgrounds (1)")));
    // The other category must not have gained an item.
    QVERIFY(header(QStringLiteral("Test backgrounds (1)")));
}

// Takes four pictures: the picture properties, their blur column, the gradient's bubble and the
// picker. The checks make sure that the right state is on screen and that a picture was saved;
// they do not compare pixels.
void TestZBackgroundProperties::screenshots()
{
    // The picture background with the colour overlay and the blur shown.
    ZBackground *background = useBackground(kPictureGuid);
    // Draws a small landscape to have a picture with recognisable parts.
    QImage picture(320, 200, QImage::Format_RGB32);
    {
        // The painter lives in its own block, so it has finished with the image before the image
        // is saved.
        picture.fill(QColor(120, 180, 230));
        QPainter painter(&picture);
        painter.setBrush(QColor(70, 140, 60));
        painter.setPen(Qt::NoPen);
        // The ellipse is centred at y 260, below the image's 200 rows, with a vertical radius of
        // 120. Only its top from y 140 down is visible and looks like a hill.
        painter.drawEllipse(QPointF(160, 260), 220, 120);
        painter.setBrush(QColor(240, 190, 40));
        painter.drawEllipse(QPointF(250, 50), 25, 25);
    }
    const QString path = m_fixture.core().resourceFolder() + QStringLiteral("/landscape.png");
    QVERIFY(picture.save(path));
    history().modifyItemAttribute(background, "pagePictureSource", QUrl::fromLocalFile(path));
    history().modifyItemAttribute(background, "fillStyle", QStringLiteral("Tile"));
    history().modifyItemAttribute(background, "enableColorOverlay", true);
    history().modifyItemAttribute(background, "overlayColor", QColor(255, 255, 255, 60));
    history().modifyItemAttribute(background, "enableBlur", true);
    history().modifyItemAttribute(background, "blurLength", QPointF(4, 4));
    QVERIFY(pictureProperties());
    QVERIFY(m_fixture.renderFrame());
    // Waits until the window and its popups stop changing, so that no half-finished animation gets
    // into the picture.
    QVERIFY(waitForStillWindowAndPopups(m_fixture.window()));
    QVERIFY(!m_host.saveScreenshotWithPopups(QStringLiteral("background-picture-properties"))
                 .isEmpty());
    // The blur column, past the window's right edge: the row flicked to its end.
    QQuickItem *row = pictureProperties();
    row->setProperty("contentX",
                     qMax(0.0, row->property("contentWidth").toDouble() - row->width()));
    // The row has just been moved, so a new frame is needed before the second picture.
    QVERIFY(m_fixture.renderFrame());
    QVERIFY(!m_host.saveScreenshotWithPopups(QStringLiteral("background-picture-blur")).isEmpty());

    // The gradient background with the colour bubble open.
    background = useBackground(kGradientGuid);
    history().modifyBackgroundGradient(
        background, stops({ { 0, "#fff3b0" }, { 0.5, "#e07a5f" }, { 1, "#3d405b" } }), -1);
    history().modifyItemAttribute(background, "gradientAngle", 30);
    QQuickItem *swatch = findItem(colourProperties(), "colorSwatch");
    QVERIFY(swatch);
    clickItem(swatch);
    QQuickItem *bubble = colourBubble();
    QTRY_VERIFY(bubble->isVisible());
    // The bubble must have opened on the gradient, otherwise the picture would show the wrong page
    // of it.
    QCOMPARE(bubble->property("showType").toInt(), 2);
    QVERIFY(QTest::qWaitForWindowExposed(bubble->window()));
    QVERIFY(m_fixture.renderFrame());
    QVERIFY(waitForStillWindowAndPopups(m_fixture.window()));
    QVERIFY(
        !m_host.saveScreenshotWithPopups(QStringLiteral("background-gradient-bubble")).isEmpty());
    // Closed here so that the bubble is not part of the picker's picture.
    ZPopup::closeAllPopups();

    // The picker, its categories unfolded.
    QQuickItem *picker = openPicker();
    QVERIFY(picker);
    // Only folded categories are clicked, since a click on an open one would fold it.
    for (QQuickItem *header : visibleItemsByPosition(picker, "backgroundCategoryHeader")) {
        if (!header->property("expand").toBool())
            clickItem(header);
    }
    QVERIFY(m_fixture.renderFrame());
    QVERIFY(waitForStillWindowAndPopups(m_fixture.window()));
    QVERIFY(!m_host.saveScreenshotWithPopups(QStringLiteral("background-picker")).isEmpty());
}

// The test class is declared in this source file, so the code moc generates for it has to be
// included here at the end, after the class.
ZEKRA_TEST_MAIN(TestZBackgroundProperties)
#include "tst_zbackgroundproperties.moc"
