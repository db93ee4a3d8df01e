#include "Store/ZUserHistory.h"

#include "Store/ZJsonHelper.h"
#include "Store/ZUserRecord.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include <algorithm>
#include <utility>

namespace {

const int kHead = 5;
const int kTail = 10;

const QString kHardId = QStringLiteral("hardId");
const QString kUsers = QStringLiteral("users");
const QString kPassword = QStringLiteral("password");

// The members a record takes from the file. "password" is not among them: a digest found
// there is dropped, since the account replays only login tokens.
const QStringList kRecordKeys = {
    QStringLiteral("loginNEP"),
    QStringLiteral("autoLogin"),
    QStringLiteral("rememberPassword"),
    QStringLiteral("recordTime"),
    QStringLiteral("lastLoginTime"),
    QStringLiteral("passwordLength"),
    QStringLiteral("uid"),
    QStringLiteral("token"),
};

} // namespace

ZUserHistory::ZUserHistory(QObject *owner) : m_owner(owner) { }

ZUserHistory::~ZUserHistory()
{
    clear();
}

ZUserRecord *ZUserHistory::find(const QString &nep) const
{
    for (ZUserRecord *record : m_records) {
        if (record->loginNEP() == nep)
            return record;
    }
    return nullptr;
}

bool ZUserHistory::read(const QString &path, const QString &hardId)
{
    clear();
    const QJsonObject json = ZJsonHelper::loadJson(path, false, kHead, kTail);
    const QJsonValue fileId = json.value(kHardId);
    const QJsonValue users = json.value(kUsers);
    if (hardId.isEmpty() || !fileId.isString() || fileId.toString() != hardId || !users.isArray())
        return false;
    const QJsonArray array = users.toArray();
    for (const QJsonValue element : array) {
        if (!element.isObject())
            continue;
        if (ZUserRecord *record =
                objectFromJson<ZUserRecord>(element.toObject(), nullptr, kRecordKeys))
            adopt(record);
    }
    return true;
}

void ZUserHistory::update(const Account &account, const QDateTime &now)
{
    ZUserRecord *record = find(account.loginNEP);
    if (account.logined) {
        // A new account is recorded first; a known or new one then takes the login's settings.
        if (!record && !account.loginNEP.isEmpty()) {
            record = new ZUserRecord;
            record->setLoginNEP(account.loginNEP);
            record->setRecordTime(now);
            adopt(record);
        }
        if (record) {
            record->setRememberPassword(account.rememberPassword);
            record->setAutoLogin(account.autoLogin);
            record->setToken(account.rememberPassword ? account.token : QString());
            record->setPasswordLength(account.passwordLength);
            record->setUid(account.uid);
            record->setLastLoginTime(now);
        }
    } else if (record) {
        record->setToken(QString());
        record->setAutoLogin(false);
        record->setRememberPassword(false);
        record->setLastLoginTime(now);
    }

    std::stable_sort(m_records.begin(), m_records.end(), &ZUserRecord::laterLoginFirst);
    while (m_records.size() > MaxRecords)
        delete m_records.takeLast();
}

bool ZUserHistory::write(const QString &path, const QString &hardId) const
{
    QJsonArray users = objectListToJson(m_records);
    // The member stays for the file's layout; a password or its digest is never stored.
    for (auto user = users.begin(); user != users.end(); ++user) {
        QJsonObject object = user->toObject();
        object.insert(kPassword, QString());
        *user = object;
    }
    QJsonObject json;
    json.insert(kHardId, hardId);
    json.insert(kUsers, users);
    return ZJsonHelper::saveJson(json, path, false, kHead, kTail);
}

bool ZUserHistory::remove(const QString &nep)
{
    ZUserRecord *record = find(nep);
    if (!record)
        return false;
    m_records.removeOne(record);
    delete record;
    return true;
}

ZUserRecord *ZUserHistory::neighbour(const QString &currentNep, bool next) const
{
    const int count = m_records.size();
    if (count == 0)
        return nullptr;
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (m_records.at(i)->loginNEP() == currentNep) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return m_records.first();
    return m_records.at(next ? (index + 1) % count : (index - 1 + count) % count);
}

void ZUserHistory::adopt(ZUserRecord *record)
{
    record->setParent(m_owner);
    // A record deleted elsewhere (by its owner's destructor, say) leaves the list, so the
    // list never holds a deleted record and nothing is deleted twice.
    QObject::connect(record, &QObject::destroyed, record,
                     [this, record] { m_records.removeOne(record); });
    m_records.append(record);
}

void ZUserHistory::clear()
{
    // Taken out first: each deletion removes its record from m_records.
    const QList<ZUserRecord *> records = std::exchange(m_records, {});
    qDeleteAll(records);
}
