// Builds the starter package of the shipped resource library: document templates with their
// stages, symbols, backgrounds, effect groups, photo frames and shape styles, made as a user
// makes them and stored through the library's own collect operations, so their files and icons
// are exactly what the program writes. The package is then exported to a package file and
// imported into an empty resource folder, which gives the package folder and the packages
// index that are shipped.
//
//   zekra_starter_package TEMPLATE_FOLDER OUTPUT_FOLDER
//
// TEMPLATE_FOLDER holds the shipped templates ("systemLibrary/..."); OUTPUT_FOLDER must not
// exist or be empty, and receives "Packages/<guid>/..." and "Packages/index.json". The icons
// are rendered by the page view, so the program needs a display (run it under Xvfb);
// library/tools/make-starter-package.sh runs it and copies the result into the sources.
// Exit code 0 on success.
#include "ZPackageGenerator.h"

#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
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
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QSettings>
#include <QUrl>

namespace {

// The starter package keeps its GUID from one generation to the next, so a newer starter
// package merges into the one a user already has.
const QString kPackageGuid = QStringLiteral("5A7E0C3D-1B2F-4C8E-9D41-6E2B7F0A9C15");
const QString kPackageName = QStringLiteral("入门素材");
const int kPackageType = ZResource::PT_DocumentTemplate | ZResource::PT_Background |
    ZResource::PT_Symbol | ZResource::PT_Effect | ZResource::PT_PhotoFrame |
    ZResource::PT_ShapeStyle;

// Templates of the shipped library.
const QString kRectangle = QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF");
const QString kEllipse = QStringLiteral("246A12E6-8991-4342-B7EE-1A5284EA97EF");
const QString kRegularPolygon = QStringLiteral("24AECEED-859D-4D7F-8D55-5E3C6E98C886");
const QString kRing = QStringLiteral("F6712D2E-E79C-40E0-9348-C4668C5BFBA2");
const QString kArrow = QStringLiteral("823483CC-E5C1-43C6-AE04-3CBC6A5D20AF");
const QString kRoundCallout = QStringLiteral("710DB2B3-4397-48A9-B6E9-A61DE3B88875");
const QString kPlainText = QStringLiteral("C29DAF42-83A3-476C-A223-F73BD5062D91");
const QString kColourBackground = QStringLiteral("EA843419-44BB-4DF5-8E4F-BE53AE99D1A4");
const QString kGradientBackground = QStringLiteral("BA5F4F01-6006-4DD6-8E90-B98EEBC1BEB8");
const QString kDropShadow = QStringLiteral("D7022D89-D37E-4A1E-A91A-481092CAFB4B");
const QString kOuterGlow = QStringLiteral("E44C193A-C2FA-4572-9648-4AFA1404D23D");
const QString kBorderImageFrame = QStringLiteral("D05478DA-8C2C-47A9-B726-CD2B98186FC2");

// How long the icons of one collect may take to appear.
const int kIconTimeout = 60000;

void fail(const QString &message)
{
    ZPackageGenerator::fail(message);
}

void spin(int ms)
{
    ZPackageGenerator::spin(ms);
}

// The generator's own drawing of the package icon: three overlapping cards.
QImage packageIcon()
{
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = { QColor(0x4a, 0x7f, 0xc1), QColor(0xf0, 0xa0, 0x30),
                               QColor(0x4f, 0x9a, 0x40) };
    for (int i = 0; i < 3; ++i) {
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
        painter.setBrush(colours[i]);
        painter.drawRoundedRect(QRectF(14 + i * 18, 14 + i * 18, 64, 64), 8, 8);
    }
    return image;
}

// A white photo border with a thin grey inner line around a transparent middle, 64 x 64 with
// 12-pixel borders.
QImage whiteBorder()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QPainterPath border;
    border.addRect(0, 0, 64, 64);
    border.addRect(12, 12, 40, 40);
    painter.fillPath(border, QColor(0xfa, 0xfa, 0xf6));
    painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1));
    painter.drawRect(QRectF(10.5, 10.5, 42, 42));
    painter.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1));
    painter.drawRect(QRectF(0.5, 0.5, 63, 63));
    return image;
}

class StarterPackage
{
public:
    explicit StarterPackage(const QString &scratch) : m_scratch(scratch) { }

    bool build();

private:
    // A symbol of the shape template guid covering rect of page, filled with fill and outlined
    // with pen (Qt::NoPen: no outline); null when the template made no shape.
    ZSymbol *addShape(ZPage *page, const QString &guid, const QRectF &rect, const QBrush &fill,
                      const QPen &pen = QPen(Qt::NoPen));
    // A plain-text symbol at rect's top left, rect's width wide.
    ZSymbol *addText(ZPage *page, const QRectF &rect, const QString &text, int pixelSize,
                     const QColor &colour, int alignment = Qt::AlignLeft);
    // The colour-fill background in colour, or the gradient background, set on stage.
    bool setColourBackground(ZStage *stage, const QColor &colour);
    bool setGradientBackground(ZStage *stage);
    // An effect of template guid with the attribute values given, appended to the effects of
    // symbol.
    bool addEffect(ZSymbol *symbol, const QString &guid, const QVariantMap &values);
    // A new document whose main stage, size by size, the page view shows.
    ZStage *newDocument(const QSizeF &size);
    ZStage *addStage(const QString &name, const QSizeF &size);
    // Waits for the icons of the package's favourites; false after the timeout.
    bool waitForIcons();
    // Shows stage in the page view (the design page) and lets it draw.
    void show(ZStage *stage);
    // Collects the open document as the template name, with an icon for every stage, then
    // closes it.
    bool collectDocument(const QString &name);

    bool buildSymbolsAndStyles();
    bool buildPresentation();
    bool buildPoster();
    bool buildAlbum();

    QString m_scratch;
    QString m_packageFolder;
};

ZSymbol *StarterPackage::addShape(ZPage *page, const QString &guid, const QRectF &rect,
                                  const QBrush &fill, const QPen &pen)
{
    const double w = rect.width();
    const double h = rect.height();
    // What the shared creators hand a new shape at completion.
    const QVariantList points { QPointF(0, h), QPointF(w / 2, 0), QPointF(w, h) };
    const QVariantMap args { { QStringLiteral("rect"), QRectF(QPointF(0, 0), rect.size()) },
                             { QStringLiteral("start"), QPointF(0, h / 2) },
                             { QStringLiteral("end"), QPointF(w, h / 2) },
                             { QStringLiteral("points"), points },
                             { QStringLiteral("complete"), true } };
    ZGrabObject *made = resource().createVisualByGuid(guid, args);
    auto *shape = qobject_cast<ZStyleShape *>(made);
    if (!shape) {
        delete made;
        fail(QStringLiteral("the template %1 made no shape").arg(guid));
        return nullptr;
    }
    shape->adjustEditorRect(QRectF(QPointF(0, 0), rect.size()), false);
    // No outline is a pen without brush.
    shape->setPen(pen.style() == Qt::NoPen ? QPen(QBrush(Qt::NoBrush), 0) : pen);
    shape->setBrush(fill);
    double top = 0;
    for (ZSymbol *sibling : page->symbolChildren())
        top = std::max(top, sibling->z());
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setPosition(rect.topLeft());
    symbol->setZ(top + 1);
    page->appendSymbol(symbol);
    return symbol;
}

ZSymbol *StarterPackage::addText(ZPage *page, const QRectF &rect, const QString &text,
                                 int pixelSize, const QColor &colour, int alignment)
{
    const QVariantMap args { { QStringLiteral("rect"), QRectF(QPointF(0, 0), rect.size()) },
                             { QStringLiteral("text"), text } };
    ZGrabObject *made = resource().createVisualByGuid(kPlainText, args);
    auto *visual = qobject_cast<ZSymbolVisual *>(made);
    if (!visual) {
        delete made;
        fail(QStringLiteral("the plain-text template made no visual"));
        return nullptr;
    }
    if (QObject *attributes = visual->attribute()) {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(pixelSize);
        attributes->setProperty("font", font);
        attributes->setProperty("color", colour);
        attributes->setProperty("alignment", alignment);
    }
    double top = 0;
    for (ZSymbol *sibling : page->symbolChildren())
        top = std::max(top, sibling->z());
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setPosition(rect.topLeft());
    symbol->setZ(top + 1);
    page->appendSymbol(symbol);
    return symbol;
}

bool StarterPackage::setColourBackground(ZStage *stage, const QColor &colour)
{
    ZBackground *background = resource().createBackgroundByGuid(kColourBackground, QVariant());
    if (!background || !background->attribute()) {
        fail(QStringLiteral("the colour background does not load"));
        return false;
    }
    background->attribute()->setProperty("color", colour);
    stage->setBackground(background, true);
    return true;
}

bool StarterPackage::setGradientBackground(ZStage *stage)
{
    ZBackground *background = resource().createBackgroundByGuid(kGradientBackground, QVariant());
    if (!background || !background->attribute()) {
        fail(QStringLiteral("the gradient background does not load"));
        return false;
    }
    stage->setBackground(background, true);
    return true;
}

bool StarterPackage::addEffect(ZSymbol *symbol, const QString &guid, const QVariantMap &values)
{
    ZGrabObject *made = resource().createEffectByGuid(guid, QVariant());
    auto *effect = qobject_cast<ZSymbolEffect *>(made);
    if (!effect || !effect->attribute()) {
        delete made;
        fail(QStringLiteral("the effect %1 does not load").arg(guid));
        return false;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        effect->attribute()->setProperty(qPrintable(it.key()), it.value());
    if (ZSymbolEffectGroup *group = symbol->effect())
        return group->appendEffect(effect);
    auto *group = new ZSymbolEffectGroup(nullptr);
    group->appendEffect(effect);
    if (!symbol->setEffect(group, true)) {
        delete group;
        fail(QStringLiteral("the symbol refused its effects"));
        return false;
    }
    return true;
}

ZStage *StarterPackage::newDocument(const QSizeF &size)
{
    if (!document().create())
        return nullptr;
    ZStage *stage = document().mainStage();
    stage->setSize(size);
    show(stage);
    return stage;
}

ZStage *StarterPackage::addStage(const QString &name, const QSizeF &size)
{
    auto *stage = new ZStage;
    stage->setName(name);
    stage->setSize(size);
    document().appendStage(stage);
    return stage;
}

void StarterPackage::show(ZStage *stage)
{
    designer().setCurrentStage(stage);
    if (ZExplorer *view = explorer())
        view->setPagePosition(std::min(1.0, 700.0 / std::max(stage->width(), stage->height())), 20,
                              20, false);
    spin(200);
}

bool StarterPackage::waitForIcons()
{
    return ZPackageGenerator::waitForIcons(m_packageFolder, kIconTimeout);
}

// The collect renders the stage the page view shows; the other stages of the document get
// their icons here, each rendered by the grab service while the page view shows it.
bool StarterPackage::collectDocument(const QString &name)
{
    ZStage *main = document().mainStage();
    show(main);
    if (!resource().collectDocumentAsTemplate(name, kPackageGuid))
        return false;
    // The main stage's icon, and its copy as the template's icon.
    spin(500);
    QDirIterator it(m_packageFolder + QStringLiteral("/Document/Stage"),
                    { QStringLiteral("info.ini") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString icon = info.dir().filePath(QStringLiteral("icon.png"));
        if (QFileInfo(icon).isFile())
            continue;
        QSettings settings(info.absoluteFilePath(), QSettings::IniFormat);
        const QString stageName = settings.value(QStringLiteral("INFO/name")).toString();
        // The main stage (index -1) is among them when its own grab is slower than the wait.
        ZStage *stage = nullptr;
        for (int i = -1; i < document().stageCount() && !stage; ++i) {
            if (document().getStageAt(i)->name() == stageName)
                stage = document().getStageAt(i);
        }
        if (!stage) {
            fail(QStringLiteral("no stage is named %1").arg(stageName));
            return false;
        }
        show(stage);
        bool answered = false;
        stage->grabImage(
            QUrl::fromLocalFile(icon), 256, [&answered](void *, QVariant &) { answered = true; },
            QVariant(), true);
        if (!ZPackageGenerator::waitFor([&answered] { return answered; }, kIconTimeout))
            break;
    }
    show(main);
    if (!waitForIcons())
        return false;
    document().close();
    return true;
}

// Symbols, effect groups, photo frames and shape styles, collected from one scratch page.
bool StarterPackage::buildSymbolsAndStyles()
{
    ZStage *stage = newDocument(QSizeF(1000, 700));
    if (!stage || !setColourBackground(stage, Qt::white))
        return false;
    ZResource &library = resource();
    const QPen outline(QColor(0x30, 0x30, 0x30), 3);

    // Symbols.
    struct Symbol
    {
        QString name;
        QString guid;
        QRectF rect;
        QBrush fill;
        QPen pen;
    };
    const QPen none(Qt::NoPen);
    const Symbol symbols[] = {
        { QStringLiteral("蓝色方块"), kRectangle, QRectF(20, 20, 180, 110),
          QColor(0x4a, 0x7f, 0xc1), none },
        { QStringLiteral("橙色圆"), kEllipse, QRectF(220, 20, 120, 120), QColor(0xf0, 0xa0, 0x30),
          outline },
        { QStringLiteral("绿色五边形"), kRegularPolygon, QRectF(360, 20, 130, 120),
          QColor(0x4f, 0x9a, 0x40), none },
        { QStringLiteral("红色圆环"), kRing, QRectF(510, 20, 120, 120), QColor(0xd0, 0x40, 0x40),
          none },
        // A line: its pen draws it and its arrow head.
        { QStringLiteral("指向箭头"), kArrow, QRectF(650, 40, 180, 80), QBrush(Qt::NoBrush),
          QPen(QColor(0x30, 0x90, 0xc0), 8) },
        { QStringLiteral("对话框"), kRoundCallout, QRectF(20, 160, 220, 130),
          QColor(0xff, 0xf4, 0xc0), outline },
    };
    for (const Symbol &entry : symbols) {
        ZSymbol *symbol = addShape(stage, entry.guid, entry.rect, entry.fill, entry.pen);
        if (!symbol)
            return false;
        symbol->setName(entry.name);
        spin(50);
        if (!library.collectSymbol(symbol, entry.name, kPackageGuid, QString()))
            return false;
    }
    if (!waitForIcons())
        return false;

    // Shape styles: the pen, brush and background of styled shapes.
    struct Style
    {
        QString name;
        QBrush fill;
        QPen pen;
    };
    QPen dashed(QColor(0x30, 0x60, 0xa0), 4, Qt::DashLine);
    const Style styles[] = {
        { QStringLiteral("蓝色描边"), QBrush(Qt::NoBrush), QPen(QColor(0x30, 0x60, 0xa0), 5) },
        { QStringLiteral("橙色填充"), QBrush(QColor(0xf0, 0xa0, 0x30)),
          QPen(QColor(0xa0, 0x60, 0x10), 2) },
        { QStringLiteral("虚线框"), QBrush(QColor(0xee, 0xf4, 0xff)), dashed },
    };
    double x = 280;
    for (const Style &entry : styles) {
        ZSymbol *symbol =
            addShape(stage, kRectangle, QRectF(x, 170, 140, 100), entry.fill, entry.pen);
        if (!symbol)
            return false;
        x += 160;
        spin(50);
        if (!library.collectShapeStyle(symbol->visual(), entry.name, kPackageGuid))
            return false;
    }

    // Effect groups, collected from the shapes that show them.
    ZSymbol *shadowed =
        addShape(stage, kRectangle, QRectF(40, 340, 160, 110), QColor(0x4a, 0x7f, 0xc1));
    ZSymbol *glowing =
        addShape(stage, kEllipse, QRectF(260, 340, 130, 130), QColor(0xf0, 0xc0, 0x20));
    ZSymbol *both =
        addShape(stage, kRectangle, QRectF(450, 340, 160, 110), QColor(0x4f, 0x9a, 0x40));
    if (!shadowed || !glowing || !both)
        return false;
    if (!addEffect(shadowed, kDropShadow,
                   { { QStringLiteral("opacity"), 0.4 }, { QStringLiteral("blur"), 12.0 } }) ||
        !addEffect(glowing, kOuterGlow,
                   { { QStringLiteral("color"), QColor(0xff, 0xe0, 0x60) },
                     { QStringLiteral("size"), 16.0 } }) ||
        !addEffect(both, kOuterGlow,
                   { { QStringLiteral("color"), QColor(0x80, 0xd0, 0xff) },
                     { QStringLiteral("size"), 10.0 } }) ||
        !addEffect(both, kDropShadow,
                   { { QStringLiteral("offsetX"), 10.0 }, { QStringLiteral("offsetY"), 10.0 } }))
        return false;
    spin(300);
    if (!library.collectEffectGroup(shadowed->effect(), QStringLiteral("柔和阴影"), kPackageGuid) ||
        !library.collectEffectGroup(glowing->effect(), QStringLiteral("金色光晕"), kPackageGuid) ||
        !library.collectEffectGroup(both->effect(), QStringLiteral("光晕加阴影"), kPackageGuid))
        return false;
    if (!waitForIcons())
        return false;

    // Photo frames: the border-image frame with the library's wooden border, tinted, and with
    // a white border of our own.
    const QString whitePath = m_scratch + QStringLiteral("/white-border.png");
    if (!whiteBorder().save(whitePath))
        return false;
    struct Frame
    {
        QString name;
        QUrl picture; // empty: the template's own border
        int border;
        double hue;
    };
    const Frame frames[] = {
        { QStringLiteral("深色木框"), QUrl(), 16, -0.05 },
        { QStringLiteral("白边相框"), QUrl::fromLocalFile(whitePath), 12, 0 },
    };
    x = 660;
    for (const Frame &entry : frames) {
        ZSymbol *symbol =
            addShape(stage, kRectangle, QRectF(x, 320, 140, 140), QColor(0x9c, 0xc8, 0xf0));
        if (!symbol)
            return false;
        x += 170;
        ZGrabObject *made = library.createFrameByGuid(kBorderImageFrame, QVariant());
        auto *frame = qobject_cast<ZSymbolFrame *>(made);
        if (!frame || !frame->attribute()) {
            delete made;
            fail(QStringLiteral("the border-image frame does not load"));
            return false;
        }
        QObject *attributes = frame->attribute();
        if (!entry.picture.isEmpty())
            attributes->setProperty("frame", entry.picture);
        for (const char *side : { "borderLeft", "borderRight", "borderTop", "borderBottom" })
            attributes->setProperty(side, entry.border);
        attributes->setProperty("hue", entry.hue);
        if (!symbol->setFrame(frame, true, false)) {
            delete frame;
            fail(QStringLiteral("the symbol refused its frame"));
            return false;
        }
        spin(50);
        if (!library.collectPhotoFrame(symbol, entry.name, kPackageGuid))
            return false;
    }

    // Backgrounds: two colours and the gradient, each shown on the page while collected.
    const QColor backgroundColours[] = { QColor(0xe8, 0xf2, 0xfc), QColor(0xfb, 0xf3, 0xe4) };
    const QString backgroundNames[] = { QStringLiteral("浅蓝"), QStringLiteral("米黄") };
    for (int i = 0; i < 2; ++i) {
        if (!setColourBackground(stage, backgroundColours[i]))
            return false;
        spin(50);
        if (!library.collectBackground(stage->background(), backgroundNames[i], kPackageGuid) ||
            !waitForIcons())
            return false;
    }
    if (!setGradientBackground(stage))
        return false;
    spin(50);
    if (!library.collectBackground(stage->background(), QStringLiteral("蓝白渐变"), kPackageGuid) ||
        !waitForIcons())
        return false;
    document().close();
    return true;
}

// A presentation: a title page and three further pages at 1280 x 720.
bool StarterPackage::buildPresentation()
{
    const QSizeF size(1280, 720);
    ZStage *cover = newDocument(size);
    if (!cover || !setGradientBackground(cover))
        return false;
    cover->setName(QStringLiteral("封面"));
    const QColor dark(0x20, 0x30, 0x50);
    const QColor accent(0xf0, 0xa0, 0x30);
    if (!addShape(cover, kRectangle, QRectF(0, 470, 1280, 16), accent) ||
        !addText(cover, QRectF(120, 250, 1040, 120), QStringLiteral("演示标题"), 96, dark) ||
        !addText(cover, QRectF(120, 520, 1040, 60), QStringLiteral("副标题 · 作者 · 日期"), 36,
                 dark))
        return false;

    ZStage *contents = addStage(QStringLiteral("目录"), size);
    if (!setColourBackground(contents, Qt::white) ||
        !addShape(contents, kRectangle, QRectF(0, 0, 60, 720), QColor(0x4a, 0x7f, 0xc1)) ||
        !addText(contents, QRectF(120, 60, 1000, 90), QStringLiteral("目录"), 64, dark))
        return false;
    for (int i = 0; i < 3; ++i) {
        const double y = 200 + i * 140;
        if (!addShape(contents, kEllipse, QRectF(140, y, 80, 80), accent) ||
            !addText(contents, QRectF(260, y + 10, 800, 60), QStringLiteral("第%1部分").arg(i + 1),
                     44, dark))
            return false;
    }

    ZStage *body = addStage(QStringLiteral("内容"), size);
    if (!setColourBackground(body, Qt::white) ||
        !addShape(body, kRectangle, QRectF(0, 0, 1280, 120), QColor(0x4a, 0x7f, 0xc1)) ||
        !addText(body, QRectF(80, 24, 1100, 80), QStringLiteral("内容标题"), 56, Qt::white) ||
        !addShape(body, kRectangle, QRectF(80, 180, 520, 460), QColor(0xe8, 0xf2, 0xfc),
                  QPen(QColor(0x4a, 0x7f, 0xc1), 2)) ||
        !addText(body, QRectF(680, 200, 520, 400),
                 QStringLiteral("在这里写下要点。\n第二个要点。\n第三个要点。"), 36, dark))
        return false;

    ZStage *end = addStage(QStringLiteral("结尾"), size);
    if (!setGradientBackground(end) ||
        !addText(end, QRectF(0, 300, 1280, 120), QStringLiteral("谢谢观看"), 96, dark,
                 Qt::AlignHCenter))
        return false;

    return collectDocument(QStringLiteral("演示文稿"));
}

// A poster: one tall page with a second page for the back.
bool StarterPackage::buildPoster()
{
    const QSizeF size(840, 1188);
    ZStage *front = newDocument(size);
    if (!front || !setColourBackground(front, QColor(0xfb, 0xf3, 0xe4)))
        return false;
    front->setName(QStringLiteral("正面"));
    const QColor dark(0x3a, 0x28, 0x18);
    if (!addShape(front, kEllipse, QRectF(170, 140, 500, 500), QColor(0xf0, 0xa0, 0x30)) ||
        !addShape(front, kRing, QRectF(120, 90, 600, 600), QColor(0xd0, 0x40, 0x40)) ||
        !addText(front, QRectF(60, 760, 720, 140), QStringLiteral("活动海报"), 110, dark,
                 Qt::AlignHCenter) ||
        !addText(front, QRectF(60, 960, 720, 120), QStringLiteral("时间 · 地点 · 主办方"), 40, dark,
                 Qt::AlignHCenter))
        return false;

    ZStage *back = addStage(QStringLiteral("背面"), size);
    if (!setColourBackground(back, Qt::white) ||
        !addShape(back, kRectangle, QRectF(60, 60, 720, 1068), QColor(0xfb, 0xf3, 0xe4),
                  QPen(QColor(0xf0, 0xa0, 0x30), 6)) ||
        !addText(back, QRectF(120, 140, 600, 100), QStringLiteral("详细介绍"), 64, dark))
        return false;

    return collectDocument(QStringLiteral("海报"));
}

// A photo album: a cover and two pages of picture places.
bool StarterPackage::buildAlbum()
{
    const QSizeF size(1000, 750);
    ZStage *cover = newDocument(size);
    if (!cover || !setColourBackground(cover, QColor(0x2e, 0x3b, 0x4e)))
        return false;
    cover->setName(QStringLiteral("相册封面"));
    if (!addShape(cover, kRectangle, QRectF(250, 120, 500, 380), QColor(0x9c, 0xc8, 0xf0),
                  QPen(Qt::white, 12)) ||
        !addText(cover, QRectF(100, 560, 800, 100), QStringLiteral("我的相册"), 72, Qt::white,
                 Qt::AlignHCenter))
        return false;

    for (int page = 1; page <= 2; ++page) {
        ZStage *stage = addStage(QStringLiteral("第%1页").arg(page), size);
        if (!setColourBackground(stage, QColor(0xf6, 0xf4, 0xee)))
            return false;
        for (int i = 0; i < 2; ++i) {
            const QRectF place(80 + i * 440, 120 + (page == 2 ? i * 120 : 0), 400, 300);
            if (!addShape(stage, kRectangle, place, QColor(0xd8, 0xe4, 0xf0),
                          QPen(Qt::white, 10)) ||
                !addText(stage, QRectF(place.left(), place.bottom() + 20, place.width(), 50),
                         QStringLiteral("照片说明"), 28, QColor(0x50, 0x50, 0x50),
                         Qt::AlignHCenter))
                return false;
        }
    }

    return collectDocument(QStringLiteral("相册"));
}

bool StarterPackage::build()
{
    // The package, made as the resource manager makes one and then named.
    auto *package = qobject_cast<ZResourcePackage *>(
        resource().addNewPackage(ZResource::PackageType(kPackageType)));
    if (!package) {
        fail(QStringLiteral("no package could be made"));
        return false;
    }
    const QString iconPath = QDir(m_scratch).filePath(ZPackageGenerator::IconFile);
    if (!packageIcon().save(iconPath))
        return false;
    package->setName(kPackageName);
    package->setGuid(kPackageGuid);
    package->setIcon(QUrl::fromLocalFile(iconPath), false);
    if (!package->updateIndexFile()) {
        fail(QStringLiteral("the package index could not be written"));
        return false;
    }
    m_packageFolder = package->resUrl().toLocalFile();
    return buildSymbolsAndStyles() && buildPresentation() && buildPoster() && buildAlbum();
}

} // namespace

int main(int argc, char **argv)
{
    return ZPackageGenerator::run(
        argc, argv, "zekra_starter_package", kPackageGuid,
        [](const QString &scratch, const QString &) { return StarterPackage(scratch).build(); });
}
