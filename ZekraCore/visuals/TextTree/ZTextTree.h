#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QString>
#include <QStringList>

class QTextDocument;
class ZTextTreeNode;

// The model behind outline text: an ordered list of major (top-level) entries, each with
// nested minor entries. QML type "ZTextTree"; nodes declared inside a tree in QML become its
// top-level nodes. QML edits the tree line by line (Return, Backspace, Delete, indent,
// outdent, paste, deleting a selection), renders each major entry as one HTML paragraph and
// asks for the largest major font size at which every entry fits a box.
//
// Outline text is the line form of a tree: lines separated by a line feed, the number of tab
// characters at the start of a line is its level and the rest is the node's text (spaces are
// text).
//
// Ownership: top-level nodes have the tree as object parent and children their parent node.
// The editing operations never delete a node: a node they take out of the lists is handed
// to the tree as object parent, since QML may still hold it, and is freed with the tree.
class ZEKRACORE_EXPORT ZTextTree : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "nodes")
    Q_PROPERTY(QQmlListProperty<ZTextTreeNode> nodes READ nodes NOTIFY nodesChanged)
public:
    explicit ZTextTree(QObject *parent = nullptr);
    // Deep copy of every top-level node; the copy has no object parent.
    ZTextTree(const ZTextTree &other);
    ZTextTree &operator=(const ZTextTree &) = delete;
    ~ZTextTree() override;

    QQmlListProperty<ZTextTreeNode> nodes();
    bool parentsLinked() const { return m_parentsLinked; }

    // Replaces the content by the outline text str (split at every line feed, empty lines
    // kept as nodes with empty text) and emits nodesChanged.
    Q_INVOKABLE void setTexts(const QString &str);

    // The HTML of one major entry: a paragraph of the major size, family and alignment with
    // the node's text and, when noMinor is true, its children as nested bullet lists in a
    // paragraph of the minor size. Empty for a negative size. Texts are HTML-escaped.
    Q_INVOKABLE QString majorString(ZTextTreeNode *node, int majorSize, bool noMinor,
                                    const QString &fontFamily, const QString &align) const;
    // Minor entries are rendered and sized through majorString: these answer "" and -1.
    Q_INVOKABLE QString minorString(ZTextTreeNode *node, int minorSize, const QString &fontFamily,
                                    const QString &align) const;
    // The largest major size from 100 down to 1 at which every major entry (with its minor
    // list) fits alone into a box of width fixedHeight and height fixedWidth (the names are
    // swapped: the first argument is the layout width). -1 when that width is not positive.
    Q_INVOKABLE int calculateMajorFontSize(int fixedHeight, int fixedWidth,
                                           const QString &fontFamily, const QString &align);
    Q_INVOKABLE int calculateMinorFontSize(int fixedHeight, int fixedWidth,
                                           const QString &fontFamily, const QString &align);
    Q_INVOKABLE void init(const QString &str) { setTexts(str); }
    // Links parents and object parents of nodes appended from QML; only the first call acts.
    Q_INVOKABLE void updateParent();
    // Pastes the clipboard's text at the end of the focus line; with text after the cursor
    // the line is split first.
    Q_INVOKABLE void paste(ZTextTreeNode *focusNode, const QString &beforeCursor,
                           const QString &afterCursor);
    Q_INVOKABLE void copy() { }
    Q_INVOKABLE void cut() { }
    // Applies the selected/unselected texts of all nodes: selected lines keep their unselected
    // part, lines left empty go and their children take their place.
    Q_INVOKABLE void deleteSelection();
    // Delete at the end of the focus line: the next line in display order is appended to it.
    Q_INVOKABLE void deleteNextByDel(ZTextTreeNode *focusNode);
    // Backspace at the start of the focus line: the line goes, its text is appended to the
    // line shown above it and its children take its place.
    Q_INVOKABLE void deleteFocusByBackspace(ZTextTreeNode *focusNode);
    // Return inside the focus line: a new line with beforeCursor goes above it, the focus
    // line keeps afterCursor and its children.
    Q_INVOKABLE void pressedReturn(ZTextTreeNode *focusNode, const QString &beforeCursor,
                                   const QString &afterCursor);
    // Indent: a top-level node or a child of one becomes the last child of the entry above it.
    Q_INVOKABLE void pressedDegrade(ZTextTreeNode *focusNode);
    // Outdent: the node moves right after its parent node; false for a top-level node.
    Q_INVOKABLE bool pressedUpgrade(ZTextTreeNode *focusNode);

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
    // The number of ancestors by parent links; 0 until updateParent has run.
    int nodeLevel(const ZTextTreeNode *node) const;

    // Inserts outline lines (at least one) at start: the first line's text is appended to the
    // start node, or becomes a new top-level node when start is null; each further line is
    // placed by its level relative to the lines placed before it, and the start node's former
    // children follow the last line placed at its own level. No signal.
    void insertLines(ZTextTreeNode *start, const QStringList &lines);

    // The minor (bullet list) size that goes with a major size.
    static int minorFontSizeFor(int majorSize);

signals:
    void nodesChanged();

private:
    // A place in the tree: the owner of a list (null for the top-level list) and an index.
    struct Place
    {
        ZTextTreeNode *owner = nullptr;
        int index = -1;
        bool found() const { return index >= 0; }
    };

    void placeNode(ZTextTreeNode *target, ZTextTreeNode *node,
                   const QList<ZTextTreeNode *> &placed);
    QList<ZTextTreeNode *> listOf(const ZTextTreeNode *owner) const;
    void insertInto(ZTextTreeNode *owner, int index, ZTextTreeNode *node);
    // Takes the entry at index out of owner's list; the tree keeps it as object parent.
    ZTextTreeNode *takeFrom(ZTextTreeNode *owner, int index);
    // Takes the entry at index out and puts its children in its place.
    ZTextTreeNode *replaceByChildren(ZTextTreeNode *owner, int index);
    // Depth-first search (a node before its children) for node.
    Place locate(const ZTextTreeNode *node) const;
    // Every node in display order, with its list owner.
    void displayOrder(ZTextTreeNode *owner, QList<ZTextTreeNode *> &nodes,
                      QList<ZTextTreeNode *> &owners) const;
    void applySelection(ZTextTreeNode *owner);

    QList<ZTextTreeNode *> m_nodes;
    bool m_parentsLinked = false;
    QTextDocument *m_measure = nullptr;
};
