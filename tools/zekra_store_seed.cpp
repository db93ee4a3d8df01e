// zekra_store_seed PACKAGES_FOLDER OUTPUT_FOLDER
//
// Makes the demo catalogue that zekra-store-server --seed reads: the shipped packages split
// into one package per kind, with package and item GUIDs of their own (name-based on the
// shipped ones, so every build gives the same GUIDs and a user who has the shipped library
// still installs something new), each packed into a ".zpk" file; their icons and overview
// pictures; five advert pictures (JPEG); and "catalogue.json", which names them all:
//
//   OUTPUT/catalogue.json
//   OUTPUT/packages/<md5>.zpk
//   OUTPUT/packageDes/<subDir><md5>/icon.png, overview1.png ...
//   OUTPUT/other/HomeAd/01.jpg ... 05.jpg
//
// The output is written beside it first and replaces OUTPUT whole at the end.
#include "document/storage/ZContainer.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Namespace of the name-based GUIDs the seed gives its packages and items.
const QUuid kSeedNamespace(QStringLiteral("{3c5f0e8a-2b7d-4f61-9a0c-5d2e8b7f4a19}"));
// Ends in a slash because makeSeed joins the package's MD5 straight onto it. The same text goes
// into the catalogue as "subDir", so the folder on disk and the entry agree.
const QString kSubDir = QStringLiteral("seed/");
// An upper limit per package: one with fewer pictures that load gets fewer overviews.
const int kOverviews = 3;
// Also the number of colour pairs in drawAdvert, which is indexed by advert number less one. A
// higher count needs as many more pairs there.
const int kAdverts = 5;
// Fixed, so that every run writes the same advert bytes.
const int kAdvertQuality = 90;

// The pattern has no anchors and takes no braces, so it finds GUIDs inside longer paths and file
// texts. It matches both letter cases, and callers turn a match to upper case before they compare
// it or look it up.
const QRegularExpression &guidPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    return pattern;
}

// A version 5 UUID is a hash of the namespace and the name, so equal names give equal GUIDs in
// every run. Changing the namespace or the way a caller builds the name gives new GUIDs to
// everything already seeded. The form is upper case without braces, the same as the GUIDs
// collected from paths and files.
QString seedGuid(const QString &name)
{
    return QUuid::createUuidV5(kSeedNamespace, name).toString(QUuid::WithoutBraces).toUpper();
}

// Only prints; the caller still has to return its own non-zero exit code.
void fail(const QString &message)
{
    std::fprintf(stderr, "zekra_store_seed: %s\n", qPrintable(message));
}

// The catalogue's place for one kind of package.
struct KindInfo
{
    const char *suffix; // the split package's name suffix ("" for the documents)
    // Also part of the name from which the package GUID is made, so changing it changes that GUID.
    const char *kind; // the catalogue's kind
    const char *label; // added to the package name
    // This and the sub-title must repeat a title and one of its sub-titles from categories(),
    // because the catalogue links a package to its category by these texts alone.
    const char *title; // category title
    const char *subTitle;
    // Zero means free. A value above zero also switches the advert line and the third tag to the
    // paid wording.
    int price;
};

// Each suffix must be unique and equal what is left of a split package's name once the source name
// is cut off; makeSeed stops on a suffix that is not here. SeedPackage keeps pointers into this
// table, so it has to live as long as the program.
const KindInfo kKinds[] = {
    { "", "document", "模板", "模板", "文档", 8 },
    { "_symbol", "symbol", "符号", "符号", "常用", 0 },
    { "_shapeStyle", "shapeStyle", "形状样式", "符号", "样式", 0 },
    { "_shapeFrame", "shapeFrame", "形状", "符号", "形状", 0 },
    { "_background", "background", "背景", "背景", "画面", 0 },
    { "_effect", "effect", "特效", "特效", "动画", 5 },
    { "_photoFrame", "photoFrame", "相框", "相框", "边框", 0 },
    { "_maskFrame", "maskFrame", "遮罩", "相框", "遮罩", 3 },
    { "_brushStyle", "brushStyle", "画笔", "特效", "画笔", 0 },
    { "_brushShape", "brushShape", "笔形", "特效", "画笔", 0 },
    { "_mapChart", "mapChart", "地图", "模板", "地图", 0 },
};

// The plain strings are UTF-8 bytes and are decoded with fromUtf8 when the catalogue is written.
struct Category
{
    const char *title;
    const char *use;
    const char *color;
    QStringList subTitles;
};

const QList<Category> &categories()
{
    static const QList<Category> list = {
        { "符号", "标绘", "#D9534F", { "常用", "样式", "形状" } },
        { "背景", "演示", "#5B9BD5", { "画面" } },
        { "特效", "动画", "#70AD47", { "动画", "画笔" } },
        { "相框", "相册", "#FFC000", { "边框", "遮罩" } },
        { "模板", "办公", "#7F6084", { "文档", "地图" } },
    };
    return list;
}

// One package of the seed, between the split and the catalogue.
struct SeedPackage
{
    // Shared by all parts of one shipped package: it finds the shipped folder with the original
    // icon and groups the parts as related.
    QString sourceGuid;
    QString sourceName;
    const KindInfo *kind = nullptr;
    // Lies in the scratch folder, so it can be read only while makeSeed runs.
    QString splitFolder;
    QString guid;
    QString name;
    // Hex MD5 of the packed file. It names both the ".zpk" file and the picture folder, and stays
    // empty until the package is packed.
    QString md5;
    qint64 size = 0;
    // Full paths inside the ".new" folder, which drawAdvert loads from; the catalogue gets the
    // bare file names.
    QStringList overviews;
};

// QFile::copy does not overwrite, so an old target is removed first. The result of the removal is
// ignored because there is often nothing to remove.
bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
}

// Copies files only and makes folders as files need them, so empty folders are not carried over.
// It stops at the first failure and leaves what it has copied so far.
bool copyTree(const QString &source, const QString &target)
{
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!copyFile(file, QDir(target).filePath(QDir(source).relativeFilePath(file))))
            return false;
    }
    return true;
}

// A directory iterator promises no order, so the paths are sorted to make everything numbered or
// listed from them the same in each run. Hidden files are left out here, while copyTree takes
// them.
QStringList sortedFiles(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The GUIDs that name things of the package: in its path names and in its index and info
// files (item, category and sub-category GUIDs, sub-categories named by a GUID); each with the
// file where it was first found.
QList<QPair<QString, QString>> identityGuids(const QString &folder)
{
    // A list, not a hash, because copyRenamed numbers some of these GUIDs in the order in which
    // they were found.
    QList<QPair<QString, QString>> guids;
    // The lambda holds this by reference, so each GUID is paired with the file the loop below is
    // on at that moment.
    QString current;
    const auto collect = [&guids, &current](const QString &text) {
        auto matches = guidPattern().globalMatch(text);
        while (matches.hasNext()) {
            const QString guid = matches.next().captured(0).toUpper();
            const bool known = std::any_of(guids.cbegin(), guids.cend(), [&guid](const auto &pair) {
                return pair.first == guid;
            });
            if (!known)
                guids << qMakePair(guid, current);
        }
    };
    for (const QString &relative : sortedFiles(folder)) {
        current = relative;
        collect(relative);
        const QString name = QFileInfo(relative).fileName();
        if (name == QLatin1String("index.json") || name == QLatin1String("info.ini")) {
            QFile file(QDir(folder).filePath(relative));
            if (file.open(QIODevice::ReadOnly))
                collect(QString::fromUtf8(file.readAll()));
        }
    }
    return guids;
}

// Makes one pass over the text and builds a new string, so a GUID that was just put in is not
// looked up again. The keys of the map must be upper case; the text may use either case.
QString replaceGuids(QString text, const QHash<QString, QString> &map)
{
    QString out;
    int last = 0;
    auto matches = guidPattern().globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        const auto found = map.constFind(match.captured(0).toUpper());
        // "last" stays where it is, so an unknown GUID is copied unchanged together with the text
        // before the next replacement, or with the tail.
        if (found == map.constEnd())
            continue;
        out += text.midRef(last, match.capturedStart() - last);
        out += *found;
        last = match.capturedEnd();
    }
    out += text.midRef(last);
    return out;
}

// Copies a split package folder under its new GUID, with every GUID that names the package or
// one of its items replaced by a name-based one, and the package's name set. A GUID of the
// shipped package gives the name; one the library made while splitting (a category that had
// none) is named after the file where it stands, and its place there.
bool copyRenamed(const SeedPackage &package, const QString &splitGuid,
                 const QSet<QString> &shippedGuids, const QString &shippedFolder,
                 const QString &target)
{
    // Old GUID to new GUID. It is filled completely before any file is copied, so a GUID gets the
    // same replacement in path names, index files and info files.
    QHash<QString, QString> map;
    QHash<QString, int> madeInFile;
    for (const auto &found : identityGuids(package.splitFolder)) {
        // Example: the first two GUIDs that are not shipped ones and were first found in
        // "index.json" are named "index.json#0" and "index.json#1". Their random values never
        // enter the name, so the result can be repeated.
        const QString name = shippedGuids.contains(found.first)
            ? found.first
            : found.second + QLatin1Char('#') + QString::number(madeInFile[found.second]++);
        // The package GUID is part of the name, so an item that occurs in two seed packages gets a
        // different GUID in each.
        map.insert(found.first,
                   seedGuid(QStringLiteral("item/") + package.guid + QLatin1Char('/') + name));
    }
    // Must come after the loop: the loop may have given the package's own GUID an item GUID, and
    // this insert replaces that entry.
    map.insert(splitGuid.toUpper(), package.guid);
    for (const QString &relative : sortedFiles(package.splitFolder)) {
        const QString from = QDir(package.splitFolder).filePath(relative);
        const QString to = QDir(target).filePath(replaceGuids(relative, map));
        const QString suffix = QFileInfo(relative).suffix().toLower();
        // The package icon comes as shipped: the split writes it anew, and the bytes of that
        // copy differ from one run to the next.
        const QString shippedIcon = shippedFolder + QStringLiteral("/icon.png");
        if (relative == QLatin1String("icon.png") && QFileInfo(shippedIcon).isFile()) {
            if (!copyFile(shippedIcon, to))
                return false;
            continue;
        }
        // Other files are copied byte for byte, since decoding them as UTF-8 and encoding them
        // again would damage pictures and other binary data.
        if (suffix != QLatin1String("json") && suffix != QLatin1String("ini")) {
            if (!copyFile(from, to))
                return false;
            continue;
        }
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = replaceGuids(QString::fromUtf8(in.readAll()), map).toUtf8();
        // Only the index at the top of the package matches, because the path is relative; index
        // files in subfolders get the GUID replacement and nothing more.
        if (relative == QLatin1String("index.json")) {
            QJsonObject index = QJsonDocument::fromJson(bytes).object();
            index.insert(QStringLiteral("guid"), package.guid);
            index.insert(QStringLiteral("name"), package.name);
            index.insert(QStringLiteral("authorId"), -1);
            bytes = QJsonDocument(index).toJson();
        }
        QSaveFile out(to);
        // The order counts: the folder must exist before the file is opened, and the file appears
        // under its name only at commit.
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !out.open(QIODevice::WriteOnly) ||
            out.write(bytes) != bytes.size() || !out.commit())
            return false;
    }
    return true;
}

// An empty result means the file could not be read; size is set only on success.
QByteArray md5Of(const QString &path, qint64 *size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QByteArray();
    *size = file.size();
    return hash.result().toHex();
}

// A picture scaled into a square of side pixels on a transparent ground, saved as PNG.
bool savePicture(const QString &source, const QString &target, int side)
{
    // In 8 bits a channel: the smooth scaling of a 16-bit picture (loaded as RGBA64) does not
    // give the same pixels from one run to the next.
    const QImage image = QImage(source).convertToFormat(QImage::Format_ARGB32);
    // Converting an image that failed to load gives a null image again, so this one check covers a
    // missing or unreadable source.
    if (image.isNull())
        return false;
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&out);
    // Centres the picture. With side 128, a 400x200 source is scaled to 128x64 and drawn at (0,
    // 32). Smaller sources are scaled up in the same way.
    painter.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    painter.end();
    return QDir().mkpath(QFileInfo(target).absolutePath()) && out.save(target, "PNG");
}

// The item pictures of a package folder: the items' icons and the picture files of the
// picture kinds, in name order.
QStringList itemPictures(const QString &folder)
{
    QStringList pictures;
    for (const QString &relative : sortedFiles(folder)) {
        // A path without a slash lies at the top of the package, like its own "icon.png", and is
        // no item picture. Files ending in "_mask.png" are left out as well.
        if (!relative.contains(QLatin1Char('/')) || !relative.endsWith(QLatin1String(".png")) ||
            relative.endsWith(QLatin1String("_mask.png")))
            continue;
        pictures << QDir(folder).filePath(relative);
    }
    return pictures;
}

// Numbers run from 1 to kAdverts. The overviews must be saved already, because they are loaded
// from disk here.
bool drawAdvert(int number, const QList<SeedPackage> &packages, const QString &target)
{
    static const QColor colors[kAdverts][2] = {
        { QColor("#1F3B73"), QColor("#4A90D9") }, { QColor("#7A1F2B"), QColor("#E0604F") },
        { QColor("#1E5631"), QColor("#6DBE45") }, { QColor("#5B2C6F"), QColor("#B07CC6") },
        { QColor("#7A4B00"), QColor("#F2A93B") },
    };
    // Wraps round when there are fewer packages than adverts: with three packages, advert 4 shows
    // the first one again. The list must not be empty, or this divides by zero; makeSeed returns
    // earlier in that case.
    const SeedPackage &package = packages.at((number - 1) % packages.size());
    QImage image(1208, 470, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, image.width(), image.height());
    ground.setColorAt(0, colors[number - 1][0]);
    ground.setColorAt(1, colors[number - 1][1]);
    painter.fillRect(image.rect(), ground);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 40));
    // Four translucent circles that step right and down while they shrink, from radius 140 at
    // (900, 80) to radius 80 at (1080, 350).
    for (int i = 0; i < 4; ++i)
        painter.drawEllipse(QPointF(900 + 60 * i, 80 + 90 * i), 140 - 20 * i, 140 - 20 * i);
    QFont font = painter.font();
    font.setPixelSize(56);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(70, 120, 700, 90), Qt::AlignLeft | Qt::AlignVCenter, package.name);
    font.setPixelSize(28);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(
        QRect(70, 220, 700, 60), Qt::AlignLeft | Qt::AlignVCenter,
        QString::fromUtf8(package.kind->price > 0 ? "精品素材 · 积分购买" : "免费素材 · 立即下载"));
    // Tiles of 110 pixels with gaps of 20, so three overviews start at x 70, 200 and 330. One that
    // does not load leaves its place empty.
    int x = 70;
    for (const QString &picture : package.overviews) {
        const QImage icon(picture);
        if (!icon.isNull())
            painter.drawImage(QRect(x, 310, 110, 110),
                              icon.scaled(110, 110, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        x += 130;
    }
    // The painter must let go of the image before it is saved.
    painter.end();
    return QDir().mkpath(QFileInfo(target).absolutePath()) &&
        image.save(target, "JPG", kAdvertQuality);
}

// The advert picture's name: "01.jpg" for the first.
QString advertName(int number)
{
    return QStringLiteral("%1.jpg").arg(number, 2, 10, QLatin1Char('0'));
}

bool writeJson(const QString &path, const QJsonObject &object)
{
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(object).toJson();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Works in two scratch libraries: "split" holds a copy of the shipped packages, which the library
// splits there, and "final" holds the parts under their seed GUIDs. Returns 0 on success and 1 on
// failure; a failure before the last step leaves an existing OUTPUT as it was.
int makeSeed(const QString &source, const QString &output)
{
    // Its destructor deletes the working folders on every return path.
    QTemporaryDir scratch;
    const QString splitResources = scratch.filePath(QStringLiteral("split/Resource"));
    const QString finalResources = scratch.filePath(QStringLiteral("final/Resource"));
    if (!scratch.isValid() || !QDir().mkpath(scratch.filePath(QStringLiteral("split/Template"))) ||
        !QDir().mkpath(scratch.filePath(QStringLiteral("final/Template"))) ||
        !QDir().mkpath(finalResources + QStringLiteral("/Packages")) ||
        !copyTree(source, splitResources + QStringLiteral("/Packages"))) {
        fail(QStringLiteral("the working folders could not be made from %1").arg(source));
        return 1;
    }

    // Every GUID in the shipped paths and in the shipped .json and .ini files, in upper case.
    // copyRenamed uses the set to tell shipped GUIDs from those made by the split, so it is read
    // from the source and not from the scratch copy.
    QSet<QString> shippedGuids;
    for (const QString &relative : sortedFiles(source)) {
        QFile file(QDir(source).filePath(relative));
        QString text = relative;
        if (file.open(QIODevice::ReadOnly) &&
            (relative.endsWith(QLatin1String(".json")) || relative.endsWith(QLatin1String(".ini"))))
            text += QString::fromUtf8(file.readAll());
        auto matches = guidPattern().globalMatch(text);
        while (matches.hasNext())
            shippedGuids.insert(matches.next().captured(0).toUpper());
    }

    // The split, on a scratch copy of the shipped packages.
    QList<SeedPackage> packages;
    QHash<QString, QString> splitGuids; // seed GUID -> GUID the split gave
    {
        // The package pointers from this library are used only inside this block. What is needed
        // later is kept as strings in SeedPackage, and the split files themselves stay in the
        // scratch folder.
        ZResource library;
        if (!library.initialize(
                QUrl::fromLocalFile(scratch.filePath(QStringLiteral("split/Template/"))),
                QUrl::fromLocalFile(splitResources + QLatin1Char('/')))) {
            fail(QStringLiteral("the shipped packages could not be read"));
            return 1;
        }
        QList<ZResourcePackage *> shipped = library.packageList();
        // A fixed order matters beyond the listing: dates, download counts and the packages shown
        // on adverts are worked out from the position in the list.
        std::sort(shipped.begin(), shipped.end(),
                  [](ZResourcePackage *a, ZResourcePackage *b) { return a->guid() < b->guid(); });
        for (ZResourcePackage *package : shipped) {
            const QString sourceGuid = package->guid();
            const QString sourceName = package->name();
            const QString folder = package->resUrl().toLocalFile();
            QList<QPair<QString, ZResourcePackage *>> parts;
            // Cuts the source name off the front: for a package "Foo", the part "Foo_effect"
            // leaves "_effect", which is looked up in kKinds.
            for (ZResourcePackage *part : package->splitPackage())
                parts << qMakePair(part->name().mid(sourceName.size()), part);
            // A document template package is also a part itself. It goes first, with the empty
            // suffix that stands for the "document" kind.
            if (package->type() == ZResource::PT_DocumentTemplate && QFileInfo(folder).isDir())
                parts.prepend(qMakePair(QString(), package));
            for (const auto &part : qAsConst(parts)) {
                SeedPackage seed;
                for (const KindInfo &kind : kKinds) {
                    if (part.first == QLatin1String(kind.suffix))
                        seed.kind = &kind;
                }
                if (!seed.kind) {
                    fail(QStringLiteral("unknown kind %1").arg(part.first));
                    return 1;
                }
                seed.sourceGuid = sourceGuid;
                seed.sourceName = sourceName;
                seed.splitFolder = part.second->resUrl().toLocalFile();
                // Built from the shipped GUID and the kind alone, so a package that is given
                // another name keeps its seed GUID.
                seed.guid = seedGuid(QStringLiteral("package/") + sourceGuid + QLatin1Char('/') +
                                     QLatin1String(seed.kind->kind));
                seed.name =
                    sourceName + QStringLiteral(" · ") + QString::fromUtf8(seed.kind->label);
                // copyRenamed needs the GUID from the split to find it in the files and replace
                // it.
                splitGuids.insert(seed.guid, part.second->guid());
                packages << seed;
            }
        }
    }
    if (packages.isEmpty()) {
        fail(QStringLiteral("the shipped packages hold nothing to split"));
        return 1;
    }

    // The packages under their seed GUIDs, in a library of their own, then packed.
    QJsonArray index;
    for (const SeedPackage &package : qAsConst(packages)) {
        if (!copyRenamed(package, splitGuids.value(package.guid), shippedGuids,
                         source + QLatin1Char('/') + package.sourceGuid,
                         finalResources + QStringLiteral("/Packages/") + package.guid)) {
            fail(QStringLiteral("the package %1 could not be copied").arg(package.name));
            return 1;
        }
        // The final library gets an index of its own that lists the packages by seed GUID.
        index.append(QJsonObject { { QStringLiteral("guid"), package.guid },
                                   { QStringLiteral("visible"), true } });
    }
    {
        QSaveFile file(finalResources + QStringLiteral("/Packages/index.json"));
        const QByteArray bytes = QJsonDocument(index).toJson();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return 1;
    }

    // Beside OUTPUT and not in the temporary folder, so the move at the end is a rename within one
    // parent folder.
    const QString next = output + QStringLiteral(".new");
    // Clears what a stopped run may have left, so that no old files end up in the result.
    QDir(next).removeRecursively();
    if (!QDir().mkpath(next + QStringLiteral("/packages"))) {
        fail(QStringLiteral("cannot make %1").arg(next));
        return 1;
    }
    {
        // Nothing in this block calls the library once it is loaded; a failure to load stops the
        // run before anything is packed.
        ZResource library;
        if (!library.initialize(
                QUrl::fromLocalFile(scratch.filePath(QStringLiteral("final/Template/"))),
                QUrl::fromLocalFile(finalResources + QLatin1Char('/')))) {
            fail(QStringLiteral("the split packages could not be read"));
            return 1;
        }
        for (SeedPackage &package : packages) {
            // The final name holds the MD5 of the packed bytes, which is known only after packing.
            // Each round renames this file away, so the name is free for the next package.
            const QString packed = next + QStringLiteral("/packages/packing.zpk");
            // The library's package export, without its progress display.
            if (!zss::packFolder(packed,
                                 QDir(finalResources + QStringLiteral("/Packages/") + package.guid),
                                 0, 100)) {
                fail(QStringLiteral("the package %1 could not be packed").arg(package.name));
                return 1;
            }
            package.md5 = QString::fromLatin1(md5Of(packed, &package.size));
            const QString file =
                next + QStringLiteral("/packages/") + package.md5 + QStringLiteral(".zpk");
            if (package.md5.isEmpty() || !QFile::rename(packed, file)) {
                fail(QStringLiteral("the package file %1 could not be written").arg(file));
                return 1;
            }
            // Pictures: the package icon and up to three item pictures as overviews.
            const QString folder = finalResources + QStringLiteral("/Packages/") + package.guid;
            const QString des =
                next + QStringLiteral("/packageDes/") + kSubDir + package.md5 + QLatin1Char('/');
            const QStringList pictures = itemPictures(folder);
            QString icon = folder + QStringLiteral("/icon.png");
            // Falls back to the first item picture. A package with neither an icon nor an item
            // picture fails in savePicture, and that ends the run.
            if (!QFileInfo(icon).isFile() && !pictures.isEmpty())
                icon = pictures.first();
            if (!savePicture(icon, des + QStringLiteral("icon.png"), 128)) {
                fail(QStringLiteral("the icon of %1 could not be written").arg(package.name));
                return 1;
            }
            // Numbers follow the pictures saved, not those tried: if the first does not load and
            // the second does, the second becomes "overview1.png". A bad picture is skipped here
            // and is no error.
            for (int i = 0; i < pictures.size() && package.overviews.size() < kOverviews; ++i) {
                const QString name =
                    QStringLiteral("overview%1.png").arg(package.overviews.size() + 1);
                if (savePicture(pictures.at(i), des + name, 320))
                    package.overviews << des + name;
            }
        }
    }

    // Runs after the packing loop because the adverts show the overviews saved there.
    for (int number = 1; number <= kAdverts; ++number) {
        if (!drawAdvert(number, packages,
                        next + QStringLiteral("/other/HomeAd/") + advertName(number))) {
            fail(QStringLiteral("the advert pictures could not be drawn"));
            return 1;
        }
    }

    QJsonArray categoryList;
    for (const Category &category : categories()) {
        categoryList.append(QJsonObject {
            { QStringLiteral("title"), QString::fromUtf8(category.title) },
            { QStringLiteral("use"), QString::fromUtf8(category.use) },
            { QStringLiteral("color"), QString::fromUtf8(category.color) },
            { QStringLiteral("subTitles"), QJsonArray::fromStringList(category.subTitles) } });
    }
    QJsonArray packageList;
    // Date, download count and "boutique" are demo values worked out from the position i, so they
    // repeat in each run. For i = 13 the month is 1 + 1 = 2 and the day is 1 + 91 % 28 = 8; days
    // stop at 28, so they are valid in every month. For i = 7 the count is 40 + 959 % 900 = 99.
    for (int i = 0; i < packages.size(); ++i) {
        const SeedPackage &package = packages.at(i);
        QJsonArray overviews;
        for (const QString &overview : package.overviews)
            overviews.append(QFileInfo(overview).fileName());
        // Related: the other packages made from the same shipped package.
        QJsonArray related;
        // The relation goes both ways, and a package that is the only part of its source gets an
        // empty list.
        for (const SeedPackage &other : qAsConst(packages)) {
            if (other.sourceGuid == package.sourceGuid && other.guid != package.guid)
                related.append(other.guid);
        }
        const QString kindLabel = QString::fromUtf8(package.kind->label);
        packageList.append(QJsonObject {
            { QStringLiteral("localGuid"), package.guid },
            { QStringLiteral("name"), package.name },
            { QStringLiteral("file"), package.md5 + QStringLiteral(".zpk") },
            { QStringLiteral("md5"), package.md5 },
            { QStringLiteral("size"), package.size },
            { QStringLiteral("price"), package.kind->price },
            { QStringLiteral("date"),
              QStringLiteral("2026-%1-%2")
                  .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                  .arg(1 + (i * 7) % 28, 2, 10, QLatin1Char('0')) },
            { QStringLiteral("downCount"), 40 + (i * 137) % 900 },
            { QStringLiteral("cateTitle"), QString::fromUtf8(package.kind->title) },
            { QStringLiteral("cateSubTitle"), QString::fromUtf8(package.kind->subTitle) },
            { QStringLiteral("kind"), QString::fromLatin1(package.kind->kind) },
            { QStringLiteral("boutique"), i % 3 == 0 },
            { QStringLiteral("description"),
              QStringLiteral("%1：取自“%2”的%3素材。")
                  .arg(package.name, package.sourceName, kindLabel) },
            { QStringLiteral("tags"),
              QJsonArray { kindLabel, package.sourceName,
                           package.kind->price > 0 ? QStringLiteral("精品")
                                                   : QStringLiteral("免费") } },
            { QStringLiteral("subDir"), kSubDir },
            { QStringLiteral("icon"), QStringLiteral("icon.png") },
            { QStringLiteral("overviews"), overviews },
            { QStringLiteral("relations"), related } });
    }
    QJsonArray adverts;
    // Uses the same function that named the files, so the entries match the pictures on disk.
    for (int number = 1; number <= kAdverts; ++number)
        adverts.append(advertName(number));
    const QJsonObject catalogue {
        { QStringLiteral("author"), QStringLiteral("Zekra Studio") },
        { QStringLiteral("categories"), categoryList },
        { QStringLiteral("packages"), packageList },
        { QStringLiteral("adverts"), adverts },
    };
    // Written last, when every file it names is in place.
    if (!writeJson(next + QStringLiteral("/catalogue.json"), catalogue)) {
        fail(QStringLiteral("the catalogue could not be written"));
        return 1;
    }
    // The old output goes only now, once the new one is complete; a directory rename does not
    // replace a folder that holds files. If the rename fails, the new result stays under the
    // ".new" name.
    QDir(output).removeRecursively();
    if (!QDir().rename(next, output)) {
        fail(QStringLiteral("cannot move %1 to %2").arg(next, output));
        return 1;
    }
    std::printf("store seed: %d packages written into %s\n", int(packages.size()),
                qPrintable(output));
    return 0;
}

// The library's loading talks at debug level; a build shows warnings only.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Warnings and anything more severe still reach stderr.
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

// Exits with 2 for wrong arguments or a folder without a packages index; otherwise the result of
// makeSeed is the exit code.
int main(int argc, char **argv)
{
    // Installed before the application object is made, so that messages from its start-up are
    // filtered too.
    qInstallMessageHandler(quietHandler);
    // It draws pictures and text only; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drawing text with QPainter needs a QGuiApplication for its fonts. The platform is chosen
    // while this object is constructed, so the variable has to be set before it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("zekra_store_seed"));
    // The library code it runs never touches the settings of the user who builds.
    QStandardPaths::setTestModeEnabled(true);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zekra_store_seed PACKAGES_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const QString source = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    // Checked before any folder is made, so a wrong path stops the run without touching OUTPUT.
    if (!QFileInfo(source + QStringLiteral("/index.json")).isFile()) {
        fail(source + QStringLiteral(" holds no packages index"));
        return 2;
    }
    return makeSeed(source, output);
}
