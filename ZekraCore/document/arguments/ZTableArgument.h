#pragma once

#include "document/arguments/ZArgument.h"
#include "runtime/ZekraCoreExport.h"

#include <QVariantList>

// A table ("TABLE"): accepts any value that converts to a map, starts without a value. Its
// value is a map whose "rows", "cols" and "data" entries are lists; they travel inside the
// value when saved.
//
// dataChanged and valueChanged go together: emitting either one emits the other once, so
// bindings on rows, cols and data follow every change of the value.
class ZEKRACORE_EXPORT ZTableArgument : public ZArgument
{
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY dataChanged)
    Q_PROPERTY(QVariantList cols READ cols WRITE setCols NOTIFY dataChanged)
    Q_PROPERTY(QVariantList data READ data WRITE setData NOTIFY dataChanged)

public:
    Q_INVOKABLE explicit ZTableArgument(QObject *parent = nullptr);
    ~ZTableArgument() override;

    QString type() const override;
    bool isValidValue(const QVariant &value) const override;

    // The entry of the effective value's map as a list; empty when there is none.
    QVariantList rows() const;
    QVariantList cols() const;
    QVariantList data() const;
    // Puts the list into the effective value's map (a new map when the value is none) and
    // sets that map as the value.
    void setRows(const QVariantList &rows);
    void setCols(const QVariantList &cols);
    void setData(const QVariantList &data);

signals:
    void dataChanged();

private:
    QVariantList entry(const QString &key) const;
    void setEntry(const QString &key, const QVariantList &list);

    // Set while one of the two signals is emitted for the other.
    bool m_relaying = false;
};
