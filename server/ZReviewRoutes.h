#pragma once

#include "ZStoreReply.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class ZStoreOutbox;
class ZStoreRequest;
class ZStoreRouter;

// Publishing and review under "/api/v1/store/reviews": an author's pre-check and upload of a
// package with its description pictures, and the reviewer's lists and decisions. An upload
// waits for review (review status 0, offline); the catalogue lists it only once the reviewer
// passed it and put it online. The reviewer is the one account named by the server's option.
// Every decision of the reviewer is kept as a notice for the author, who reads the state of
// each own upload, the reasons and the notices in the list of own uploads; an author with a
// verified e-mail address is also sent a mail through the outbox, when one is given.
class ZReviewRoutes
{
public:
    // Largest package file taken, in bytes.
    static constexpr qint64 kMaxPackageBytes = 104857600;
    // Largest "des.zip" part, in bytes.
    static constexpr qint64 kMaxDesBytes = 32 * 1024 * 1024;
    // Bounds of the description archive: entries, bytes of one picture, bytes in all.
    static constexpr int kMaxDesEntries = 1000;
    static constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;
    static constexpr qint64 kMaxDesTotalBytes = 64 * 1024 * 1024;
    // Largest picture side kept, in pixels, read from the picture's header before it is
    // decoded: a picture of this size decodes to 64 MiB.
    static constexpr int kMaxPictureSide = 4096;
    // Pictures one upload may carry (six overviews, the icon and the advert fit), and the
    // pixels they may have together, read from their headers before any is decoded: four
    // pictures of the largest size.
    static constexpr int kMaxPictures = 16;
    static constexpr qint64 kMaxPicturePixels = qint64(4) * kMaxPictureSide * kMaxPictureSide;
    // Time the pictures of one upload have to be decoded, waiting for the picture threads
    // included, unless the server's configuration gives another.
    static constexpr int kDecodeSeconds = 10;
    // Packages per page of a review list.
    static constexpr int kPageSize = 50;
    // The folder below "packageDes" that holds the uploads' pictures.
    static const char *const kUploadSubDir;

    // The data folder whose "packages" and "packageDes" folders receive the uploads, and the
    // reviewer's account name (empty: nobody may review). Removes what uploads cut short
    // left: staging folders, and picture folders of uploads whose row was never stored.
    // decodeSeconds is the time the pictures of one upload have to be decoded.
    void setup(const QString &dataDir, const QString &reviewer, int decodeSeconds = kDecodeSeconds);

    // The outbox that mails the authors the reviewer's decisions; none: no mails.
    void setOutbox(const ZStoreOutbox *outbox) { m_outbox = outbox; }

    void addTo(ZStoreRouter &router) const;

    ZStoreReply packageStatus(const ZStoreRequest &request) const;
    ZStoreReply upload(const ZStoreRequest &request) const;
    ZStoreReply reviewings(const ZStoreRequest &request) const;
    ZStoreReply review(const ZStoreRequest &request, const QString &md5) const;
    ZStoreReply action(const ZStoreRequest &request, const QString &md5) const;
    // The caller's own uploads, newest first, with their review state and reason, and the
    // latest notices of the reviewer's decisions on them.
    ZStoreReply mine(const ZStoreRequest &request) const;

    // Whether a package file holds content: an entry inside one of its kinds' folders other
    // than that folder's index. A package with only its own index and icon holds none.
    static bool packageHasContent(const QByteArray &package);

    // Unpacks the pictures of a description archive into the folder, entry by entry: false
    // (with the folder left for the caller to remove) when the archive cannot be read, an
    // entry's name is absolute, has a ".." segment, a backslash or a drive letter, an entry
    // is a symbolic link, or a bound is passed: more than kMaxPictures pictures, more than
    // kMaxPicturePixels pixels together, or decoding that does not end within decodeSeconds.
    // Entries below a sub-folder, folders, entries whose header names no picture or a side
    // over kMaxPictureSide, and entries that do not decode are skipped. Each picture is
    // decoded once, on the picture threads, which a few uploads at a time share.
    static bool unpackPictures(const QByteArray &archive, const QString &folder,
                               QStringList *pictures, int decodeSeconds = kDecodeSeconds);

private:
    // True when the request comes from the reviewer's login session.
    bool isReviewer(QSqlDatabase &db, const ZStoreRequest &request) const;
    // Runs change and the notice of decision on the package with md5 in one transaction,
    // with the author's mail when there is an outbox; false when change fails or the
    // transaction does not commit. Nothing is noted when no package has the MD5.
    bool decide(const QString &md5, const QString &decision, const QString &reason,
                const std::function<bool(QSqlDatabase &)> &change) const;

    const ZStoreOutbox *m_outbox = nullptr;
    QString m_dataDir;
    QString m_reviewer;
    int m_decodeSeconds = kDecodeSeconds;
};
