// Shape styles and shape outlines as entries of a category index: entries written and read back
// into fresh items, the stamp image copied beside the index (or kept by its absolute path in
// the clipboard form), shapes built from stored outlines, and file names of an entry that try
// to reach files outside the category folder.
#include "ZTestFiles.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/geometry/ZLineArrow.h"
#include "document/storage/ZValueString.h"
#include "resource/Categorize/ZShapePathTemplate.h"
#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZGradientPara.h"
#include "visuals/ZShapeStyleData.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

using ZTestFiles::readBytes;
using ZTestFiles::writeBytes;

const QString kGuid = QStringLiteral("5B0C8E51-9C7A-4E0B-8F25-0A4C3D7E9B11");

bool writePng(const QString &path, const QColor &color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    return image.save(path, "PNG");
}

// A style with every value away from its default, taken from a shape as the library collects
// it.
std::unique_ptr<ZShapeStyleTemplate> fullStyle(const QString &source)
{
    ZStyleShape shape(false);
    QPen pen(QColor(10, 20, 30), 4.5, Qt::DashLine, Qt::RoundCap, Qt::BevelJoin);
    shape.setPen(pen);
    shape.setBrush(QBrush(QColor(200, 10, 10), Qt::Dense3Pattern));
    shape.setBackground(QBrush(QColor(0, 0, 255)));
    shape.setPenBackground(QBrush(QColor(0, 255, 0)));
    shape.setUsePenBrush(true);
    shape.setColor(QColor(1, 2, 3, 4));
    shape.setSource(QUrl::fromLocalFile(source));
    shape.setSpan(33.9);
    shape.setBrushSize(21);
    shape.setFlow(77);
    shape.setIsTanDirection(false);
    shape.setAngle(45);
    shape.setSizeOffset(1);
    shape.setAngleOffset(2);
    shape.setPosOffset(3);
    shape.setFlowOffset(4);
    shape.setHueOffset(5);
    shape.setSatOffset(6);
    shape.setValueOffset(7);
    auto style = std::make_unique<ZShapeStyleTemplate>(kGuid, QStringLiteral("mine"), &shape);
    style->lineArrow()->setBeginType(2);
    style->lineArrow()->setEndSize(9);
    return style;
}

void compareStyles(const ZShapeStyleTemplate &read, const ZShapeStyleTemplate &written)
{
    QCOMPARE(read.guid(), written.guid());
    QCOMPARE(read.templateName(), written.templateName());
    QCOMPARE(read.pen(), written.pen());
    QCOMPARE(read.brush(), written.brush());
    QCOMPARE(read.background(), written.background());
    QCOMPARE(read.penBackground(), written.penBackground());
    QCOMPARE(read.system(), written.system());
    QVERIFY(read.lineArrow()->equals(*written.lineArrow()));
    QCOMPARE(read.usePenBrush(), written.usePenBrush());
    QCOMPARE(read.color(), written.color());
    QCOMPARE(read.span(), written.span());
    QCOMPARE(read.brushSize(), written.brushSize());
    QCOMPARE(read.flow(), written.flow());
    QCOMPARE(read.isTanDirection(), written.isTanDirection());
    QCOMPARE(read.angle(), written.angle());
    QCOMPARE(read.sizeOffset(), written.sizeOffset());
    QCOMPARE(read.angleOffset(), written.angleOffset());
    QCOMPARE(read.posOffset(), written.posOffset());
    QCOMPARE(read.flowOffset(), written.flowOffset());
    QCOMPARE(read.hueOffset(), written.hueOffset());
    QCOMPARE(read.satOffset(), written.satOffset());
    QCOMPARE(read.valueOffset(), written.valueOffset());
}

QRectF geometryRect(ZStyleShape *shape)
{
    auto *geometry = qobject_cast<ZShapePath *>(shape ? shape->geometry() : nullptr);
    return geometry ? geometry->rect() : QRectF(-99, -99, -99, -99);
}

} // namespace

class TestZShapeStyleItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    // Every key written into a category folder reads back into a fresh item; the icon and
    // the stamp image come back as files of the folder.
    void styleEntryRoundTrip()
    {
        QTemporaryDir outside;
        QTemporaryDir category;
        const QString source = outside.filePath(QStringLiteral("stamp.png"));
        QVERIFY(writePng(source, Qt::red));
        const QString icon = category.filePath(QStringLiteral("preview.png"));
        QVERIFY(writePng(icon, Qt::blue));
        std::unique_ptr<ZShapeStyleTemplate> style = fullStyle(source);
        style->setIcon(QUrl::fromLocalFile(icon));

        QJsonObject entry;
        QVERIFY(style->serialize(entry, false, QDir(category.path())));
        QCOMPARE(entry.value(QLatin1String("valOffset")).toInt(), 7);
        QVERIFY(!entry.contains(QLatin1String("valueOffset")));
        QCOMPARE(entry.value(QLatin1String("icon")).toString(), QStringLiteral("preview.png"));
        QCOMPARE(entry.value(QLatin1String("span")).toInt(), 33);
        QCOMPARE(entry.value(QLatin1String("system")).toBool(true), false);

        ZShapeStyleTemplate read;
        QSignalSpy changes(&read, &ZShapeStyleTemplate::dataChanged);
        QVERIFY(read.serialize(entry, true, QDir(category.path())));
        QCOMPARE(changes.count(), 0);
        compareStyles(read, *style);
        QCOMPARE(QFileInfo(read.icon().toLocalFile()).canonicalFilePath(),
                 QFileInfo(icon).canonicalFilePath());
        QCOMPARE(QFileInfo(read.source().toLocalFile()).canonicalFilePath(),
                 QFileInfo(category.filePath(kGuid + "_source.png")).canonicalFilePath());
        QVERIFY(read.name().isEmpty());
        QVERIFY(read.canRemove());

        // A style constructed without an entry is a shipped one and cannot be removed; one read
        // from an entry can be removed unless the entry marks it "system".
        ZShapeStyleTemplate shipped;
        QVERIFY(!shipped.canRemove());
        ZShapeStyleTemplate fromEntry { QJsonObject() };
        QVERIFY(fromEntry.canRemove());
        QVERIFY(!ZShapeStyleTemplate(QJsonObject { { "system", true } }).canRemove());
    }

    // The gradient parameters are written only while their brush is a gradient, and absent
    // or empty keys leave the records as they are.
    void gradientParameters_data()
    {
        QTest::addColumn<QBrush>("fill");
        QTest::addColumn<QBrush>("penBrush");
        QTest::addColumn<bool>("fillKey");
        QTest::addColumn<bool>("penKey");
        QLinearGradient linear(0, 0, 1, 1);
        linear.setColorAt(0, Qt::red);
        QRadialGradient radial(0.5, 0.5, 0.5);
        radial.setColorAt(1, Qt::green);
        QTest::newRow("solid fill and pen")
            << QBrush(Qt::red) << QBrush(Qt::black) << false << false;
        QTest::newRow("linear fill") << QBrush(linear) << QBrush(Qt::black) << true << false;
        QTest::newRow("radial pen brush") << QBrush(Qt::red) << QBrush(radial) << false << true;
        QTest::newRow("texture fill")
            << QBrush(QImage(4, 4, QImage::Format_ARGB32)) << QBrush(Qt::black) << false << false;
    }

    void gradientParameters()
    {
        QFETCH(QBrush, fill);
        QFETCH(QBrush, penBrush);
        QFETCH(bool, fillKey);
        QFETCH(bool, penKey);

        ZStyleShape shape(false);
        shape.setBrush(fill);
        QPen pen(penBrush, 3);
        shape.setPen(pen);
        ZGradientParaFill fillPara;
        fillPara.type = 1;
        fillPara.locationX = 0.25;
        fillPara.indent = 80;
        ZGradientParaPen penPara;
        penPara.type = 2;
        penPara.locationY = 0.75;
        penPara.angle = 30;
        shape.setFillGradientPara(fillPara);
        shape.setPenGradientPara(penPara);
        ZShapeStyleTemplate style(&shape);

        QTemporaryDir category;
        QJsonObject entry;
        style.serialize(entry, false, QDir(category.path()));
        QCOMPARE(entry.contains(QLatin1String("fillGradientPara")), fillKey);
        QCOMPARE(entry.contains(QLatin1String("penGradientPara")), penKey);

        ZShapeStyleTemplate read;
        read.serialize(entry, true, QDir(category.path()));
        QCOMPARE(read.fillGradientPara() == fillPara, fillKey);
        QCOMPARE(read.penGradientPara() == penPara, penKey);

        // Present but empty keys keep what the item holds.
        entry.insert(QStringLiteral("fillGradientPara"), QString());
        entry.insert(QStringLiteral("penGradientPara"), QString());
        read.serialize(entry, true, QDir(category.path()));
        QCOMPARE(read.fillGradientPara() == fillPara, fillKey);
        QCOMPARE(read.penGradientPara() == penPara, penKey);
    }

    // In a category folder the stamp image is copied as "<GUID>_source.<suffix>" without
    // replacing a file of that name (nor writing through a link lying there); the clipboard
    // form keeps the absolute path and copies nothing.
    void stampImage()
    {
        QTemporaryDir outside;
        const QString source = outside.filePath(QStringLiteral("stamp.png"));
        QVERIFY(writePng(source, Qt::red));
        std::unique_ptr<ZShapeStyleTemplate> style = fullStyle(source);

        QTemporaryDir category;
        const QString copy = category.filePath(kGuid + "_source.png");
        QJsonObject entry;
        style->serialize(entry, false, QDir(category.path()));
        QCOMPARE(entry.value(QLatin1String("source")).toString(), kGuid + "_source.png");
        QCOMPARE(readBytes(copy), readBytes(source));

        // A second write keeps the file that is there.
        QVERIFY(writeBytes(copy, "kept"));
        style->serialize(entry, false, QDir(category.path()));
        QCOMPARE(readBytes(copy), QByteArray("kept"));

        // A link where the copy would go is not written through.
        QTemporaryDir other;
        const QString victim = outside.filePath(QStringLiteral("victim.png"));
        QVERIFY(writeBytes(victim, "victim"));
        QVERIFY(QFile::link(victim, other.filePath(kGuid + "_source.png")));
        style->serialize(entry, false, QDir(other.path()));
        QCOMPARE(readBytes(victim), QByteArray("victim"));

        // Without a stamp image the name ends in a dot and reads back as no file.
        ZShapeStyleTemplate bare(kGuid, QStringLiteral("bare"), nullptr);
        QJsonObject bareEntry;
        bare.serialize(bareEntry, false, QDir(category.path()));
        QCOMPARE(bareEntry.value(QLatin1String("source")).toString(), kGuid + "_source.");
        ZShapeStyleTemplate bareRead;
        bareRead.serialize(bareEntry, true, QDir(category.path()));
        QVERIFY(bareRead.source().isEmpty());

        // The clipboard form.
        QTemporaryDir clipboardSource;
        const QString absolute = clipboardSource.filePath(QStringLiteral("brush.png"));
        QVERIFY(writePng(absolute, Qt::green));
        std::unique_ptr<ZShapeStyleTemplate> carried = fullStyle(absolute);
        QJsonObject clip;
        carried->serialize(clip, false, QDir());
        QCOMPARE(clip.value(QLatin1String("source")).toString(), absolute);
        QCOMPARE(QDir(clipboardSource.path()).entryList(QDir::Files),
                 QStringList { QStringLiteral("brush.png") });
        QVERIFY(!QFile::exists(QDir::current().filePath(kGuid + "_source.png")));
        ZShapeStyleTemplate pasted(clip);
        QCOMPARE(pasted.source(), QUrl::fromLocalFile(absolute));
        compareStyles(pasted, *carried);
    }

    // The clipboard carries a bare style, not a library item: its entry is the one a style
    // template of no name writes with no folder, and reading it back gives the same entry.
    void detachedEntryIsTheClipboardForm()
    {
        QTemporaryDir outside;
        const QString source = outside.filePath(QStringLiteral("stamp.png"));
        QVERIFY(writePng(source, Qt::red));
        std::unique_ptr<ZShapeStyleTemplate> style = fullStyle(source);

        ZShapeStyleTemplate unnamed(QString(), QString(), nullptr);
        unnamed.copyStyleFrom(style.get());
        QJsonObject written;
        unnamed.serialize(written, false, QDir());

        ZShapeStyleData bare;
        bare.copyStyleFrom(style.get());
        QCOMPARE(bare.detachedEntry(), written);

        ZShapeStyleData pasted;
        pasted.readDetachedEntry(written);
        QCOMPARE(pasted.detachedEntry(), written);
        QCOMPARE(pasted.source(), QUrl::fromLocalFile(source));
        ZShapeStyleTemplate read(written);
        compareStyles(read, unnamed);
    }

    // Shapes built from a stored outline: fitted into the box by the smaller scale, sides cut
    // to whole numbers, the box's position unused; no scaling for an empty box or a source
    // without positive sides.
    void createShapePath_data()
    {
        QTest::addColumn<QSizeF>("sourceSize");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("wide into square")
            << QSizeF(200, 100) << QRectF(0, 0, 50, 50) << QRectF(0, 0, 50, 25);
        QTest::newRow("box position unused")
            << QSizeF(200, 100) << QRectF(30, 40, 50, 50) << QRectF(0, 0, 50, 25);
        QTest::newRow("sides truncated")
            << QSizeF(300, 200) << QRectF(0, 0, 100, 100) << QRectF(0, 0, 100, 66);
        QTest::newRow("empty box") << QSizeF(200, 100) << QRectF() << QRectF(0, 0, 200, 100);
        QTest::newRow("zero source size")
            << QSizeF(0, 0) << QRectF(0, 0, 50, 50) << QRectF(0, 0, 0, 0);
        QTest::newRow("zero source width")
            << QSizeF(0, 100) << QRectF(0, 0, 50, 50) << QRectF(0, 0, 0, 100);
    }

    void createShapePath()
    {
        QFETCH(QSizeF, sourceSize);
        QFETCH(QRectF, box);
        QFETCH(QRectF, expected);

        QPainterPath outline;
        outline.addEllipse(QRectF(0, 0, 1, 1));
        const QPen pen(QColor(9, 8, 7), 2.5);
        const QBrush fill(QColor(1, 2, 3));
        std::unique_ptr<QObject> made(ZShapePathTemplate::buildShape(
            zss::penToBase64(pen), zss::brushToBase64(QBrush(Qt::yellow)), zss::brushToBase64(fill),
            zss::brushToBase64(QBrush(Qt::cyan)), zss::painterPathToBase64(outline), sourceSize,
            box));
        auto *shape = qobject_cast<ZStyleShape *>(made.get());
        QVERIFY(shape);
        QCOMPARE(geometryRect(shape), expected);
        const QRectF bounds = shape->geometry()->path().boundingRect();
        QVERIFY(std::isfinite(bounds.width()) && std::isfinite(bounds.height()));
        QCOMPARE(shape->pen(), pen);
        QCOMPARE(shape->brush(), fill);
        QCOMPARE(shape->background(), QBrush(Qt::cyan));
        QCOMPARE(shape->penBackground(), QBrush(Qt::yellow));
    }

    // A shape built from an outline is the library's, not the user's: changing its style
    // reports no used style, as a user's shape does.
    void builtShapeTracksNoStyles()
    {
        int reported = 0;
        zresource_test::setUsedShapeStyleObserver([&reported](ZStyleShape *) { ++reported; });
        std::unique_ptr<QObject> made(ZShapePathTemplate::buildShape(
            QString(), QString(), QString(), QString(), QString(), QSizeF(10, 10), QRectF()));
        auto *shape = qobject_cast<ZStyleShape *>(made.get());
        QVERIFY(shape);
        shape->setBrush(QBrush(Qt::red));
        shape->setPen(QPen(Qt::blue));
        QCOMPARE(reported, 0);
        ZStyleShape user(true);
        user.setBrush(QBrush(Qt::red));
        zresource_test::setUsedShapeStyleObserver({});
        QVERIFY(reported > 0);
    }

    // A shape outline collected from a shape, written and read back through the folder
    // constructor; it builds the same shape again.
    void shapePathEntryRoundTrip()
    {
        QTemporaryDir category;
        const QString icon = category.filePath(QStringLiteral("outline.png"));
        QPainterPath outline;
        outline.addRect(QRectF(10, 20, 200, 100));
        const QPen pen(Qt::darkRed, 3);
        ZShapePathTemplate collected(kGuid, QStringLiteral("box"), icon, pen, QBrush(Qt::gray),
                                     QBrush(Qt::white), QBrush(Qt::black), outline);
        QCOMPARE(collected.sourceSize(), QSizeF(200, 100));
        QCOMPARE(zss::painterPathFromBase64(collected.path()).boundingRect(), QRectF(0, 0, 1, 1));
        QVERIFY(collected.icon().isEmpty()); // the preview is not rendered yet
        QVERIFY(writePng(icon, Qt::blue));
        QCOMPARE(collected.icon(), QUrl::fromLocalFile(icon));

        QJsonObject entry;
        QVERIFY(collected.serialize(entry, false, QDir(category.path())));
        QCOMPARE(entry.value(QLatin1String("icon")).toString(), QStringLiteral("outline.png"));

        ZShapePathTemplate read(QDir(category.path()), entry, true);
        QCOMPARE(read.guid(), kGuid);
        QCOMPARE(read.templateName(), QStringLiteral("box"));
        QVERIFY(read.name().isEmpty());
        QCOMPARE(read.pen(), collected.pen());
        QCOMPARE(read.penBack(), collected.penBack());
        QCOMPARE(read.brush(), collected.brush());
        QCOMPARE(read.background(), collected.background());
        QCOMPARE(read.path(), collected.path());
        QCOMPARE(read.sourceSize(), QSizeF(200, 100));
        QCOMPARE(QFileInfo(read.icon().toLocalFile()).canonicalFilePath(),
                 QFileInfo(icon).canonicalFilePath());

        QSignalSpy changed(&read, &ZAbstractCategorizeItem::itemChanged);
        QVERIFY(read.serialize(entry, true, QDir(category.path())));
        QCOMPARE(changed.count(), 1);

        std::unique_ptr<ZStyleShape> shape(read.createShapePath(QRectF(0, 0, 50, 50)));
        QVERIFY(shape);
        QCOMPARE(geometryRect(shape.get()), QRectF(0, 0, 50, 25));
        QCOMPARE(shape->pen(), pen);

        // A missing "size" is what the decoder makes of empty text.
        entry.remove(QStringLiteral("size"));
        ZShapePathTemplate sizeless(QDir(category.path()), entry, false);
        QCOMPARE(sizeless.sourceSize(), QSizeF(-1, -1));

        QVERIFY(read.removeFiles());
        QVERIFY(!QFile::exists(icon));
        QVERIFY(!read.removeFiles());
    }

    // removeFiles deletes the preview of a style, else its stamp-image copy, only inside the
    // category folder.
    void styleRemoveFiles()
    {
        QTemporaryDir outside;
        const QString source = outside.filePath(QStringLiteral("stamp.png"));
        QVERIFY(writePng(source, Qt::red));
        std::unique_ptr<ZShapeStyleTemplate> style = fullStyle(source);
        QTemporaryDir category;
        const QString icon = category.filePath(QStringLiteral("preview.png"));
        QVERIFY(writePng(icon, Qt::blue));
        style->setIcon(QUrl::fromLocalFile(icon));
        QJsonObject entry;
        style->serialize(entry, false, QDir(category.path()));

        // The collected style still points at the document's own stamp image.
        QVERIFY(style->removeFiles());
        QVERIFY(!QFile::exists(icon));
        QVERIFY(!style->removeFiles());
        QVERIFY(QFile::exists(source));

        QVERIFY(writePng(icon, Qt::blue));
        ZShapeStyleTemplate read;
        read.serialize(entry, true, QDir(category.path()));
        QVERIFY(read.removeFiles());
        QVERIFY(!QFile::exists(icon));
        QVERIFY(read.removeFiles());
        QVERIFY(!QFile::exists(category.filePath(kGuid + "_source.png")));
        QVERIFY(!read.removeFiles());
    }

    // Names of an entry that leave the category folder read as no file, and removing the item
    // leaves the file they name in place.
    void hostileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("climbing") << QStringLiteral("../../victim.txt");
        QTest::newRow("absolute") << QStringLiteral("VICTIM");
        QTest::newRow("link out of the folder") << QStringLiteral("link.png");
        QTest::newRow("folder itself") << QStringLiteral(".");
    }

    void hostileNames()
    {
        QFETCH(QString, name);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("a/b/category")));
        const QString folder = root.filePath(QStringLiteral("a/b/category"));
        const QString victim = root.filePath(QStringLiteral("a/victim.txt"));
        QVERIFY(writeBytes(victim, "victim"));
        QVERIFY(QFile::link(victim, folder + QStringLiteral("/link.png")));
        if (name == QLatin1String("VICTIM"))
            name = victim;

        QJsonObject entry { { "guid", kGuid }, { "icon", name }, { "source", name } };
        ZShapeStyleTemplate style;
        style.serialize(entry, true, QDir(folder));
        QVERIFY(style.icon().isEmpty());
        QVERIFY(style.source().isEmpty());
        QVERIFY(!style.removeFiles());

        ZShapePathTemplate path(QDir(folder), entry, true);
        QVERIFY(path.icon().isEmpty());
        QVERIFY(!path.removeFiles());

        // Files set in memory that lie outside the folder are not removed either.
        style.setIcon(QUrl::fromLocalFile(victim));
        style.setSource(QUrl::fromLocalFile(victim));
        QVERIFY(!style.removeFiles());
        QCOMPARE(readBytes(victim), QByteArray("victim"));
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZShapeStyleItem)
#include "tst_zshapestyleitem.moc"
