#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// A store package record, QML type "ZPackage": what the catalogue, the downloads and the
// publisher know of one package. A package is valid when it has the MD5 of its file.
//
// Every write stores the value and reports it only when it differs, except the id and the
// MD5, which are stored without a signal. The related packages belong to this package.
class ZEKRACORE_EXPORT ZPackage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString md5 READ md5 WRITE setMd5 NOTIFY idChanged)
    Q_PROPERTY(QString localGuid READ localGuid WRITE setLocalGuid NOTIFY idChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY idChanged)
    Q_PROPERTY(int price READ price WRITE setPrice NOTIFY idChanged)
    Q_PROPERTY(QString author READ author WRITE setAuthor NOTIFY idChanged)
    Q_PROPERTY(qint64 authorId READ authorId WRITE setAuthorId NOTIFY idChanged)
    Q_PROPERTY(QString date READ date WRITE setDate NOTIFY idChanged)
    Q_PROPERTY(qint64 downCount READ downCount WRITE setDownCount NOTIFY idChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY idChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY idChanged)
    Q_PROPERTY(QString subDir READ subDir WRITE setSubDir NOTIFY idChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY detailInfoChanged)
    Q_PROPERTY(QStringList overviews READ overviews WRITE setOverviews NOTIFY detailInfoChanged)
    Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY detailInfoChanged)
    Q_PROPERTY(bool attention READ attention WRITE setAttention NOTIFY detailInfoChanged)
    Q_PROPERTY(bool installed READ installed WRITE setInstalled NOTIFY detailInfoChanged)
    Q_PROPERTY(QString cateTitle READ cateTitle WRITE setCateTitle NOTIFY detailInfoChanged)
    Q_PROPERTY(
        QString cateSubTitle READ cateSubTitle WRITE setCateSubTitle NOTIFY detailInfoChanged)
    Q_PROPERTY(QString cateUse READ cateUse WRITE setCateUse NOTIFY detailInfoChanged)
    Q_PROPERTY(QString cateColor READ cateColor WRITE setCateColor NOTIFY detailInfoChanged)
    Q_PROPERTY(double softVersion READ softVersion WRITE setSoftVersion NOTIFY detailInfoChanged)
    Q_PROPERTY(bool forMobile READ forMobile WRITE setForMobile NOTIFY detailInfoChanged)
    Q_PROPERTY(QList<QObject *> relationShips READ relationShipsObj NOTIFY detailInfoChanged)
    Q_PROPERTY(QString desDir READ desDir NOTIFY idChanged)
public:
    explicit ZPackage(QObject *parent = nullptr);
    ~ZPackage() override;

    bool isValid() const { return !m_md5.isEmpty(); }

    // Store id; -1 for a package the store has not numbered.
    qint64 id() const { return m_id; }
    void setId(qint64 id) { m_id = id; }
    // MD5 of the package file, lower-case hex.
    QString md5() const { return m_md5; }
    void setMd5(const QString &md5) { m_md5 = md5; }
    // GUID of the package in the resource library.
    QString localGuid() const { return m_localGuid; }
    void setLocalGuid(const QString &localGuid);
    QString name() const { return m_name; }
    void setName(const QString &name);
    // Price in credits; 0 is free.
    int price() const { return m_price; }
    void setPrice(int price);
    QString author() const { return m_author; }
    void setAuthor(const QString &author);
    qint64 authorId() const { return m_authorId; }
    void setAuthorId(qint64 authorId);
    QString date() const { return m_date; }
    void setDate(const QString &date);
    qint64 downCount() const { return m_downCount; }
    void setDownCount(qint64 downCount);
    // Size of the package file in bytes.
    double size() const { return m_size; }
    void setSize(double size);
    QString icon() const { return m_icon; }
    void setIcon(const QString &icon);
    // Sub-folder of the package's description folder under the catalogue's description folder.
    QString subDir() const { return m_subDir; }
    void setSubDir(const QString &subDir);

    QString description() const { return m_description; }
    void setDescription(const QString &description);
    // Preview image names.
    QStringList overviews() const { return m_overviews; }
    void setOverviews(const QStringList &overviews);
    QStringList tags() const { return m_tags; }
    void setTags(const QStringList &tags);
    // The logged-in user follows the package.
    bool attention() const { return m_attention; }
    void setAttention(bool attention);
    // The package is present in the resource library.
    bool installed() const { return m_installed; }
    void setInstalled(bool installed);
    QString cateTitle() const { return m_cateTitle; }
    void setCateTitle(const QString &cateTitle);
    QString cateSubTitle() const { return m_cateSubTitle; }
    void setCateSubTitle(const QString &cateSubTitle);
    QString cateUse() const { return m_cateUse; }
    void setCateUse(const QString &cateUse);
    QString cateColor() const { return m_cateColor; }
    void setCateColor(const QString &cateColor);
    // Program version the package was made with; 0 when unknown.
    double softVersion() const { return m_softVersion; }
    void setSoftVersion(double softVersion);
    bool forMobile() const { return m_forMobile; }
    void setForMobile(bool forMobile);

    // The related packages, as packages or as objects for QML.
    QList<ZPackage *> relationShips() const { return m_relationShips; }
    QList<QObject *> relationShipsObj() const;
    // Deletes the current related packages and takes the given ones as their parent.
    void setRelationShips(const QList<ZPackage *> &relationShips);
    // Deletes the related packages.
    void clearRelationShips();

    // Takes the details of a package-info reply's message: it must be an object with
    // "overviews", "relationShips", "basicInfo", "tags", "author" and "attention", whose
    // "basicInfo" has this package's id. False, with the package unchanged, otherwise.
    bool parsePackageDetailInfo(const QJsonValue &value);

    // The package's description folder relative to the catalogue's: the sub-folder followed by
    // the MD5 and "/"; empty without an MD5.
    QString desDir() const;

signals:
    void idChanged();
    void detailInfoChanged();

private:
    qint64 m_id = -1;
    QString m_md5;
    QString m_localGuid;
    QString m_name;
    int m_price = 0;
    QString m_author;
    qint64 m_authorId = -1;
    QString m_date;
    qint64 m_downCount = 0;
    double m_size = 0;
    QString m_icon;
    QString m_subDir;
    QString m_description;
    QStringList m_overviews;
    QStringList m_tags;
    bool m_attention = false;
    bool m_installed = false;
    QString m_cateTitle;
    QString m_cateSubTitle;
    QString m_cateUse;
    QString m_cateColor;
    double m_softVersion = 0;
    bool m_forMobile = false;
    QList<ZPackage *> m_relationShips;
};
