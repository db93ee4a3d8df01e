/*
 * Turns a QMetaObject into plain text, one line per item, without keeping state between calls.
 * zekraMetaObjectText gathers the lines for class infos, enums, properties, methods and
 * constructors in turn and joins them at the end, while the helpers above it supply the words for
 * access, method type and property flags.
 */
#include "ZMetaObjectText.h"

#include <QMetaClassInfo>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QStringList>

namespace {

const char *accessName(QMetaMethod::Access access)
{
    switch (access) {
    case QMetaMethod::Private:
        return "private";
    case QMetaMethod::Protected:
        return "protected";
    case QMetaMethod::Public:
        return "public";
    }
    // Reached only by a value outside the cases above, so the caller still gets a printable
    // string.
    return "?";
}

const char *methodTypeName(QMetaMethod::MethodType type)
{
    switch (type) {
    case QMetaMethod::Method:
        return "method";
    case QMetaMethod::Signal:
        return "signal";
    case QMetaMethod::Slot:
        return "slot";
    case QMetaMethod::Constructor:
        return "constructor";
    }
    return "?";
}

// Joins the names of the flags that are set, in the fixed order below, so equal properties give
// equal text; a property with none set gives an empty string.
QString propertyFlags(const QMetaProperty &p)
{
    QStringList flags;
    const auto add = [&flags](bool set, const char *name) {
        if (set)
            flags << QString::fromLatin1(name);
    };
    add(p.isReadable(), "readable");
    add(p.isWritable(), "writable");
    add(p.isResettable(), "resettable");
    add(p.isDesignable(), "designable");
    add(p.isScriptable(), "scriptable");
    add(p.isStored(), "stored");
    add(p.isUser(), "user");
    add(p.isConstant(), "constant");
    add(p.isFinal(), "final");
    add(p.isEnumType(), "enum");
    add(p.isFlagType(), "flag");
    return flags.join(QLatin1Char(','));
}

} // namespace

QString zekraMetaObjectText(const QMetaObject &meta)
{
    QStringList lines;
    // A class without a super class, such as QObject, gets "-" in its place.
    lines << QStringLiteral("class %1 : %2")
                 .arg(QString::fromLatin1(meta.className()),
                      meta.superClass() ? QString::fromLatin1(meta.superClass()->className())
                                        : QStringLiteral("-"));

    // Inherited entries come first in the index, so starting at the offset skips them. The loops
    // below do the same: QObject has one property, so a direct subclass starts its own at 1.
    for (int i = meta.classInfoOffset(); i < meta.classInfoCount(); ++i) {
        const QMetaClassInfo info = meta.classInfo(i);
        lines << QStringLiteral("classinfo %1 = %2")
                     .arg(QString::fromLatin1(info.name()), QString::fromUtf8(info.value()));
    }

    for (int i = meta.enumeratorOffset(); i < meta.enumeratorCount(); ++i) {
        const QMetaEnum e = meta.enumerator(i);
        // For a flag type the two names can differ: Q_DECLARE_FLAGS(Modes, Mode) registered with
        // Q_FLAG gives "enum Modes (Mode) flag".
        lines << QStringLiteral("enum %1 (%2)%3%4")
                     .arg(QString::fromLatin1(e.name()), QString::fromLatin1(e.enumName()),
                          e.isFlag() ? QStringLiteral(" flag") : QString(),
                          e.isScoped() ? QStringLiteral(" scoped") : QString());
        for (int k = 0; k < e.keyCount(); ++k)
            lines << QStringLiteral("  %1 = %2").arg(QString::fromLatin1(e.key(k))).arg(e.value(k));
    }

    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        lines << QStringLiteral("property %1 %2 notify=%3 [%4]")
                     .arg(QString::fromLatin1(p.typeName()), QString::fromLatin1(p.name()),
                          p.hasNotifySignal()
                              ? QString::fromLatin1(p.notifySignal().methodSignature())
                              : QStringLiteral("-"),
                          propertyFlags(p));
    }

    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(QString::fromLatin1(methodTypeName(m.methodType())),
                          QString::fromLatin1(accessName(m.access())),
                          QString::fromLatin1(m.typeName()),
                          QString::fromLatin1(m.methodSignature()));
    }

    // Constructors are not inherited and have an index of their own, so this loop starts at 0
    // instead of an offset.
    for (int i = 0; i < meta.constructorCount(); ++i) {
        const QMetaMethod m = meta.constructor(i);
        lines << QStringLiteral("constructor %1").arg(QString::fromLatin1(m.methodSignature()));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
