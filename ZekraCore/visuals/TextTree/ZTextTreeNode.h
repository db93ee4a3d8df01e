#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QString>

// One line of an outline text: its text and the lines nested one level below it. QML type
// "ZTextTreeNode"; nodes declared inside a node in QML become its children.
//
// The parent link names the node one level up (null at the top level and for nodes appended
// from QML until the tree links them). The object parent follows the tree: a child's object
// parent is its parent node, so a node deletes its subtree when it is destroyed. A node the
// tree takes out of its lists stays owned by the tree (QML may still hold it).
class ZEKRACORE_EXPORT ZTextTreeNode : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "children")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QQmlListProperty<ZTextTreeNode> children READ children NOTIFY childrenChanged)
public:
    explicit ZTextTreeNode(QObject *parent = nullptr);
    explicit ZTextTreeNode(const QString &text, QObject *parent = nullptr);
    // Text and deep copies of children; null parent link, no object parent.
    ZTextTreeNode(const QString &text, const QList<ZTextTreeNode *> &children);
    // Copies the text and deep copies of the children; takes over the other node's parent
    // link and object parent (it is not put into any list).
    ZTextTreeNode(const ZTextTreeNode &other);
    ZTextTreeNode &operator=(const ZTextTreeNode &) = delete;
    ~ZTextTreeNode() override;

    QString text() const { return m_text; }
    void setText(const QString &text);

    // The list form for QML: appending or clearing there sets no parent link and no object
    // parent.
    QQmlListProperty<ZTextTreeNode> children();

    // The selected part of the line and the rest of it, as the editor last reported them.
    Q_INVOKABLE void setSelectedText(const QString &str);
    Q_INVOKABLE void setNoselectedText(const QString &str);
    QString selectedText() const { return m_selectedText; }
    QString noselectedText() const { return m_noselectedText; }

    // The node one level up, or null.
    ZTextTreeNode *parentNode() const { return m_parentNode; }
    void setParentNode(ZTextTreeNode *parent) { m_parentNode = parent; }
    // The parent-link chain, nearest first.
    QList<ZTextTreeNode *> ancestors() const;

    QList<ZTextTreeNode *> childList() const { return m_children; }
    int childCount() const { return m_children.size(); }

    // Put a child at the end, or at index when 0 <= index <= count (otherwise nothing); its
    // parent link and object parent become this node.
    void appendChild(ZTextTreeNode *node);
    void insertChild(int index, ZTextTreeNode *node);
    void appendChildren(const QList<ZTextTreeNode *> &nodes);
    // Drops the current children from the list (not deleted) and appends a deep copy of each
    // node of nodes.
    void setChildren(const QList<ZTextTreeNode *> &nodes);

    // Empties the child list without deleting the children and returns them in order; they
    // keep their links until they are placed elsewhere.
    QList<ZTextTreeNode *> takeChildren();
    // Empties the child list; with deleteNodes each removed child loses its links and is
    // deleted, otherwise the removed children are left untouched.
    void takeAllChildren(bool deleteNodes);
    // Removes node when it is one of the children (and with deleteNodes deletes it); false
    // when it is not a child.
    bool removeChild(ZTextTreeNode *node, bool deleteNodes);

    // Gives every node of the subtree its list owner as parent link and object parent.
    void linkChildren();

    // The outline text of this node and its subtree: level tab characters, the text, then for
    // each child a line feed and the child's text one level deeper.
    QString toString(int level = 0) const;

signals:
    void textChanged();
    void childrenChanged();

private:
    friend class ZTextTree;

    QString m_text;
    ZTextTreeNode *m_parentNode = nullptr;
    QList<ZTextTreeNode *> m_children;
    QString m_selectedText;
    QString m_noselectedText;
};
