// The outline text tree: reading and writing outline text, pasting from the clipboard, the
// line editing operations, the HTML of a major entry and the fitted font size, a tree declared
// in QML, and who frees the nodes the editing takes out.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "visuals/TextTree/ZTextTree.h"
#include "visuals/TextTree/ZTextTreeNode.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTextDocument>

namespace {

// The shape of a list: every node as "[text children]". A node whose parent link or object
// parent does not name its list owner is marked with "!".
QString shape(const QList<ZTextTreeNode *> &nodes, ZTextTreeNode *owner, const QObject *tree)
{
    // Children are written inside their parent's brackets, so "A\n\tB" gives "[A[B]]". The "!"
    // comes after a node's own children, so a wrongly linked B reads "[A[B!]]".
    QString text;
    for (ZTextTreeNode *node : nodes) {
        // Two links must agree: a top node has a null parentNode and the tree as its QObject
        // parent, while a nested node has its list owner for both. The cast gives both arms of the
        // conditional one type.
        const QObject *objectOwner = owner ? static_cast<const QObject *>(owner) : tree;
        const bool linked = node->parentNode() == owner && node->parent() == objectOwner;
        text += QLatin1Char('[') + node->text() + shape(node->childList(), node, tree) +
            (linked ? QString() : QStringLiteral("!")) + QLatin1Char(']');
    }
    return text;
}

QString shape(const ZTextTree &tree)
{
    // The null owner stands for the top level, where parentNode must be null. The tree itself is
    // passed along for the object parent check.
    return shape(tree.nodeList(), nullptr, &tree);
}

// The node at a path of indices such as "0.1"; null for an empty path.
ZTextTreeNode *nodeAt(const ZTextTree &tree, const QString &path)
{
    ZTextTreeNode *node = nullptr;
    for (const QString &part : path.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        const QList<ZTextTreeNode *> list = node ? node->childList() : tree.nodeList();
        // value() gives null for an index outside the list instead of asserting, so callers can
        // check the result with QVERIFY.
        node = list.value(part.toInt(), nullptr);
    }
    return node;
}

// Lists the nodes depth first, each parent ahead of its children. The result is a snapshot of
// pointers that does not follow later edits.
QList<ZTextTreeNode *> allNodes(const QList<ZTextTreeNode *> &nodes)
{
    QList<ZTextTreeNode *> all;
    for (ZTextTreeNode *node : nodes)
        all << node << allNodes(node->childList());
    return all;
}

// Walks up the QObject parent chain, which differs from parentNode: a node can be out of every
// child list and still be owned. The object itself counts as its own owner, and a null object
// gives false.
bool ownedBy(const QObject *object, const QObject *owner)
{
    for (; object; object = object->parent()) {
        if (object == owner)
            return true;
    }
    return false;
}

} // namespace

// Qt Test runs the private slots and feeds each test from the slot of the same name ending in
// _data. The tests build their own trees, so they do not depend on each other's content; the core
// fixture is shared by all of them.
class TestZTextTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    // "expected" is the shape after reading, "written" the text that toString gives back. They are
    // separate columns because writing does not always restore the input.
    void outlineText_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("written");
        QTest::newRow("nested levels") << "A\n\tB\n\t\tC\nD"
                                       << "[A[B[C]]][D]"
                                       << "A\n\tB\n\t\tC\nD";
        // Reading nothing still makes one node with empty text, so there is a line to type into.
        QTest::newRow("empty text") << ""
                                    << "[]"
                                    << "";
        // The empty line becomes a node of its own but is left out when written, so this outline
        // does not survive a round trip.
        QTest::newRow("empty first line") << "\nB"
                                          << "[][B]"
                                          << "B";
        // Leading tabs alone set the level: in "\t B" the tab puts the line one level down and the
        // space stays in the text.
        QTest::newRow("spaces are text") << "  A\n\t B"
                                         << "[  A[ B]]"
                                         << "  A\n\t B";
        // Three tabs under a line at level 0 give a direct child, without filler nodes between,
        // and the child is written back with one tab.
        QTest::newRow("level jump nests once") << "A\n\t\t\tB"
                                               << "[A[B]]"
                                               << "A\n\tB";
        QTest::newRow("first line indented") << "\tA\n\tB\nC"
                                             << "[A][B][C]"
                                             << "A\nB\nC";
        // B has fewer tabs than A, but no shallower line exists to hold it, so it lands beside A
        // at the top.
        QTest::newRow("level below all placed") << "\t\tA\n\tB"
                                                << "[A][B]"
                                                << "A\nB";
    }

    void outlineText()
    {
        QFETCH(QString, outline);
        ZTextTree tree;
        // The spy is connected before reading, so it shows that a whole outline is announced once
        // and not line by line.
        QSignalSpy changed(&tree, &ZTextTree::nodesChanged);
        tree.setTexts(outline);
        QCOMPARE(changed.count(), 1);
        QTEST(shape(tree), "expected");
        QTEST(tree.toString(), "written");

        // Reading again replaces the content; a copy is deep.
        tree.init(QStringLiteral("x"));
        QCOMPARE(shape(tree), QStringLiteral("[x]"));
        tree.setTexts(outline);
        const ZTextTree copy(tree);
        // Comparing shapes also checks the links of the copy: a copied node still naming an owner
        // in the source tree would show up as "!".
        QCOMPARE(shape(copy), shape(tree));
        QVERIFY(copy.nodeList().first() != tree.nodeList().first());
    }

    // Pasting with nothing after the cursor continues the focus line with the first pasted
    // line; the focus node's children follow the last pasted line at its level.
    void paste_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");
        // The first pasted line continues the node's own text: "ab" and "x" give "abx", although
        // "a" is passed as the text before the cursor. The child c moves to z, the last pasted
        // line.
        QTest::newRow("lines at the end") << "x\n\ty\nz"
                                          << ""
                                          << "[abx[y]][z[c]]";
        QTest::newRow("single line") << "x"
                                     << ""
                                     << "[abx[c]]";
        // Here the passed texts are used: the line is split into "a" and "b", and x then joins the
        // second half, which has kept the child c.
        QTest::newRow("text after the cursor splits first") << "x"
                                                            << "b"
                                                            << "[a][bx[c]]";
    }

    void paste()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, after);
        ZTextTree tree;
        tree.setTexts(QStringLiteral("ab\n\tc"));
        ZTextTreeNode *ab = nodeAt(tree, QStringLiteral("0"));
        QGuiApplication::clipboard()->setText(clipboard, QClipboard::Clipboard);
        // paste takes its input from the system clipboard, not from an argument. Reading it back
        // first makes a clipboard that did not take the text fail here, and not as a wrong shape
        // below.
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), clipboard);
        QSignalSpy changed(&tree, &ZTextTree::nodesChanged);
        tree.paste(ab, QStringLiteral("a"), after);
        QTEST(shape(tree), "expected");
        // Splitting the line before the pasting adds a signal of its own, hence 2 when there is
        // text after the cursor.
        QCOMPARE(changed.count(), after.isEmpty() ? 1 : 2);
    }

    // Each row runs one operation on one node. "signals" counts nodesChanged during the operation,
    // and "result" matters for outdent alone, since the other operations leave it true.
    void editing_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("focus"); // a path, or "stray" for a node not in the tree
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("signals");
        QTest::addColumn<bool>("result");

        QTest::newRow("return splits the line, children stay") << "ab\n\tc"
                                                               << "return"
                                                               << "0"
                                                               << "[a][b[c]]" << 1 << true;
        QTest::newRow("return in a child") << "A\n\tbc"
                                           << "return"
                                           << "0.0"
                                           << "[A[b][c]]" << 1 << true;
        // A node outside the tree changes nothing, yet nodesChanged is still sent once. The other
        // rows without an effect expect the same, except for outdenting a top node.
        QTest::newRow("return on a stray node") << "A"
                                                << "return"
                                                << "stray"
                                                << "[A]" << 1 << true;
        QTest::newRow("backspace on the first line") << "A\n\tB\nC"
                                                     << "backspace"
                                                     << "0"
                                                     << "[A[B]][C]" << 1 << true;
        // B's text joins A and its child C moves up into B's old place under A.
        QTest::newRow("backspace on a first child") << "A\n\tB\n\t\tC"
                                                    << "backspace"
                                                    << "0.0"
                                                    << "[AB[C]]" << 1 << true;
        // The line shown above C is D, the deepest last line under A, so the text becomes "DC".
        // C's child E does not follow the text; it takes C's place at the top level.
        QTest::newRow("backspace after a sibling with children") << "A\n\tB\n\t\tD\nC\n\tE"
                                                                 << "backspace"
                                                                 << "1"
                                                                 << "[A[B[DC]]][E]" << 1 << true;
        QTest::newRow("backspace on an empty line") << "A\n\n\tE"
                                                    << "backspace"
                                                    << "1"
                                                    << "[A][E]" << 1 << true;
        QTest::newRow("delete takes the first child") << "A\n\tB\n\t\tD\nC"
                                                      << "delete"
                                                      << "0"
                                                      << "[AB[D]][C]" << 1 << true;
        // The line after B is C, one level higher. Its text comes down to B, and its child E takes
        // its place at the top.
        QTest::newRow("delete from the deepest line") << "A\n\tB\nC\n\tE"
                                                      << "delete"
                                                      << "0.0"
                                                      << "[A[BC]][E]" << 1 << true;
        QTest::newRow("delete on the last line") << "A\n\tB"
                                                 << "delete"
                                                 << "0.0"
                                                 << "[A[B]]" << 1 << true;
        // The node becomes the last child of the sibling before it, so C comes after B.
        QTest::newRow("indent a top node") << "A\n\tB\nC"
                                           << "indent"
                                           << "1"
                                           << "[A[B][C]]" << 1 << true;
        QTest::newRow("indent a child") << "A\n\tB\n\tC"
                                        << "indent"
                                        << "0.1"
                                        << "[A[B[C]]]" << 1 << true;
        QTest::newRow("indent the first node") << "A\nB"
                                               << "indent"
                                               << "0"
                                               << "[A][B]" << 1 << true;
        // C stands before D and could take it as a child, but a node at the third level stays
        // where it is.
        QTest::newRow("indent a grandchild") << "A\n\tB\n\t\tC\n\t\tD"
                                             << "indent"
                                             << "0.0.1"
                                             << "[A[B[C][D]]]" << 1 << true;
        // B moves to directly behind its old parent A and takes D along, while C remains a child
        // of A.
        QTest::newRow("outdent keeps children, siblings stay") << "A\n\tB\n\t\tD\n\tC\nE"
                                                               << "outdent"
                                                               << "0.0"
                                                               << "[A[C]][B[D]][E]" << 1 << true;
        QTest::newRow("outdent a grandchild") << "A\n\tB\n\t\tC"
                                              << "outdent"
                                              << "0.0.0"
                                              << "[A[B][C]]" << 1 << true;
        // The one case with a false result, and also the one without a signal: a top node has no
        // higher level to go to.
        QTest::newRow("outdent a top node") << "A\nB"
                                            << "outdent"
                                            << "1"
                                            << "[A][B]" << 0 << false;
        QTest::newRow("outdent an unknown node") << "A\n\tB"
                                                 << "outdent"
                                                 << "stray"
                                                 << "[A[B]]" << 1 << true;
    }

    void editing()
    {
        QFETCH(QString, outline);
        QFETCH(QString, operation);
        QFETCH(QString, focus);

        // The tree is on the heap because the test deletes it before the end, to see which nodes
        // go with it.
        auto *tree = new ZTextTree;
        tree->setTexts(outline);
        // The stray node lives on the stack and has no parent. If an operation made it a child of
        // the tree, deleting the tree would delete a stack object.
        ZTextTreeNode stray(QStringLiteral("stray"));
        ZTextTreeNode *node = focus == QLatin1String("stray") ? &stray : nodeAt(*tree, focus);
        QVERIFY(node);
        // Taken before the operation, so that nodes which the edit removes from the child lists
        // are still checked afterwards.
        const QList<ZTextTreeNode *> before = allNodes(tree->nodeList());
        QList<QPointer<ZTextTreeNode>> watched;
        for (ZTextTreeNode *n : before)
            watched << n;

        QSignalSpy changed(tree, &ZTextTree::nodesChanged);
        bool result = true;
        if (operation == QLatin1String("return")) {
            const QString text = node->text();
            // The cursor is taken to be after the first character: "ab" is passed as "a" and "b".
            tree->pressedReturn(node, text.left(1), text.mid(1));
        } else if (operation == QLatin1String("backspace")) {
            tree->deleteFocusByBackspace(node);
        } else if (operation == QLatin1String("delete")) {
            tree->deleteNextByDel(node);
        } else if (operation == QLatin1String("indent")) {
            tree->pressedDegrade(node);
        } else {
            result = tree->pressedUpgrade(node);
        }
        QTEST(shape(*tree), "expected");
        QTEST(int(changed.count()), "signals");
        QTEST(result, "result");
        // An operation on a node outside the tree must not write into that node either.
        QCOMPARE(stray.text(), QStringLiteral("stray"));

        // Nodes taken out stay owned by the tree and go with it.
        for (ZTextTreeNode *n : before)
            QVERIFY(ownedBy(n, tree));
        // The pointers in "before" dangle from here on. The QPointers in "watched" turn null when
        // their nodes are destroyed, which makes them usable for the check below.
        delete tree;
        for (const QPointer<ZTextTreeNode> &n : watched)
            QVERIFY(!n);
    }

    // Selected lines keep their unselected part; a line left empty goes and its children take
    // its place; lines without a selection stay as they are.
    void deleteSelection()
    {
        // A node carries its selected and its unselected text, and the deletion leaves the
        // unselected part. "Alpha" keeps "Al", "Beta" keeps nothing and goes, so Gamma moves up
        // under "Al". Epsilon has no selection set.
        ZTextTree tree;
        tree.setTexts(QStringLiteral("Alpha\n\tBeta\n\t\tGamma\nDelta\nEpsilon"));
        ZTextTreeNode *alpha = nodeAt(tree, QStringLiteral("0"));
        ZTextTreeNode *beta = nodeAt(tree, QStringLiteral("0.0"));
        ZTextTreeNode *delta = nodeAt(tree, QStringLiteral("1"));
        alpha->setSelectedText(QStringLiteral("pha"));
        alpha->setNoselectedText(QStringLiteral("Al"));
        beta->setSelectedText(QStringLiteral("Beta"));
        beta->setNoselectedText(QString());
        delta->setSelectedText(QStringLiteral("D"));
        delta->setNoselectedText(QStringLiteral("elta"));
        QSignalSpy alphaText(alpha, &ZTextTreeNode::textChanged);
        QSignalSpy changed(&tree, &ZTextTree::nodesChanged);
        tree.deleteSelection();
        QCOMPARE(shape(tree), QStringLiteral("[Al[Gamma]][elta][Epsilon]"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(alphaText.count(), 1);
        // Beta is out of the lists but not freed, so a pointer to it held elsewhere stays valid as
        // long as the tree.
        QVERIFY(ownedBy(beta, &tree));
    }

    void majorString()
    {
        ZTextTree tree;
        tree.setTexts(QStringLiteral("T\n\ta\n\tb"));
        ZTextTreeNode *t = nodeAt(tree, QStringLiteral("0"));
        const QString arial = QStringLiteral("Arial");
        const QString center = QStringLiteral("center");
        const QString major =
            QStringLiteral("<p style=\"font-size:24px;font-family:Arial;text-align:center\">");
        // The children follow the title inside its paragraph, as a list at the minor size that
        // belongs to 24, which is 18.
        QCOMPARE(tree.majorString(t, 24, true, arial, center),
                 major +
                     QStringLiteral("T<p style=\"font-size:18px\"><ul><li>a</li><li>b</li>"
                                    "</ul></p></p>"));
        // With the flag false the children are left out and the title's paragraph closes at once.
        QCOMPARE(tree.majorString(t, 24, false, arial, center), major + QStringLiteral("T</p>"));
        // A size of -1 is what calculateMajorFontSize returns when it cannot work, and it gives an
        // empty string instead of HTML with a negative size.
        QCOMPARE(tree.majorString(t, -1, true, arial, center), QString());
        QCOMPARE(tree.minorString(t, 18, arial, center), QString());
        QCOMPARE(tree.calculateMinorFontSize(100, 100, arial, center), -1);

        // Text is text, never markup; nested lists nest.
        tree.setTexts(QStringLiteral("a<b & c\n\t<img src=x>\n\t\t\"q\""));
        QCOMPARE(tree.majorString(nodeAt(tree, QStringLiteral("0")), 24, true, arial, center),
                 major +
                     QStringLiteral("a&lt;b &amp; c<p style=\"font-size:18px\"><ul><li>"
                                    "&lt;img src=x&gt;<ul><li>&quot;q&quot;</li></ul>"
                                    "</li></ul></p></p>"));
    }

    void minorFontSize_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        // The rows sit on both sides of the points where the gap between the sizes grows: 7 gives
        // 6 but 8 also gives 6, 11 gives 9 but 12 gives 8, 19 gives 15 but 20 gives 14. The minor
        // size can therefore fall while the major size rises.
        const int rows[][2] = { { 3, 3 },  { 4, 3 },   { 7, 6 },   { 8, 6 },   { 11, 9 },
                                { 12, 8 }, { 19, 15 }, { 20, 14 }, { 35, 29 }, { 36, 26 } };
        for (const auto &row : rows)
            QTest::addRow("%d", row[0]) << row[0] << row[1];
    }

    void minorFontSize()
    {
        QFETCH(int, major);
        QTEST(ZTextTree::minorFontSizeFor(major), "minor");
    }

    void calculateMajorFontSize()
    {
        const QString family = QStringLiteral("DejaVu Sans");
        const QString align = QStringLiteral("left");
        ZTextTree tree;
        QCOMPARE(tree.calculateMajorFontSize(300, 100, family, align), 100);
        tree.setTexts(QStringLiteral("Short\nAlso short\n\tminor line"));
        // A width of zero or less gives -1. A positive area that is far too small gives the
        // smallest size, 1, as the 20 by 1 case shows.
        QCOMPARE(tree.calculateMajorFontSize(0, 100, family, align), -1);
        QCOMPARE(tree.calculateMajorFontSize(-5, 100, family, align), -1);
        QCOMPARE(tree.calculateMajorFontSize(20, 1, family, align), 1);

        const int width = 300, height = 60;
        const int size = tree.calculateMajorFontSize(width, height, family, align);
        // The size must lie strictly between the limits; at either one, the comparison with the
        // next size up would not show that the height decided it.
        QVERIFY2(size > 1 && size < 100, qPrintable(QString::number(size)));
        // The expected size is not a fixed number, as it depends on the font installed. A separate
        // document lays out the same HTML and measures it instead.
        QTextDocument measure;
        measure.setTextWidth(width);
        auto fits = [&](ZTextTreeNode *node, int at) {
            // The children are included, so "minor line" takes up part of the height of "Also
            // short".
            measure.setHtml(tree.majorString(node, at, true, family, align));
            return measure.size().height() <= height;
        };
        // One size serves all top nodes: every one must fit at it, and at least one must not fit a
        // size larger. Together this shows that the size is the largest possible.
        bool allFitAbove = true;
        for (ZTextTreeNode *node : tree.nodeList()) {
            QVERIFY(fits(node, size));
            allFitAbove = allFitAbove && fits(node, size + 1);
        }
        QVERIFY(!allFitAbove);
    }

    // A tree declared in QML gets its links from one updateParent; QML then edits it (the
    // Backspace on D appends it to C, the line shown above it).
    void declaredInQml()
    {
        QScopedPointer<QObject> object(m_core.createQml(
            "import Zekra 1.0\n"
            "ZTextTree { id: tree\n"
            "  ZTextTreeNode { text: 'A'\n"
            "    ZTextTreeNode { id: b; text: 'B'; ZTextTreeNode { text: 'C' } }\n"
            "    ZTextTreeNode { id: d; text: 'D' } }\n"
            "  ZTextTreeNode { text: 'E' }\n"
            "  function edit() { tree.pressedReturn(b, 'B1', 'B2');\n"
            "    tree.deleteFocusByBackspace(d); return tree.pressedUpgrade(b) } }"));
        auto *tree = qobject_cast<ZTextTree *>(object.data());
        QVERIFY(tree);
        ZTextTreeNode *b = nodeAt(*tree, QStringLiteral("0.0"));
        ZTextTreeNode *c = nodeAt(*tree, QStringLiteral("0.0.0"));
        // Declaring nodes in QML fills the child lists but not the parent links. nodeLevel relies
        // on those links, so C counts as level 0 until updateParent has run, and as 2 after it.
        QVERIFY(c && !c->parentNode());
        QVERIFY(!tree->parentsLinked());
        QCOMPARE(tree->nodeLevel(c), 0);

        QSignalSpy changed(tree, &ZTextTree::nodesChanged);
        // Called by name, as QML does, so the check also fails if the method cannot be invoked
        // from there.
        QVERIFY(QMetaObject::invokeMethod(tree, "updateParent"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(tree->parentsLinked());
        QCOMPARE(shape(*tree), QStringLiteral("[A[B[C]][D]][E]"));
        QCOMPARE(c->parentNode(), b);
        QCOMPARE(tree->nodeLevel(c), 2);
        QVERIFY(QMetaObject::invokeMethod(tree, "updateParent"));
        // The links are already in place, so the second call sends no further signal.
        QCOMPARE(changed.count(), 1);

        QVariant result;
        QVERIFY(QMetaObject::invokeMethod(tree, "edit", Q_RETURN_ARG(QVariant, result)));
        QCOMPARE(result, QVariant(true));
        // After the return, b holds "B2" and keeps C, while "B1" is a new node before it. The
        // backspace then joins D to C, giving "CD", and the outdent moves b with its child behind
        // A.
        QCOMPARE(shape(*tree), QStringLiteral("[A[B1]][B2[CD]][E]"));
        // One signal from updateParent and one from each of the three edits.
        QCOMPARE(changed.count(), 4);
    }

private:
    ZekraCoreFixture m_core;
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta object would be undefined when linking.
ZEKRA_TEST_MAIN(TestZTextTree)
#include "tst_ztexttree.moc"
