#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDir>
#include <QObject>
#include <QString>
#include <QUrl>

// The base of every item of the resource library: an entry of a sub-category that views list
// by its GUID, name and icon. The base answers empty values; the item kinds override what
// they store. A sub-category is the QObject parent of its items.
class ZEKRACORE_EXPORT ZAbstractCategorizeItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString guid READ guid NOTIFY itemChanged)
    Q_PROPERTY(QString name READ name NOTIFY itemChanged)
    Q_PROPERTY(QUrl icon READ icon NOTIFY itemChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY itemChanged)

public:
    explicit ZAbstractCategorizeItem(QObject *parent = nullptr);
    ~ZAbstractCategorizeItem() override;

    virtual QString guid() const;
    virtual QString name() const;
    virtual void setName(const QString &name);
    virtual QUrl icon() const;
    // Whether views list the item.
    virtual bool visible() const;
    virtual void setVisible(bool visible);
    // Reads the item from a folder of its own; false rejects the folder.
    virtual bool load(const QDir &folder);

signals:
    void itemChanged();
};
