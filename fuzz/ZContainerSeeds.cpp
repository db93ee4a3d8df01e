// Writes a seed corpus for ZContainerFuzzer into the folder given as argument: containers the
// writers make from small generated folders, with and without previews, a bare entry list,
// and hand-made containers with unsafe paths and damaged blocks (the fuzzer seldom finds a
// valid compressed path on its own).
#include "document/storage/ZContainer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray entry(const QByteArray &pathBlock, const QByteArray &contentBlock)
{
    return zss::hexField(pathBlock.size()) + pathBlock + zss::hexField(contentBlock.size()) +
        contentBlock;
}

QByteArray entry(const QString &path, const QByteArray &content)
{
    return entry(qCompress(path.toUtf8()), qCompress(content));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const QString corpus = QFile::decodeName(argv[1]);
    QTemporaryDir work;
    if (!work.isValid() || !QDir().mkpath(corpus))
        return 1;
    const QString root = work.path();
    const QString image = root + QStringLiteral("/preview.png");
    writeFile(image, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(24, 'p'));

    // name -> files of the folder, and how many previews to add.
    struct Seed
    {
        const char *name;
        QList<QPair<QString, QByteArray>> files;
        int previews;
    };
    const QList<Seed> seeds = {
        { "empty", {}, 0 },
        { "index", { { "index.zis", "{}" } }, 0 },
        { "index-preview", { { "index.zis", "{}" } }, 1 },
        { "document",
          { { "index.zis", "{\"stages\":[{\"name\":\"0\"}]}" },
            { "image/фото.png", QByteArray(300, 'i') },
            { "audio/a.mp3", QByteArray() },
            { "json/deep/x.json", "[1,2,3]" },
            { "photo..png", "two dots" } },
          3 },
    };
    for (const Seed &seed : seeds) {
        const QString folder = root + QLatin1Char('/') + QLatin1String(seed.name);
        QDir().mkpath(folder);
        for (const auto &file : seed.files)
            writeFile(folder + QLatin1Char('/') + file.first, file.second);
        const QString container = corpus + QLatin1Char('/') + QLatin1String(seed.name) + ".zis";
        if (!zss::packFolder(container, QDir(folder), -1, -1))
            return 1;
        for (int i = 0; i < seed.previews; ++i)
            zss::addPreviewToCompressFile(image, container, QString::number(i));
    }
    // A bare entry list: its first field is neither 0 nor 1.
    const QByteArray list = zss::readPackageBody(corpus + QStringLiteral("/document.zis"));
    writeFile(corpus + QStringLiteral("/bare-list.zis"), list);

    QByteArray hostile = zss::hexField(0);
    for (const char *path : { "../up.txt", "/abs.txt", "a/../../x.txt", "a\\b.txt", "C:/c.txt",
                              "a//b.txt", "./d.txt", "ok/photo..png" })
        hostile += entry(QString::fromUtf8(path), "x");
    hostile += entry(QString(70, QLatin1Char('d')).replace(QLatin1Char('d'), QStringLiteral("d/")) +
                         QStringLiteral("deep.txt"),
                     "deep");
    QByteArray bigPrefix = qCompress("small");
    bigPrefix[0] = char(0x40);
    hostile += entry(qCompress("declared.txt"), bigPrefix);
    writeFile(corpus + QStringLiteral("/hostile.zis"), hostile);

    // A preview directory whose second record points past the end.
    const QByteArray body = entry(QStringLiteral("index.zis"), "{}");
    const qint64 d = 48 + body.size();
    const QByteArray records = zss::hexField(1) + "a" + zss::hexField(d + 98) + zss::hexField(2) +
        zss::hexField(1) + "b" + zss::hexField(d + 1000) + zss::hexField(2);
    writeFile(corpus + QStringLiteral("/previews.zis"),
              zss::hexField(1) + zss::hexField(d) + zss::hexField(98) + body + records + "AA");
    return readFile(corpus + QStringLiteral("/index.zis")).size() == 83 ? 0 : 1;
}
