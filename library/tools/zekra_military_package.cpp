// Builds the "军标" symbol package of the shipped resource library: one symbol per military
// mark template, made through its template with a default axis and stored through the
// library's collect, with a picture of the mark's outline drawn here. It also draws the
// templates' own icons from the same outlines. The output is the same, byte for byte, at every
// run: the items' GUIDs are derived from the package's and the templates' GUIDs, and every
// picture is drawn at a fixed size.
//
//   zekra_military_package TEMPLATE_FOLDER OUTPUT_FOLDER
//
// TEMPLATE_FOLDER holds the shipped templates ("systemLibrary/..."); OUTPUT_FOLDER must not
// exist or be empty, and receives "Packages/<guid>/...", "Packages/index.json" and
// "systemLibrary/Template/Visual/<template guid>/icon.png". The core renders in a window, so
// the program needs a display (run it under Xvfb); library/tools/make-military-package.sh runs
// it and copies the result into the sources. Exit code 0 on success.
#include "ZPackageGenerator.h"

#include "MilitaryMark/ZMilitaryGeometry.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>
#include <QUuid>
#include <QVector>

#include <algorithm>

namespace {

const QString kPackageGuid = QStringLiteral("7FC96B6C-B61A-4F9D-B40A-F8F05B802607");
const QString kPackageName = QStringLiteral("军标");

// One mark template and the axis its symbol gets, in page units (y down). The single arrows
// run from the tail (first point) to the tip (last point) along a gentle curve; the two-footed
// arrows start with their two tail corners; the pincer gets the two ends of its base and its two
// tips; the multi-head arrows get an anchor, a middle point and a tip for each of their three
// heads; the assembly area gets its base.
struct Mark
{
    QString guid;
    QString name;
    QVector<QPointF> axis;
};

const QVector<QPointF> kCurvedAxis { { 0, 150 }, { 150, 90 }, { 320, 70 } };
const QVector<QPointF> kTwoFootAxis { { 0, 100 }, { 0, 200 }, { 160, 130 }, { 320, 110 } };
const QVector<QPointF> kMultiHeadAxis { { 0, 60 },  { 160, 40 },  { 320, 0 },
                                        { 0, 150 }, { 170, 150 }, { 340, 150 },
                                        { 0, 240 }, { 160, 260 }, { 320, 300 } };

const Mark kMarks[] = {
    { QStringLiteral("25D3E1C6-3889-4614-BB59-963B10AF35E7"), QStringLiteral("曲线进攻箭头"),
      kCurvedAxis },
    { QStringLiteral("BF527CB3-245D-4CC2-9248-925160F5108F"), QStringLiteral("等宽进攻箭头"),
      kCurvedAxis },
    { QStringLiteral("C5A1CCE5-9AD3-4BCF-BE25-FFD20D854023"), QStringLiteral("尖尾进攻箭头"),
      kCurvedAxis },
    { QStringLiteral("EDE549AD-EEFE-4F93-B99E-D9199D917280"), QStringLiteral("燕尾进攻箭头"),
      kCurvedAxis },
    { QStringLiteral("A0674095-DB38-4762-847D-6D989E3A7E67"), QStringLiteral("双脚进攻箭头"),
      kTwoFootAxis },
    { QStringLiteral("39D8347E-0D6F-4A1C-9C67-8577E9A5C4DF"), QStringLiteral("燕尾双脚进攻箭头"),
      kTwoFootAxis },
    { QStringLiteral("9D2512EC-4498-4C64-AC5D-C5140FAAC120"),
      QStringLiteral("钳形箭头"),
      { { 0, 100 }, { 0, 200 }, { 320, 250 }, { 320, 50 } } },
    { QStringLiteral("AE2C89D1-9859-4222-A18B-6B02250F34B6"), QStringLiteral("多头进攻箭头"),
      kMultiHeadAxis },
    { QStringLiteral("B595E93C-6F84-4B0C-98E1-EB6F78DE7D9D"), QStringLiteral("闭合多头进攻箭头"),
      kMultiHeadAxis },
    { QStringLiteral("F6EF4FC3-3634-4BFD-9B1F-0A60C6B7F29A"),
      QStringLiteral("集结地域"),
      { { 0, 160 }, { 240, 160 } } },
};

// The sizes of the pictures: the package symbols' and the templates' icons, and the package's.
const int kSymbolIconSize = 256;
const int kTemplateIconSize = 48;
const int kPackageIconSize = 128;

// How long the grabs of the collected symbols may take.
const int kIconTimeout = 60000;

// The colours of a drawing whose shape has none of its own.
const QColor kMarkStroke(0xc0, 0x20, 0x20);
const QColor kMarkFill(0xf0, 0x60, 0x50);

// A GUID that stays the same from one run to the next: derived from the package's GUID and
// name.
QString stableGuid(const QString &name)
{
    return QUuid::createUuidV5(QUuid(kPackageGuid), name).toString(QUuid::WithoutBraces).toUpper();
}

// The outline path drawn into an image of size x size pixels, fitted inside a margin, filled
// with fill and outlined with stroke at penWidth pixels.
QImage drawOutline(const QPainterPath &outline, int size, const QColor &stroke, const QColor &fill,
                   double penWidth)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRectF box = outline.boundingRect();
    if (box.width() <= 0 && box.height() <= 0)
        return image;
    const double room = size - 2 * (penWidth + size / 16.0);
    const double scale = room / std::max(box.width(), box.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(size / 2.0, size / 2.0);
    painter.scale(scale, scale);
    painter.translate(-box.center());
    QPen pen(stroke, penWidth / scale);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawPath(outline);
    return image;
}

// The package icon: a red attack arrow over a blue assembly loop.
QImage packageIcon(const QPainterPath &arrow, const QPainterPath &loop)
{
    const QImage back =
        drawOutline(loop, kPackageIconSize, QColor(0x20, 0x50, 0xa0), QColor(0x90, 0xb8, 0xe8), 3);
    const QImage front = drawOutline(arrow, kPackageIconSize, kMarkStroke, kMarkFill, 3);
    QImage image(kPackageIconSize, kPackageIconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage(QRectF(0, 0, kPackageIconSize * 0.7, kPackageIconSize * 0.7), back);
    painter.drawImage(QRectF(kPackageIconSize * 0.15, kPackageIconSize * 0.25,
                             kPackageIconSize * 0.85, kPackageIconSize * 0.85),
                      front);
    return image;
}

bool saveImage(const QImage &image, const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path, "PNG")) {
        ZPackageGenerator::fail(QStringLiteral("the picture %1 could not be written").arg(path));
        return false;
    }
    return true;
}

// The colour a picture takes from the shape's stroke or fill, or the fallback when it has none.
QColor colourOf(const QBrush &brush, const QColor &fallback)
{
    return brush.style() == Qt::NoBrush || brush.color().alpha() == 0 ? fallback : brush.color();
}

class MilitaryPackage
{
public:
    MilitaryPackage(const QString &scratch, const QString &output)
        : m_scratch(scratch), m_output(output)
    { }

    bool build();

private:
    // A symbol of the mark's template with its default axis on page; null when the template
    // made no military shape.
    ZSymbol *addMark(ZPage *page, const Mark &mark, const QPointF &position);

    QString m_scratch;
    QString m_output;
};

ZSymbol *MilitaryPackage::addMark(ZPage *page, const Mark &mark, const QPointF &position)
{
    ZGrabObject *made = resource().createVisualByGuid(mark.guid, QVariant());
    auto *shape = qobject_cast<ZStyleShape *>(made);
    auto *geometry = shape ? qobject_cast<ZMilitaryGeometry *>(shape->geometry()) : nullptr;
    if (!geometry || !geometry->mark()) {
        delete made;
        ZPackageGenerator::fail(
            QStringLiteral("the template %1 made no military mark").arg(mark.guid));
        return nullptr;
    }
    QVariantList points;
    for (const QPointF &point : mark.axis)
        points << point;
    geometry->setArrowInnerCps(points, false);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setName(mark.name);
    symbol->setPosition(position);
    symbol->setZ(page->symbolChildren().size() + 1);
    page->appendSymbol(symbol);
    return symbol;
}

bool MilitaryPackage::build()
{
    auto *package =
        qobject_cast<ZResourcePackage *>(resource().addNewPackage(ZResource::PT_Symbol));
    if (!package) {
        ZPackageGenerator::fail(QStringLiteral("no package could be made"));
        return false;
    }
    package->setName(kPackageName);
    package->setGuid(kPackageGuid);

    if (!document().create())
        return false;
    ZStage *stage = document().mainStage();
    stage->setSize(QSizeF(1200, 1200));
    designer().setCurrentStage(stage);
    if (ZExplorer *view = explorer())
        view->setPagePosition(0.7, 20, 20, false);
    ZPackageGenerator::spin(100);

    // The symbols, each drawn in its own place; the library lists the last collected first,
    // so they are collected from the last mark on.
    QVector<ZSymbol *> symbols;
    QVector<QPainterPath> outlines;
    const int count = int(std::size(kMarks));
    for (int i = 0; i < count; ++i) {
        ZSymbol *symbol =
            addMark(stage, kMarks[i], QPointF(40 + (i % 3) * 380, 40 + (i / 3) * 280));
        if (!symbol)
            return false;
        symbols << symbol;
        outlines << qobject_cast<ZShape *>(symbol->visual())->geometry()->path();
        if (outlines.last().isEmpty()) {
            ZPackageGenerator::fail(
                QStringLiteral("the mark %1 has no outline").arg(kMarks[i].name));
            return false;
        }
    }

    const QString iconPath = QDir(m_scratch).filePath(ZPackageGenerator::IconFile);
    if (!saveImage(packageIcon(outlines.first(), outlines.last()), iconPath))
        return false;
    package->setIcon(QUrl::fromLocalFile(iconPath), false);
    if (!package->updateIndexFile()) {
        ZPackageGenerator::fail(QStringLiteral("the package index could not be written"));
        return false;
    }
    const QString packageFolder = package->resUrl().toLocalFile();

    ZPackageGenerator::spin(100);
    for (int i = count - 1; i >= 0; --i) {
        if (!resource().collectSymbol(symbols[i], kMarks[i].name, kPackageGuid, QString()))
            return false;
    }
    if (!ZPackageGenerator::waitForIcons(packageFolder, kIconTimeout))
        return false;

    // The pictures of the marks' outlines replace the grabs of the page, in the package and as
    // the templates' icons.
    for (int i = 0; i < count; ++i) {
        auto *shape = qobject_cast<ZStyleShape *>(symbols[i]->visual());
        const QColor stroke = colourOf(shape->pen().brush(), kMarkStroke);
        const QColor fill = colourOf(shape->brush(), kMarkFill);
        const QString templateIcon = QStringLiteral("%1/systemLibrary/Template/Visual/%2/icon.png")
                                         .arg(m_output, kMarks[i].guid);
        if (!saveImage(drawOutline(outlines[i], kTemplateIconSize, stroke, fill, 1.5),
                       templateIcon))
            return false;
    }
    QDirIterator it(packageFolder, { QStringLiteral("info.ini") }, QDir::Files,
                    QDirIterator::Subdirectories);
    int pictures = 0;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name =
            QSettings(info.absoluteFilePath(), QSettings::IniFormat).value("INFO/name").toString();
        for (int i = 0; i < count; ++i) {
            if (kMarks[i].name != name)
                continue;
            auto *shape = qobject_cast<ZStyleShape *>(symbols[i]->visual());
            const QColor stroke = colourOf(shape->pen().brush(), kMarkStroke);
            const QColor fill = colourOf(shape->brush(), kMarkFill);
            if (!saveImage(drawOutline(outlines[i], kSymbolIconSize, stroke, fill, 5),
                           info.dir().filePath(QStringLiteral("icon.png"))))
                return false;
            ++pictures;
        }
    }
    if (pictures != count) {
        ZPackageGenerator::fail(
            QStringLiteral("%1 of %2 symbols were collected").arg(pictures).arg(count));
        return false;
    }
    document().close();
    return true;
}

// Replaces every text of renames by its value in the file at path.
bool renameInFile(const QString &path, const QMap<QString, QString> &renames)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    in.close();
    for (auto it = renames.cbegin(); it != renames.cend(); ++it)
        bytes.replace(it.key().toLatin1(), it.value().toLatin1());
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

// Gives the symbol category and its items of the package written into output GUIDs derived
// from the package's and the templates' GUIDs, in place of the random ones the library made.
bool stabiliseGuids(const QString &output)
{
    const QString folder = QStringLiteral("%1/Packages/%2/Symbol").arg(output, kPackageGuid);
    QFile index(folder + QStringLiteral("/index.json"));
    if (!index.open(QIODevice::ReadOnly)) {
        ZPackageGenerator::fail(QStringLiteral("the package holds no symbol index"));
        return false;
    }
    QMap<QString, QString> renames;
    const QString category =
        QJsonDocument::fromJson(index.readAll()).object().value(QStringLiteral("guid")).toString();
    index.close();
    if (!category.isEmpty())
        renames.insert(category, stableGuid(QStringLiteral("Symbol")));
    const QStringList items = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &item : items) {
        const QString name =
            QSettings(QStringLiteral("%1/%2/info.ini").arg(folder, item), QSettings::IniFormat)
                .value(QStringLiteral("INFO/name"))
                .toString();
        const auto mark = std::find_if(std::begin(kMarks), std::end(kMarks),
                                       [&name](const Mark &m) { return m.name == name; });
        if (mark == std::end(kMarks)) {
            ZPackageGenerator::fail(QStringLiteral("the item %1 is no mark").arg(item));
            return false;
        }
        renames.insert(item, stableGuid(mark->guid));
    }
    QDirIterator it(QStringLiteral("%1/Packages").arg(output), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if ((path.endsWith(QLatin1String(".json")) || path.endsWith(QLatin1String(".ini"))) &&
            !renameInFile(path, renames)) {
            ZPackageGenerator::fail(QStringLiteral("%1 could not be rewritten").arg(path));
            return false;
        }
    }
    for (const QString &item : items) {
        if (!QDir(folder).rename(item, renames.value(item))) {
            ZPackageGenerator::fail(QStringLiteral("the item %1 could not be renamed").arg(item));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QString output;
    const int code = ZPackageGenerator::run(argc, argv, "zekra_military_package", kPackageGuid,
                                            [&output](const QString &scratch, const QString &out) {
                                                output = out;
                                                return MilitaryPackage(scratch, out).build();
                                            });
    if (code != 0)
        return code;
    return stabiliseGuids(output) ? 0 : 1;
}
