/*
 * Presents the undo stack's closed commands as a Qt list model, with a readable text and a done
 * flag for each row. sync() compares the stack with the rows held so far and signals only the
 * difference, so that views keep their state; m_commands and m_texts run in parallel and have to
 * change together. The ZStepText functions choose the texts shown. The ZStepSize functions
 * estimate the memory that a command and its children hold, and tell whether that figure is final.
 */
#include "editing/ZHistorySteps.h"

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "editing/ZUndoStack.h"

#include <QImage>
#include <QMetaProperty>
#include <QPixmap>
#include <QUndoCommand>

#include <algorithm>
#include <cmath>

namespace {

// The texts that operations, tools and the QML give their macros and a few commands (the
// canvas steps, the control point and anchor commands), and the text shown for each. The call
// texts stay as they are: callers and stored tests compare them.
const QHash<QString, QString> &callTexts()
{
    // Built on the first call and shared afterwards. Lookups need the exact text, including case
    // and spaces.
    static const QHash<QString, QString> table {
        // Symbols and stages.
        { QStringLiteral("DeleteSelection"), QStringLiteral("删除") },
        { QStringLiteral("copySelection"), QStringLiteral("复制") },
        { QStringLiteral("moveSelection"), QStringLiteral("移动") },
        { QStringLiteral("modify symbol position"), QStringLiteral("移动") },
        { QStringLiteral("move symbols"), QStringLiteral("调整图层") },
        { QStringLiteral("to top"), QStringLiteral("置于顶层") },
        { QStringLiteral("order"), QStringLiteral("调整顺序") },
        { QStringLiteral("align"), QStringLiteral("对齐") },
        { QStringLiteral("Layout"), QStringLiteral("分布") },
        { QStringLiteral("LayoutCenter"), QStringLiteral("分布") },
        { QStringLiteral("LayoutRefPage"), QStringLiteral("分布") },
        { QStringLiteral("LayoutCenterRefPage"), QStringLiteral("分布") },
        { QStringLiteral("equal symbol"), QStringLiteral("等大") },
        { QStringLiteral("mirror left"), QStringLiteral("水平翻转") },
        { QStringLiteral("mirror updown"), QStringLiteral("垂直翻转") },
        { QStringLiteral("rotation symbols"), QStringLiteral("旋转") },
        { QStringLiteral("Begin Compose"), QStringLiteral("组合") },
        { QStringLiteral("split Component"), QStringLiteral("取消组合") },
        { QStringLiteral("apply symbol format"), QStringLiteral("应用格式") },
        { QStringLiteral("removeStages"), QStringLiteral("删除页面") },
        { QStringLiteral("move froms"), QStringLiteral("移动页面") },
        { QStringLiteral("adjust w&h and offset"), QStringLiteral("修改大小") },
        { QStringLiteral("MoveControl"), QStringLiteral("移动控制点") },
        { QStringLiteral("ModifyShapeControlPoint"), QStringLiteral("移动控制点") },
        { QStringLiteral("ModifyShapeAnchor"), QStringLiteral("修改连接") },
        { QStringLiteral("modify geometry control points"), QStringLiteral("移动控制点") },
        { QStringLiteral("simplify path"), QStringLiteral("简化路径") },
        { QStringLiteral("Change Shape Style"), QStringLiteral("修改样式") },
        { QStringLiteral("ZSymbolMergeTool"), QStringLiteral("合并") },
        // Clipboard.
        { QStringLiteral("append symbols"), QStringLiteral("粘贴") },
        { QStringLiteral("paste stages"), QStringLiteral("粘贴页面") },
        { QStringLiteral("use symbols format"), QStringLiteral("粘贴格式") },
        { QStringLiteral("NEEDLOCKUPDATEVIEW use symbols format"), QStringLiteral("粘贴效果") },
        { QStringLiteral("Append Images"), QStringLiteral("添加图片") },
        { QStringLiteral("Append Images or SVG"), QStringLiteral("添加图片") },
        // Pictures, canvas, geodata and the mobile link.
        { QStringLiteral("Rasterize symbol"), QStringLiteral("栅格化") },
        { QStringLiteral("paint canvas"), QStringLiteral("画笔") },
        { QStringLiteral("erase canvas"), QStringLiteral("橡皮擦") },
        { QStringLiteral("smear canvas"), QStringLiteral("涂抹") },
        { QStringLiteral("clear canvas"), QStringLiteral("清除画布") },
        { QStringLiteral("undo canvas"), QStringLiteral("恢复画布") },
        { QStringLiteral("load canvas"), QStringLiteral("载入图片") },
        { QStringLiteral("add geo data"), QStringLiteral("导入地理数据") },
        { QStringLiteral("SetTextureByTm"), QStringLiteral("设置纹理") },
        { QStringLiteral("SetBackgroundByTm"), QStringLiteral("设置背景") },
        // The QML's own macros.
        { QStringLiteral("delete effect"), QStringLiteral("删除效果") },
        { QStringLiteral("delete frame"), QStringLiteral("删除边框") },
        { QStringLiteral("Reset Frame"), QStringLiteral("重置边框") },
        { QStringLiteral("Create ImageFrame"), QStringLiteral("添加图片边框") },
        { QStringLiteral("modify mask frame"), QStringLiteral("修改蒙版边框") },
        { QStringLiteral("take scale from map"), QStringLiteral("采用地图比例尺") },
    };
    return table;
}

// Texts of the properties the property strip and the panels change.
const QHash<QString, QString> &propertyTexts()
{
    static const QHash<QString, QString> table {
        { QStringLiteral("x"), QStringLiteral("移动") },
        { QStringLiteral("y"), QStringLiteral("移动") },
        { QStringLiteral("position"), QStringLiteral("移动") },
        { QStringLiteral("width"), QStringLiteral("修改宽度") },
        { QStringLiteral("height"), QStringLiteral("修改高度") },
        { QStringLiteral("rotation"), QStringLiteral("旋转") },
        { QStringLiteral("rotationZ"), QStringLiteral("旋转") },
        { QStringLiteral("opacity"), QStringLiteral("修改不透明度") },
        { QStringLiteral("opacityVs"), QStringLiteral("修改不透明度") },
        { QStringLiteral("name"), QStringLiteral("重命名") },
        { QStringLiteral("color"), QStringLiteral("修改颜色") },
        { QStringLiteral("colour"), QStringLiteral("修改颜色") },
    };
    return table;
}

// True if at least one character is Han, so a mixed text such as "图层 A" counts and "Layer" does
// not.
bool hasChinese(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.script() == QChar::Script_Han; });
}

// What any command is taken to hold at least: the object, its texts and its values.
constexpr qint64 kCommandBytes = 256;
// A document object held out of the document, without its pictures.
constexpr qint64 kObjectBytes = 1024;

} // namespace

namespace ZStepText {

// Tries four sources in order: the table, the command's own text if it is already Chinese, the
// first child's text, and a general word for editing. A macro with an unknown English text whose
// first child is "align" therefore shows "对齐".
QString of(const QUndoCommand *step)
{
    if (!step)
        return QString();
    const QString text = step->text();
    const auto known = callTexts().constFind(text);
    if (known != callTexts().constEnd())
        return known.value();
    if (hasChinese(text))
        return text;
    // Only the first child is asked, and it goes through the same steps, so nested macros resolve
    // to their innermost first command if nothing earlier matches.
    if (step->childCount() > 0)
        return of(step->child(0));
    return QStringLiteral("编辑");
}

// A property missing from the table gets the general text for a changed property.
QString forProperty(const QString &property)
{
    return propertyTexts().value(property, QStringLiteral("修改属性"));
}

// Names a change of rectangle by its size alone. Going from 100 by 50 to 120 by 50 reads as a
// changed width even if the left edge moved as well; only an unchanged size reads as a move. The
// comparisons are exact, so a tiny rounding difference counts as a resize.
QString forRect(const QRectF &before, const QRectF &after)
{
    const bool sameWidth = before.width() == after.width();
    const bool sameHeight = before.height() == after.height();
    if (sameWidth && sameHeight)
        return QStringLiteral("移动");
    if (sameHeight)
        return QStringLiteral("修改宽度");
    if (sameWidth)
        return QStringLiteral("修改高度");
    return QStringLiteral("修改大小");
}

} // namespace ZStepText

namespace ZStepSize {

// Adds up a command and all its descendants. A plain QUndoCommand cannot report its size and is
// counted at the flat minimum, so a plain macro with two plain children gives 3 * 256 = 768 bytes.
qint64 of(const QUndoCommand *step)
{
    if (!step)
        return 0;
    const auto *own = dynamic_cast<const ZUndoCommand *>(step);
    qint64 bytes = own ? own->heldBytes() : kCommandBytes;
    // Children are added here, so a heldBytes() that included them as well would count them twice.
    for (int i = 0; i < step->childCount(); ++i)
        bytes += of(step->child(i));
    return bytes;
}

// A single unsettled command anywhere in the tree makes the whole step unsettled. Null and plain
// commands count as settled, because their estimate is constant.
bool settled(const QUndoCommand *step)
{
    if (!step)
        return true;
    const auto *own = dynamic_cast<const ZUndoCommand *>(step);
    if (own && !own->heldBytesSettled())
        return false;
    for (int i = 0; i < step->childCount(); ++i) {
        if (!settled(step->child(i)))
            return false;
    }
    return true;
}

// Estimates an object and its QObject children, recursively. A picture item with an implicit size
// of 1920 by 1080 and no children or picture properties gives 1024 + 1920 * 1080 * 4 = 8295424
// bytes.
qint64 ofObjectTree(const QObject *root)
{
    if (!root)
        return 0;
    qint64 bytes = kObjectBytes;
    const QMetaObject *meta = root->metaObject();
    // A picture item holds its picture decoded at its implicit size (the size it was decoded
    // at), four bytes a pixel, for as long as the item lives.
    if (root->inherits("QQuickImageBase")) {
        // The item is read through its properties by name, which needs no Qt Quick headers; a
        // missing property converts to 0 and adds nothing.
        const double width = root->property("implicitWidth").toDouble();
        const double height = root->property("implicitHeight").toDouble();
        // Infinite or NaN sizes must be kept out, as converting them to an integer is undefined.
        // Each side is widened to 64 bits before multiplying, so large pictures do not overflow an
        // int.
        if (std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0)
            bytes += qint64(std::ceil(width)) * qint64(std::ceil(height)) * 4;
    }
    // Starts at 0 and not at propertyOffset(), so properties inherited from base classes are
    // counted too.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // An object that knows what it holds (a canvas: its raster and texture) says so.
        if (qstrcmp(property.name(), "heldBytes") == 0 &&
            property.userType() == QMetaType::LongLong) {
            // A negative report is taken as zero, so that it cannot reduce the total of the other
            // objects.
            bytes += std::max<qint64>(0, property.read(root).toLongLong());
            continue;
        }
        // Pictures are implicitly shared in Qt, yet each property counts its picture in full, so
        // one shared by two objects is counted twice. A pixmap is taken at four bytes a pixel, and
        // a null one adds nothing.
        if (property.userType() == QMetaType::QImage)
            bytes += property.read(root).value<QImage>().sizeInBytes();
        else if (property.userType() == QMetaType::QPixmap)
            bytes += qint64(property.read(root).value<QPixmap>().width()) *
                property.read(root).value<QPixmap>().height() * 4;
    }
    for (const QObject *child : root->children())
        bytes += ofObjectTree(child);
    return bytes;
}

} // namespace ZStepSize

ZHistorySteps::ZHistorySteps(QObject *parent) : QAbstractListModel(parent) { }

ZHistorySteps::~ZHistorySteps() = default;

// The list is flat: a valid parent is itself a row, and rows have no children.
int ZHistorySteps::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_commands.size();
}

QVariant ZHistorySteps::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_commands.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return m_texts.at(index.row());
    case DoneRole:
        // The index is the number of commands in effect. With an index of 2 and five rows, rows 0
        // and 1 are done and rows 2 to 4 can be redone.
        return index.row() < m_index;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ZHistorySteps::roleNames() const
{
    // These are the names delegates use in QML. They replace the base class's names, so
    // Qt::DisplayRole has no name there, although data() answers it.
    return { { TextRole, "text" }, { DoneRole, "done" } };
}

// Brings the rows in line with the stack by comparing command pointers. With rows A, B, C, D and a
// stack of B, C, E, it removes row 0, then D, then appends E. A pointer held from the last call
// may belong to a command that has since been deleted, so old entries are compared but not
// dereferenced until they are known to be on the stack.
void ZHistorySteps::sync(const ZUndoStack &stack)
{
    QList<const QUndoCommand *> now;
    const int closed = stack.closedCount();
    now.reserve(closed);
    for (int i = 0; i < closed; ++i)
        now << stack.command(i);
    // Limited to the closed commands, so that the index cannot point past the last row.
    const int index = std::min(stack.index(), closed);

    // The comparison below needs a first command on both sides, so an empty side is handled by a
    // reset. If both are empty there is nothing to signal.
    if (now.isEmpty() || m_commands.isEmpty()) {
        if (!now.isEmpty() || !m_commands.isEmpty()) {
            beginResetModel();
            m_commands = now;
            m_texts.clear();
            for (const QUndoCommand *step : qAsConst(now))
                m_texts << ZStepText::of(step);
            m_index = index;
            endResetModel();
        }
        m_index = index;
        return;
    }

    // Steps leave at the front (the limit, the memory budget) and at the back (a push after
    // undoing, a merge that made a step obsolete); new ones arrive at the back.
    const int front = m_commands.indexOf(now.first());
    // The stack's oldest command is not among the rows, so no common part can be lined up and the
    // model is rebuilt.
    if (front < 0) {
        beginResetModel();
        m_commands = now;
        m_texts.clear();
        for (const QUndoCommand *step : qAsConst(now))
            m_texts << ZStepText::of(step);
        m_index = index;
        endResetModel();
        return;
    }
    if (front > 0) {
        // Rows may change only between the begin and end calls, whose range is inclusive. Both
        // lists are cut by the same amount, or the texts would slip against their commands.
        beginRemoveRows(QModelIndex(), 0, front - 1);
        m_commands.erase(m_commands.begin(), m_commands.begin() + front);
        m_texts.erase(m_texts.begin(), m_texts.begin() + front);
        endRemoveRows();
    }
    int same = 0;
    // After the front is cut, both lists start with the same command; this finds how far they
    // agree. What follows in the rows is stale, and what follows in the stack is new.
    while (same < m_commands.size() && same < now.size() && m_commands.at(same) == now.at(same))
        ++same;
    if (same < m_commands.size()) {
        beginRemoveRows(QModelIndex(), same, m_commands.size() - 1);
        m_commands.erase(m_commands.begin() + same, m_commands.end());
        m_texts.erase(m_texts.begin() + same, m_texts.end());
        endRemoveRows();
    }
    if (same < now.size()) {
        beginInsertRows(QModelIndex(), same, now.size() - 1);
        for (int i = same; i < now.size(); ++i) {
            m_commands << now.at(i);
            m_texts << ZStepText::of(now.at(i));
        }
        endInsertRows();
    }
    // A merge changes the top step's text at most; the done flags follow the index.
    const int top = m_commands.size() - 1;
    const QString topText = ZStepText::of(m_commands.at(top));
    const bool topChanged = topText != m_texts.at(top);
    m_texts[top] = topText;
    // Rows inserted above were announced while the old index still applied, so their done flags
    // are corrected by the signal below.
    const int oldIndex = m_index;
    m_index = index;
    // Only rows between the two indexes change their flag. An undo from 3 to 1 gives rows 1 to 2;
    // an unchanged index of 2 gives first 2 and last 1, an empty range that sends no signal.
    int first = std::min(oldIndex, index);
    int last = std::max(oldIndex, index) - 1;
    if (topChanged) {
        first = std::min(first, top);
        last = std::max(last, top);
    }
    // The old index may lie beyond the rows that are left after a removal, so the range is cut at
    // the last row.
    last = std::min(last, top);
    if (first <= last)
        emit dataChanged(this->index(first), this->index(last), { TextRole, DoneRole });
}
