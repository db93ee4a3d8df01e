// Collecting into the library: favourites of symbols, backgrounds, effect groups and the
// document read back by a second library from the same folders; frames, map charts and brush
// styles; wrong kinds, unknown packages and files that cannot be written; and the counts of
// the shape styles the open document uses.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvasEditor.h"
#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZEditable.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/storage/ZBase64Stream.h"
#include "editing/ZDesigner.h"
#include "resource/Categorize/ZBrushShapeItem.h"
#include "resource/Categorize/ZBrushStyleItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZMapChartItem.h"
#include "resource/Categorize/ZPhotoFrameItem.h"
#include "resource/Categorize/ZShapePathTemplate.h"
#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "resource/ZUsedShapeStyles.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPen>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using Library = ZTestTemplateLibrary;

// Takes everything the successful collects write, and it is kept for the whole run. What one test
// collects is still listed in the next, so later tests take the first or last item of a list
// instead of counting on an empty one.
const QString kPackage = QStringLiteral("C0110000-0000-4000-8000-000000000001");
// A package whose category folders are files, so nothing can be written into them.
const QString kBlockedPackage = QStringLiteral("C0110000-0000-4000-8000-000000000002");
// A package whose stage category folder is a file: a document template cannot be written.
const QString kStageBlockedPackage = QStringLiteral("C0110000-0000-4000-8000-000000000003");
// No package is added under this guid. refusedCollects also checks at its end that none has
// appeared, since a collect into an unknown package must not create it.
const QString kUnknownPackage = QStringLiteral("C0110000-0000-4000-8000-0000000000FF");
// initTestCase registers the QML texts below under these two guids. The collects of frames are
// tried with both, because each kind keeps its picture under another attribute: "frame" for the
// border image, "image" for the other.
const QString kBorderImageFrame = QStringLiteral("D05478DA-8C2C-47A9-B726-CD2B98186FC2");
const QString kImageFrame = QStringLiteral("E6D23673-F204-45B8-990D-19A04B7680C9");
const QString kBoxedEffect = QStringLiteral("C0110000-0000-4000-8000-0000000000E1");
// Milliseconds. Icons that are grabbed from the scene are written after the collect has returned,
// so the tests poll for the file while events are processed. The wait ends as soon as the file is
// there; only a failure takes the full ten seconds.
const int kGrabWait = 10000;

// An effect whose child item gives it a box, so a symbol carrying it renders.
const QByteArray kBoxedEffectQml = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolEffect {
    width: 100
    height: 80
    Rectangle {
        width: 100
        height: 80
        color: "#80ff8000"
    }
    ZAttribute {
        property real strength: 0.5
    }
}
)";

// The two frames whose pictures can be collected, with the attributes the library reads.
const QByteArray kBorderImageFrameQml = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolFrame {
    width: 110
    height: 90
    frameType: 1
    isValidFrame: true
    ZAttribute {
        property url frame
        property url maskFrame
        property int borderLeft: 3
        property int borderRight: 4
        property int borderTop: 5
        property int borderBottom: 6
        property real borderScale: 1.5
        property int tileMode: 2
        property real hue: 0.1
        property real saturation: 0.2
        property real lightness: 0.3
        property real opacity: 0.8
        property bool colour: true
        property bool sourceOrderUp: true
    }
}
)";
// The defaults are plain on purpose: collectFrames sets mode 2, reverse true and opacity 0.6, so a
// value that was not read from the symbol's own attributes would show up as 0, false or 1.
const QByteArray kImageFrameQml = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolFrame {
    width: 110
    height: 90
    frameType: 1
    isValidFrame: true
    ZAttribute {
        property url image
        property int mode: 0
        property bool reverse: false
        property real opacity: 1
    }
}
)";

// Stands in for an equality test: two objects count as equal when they write the same JSON. It is
// a template so that symbols, stages, backgrounds and effect groups can share it by their method's
// name alone.
template <typename T> QJsonObject jsonOf(T *object)
{
    QJsonObject json;
    // The flag gives the direction: false writes the object into json, true reads it from there,
    // as collectMapChart does to set a name.
    object->onSerialize(json, false);
    return json;
}

// Reads the INFO group of a settings file, whatever its extension: a document template's
// favority.json is read with it too. Values in an INI file are text, so the callers convert them
// with toInt or toBool. A missing file gives an empty map.
QVariantMap iniGroup(const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("INFO"));
    QVariantMap values;
    for (const QString &key : settings.childKeys())
        values.insert(key, settings.value(key));
    return values;
}

// Keeps the order of the list, so comparing two results checks the order of the favourites as well
// as their identity. A null sub-category gives an empty list; callers therefore make sure that at
// least one side is filled.
QStringList guidsOf(const ZSubCategorize *sub)
{
    QStringList guids;
    if (sub) {
        for (ZAbstractCategorizeItem *item : sub->itemList())
            guids << item->guid();
    }
    return guids;
}

// The entries of a folder (without "." and ".."); empty for a missing folder.
QStringList entriesOf(const QString &folder)
{
    // Hidden entries count too, so that a leftover of a failed write cannot escape the comparison.
    // Sorting by name makes two lists of an unchanged folder equal. A path that leads to a file
    // also gives an empty list, which is the case for the blocked package.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

// Looks at direct children only: symbols lying on a page inside the item are not counted, just
// those hung straight under it, as the carriers of effect groups are.
int symbolsUnder(QQuickItem *item)
{
    int count = 0;
    for (QQuickItem *child : item->childItems())
        count += qobject_cast<ZSymbol *>(child) ? 1 : 0;
    return count;
}

} // namespace

// One fixture and one resource library serve all tests, while page and document are new for each
// test and each data row. Qt Test runs the slots in the order of their declaration, and
// favoritesRoundTrip depends on it: it expects its sub-categories to be missing at first and then
// to hold one entry, so tests that collect documents or symbols into the same package must stay
// behind it.
class tst_ZResourceCollect : public QObject
{
    Q_OBJECT

private:
    // Mutable because const helpers such as packageFolder ask the fixture for its core.
    mutable ZPageViewFixture m_fixture;
    QTemporaryDir m_templates;
    // Holds the source pictures of the tests, apart from the library's folders, so a picture that
    // is found in a package folder must have been copied there.
    QTemporaryDir m_files;

    // Only builds the path. It also works for a guid without a package, which refusedCollects
    // needs to look for folders that must not appear.
    QString packageFolder(const QString &guid) const
    {
        return Library::packageFolder(m_fixture.core().resourceFolder(), guid);
    }
    ZResourcePackage *package() const { return resource().findPackageByGuid(kPackage); }
    // Gives a file path, not a URL; callers wrap it with QUrl::fromLocalFile for an attribute. The
    // colour lets a test tell by one pixel which of several pictures was copied.
    QString picture(const QString &name, const QColor &color = QColor(200, 40, 40)) const
    {
        return Library::writePicture(m_files.path(), name, 40, 30, color);
    }

    // A symbol on the stage carrying a frame of template guid with the attributes given.
    ZSymbol *framedSymbol(const QString &guid, const QVariantMap &attributes)
    {
        ZSymbol *symbol = m_fixture.addRectangle(QRectF(20, 20, 60, 40), QBrush(Qt::gray));
        auto *frame = qobject_cast<ZSymbolFrame *>(resource().createFrameByGuid(guid, QVariant()));
        if (!symbol || !frame)
            return nullptr;
        // setProperty on a name that the QML does not declare adds a dynamic property without any
        // error, so the keys must match the attribute names of the frame texts above exactly.
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
            frame->attribute()->setProperty(it.key().toLatin1().constData(), it.value());
        symbol->setFrame(frame, true, false);
        return symbol;
    }

    static ZStyleShape *shapeOf(ZSymbol *symbol) { return ZPageViewFixture::shapeOf(symbol); }

    // A rectangle of the library's rectangle shape template covering rect of the stage, so
    // that it can be made again from its saved form (the grab renders such symbols from a
    // clone).
    ZSymbol *templateRectangle(const QRectF &rect)
    {
        // A failed creation gives null, and the casts pass null on, so the single check of the
        // rectangle covers every step up to here.
        auto *shape = qobject_cast<ZStyleShape *>(
            resource().createVisualByGuid(Library::rectangleShapeGuid(), QVariant()));
        auto *rectangle = shape ? qobject_cast<ZRectangle *>(shape->geometry()) : nullptr;
        if (!rectangle)
            return nullptr;
        // The shape is described in its own coordinates from (0, 0), and the place on the stage
        // belongs to the symbol. For QRectF(50, 50, 200, 150) control point 2 goes to (200, 150),
        // the editor rectangle is 200 x 150 at the origin, and the symbol is moved to (50, 50).
        rectangle->setControlPoint(2, QPointF(rect.width(), rect.height()));
        rectangle->setRadiu(0);
        shape->setEditorRect(QRectF(QPointF(0, 0), rect.size()));
        shape->setBrush(QBrush(Qt::darkCyan));
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(shape, true);
        symbol->setPosition(rect.topLeft());
        m_fixture.stage()->appendSymbol(symbol);
        return symbol;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_templates.isValid() && m_files.isValid());
        // The templates and packages have to be on disk before startOnLibrary, which reads them.
        // The guids used here are the ones the tests later pass to the create methods.
        Library library(m_templates.path());
        QVERIFY(library.addStandardTemplates());
        QVERIFY(library.addShapeTemplates());
        QVERIFY(library.addCreationTemplates());
        QVERIFY(library.addTemplate(Library::Frame, kBorderImageFrame, QStringLiteral("TT_FRAME"),
                                    kBorderImageFrameQml, QStringLiteral("Border image")));
        QVERIFY(library.addTemplate(Library::Effect, kBoxedEffect, QStringLiteral("TT_EFFECT"),
                                    kBoxedEffectQml, QStringLiteral("Boxed effect")));
        QVERIFY(library.addTemplate(Library::Frame, kImageFrame, QStringLiteral("TT_FRAME"),
                                    kImageFrameQml, QStringLiteral("Image frame")));
        const QString resources = m_fixture.core().resourceFolder();
        QVERIFY(Library::addPackage(resources, kPackage, QStringLiteral("Collected"),
                                    QStringLiteral("PT_ALL")));
        QVERIFY(Library::addPackage(resources, kBlockedPackage, QStringLiteral("Blocked"),
                                    QStringLiteral("PT_ALL")));
        QVERIFY(Library::addPackage(resources, kStageBlockedPackage, QStringLiteral("No stages"),
                                    QStringLiteral("PT_ALL")));
        // From here on the library knows all three packages. The blocking files are placed only
        // afterwards, so the blocked packages are found like any other and fail at the moment
        // something is written into them.
        QVERIFY(m_fixture.startOnLibrary(m_templates.path()));
        QVERIFY(package());
        // Files where the blocked package's category folders would go.
        for (const char *folder :
             { "Background", "Symbol", "EffectGroup", "PhotoFrame", "MaskFrame", "Document" }) {
            // Opening for writing creates an empty file, and no folder can be made under a name
            // that a file already has. This makes the write fail without relying on access rights,
            // which would not stop a privileged user.
            QFile file(packageFolder(kBlockedPackage) + QLatin1Char('/') + folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Document itself is a real folder here, so the template part could be written and only
        // the stage part fails. That is the half-way case: the collect must then leave no template
        // behind either.
        QVERIFY(QDir().mkpath(packageFolder(kStageBlockedPackage) + QStringLiteral("/Document")));
        QFile stages(packageFolder(kStageBlockedPackage) + QStringLiteral("/Document/Stage"));
        QVERIFY(stages.open(QIODevice::WriteOnly));
    }

    // Stops the fixture while the temporary folders still exist; they are removed only when the
    // members of the test object are destroyed.
    void cleanupTestCase() { m_fixture.stop(); }

    // Runs before every data row as well, so each row starts with the fixture's fresh page and its
    // red, green and blue rectangles.
    void init() { QVERIFY(m_fixture.setUpPage()); }

    void cleanup() { m_fixture.tearDownPage(); }

    // Favourites collected into a package are found again, newest first, by a second library
    // reading the same folders, and make objects equal to the collected ones.
    void favoritesRoundTrip()
    {
        ZResourcePackage *pk = package();
        const QString symbols = packageFolder(kPackage) + QStringLiteral("/Symbol");

        // A symbol with an image visual and a frame; the symbol category had no sub-category.
        ZSymbol *symbol = ZSymbol::createSymbol();
        // The picture comes from the application's resources, so the symbol can be made again by
        // the second library without any file of this test.
        QVariantMap args;
        args.insert(QStringLiteral("url"), QUrl(QStringLiteral("qrc:/images/PageIcon.png")));
        auto *visual = qobject_cast<ZSymbolVisual *>(
            resource().createVisualByGuid(Library::imageVisualGuid(), args));
        QVERIFY(visual);
        symbol->setVisual(visual, true);
        auto *frame = qobject_cast<ZSymbolFrame *>(
            resource().createFrameByGuid(Library::photoFrameGuid(), QVariant()));
        QVERIFY(frame);
        // The test frame draws nothing; its own box gives the symbol a size to render.
        frame->setBbxOnSelf(QRectF(0, 0, 110, 90));
        symbol->setFrame(frame, true, false);
        m_fixture.stage()->appendSymbol(symbol);
        // The symbol's own name differs from the name given to the collect, so the name read from
        // info.ini shows which of the two is stored.
        symbol->setName(QStringLiteral("Picture"));
        // A null string names the default sub-category. It does not exist until the first collect
        // creates it, which the checks below rely on.
        QVERIFY(!pk->symbolCategorize()->querySubCategorize(QString()));

        QSignalSpy changed(&resource(), &ZResource::resourceChanged);
        QVERIFY(resource().collectSymbol(symbol, QStringLiteral("first"), kPackage, QString()));
        // At least one signal is asked for, not exactly one, so a collect may announce more than
        // one change.
        QVERIFY(changed.count() >= 1);
        ZSubCategorize *symbolSub = pk->symbolCategorize()->querySubCategorize(QString());
        QVERIFY(symbolSub);
        QCOMPARE(symbolSub->name(), QString());
        QCOMPARE(symbolSub->count(), 1);
        auto *favorite = qobject_cast<ZFavorite *>(symbolSub->itemList().first());
        QVERIFY(favorite);
        QCOMPARE(favorite->type(), ZFavorite::FT_SYMBOL);
        QCOMPARE(favorite->itemType(), QStringLiteral("IMAGE"));
        QCOMPARE(favorite->version(), QStringLiteral("ZEKRA 1.0"));
        QVERIFY(favorite->hasFrame() && !favorite->hasEffect() && !favorite->hasShapeStyle());
        const QString folder = symbols + QLatin1Char('/') + favorite->guid();
        QCOMPARE(favorite->url(), QUrl::fromLocalFile(folder + QStringLiteral("/favority.json")));
        QCOMPARE(favorite->iconUrl(), QUrl::fromLocalFile(folder + QStringLiteral("/icon.png")));
        const QVariantMap info = iniGroup(folder + QStringLiteral("/info.ini"));
        // The kind is stored as a number, 1 for a symbol and 3 for the document further down.
        // These numbers are part of the file format: renumbering them would make favourites
        // already on disk be read as another kind.
        QCOMPARE(info.value(QStringLiteral("type")).toInt(), 1);
        QCOMPARE(info.value(QStringLiteral("categorize")).toString(), QString());
        QCOMPARE(info.value(QStringLiteral("guid")).toString(), favorite->guid());
        QCOMPARE(info.value(QStringLiteral("name")).toString(), QStringLiteral("first"));
        QCOMPARE(info.value(QStringLiteral("effect")).toBool(), false);
        QCOMPARE(info.value(QStringLiteral("frame")).toBool(), true);
        QCOMPARE(info.value(QStringLiteral("shape")).toBool(), false);
        // The item type and the version are known to the favourite but are not kept in info.ini,
        // so a reader must not look for them there.
        QVERIFY(!info.contains(QStringLiteral("itemType")));
        QVERIFY(!info.contains(QStringLiteral("version")));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QStringLiteral("/icon.png")),
                                 kGrabWait);
        const QImage icon(folder + QStringLiteral("/icon.png"));
        // The icon is scaled so that its longer side is 256; the shorter side follows from the
        // symbol's proportions and is not fixed here.
        QCOMPARE(qMax(icon.width(), icon.height()), 256);
        ZPageViewFixture::saveScreenshot(icon, QStringLiteral("collect-symbol-icon"));

        // The same symbol again: a second folder, listed first.
        QVERIFY(resource().collectSymbol(symbol, QStringLiteral("second"), kPackage, QString()));
        // Collecting does not look for duplicates: the same symbol gets a new guid and a new
        // folder each time. The earlier favourite object is kept and only moves to index 1.
        QCOMPARE(symbolSub->count(), 2);
        QVERIFY(symbolSub->itemList().first()->guid() != favorite->guid());
        QCOMPARE(symbolSub->itemList().at(1), favorite);

        // The stage's background.
        ZBackground *background = m_fixture.stage()->background();
        QVERIFY(background);
        QVERIFY(resource().collectBackground(background, QStringLiteral("back"), kPackage));
        ZSubCategorize *backgroundSub = pk->backgroundCategorize()->querySubCategorize(QString());
        QVERIFY(backgroundSub && backgroundSub->count() == 1);
        const QString backgroundGuid = backgroundSub->itemList().first()->guid();

        // An effect group of a closed shape: kept on a carrier symbol that is deleted once
        // its icon was rendered.
        ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
        auto *effect =
            qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(kBoxedEffect, QVariant()));
        QVERIFY(red && effect);
        auto *group = new ZSymbolEffectGroup(nullptr);
        group->appendEffect(effect);
        QVERIFY(red->setEffect(group, true));
        // Counted before the collect, so that symbols already under the page view do not disturb
        // the comparison.
        const int carriersBefore = symbolsUnder(explorer());
        QVERIFY(resource().collectEffectGroup(red->effect(), QStringLiteral("fx"), kPackage));
        ZSubCategorize *effectSub = pk->effectCategorize()->querySubCategorize(QString());
        QVERIFY(effectSub && effectSub->count() == 1);
        auto *effectFavorite = qobject_cast<ZFavorite *>(effectSub->itemList().first());
        QCOMPARE(effectFavorite->type(), ZFavorite::FT_EFFECT);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(effectFavorite->iconUrl().toLocalFile()),
                                 kGrabWait);
        // The carrier is needed until its picture has been taken, so it may go somewhat later than
        // the call returns. Waiting for the old count shows that it is not left behind in the page
        // view.
        QTRY_COMPARE(symbolsUnder(explorer()), carriersBefore);
        // Taken now because "Red" and its effect are removed from the stage before the second
        // library reads the group back.
        const QJsonObject groupJson = jsonOf(red->effect());
        // The carrier shows the picture of a closed shape.
        QFile carrierFile(effectFavorite->url().toLocalFile());
        QVERIFY(carrierFile.open(QIODevice::ReadOnly));
        QVERIFY(carrierFile.readAll().contains("qrc:/images/shapeEffectTemplate.png"));
        // The carrier names the picture only by its URL; this makes sure that such a picture
        // really is among the resources and can be decoded.
        QVERIFY(!QImage(QStringLiteral(":/images/shapeEffectTemplate.png")).isNull());

        // The document: the main stage and three stages. The fixture's rectangles have no
        // template to be made from again, so only the pictured symbol stays.
        for (const char *name : { "Red", "Green", "Blue" })
            m_fixture.stage()->removeSymbol(m_fixture.symbol(QString::fromLatin1(name)), true);
        // With the main stage this makes four stages, the number expected in the stage
        // sub-category below.
        for (const char *name : { "One", "Two", "Three" }) {
            auto *stage = new ZStage;
            stage->setSize(QSizeF(400, 300));
            document().appendStage(stage);
            stage->setName(QString::fromLatin1(name));
        }
        QVERIFY(resource().collectDocumentAsTemplate(QStringLiteral("My document"), kPackage));
        ZSubCategorize *templateSub =
            pk->documentTemplateCategorize()->querySubCategorize(QString());
        QVERIFY(templateSub && templateSub->count() == 1);
        auto *documentFavorite = qobject_cast<ZFavorite *>(templateSub->itemList().last());
        QCOMPARE(documentFavorite->type(), ZFavorite::FT_DOCUMENT);
        const QString templateFolder =
            QFileInfo(documentFavorite->url().toLocalFile()).absolutePath();
        QCOMPARE(iniGroup(templateFolder + QStringLiteral("/info.ini"))
                     .value(QStringLiteral("type"))
                     .toInt(),
                 3);
        // The template refers to its stages by name and guid: SubStageCategorize names the
        // sub-category that holds them, and MainStage tells which of them is the main one. Both
        // must agree with what was really listed, or the template could not be put together again.
        const QVariantMap favority = iniGroup(templateFolder + QStringLiteral("/favority.json"));
        const QString stageSubName =
            favority.value(QStringLiteral("SubStageCategorize")).toString();
        // The stages of one document share a sub-category of their own instead of the nameless
        // one, so the stages of several templates stay apart. Four entries here are the main stage
        // and "One", "Two" and "Three".
        ZSubCategorize *stageSub = pk->stageCategorize()->querySubCategorize(stageSubName);
        QVERIFY(stageSub && stageSub->name() == stageSubName);
        QCOMPARE(stageSub->count(), 4);
        QCOMPARE(pk->stageCategorize()->count(), 1);
        // Every favourite goes first: the main stage, written first, stands last.
        const QString mainStageGuid = stageSub->itemList().last()->guid();
        QCOMPARE(favority.value(QStringLiteral("MainStage")).toString(), mainStageGuid);
        QCOMPARE(favority.value(QStringLiteral("UniformSwitcher")).toString(),
                 document().uniformSwitcher());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(templateFolder + QStringLiteral("/icon.png")),
                                 kGrabWait);
        // Every stage gets its icon, also the ones the page view does not show.
        for (ZAbstractCategorizeItem *item : stageSub->itemList()) {
            QCOMPARE(qobject_cast<ZFavorite *>(item)->type(), ZFavorite::FT_STAGE);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(item->icon().toLocalFile()), kGrabWait);
        }
        const QImage mainIcon(templateFolder + QStringLiteral("/icon.png"));
        // The document's icon is larger than that of a single symbol: its longer side is 512
        // instead of 256.
        QCOMPARE(qMax(mainIcon.width(), mainIcon.height()), 512);
        ZPageViewFixture::saveScreenshot(mainIcon, QStringLiteral("collect-document-icon"));
        ZPageViewFixture::saveScreenshot(QImage(effectFavorite->iconUrl().toLocalFile()),
                                         QStringLiteral("collect-effect-icon"));

        // A second library reads the same folders.
        ZResource second;
        // Everything the second library knows comes from the files, since it shares no objects
        // with the first. It is declared before the objects it creates, so these are destroyed
        // first when the test ends.
        QVERIFY(second.initialize(QUrl::fromLocalFile(m_fixture.core().templateFolder()),
                                  QUrl::fromLocalFile(m_fixture.core().resourceFolder())));
        ZResourcePackage *read = second.findPackageByGuid(kPackage);
        QVERIFY(read);
        // Comparing the guids in order shows that the place of each favourite survives a restart
        // too, not only the favourite itself.
        QCOMPARE(guidsOf(read->symbolCategorize()->querySubCategorize(QString())),
                 guidsOf(symbolSub));
        QCOMPARE(guidsOf(read->backgroundCategorize()->querySubCategorize(QString())),
                 guidsOf(backgroundSub));
        QCOMPARE(guidsOf(read->effectCategorize()->querySubCategorize(QString())),
                 guidsOf(effectSub));
        QCOMPARE(guidsOf(read->stageCategorize()->querySubCategorize(stageSubName)),
                 guidsOf(stageSub));
        QCOMPARE(guidsOf(read->documentTemplateCategorize()->querySubCategorize(QString())),
                 guidsOf(templateSub));

        // What the create methods return belongs to the caller, here a unique pointer, so a failed
        // check further down does not leak it.
        std::unique_ptr<ZSymbol> symbolRead(second.createSymbolByGuid(favorite->guid()));
        QVERIFY(symbolRead);
        QCOMPARE(jsonOf(symbolRead.get()), jsonOf(symbol));
        std::unique_ptr<ZBackground> backgroundRead(second.createBackgroundByGuid(backgroundGuid));
        QVERIFY(backgroundRead);
        QCOMPARE(jsonOf(backgroundRead.get()), jsonOf(background));
        std::unique_ptr<ZSymbolEffectGroup> groupRead(
            second.createEffectGroupByGuid(effectFavorite->guid()));
        QVERIFY(groupRead);
        QCOMPARE(jsonOf(groupRead.get()), groupJson);
        std::unique_ptr<ZStage> mainRead(second.createStageByGuid(mainStageGuid));
        QVERIFY(mainRead);
        // The index is the stage's place in a document, which the stage read alone has not.
        QJsonObject mainJson = jsonOf(document().mainStage());
        QJsonObject mainReadJson = jsonOf(mainRead.get());
        // Only this one key is taken out, and on both sides, so any other difference between the
        // stages still fails.
        mainJson.remove(QStringLiteral("index"));
        mainReadJson.remove(QStringLiteral("index"));
        QCOMPARE(mainReadJson, mainJson);
        std::unique_ptr<ZDocumentTemplate> templateRead(
            second.createDocumentTemplateByGuid(documentFavorite->guid()));
        QVERIFY(templateRead);
        QCOMPARE(templateRead->guidMainStage(), mainStageGuid);
        QCOMPARE(templateRead->guidStageSubCategorize(), stageSubName);
    }

    void documentTemplateIconsShowTheirStages_data()
    {
        // The main stage has the index -1; the further stages count from 0 in the order in which
        // they were appended, so 1 is the magenta stage.
        QTest::addColumn<int>("shownIndex");
        QTest::newRow("page view on the main stage") << -1;
        QTest::newRow("page view on a further stage") << 1;
    }

    // A document of the main stage (the fixture's red, green and blue rectangles) and two
    // further stages, collected as a template: each stage favourite's icon pictures its own
    // stage, whichever stage the page view shows; the template's icon, which the welcome
    // dialog's template list shows, is the main stage's; the page view is left as it was.
    void documentTemplateIconsShowTheirStages()
    {
        QFETCH(int, shownIndex);
        // Neither colour occurs on the fixture's main stage, so an icon that pictures the wrong
        // stage cannot pass by chance.
        const QColor yellow(230, 200, 0);
        const QColor magenta(200, 0, 200);
        auto *yellowStage = new ZStage;
        // The two further stages differ in their proportions as well, 4:3 against 3:1, so an icon
        // rendered with the size of another stage also shows in its pixel size.
        yellowStage->setSize(QSizeF(400, 300));
        document().appendStage(yellowStage);
        QVERIFY(m_fixture.addRectangle(QRectF(50, 50, 300, 200), QBrush(yellow), QPen(Qt::NoPen),
                                       QString(), yellowStage));
        auto *magentaStage = new ZStage;
        magentaStage->setSize(QSizeF(600, 200));
        document().appendStage(magentaStage);
        QVERIFY(m_fixture.addRectangle(QRectF(0, 0, 300, 200), QBrush(magenta), QPen(Qt::NoPen),
                                       QString(), magentaStage));
        designer().setCurrentStageIndex(shownIndex);
        ZPage *shown = explorer()->page();
        QCOMPARE(shown, static_cast<ZPage *>(document().getStageAt(shownIndex)));
        // Zoom and offset get unusual values so that the comparison at the end can notice a view
        // that was reset, not only one that shows another page.
        m_fixture.showPage(0.8, QPointF(40, 30));

        ZResourcePackage *pk = package();
        QVERIFY(resource().collectDocumentAsTemplate(QStringLiteral("Three stages"), kPackage));
        // A new document template is taken from the end of its list, although stage favourites
        // stand newest first. Taking the first entry here would give the template of an earlier
        // test or row.
        auto *documentFavorite = qobject_cast<ZFavorite *>(
            pk->documentTemplateCategorize()->querySubCategorize(QString())->itemList().last());
        QVERIFY(documentFavorite);
        const QString templateFolder =
            QFileInfo(documentFavorite->url().toLocalFile()).absolutePath();
        const QString stageSubName = iniGroup(templateFolder + QStringLiteral("/favority.json"))
                                         .value(QStringLiteral("SubStageCategorize"))
                                         .toString();
        ZSubCategorize *stageSub = pk->stageCategorize()->querySubCategorize(stageSubName);
        QVERIFY(stageSub);
        // Each favourite goes first: the stage list in reverse, then the main stage.
        QCOMPARE(stageSub->count(), 3);
        QList<QImage> icons;
        for (ZAbstractCategorizeItem *item : stageSub->itemList()) {
            const QString path = qobject_cast<ZFavorite *>(item)->iconUrl().toLocalFile();
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), kGrabWait);
            // The file can exist before it is completely written, so the test also waits until it
            // can be decoded.
            QTRY_VERIFY_WITH_TIMEOUT(!QImage(path).isNull(), kGrabWait);
            icons << QImage(path);
        }
        // The coordinates are cut to whole pixels, and a tolerance of 24 lets the colours vary a
        // little through scaling. The points are well inside their areas, so smoothed edges do not
        // matter.
        const auto at = [](const QImage &image, double x, double y, const QColor &color) {
            return ZTestCompare::nearOpaque(image.pixelColor(int(x), int(y)), color, 24);
        };
        // Main stage, 800 x 600 at 512: scale 0.64.
        const QImage &main = icons.at(2);
        // 800 x 0.64 = 512 and 600 x 0.64 = 384. The points below are given on the stage and
        // scaled by the same factor: (150, 140) on the red rectangle lands on pixel (96, 89).
        QCOMPARE(main.size(), QSize(512, 384));
        QVERIFY(at(main, 150 * 0.64, 140 * 0.64, QColor(255, 0, 0)));
        QVERIFY(at(main, 330 * 0.64, 260 * 0.64, QColor(0, 160, 0)));
        QVERIFY(at(main, 560 * 0.64, 340 * 0.64, QColor(0, 0, 255)));
        // A point outside the red rectangle: without it an icon that is red in too many places
        // could still pass the check for red.
        QVERIFY(!at(main, 200 * 0.64, 450 * 0.64, QColor(255, 0, 0)));
        // Yellow stage, 400 x 300 at 256: scale 0.64; magenta stage, 600 x 200: scale 0.4267.
        const QImage &yellowIcon = icons.at(1);
        QCOMPARE(yellowIcon.size(), QSize(256, 192));
        // Pixel (128, 96) is the stage's centre (200, 150), inside the yellow rectangle. Pixel
        // (10, 10) is about (15.6, 15.6) on the stage, left of and above the rectangle, which
        // begins at (50, 50).
        QVERIFY(at(yellowIcon, 128, 96, yellow));
        QVERIFY(!at(yellowIcon, 10, 10, yellow));
        const QImage &magentaIcon = icons.at(0);
        // Only the width is checked, since 200 x 0.4267 is about 85.3 and the height depends on
        // rounding. The rectangle covers the left half: pixel x 64 is 150 on the stage, inside it,
        // and pixel x 192 is 450, beyond its edge at 300.
        QCOMPARE(magentaIcon.width(), 256);
        QVERIFY(at(magentaIcon, 64, 42, magenta));
        QVERIFY(!at(magentaIcon, 192, 42, magenta));
        ZPageViewFixture::saveScreenshot(yellowIcon, QStringLiteral("collect-template-stage-1"));
        ZPageViewFixture::saveScreenshot(magentaIcon, QStringLiteral("collect-template-stage-2"));
        ZPageViewFixture::saveScreenshot(main, QStringLiteral("collect-template-main-stage"));

        // The template's icon is the main stage's, and the welcome dialog's list of templates
        // (each template category's first sub-category) names it.
        const QString templateIcon = templateFolder + QStringLiteral("/icon.png");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(templateIcon), kGrabWait);
        // Compared pixel by pixel with the main stage's icon, which here has the same 512 pixel
        // width.
        QCOMPARE(QImage(templateIcon), main);
        QUrl listedIcon;
        // Reads the list through properties, the way QML reaches it, so it also tests that guid
        // and icon are offered there. If the template is not listed, the URL stays empty and the
        // comparison fails.
        const QList<QObject *> categories =
            resource().property("documentTemplateCategorize").value<QList<QObject *>>();
        for (QObject *category : categories) {
            const auto subs = category->property("subCategorize").value<QList<QObject *>>();
            const auto items = subs.isEmpty()
                ? QList<QObject *>()
                : subs.first()->property("items").value<QList<QObject *>>();
            for (QObject *item : items) {
                if (item->property("guid").toString() == documentFavorite->guid())
                    listedIcon = item->property("icon").toUrl();
            }
        }
        QCOMPARE(listedIcon, QUrl::fromLocalFile(templateIcon));

        QCOMPARE(explorer()->page(), shown);
        QCOMPARE(explorer()->pageZoomRatio(), 0.8);
        QCOMPARE(explorer()->pageOffset(), QPointF(40, 30));
        // To be rendered, a stage that is not shown has to be brought into the scene for a while.
        // Afterwards it must have no parent item again, or it would stay in the scene beside the
        // page shown.
        for (ZStage *stage : { document().mainStage(), yellowStage, magentaStage }) {
            if (stage != shown)
                QCOMPARE(stage->parentItem(), static_cast<QQuickItem *>(nullptr));
        }
    }

    // Frames: the image frame's mode and reverse flag, the border frame's mask and settings.
    void collectFrames()
    {
        ZResourcePackage *pk = package();
        const QString folder = packageFolder(kPackage) + QStringLiteral("/PhotoFrame");

        ZSymbol *imageFramed = framedSymbol(
            kImageFrame,
            { { QStringLiteral("image"), QUrl::fromLocalFile(picture(QStringLiteral("m.png"))) },
              { QStringLiteral("mode"), 2 },
              { QStringLiteral("reverse"), true },
              { QStringLiteral("opacity"), 0.6 } });
        QVERIFY(imageFramed);
        // The margins belong to the frame itself and not to its attributes, so they are set apart
        // from the map above.
        imageFramed->frame()->setMargins(7);
        QVERIFY(resource().collectFrame(imageFramed, QStringLiteral("img"), kPackage));
        auto *item = qobject_cast<ZPhotoFrameItem *>(
            pk->photoFrameCategorize()->querySubCategorize(QString())->itemList().first());
        QVERIFY(item);
        // The item has one tile mode for both kinds of frame: mode 2 of the image frame is kept as
        // 12, while the border frame's tile mode 2 stays 2 further down. In the same way the
        // reverse flag is kept in the field colour.
        QCOMPARE(item->tileMode(), 12);
        QCOMPARE(item->colour(), true);
        QCOMPARE(item->opacity(), 0.6);
        QCOMPARE(item->margins(), 7.0);
        QCOMPARE(item->storedName(), QStringLiteral("img"));
        // The picture is copied under the item's guid, so the favourite does not depend on the
        // source file, and two pictures of one name do not overwrite each other.
        QCOMPARE(
            item->image(),
            QUrl::fromLocalFile(folder + QLatin1Char('/') + item->guid() + QStringLiteral(".png")));
        QVERIFY(QFileInfo::exists(item->image().toLocalFile()));

        // Only the two pictures are set. The numbers checked below, such as left 3 and scale 1.5,
        // come from the defaults in the frame's QML.
        ZSymbol *borderFramed = framedSymbol(
            kBorderImageFrame,
            { { QStringLiteral("frame"), QUrl::fromLocalFile(picture(QStringLiteral("b.png"))) },
              { QStringLiteral("maskFrame"),
                QUrl::fromLocalFile(picture(QStringLiteral("bm.png"), Qt::black)) } });
        QVERIFY(borderFramed);
        QVERIFY(resource().collectFrame(borderFramed, QStringLiteral("border"), kPackage));
        auto *border = qobject_cast<ZPhotoFrameItem *>(
            pk->photoFrameCategorize()->querySubCategorize(QString())->itemList().first());
        QVERIFY(border && border != item);
        const QString mask =
            folder + QLatin1Char('/') + border->guid() + QStringLiteral("_mask.png");
        QCOMPARE(border->mask(), QUrl::fromLocalFile(mask));
        // The mask is black and the frame picture reddish, so one pixel tells that the right file
        // was copied under the mask's name.
        QCOMPARE(QImage(mask).pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(border->left(), 3);
        QCOMPARE(border->bottom(), 6);
        QCOMPARE(border->tileMode(), 2);
        QCOMPARE(border->scale(), 1.5);
        QCOMPARE(border->lightness(), 0.3);
        QVERIFY(border->colour() && border->sourceOrderUp());

        // The mask frame and the photo frame collects take the picture of their own kind.
        QVERIFY(resource().collectMaskFrame(imageFramed, QStringLiteral("mask"), kPackage));
        // Each of the two special collects takes just one kind: the mask frame one needs the image
        // frame, the photo frame one the border image frame. The refusal of the other kind is
        // checked for both.
        QVERIFY(!resource().collectMaskFrame(borderFramed, QStringLiteral("mask"), kPackage));
        // The photo frame takes the mask that lies beside the picture under its mask name.
        const QString picturePath =
            QUrl(borderFramed->frame()->attribute()->property("frame").toUrl()).toLocalFile();
        // QFile::copy does not overwrite, so this name must still be free. The mask is white to
        // tell it from the black one in the maskFrame attribute, which the frame still carries.
        QVERIFY(
            QFile::copy(picture(QStringLiteral("bm2.png"), Qt::white), maskFileName(picturePath)));
        QVERIFY(resource().collectPhotoFrame(borderFramed, QStringLiteral("photo"), kPackage));
        auto *photo = qobject_cast<ZPhotoFrameItem *>(
            pk->photoFrameCategorize()->querySubCategorize(QString())->itemList().first());
        QVERIFY(photo && photo != border);
        QCOMPARE(QImage(maskFileName(photo->image().toLocalFile())).pixelColor(0, 0),
                 QColor(Qt::white));
        // The mask travels as a file beside the picture and is found by its name, so the item's
        // own mask field stays empty. The order flag stays false as well, although the frame's
        // attribute is true: this collect does not take it over.
        QVERIFY(photo->mask().isEmpty());
        QCOMPARE(photo->margins(), 0.0);
        QVERIFY(!photo->sourceOrderUp());
        QVERIFY(!resource().collectPhotoFrame(imageFramed, QStringLiteral("photo"), kPackage));
    }

    // A map chart of two outlines of one name keeps the later one and can be found.
    void collectMapChart()
    {
        ZSymbol *group = m_fixture.addGroup(QRectF(100, 100, 300, 200), QStringLiteral("Map"));
        ZPage *page = ZPageViewFixture::groupPage(group);
        QVERIFY(group && page);
        // Two outlines of one name, as a loaded file may name them (the page keeps the names
        // it gives unique, so the stored names are read in as a file would set them).
        ZSymbol *first = m_fixture.addRectangle(QRectF(0, 0, 50, 40), QBrush(Qt::red),
                                                QPen(Qt::NoPen), QString(), page);
        ZSymbol *second = m_fixture.addRectangle(QRectF(100, 60, 80, 30), QBrush(Qt::red),
                                                 QPen(Qt::NoPen), QString(), page);
        QVERIFY(first && second);
        const QString outline = QStringLiteral("Isle");
        for (ZSymbol *child : { first, second }) {
            QJsonObject named { { QStringLiteral("name"), outline } };
            // The qualified call reads just the name part of the symbol, so a JSON object with a
            // single key is enough and everything else about the rectangle stays as it is.
            child->ZNamable::onSerialize(named, true);
        }
        // Makes sure that the clash of names really exists; otherwise the checks below would pass
        // without testing it.
        QCOMPARE(first->name(), outline);
        QCOMPARE(second->name(), outline);
        QVERIFY(m_fixture.addRectangle(QRectF(0, 0, 20, 20), QBrush(Qt::red), QPen(Qt::NoPen),
                                       QStringLiteral("Reef"), page));

        // The chart gets a name of its own, "Islands", which differs from those of its outlines.
        // The file keeps both, and the look-up at the end goes by the outline's name.
        QVERIFY(resource().collectMapChart(group, QStringLiteral("Islands"), kPackage));
        ZSubCategorize *sub = package()->mapChartCategorize()->querySubCategorize(QString());
        auto *item = dynamic_cast<ZMapChartItem *>(sub->itemList().last());
        QVERIFY(item);
        QCOMPARE(item->name(), QStringLiteral("Islands"));
        QFile file(item->file().toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject map = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(map.value(QStringLiteral("guid")).toString(), item->guid());
        QCOMPARE(map.value(QStringLiteral("name")).toString(), QStringLiteral("Islands"));
        const QJsonObject paths = map.value(QStringLiteral("paths")).toObject();
        // The outlines are stored by name, so two of the same name leave one entry. QJsonObject
        // gives its keys sorted, hence "Isle" before "Reef" whatever the order on the page.
        QCOMPARE(paths.keys(), (QStringList { outline, QStringLiteral("Reef") }));
        const QPainterPath kept = zss::painterPathFromBase64(paths.value(outline).toString());
        // 80 x 30 is the size of the second "Isle"; the first one measures 50 x 40, so the size
        // alone tells which was kept.
        QCOMPARE(kept.boundingRect().size(), QSizeF(80, 30));
        const QImage icon(item->icon().toLocalFile());
        QVERIFY(!icon.isNull());
        QVERIFY(icon.width() <= 256 && icon.height() <= 256);
        // The box of the outlines is (0, 0, 180, 90): between them the icon stays clear, and
        // the first "Isle" is not drawn.
        const auto at = [&icon](double x, double y) {
            return icon.pixelColor(int(x * icon.width() / 180), int(y * icon.height() / 90));
        };
        // The right and lower edges of the box come from the second "Isle": 100 + 80 = 180 and 60
        // + 30 = 90. Scaling by 256 / 180 gives 128 for the height.
        QCOMPARE(icon.size(), QSize(256, 128));
        ZPageViewFixture::saveScreenshot(icon, QStringLiteral("collect-map-chart-icon"));
        QCOMPARE(at(140, 20).alpha(), 0);
        // (40, 30) lies inside the first "Isle" but outside "Reef", which ends at 20. The pixel
        // must be clear, since the outline that was replaced may not be drawn.
        QCOMPARE(at(40, 30).alpha(), 0);
        // The outlines are drawn in blue although the symbols are red: the icon shows the shape
        // and not the symbol's own brush.
        QCOMPARE(at(140, 75), QColor(Qt::blue));
        QCOMPARE(at(10, 10), QColor(Qt::blue));

        bool found = false;
        // Other charts may have outlines of this name too, so any entry that points to this file
        // is enough.
        for (const QVariant &entry : resource().findMapResource(outline))
            found |= entry.toMap().value(QStringLiteral("url")).toUrl() == item->file();
        QVERIFY(found);
    }

    // A brush style of the canvas editor: its preview and a copy of its tip picture.
    void collectBrushStyle()
    {
        // No canvas editor is the current tool yet, so there is no brush whose style could be
        // collected.
        QVERIFY(!resource().collectBrushStyle(QString(), kPackage));
        auto *editor = new ZCanvasEditor(nullptr);
        // The page view may delete its tool when the fixture is reset. The guarded pointer is null
        // in that case, and deleting null does nothing; otherwise the editor is deleted by the
        // test.
        QPointer<ZCanvasEditor> guard(editor);
        explorer()->setCurrentTool(editor);
        if (explorer()->currentTool() != editor) {
            delete editor;
            QSKIP("the page view does not take the canvas editor as its tool");
        }
        const QString tip =
            Library::writePicture(m_files.path(), QStringLiteral("tip.png"), 20, 20, Qt::black);
        ZAbstractBrush *brush = editor->brush();
        QVERIFY(brush);
        // Each setting gets a value of its own, so the checks at the end show that size, flow and
        // colour were each read from the editor's brush.
        brush->setSource(QUrl::fromLocalFile(tip));
        brush->setBrushSize(24);
        brush->setFlow(70);
        editor->setColor(QColor(10, 20, 30));
        // The tool is in place now, so only the package can be the reason for this refusal.
        QVERIFY(!resource().collectBrushStyle(QString(), kUnknownPackage));
        QVERIFY(resource().collectBrushStyle(QStringLiteral("ignored"), kPackage));
        m_fixture.reset();
        delete guard.data();

        auto *item = qobject_cast<ZBrushStyleItem *>(
            package()->brushStyleCategorize()->querySubCategorize(QString())->itemList().first());
        QVERIFY(item);
        const QString folder = packageFolder(kPackage) + QStringLiteral("/brushStyle/");
        QCOMPARE(item->icon(), QUrl::fromLocalFile(folder + item->guid() + QStringLiteral(".png")));
        // The preview is a stroke picture of fixed size, 200 x 70, whatever the size of the brush.
        // It is already there when the collect returns, so no waiting is needed.
        QCOMPARE(QImage(item->icon().toLocalFile()).size(), QSize(200, 70));
        ZPageViewFixture::saveScreenshot(QImage(item->icon().toLocalFile()),
                                         QStringLiteral("collect-brush-style-preview"));
        // The tip is copied beside the preview with "_src" in its name. Both files carry the
        // item's guid, and the suffix keeps them from overwriting each other.
        QCOMPARE(item->source(),
                 QUrl::fromLocalFile(folder + item->guid() + QStringLiteral("_src.png")));
        QVERIFY(QFileInfo::exists(item->source().toLocalFile()));
        QCOMPARE(item->brushSize(), 24);
        QCOMPARE(item->flow(), 70);
        QCOMPARE(item->color(), QColor(10, 20, 30));
    }

    // Shape outlines, shape styles and brush tips.
    void collectShapesAndBrushShapes()
    {
        ZResourcePackage *pk = package();
        // A rectangle of the fixture would not do: it has no template, and the icon is grabbed
        // from a copy that is made from the saved form.
        ZStyleShape *shape = shapeOf(templateRectangle(QRectF(50, 50, 200, 150)));
        QVERIFY(shape);

        QVERIFY(resource().collectShape(shape, QStringLiteral("outline"), kPackage));
        auto *outline = qobject_cast<ZShapePathTemplate *>(
            pk->shapeCategorize()->querySubCategorize(QString())->itemList().first());
        QVERIFY(outline);
        QCOMPARE(outline->templateName(), QStringLiteral("outline"));
        QCOMPARE(outline->sourceSize(), QSizeF(200, 150));
        const QString outlineIcon = packageFolder(kPackage) + QStringLiteral("/Shape/") +
            outline->guid() + QStringLiteral(".png");
        // The outline's icon is grabbed from the scene and comes later. The style's icon further
        // down is painted within the call and can be read at once.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(outlineIcon), kGrabWait);
        QCOMPARE(outline->icon(), QUrl::fromLocalFile(outlineIcon));
        ZPageViewFixture::saveScreenshot(QImage(outlineIcon), QStringLiteral("collect-shape-icon"));

        QVERIFY(resource().collectShapeStyle(shape, QStringLiteral("style"), kPackage));
        auto *style = qobject_cast<ZShapeStyleTemplate *>(
            pk->shapeStyleCategorize()->querySubCategorize(QString())->itemList().first());
        QVERIFY(style);
        QCOMPARE(style->templateName(), QStringLiteral("style"));
        // A style keeps the brush but not the outline; the shape collected just before keeps the
        // outline and its size.
        QCOMPARE(style->brush(), shape->brush());
        QCOMPARE(QImage(style->icon().toLocalFile()).size(), QSize(256, 200));
        ZPageViewFixture::saveScreenshot(QImage(style->icon().toLocalFile()),
                                         QStringLiteral("collect-shape-style-icon"));

        // A tip picture is fitted into 200 x 200.
        const QString wide =
            Library::writePicture(m_files.path(), QStringLiteral("wide.png"), 400, 100, Qt::black);
        QVERIFY(resource().collectBrushShape(wide, kPackage));
        ZSubCategorize *tips = pk->brushShapeCategorize()->querySubCategorize(QString());
        auto *tip = qobject_cast<ZBrushShapeItem *>(tips->itemList().first());
        QVERIFY(tip);
        // The longer side decides: 400 becomes 200, a factor of 0.5, and 100 becomes 50. The
        // proportions are kept, so the tip is not stretched to a square.
        QCOMPARE(QImage(tip->source().toLocalFile()).size(), QSize(200, 50));
        // A shape on the page gives its symbol's picture as a tip.
        QVERIFY(resource().collectBrushShape(shape, QString(), kPackage));
        auto *grabbed = qobject_cast<ZBrushShapeItem *>(tips->itemList().first());
        QVERIFY(grabbed && grabbed != tip);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(grabbed->source().toLocalFile()), kGrabWait);
        QVERIFY(!resource().collectBrushShape(shape, QString(), kUnknownPackage));
    }

    // Wrong kinds of objects, unknown packages and folders or pictures that cannot be had:
    // false, and nothing is listed or written.
    void refusedCollects_data()
    {
        // The operation selects a branch in refusedCollects, and folder is the place below the
        // package where that operation would write. A new row needs both to fit, since a wrong
        // folder would hide a leftover.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("pkGuid");
        QTest::addColumn<QString>("folder");
        const QString pk = kPackage;
        const QString blocked = kBlockedPackage;
        const QString unknown = kUnknownPackage;
        QTest::newRow("symbol, unknown package") << "symbol" << unknown << "Symbol";
        QTest::newRow("symbol, folder is a file") << "symbol" << blocked << "Symbol";
        QTest::newRow("background, folder is a file") << "background" << blocked << "Background";
        QTest::newRow("effect group, folder is a file") << "effect" << blocked << "EffectGroup";
        QTest::newRow("document, folder is a file") << "document" << blocked << "Document";
        // Looks at the template folder although the stage folder is the blocked one: a document
        // whose stages cannot be stored must leave no template that refers to them.
        QTest::newRow("document, stage folder is a file")
            << "document" << QString(kStageBlockedPackage) << "Document/Template";
        QTest::newRow("document, unknown package") << "document" << unknown << "Document/Template";
        QTest::newRow("brush shape, no shape and no canvas")
            << "brushShapeNone" << pk << "brushShape";
        QTest::newRow("frame, unknown package") << "frame" << unknown << "PhotoFrame";
        QTest::newRow("frame, folder is a file") << "frame" << blocked << "PhotoFrame";
        QTest::newRow("frame, missing picture") << "frameMissing" << pk << "PhotoFrame";
        QTest::newRow("frame, missing mask") << "borderMaskMissing" << pk << "PhotoFrame";
        QTest::newRow("frame, no frame") << "frameNone" << pk << "PhotoFrame";
        QTest::newRow("mask frame, missing picture") << "maskMissing" << pk << "MaskFrame";
        QTest::newRow("shape, not a style shape") << "shapeWrongKind" << pk << "Shape";
        QTest::newRow("map chart, no page") << "mapWrongKind" << pk << "svgmap/custom";
        QTest::newRow("brush shape, missing picture") << "brushMissing" << pk << "brushShape";
    }

    void refusedCollects()
    {
        QFETCH(QString, operation);
        QFETCH(QString, pkGuid);
        QFETCH(QString, folder);
        const QString categoryFolder = packageFolder(pkGuid) + QLatin1Char('/') + folder;
        // Taken before the collect, because the ordinary package still holds what earlier tests
        // wrote. The check is that nothing changes, not that the folder is empty.
        const QStringList before = entriesOf(categoryFolder);
        ZResourcePackage *target = resource().findPackageByGuid(pkGuid);
        // Adds 1000 for every sub-category, so that a new but empty one is noticed as well: two
        // sub-categories with three items together give 2003. An unknown package gives 0, and
        // slots without a category are passed over.
        const auto itemCount = [target] {
            int count = 0;
            if (!target)
                return count;
            for (int slot = 0; slot < ZResourcePackage::SlotCount; ++slot) {
                if (ZCategorize *category =
                        target->heldCategory(ZResourcePackage::CategorySlot(slot))) {
                    for (ZSubCategorize *sub : category->subCategorizeList())
                        count += sub->count() + 1000;
                }
            }
            return count;
        };
        const int itemsBefore = itemCount();

        ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
        // Nothing is written under this name, so it is a well-formed path to a picture that does
        // not exist.
        const QString missing = m_files.path() + QStringLiteral("/missing.png");
        // Starts as true so that an operation name which fits no branch fails the test instead of
        // passing for a refusal.
        bool result = true;
        if (operation == "symbol") {
            result = resource().collectSymbol(red, QStringLiteral("x"), pkGuid, QString());
        } else if (operation == "background") {
            result = resource().collectBackground(m_fixture.stage()->background(),
                                                  QStringLiteral("x"), pkGuid);
        } else if (operation == "effect") {
            // A complete group on a real symbol, so the blocked folder is left as the only reason
            // for the refusal.
            auto *group = new ZSymbolEffectGroup(nullptr);
            group->appendEffect(qobject_cast<ZSymbolEffect *>(
                resource().createEffectByGuid(Library::effectGuid(), QVariant())));
            QVERIFY(red->setEffect(group, true));
            result = resource().collectEffectGroup(group, QStringLiteral("x"), pkGuid);
        } else if (operation == "document") {
            result = resource().collectDocumentAsTemplate(QStringLiteral("x"), pkGuid);
        } else if (operation == "frame") {
            ZSymbol *framed = framedSymbol(
                kImageFrame,
                { { QStringLiteral("image"), QUrl::fromLocalFile(picture("f.png")) } });
            result = resource().collectFrame(framed, QStringLiteral("x"), pkGuid);
        } else if (operation == "frameMissing") {
            ZSymbol *framed = framedSymbol(
                kImageFrame, { { QStringLiteral("image"), QUrl::fromLocalFile(missing) } });
            result = resource().collectFrame(framed, QStringLiteral("x"), pkGuid);
        } else if (operation == "borderMaskMissing") {
            ZSymbol *framed =
                framedSymbol(kBorderImageFrame,
                             { { QStringLiteral("frame"), QUrl::fromLocalFile(picture("g.png")) },
                               { QStringLiteral("maskFrame"), QUrl::fromLocalFile(missing) } });
            result = resource().collectFrame(framed, QStringLiteral("x"), pkGuid);
        } else if (operation == "frameNone") {
            result = resource().collectFrame(red, QStringLiteral("x"), pkGuid);
        } else if (operation == "maskMissing") {
            ZSymbol *framed = framedSymbol(
                kImageFrame, { { QStringLiteral("image"), QUrl::fromLocalFile(missing) } });
            result = resource().collectMaskFrame(framed, QStringLiteral("x"), pkGuid);
        } else if (operation == "shapeWrongKind") {
            result = resource().collectShape(m_fixture.stage(), QStringLiteral("x"), pkGuid);
        } else if (operation == "mapWrongKind") {
            // "Red" is a plain rectangle and not a group, so it has no page whose outlines could
            // form a chart.
            result = resource().collectMapChart(red, QStringLiteral("x"), pkGuid);
        } else if (operation == "brushShapeNone") {
            result = resource().collectBrushShape(nullptr, QStringLiteral("x"), pkGuid);
        } else if (operation == "brushMissing") {
            result = resource().collectBrushShape(missing, pkGuid);
        }
        QVERIFY(!result);
        // The result alone is not enough: a collect that fails half-way must also take back its
        // files and its list entries.
        QCOMPARE(entriesOf(categoryFolder), before);
        QCOMPARE(itemCount(), itemsBefore);
        QVERIFY(!resource().findPackageByGuid(kUnknownPackage));
    }

    // The shapes of one style count for one template of the "used" list; a sequence
    // of style changes, step by step.
    void usedShapeStyles_data()
    {
        // The steps add up: row n runs steps 1 to n. The counts are those of the templates the two
        // shapes have at the end, and firstKept tells whether the template they shared at the
        // start still exists.
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("countA");
        QTest::addColumn<int>("countB");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("firstKept");
        // Two red shapes share one template, so one style is listed and both shapes report the
        // count 2.
        QTest::newRow("two equal shapes") << 0 << 1 << 2 << 2 << true << true;
        // The first shape turns green while the second still uses the red template, so the first
        // gets a new one: two listed, with one shape each.
        QTest::newRow("one changed") << 1 << 2 << 1 << 1 << false << true;
        // The second shape is the only user of the first template, so that template is changed to
        // blue in place and no third one is made.
        QTest::newRow("other to a third style") << 2 << 2 << 1 << 1 << false << true;
        // The second shape turns green and joins the first shape's template. Nobody uses the
        // original one any more, so it is deleted: one listed, with the count 2.
        QTest::newRow("other to the first's style") << 3 << 1 << 2 << 2 << true << false;
    }

    void usedShapeStyles()
    {
        QFETCH(int, steps);
        QFETCH(int, listed);
        QFETCH(int, countA);
        QFETCH(int, countB);
        QFETCH(bool, shared);
        QFETCH(bool, firstKept);

        ZResource &library = resource();
        ZSubCategorize *used = library.usedShapeStyleCategorize();
        // The fixture opens a new document for every row, and closing the previous one emptied
        // this list. The absolute numbers in the data need that.
        QCOMPARE(used->count(), 0);
        ZStyleShape *a = shapeOf(m_fixture.addRectangle(QRectF(0, 0, 20, 20), QBrush(Qt::red)));
        ZStyleShape *b = shapeOf(m_fixture.addRectangle(QRectF(40, 0, 20, 20), QBrush(Qt::red)));
        QVERIFY(library.collectUsedShapeStyle(a));
        QVERIFY(library.collectUsedShapeStyle(b));
        // Guarded, because the last row expects this template to be deleted while the test still
        // holds it.
        QPointer<ZShapeStyleTemplate> first = library.usedShapeStyleOf(a);
        QVERIFY(first);
        if (steps >= 1) {
            a->setBrush(QBrush(Qt::green));
            QVERIFY(library.collectUsedShapeStyle(a));
        }
        if (steps >= 2) {
            b->setBrush(QBrush(Qt::blue));
            QVERIFY(library.collectUsedShapeStyle(b));
            // The same object with a new brush, not a new template of the same look: whatever
            // holds on to the template keeps a valid pointer.
            QCOMPARE(library.usedShapeStyleOf(b), first.data());
            QCOMPARE(first->brush(), QBrush(Qt::blue));
        }
        if (steps >= 3) {
            b->setBrush(QBrush(Qt::green));
            QVERIFY(library.collectUsedShapeStyle(b));
        }

        QCOMPARE(used->count(), listed);
        QCOMPARE(library.usedShapeStyleCount(library.usedShapeStyleOf(a)), countA);
        QCOMPARE(library.usedShapeStyleCount(library.usedShapeStyleOf(b)), countB);
        QCOMPARE(library.usedShapeStyleOf(a) == library.usedShapeStyleOf(b), shared);
        QCOMPARE(!first.isNull(), firstKept);
        // A shape must not be left with a template that has already gone from the list.
        for (ZStyleShape *shape : { a, b })
            QVERIFY(used->itemList().contains(library.usedShapeStyleOf(shape)));
        // An object that is not a style shape is refused.
        QVERIFY(!library.collectUsedShapeStyle(m_fixture.stage()));
    }

    // Finding a style compares only the listed templates of its key: as many full
    // comparisons among thousands of listed styles as among one.
    void usedStyleLookUpDoesNotGrow_data()
    {
        QTest::addColumn<int>("listed");
        QTest::newRow("1 style") << 1;
        QTest::newRow("100 styles") << 100;
        QTest::newRow("3000 styles") << 3000;
    }

    void usedStyleLookUpDoesNotGrow()
    {
        QFETCH(int, listed);
        ZResource &library = resource();
        const int before = library.usedShapeStyleCategorize()->count();
        // The shapes must live until the look-ups are done: once its last shape is deleted, a
        // template leaves the list.
        std::vector<std::unique_ptr<ZStyleShape>> shapes;
        for (int i = 0; i < listed; ++i) {
            auto shape = std::make_unique<ZStyleShape>(false);
            // Each i gives a colour of its own up to 65535, so no two shapes share a template:
            // 2999 gives (183, 11, 7). The line width only cycles through 1, 2 and 3.
            shape->setBrush(QBrush(QColor(i % 256, i / 256, 7)));
            shape->setLineWidth(1 + i % 3);
            QVERIFY(library.collectUsedShapeStyle(shape.get()));
            shapes.push_back(std::move(shape));
        }
        QCOMPARE(library.usedShapeStyleCategorize()->count(), before + listed);

        ZStyleShape probe(false);
        // The first, the middle and the last template: a search through the list would need more
        // comparisons the later the match stands.
        for (int i : { 0, listed / 2, listed - 1 }) {
            probe.setBrush(shapes.at(size_t(i))->brush());
            probe.setLineWidth(shapes.at(size_t(i))->lineWidth());
            // The counter runs on for the whole program, so only its growth over one look-up says
            // anything.
            const quint64 start = zresource_test::usedShapeStyleComparisons();
            QCOMPARE(library.findSameShapeStyle(&probe),
                     library.usedShapeStyleOf(shapes.at(size_t(i)).get()));
            QCOMPARE(zresource_test::usedShapeStyleComparisons() - start, quint64(1));
        }
        // No listed style has this colour: all of those made here have 7 as their blue part, this
        // one 250.
        probe.setBrush(QBrush(QColor(3, 250, 250)));
        const quint64 start = zresource_test::usedShapeStyleComparisons();
        QVERIFY(!library.findSameShapeStyle(&probe));
        // A key can match by coincidence, and then one full comparison is needed to rule the style
        // out. More than one would mean that the look-up walks through styles of other keys.
        QVERIFY(zresource_test::usedShapeStyleComparisons() - start <= 1);
    }

    // Styles count as one exactly when brush, pen, background and line arrows compare equal,
    // also where the look-up key cannot tell them apart (dash patterns, gradient stops) or
    // where equal colours differ in their numbers (HSL compares within a tolerance).
    void usedStylesMatchAsCompared_data()
    {
        // Shape A keeps its arrow at the default, so only B has a column for it, and 0 there means
        // equal arrows.
        QTest::addColumn<QBrush>("brushA");
        QTest::addColumn<QPen>("penA");
        QTest::addColumn<QBrush>("brushB");
        QTest::addColumn<QPen>("penB");
        QTest::addColumn<int>("arrowB");
        QTest::addColumn<bool>("same");

        const QPen pen(QBrush(Qt::black), 1.5);
        const QBrush red(QColor(200, 0, 0));
        QPen dashes = pen;
        // Both dashed pens have the same colour, width and pen style; they differ only in the
        // lengths of the pattern, which a key without them cannot see.
        dashes.setDashPattern({ 2, 2 });
        QPen longDashes = pen;
        longDashes.setDashPattern({ 4, 2 });
        QLinearGradient blueRamp(0, 0, 1, 0);
        blueRamp.setColorAt(0, Qt::red);
        blueRamp.setColorAt(1, Qt::blue);
        QLinearGradient greenRamp = blueRamp;
        // The same start, direction and first stop; only the colour of the last stop differs.
        greenRamp.setColorAt(1, Qt::green);
        const QBrush hsl(QColor::fromHslF(0.3, 0.5, 0.5));
        // 0.0003 of the saturation is about 20 steps of the 65535 that QColor stores. Qt still
        // calls the colours equal, so the library has to find them under one key although their
        // numbers differ.
        const QBrush nearHsl(QColor::fromHslF(0.3, 0.5003, 0.5));

        QTest::newRow("equal") << red << pen << red << pen << 0 << true;
        QTest::newRow("colours one step apart")
            << red << pen << QBrush(QColor(201, 0, 0)) << pen << 0 << false;
        QTest::newRow("pen widths")
            << red << pen << red << QPen(QBrush(Qt::black), 2.0) << 0 << false;
        QTest::newRow("dash patterns") << red << dashes << red << longDashes << 0 << false;
        QTest::newRow("equal dash patterns") << red << dashes << red << dashes << 0 << true;
        QTest::newRow("gradient stops")
            << QBrush(blueRamp) << pen << QBrush(greenRamp) << pen << 0 << false;
        QTest::newRow("equal gradients")
            << QBrush(blueRamp) << pen << QBrush(blueRamp) << pen << 0 << true;
        QTest::newRow("HSL colours within the tolerance")
            << hsl << pen << nearHsl << pen << 0 << true;
        QTest::newRow("line arrows") << red << pen << red << pen << 2 << false;
    }

    void usedStylesMatchAsCompared()
    {
        QFETCH(QBrush, brushA);
        QFETCH(QPen, penA);
        QFETCH(QBrush, brushB);
        QFETCH(QPen, penB);
        QFETCH(int, arrowB);
        QFETCH(bool, same);
        // Tests the row itself with Qt's own comparison first. If a Qt release compared these
        // values differently, the failure would show here and not look like an error of the
        // library.
        QCOMPARE(brushA == brushB && penA == penB && arrowB == 0, same);

        ZResource &library = resource();
        const int before = library.usedShapeStyleCategorize()->count();
        ZStyleShape a(false);
        ZStyleShape b(false);
        // The arrows belong to the geometry, so both shapes need one; otherwise B could not be
        // given an arrow.
        for (ZStyleShape *shape : { &a, &b })
            shape->setGeometry(new ZRectangle(), true);
        a.setBrush(brushA);
        a.setPen(penA);
        b.setBrush(brushB);
        b.setPen(penB);
        b.geometry()->setArrowEndType(arrowB);
        QVERIFY(library.collectUsedShapeStyle(&a));
        QVERIFY(library.collectUsedShapeStyle(&b));
        QCOMPARE(library.usedShapeStyleOf(&a) == library.usedShapeStyleOf(&b), same);
        // Checked as a difference because the list may already hold other styles: one new entry if
        // the two match, two if they do not.
        QCOMPARE(library.usedShapeStyleCategorize()->count(), before + (same ? 1 : 2));
    }

    // A used-style template deleted from outside takes its own shapes out of the counts; the
    // others keep theirs, the look-up no longer finds it, and its style is listed anew.
    void usedStyleTemplateDestroyed()
    {
        ZResource &library = resource();
        ZSubCategorize *used = library.usedShapeStyleCategorize();
        const int before = used->count();
        ZStyleShape a(false);
        ZStyleShape b(false);
        ZStyleShape c(false);
        a.setBrush(QBrush(Qt::red));
        b.setBrush(QBrush(Qt::red));
        c.setBrush(QBrush(Qt::blue));
        for (ZStyleShape *shape : { &a, &b, &c })
            QVERIFY(library.collectUsedShapeStyle(shape));
        // Two shapes share the red template and one has the blue, so the test can tell the shapes
        // that lose their template from the one that must keep it.
        QPointer<ZShapeStyleTemplate> red = library.usedShapeStyleOf(&a);
        QPointer<ZShapeStyleTemplate> blue = library.usedShapeStyleOf(&c);
        QCOMPARE(library.usedShapeStyleCount(red), 2);

        // Deletes the template behind the library's back. The library has to notice it by itself
        // and forget the pointer, or the look-ups below would return a destroyed object.
        delete red.data();
        QVERIFY(!library.usedShapeStyleOf(&a));
        QVERIFY(!library.usedShapeStyleOf(&b));
        QCOMPARE(library.usedShapeStyleOf(&c), blue.data());
        QCOMPARE(library.usedShapeStyleCount(blue), 1);
        QCOMPARE(used->count(), before + 1);
        // The probe is not collected. It only asks whether red can still be found, and therefore
        // changes no count.
        ZStyleShape probe(false);
        probe.setBrush(QBrush(Qt::red));
        QVERIFY(!library.findSameShapeStyle(&probe));

        QVERIFY(library.collectUsedShapeStyle(&a));
        QVERIFY(library.collectUsedShapeStyle(&b));
        QPointer<ZShapeStyleTemplate> again = library.usedShapeStyleOf(&a);
        // The new template is compared with the blue one and not with the old red one: that
        // guarded pointer is null by now, and a new object may even get the old one's address.
        QVERIFY(again && again != blue);
        QCOMPARE(library.usedShapeStyleOf(&b), again.data());
        QCOMPARE(library.usedShapeStyleCount(again), 2);
        QCOMPARE(library.findSameShapeStyle(&probe), again.data());
        QCOMPARE(used->count(), before + 2);
    }

    // A deleted shape leaves the counts; a document close empties them, and shapes of the
    // next document start afresh.
    void usedShapeStylesFollowShapesAndDocuments()
    {
        ZResource &library = resource();
        ZSymbol *one = m_fixture.addRectangle(QRectF(0, 0, 20, 20), QBrush(Qt::red));
        ZSymbol *two = m_fixture.addRectangle(QRectF(40, 0, 20, 20), QBrush(Qt::red));
        QVERIFY(library.collectUsedShapeStyle(shapeOf(one)));
        QVERIFY(library.collectUsedShapeStyle(shapeOf(two)));
        QPointer<ZShapeStyleTemplate> style = library.usedShapeStyleOf(shapeOf(one));
        QCOMPARE(library.usedShapeStyleCount(style), 2);
        // Deleting the symbol takes its shape along, and the library has to count it out without
        // being told: from 2 to 1, with the template still listed.
        delete two;
        QCOMPARE(library.usedShapeStyleCount(style), 1);
        QCOMPARE(library.usedShapeStyleCategorize()->count(), 1);
        delete one;
        // With its last shape gone the template is deleted too, so the list does not fill up with
        // styles that nobody uses.
        QVERIFY(style.isNull());
        QCOMPARE(library.usedShapeStyleCategorize()->count(), 0);

        ZSymbol *kept = m_fixture.addRectangle(QRectF(0, 0, 20, 20), QBrush(Qt::red));
        QVERIFY(library.collectUsedShapeStyle(shapeOf(kept)));
        // Set again to the template of the second round, because the first one is already gone and
        // the pointer is null.
        style = library.usedShapeStyleOf(shapeOf(kept));
        // A document close deletes the "used" templates and forgets the counts.
        m_fixture.tearDownPage();
        QVERIFY(style.isNull());
        // cleanup closes a page after each test, so the one closed here has to be replaced before
        // the test ends.
        QVERIFY(m_fixture.setUpPage());
        QCOMPARE(library.usedShapeStyleCategorize()->count(), 0);
        ZSymbol *fresh = m_fixture.addRectangle(QRectF(0, 0, 20, 20), QBrush(Qt::red));
        ZStyleShape *shape = shapeOf(fresh);
        // A new shape can get the address of a deleted one. An entry left over from the closed
        // document would then give it a foreign template, so the answer must be null until it is
        // collected.
        QVERIFY(!library.usedShapeStyleOf(shape));
        QVERIFY(library.collectUsedShapeStyle(shape));
        shape->setBrush(QBrush(Qt::yellow));
        QVERIFY(library.collectUsedShapeStyle(shape));
        // The shape was the only user of its template, so the change to yellow alters that
        // template in place: still one entry and the count 1.
        QCOMPARE(library.usedShapeStyleCategorize()->count(), 1);
        QCOMPARE(library.usedShapeStyleCount(library.usedShapeStyleOf(shape)), 1);
        QCOMPARE(library.usedShapeStyleOf(shape)->brush(), QBrush(Qt::yellow));
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
ZEKRA_TEST_MAIN(tst_ZResourceCollect)
#include "tst_zresourcecollect.moc"
