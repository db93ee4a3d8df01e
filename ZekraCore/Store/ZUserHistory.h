#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QObject;
class ZUserRecord;

// The users remembered on this machine and their file "userConfig.dat": five bytes "a", the
// Qt binary JSON {"hardId", "users":[records]}, ten bytes "z". A file made on another machine
// (another "hardId") is not used. The file is written whole through ZSafeFile, readable by its
// owner only. A record's "password" member is always written empty; a remembered login keeps
// the server's login token in the member "token".
//
// The records are children of the owner given at construction, newest login first.
class ZEKRACORE_EXPORT ZUserHistory
{
public:
    static constexpr int MaxRecords = 20;

    // What the account tells the list when its file is written.
    struct Account
    {
        bool logined = false;
        QString loginNEP;
        bool rememberPassword = false;
        bool autoLogin = false;
        int passwordLength = 0;
        // The login token of the current session; kept only while rememberPassword is set.
        QString token;
        qint64 uid = -1;
    };

    explicit ZUserHistory(QObject *owner);
    ~ZUserHistory();
    ZUserHistory(const ZUserHistory &) = delete;
    ZUserHistory &operator=(const ZUserHistory &) = delete;

    const QList<ZUserRecord *> &records() const { return m_records; }
    bool isEmpty() const { return m_records.isEmpty(); }
    // The first record whose login name equals nep exactly (case-sensitive), or null.
    ZUserRecord *find(const QString &nep) const;

    // Replaces the list with the records of the file at path when it belongs to hardId
    // (records without a login name are dropped; the file's order is kept). A missing,
    // unreadable or damaged file, or one of another machine, leaves an empty list; false then.
    bool read(const QString &path, const QString &hardId);

    // Takes the account's state at a login or a logout:
    // logged in: the record of its login name takes the flags, the token (empty unless
    // rememberPassword), the password length, the uid and now as its last login, or a new
    // record is appended with now as both times;
    // logged out: the record of its login name (if any) loses its token and both flags and
    // takes now as its last login.
    // Then the list is sorted newest first and cut to MaxRecords (the records cut are
    // deleted).
    void update(const Account &account, const QDateTime &now);

    // Writes the whole list for hardId; on failure logs "Couldn't write user file.", leaves
    // the file as it was and returns false.
    bool write(const QString &path, const QString &hardId) const;

    // Removes and deletes the record of nep; false when there is none.
    bool remove(const QString &nep);

    // The record after (next) or before the record of currentNep, cyclically; the first
    // record when currentNep has none; null for an empty list.
    ZUserRecord *neighbour(const QString &currentNep, bool next) const;

private:
    // Appends a record as a child of the owner.
    void adopt(ZUserRecord *record);
    void clear();

    QObject *m_owner;
    QList<ZUserRecord *> m_records;
};
