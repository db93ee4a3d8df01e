// Photo frames, mask frames, brush styles, brush tips and map charts as entries of their
// category index: their keys, their previews, and the confinement of the files they name to
// the category folder.
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "resource/Categorize/ZBrushShapeItem.h"
#include "resource/Categorize/ZBrushStyleItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZMapChartItem.h"
#include "resource/Categorize/ZMaskFrameItem.h"
#include "resource/Categorize/ZPhotoFrameItem.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZCategorizeIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

using Library = ZTestTemplateLibrary;

// Makes the path absolute before turning it into a URL, so it can be compared with the URLs the
// items hold. The file need not exist.
QUrl fileIn(const QDir &dir, const QString &name)
{
    return QUrl::fromLocalFile(dir.absoluteFilePath(name));
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as empty. Comparing with bytes taken earlier from a real
    // picture therefore also notices that the picture was deleted.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An item of kind with every field away from its default; its files lie in dir.
ZAbstractCategorizeItem *makeFilledItem(const QString &kind, const QDir &dir)
{
    // The item has no parent, so the caller owns it. The numbers within a kind differ from one
    // another, so a field read from the wrong key changes the second writing in entryRoundTrip.
    // The fractions, such as 0.125 and -0.5, are exact in binary and survive the trip through JSON
    // without rounding.
    if (kind == QLatin1String("photo frame")) {
        auto *item = new ZPhotoFrameItem;
        item->setName(QStringLiteral("Gold"));
        item->setGuid(QStringLiteral("PF-1"));
        item->setImage(fileIn(dir, QStringLiteral("gold.png")));
        item->setMask(fileIn(dir, QStringLiteral("gold_edge.png")));
        // False because a new photo frame is visible. The mask frame below is set to true instead,
        // as its entry default is false.
        item->setVisible(false);
        item->setLeft(1);
        item->setRight(2);
        item->setTop(3);
        item->setBottom(4);
        item->setTileMode(12);
        item->setHue(0.25);
        item->setSaturation(-0.5);
        item->setLightness(0.125);
        item->setOpacity(0.75);
        item->setScale(1.5);
        item->setColour(true);
        item->setSourceOrderUp(true);
        item->setMargins(6.5);
        return item;
    }
    if (kind == QLatin1String("mask frame")) {
        auto *item = new ZMaskFrameItem;
        item->setName(QStringLiteral("Oval"));
        item->setGuid(QStringLiteral("MF-1"));
        // For a mask frame this sets the picture that is stored under the key "image"; the entry
        // has no "icon" key.
        item->setIcon(fileIn(dir, QStringLiteral("oval.png")));
        item->setVisible(true);
        return item;
    }
    if (kind == QLatin1String("brush style")) {
        auto *item = new ZBrushStyleItem;
        item->setGuid(QStringLiteral("BS-1"));
        item->setIcon(fileIn(dir, QStringLiteral("stroke.png")));
        item->setSource(fileIn(dir, QStringLiteral("tip.png")));
        item->setSpan(2.5);
        item->setColor(QColor(10, 20, 30, 40));
        item->setBrushSize(11);
        item->setFlow(12);
        item->setAngle(13);
        item->setSizeOffset(14);
        item->setFlowOffset(15);
        item->setAngleOffset(16);
        item->setPosOffset(17);
        item->setHueOffset(18);
        item->setSatOffset(19);
        item->setValueOffset(20);
        item->setMode(21);
        item->setDeepen(true);
        return item;
    }
    if (kind == QLatin1String("brush shape")) {
        auto *item = new ZBrushShapeItem;
        item->setGuid(QStringLiteral("BT-1"));
        item->setSource(fileIn(dir, QStringLiteral("tip.png")));
        return item;
    }
    // Reached by "map chart" and by any unknown word, so a new kind needs its own branch above,
    // and likewise in makeEmptyItem and fileUrlsOf.
    auto *item = new ZMapChartItem;
    item->setName(QStringLiteral("Islands"));
    item->setGuid(QStringLiteral("MC-1"));
    item->setIcon(fileIn(dir, QStringLiteral("islands.png")));
    item->setFile(fileIn(dir, QStringLiteral("islands.zmap")));
    return item;
}

ZAbstractCategorizeItem *makeEmptyItem(const QString &kind)
{
    if (kind == QLatin1String("photo frame"))
        return new ZPhotoFrameItem;
    if (kind == QLatin1String("mask frame"))
        return new ZMaskFrameItem;
    if (kind == QLatin1String("brush style"))
        return new ZBrushStyleItem;
    if (kind == QLatin1String("brush shape"))
        return new ZBrushShapeItem;
    return new ZMapChartItem;
}

// The index kind and the file keys of each item kind.
struct KindInfo
{
    // The name that makeFilledItem, makeEmptyItem and the test rows use; hostileNames looks an
    // entry up by it.
    QString kind;
    // Passed to initCategorizeByDir, while word goes into the index file that is read there. The
    // two have to name the same kind, or the entries would be read as something else.
    ZCategorize::CategorizeType type;
    QString word;
    // The entry keys that hold a file name. hostileNames puts its bad name under each of them, so
    // a key left out here goes untested.
    QStringList fileKeys;
};

const QList<KindInfo> &kinds()
{
    // Built on the first call and then shared. Returning a reference matters to hostileNames,
    // which takes the begin and the end of its search from two separate calls.
    static const QList<KindInfo> list {
        { QStringLiteral("photo frame"),
          ZCategorize::CT_PhotoFrame,
          QStringLiteral("PhotoFrame"),
          { QStringLiteral("image"), QStringLiteral("mask") } },
        { QStringLiteral("mask frame"),
          ZCategorize::CT_MaskFrame,
          QStringLiteral("MaskFrame"),
          { QStringLiteral("image") } },
        { QStringLiteral("brush style"),
          ZCategorize::CT_BrushStyleItem,
          QStringLiteral("BrushStyleItem"),
          { QStringLiteral("icon"), QStringLiteral("source") } },
        { QStringLiteral("brush shape"),
          ZCategorize::CT_BrushShapeItem,
          QStringLiteral("BrushShapeItem"),
          { QStringLiteral("source") } },
        { QStringLiteral("map chart"),
          ZCategorize::CT_MapChartItem,
          QStringLiteral("MapChartItem"),
          { QStringLiteral("icon"), QStringLiteral("file") } },
    };
    return list;
}

// The order counts: entryRoundTrip compares only the first URL, so a stored file comes first.
// Asking a photo frame for its icon is not a plain read, as it may write a preview file.
QList<QUrl> fileUrlsOf(ZAbstractCategorizeItem *item)
{
    if (auto *frame = qobject_cast<ZPhotoFrameItem *>(item))
        return { frame->image(), frame->mask(), frame->icon() };
    if (auto *mask = qobject_cast<ZMaskFrameItem *>(item))
        return { mask->image(), mask->icon() };
    if (auto *style = qobject_cast<ZBrushStyleItem *>(item))
        return { style->icon(), style->source() };
    if (auto *tip = qobject_cast<ZBrushShapeItem *>(item))
        return { tip->source() };
    // Unchecked, unlike the casts above: whatever is left at this point is taken to be a map
    // chart.
    auto *chart = static_cast<ZMapChartItem *>(item);
    return { chart->icon(), chart->file() };
}

} // namespace

// Tests five kinds of category entries with the same helpers: makeFilledItem and makeEmptyItem
// build them, fileUrlsOf reads the files they name, and kinds() ties each to its index word. Some
// tests serialize a single item, others list items in a ZSubCategorize to see what removal
// deletes. The class has no fields, and tests that touch files work in a temporary folder of their
// own.
class TestFrameBrushItems : public QObject
{
    Q_OBJECT

private slots:
    void entryRoundTrip_data();
    void entryRoundTrip();
    void entryDefaults();
    void photoFrameMaskByImageName_data();
    void photoFrameMaskByImageName();
    void photoFramePreview();
    void photoFrameMove();
    void maskFramePreview_data();
    void maskFramePreview();
    void frameChangeIsItemChange();
    void maskFileNames_data();
    void maskFileNames();
    void removeFiles_data();
    void removeFiles();
    void hostileNames_data();
    void hostileNames();
};

void TestFrameBrushItems::entryRoundTrip_data()
{
    QTest::addColumn<QString>("kind");
    // Must name every key the entry writes, since the test compares the full set. The order is
    // free because both sides are sorted.
    QTest::addColumn<QStringList>("keys");
    // Only a sample of the values, mainly those whose stored form differs from what the setter was
    // given, such as a bare file name for a URL.
    QTest::addColumn<QJsonObject>("values");

    // Some keys do not follow the setters: setTileMode is stored as "tile" and setSourceOrderUp as
    // "sourceOnTop".
    QTest::newRow("photo frame") << "photo frame"
                                 << QStringList { "name",        "guid",    "image", "mask",
                                                  "visible",     "left",    "right", "top",
                                                  "bottom",      "tile",    "hue",   "saturation",
                                                  "lightness",   "opacity", "scale", "colour",
                                                  "sourceOnTop", "margins" }
                                 << QJsonObject { { "image", "gold.png" },
                                                  { "mask", "gold_edge.png" },
                                                  { "tile", 12 },
                                                  { "sourceOnTop", true },
                                                  { "visible", false } };
    QTest::newRow("mask frame") << "mask frame"
                                << QStringList { "name", "guid", "image", "visible" }
                                << QJsonObject { { "image", "oval.png" }, { "name", "Oval" } };
    // The colour is stored as text with the alpha last: QColor(10, 20, 30, 40) becomes
    // "color(10,20,30,40)".
    QTest::newRow("brush style") << "brush style"
                                 << QStringList { "guid",       "icon",        "source",
                                                  "span",       "color",       "brushSize",
                                                  "flow",       "angle",       "sizeOffset",
                                                  "flowOffset", "angleOffset", "posOffset",
                                                  "hueOffset",  "satOffset",   "valueOffset",
                                                  "mode",       "deepen" }
                                 << QJsonObject { { "color", "color(10,20,30,40)" },
                                                  { "valueOffset", 20 },
                                                  { "icon", "stroke.png" },
                                                  { "source", "tip.png" },
                                                  { "span", 2.5 } };
    QTest::newRow("brush shape") << "brush shape" << QStringList { "guid", "source" }
                                 << QJsonObject { { "source", "tip.png" } };
    QTest::newRow("map chart") << "map chart" << QStringList { "name", "guid", "icon", "file" }
                               << QJsonObject { { "icon", "islands.png" },
                                                { "file", "islands.zmap" } };
}

// Written, read into a fresh item and written again, every entry comes out the same, with
// exactly its keys and bare file names.
void TestFrameBrushItems::entryRoundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, keys);
    QFETCH(QJsonObject, values);

    QTemporaryDir folder;
    const QDir dir(folder.path());
    std::unique_ptr<ZAbstractCategorizeItem> item(makeFilledItem(kind, dir));
    QJsonObject written;
    // The flag gives the direction: false writes the item into the object, true reads the object
    // into the item. The folder is what turns URLs into bare names and back.
    QVERIFY(item->serialize(written, false, dir));

    QStringList writtenKeys = written.keys();
    writtenKeys.sort();
    keys.sort();
    QCOMPARE(writtenKeys, keys);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        QCOMPARE(written.value(it.key()), it.value());

    std::unique_ptr<ZAbstractCategorizeItem> fresh(makeEmptyItem(kind));
    QSignalSpy changed(fresh.get(), &ZAbstractCategorizeItem::itemChanged);
    // Reading takes a changeable object, so it gets a copy; written stays as it was for the last
    // comparison.
    QJsonObject entry = written;
    QVERIFY(fresh->serialize(entry, true, dir));
    QVERIFY(changed.count() >= 1);
    QCOMPARE(fresh->guid(), item->guid());
    // Checks the URL itself, since the JSON comparison below sees only bare names and would miss a
    // file placed in the wrong folder.
    QCOMPARE(fileUrlsOf(fresh.get()).first(), fileUrlsOf(item.get()).first());

    QJsonObject again;
    QVERIFY(fresh->serialize(again, false, dir));
    // This comparison covers the fields not checked one by one: a value lost or changed in reading
    // shows up in the second writing.
    QCOMPARE(again, written);
}

// Absent keys take the defaults of the entry, which are not all the constructor's.
void TestFrameBrushItems::entryDefaults()
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QJsonObject empty;

    ZPhotoFrameItem frame;
    // Read before the entry is loaded, to record the constructor's values: scale 1 and visible.
    // Loading an empty entry turns them into 0 and false, so absent keys do not leave a field as
    // it was.
    QCOMPARE(frame.scale(), 1.0);
    QVERIFY(frame.visible());
    frame.serialize(empty, true, dir);
    QCOMPARE(frame.scale(), 0.0);
    QVERIFY(!frame.visible());
    QVERIFY(frame.image().isEmpty());
    QVERIFY(frame.mask().isEmpty());
    QVERIFY(frame.name().isEmpty());

    ZMaskFrameItem mask;
    mask.serialize(empty, true, dir);
    QVERIFY(!mask.visible());

    ZBrushStyleItem style;
    // The key written by a brush style is "valueOffset". The 9 under "valOffset" is ignored and
    // the offset is 0, while the unreadable colour text gives an invalid colour.
    QJsonObject old { { "valOffset", 9 }, { "color", "not a colour" } };
    style.serialize(old, true, dir);
    QCOMPARE(style.valueOffset(), 0);
    QVERIFY(!style.color().isValid());
    QVERIFY(!style.visible());
    QVERIFY(style.name().isEmpty());
}

void TestFrameBrushItems::photoFrameMaskByImageName_data()
{
    QTest::addColumn<bool>("maskFileExists");
    QTest::newRow("mask beside the image") << true;
    QTest::newRow("no mask file") << false;
}

// An empty "mask" finds "<image>_mask.<suffix>" in the folder when that file exists.
void TestFrameBrushItems::photoFrameMaskByImageName()
{
    QFETCH(bool, maskFileExists);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    // writePicture returns the path it wrote, or an empty string on failure, so a picture that
    // could not be made stops the test here.
    QVERIFY(!Library::writePicture(dir.path(), QStringLiteral("frame.png"), 8, 8).isEmpty());
    if (maskFileExists)
        QVERIFY(
            !Library::writePicture(dir.path(), QStringLiteral("frame_mask.png"), 8, 8).isEmpty());

    ZPhotoFrameItem frame;
    // The mask key is present but empty, which is what starts the search for "frame_mask.png".
    // Without that file the mask stays an empty URL, and no name is made up for it.
    QJsonObject entry { { "image", "frame.png" }, { "mask", "" } };
    frame.serialize(entry, true, dir);
    QCOMPARE(frame.image(), fileIn(dir, QStringLiteral("frame.png")));
    QCOMPARE(frame.mask(), maskFileExists ? fileIn(dir, QStringLiteral("frame_mask.png")) : QUrl());
}

// The first icon makes the 128 x 128 preview in the cache, not beside the image; the second
// finds it and writes nothing; removing the item removes it.
void TestFrameBrushItems::photoFramePreview()
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QVERIFY(!Library::writePicture(dir.path(), QStringLiteral("frame.png"), 256, 256).isEmpty());
    ZPhotoFrameItem frame;
    frame.setImage(fileIn(dir, QStringLiteral("frame.png")));

    // This getter has a side effect: it creates the preview file. The path is worked out
    // separately below so that the returned URL can be checked against it.
    const QUrl icon = frame.icon();
    const QString preview =
        zekraPreviewPath(dir.absoluteFilePath(QStringLiteral("frame.png")), false);
    QVERIFY(preview.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    QCOMPARE(icon, QUrl::fromLocalFile(preview));
    // The image is still the only entry in its folder, so no preview file or folder was put beside
    // it.
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({ "frame.png" }));
    const QImage made(preview);
    QCOMPARE(made.size(), QSize(128, 128));
    // No colour was passed to writePicture, so this red is its default. Finding it in the preview
    // shows that a photo frame keeps its colours, unlike a mask frame.
    QCOMPARE(made.pixelColor(5, 5).rgb(), QColor(200, 40, 40).rgb());

    // The preview is overwritten with text that is no picture. If the next call to icon() made it
    // again, these bytes would be gone.
    QFile marker(preview);
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("kept");
    marker.close();
    QCOMPARE(frame.icon(), QUrl::fromLocalFile(preview));
    QCOMPARE(readAll(preview), QByteArray("kept"));

    // An image that is not a local file is its own icon and has nothing to delete.
    frame.setImage(QUrl(QStringLiteral("qrc:/images/frame.png")));
    QCOMPARE(frame.icon(), QUrl(QStringLiteral("qrc:/images/frame.png")));
    // The false return tells the caller that nothing was deleted.
    QVERIFY(!frame.removeFiles());

    // A listed item that is removed takes its preview with its image.
    ZCategorize category(nullptr);
    // The category needs its folder before the item is removed, because files are deleted only
    // inside that folder.
    category.setDir(dir);
    auto *sub = new ZSubCategorize(&category);
    // A second item for the same image, so it shares the preview path with the one above; the file
    // it must delete is the overwritten one. After removeItem the pointer is not used again.
    auto *listed = new ZPhotoFrameItem;
    listed->setImage(fileIn(dir, QStringLiteral("frame.png")));
    QVERIFY(sub->appendItem(listed));
    sub->removeItem(listed);
    QVERIFY(!QFileInfo::exists(dir.absoluteFilePath(QStringLiteral("frame.png"))));
    QVERIFY(!QFileInfo::exists(preview));
}

// Moving re-roots image and mask and makes the preview of the moved image.
void TestFrameBrushItems::photoFrameMove()
{
    QTemporaryDir folder;
    const QDir from(folder.filePath(QStringLiteral("from")));
    const QDir to(folder.filePath(QStringLiteral("to")));
    // Only the target folder gets a picture and the source folder is never made. moveUrls is thus
    // tested on the URLs alone, as if the files had already been moved.
    QVERIFY(!Library::writePicture(to.path(), QStringLiteral("frame.png"), 64, 32).isEmpty());
    ZPhotoFrameItem frame;
    frame.setImage(fileIn(from, QStringLiteral("frame.png")));
    frame.setMask(fileIn(from, QStringLiteral("frame_mask.png")));
    frame.moveUrls(from, to);
    QCOMPARE(frame.image(), fileIn(to, QStringLiteral("frame.png")));
    // The mask is re-rooted even though no such file exists in the target folder.
    QCOMPARE(frame.mask(), fileIn(to, QStringLiteral("frame_mask.png")));
    // A small picture is enlarged: the longer side goes from 64 to 128 and the ratio is kept, so
    // 64 x 32 becomes 128 x 64.
    QCOMPARE(QImage(zekraPreviewPath(to.filePath(QStringLiteral("frame.png")), false)).size(),
             QSize(128, 64));
    // The source folder must not have come into being through a preview written on the way.
    QVERIFY(!QFileInfo::exists(from.path()));
}

void TestFrameBrushItems::maskFramePreview_data()
{
    QTest::addColumn<bool>("local");
    QTest::newRow("local image") << true;
    QTest::newRow("qrc image") << false;
}

// A local image gets an 80 x 80 grey preview when it is set; a "qrc:" image gets none and is
// its own icon.
void TestFrameBrushItems::maskFramePreview()
{
    QFETCH(bool, local);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    // Twice as wide as high, to show that the ratio is kept, and pure red, so that the grey value
    // can be worked out exactly.
    QVERIFY(
        !Library::writePicture(dir.path(), QStringLiteral("oval.png"), 160, 80, QColor(255, 0, 0))
             .isEmpty());
    const QUrl image = local ? fileIn(dir, QStringLiteral("oval.png"))
                             : QUrl(QStringLiteral("qrc:/images/oval.png"));
    ZMaskFrameItem mask;
    // For a local image this call already writes the preview; icon() below only has to return its
    // URL.
    mask.setIcon(image);

    const QString preview =
        zekraPreviewPath(dir.absoluteFilePath(QStringLiteral("oval.png")), false);
    // Holds for both rows: neither image puts anything beside the picture.
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({ "oval.png" }));
    if (!local) {
        QCOMPARE(mask.icon(), image);
        return;
    }
    QCOMPARE(mask.icon(), QUrl::fromLocalFile(preview));
    const QImage made(preview);
    // The 160 x 80 picture is fitted into 80 x 80: the width is halved to 80, and the height
    // follows to 40.
    QCOMPARE(made.size(), QSize(80, 40));
    QVERIFY(made.allGray());
    // qGray weighs red, green and blue by 11, 16 and 5 and divides by 32. Pure red gives 11 * 255
    // = 2805, and divided by 32 that is 87 in whole numbers.
    QCOMPARE(qGray(made.pixel(3, 3)), (11 * 255) / 32);
}

// Each frame setting announces a frame change, which is also an item change; real settings
// that are not finite are refused.
void TestFrameBrushItems::frameChangeIsItemChange()
{
    ZPhotoFrameItem frame;
    QSignalSpy frameSpy(&frame, &ZPhotoFrameItem::frameChanged);
    QSignalSpy itemSpy(&frame, &ZAbstractCategorizeItem::itemChanged);
    // One setter call raises both counts by exactly one, so the item change is not announced a
    // second time.
    frame.setLeft(4);
    QCOMPARE(frameSpy.count(), 1);
    QCOMPARE(itemSpy.count(), 1);
    // Both refused values leave the field at its former value and send no signal, so the frame
    // count stays at 1.
    frame.setHue(qInf());
    frame.setScale(qQNaN());
    QCOMPARE(frameSpy.count(), 1);
    QCOMPARE(frame.scale(), 1.0);
    QCOMPARE(frame.hue(), 0.0);
    // The image is not a frame setting: the item count goes to 2 while the frame count remains 1.
    frame.setImage(QUrl());
    QCOMPARE(frameSpy.count(), 1);
    QCOMPARE(itemSpy.count(), 2);
}

void TestFrameBrushItems::maskFileNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("png") << "/a/frame.png"
                         << "/a/frame_mask.png";
    // Only the last dot starts the suffix, so "frame.v2" stays together and "_mask" goes before
    // ".png".
    QTest::newRow("two dots") << "/a/frame.v2.png"
                              << "/a/frame.v2_mask.png";
    // The last dot stands before the last slash and so belongs to the folder. Splitting there
    // would damage the path; the name has no suffix and "_mask" goes at its end.
    QTest::newRow("dot in a folder only") << "/a.b/frame"
                                          << "/a.b/frame_mask";
}

void TestFrameBrushItems::maskFileNames()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(maskFileName(path), expected);
}

void TestFrameBrushItems::removeFiles_data()
{
    QTest::addColumn<bool>("mapOutside");
    QTest::newRow("both files in the category") << false;
    QTest::newRow("map file outside the category") << true;
}

// A listed map chart deletes its picture and its map file, but only inside its category.
void TestFrameBrushItems::removeFiles()
{
    QFETCH(bool, mapOutside);
    QTemporaryDir folder;
    const QDir root(folder.path());
    const QDir dir(root.absoluteFilePath(QStringLiteral("Charts")));
    QVERIFY(root.mkpath(QStringLiteral("Charts")));
    const QString icon = Library::writePicture(dir.path(), QStringLiteral("map.png"), 4, 4);
    // In the second row the map file lies in the parent of the category folder, one level too high
    // to be deleted.
    const QString map = (mapOutside ? root : dir).absoluteFilePath(QStringLiteral("map.zmap"));
    QFile file(map);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("map");
    file.close();

    ZCategorize category(nullptr);
    // Sets the limit for deletion. The chart is given full URLs by its setters and not through an
    // index, so it can name the outside file, and the check has to happen at removal.
    category.setDir(dir);
    auto *sub = new ZSubCategorize(&category);
    auto *chart = new ZMapChartItem;
    chart->setIcon(QUrl::fromLocalFile(icon));
    chart->setFile(QUrl::fromLocalFile(map));
    QVERIFY(sub->appendItem(chart));
    sub->removeItem(chart);
    QVERIFY(!QFileInfo::exists(icon));
    // The expected value is the row's flag itself: an outside map file must still exist, an inside
    // one must be gone. The picture is inside in both rows and is deleted either way.
    QCOMPARE(QFileInfo::exists(map), mapOutside);
}

void TestFrameBrushItems::hostileNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("hostile");
    // Each kind is paired with each way out, which makes 5 x 3 = 15 rows with names such as "photo
    // frame parent".
    for (const KindInfo &info : kinds()) {
        for (const char *hostile : { "parent", "absolute", "link" }) {
            const QString name = info.kind + QLatin1Char(' ') + QLatin1String(hostile);
            QTest::newRow(qPrintable(name)) << info.kind << QString::fromLatin1(hostile);
        }
    }
}

// Entries naming a file outside the category folder (climbing out, absolute, or through a
// link) read as naming no file: loading, previews, removeItem and clearItems leave the victim
// unread and undeleted.
void TestFrameBrushItems::hostileNames()
{
    QFETCH(QString, kind);
    QFETCH(QString, hostile);
    // The result is used without a check for "not found". That holds because the rows take their
    // kind from the same list.
    const KindInfo info = *std::find_if(kinds().cbegin(), kinds().cend(),
                                        [&](const KindInfo &k) { return k.kind == kind; });

    QTemporaryDir folder;
    const QDir root(folder.path());
    // A sibling of the library folder, so the victim lies outside the category and outside the
    // library as well.
    const QString outside = root.absoluteFilePath(QStringLiteral("outside"));
    const QString victim = Library::writePicture(outside, QStringLiteral("victim.png"), 64, 64);
    QVERIFY(!victim.isEmpty());
    // Kept from before anything is loaded, as the reference for the check at the end.
    const QByteArray victimBytes = readAll(victim);
    const QString categoryFolder = root.absoluteFilePath(QStringLiteral("library/Category"));
    QVERIFY(QDir().mkpath(categoryFolder));

    QString name;
    if (hostile == QLatin1String("parent")) {
        // From "library/Category" the two steps up lead to the temporary folder, and the rest
        // leads down to the victim. The path does reach a real file, so an empty URL cannot be put
        // down to a missing one.
        name = QStringLiteral("../../outside/victim.png");
    } else if (hostile == QLatin1String("absolute")) {
        name = victim;
    } else {
        // The name itself is harmless, a bare file name in the category folder. Only resolving the
        // link shows that it leads outside.
        name = QStringLiteral("victim.png");
        QVERIFY(QFile::link(victim, categoryFolder + QStringLiteral("/victim.png")));
    }
    QJsonObject entry { { "guid", "HOSTILE" } };
    for (const QString &key : info.fileKeys)
        entry.insert(key, name);
    // The same entry is listed twice, so that one can go through removeItem and the other through
    // clearItems.
    QVERIFY(Library::writeInlineCategory(categoryFolder, info.word, QStringLiteral("Main"),
                                         QJsonArray { entry, entry }));

    ZCategorize category(nullptr);
    QVERIFY(initCategorizeByDir(QDir(categoryFolder), category, info.type,
                                root.absoluteFilePath(QStringLiteral("library"))));
    ZSubCategorize *sub = category.querySubCategorize(QStringLiteral("Main"));
    QVERIFY(sub);
    // Both entries are kept: a bad file name empties the URL but does not drop the entry, and the
    // repeated guid does not merge the two.
    QCOMPARE(sub->count(), 2);
    // For frames this also calls icon(), so making a preview is tried here as well, before the
    // files are checked below.
    for (ZAbstractCategorizeItem *item : sub->itemList()) {
        for (const QUrl &url : fileUrlsOf(item))
            QVERIFY2(url.isEmpty(), qPrintable(url.toString()));
    }
    // One goes alone, the other with the whole list.
    sub->removeItem(sub->itemList().first());
    sub->clearItems();
    QCOMPARE(sub->count(), 0);
    // The same bytes as before prove that the victim was neither deleted nor overwritten.
    QCOMPARE(readAll(victim), victimBytes);
    // Looks for traces of a preview in two places: beside the victim, and in the category under
    // the name of the link.
    QVERIFY(!QFileInfo::exists(outside + QStringLiteral("/preview")));
    QVERIFY(!QFileInfo::exists(categoryFolder + QStringLiteral("/preview/victim.png")));
}

ZEKRA_TEST_MAIN(TestFrameBrushItems)

#include "tst_zframebrushitems.moc"
