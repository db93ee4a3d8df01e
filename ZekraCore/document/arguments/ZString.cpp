/*
 * Registers the maker for text arguments and derives the reported text from the stored value on
 * each request, so switching isRich never rewrites what is stored.
 */
#include "document/arguments/ZString.h"

#include "document/arguments/ZArgumentTypes.h"

#include <QTextDocument>

// Arguments of this kind are made by their type name (ZArgument::createByType).
static const bool s_stringKind = ZArgument::registerKind(
    QString::fromLatin1(ZArgumentTypes::kText), []() -> ZArgument * { return new ZString(); });

ZString::ZString(QObject *parent) : ZArgument(parent)
{
    setValue(QString());
}

ZString::~ZString() = default;

QString ZString::type() const
{
    return QString::fromLatin1(ZArgumentTypes::kText);
}

bool ZString::isValidValue(const QVariant &value) const
{
    return value.userType() == QMetaType::QString;
}

QVariant ZString::effectiveValue(int index) const
{
    const QVariant value = ZArgument::effectiveValue(index);
    if (m_isRich)
        return value;
    // With isRich off, "<b>Hi</b>" is reported as "Hi".
    QTextDocument document;
    document.setHtml(value.toString());
    return document.toPlainText();
}

void ZString::setIsRich(bool isRich)
{
    if (isRich == m_isRich)
        return;
    // The flag changes before the signals go out, so a slot that reads the value again gets the
    // new form.
    m_isRich = isRich;
    emit richChanged();
    emit valueChanged();
    notifyDependents();
}

#include "moc_ZString.cpp"
