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
// parent is its parent node, so a node deletes its subtree when it is destroyed.
class ZEKRACORE_EXPORT ZTextTreeNode : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "children")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QQmlListProperty<ZTextTreeNode> children READ children NOTIFY childrenChanged)
public:
    explicit ZTextTreeNode(QObject *parent = nullptr);
    explicit ZTextTreeNode(const QString &text, QObject *parent = nullptr);
    ~ZTextTreeNode() override;

    QString text() const { return m_text; }
    void setText(const QString &text);

    // The list form for QML: appending or clearing there sets no parent link and no object
    // parent.
    QQmlListProperty<ZTextTreeNode> children();

    // The node one level up, or null.
    ZTextTreeNode *parentNode() const { return m_parentNode; }
    void setParentNode(ZTextTreeNode *parent) { m_parentNode = parent; }

    QList<ZTextTreeNode *> childList() const { return m_children; }
    int childCount() const { return m_children.size(); }

    // Put a child at the end, or at index when 0 <= index <= count (otherwise nothing); its
    // parent link and object parent become this node.
    void appendChild(ZTextTreeNode *node);
    void insertChild(int index, ZTextTreeNode *node);
    void appendChildren(const QList<ZTextTreeNode *> &nodes);

    // Empties the child list without deleting the children; they keep their links until they
    // are placed elsewhere.
    QList<ZTextTreeNode *> takeChildren();

    // The outline text of this node and its subtree: level tab characters, the text, then for
    // each child a line feed and the child's text one level deeper.
    QString toString(int level = 0) const;

signals:
    void textChanged();
    void childrenChanged();

private:
    QString m_text;
    ZTextTreeNode *m_parentNode = nullptr;
    QList<ZTextTreeNode *> m_children;
};
