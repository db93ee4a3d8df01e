#pragma once

#include "document/arguments/ZArgument.h"
#include "runtime/ZekraCoreExport.h"

// A text argument ("TEXT"): accepts string values only, starts with an empty string. A rich
// text (isRich, the default) reports its value as stored; a plain one reports the plain text
// of the value read as HTML.
class ZEKRACORE_EXPORT ZString : public ZArgument
{
    Q_OBJECT
    Q_PROPERTY(bool isRich READ isRich WRITE setIsRich NOTIFY richChanged)

public:
    Q_INVOKABLE explicit ZString(QObject *parent = nullptr);
    ~ZString() override;

    QString type() const override;
    bool isValidValue(const QVariant &value) const override;
    QVariant effectiveValue(int index) const override;

    bool isRich() const { return m_isRich; }
    // On change emits richChanged and, since the reported value changes with it,
    // valueChanged here and on every argument bound to this one.
    void setIsRich(bool isRich);

signals:
    void richChanged();

private:
    bool m_isRich = true;
};
