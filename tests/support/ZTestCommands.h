#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"

#include <QByteArray>
#include <QPointer>
#include <QVariant>

class ZPage;
class ZSymbol;

// Small commands on the document, built on the command base the way the real command classes
// are: targets held through QPointer (a gone target makes redo and undo do nothing, the done
// flag included), the done flag set by each body, owned objects deleted only by the
// destructor.
namespace ZTestCommands {

// How many test commands have been destroyed (and so released) since the last reset.
int destroyedCommands();
void resetDestroyed();

// Sets a named Qt property of an object. Merges by the attribute-style rule: same target,
// non-empty equal key, same property, new values of one variant type.
class PropertyCommand : public ZUndoCommand
{
public:
    PropertyCommand(QObject *target, const QByteArray &property, const QVariant &value,
                    const QString &mergeKey = QString());
    ~PropertyCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return ZCommandId::Attribute; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    ZCommandMerge::AttributeEdit edit() const;

    QPointer<QObject> m_target;
    QByteArray m_property;
    QVariant m_old;
    QVariant m_new;
    QString m_mergeKey;
};

// Sets a symbol's opacity. The commands of one continuous edit (equal merge id, not -1)
// merge. Shares its command id with PropertyCommand, so only its class check keeps the two
// apart.
class OpacityCommand : public ZUndoCommand
{
public:
    OpacityCommand(ZSymbol *symbol, double opacity, ZMergeId mergeId = kNoMergeId);
    ~OpacityCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return ZCommandId::Attribute; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    QPointer<ZSymbol> m_symbol;
    double m_old;
    double m_new;
    ZMergeId m_mergeId;
};

// Puts a free symbol on a page; owns it while undone.
class AddSymbolCommand : public ZUndoCommand
{
public:
    AddSymbolCommand(ZPage *page, ZSymbol *symbol);
    ~AddSymbolCommand() override;
    void undo() override;
    void redo() override;

private:
    QPointer<ZPage> m_page;
    QPointer<ZSymbol> m_symbol;
};

// Takes a symbol off its page; owns it while done.
class RemoveSymbolCommand : public ZUndoCommand
{
public:
    explicit RemoveSymbolCommand(ZSymbol *symbol);
    ~RemoveSymbolCommand() override;
    void undo() override;
    void redo() override;

private:
    QPointer<ZPage> m_page;
    QPointer<ZSymbol> m_symbol;
};

// A faulty command: its redo sets the opacity, its undo forgets to restore it.
class ForgetfulCommand : public ZUndoCommand
{
public:
    ForgetfulCommand(ZSymbol *symbol, double opacity);
    void undo() override;
    void redo() override;

private:
    QPointer<ZSymbol> m_symbol;
    double m_new;
};

} // namespace ZTestCommands
