/*
 * Holds outline text as a tree of nodes and edits it line by line. Text enters through
 * insertLines, which turns leading tabs into nesting, and leaves through toString. Most edits
 * flatten the tree with displayOrder to find a node's list and index, then change lists through
 * takeFrom, insertInto or replaceByChildren. A null owner stands for the top-level list
 * throughout. The insert helpers set list entry, parent link and object parent together, so edits
 * should go through them.
 */
#include "visuals/TextTree/ZTextTree.h"

#include "document/storage/ZValueString.h"
#include "runtime/ZQmlListProperty.h"
#include "visuals/TextTree/ZTextTreeNode.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextDocument>

namespace {
// Removes the leading tab characters of line and returns how many there were.
int takeLeadingTabs(QString &line)
{
    // Tabs after the first other character are text and stay: a line of two tabs, "a", a tab and
    // "b" gives 2 and keeps the last three characters.
    int count = 0;
    while (count < line.size() && line.at(count) == QLatin1Char('\t'))
        ++count;
    line.remove(0, count);
    return count;
}

// The nested bullet lists of a node's children; empty without children.
QString childrenListHtml(const ZTextTreeNode *node)
{
    // A node without children yields an empty string, which ends the recursion. Each nested list
    // is written inside its parent's list item, so the HTML nests as deep as the tree.
    const QList<ZTextTreeNode *> children = node->childList();
    if (children.isEmpty())
        return QString();
    QString html = QStringLiteral("<ul>");
    for (const ZTextTreeNode *child : children) {
        html += QStringLiteral("<li>") + child->text().toHtmlEscaped() + childrenListHtml(child) +
            QStringLiteral("</li>");
    }
    return html + QStringLiteral("</ul>");
}

// Saved documents hold the model as a "texttree_model" value string of its outline text.
const bool g_textTreeValuesInstalled = zss::setTextTreeConversions(
    [](const QObject *object, QString *text) {
        // For an object of another class the cast gives null, text stays untouched and false is
        // returned.
        const auto *tree = qobject_cast<const ZTextTree *>(object);
        if (tree)
            *text = tree->toString();
        return tree != nullptr;
    },
    [](const QString &text) {
        auto *tree = new ZTextTree();
        tree->setTexts(text);
        return QVariant::fromValue(tree);
    });
} // namespace

ZTextTree::ZTextTree(QObject *parent) : QObject(parent) { }

// A copied node starts with the parents of its original; appendNode resets them to this tree. The
// linked flag is not copied, so nodeLevel answers 0 on the copy until updateParent runs.
ZTextTree::ZTextTree(const ZTextTree &other) : QObject(nullptr)
{
    for (const ZTextTreeNode *node : other.m_nodes) {
        if (node)
            appendNode(new ZTextTreeNode(*node));
    }
}

// The nodes are object children of the tree (or of its nodes) and go with it.
ZTextTree::~ZTextTree()
{
    clear();
}

QQmlListProperty<ZTextTreeNode> ZTextTree::nodes()
{
    return ZPlainQmlList<ZTextTreeNode>::property(this, &m_nodes);
}

void ZTextTree::setTexts(const QString &str)
{
    clear();
    // Keeping empty parts means that "a" followed by a line feed gives two nodes, the second
    // without text, and that an empty string still gives one node.
    const QStringList lines = str.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    if (!lines.isEmpty())
        insertLines(nullptr, lines);
    emit nodesChanged();
}

int ZTextTree::minorFontSizeFor(int majorSize)
{
    // The gap to the major size widens by bands: 3 stays 3, 7 gives 6, 10 gives 8, 16 gives 12, 30
    // gives 24 and 40 gives 30.
    if (majorSize < 4)
        return majorSize;
    if (majorSize < 8)
        return majorSize - 1;
    if (majorSize < 12)
        return majorSize - 2;
    if (majorSize < 20)
        return majorSize - 4;
    if (majorSize < 36)
        return majorSize - 6;
    return majorSize - 10;
}

QString ZTextTree::majorString(ZTextTreeNode *node, int majorSize, bool noMinor,
                               const QString &fontFamily, const QString &align) const
{
    // Family and alignment go in through one arg call, so a place marker inside the family name is
    // not replaced in turn. The node's text is joined on after the arg calls for the same reason:
    // a "%1" typed by the user stays as it is.
    if (majorSize < 0 || !node)
        return QString();
    // The text is escaped: outline text comes from documents and the clipboard, and markup in
    // it would otherwise become markup of the text item (an image it fetches, say).
    QString html = QStringLiteral("<p style=\"font-size:%1px;font-family:%2;text-align:%3\">")
                       .arg(majorSize)
                       .arg(fontFamily, align) +
        node->text().toHtmlEscaped();
    if (noMinor && node->childCount() > 0) {
        html += QStringLiteral("<p style=\"font-size:%1px\">").arg(minorFontSizeFor(majorSize)) +
            childrenListHtml(node) + QStringLiteral("</p>");
    }
    return html + QStringLiteral("</p>");
}

QString ZTextTree::minorString(ZTextTreeNode *, int, const QString &, const QString &) const
{
    return QString();
}

int ZTextTree::calculateMajorFontSize(int fixedHeight, int fixedWidth, const QString &fontFamily,
                                      const QString &align)
{
    // The first argument is the layout width, the second the height bound.
    const int width = fixedHeight;
    const int heightBound = fixedWidth;
    if (width <= 0)
        return -1;
    // The measuring document is created on first use, kept for later calls and freed with the
    // tree.
    if (!m_measure)
        m_measure = new QTextDocument(this);
    m_measure->setTextWidth(width);
    // The size carries over from node to node and can only shrink, so an entry that fitted at 60
    // is not measured again when a later one brings the size to 45. Without nodes the answer is
    // 100.
    int size = 100;
    for (ZTextTreeNode *node : qAsConst(m_nodes)) {
        // A negative height marks this node as not yet measured, which forces one layout at the
        // current size before any step down.
        qreal height = -1;
        // Each pass that is still too high takes one off the size and lays the text out again. The
        // floor is 1, which is returned even if the text is too high there.
        while (size > 1 && (height < 0 || height > heightBound)) {
            if (height > heightBound)
                --size;
            m_measure->setHtml(majorString(node, size, true, fontFamily, align));
            height = m_measure->size().height();
        }
    }
    return size;
}

int ZTextTree::calculateMinorFontSize(int, int, const QString &, const QString &)
{
    return -1;
}

void ZTextTree::updateParent()
{
    // nodeLevel relies on this flag and answers 0 until the links have been set.
    if (m_parentsLinked)
        return;
    for (ZTextTreeNode *node : qAsConst(m_nodes)) {
        node->setParentNode(nullptr);
        node->setParent(this);
        node->linkChildren();
    }
    m_parentsLinked = true;
    emit nodesChanged();
}

void ZTextTree::paste(ZTextTreeNode *focusNode, const QString &beforeCursor,
                      const QString &afterCursor)
{
    // pressedReturn leaves focusNode holding afterCursor, and it emits nodesChanged itself, so the
    // signal comes twice in this case.
    if (!afterCursor.isEmpty())
        pressedReturn(focusNode, beforeCursor, afterCursor);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data && (data->hasHtml() || data->hasText())) {
        const QStringList lines = data->text().split(QLatin1Char('\n'), Qt::KeepEmptyParts);
        // A null focusNode makes insertLines start a new top-level node.
        if (!lines.isEmpty())
            insertLines(focusNode, lines);
    }
    emit nodesChanged();
}

void ZTextTree::applySelection(ZTextTreeNode *owner)
{
    // Children first, each list from its last entry to its first, so removing an entry and
    // splicing its children in leaves the entries still to visit where they were.
    for (int i = listOf(owner).size() - 1; i >= 0; --i) {
        // The list is read anew at each step because the splice below changes it. With A, B, C
        // where B goes and has child D, the list becomes A, D, C and the loop moves on to A; D was
        // already handled by the recursion.
        ZTextTreeNode *node = listOf(owner).at(i);
        applySelection(node);
        // An empty selection means the line is untouched, whatever its unselected text holds.
        if (node->selectedText().isEmpty())
            continue;
        // Written directly instead of through setText, so that a line about to leave the tree
        // emits no textChanged.
        node->m_text = node->noselectedText();
        if (node->m_text.isEmpty())
            replaceByChildren(owner, i);
        else
            emit node->textChanged();
    }
}

void ZTextTree::deleteSelection()
{
    applySelection(nullptr);
    emit nodesChanged();
}

void ZTextTree::deleteNextByDel(ZTextTreeNode *focusNode)
{
    // The two lists run in parallel: owners holds at each index the owner of the node at that
    // index in order.
    QList<ZTextTreeNode *> order, owners;
    displayOrder(nullptr, order, owners);
    const int at = focusNode ? order.indexOf(focusNode) : -1;
    // The next line may be the first child, a sibling or a sibling of an ancestor. On the last
    // line nothing is joined. With "a" over "b" over "c", Delete on "a" leaves "ab" with the child
    // "c".
    if (at >= 0 && at + 1 < order.size()) {
        ZTextTreeNode *next = order.at(at + 1);
        ZTextTreeNode *owner = owners.at(at + 1);
        focusNode->setText(focusNode->text() + next->text());
        replaceByChildren(owner, listOf(owner).indexOf(next));
    }
    emit nodesChanged();
}

void ZTextTree::deleteFocusByBackspace(ZTextTreeNode *focusNode)
{
    // The first line has no line above to take its text, so it stays.
    if (!m_nodes.isEmpty() && m_nodes.first() == focusNode) {
        emit nodesChanged();
        return;
    }
    QList<ZTextTreeNode *> order, owners;
    displayOrder(nullptr, order, owners);
    const int at = focusNode ? order.indexOf(focusNode) : -1;
    if (at >= 0) {
        ZTextTreeNode *owner = owners.at(at);
        const QString carried = focusNode->text();
        // The order list was filled before this removal, so the entry before the focus line is
        // still the line shown above it.
        replaceByChildren(owner, listOf(owner).indexOf(focusNode));
        // The line shown above: the deepest last descendant of the previous sibling, or the
        // parent of a first child.
        if (!carried.isEmpty() && at > 0) {
            ZTextTreeNode *receiver = order.at(at - 1);
            receiver->setText(receiver->text() + carried);
        }
    }
    emit nodesChanged();
}

void ZTextTree::pressedReturn(ZTextTreeNode *focusNode, const QString &beforeCursor,
                              const QString &afterCursor)
{
    // With "ab" before and "cd" after the cursor, a new node "ab" takes the focus node's index and
    // the focus node moves one down as "cd". A null node or one outside the tree changes nothing.
    const Place place = locate(focusNode);
    if (place.found()) {
        insertInto(place.owner, place.index, new ZTextTreeNode(beforeCursor));
        focusNode->setText(afterCursor);
    }
    emit nodesChanged();
}

void ZTextTree::pressedDegrade(ZTextTreeNode *focusNode)
{
    // Only top-level nodes and their direct children can be indented.
    Place place;
    // For a top-level node the owner stays null and the loop does not run. Otherwise the loop
    // stops at the first owner whose list holds the node.
    if (focusNode) {
        place.index = m_nodes.indexOf(focusNode);
        for (int i = 0; !place.found() && i < m_nodes.size(); ++i) {
            place.owner = m_nodes.at(i);
            place.index = place.owner->m_children.indexOf(focusNode);
        }
    }
    // Index 0 has no entry above to move into, and -1 means the node was not found.
    if (place.index > 0) {
        ZTextTreeNode *above = listOf(place.owner).at(place.index - 1);
        takeFrom(place.owner, place.index);
        above->appendChild(focusNode);
    }
    emit nodesChanged();
}

bool ZTextTree::pressedUpgrade(ZTextTreeNode *focusNode)
{
    if (focusNode && m_nodes.contains(focusNode))
        return false;
    const Place place = locate(focusNode);
    if (place.found() && place.owner) {
        // Looked up before the node is taken out. A parent at index 2 of its list puts the node at
        // 3; the node keeps its children, and its later siblings stay with the old parent.
        const Place ownerPlace = locate(place.owner);
        if (ownerPlace.found()) {
            takeFrom(place.owner, place.index);
            insertInto(ownerPlace.owner, ownerPlace.index + 1, focusNode);
        }
    }
    emit nodesChanged();
    return true;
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

void ZTextTree::insertNode(int index, ZTextTreeNode *node)
{
    // An index equal to the size is valid and appends. The node is not removed from a list it is
    // already in, so callers must take it out first.
    if (!node || index < 0 || index > m_nodes.size())
        return;
    m_nodes.insert(index, node);
    node->setParentNode(nullptr);
    node->setParent(this);
}

int ZTextTree::nodeLevel(const ZTextTreeNode *node) const
{
    return m_parentsLinked && node ? node->ancestors().size() : 0;
}

QList<ZTextTreeNode *> ZTextTree::listOf(const ZTextTreeNode *owner) const
{
    // Returns a copy, so changing the result does not change the tree; takeFrom works on the real
    // list for that.
    return owner ? owner->m_children : m_nodes;
}

void ZTextTree::insertInto(ZTextTreeNode *owner, int index, ZTextTreeNode *node)
{
    if (owner)
        owner->insertChild(index, node);
    else
        insertNode(index, node);
}

ZTextTreeNode *ZTextTree::takeFrom(ZTextTreeNode *owner, int index)
{
    // A reference is needed here, since takeAt has to change the tree's own list.
    QList<ZTextTreeNode *> &list = owner ? owner->m_children : m_nodes;
    if (index < 0 || index >= list.size())
        return nullptr;
    ZTextTreeNode *node = list.takeAt(index);
    // Keeps the node alive and owned while it is in no list. Its parent link stays as it was until
    // the next insertion sets it.
    node->setParent(this);
    return node;
}

ZTextTreeNode *ZTextTree::replaceByChildren(ZTextTreeNode *owner, int index)
{
    ZTextTreeNode *node = takeFrom(owner, index);
    if (!node)
        return nullptr;
    // Two children of the entry at index 2 land at 2 and 3, and the former entry 3 moves to 4.
    // insertInto gives them owner as their parent, and the returned node has no children left.
    const QList<ZTextTreeNode *> children = node->takeChildren();
    for (int i = 0; i < children.size(); ++i)
        insertInto(owner, index + i, children.at(i));
    return node;
}

ZTextTree::Place ZTextTree::locate(const ZTextTreeNode *node) const
{
    if (!node)
        return Place();
    QList<ZTextTreeNode *> order, owners;
    displayOrder(nullptr, order, owners);
    // The cast only matches the list's element type; the node is not changed.
    const int at = order.indexOf(const_cast<ZTextTreeNode *>(node));
    if (at < 0)
        return Place();
    Place place;
    place.owner = owners.at(at);
    place.index = listOf(place.owner).indexOf(const_cast<ZTextTreeNode *>(node));
    return place;
}

void ZTextTree::displayOrder(ZTextTreeNode *owner, QList<ZTextTreeNode *> &nodes,
                             QList<ZTextTreeNode *> &owners) const
{
    // A node is added before its children. For "a" over "b", followed by "c", nodes becomes a, b,
    // c and owners becomes null, a, null.
    for (ZTextTreeNode *node : listOf(owner)) {
        nodes.append(node);
        owners.append(owner);
        displayOrder(node, nodes, owners);
    }
}

void ZTextTree::placeNode(ZTextTreeNode *target, ZTextTreeNode *node,
                          const QList<ZTextTreeNode *> &placed)
{
    const QList<ZTextTreeNode *> list = listOf(target);
    int index = -1;
    // Searches from the end for the last entry placed by the same insertion, so new lines keep
    // their order and stay ahead of older entries that follow. If there is none, the node goes
    // first under a target and last at the top level.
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
    // The first line's tabs are cut from its text but still count as its level, against which the
    // later lines are compared.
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
    // The old children are set aside so that pasted deeper lines do not mix with them.
    const QList<ZTextTreeNode *> setAside = first->takeChildren();

    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        const int level = takeLeadingTabs(line);
        auto *node = new ZTextTreeNode(line);

        // Siblings of the first node unless a line placed before lies at or above this level.
        ZTextTreeNode *target = first->parentNode();
        if (level > 0) {
            for (int j = placed.size() - 1; j >= 0; --j) {
                // The nearest earlier line that is not deeper decides: at the same level the new
                // line becomes its sibling, at a lower level its child. With levels 0, 2, 1 the
                // second line goes under the first; the third skips the second and also goes under
                // the first.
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
        // The first node matches itself, so the loop always finds a place for the children.
        // Pasting two plain lines into a node with child "x" moves "x" under the second line.
        if (placed.at(j)->parentNode() == first->parentNode()) {
            placed.at(j)->appendChildren(setAside);
            break;
        }
    }
}
