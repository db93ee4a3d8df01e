// The library's small helpers: GUID texts, fitted pictures, thumbnails and the path helpers.
#include "ZekraTestMain.h"

#include "resource/ZLibraryHelpers.h"
#include "resource/ZLibraryPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Checks the free helper functions and the containment class on real input: GUID texts, scaled and
// grey pictures, thumbnail files, child path joining, and whether a path lies inside a folder.
// Four tests are table driven: a slot ending in _data fills the rows, and Qt Test runs the slot of
// the same name once for each row. The functions before the class make input files, among them a
// PNG assembled chunk by chunk so that its header can declare a huge size in a tiny file. Tests
// that touch the disk build their own temporary folder, so none depends on another or on the order
// of running.
quint32 crc32Of(const QByteArray &bytes)
{
    // The PNG checksum starts with all bits set and is inverted at the end; a decoder that checks
    // CRCs rejects the chunk if either step is left out.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // The cast matters where char is signed: 0x89 would otherwise widen to 0xFFFFFF89 and flip
        // the upper 24 bits too.
        crc ^= quint8(c);
        // The mask 0 - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied without a branch. It is the bit-reversed form, which goes with
        // shifting to the right.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lays a chunk out as length, type, data and checksum. The two numbers cover different ranges: the
// length counts the data alone, the checksum covers type and data. IEND with no data therefore has
// length 0 but still a checksum over its four letters.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray body(type);
    body += data;
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32Of(body), crc.data());
    return chunk + crc;
}

// A PNG whose header declares width x height RGBA pixels; its image data is a few bytes.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // The 13 bytes are width (4), height (4), bit depth, colour type, compression, filter and
    // interlace. The last three keep the 0 they are filled with. Numbers in PNG are big-endian,
    // hence the conversion on each machine.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    // The explicit lengths are needed for the image data, which holds zero bytes: built from the
    // bare literal, the array would end at the first of them.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
        pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
        pngChunk("IEND", QByteArray());
}

// Replaces what the file held before. A short or failed write gives a count other than the size
// and so false. The file is closed when the function returns, so callers can read it at once. The
// folder must exist already.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestZLibraryHelpers : public QObject
{
    Q_OBJECT

private slots:
    void guidTexts()
    {
        const QString first = createGuidString();
        const QString second = createGuidString();
        QVERIFY(first != second);
        // Fixes the form as 36 characters, upper case, without braces. The anchors matter: without
        // them a text in braces would still match in its middle.
        const QRegularExpression form(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
        QVERIFY2(form.match(second).hasMatch(), qPrintable(second));
    }

    void fitImageSizes_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("expected");
        // The picture keeps its proportions, so the smaller of the two ratios decides:
        // min(200/400, 200/100) = 0.5 gives 200 x 50.
        QTest::newRow("wide into a square") << QSize(400, 100) << QSize(200, 200) << QSize(200, 50);
        QTest::newRow("tall into a square") << QSize(100, 400) << QSize(200, 200) << QSize(50, 200);
        // The helper also enlarges: min(100/10, 100/20) = 5 gives 50 x 100.
        QTest::newRow("small grows") << QSize(10, 20) << QSize(100, 100) << QSize(50, 100);
        // An invalid size stands for a null picture, both as source and as expected result.
        QTest::newRow("null picture") << QSize() << QSize(200, 200) << QSize();
        QTest::newRow("empty box") << QSize(400, 100) << QSize(0, 200) << QSize();
    }

    void fitImageSizes()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, box);
        QFETCH(QSize, expected);
        QImage image;
        // For an invalid source the image stays null, which is the input that row is about.
        if (source.isValid()) {
            image = QImage(source, QImage::Format_ARGB32);
            image.fill(Qt::red);
        }
        // The size must not depend on the grey flag, so each row runs with both values.
        for (const bool grey : { false, true }) {
            const QImage fitted = fitImage(image, box.width(), box.height(), grey);
            QCOMPARE(fitted.isNull(), !expected.isValid());
            if (expected.isValid())
                QCOMPARE(fitted.size(), expected);
        }
    }

    // The box equals the picture's size, so the pixels are not blended by scaling and their grey
    // values can be compared exactly.
    void fitImageGrey()
    {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgb(200, 100, 40));
        image.setPixel(1, 0, qRgb(255, 255, 255));
        const QImage grey = fitImage(image, 2, 1, true);
        QCOMPARE(grey.format(), QImage::Format_Indexed8);
        QCOMPARE(grey.colorCount(), 256);
        // The colour table must be a plain ramp, index i holding grey i. Only then may the checks
        // below read a pixel's index as its grey level.
        for (int i : { 0, 77, 255 })
            QCOMPARE(grey.color(i), qRgb(i, i, i));
        // The weights 11, 16 and 5 add up to 32: (2200 + 1600 + 200) / 32 = 125. White gives 255 *
        // 32 / 32 = 255, so the full range is kept.
        QCOMPARE(int(grey.pixelIndex(0, 0)), (11 * 200 + 16 * 100 + 5 * 40) / 32);
        QCOMPARE(int(grey.pixelIndex(1, 0)), 255);
    }

    void thumbnail_data()
    {
        QTest::addColumn<QString>("source"); // "picture", "missing", "text", "huge"
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("replace");
        // The result does not tell whether a file was written. It is false for a source that does
        // not exist or an empty box, but true when an existing target is kept and when the source
        // cannot be used as a picture.
        QTest::addColumn<bool>("result");
        QTest::addColumn<QSize>("written"); // invalid: the target is not (re)written
        const QSize box(200, 200);
        QTest::newRow("picture") << "picture" << box << false << false << true << QSize(200, 50);
        QTest::newRow("missing source") << "missing" << box << false << false << false << QSize();
        QTest::newRow("box of 0") << "picture" << QSize(0, 200) << false << false << false
                                  << QSize();
        QTest::newRow("target kept") << "picture" << box << true << false << true << QSize();
        QTest::newRow("target replaced")
            << "picture" << box << true << true << true << QSize(200, 50);
        QTest::newRow("not a picture") << "text" << box << false << false << true << QSize();
        QTest::newRow("declares 100000 x 100000")
            << "huge" << box << false << false << true << QSize();
    }

    void thumbnail()
    {
        QFETCH(QString, source);
        QFETCH(QSize, box);
        QFETCH(bool, targetExists);
        QFETCH(bool, replace);
        QFETCH(bool, result);
        QFETCH(QSize, written);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString sourcePath = dir.filePath(QStringLiteral("source.png"));
        const QString targetPath = dir.filePath(QStringLiteral("target.png"));
        // The "missing" row matches none of the branches, so no source file is made for it.
        if (source == QLatin1String("picture")) {
            QImage picture(400, 100, QImage::Format_ARGB32);
            picture.fill(Qt::blue);
            QVERIFY(picture.save(sourcePath));
        } else if (source == QLatin1String("text")) {
            QVERIFY(writeFile(sourcePath, "no picture"));
        } else if (source == QLatin1String("huge")) {
            QVERIFY(writeFile(sourcePath, pngHeaderOnly(100000, 100000)));
            // The declared size is seen, and the picture is refused before it is decoded.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("too large for a preview")));
        }
        // This text is no picture, so the two outcomes cannot be confused: a kept target still has
        // these bytes, a replaced one loads as an image of the expected size.
        const QByteArray old("old target");
        if (targetExists)
            QVERIFY(writeFile(targetPath, old));

        QCOMPARE(
            makeThumbnailFile(sourcePath, targetPath, box.width(), box.height(), false, replace),
            result);
        if (written.isValid()) {
            // A target that does not load gives a null image of size 0 x 0, so this also fails
            // when the file is absent or still holds the old text.
            QCOMPARE(QImage(targetPath).size(), written);
        } else if (targetExists) {
            QFile file(targetPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), old);
        } else {
            // With no target before and nothing written, not even an empty file may be left
            // behind.
            QVERIFY(!QFile::exists(targetPath));
        }
    }

    void joinChild_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("joined");
        QTest::newRow("bare name") << "/lib/a"
                                   << "index.json"
                                   << "/lib/a/index.json";
        // The slash is added only where the folder does not end in one, so none is doubled.
        QTest::newRow("folder with a slash") << "/lib/a/"
                                             << "x"
                                             << "/lib/a/x";
        // Only the whole name ".." is refused; two dots within a longer name are ordinary
        // characters.
        QTest::newRow("dots inside a name") << "/lib"
                                            << "photo..png"
                                            << "/lib/photo..png";
        QTest::newRow("parent") << "/lib"
                                << ".." << QString();
        QTest::newRow("current") << "/lib"
                                 << "." << QString();
        QTest::newRow("sub path") << "/lib"
                                  << "a/b" << QString();
        QTest::newRow("backslash") << "/lib"
                                   << "a\\b" << QString();
        QTest::newRow("absolute") << "/lib"
                                  << "/etc" << QString();
        // The zero character is appended as a QChar because a plain literal would end at it and
        // the row would test the harmless name "a".
        QTest::newRow("nul") << "/lib" << QString(QStringLiteral("a") + QChar(0)) << QString();
        QTest::newRow("empty") << "/lib"
                               << "" << QString();
        // Without a folder the join is refused, so the bare name never comes back as a relative
        // path.
        QTest::newRow("no folder") << ""
                                   << "x" << QString();
    }

    void joinChild()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, joined);
        QCOMPARE(zekraJoinChild(folder, name), joined);
    }

    void insideFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir root(dir.filePath(QStringLiteral("root")));
        QVERIFY(root.mkpath(QStringLiteral("a/b")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("rootless")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("outside")));
        // One link points out of the root and one back into it. Comparing path texts alone would
        // accept both, so together they show that links are resolved first.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside")),
                            root.filePath(QStringLiteral("link"))));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("a/b")),
                            root.filePath(QStringLiteral("inner"))));

        // The two answers differ for the root itself alone: it is inside but not strictly inside.
        // The path root/a/../.. resolves to the temporary folder above the root and is refused,
        // and so is a path that does not exist.
        const struct
        {
            const char *path;
            bool inside;
            bool strictly;
        } cases[] = {
            { "root", true, false },          { "root/a/b", true, true },
            { "root/a/../a", true, true },    { "root/a/../..", false, false },
            { "rootless", false, false }, // a sibling sharing the root's name as a prefix
            { "root/link", false, false }, // a link that leads out
            { "root/inner", true, true }, // a link that stays inside
            { "root/missing", false, false },
        };
        for (const auto &c : cases) {
            const QString path = dir.filePath(QString::fromLatin1(c.path));
            // The path is the failure text because these cases are no data rows and Qt Test would
            // not name the one that failed.
            QVERIFY2(zekraPathInsideFolder(path, root.path()) == c.inside, c.path);
            QVERIFY2(zekraPathStrictlyInsideFolder(path, root.path()) == c.strictly, c.path);
        }
    }

    // The entry check of a listed folder against a root resolved once: only links are resolved
    // in full, and each row must give what the full check of the joined path gives.
    void folderContainmentEntries_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        // The entry's resolved path relative to the temporary folder; empty when refused.
        QTest::addColumn<QString>("resolved");
        // The ten rows run once with the real root and once with a link to it, 20 in all. The
        // expected paths start with "root" in both, since results are fully resolved.
        for (const char *root : { "root", "rootlink" }) {
            const QString r = QString::fromLatin1(root);
            // Returns a pointer because a plain auto return would try to copy the row object,
            // which cannot be copied.
            const auto row = [&r](const char *tag) {
                return &QTest::newRow(qPrintable(r + QLatin1Char(' ') + QLatin1String(tag)));
            };
            *row("plain entry") << r << r << "a"
                                << "root/a";
            *row("entry of a sub-folder") << r << r + "/a"
                                          << "file"
                                          << "root/a/file";
            *row("link leading out") << r << r << "out" << QString();
            *row("link staying inside") << r << r << "inner"
                                        << "root/a";
            *row("missing entry") << r << r << "missing" << QString();
            *row("dangling link") << r << r << "dangling" << QString();
            *row("plain entry of a folder outside") << r << "outside"
                                                    << "x" << QString();
            *row("link from outside leading in") << r << "outside"
                                                 << "in"
                                                 << "root/a";
            *row("climbing to the root") << r << r + "/a"
                                         << ".."
                                         << "root";
            *row("climbing out") << r << r << ".." << QString();
        }
    }

    void folderContainmentEntries()
    {
        QFETCH(QString, root);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, resolved);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The expected texts are built from this path and compared with resolved ones. Where the
        // temporary folder is itself reached through a link, the unresolved path would never
        // match.
        const QDir top(QFileInfo(dir.path()).canonicalFilePath());
        QVERIFY(top.mkpath(QStringLiteral("root/a")));
        QVERIFY(top.mkpath(QStringLiteral("outside")));
        QFile file(top.filePath(QStringLiteral("root/a/file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QFile x(top.filePath(QStringLiteral("outside/x")));
        QVERIFY(x.open(QIODevice::WriteOnly));
        x.close();
        const auto link = [&top](const char *target, const char *at) {
            return QFile::link(top.filePath(QString::fromLatin1(target)),
                               top.filePath(QString::fromLatin1(at)));
        };
        QVERIFY(link("root", "rootlink"));
        QVERIFY(link("outside", "root/out"));
        QVERIFY(link("root/a", "root/inner"));
        // Nothing creates the target "nothing", so this link dangles.
        QVERIFY(link("nothing", "root/dangling"));
        QVERIFY(link("root/a", "outside/in"));

        const QString rootPath = top.filePath(root);
        const ZFolderContainment containment(rootPath);
        QCOMPARE(containment.canonicalRoot(), top.filePath(QStringLiteral("root")));
        // The entry functions expect the folder resolved already; the full checks below take the
        // unresolved path instead.
        const QString canonicalFolder = QFileInfo(top.filePath(folder)).canonicalFilePath();
        const QString expected = resolved.isEmpty() ? QString() : top.filePath(resolved);
        QCOMPARE(containment.canonicalEntry(canonicalFolder, name), expected);
        QCOMPARE(containment.containsEntry(canonicalFolder, name), !resolved.isEmpty());
        // The same answers as the full checks of the joined path.
        const QString joined = top.filePath(folder) + QLatin1Char('/') + name;
        QCOMPARE(zekraPathInsideFolder(joined, rootPath), !resolved.isEmpty());
        QCOMPARE(containment.contains(joined), !resolved.isEmpty());
        QCOMPARE(containment.canonicalInside(joined), expected);
        // The table has no column for the strict answer, so the free function supplies it. It
        // differs from the plain answer for root/a/.., which is the root itself.
        QCOMPARE(containment.strictlyContains(joined),
                 zekraPathStrictlyInsideFolder(joined, rootPath));
    }

    // A root that does not exist contains nothing, not even entries of folders inside it.
    void folderContainmentMissingRoot()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const ZFolderContainment containment(dir.filePath(QStringLiteral("missing")));
        // A path that does not exist resolves to an empty text. Used as a prefix, that would match
        // every path, so the checks below guard against it.
        QVERIFY(containment.canonicalRoot().isEmpty());
        QVERIFY(!containment.contains(dir.path()));
        const QString canonical = QFileInfo(dir.path()).canonicalFilePath();
        // This entry would have exactly the root's own path, yet it is refused because the root
        // could not be resolved.
        QVERIFY(!containment.containsEntry(canonical, QStringLiteral("missing")));
        // Here folder and root are both empty; being equal must not count as a match.
        QVERIFY(!containment.containsEntry(QString(), QStringLiteral("x")));
    }
};

ZEKRA_TEST_MAIN(TestZLibraryHelpers)
#include "tst_zlibraryhelpers.moc"
