#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QString>
#include <QStringList>

class ZTextTreeNode;

// The model behind outline text: an ordered list of major (top-level) entries, each with
// nested minor entries. QML type "ZTextTree"; nodes declared inside a tree in QML become its
// top-level nodes.
//
// Outline text is the line form of a tree: lines separated by a line feed, the number of tab
// characters at the start of a line is its level and the rest is the node's text (spaces are
// text). Top-level nodes have the tree as object parent, so the tree deletes its nodes when
// it is destroyed.
class ZEKRACORE_EXPORT ZTextTree : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "nodes")
    Q_PROPERTY(QQmlListProperty<ZTextTreeNode> nodes READ nodes NOTIFY nodesChanged)
public:
    explicit ZTextTree(QObject *parent = nullptr);
    ~ZTextTree() override;

    QQmlListProperty<ZTextTreeNode> nodes();

    // Replaces the content by the outline text str (split at every line feed, empty lines
    // kept as nodes with empty text) and emits nodesChanged. The former nodes are only taken
    // out of the list: they stay alive, owned by the tree, as long as the tree.
    Q_INVOKABLE void setTexts(const QString &str);
    Q_INVOKABLE void init(const QString &str) { setTexts(str); }

    // The outline text of the whole tree. A line feed goes before a top-level node's text
    // only when text came before it.
    QString toString() const;

    // Takes every top-level node out of the list (nothing is deleted); no signal.
    void clear();
    // Put a top-level node at the end, or at index when 0 <= index <= count (otherwise
    // nothing); its parent link is null and its object parent the tree.
    void appendNode(ZTextTreeNode *node);
    void insertNode(int index, ZTextTreeNode *node);
    QList<ZTextTreeNode *> nodeList() const { return m_nodes; }

    // Inserts outline lines (at least one) at start: the first line's text is appended to the
    // start node, or becomes a new top-level node when start is null; each further line is
    // placed by its level relative to the lines placed before it, and the start node's former
    // children follow the last line placed at its own level. No signal.
    void insertLines(ZTextTreeNode *start, const QStringList &lines);

signals:
    void nodesChanged();

private:
    void placeNode(ZTextTreeNode *target, ZTextTreeNode *node,
                   const QList<ZTextTreeNode *> &placed);

    QList<ZTextTreeNode *> m_nodes;
};
