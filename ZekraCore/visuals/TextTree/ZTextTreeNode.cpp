/*
 * Implements one line of the outline, with its text, its ordered children and a link to its parent
 * node. insertChild sets the list entry, the parent link and the object parent together, and the
 * other adding methods go through it. Taking children out without deleting them changes the list
 * alone, so the caller has to insert them elsewhere to renew their links. Copies are deep.
 */
#include "visuals/TextTree/ZTextTreeNode.h"

#include "runtime/ZQmlListProperty.h"

ZTextTreeNode::ZTextTreeNode(QObject *parent) : QObject(parent) { }

ZTextTreeNode::ZTextTreeNode(const QString &text, QObject *parent) : QObject(parent), m_text(text)
{ }

ZTextTreeNode::ZTextTreeNode(const QString &text, const QList<ZTextTreeNode *> &children)
    : QObject(nullptr), m_text(text)
{
    // The given nodes are copied, so the caller keeps its own.
    setChildren(children);
}

// The copy takes over both parents of the original but is in no list yet; inserting it sets them
// anew. The children are copied recursively and linked to the copy.
ZTextTreeNode::ZTextTreeNode(const ZTextTreeNode &other)
    : QObject(other.parent()), m_text(other.m_text), m_parentNode(other.m_parentNode)
{
    setChildren(other.m_children);
}

ZTextTreeNode::~ZTextTreeNode() = default;

void ZTextTreeNode::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

QQmlListProperty<ZTextTreeNode> ZTextTreeNode::children()
{
    return ZPlainQmlList<ZTextTreeNode>::property(this, &m_children);
}

void ZTextTreeNode::setSelectedText(const QString &str)
{
    if (m_selectedText != str)
        m_selectedText = str;
}

void ZTextTreeNode::setNoselectedText(const QString &str)
{
    if (m_noselectedText != str)
        m_noselectedText = str;
}

QList<ZTextTreeNode *> ZTextTreeNode::ancestors() const
{
    QList<ZTextTreeNode *> chain;
    // The nearest parent comes first; a top-level node gives an empty list.
    for (ZTextTreeNode *node = m_parentNode; node; node = node->m_parentNode)
        chain.append(node);
    return chain;
}

void ZTextTreeNode::appendChild(ZTextTreeNode *node)
{
    insertChild(m_children.size(), node);
}

void ZTextTreeNode::insertChild(int index, ZTextTreeNode *node)
{
    // An index equal to the size appends; a null node or another index outside the list is
    // ignored.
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

void ZTextTreeNode::setChildren(const QList<ZTextTreeNode *> &nodes)
{
    // Copy first: nodes may be this node's own list.
    QList<ZTextTreeNode *> copies;
    for (const ZTextTreeNode *node : nodes) {
        if (node)
            copies.append(new ZTextTreeNode(*node));
    }
    // The former children leave the list but are not deleted here.
    m_children.clear();
    appendChildren(copies);
}

QList<ZTextTreeNode *> ZTextTreeNode::takeChildren()
{
    QList<ZTextTreeNode *> taken;
    // The taken nodes keep their parent link and object parent until they are inserted again.
    taken.swap(m_children);
    return taken;
}

void ZTextTreeNode::takeAllChildren(bool deleteNodes)
{
    while (!m_children.isEmpty()) {
        ZTextTreeNode *node = m_children.takeLast();
        if (deleteNodes) {
            node->setParentNode(nullptr);
            node->setParent(nullptr);
            delete node;
        }
    }
}

bool ZTextTreeNode::removeChild(ZTextTreeNode *node, bool deleteNodes)
{
    // A node that is not a direct child is left alone, even when deletion was asked for.
    if (!node || !m_children.removeOne(node))
        return false;
    if (deleteNodes) {
        node->setParentNode(nullptr);
        node->setParent(nullptr);
        delete node;
    }
    return true;
}

void ZTextTreeNode::linkChildren()
{
    // Sets the links through the whole subtree, for nodes that entered a list without insertChild.
    for (ZTextTreeNode *child : qAsConst(m_children)) {
        child->setParentNode(this);
        child->setParent(this);
        child->linkChildren();
    }
}

QString ZTextTreeNode::toString(int level) const
{
    // At level 1, "a" with child "b" gives a tab and "a", a line feed, two tabs and "b".
    // insertLines reads the same form back.
    QString text = QString(level, QLatin1Char('\t')) + m_text;
    for (const ZTextTreeNode *child : m_children)
        text += QLatin1Char('\n') + child->toString(level + 1);
    return text;
}
