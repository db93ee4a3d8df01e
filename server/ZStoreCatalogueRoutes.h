#pragma once

#include "ZStoreReply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class ZStoreRequest;
class ZStoreRouter;

// The catalogue routes under "/api/v1/store", the package downloads with their file route,
// the recording of a free install made while logged out, the description pictures under
// "/packageDes" and the home page's advert pictures under
// "/other/HomeAd".
class ZStoreCatalogueRoutes
{
public:
    // Most packages a list request may ask for per title or in all.
    static constexpr int kMaxCount = 100;
    // The columns of packageSelect() before its moreColumns.
    static constexpr int kPackageColumns = 19;
    // The advert pictures: "01.jpg" to this number.
    static constexpr int kAdverts = 5;
    // The data folder's folders of the package files and of the description pictures; the review
    // routes store an upload's package and pictures in them.
    inline static const QString kPackagesFolder = QStringLiteral("packages");
    inline static const QString kDesFolder = QStringLiteral("packageDes");

    // The data folder whose "packages", "packageDes" and "other/HomeAd" folders the file
    // routes serve, and the server's address as its clients reach it.
    void setFolders(const QString &dataDir, const QString &baseUrl);
    // When not empty, the file route answers a permitted download with an empty body and an
    // X-Accel-Redirect header: this prefix and the package's stored file name, percent-encoded.
    void setAccelRedirect(const QString &prefix) { m_accelRedirect = prefix; }
    // The database's change stamp (ZStoreCatalogueCache::stamp): the tags of the online
    // packages are kept while it stays the same. Unset or empty: read on every request.
    void setChangeStamp(std::function<QByteArray()> stamp) { m_changeStamp = std::move(stamp); }

    void addTo(ZStoreRouter &router) const;

    // The categories in their order: titles, uses and colours as parallel lists, and each
    // title's sub-titles.
    ZStoreReply categories(const ZStoreRequest &request) const;
    // Up to "cateCount" online packages of each category title; boutiques only when asked.
    ZStoreReply goods(const ZStoreRequest &request, bool boutiques) const;
    // The most downloaded documents by category title, or the most downloaded other packages.
    ZStoreReply topDocuments(const ZStoreRequest &request) const;
    ZStoreReply topSymbols(const ZStoreRequest &request) const;
    // Up to "count" distinct tags of online packages, picked at random and in random order.
    ZStoreReply randomTags(const ZStoreRequest &request) const;
    // The categories and the pictures' address, with the goods or the top documents.
    ZStoreReply initParas(const ZStoreRequest &request) const;
    ZStoreReply packageInfo(const ZStoreRequest &request, const QString &id) const;
    ZStoreReply attention(const ZStoreRequest &request, const QString &id) const;
    // Answers a permitted download with a redirect to the file route and counts it.
    ZStoreReply download(const ZStoreRequest &request, const QString &id) const;
    // Records, for the session's account, the install of a free package that was downloaded
    // while logged out, without counting a second download. An account that already has an
    // install record of the package gets no second one, so a repeated request changes nothing.
    // A paid or unknown package is refused.
    ZStoreReply recordInstall(const ZStoreRequest &request, const QString &id) const;
    ZStoreReply packageFile(const ZStoreRequest &request, const QString &id) const;
    // Pictures under "uploads/" belong to an uploaded package: served when it is online, else
    // only to its author and the reviewer; other folders hold the operator's own pictures.
    ZStoreReply picture(const ZStoreRequest &request, const QStringList &names) const;
    // One of the advert pictures "01.jpg" ... "05.jpg"; 404 for any other name.
    ZStoreReply advert(const QString &name) const;

    // "SELECT" with the columns packageJson() reads, in its order, then moreColumns (", a, b"),
    // "FROM" packages p with its author a and category c; no condition.
    static QString packageSelect(const QString &moreColumns = QString());
    // A package object with the members named as the client's package properties, the
    // version it needs included; with details, also the description, category and mobile
    // members.
    static QJsonObject packageJson(const QSqlQuery &query, bool details);
    // A package's overview names in their order and its tags; false on a database error.
    static bool packageTexts(QSqlDatabase &db, qint64 id, QJsonArray *overviews, QJsonArray *tags);

private:
    // A package's right to be downloaded by the request's account: the status code of the
    // refusal (a client error for idText that is no package id), empty when permitted. Sets
    // the package's id and file name and the account (-1 when logged out).
    static QString downloadRefusal(const ZStoreRequest &request, const QString &idText, qint64 *id,
                                   QString *fileName, qint64 *accountId);

    // The distinct tags of the online packages, in the order of their text; false on a
    // database error. Kept under the change stamp.
    bool onlineTags(QStringList *tags) const;

    QString m_dataDir;
    QString m_baseUrl;
    QString m_accelRedirect;
    std::function<QByteArray()> m_changeStamp;
    struct KeptTags
    {
        std::mutex mutex;
        QByteArray stamp;
        QStringList tags;
    };
    std::shared_ptr<KeptTags> m_keptTags = std::make_shared<KeptTags>();
};
