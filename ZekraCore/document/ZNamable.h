#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class ZPropertyEditState;

// The naming and serialisation interface that every persistent object carries as an extra
// base beside QObject: a stored name kept unique among siblings, the sibling structure used
// for naming, and one function that writes the object into JSON or reads it back.
//
// Objects are always deleted through their QObject side: the destructor is protected and not
// virtual, so deleting through a ZNamable pointer does not compile.
class ZEKRACORE_EXPORT ZNamable
{
public:
    // The name shown for the object; the default is the stored name.
    virtual QString name() const;
    // The object whose children are this object's siblings for naming; none by default.
    virtual ZNamable *parentNamable() const;
    // The objects named among each other below this one; none by default.
    virtual QList<ZNamable *> childrenNamable() const;
    // Writes the object into json (load false) or reads it from json (load true); true on
    // success. This frame writes and reads "name"; derived classes call it first.
    virtual bool onSerialize(QJsonObject &json, bool load);
    // Called after setName has changed the name.
    virtual void onNameChanged();
    // What an undoable edit of property keeps beyond the values (see ZPropertyEditState); null
    // when nothing. Asked before the edit sets the value. Here: a "name" is made unique among
    // the siblings, so the edit keeps the name the first set gave. Classes that own more such
    // properties add theirs and hand the others to their base.
    virtual std::unique_ptr<ZPropertyEditState> propertyEditState(const QByteArray &property);

    // The stored name, whatever name() shows.
    QString storedName() const { return m_name; }
    // candidate, or the next free numbered form of it when a sibling already carries it.
    QString uniqueName(const QString &candidate) const;
    // Gives the object uniqueName(name), registers its number and calls onNameChanged();
    // nothing when the object already carries that name.
    void setName(const QString &name);
    // setName(name) for an object whose siblings' names (name() of each sibling other than
    // this object) are the keys of siblingNames: the same name results, found without
    // walking the siblings, so that naming many new siblings one after another stays linear.
    // The name the object ends up with is added to siblingNames.
    void setName(const QString &name, QSet<QString> &siblingNames);

protected:
    ZNamable();
    ~ZNamable();

private:
    // Takes result (already unique) as the stored name, as setName does.
    void applyName(const QString &result);

    QString m_name;
};

// qobject_cast<ZNamable *> and qt_metacast("ZNamable") of a class that lists ZNamable in
// Q_INTERFACES give the object's ZNamable part.
Q_DECLARE_INTERFACE(ZNamable, "ZNamable")
