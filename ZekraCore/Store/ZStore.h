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
    int waitingCount() const { return m_waiting.size(); }
    Q_INVOKABLE int pageMax() const { return PageMax; }
    // The packages of a title, in the map of goods, boutiques and tops or in the top
    // documents; empty for an unknown title. The titles are in ascending text order.
    Q_INVOKABLE QList<QObject *> getPackagesByTitles(const QString &cate) const;
    Q_INVOKABLE QList<QObject *> getPackagesByTitlesTopDocuments(const QString &cate) const;
    QStringList packageTitles() const { return m_packagesByTitles.keys(); }
    QStringList topDocumentTitles() const { return m_topDocuments.keys(); }
    Q_INVOKABLE QStringList getSubTitlesByTitle(const QString &title) const;

    // Requests to the store server.
    Q_INVOKABLE void requestInitParas(const QString &requestFor);
    // Its reply fills this package (nothing when it has been deleted meanwhile).
    Q_INVOKABLE void requestPackageInfo(ZPackage *package);
    Q_INVOKABLE void requestCategories();
    // The next three empty the packages by title at once.
    Q_INVOKABLE void requestGoods();
    Q_INVOKABLE void requestBoutiques();
    Q_INVOKABLE void requestTopDocuments(int count);
    Q_INVOKABLE void requestTopDocuments() { requestTopDocuments(5); }
    Q_INVOKABLE void requestRandomTags();
    // Nothing while logged out.
    Q_INVOKABLE void modifyAttention(int packageId, bool status);
    Q_INVOKABLE void requestTopsSymbols(int count);
    Q_INVOKABLE void requestTopsSymbols() { requestTopsSymbols(5); }
    // A GET of the path as given.
    Q_INVOKABLE void requestLE(const QString &path);

    // Sends path after host by method rt (RT_TYPE) with content as its UTF-8 JSON body (none
    // for an empty object), or queues it while a reply runs.
    void request(const QString &host, const QString &path, int rt,
                 const QJsonObject &content = QJsonObject());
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

        bool operator==(const Request &other) const
        {
            return host == other.host && path == other.path && rt == other.rt &&
                body == other.body && detail == other.detail && package == other.package;
        }
    };
    using PackageMap = QMap<QString, QList<ZPackage *>>;

    void enqueue(const Request &request);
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
    QRecursiveMutex m_mutex;
};
