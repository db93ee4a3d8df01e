#pragma once

#include "Store/ZPackage.h"
#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;

// The client of the store catalogue, QML singleton "Store": categories, the packages shown by
// category title (goods, boutiques, tops), the home page's top documents, search results,
// random tags, the initial parameters of a store page and the details of one package.
//
// One reply runs at a time. A request made meanwhile waits and goes out, in order, once the
// running reply has ended; a request equal to one already waiting is dropped. Replies are
// dispatched on their "statusCode" compared as a whole; a reply the catalogue does not consume
// reaches the account's reply channel (User.replyInfo). A request that cannot be sent (no
// known server address) or fails on the network answers {"statusCode":"s100001"} there, from
// the event loop, as the account's own requests do.
//
// A request may name its owner (a page). The owner's requests go with it: once the owner is
// destroyed, its QML context has ended, or, being an item that was in a window, it has left
// the window (a closed store window's pages leave it at once and are deleted later), its
// waiting requests are dropped and never sent, and its running reply is aborted and reports
// nothing.
//
// Ownership: the search results are children of the catalogue and are deleted when replaced.
// The packages of the two maps have no parent; a cleared map's packages are deleted later,
// after packagesByTitlesChanged() has told the pages to drop them.
class ZEKRACORE_EXPORT ZStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList cateTitles READ cateTitles NOTIFY cateChanged)
    Q_PROPERTY(QStringList cateUses READ cateUses NOTIFY cateChanged)
    Q_PROPERTY(QStringList cateColors READ cateColors NOTIFY cateChanged)
    Q_PROPERTY(QStringList randomTags READ randomTags WRITE setRandomTags NOTIFY randomTagsChanged)
    Q_PROPERTY(QList<QObject *> searches READ searchesObj NOTIFY searchesChanged)
    Q_PROPERTY(bool emptyPackagesByTitles READ emptyPackagesByTitles NOTIFY packagesByTitlesChanged)
    Q_PROPERTY(bool emptyPackagesByTitlesTopDocuments READ emptyPackagesByTitlesTopDocuments NOTIFY
                   packagesByTitlesChanged)
    Q_PROPERTY(
        QString packageDesDir READ packageDesDir WRITE setPackageDesDir NOTIFY packageDesDirChanged)
public:
    static constexpr int PageMax = 12;

    explicit ZStore(QObject *parent = nullptr);
    ~ZStore() override;

    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

    QStringList cateTitles() const { return m_cateTitles; }
    QStringList cateUses() const { return m_cateUses; }
    QStringList cateColors() const { return m_cateColors; }
    QStringList randomTags() const { return m_randomTags; }
    void setRandomTags(const QStringList &tags);
    QList<ZPackage *> searches() const { return m_searches; }
    QList<QObject *> searchesObj() const;
    bool emptyPackagesByTitles() const { return m_packagesByTitles.isEmpty(); }
    bool emptyPackagesByTitlesTopDocuments() const { return m_topDocuments.isEmpty(); }
    // Base address of the packages' description files, given by the server; a package's
    // files are under packageDesDir + subDir + md5 + "/".
    Q_INVOKABLE QString packageDesDir() const { return m_packageDesDir; }
    void setPackageDesDir(const QString &dir);

    // A reply runs.
    Q_INVOKABLE bool requesting() const;
    // Requests waiting behind the running reply.
    Q_INVOKABLE int waitingCount() const { return m_waiting.size(); }
    Q_INVOKABLE int pageMax() const { return PageMax; }
    // The packages of a title, in the map of goods, boutiques and tops or in the top
    // documents; empty for an unknown title. The titles are in ascending text order.
    Q_INVOKABLE QList<QObject *> getPackagesByTitles(const QString &cate) const;
    Q_INVOKABLE QList<QObject *> getPackagesByTitlesTopDocuments(const QString &cate) const;
    QStringList packageTitles() const { return m_packagesByTitles.keys(); }
    QStringList topDocumentTitles() const { return m_topDocuments.keys(); }
    Q_INVOKABLE QStringList getSubTitlesByTitle(const QString &title) const;

    // Requests to the store server.
    // owner: the object the request is made for, or none (see above).
    Q_INVOKABLE void requestInitParas(const QString &requestFor, QObject *owner = nullptr);
    // Its reply fills this package (nothing when it has been deleted meanwhile).
    Q_INVOKABLE void requestPackageInfo(ZPackage *package, QObject *owner = nullptr);
    Q_INVOKABLE void requestCategories(QObject *owner = nullptr);
    // The next three empty the packages by title at once.
    Q_INVOKABLE void requestGoods(QObject *owner = nullptr);
    Q_INVOKABLE void requestBoutiques(QObject *owner = nullptr);
    Q_INVOKABLE void requestTopDocuments(int count = 5, QObject *owner = nullptr);
    Q_INVOKABLE void requestRandomTags(QObject *owner = nullptr);
    // Nothing while logged out. A change the user made has no owner: it is sent also when
    // the page is closed.
    Q_INVOKABLE void modifyAttention(int packageId, bool status);
    Q_INVOKABLE void requestTopsSymbols(int count = 5, QObject *owner = nullptr);
    // A GET of the path as given.
    Q_INVOKABLE void requestLE(const QString &path, QObject *owner = nullptr);

    // Sends path after host by method rt (RT_TYPE) with content as its UTF-8 JSON body (none
    // for an empty object), or queues it while a reply runs.
    void request(const QString &host, const QString &path, int rt,
                 const QJsonObject &content = QJsonObject(), QObject *owner = nullptr);
    // Aborts the running reply, which then reports nothing; the next waiting request goes.
    Q_INVOKABLE void cancelRequest();

    // The first search result with the md5, then the first package with it in the packages by
    // title (titles in order); at most two.
    QList<ZPackage *> findPackage(const QString &md5) const;
    // Marks the packages findPackage gives as installed.
    void setPackageInstalled(const QString &md5);

signals:
    void packageDesDirChanged();
    void cateChanged();
    void packagesByTitlesChanged();
    void searchesChanged();
    void randomTagsChanged();

private:
    struct Request
    {
        QString host;
        QString path;
        int rt = 0;
        QByteArray body;
        // The package a package-info request was made for.
        QPointer<ZPackage> package;
        bool detail = false;
        // The owner, if any: ownerKey identifies it (compared, never followed), owner turns
        // null once it is destroyed; inQml and inWindow say its end shows as its QML context
        // ending or as the item leaving its window.
        QPointer<QObject> owner;
        const QObject *ownerKey = nullptr;
        bool inQml = false;
        bool inWindow = false;

        bool operator==(const Request &other) const
        {
            return host == other.host && path == other.path && rt == other.rt &&
                body == other.body && detail == other.detail && package == other.package &&
                ownerKey == other.ownerKey;
        }
    };
    using PackageMap = QMap<QString, QList<ZPackage *>>;

    void enqueue(Request request, QObject *owner);
    // The owner of the request is gone: destroyed, its QML context ended, or out of the
    // window it was in.
    static bool ownerGone(const Request &request);
    // Drops the owner's waiting requests and aborts its running reply.
    void dropRequestsOf(const QObject *owner);
    void ownerDestroyed(QObject *owner);
    void send(const Request &request);
    void sendNext();
    void answerFailure();
    void slotReadyRead();
    void slotFinished();
    void parseResponse(const QByteArray &buffer, ZPackage *detail);

    void parseCates(const QJsonValue &value);
    void parsePackagesByTitles(const QJsonValue &value);
    void parsePackages(const QJsonValue &value);
    void parseSymbolPackages(const QJsonValue &value);
    void parseInitParas(const QJsonValue &value);
    void parseInitParasTopDocuments(const QJsonValue &value);
    void parseRandomTags(const QJsonValue &value);

    // The packages of an array; marks those the resource library holds as installed.
    static QList<ZPackage *> readPackages(const QJsonValue &value);
    // Reads an object of titles into map; false (map unchanged) when value is no object.
    static bool readTitles(const QJsonValue &value, PackageMap &map);
    // Empties map; true when it held packages, which are then deleted later.
    static bool clearMap(PackageMap &map);
    void clearPackagesByTitles();
    void clearSearches();
    void setSearches(const QList<ZPackage *> &packages);

    bool m_initialized = false;
    QStringList m_cateTitles;
    QStringList m_cateUses;
    QStringList m_cateColors;
    QMap<QString, QStringList> m_subTitles;
    QStringList m_randomTags;
    QList<ZPackage *> m_searches;
    PackageMap m_packagesByTitles;
    PackageMap m_topDocuments;
    QString m_packageDesDir;

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    Request m_running;
    QList<Request> m_waiting;
    QByteArray m_buffer;
    bool m_cancelled = false;
    // The running reply was aborted for its owner's end: the next request goes from the event
    // loop, once the rest of what is being destroyed with the owner has dropped its requests.
    bool m_ownerEnded = false;
    QRecursiveMutex m_mutex;
};
