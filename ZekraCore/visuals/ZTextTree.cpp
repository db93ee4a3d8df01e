/*
 * Turns tab-indented text into a tree of nodes and back. setTexts empties the list, hands the
 * split lines to insertLines and signals once at the end; insertLines picks a parent for each line
 * by its level, and placeNode picks the position below that parent. toString goes the other way
 * and takes the tabs from each node's depth, so levels skipped in the input are closed up.
 */
#include "visuals/ZTextTree.h"

#include "runtime/ZQmlListProperty.h"
#include "visuals/ZTextTreeNode.h"

namespace {
// Removes the leading tab characters of line and returns how many there were.
int takeLeadingTabs(QString &line)
{
    int count = 0;
    while (count < line.size() && line.at(count) == QLatin1Char('\t'))
        ++count;
    line.remove(0, count);
    return count;
}
} // namespace

ZTextTree::ZTextTree(QObject *parent) : QObject(parent) { }

ZTextTree::~ZTextTree() = default;

QQmlListProperty<ZTextTreeNode> ZTextTree::nodes()
{
    return ZPlainQmlList<ZTextTreeNode>::property(this, &m_nodes);
}

void ZTextTree::setTexts(const QString &str)
{
    clear();
    const QStringList lines = str.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    if (!lines.isEmpty())
        insertLines(nullptr, lines);
    emit nodesChanged();
}

QString ZTextTree::toString() const
{
    QString text;
    for (const ZTextTreeNode *node : m_nodes) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += node->toString(0);
    }
    return text;
}

void ZTextTree::clear()
{
    // The nodes stay children of the tree: QML may still show them, and they go with it.
    m_nodes.clear();
}

void ZTextTree::appendNode(ZTextTreeNode *node)
{
    insertNode(m_nodes.size(), node);
}

// The node is not taken out of a list that already holds it, so it must be in none beforehand.
void ZTextTree::insertNode(int index, ZTextTreeNode *node)
{
    if (!node || index < 0 || index > m_nodes.size())
        return;
    m_nodes.insert(index, node);
    node->setParentNode(nullptr);
    node->setParent(this);
}

void ZTextTree::placeNode(ZTextTreeNode *target, ZTextTreeNode *node,
                          const QList<ZTextTreeNode *> &placed)
{
    const QList<ZTextTreeNode *> list = target ? target->childList() : m_nodes;
    int index = -1;
    // Searching from the back finds the last sibling placed in this run, so new lines keep their
    // text order. Without one, the node goes before the target's other children, or to the end of
    // the top level.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (placed.contains(list.at(i))) {
            index = i + 1;
            break;
        }
    }
    if (target)
        target->insertChild(index < 0 ? 0 : index, node);
    else
        insertNode(index < 0 ? m_nodes.size() : index, node);
}

void ZTextTree::insertLines(ZTextTreeNode *start, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    QString firstLine = lines.first();
    const int firstLevel = takeLeadingTabs(firstLine);

    ZTextTreeNode *first = start;
    if (first) {
        first->setText(first->text() + firstLine);
    } else {
        first = new ZTextTreeNode(firstLine);
        appendNode(first);
    }

    QList<ZTextTreeNode *> placed { first };
    QList<int> levels { firstLevel };
    const QList<ZTextTreeNode *> setAside = first->takeChildren();

    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        const int level = takeLeadingTabs(line);
        auto *node = new ZTextTreeNode(line);

        // Siblings of the first node unless a line placed before lies at or above this level.
        ZTextTreeNode *target = first->parentNode();
        if (level > 0) {
            // With levels 0, 1 and 2 placed, a line of level 1 passes over the level 2 line, meets
            // its equal and gets that line's parent. A line of level 3 right after level 0 becomes
            // its direct child.
            for (int j = placed.size() - 1; j >= 0; --j) {
                if (levels.at(j) <= level) {
                    target = levels.at(j) == level ? placed.at(j)->parentNode() : placed.at(j);
                    break;
                }
            }
        }
        placeNode(target, node, placed);
        placed.append(node);
        levels.append(level);
    }

    // The first node's former children follow the last line placed beside it.
    for (int j = placed.size() - 1; j >= 0; --j) {
        // The first node matches itself at j = 0, so the children find a place even without new
        // siblings. Start node "a" with child "x", given lines "b" and "c", becomes "ab" followed
        // by "c", with "x" under "c".
        if (placed.at(j)->parentNode() == first->parentNode()) {
            placed.at(j)->appendChildren(setAside);
            break;
        }
    }
}
