/*
 * Holds one store package record for QML and fills it from the store's JSON. A setter that sees a
 * new value stores it and emits one of two group signals, idChanged or detailInfoChanged, so one
 * change makes QML read its whole group again. parsePackageDetailInfo() checks the reply first,
 * then writes through those setters and emits both signals at the end. The related packages are
 * children of the record, and their list is kept free of deleted ones by a destroyed connection.
 */
#include "Store/ZPackage.h"

#include "Store/ZJsonHelper.h"
#include "resource/ZResource.h"
#include "runtime/Globals.h"

#include <QDebug>
#include <QJsonObject>

namespace {
// False for an empty GUID and while no resource library exists; g_resource has to be tested before
// the look-up goes through it.
bool inLibrary(const QString &localGuid)
{
    return !localGuid.isEmpty() && g_resource && g_resource->findPackageByLocalGuid(localGuid);
}
} // namespace

ZPackage::ZPackage(QObject *parent) : QObject(parent) { }

ZPackage::~ZPackage()
{
    // The related packages go while the list still exists, because each deletion runs the lambda
    // from setRelationShips(), which edits that list.
    clearRelationShips();
}

void ZPackage::setLocalGuid(const QString &localGuid)
{
    if (localGuid == m_localGuid)
        return;
    m_localGuid = localGuid;
    emit idChanged();
}

void ZPackage::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit idChanged();
}

void ZPackage::setPrice(int price)
{
    if (price == m_price)
        return;
    m_price = price;
    emit idChanged();
}

void ZPackage::setAuthor(const QString &author)
{
    if (author == m_author)
        return;
    m_author = author;
    emit idChanged();
}

void ZPackage::setAuthorId(qint64 authorId)
{
    if (authorId == m_authorId)
        return;
    m_authorId = authorId;
    emit idChanged();
}

void ZPackage::setDate(const QString &date)
{
    if (date == m_date)
        return;
    m_date = date;
    emit idChanged();
}

void ZPackage::setDownCount(qint64 downCount)
{
    if (downCount == m_downCount)
        return;
    m_downCount = downCount;
    emit idChanged();
}

void ZPackage::setSize(double size)
{
    // An exact comparison, so NaN, which equals nothing, is stored and reported at each call.
    if (size == m_size)
        return;
    m_size = size;
    emit idChanged();
}

void ZPackage::setIcon(const QString &icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    emit idChanged();
}

void ZPackage::setSubDir(const QString &subDir)
{
    if (subDir == m_subDir)
        return;
    m_subDir = subDir;
    // desDir() is built from the sub-folder and notifies through this same signal.
    emit idChanged();
}

void ZPackage::setDescription(const QString &description)
{
    if (description == m_description)
        return;
    m_description = description;
    emit detailInfoChanged();
}

void ZPackage::setOverviews(const QStringList &overviews)
{
    if (overviews == m_overviews)
        return;
    m_overviews = overviews;
    emit detailInfoChanged();
}

void ZPackage::setTags(const QStringList &tags)
{
    if (tags == m_tags)
        return;
    m_tags = tags;
    emit detailInfoChanged();
}

void ZPackage::setAttention(bool attention)
{
    if (attention == m_attention)
        return;
    m_attention = attention;
    emit detailInfoChanged();
}

void ZPackage::setInstalled(bool installed)
{
    if (installed == m_installed)
        return;
    m_installed = installed;
    emit detailInfoChanged();
}

void ZPackage::setCateTitle(const QString &cateTitle)
{
    if (cateTitle == m_cateTitle)
        return;
    m_cateTitle = cateTitle;
    emit detailInfoChanged();
}

void ZPackage::setCateSubTitle(const QString &cateSubTitle)
{
    if (cateSubTitle == m_cateSubTitle)
        return;
    m_cateSubTitle = cateSubTitle;
    emit detailInfoChanged();
}

void ZPackage::setCateUse(const QString &cateUse)
{
    if (cateUse == m_cateUse)
        return;
    m_cateUse = cateUse;
    emit detailInfoChanged();
}

void ZPackage::setCateColor(const QString &cateColor)
{
    if (cateColor == m_cateColor)
        return;
    m_cateColor = cateColor;
    emit detailInfoChanged();
}

void ZPackage::setSoftVersion(double softVersion)
{
    if (softVersion == m_softVersion)
        return;
    m_softVersion = softVersion;
    emit detailInfoChanged();
}

void ZPackage::setForMobile(bool forMobile)
{
    if (forMobile == m_forMobile)
        return;
    m_forMobile = forMobile;
    emit detailInfoChanged();
}

QList<QObject *> ZPackage::relationShipsObj() const
{
    // A list of plain pointers for QML; the packages stay owned by this record.
    QList<QObject *> objects;
    objects.reserve(m_relationShips.size());
    for (ZPackage *package : m_relationShips)
        objects.append(package);
    return objects;
}

void ZPackage::setRelationShips(const QList<ZPackage *> &relationShips)
{
    // The old list is kept aside to tell afterwards which packages were dropped. With A and B held
    // and B, C, C and null given, the list becomes B, C and A is deleted. No signal is emitted
    // here, so the caller has to report the change.
    const QList<ZPackage *> old = m_relationShips;
    m_relationShips.clear();
    for (ZPackage *package : relationShips) {
        // A skipped entry gets no parent here: null, this package itself or a repeat.
        if (!package || package == this || m_relationShips.contains(package))
            continue;
        package->setParent(this);
        m_relationShips.append(package);
        // A related package deleted elsewhere leaves the list.
        connect(package, &QObject::destroyed, this,
                [this, package] { m_relationShips.removeAll(package); });
    }
    // A package given again stays; the others of the old list go.
    for (ZPackage *package : old) {
        // Deleting runs the destroyed lambda, which searches only the new list and finds nothing
        // there, so this loop over the copy is not disturbed.
        if (!m_relationShips.contains(package))
            delete package;
    }
}

void ZPackage::clearRelationShips()
{
    // The member is emptied first: each deletion calls removeAll() on it, which would otherwise
    // change the list being walked.
    const QList<ZPackage *> old = m_relationShips;
    m_relationShips.clear();
    qDeleteAll(old);
}

QString ZPackage::desDir() const
{
    // Nothing is put between the two parts, so the sub-folder must bring its own slash: "art/" and
    // "9c" give "art/9c/", but "art" gives "art9c/".
    return m_md5.isEmpty() ? QString() : m_subDir + m_md5 + QLatin1Char('/');
}

bool ZPackage::parsePackageDetailInfo(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    static const char *const required[] = { "overviews", "relationShips", "basicInfo",
                                            "tags",      "author",        "attention" };
    for (const char *member : required) {
        // Only presence is tested, before anything is written; a member that is null passes.
        if (!object.contains(QLatin1String(member)))
            return false;
    }
    // A "basicInfo" that is not an object becomes an empty one, and the id test below then refuses
    // it.
    const QJsonObject basicInfo = object.value(QLatin1String("basicInfo")).toObject();
    const QJsonValue id = basicInfo.value(QLatin1String("id"));
    // The id must be a JSON number: with id 42, the text "42" is refused just like 43.
    if (!id.isDouble() || id.toDouble() != double(m_id)) {
        qDebug() << "ZPackage::parsePackageDetailInfo: id not consist";
        return false;
    }
    ZJsonHelper::setProperties(basicInfo, this, std::nullopt);
    // Set after the basic fields, so the outer "author" is the one that stays.
    setAuthor(object.value(QLatin1String("author")).toString());
    qDebug() << "author" << m_author;
    setOverviews(ZJsonHelper::toStringList(object.value(QLatin1String("overviews"))));
    QList<ZPackage *> related =
        objectListFromJson<ZPackage>(object.value(QLatin1String("relationShips")));
    for (ZPackage *package : qAsConst(related))
        package->setInstalled(inLibrary(package->localGuid()));
    // From here this record owns the related packages and deletes them.
    setRelationShips(related);
    setTags(ZJsonHelper::toStringList(object.value(QLatin1String("tags"))));
    const QJsonValue attentionJV = object.value(QLatin1String("attention"));
    qDebug() << "attentionJV" << attentionJV;
    // Anything but a JSON true counts as not followed, even the number 1.
    setAttention(attentionJV.isBool() && attentionJV.toBool());
    setInstalled(inLibrary(m_localGuid));
    // Emitted even when no setter saw a change: the related list is replaced without a signal, and
    // setters that fired earlier did so with the record half filled.
    emit idChanged();
    emit detailInfoChanged();
    return true;
}
