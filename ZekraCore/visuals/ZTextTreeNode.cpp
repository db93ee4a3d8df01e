/*
 * Holds one outline line and the lines nested in it. Insertion keeps the child list, the parent
 * link and the object parent in step, while takeChildren empties only the list, so taken nodes are
 * still deleted with this node until they are inserted elsewhere.
 */
#include "visuals/ZTextTreeNode.h"

#include "runtime/ZQmlListProperty.h"

ZTextTreeNode::ZTextTreeNode(QObject *parent) : QObject(parent) { }

ZTextTreeNode::ZTextTreeNode(const QString &text, QObject *parent) : QObject(parent), m_text(text)
{ }

ZTextTreeNode::~ZTextTreeNode() = default;

void ZTextTreeNode::setText(const QString &text)
{
    // Setting the same text again emits nothing.
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

QQmlListProperty<ZTextTreeNode> ZTextTreeNode::children()
{
    return ZPlainQmlList<ZTextTreeNode>::property(this, &m_children);
}

void ZTextTreeNode::appendChild(ZTextTreeNode *node)
{
    insertChild(m_children.size(), node);
}

void ZTextTreeNode::insertChild(int index, ZTextTreeNode *node)
{
    if (!node || index < 0 || index > m_children.size())
        return;
    m_children.insert(index, node);
    node->setParentNode(this);
    node->setParent(this);
}

void ZTextTreeNode::appendChildren(const QList<ZTextTreeNode *> &nodes)
{
    for (ZTextTreeNode *node : nodes)
        appendChild(node);
}

QList<ZTextTreeNode *> ZTextTreeNode::takeChildren()
{
    QList<ZTextTreeNode *> taken;
    taken.swap(m_children);
    return taken;
}

QString ZTextTreeNode::toString(int level) const
{
    // At level 1, a node "a" with child "b" gives one tab and "a", a line feed, then two tabs and
    // "b".
    QString text = QString(level, QLatin1Char('\t')) + m_text;
    for (const ZTextTreeNode *child : m_children)
        text += QLatin1Char('\n') + child->toString(level + 1);
    return text;
}
