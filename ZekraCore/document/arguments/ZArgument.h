#pragma once

#include "document/ZSerializable.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class ZEditable;
class ZPage;

// A typed data slot of a template (a page argument): a text, a link to an image, video, audio
// or map, a vector graphic, a set of images or a table. A page owns a list of them, the inputs
// of the component it is the page of; an editable element may hold them as property values of
// its attribute object.
//
// An argument can be bound, by name and an index into the value, to an argument of its scope
// page: the nearest page with arguments above the symbol that holds the argument's owner. Its
// value is then the bound argument's value (index 0: the whole value; n > 0: the n-th element
// of a list value). The binding is looked up by name at every use, so renaming or removing the
// bound argument leaves a binding that resolves to nothing. Binding chains are followed at
// most kMaxBindingDepth steps.
//
// The owner (the page whose list holds the argument, or the editable whose attribute object
// holds it) is held weakly: an argument outlives its owner without a dangling pointer, and
// then has no scope page.
//
// Subclasses without a meta-object of their own (ZUrl, ZImageUrl, ZVideoUrl, ZAudioUrl) report
// ZArgument's; type() tells the kinds apart. GUI thread only.
class ZEKRACORE_EXPORT ZArgument : public ZSerializable
{
    Q_OBJECT
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(ZArgument *bindingTarget READ bindingTarget NOTIFY bindingChanged)
    Q_PROPERTY(int bindingTargetIndex READ bindingTargetIndex NOTIFY bindingChanged)
    Q_PROPERTY(int refCount READ refCount NOTIFY refCountChanged)
    Q_PROPERTY(bool editRoot READ editRoot WRITE setEditRoot NOTIFY editRootChanged)

public:
    // Longest binding chain followed; deeper links behave as unbound.
    static constexpr int kMaxBindingDepth = 64;

    Q_INVOKABLE explicit ZArgument(QObject *parent = nullptr);
    // Releases the value and the name; arguments bound to this one then resolve to nothing.
    ~ZArgument() override;

    // "UNKNOWN" here; each kind answers its own type string.
    virtual QString type() const;
    // Whether the kind accepts value; never for the base class.
    virtual bool isValidValue(const QVariant &value) const;
    // True for 0; for n > 0 whether the own value (not a bound one) converts to a list of at
    // least n elements; false for negative indices.
    virtual bool isValidIndex(int index) const;
    // The own value, or the bound argument's effectiveValue(bindingTargetIndex) while bound;
    // for index > 0 and a list value the element index - 1 (invalid when the list is
    // shorter).
    virtual QVariant effectiveValue(int index) const;

    QVariant value() const { return effectiveValue(0); }
    // The value as stored on this argument, whatever it is bound to.
    QVariant ownValue() const { return m_value; }
    // Nothing for a value the kind does not accept. With editRoot set and a binding that
    // resolves, the value is written to the bound argument; otherwise it becomes this
    // argument's own value and the argument is unbound. Every argument bound to this one,
    // down the chain, emits valueChanged.
    void setValue(const QVariant &value);

    // The name of the bound argument; empty when unbound.
    QString bindingTargetName() const { return m_bindingTargetName; }
    int bindingTargetIndex() const { return m_bindingTargetIndex; }
    // The bound argument, looked up in the scope page; null when unbound or when the name or
    // index resolves to nothing.
    ZArgument *bindingTarget() const;
    // Binds to target (an argument of the scope page) at index; a null target or an index
    // the target does not accept unbinds (the index is kept). False, with nothing changed,
    // without scope page or for a target outside it.
    bool setBindingTarget(ZArgument *target, int index);

    // The page whose arguments this argument may bind to: starting from the symbol of the
    // owner (a symbol element), the first page up the symbol tree that has arguments. Null
    // without owner, for an owner that is no symbol element, or without such a page.
    ZPage *scopePage() const;
    // The scope page's arguments of this type or of this type + "_SET".
    QList<ZArgument *> validArguments() const;
    Q_INVOKABLE QList<QObject *> validArgumentsObject() const;

    // How many arguments are bound directly to this one; 0 when the owner is no page.
    int refCount() const;

    bool editRoot() const { return m_editRoot; }
    // Stores the flag and emits editRootChanged, also when it does not change.
    void setEditRoot(bool editRoot);

    // The page or editable that holds the argument, null when none (or when it was
    // destroyed). The page sets itself when it takes the argument and clears itself when it
    // lets it go; setArgumentsEditRoot sets the editable.
    ZEditable *owner() const;
    void setOwner(ZEditable *owner);

    // Calls f with every argument whose binding resolves to argument: the page arguments and
    // the attribute-object arguments of the owner page's symbols (effects, frame, visual),
    // entering group pages that have no arguments of their own. Nothing for a null argument,
    // an empty f, or an argument whose owner is no page.
    static void forEachBoundArgument(ZArgument *argument,
                                     const std::function<void(ZArgument *)> &f);
    // A new argument of the kind named by type ("TEXT", "URL", "IMAGE", "VIDEO", "AUDIO",
    // "MAP", "IMAGE_SET", "VECTOR_GRAPH", "TABLE"; compared exactly), named "<type>_<n>" with
    // a per-type counter that runs for the whole process; null for any other string. The
    // argument has no owner and belongs to the engine object until someone takes it.
    static ZArgument *createByType(const QString &type);
    // Makes a new, unnamed argument of one kind.
    using KindCreator = ZArgument *(*)();
    // Registers create as the maker of the kind named type; each kind's source registers
    // itself when the library loads, so this base knows no kind by name. createByType and
    // clone make the registered kinds. Always true.
    static bool registerKind(const QString &type, KindCreator create);

    // The local files in the effective value.
    bool usedResources(QSet<QUrl> &urls) override;
    // A new argument of the same kind with the same name, value and binding (no owner).
    ZSerializable *clone() override;
    // The owner's namable part, null without owner.
    ZNamable *parentNamable() const override;
    // "name", "value" (the effective value, a snapshot for a bound argument),
    // "bind_target" ("string(<name>)"), "bind_target_index" ("int(<n>)") and "type".
    // Reading takes "value" through setValue (a value the kind refuses is ignored), then the
    // binding, and emits bindingChanged. Always true.
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void bindingChanged();
    void valueChanged();
    void refCountChanged();
    void editRootChanged();

protected:
    // Emits valueChanged on every argument bound to this one, down the binding chain.
    void notifyDependents();

private:
    // The bound argument, or null (the binding resolution of every operation).
    ZArgument *resolveTarget() const;

    QString m_bindingTargetName;
    int m_bindingTargetIndex = 0;
    bool m_editRoot = false;
    QVariant m_value;
    QPointer<ZEditable> m_owner;
};

// Makes editable the owner of every argument held by a property of its attribute object
// (all properties, inherited ones included, in index order). Nothing for null or an editable
// without attribute object. The engine calls it for every editable it creates from QML.
ZEKRACORE_EXPORT void setArgumentsEditRoot(ZEditable *editable);
