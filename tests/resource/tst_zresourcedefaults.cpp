// The library's default brushes and pictures: the brush list read from "DefaultBrush/index.json",
// the picture groups of "DefaultPicture" with their thumbnails, the brush-tip chooser and the
// adding of a default brush, and the first default brush as the tip of new canvas brushes.
#include "ZTestFiles.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvasEditor.h"
#include "resource/ZCategorizeIndex.h"
#include "resource/ZResource.h"
#include "resource/ZResourceDefaults.h"
#include "runtime/ZFileChooser.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

using ZTestFiles::readBytes;
using ZTestFiles::writeBytes;

// A library started on the folders "Template" and "Resource" of dir.
std::unique_ptr<ZResource> startLibrary(const QTemporaryDir &dir)
{
    // The helpers report failure through their return value, since QVERIFY inside them would only
    // leave the helper and not the test. A failed initialize gives null, so callers check the
    // pointer before using it.
    auto library = std::make_unique<ZResource>();
    if (!library->initialize(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Template"))),
                             QUrl::fromLocalFile(dir.filePath(QStringLiteral("Resource")))))
        return nullptr;
    return library;
}

// QImage picks the file format from the suffix of path, so the same call makes PNG and JPEG files.
// Missing parent folders are created first because save does not create them. The result of mkpath
// is not checked, as a missing folder makes save return false.
bool writePicture(const QString &path, int width, int height, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it must be filled before it is saved.
    image.fill(colour);
    return image.save(path);
}

QString urlPath(const QVariant &url)
{
    return url.toUrl().toLocalFile();
}

// The files under folder, by path, in name order.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden files are listed too, so a stray dot file also shows up when two listings are
    // compared.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // QDirIterator promises no order; sorting makes two listings comparable with a plain list
    // comparison.
    files.sort();
    return files;
}

// Answers every file question with a prepared path and remembers the filter it was given.
class PreparedChooser : public ZFileChooser
{
public:
    QString answer;
    QString filter;
    QString openFileName(const QString &, const QString &, const QString &f) override
    {
        // The filter is kept so that a test can check it after the call; the other two arguments
        // play no part in the answer.
        filter = f;
        return answer;
    }
};

// Four array elements, of which three are objects: the first is complete, the second lacks
// "iconHover", the 7 is no object, and the last has an empty "iconHover" and a placeholder. Each
// test replaces "@ABS@" in its own QByteArray copy, so the constant stays unchanged.
const char kBrushIndex[] = R"([
    {"icon": "a.png", "iconPress": "aPress.png", "iconHover": "aHover.png", "brush": "tips/a.png"},
    {"icon": "b.png", "iconPress": "bPress.png", "brush": "b.png"},
    7,
    {"icon": "c.png", "iconPress": "c.png", "iconHover": "", "brush": "@ABS@"}
])";

} // namespace

// QTest runs the private slots in the order of declaration and feeds a test from the slot of the
// same name ending in "_data". Most tests build a library of their own in a fresh temporary
// folder; the last one works on the library of the shared core and changes it.
class TestZResourceDefaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The running core's library gets two default brushes, so canvas brushes find one.
        const QString folder = m_core.resourceFolder() + QStringLiteral("DefaultBrush/");
        QVERIFY(writePicture(folder + QStringLiteral("first.png"), 40, 40, Qt::black));
        QVERIFY(writePicture(folder + QStringLiteral("second.png"), 40, 40, Qt::black));
        QVERIFY(writeBytes(folder + QStringLiteral("index.json"),
                           R"([{"icon": "i.png", "iconPress": "i.png", "brush": "first.png"},
                               {"icon": "i.png", "iconPress": "i.png", "brush": "second.png"}])"));
        // The index and its pictures are written before the core starts, so its library finds them
        // from the beginning.
        QVERIFY(m_core.start());
    }
    void cleanupTestCase() { m_core.stop(); }

    // Values resolve against the folder in file order; a missing or empty value names the
    // folder itself, an absolute one stays, entries that are no objects are skipped.
    void defaultBrushList()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Resource/DefaultBrush"));
        const QString absolute = dir.filePath(QStringLiteral("elsewhere/tip.png"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeBytes(folder + QStringLiteral("/index.json"),
                           QByteArray(kBrushIndex).replace("@ABS@", absolute.toUtf8())));
        // The library is declared after dir and so is destroyed before the temporary folder is
        // removed.
        auto library = startLibrary(dir);
        QVERIFY(library);

        const QVariantList brushes = library->defaultBrush().toList();
        // The count is checked first because a failing QCOMPARE leaves the test, which keeps the
        // calls of at() below within range. Four elements minus the 7 give three entries, so
        // "c.png" is at index 2 and not 3.
        QCOMPARE(brushes.size(), 3);
        auto entry = [&](int index, const char *key) {
            return urlPath(brushes.at(index).toMap().value(QLatin1String(key)));
        };
        QCOMPARE(entry(0, "icon"), folder + QStringLiteral("/a.png"));
        QCOMPARE(entry(0, "iconHover"), folder + QStringLiteral("/aHover.png"));
        QCOMPARE(entry(0, "brush"), folder + QStringLiteral("/tips/a.png"));
        QCOMPARE(entry(1, "iconPress"), folder + QStringLiteral("/bPress.png"));
        QCOMPARE(entry(1, "iconHover"), folder);
        QCOMPARE(entry(2, "icon"), folder + QStringLiteral("/c.png"));
        QCOMPARE(entry(2, "iconHover"), folder);
        QCOMPARE(entry(2, "brush"), absolute);
    }

    void unreadableBrushIndex_data()
    {
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<bool>("folder");
        // An empty index means that no file is written at all, not that an empty file is written.
        // The first two rows therefore differ only in whether the brush folder exists.
        QTest::newRow("no folder") << QByteArray() << false;
        QTest::newRow("no index") << QByteArray() << true;
        QTest::newRow("malformed") << QByteArray("[{\"icon\": ") << true;
        // This is valid JSON, but its root is an object where the brush list needs an array.
        QTest::newRow("object") << QByteArray(R"({"icon": "a.png"})") << true;
    }

    void unreadableBrushIndex()
    {
        QFETCH(QByteArray, index);
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString brushFolder = dir.filePath(QStringLiteral("Resource/DefaultBrush"));
        if (folder)
            QVERIFY(QDir().mkpath(brushFolder));
        if (!index.isEmpty())
            QVERIFY(writeBytes(brushFolder + QStringLiteral("/index.json"), index));
        auto library = startLibrary(dir);
        QVERIFY(library);
        // toList() also gives an empty list for an invalid variant, so only this check shows that
        // a real, empty list was returned.
        QVERIFY(library->defaultBrush().isValid());
        QVERIFY(library->defaultBrush().toList().isEmpty());
    }

    // Groups are the sub-folders; pictures get thumbnails fitted into 256 x 256 in the cache,
    // made only where none exists, and nothing is written into the library; a picture that
    // does not load is its own thumbnail.
    void defaultPictureGroups()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("Resource/DefaultPicture/"));
        QVERIFY(writePicture(root + QStringLiteral("Sea/same.png"), 600, 300, Qt::blue));
        QVERIFY(writePicture(root + QStringLiteral("Sea/wave.jpg"), 100, 400, Qt::cyan));
        // The suffix is that of a picture but the content is not, so the entry must be listed even
        // though no thumbnail can be made. The text file after it must not be listed at all.
        QVERIFY(writeBytes(root + QStringLiteral("Sea/broken.png"), "not a picture"));
        QVERIFY(writeBytes(root + QStringLiteral("Sea/notes.txt"), "text"));
        QVERIFY(writePicture(root + QStringLiteral("Land/same.png"), 50, 50, Qt::green));
        // Land's thumbnail exists already (a marker of another size): it must stay.
        const QString landPreview = zekraPreviewPath(root + QStringLiteral("Land/same.png"), true);
        QVERIFY(writePicture(landPreview, 7, 7, Qt::red));
        // The listing is taken after all pictures are written and before the library starts, so a
        // later difference can only come from the library.
        const QStringList libraryFiles = filesUnder(dir.path());
        auto library = startLibrary(dir);
        QVERIFY(library);

        // The guid is the group name, a colon and the file name, which keeps the two pictures
        // named "same.png" apart. QMap returns its keys sorted, so the comparison below does not
        // depend on the order of the items.
        QMap<QString, QVariantMap> byGuid;
        QStringList groupNames;
        const QVariantList groups =
            library->defaultPicture().toMap().value(QStringLiteral("subCategorize")).toList();
        for (const QVariant &group : groups) {
            groupNames << group.toMap().value(QStringLiteral("name")).toString();
            for (const QVariant &item : group.toMap().value(QStringLiteral("items")).toList())
                byGuid.insert(item.toMap().value(QStringLiteral("guid")).toString(), item.toMap());
        }
        // The order of the groups is not part of what is tested, so the names are sorted before
        // they are compared.
        groupNames.sort();
        QCOMPARE(groupNames, QStringList({ "Land", "Sea" }));
        QCOMPARE(
            byGuid.keys(),
            QStringList({ "Land:same.png", "Sea:broken.png", "Sea:same.png", "Sea:wave.jpg" }));

        const QVariantMap sea = byGuid.value(QStringLiteral("Sea:same.png"));
        QCOMPARE(sea.value(QStringLiteral("name")).toString(), QStringLiteral("same.png"));
        QCOMPARE(urlPath(sea.value(QStringLiteral("url"))), root + QStringLiteral("Sea/same.png"));
        const QString seaPreview = zekraPreviewPath(root + QStringLiteral("Sea/same.png"), false);
        QCOMPARE(urlPath(sea.value(QStringLiteral("preview"))), seaPreview);
        // The longer side becomes 256 and the ratio is kept: 600 x 300 gives 256 x 128, and 100 x
        // 400 gives 64 x 256.
        QCOMPARE(QImage(seaPreview).size(), QSize(256, 128));
        QCOMPARE(QImage(zekraPreviewPath(root + QStringLiteral("Sea/wave.jpg"), false)).size(),
                 QSize(64, 256));
        QCOMPARE(urlPath(byGuid.value(QStringLiteral("Sea:broken.png")).value("preview")),
                 root + QStringLiteral("Sea/broken.png"));
        // A thumbnail made from the 50 x 50 picture could not be 7 x 7, so this size proves that
        // the marker was not overwritten.
        QCOMPARE(QImage(landPreview).size(), QSize(7, 7));
        QCOMPARE(filesUnder(dir.path()), libraryFiles);

        // A thumbnail is made once: a changed one is neither made again by this library nor
        // by the next.
        QVERIFY(writePicture(seaPreview, 5, 5, Qt::red));
        // The result is not needed; the call gives this library the chance to remake the
        // thumbnail. The second library gets the same chance below, and the 5 x 5 size is checked
        // after both.
        library->defaultPicture();
        auto next = startLibrary(dir);
        QVERIFY(next);
        QCOMPARE(next->defaultPicture().toMap().value("subCategorize").toList().size(), 2);
        QCOMPARE(QImage(seaPreview).size(), QSize(5, 5));
    }

    void noDefaultPictureFolder()
    {
        QTemporaryDir dir;
        auto library = startLibrary(dir);
        QVERIFY(library);
        // As with the brush list, toMap() hides an invalid variant, so validity is checked apart
        // from emptiness. The temporary folder is empty here, and the library must start all the
        // same.
        QVERIFY(library->defaultPicture().isValid());
        QVERIFY(library->defaultPicture().toMap().isEmpty());
    }

    void brushShapeChooser_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("taken");
        QTest::newRow("cancelled") << QString() << false;
        QTest::newRow("missing file") << QStringLiteral("missing.png") << false;
        QTest::newRow("chosen") << QStringLiteral("tip.png") << true;
    }

    void brushShapeChooser()
    {
        QFETCH(QString, answer);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        QVERIFY(writePicture(dir.filePath(QStringLiteral("tip.png")), 4, 4, Qt::black));
        PreparedChooser chooser;
        // An empty answer stands for a cancelled dialog and must stay empty; filePath() would turn
        // it into the path of the folder.
        chooser.answer = answer.isEmpty() ? answer : dir.filePath(answer);
        ZFileChooser::setInstance(&chooser);
        const QUrl old = QUrl::fromLocalFile(dir.filePath(QStringLiteral("old.png")));
        const QUrl result = ZResourceDefaults::getBrushShape(old);
        // The chooser is a local object, so it is unregistered before it goes out of scope. The
        // comparisons follow this line because a failing one returns at once and would skip the
        // reset.
        ZFileChooser::setInstance(nullptr);
        QCOMPARE(chooser.filter, QStringLiteral(" *.png "));
        // When nothing usable was chosen the old URL comes back unchanged, even though "old.png"
        // does not exist either.
        QCOMPARE(result, taken ? QUrl::fromLocalFile(chooser.answer) : old);
    }

    // The entries stand as read (a sub-folder and a missing "iconHover" survive), the new
    // brush comes last with its framed 28 x 26 icon and its 200 x 200 tip.
    void saveToDefaultBrush()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Resource/DefaultBrush"));
        const QString indexPath = folder + QStringLiteral("/index.json");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(
            writeBytes(indexPath, QByteArray(kBrushIndex).replace("@ABS@", "/somewhere/tip.png")));
        const QJsonArray before = QJsonDocument::fromJson(readBytes(indexPath)).array();
        const QString picture = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(writePicture(picture, 400, 100, Qt::red));
        auto library = startLibrary(dir);
        QVERIFY(library);
        // The list is read once before the brush is added, so the count of 4 at the end shows that
        // an earlier read does not leave a stale list behind.
        QCOMPARE(library->defaultBrush().toList().size(), 3);

        QVERIFY(library->saveToDefaultBrush(picture));

        const QJsonArray after = QJsonDocument::fromJson(readBytes(indexPath)).array();
        // The file is compared as raw JSON, so the 7 counts here: four elements become five, while
        // the library's own list grows from three to four.
        QCOMPARE(after.size(), before.size() + 1);
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(after.at(i), before.at(i));
        const QJsonObject added = after.last().toObject();
        const QString icon = added.value(QStringLiteral("icon")).toString();
        const QString tip = added.value(QStringLiteral("brush")).toString();
        QCOMPARE(added.value(QStringLiteral("iconPress")).toString(), icon);
        // A missing key and an empty string both pass, since QCOMPARE treats a null and an empty
        // QString as equal.
        QCOMPARE(added.value(QStringLiteral("iconHover")).toString(), QString());
        // The name is six groups of two digits and one of three, joined by underscores, as in
        // "01_02_03_04_05_06_007.png". The tip of that icon would be
        // "01_02_03_04_05_06_007Brush.png".
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d(_\\d\\d){5}_\\d{3}\\.png$"))
                    .match(QFileInfo(icon).fileName())
                    .hasMatch());
        QCOMPARE(QFileInfo(tip).fileName(),
                 QFileInfo(icon).completeBaseName() + QStringLiteral("Brush.png"));
        QCOMPARE(QFileInfo(icon).absolutePath(), folder);
        const QImage iconImage(icon);
        // 400 x 100 fitted into 28 x 26 is limited by the width and gives 28 x 7; fitted into 200
        // x 200 it gives 200 x 50.
        QCOMPARE(iconImage.size(), QSize(28, 7));
        // The grey frame is painted over the picture's edge; inside, the picture stays.
        QCOMPARE(iconImage.pixelColor(0, 0), QColor(199, 181, 181));
        QCOMPARE(iconImage.pixelColor(10, 3), QColor(Qt::red));
        QCOMPARE(QImage(tip).size(), QSize(200, 50));

        const QVariantList brushes = library->defaultBrush().toList();
        QCOMPARE(brushes.size(), 4);
        QCOMPARE(urlPath(brushes.first().toMap().value("brush")), folder + "/tips/a.png");
        QCOMPARE(urlPath(brushes.last().toMap().value("brush")), tip);
        QCOMPARE(urlPath(brushes.last().toMap().value("iconHover")), folder);
    }

    // Nothing is added for a file that is no picture: the index and the folder stay as they
    // were.
    void saveToDefaultBrushRefusesNonPicture()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Resource/DefaultBrush"));
        const QString indexPath = folder + QStringLiteral("/index.json");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeBytes(indexPath, R"([{"icon": "a.png", "brush": "sub/a.png"}])"));
        const QByteArray before = readBytes(indexPath);
        const QString notPicture = dir.filePath(QStringLiteral("notes.png"));
        QVERIFY(writeBytes(notPicture, "text"));
        auto library = startLibrary(dir);
        QVERIFY(library);

        QVERIFY(!library->saveToDefaultBrush(notPicture));
        QVERIFY(!library->saveToDefaultBrush(dir.filePath(QStringLiteral("missing.png"))));
        QCOMPARE(readBytes(indexPath), before);
        // Only the index may remain, so neither refused call leaves an icon or a tip behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({ "index.json" }));
        QCOMPARE(library->defaultBrush().toList().size(), 1);
    }

    // Canvas brushes take the first default brush as their tip, also after a brush was added.
    void brushesTakeFirstDefaultBrush()
    {
        const QString first = m_core.resourceFolder() + QStringLiteral("DefaultBrush/first.png");
        ZCanvasEditor editor;
        QVERIFY(editor.brush());
        // Both test brushes are 40 x 40, so the path, not the image size, tells which one was
        // taken. cleanPath() evens out doubled slashes and the like on both sides.
        QCOMPARE(QDir::cleanPath(editor.brush()->source().toLocalFile()), QDir::cleanPath(first));
        QCOMPARE(editor.brush()->brushImage().size(), QSize(40, 40));
        QCOMPARE(editor.brush()->brushSize(), 30);
        QCOMPARE(editor.brush()->span(), 1.0);

        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(writePicture(picture, 30, 30, Qt::black));
        QVERIFY(resource().saveToDefaultBrush(picture));
        // Two brushes from initTestCase and the one just added. The addition stays in the shared
        // library, so a test placed after this one would find three brushes.
        QCOMPARE(resource().defaultBrush().toList().size(), 3);
        // This brush is constructed after the addition, so it shows which tip a new brush gets
        // from the longer list.
        ZAbstractBrush brush(nullptr);
        QCOMPARE(QDir::cleanPath(brush.source().toLocalFile()), QDir::cleanPath(first));
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZResourceDefaults)
#include "tst_zresourcedefaults.moc"
