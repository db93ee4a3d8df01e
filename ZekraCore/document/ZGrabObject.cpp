/*
 * Creates, copies, saves and loads scene items, and keeps their bounding boxes current. A
 * type-info string ties the two directions together: getTypeInfo derives it from the class, and
 * createByTypeInfo turns it back into an object through a registered class creator or a library
 * template, after which onSerialize reads the contents. Items that cannot be created are noted in
 * one shared report, which collects only between beginLoadReport and takeLoadReport. A box is
 * either set explicitly or united from the child items, and its changes are signalled up a
 * symbol's display chain.
 */
#include "document/ZGrabObject.h"

#include "document/ZBackground.h"
#include "document/ZTemplateSource.h"
#include "document/storage/ZFolderSave.h"
#include "runtime/ZEngine.h"
#include "runtime/ZGrabImage.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QHash>
#include <QMetaMethod>
#include <QScopedPointer>

#include <utility>

namespace {

// While this holds a function, createFromTemplate asks it alone and needs neither engine nor
// library. Setting an empty function brings the library back.
std::function<ZGrabObject *(const QString &, const QString &)> g_templateCreator;

// Built on the first call, so a class registered during static initialisation finds the table
// ready.
QHash<QString, ZGrabObject::Creator> &classCreators()
{
    static QHash<QString, ZGrabObject::Creator> creators;
    return creators;
}

// The template GUID of an editable element (its invokable guidTemplate()), empty for others.
QString templateGuidOf(const QObject *object)
{
    // The method is looked up by name, so any object that declares an invokable guidTemplate() can
    // answer; a missing one gives index -1 and an empty GUID. The direct connection makes the call
    // finish before guid is returned.
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfMethod("guidTemplate()");
    QString guid;
    if (index >= 0) {
        meta->method(index).invoke(const_cast<QObject *>(object), Qt::DirectConnection,
                                   Q_RETURN_ARG(QString, guid));
    }
    return guid;
}

ZGrabObject *createClass(const QString &className)
{
    // An unregistered name yields an empty function, which tests as false.
    const ZGrabObject::Creator creator = classCreators().value(className);
    if (!creator) {
        qWarning() << "no class" << className << "to create";
        return nullptr;
    }
    return creator();
}

ZGrabObject *createFromTemplate(const QString &kind, const QString &guid)
{
    if (g_templateCreator)
        return g_templateCreator(kind, guid);
    if (!zekraValid())
        return nullptr;
    ZTemplateSource &library = ZTemplateSource::current();
    if (kind == QLatin1String("VISUAL"))
        return library.createVisualByGuid(guid, QVariant());
    if (kind == QLatin1String("EFFECT"))
        return library.createEffectByGuid(guid, QVariant());
    if (kind == QLatin1String("FRAME"))
        return library.createFrameByGuid(guid, QVariant());
    // Any kind not matched above ends here; the callers in createByTypeInfo pass only BACKGROUND
    // as the fourth kind.
    return library.createBackgroundByGuid(guid, QVariant());
}

// The load report: open while a document loads (see ZGrabObject::beginLoadReport).
struct LoadReport
{
    bool open = false;
    QStringList lines;
    // Goes on counting when lines is full, so it can be larger than the number of lines.
    int count = 0;
};

LoadReport &loadReport()
{
    static LoadReport report;
    return report;
}

// The part of a document that json describes, in words for the user: its kind by the
// type-info and its name when it has one, e.g. "页面“页面2”" or "图形（模板 {…}）".
QString describeLoaded(const QJsonObject &json)
{
    // "FRAME:{a}" splits into the kind "FRAME" and the GUID "{a}". A missing type_info leaves both
    // empty and falls through to the wording for unrecognised content.
    const QString typeInfo = json.value(QStringLiteral("type_info")).toString();
    const QString kind = typeInfo.section(QLatin1Char(':'), 0, 0);
    const QString guid = typeInfo.section(QLatin1Char(':'), 1, 1);
    QString what;
    if (kind == QLatin1String("STAGE") || kind == QLatin1String("MAPSTAGE"))
        what = QStringLiteral("页面");
    else if (kind == QLatin1String("SYMBOL"))
        what = QStringLiteral("符号");
    else if (kind == QLatin1String("VISUAL") || kind == QLatin1String("PAGE"))
        what = QStringLiteral("图形");
    else if (kind == QLatin1String("EFFECT"))
        what = QStringLiteral("特效");
    else if (kind == QLatin1String("FRAME"))
        what = QStringLiteral("边框");
    else if (kind == QLatin1String("BACKGROUND"))
        what = QStringLiteral("背景");
    else
        what = QStringLiteral("无法识别的内容");
    // Names come from the file: kept short, and without characters that a text item could
    // take for markup or that break the line.
    QString name = json.value(QStringLiteral("name")).toString().left(40);
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&'))
            c = QLatin1Char(' ');
    }
    // A name made up only of replaced characters is left out: "<>" becomes two blanks, which trim
    // to nothing, so no empty quotes appear.
    if (!name.trimmed().isEmpty())
        what += QStringLiteral("“%1”").arg(name);
    if (!guid.isEmpty())
        what += QStringLiteral("（模板 %1）").arg(guid.left(40));
    return what;
}

bool fuzzyEqual(double a, double b)
{
    // qFuzzyCompare is relative and fails next to zero: 0 and 1e-13 differ for it, though both
    // pass qFuzzyIsNull. The second test makes such a pair equal.
    return qFuzzyCompare(a, b) || (qFuzzyIsNull(a) && qFuzzyIsNull(b));
}

} // namespace

ZGrabObject::ZGrabObject(QQuickItem *parent) : QQuickItem(parent)
{
    // Only the QObject parent is set, so the item has an owner until something else takes it over,
    // while parentItem() stays null.
    if (!parent && zekraValid())
        QObject::setParent(&zekra());
    // Matches the starting state without an explicit box; followChildren drops this connection
    // once a box is set and makes it again when the box is cleared.
    connect(this, &QQuickItem::childrenRectChanged, this, &ZGrabObject::onChildRectChanged);
}

ZGrabObject::~ZGrabObject()
{
    // zekraValid() is tested first, so zekra() is not called once the engine is invalid.
    if (zekraValid() && QObject::parent() == &zekra())
        QObject::setParent(nullptr);
}

bool ZGrabObject::usedResources(QSet<QUrl> &)
{
    return true;
}

void ZGrabObject::beforeGrabImage() { }

bool ZGrabObject::hasOwnBox() const
{
    // Four zeros mean that no box was set, so setting an all-zero rectangle returns the item to
    // its children's box. A rectangle with even one non-zero value, such as a height of 5, counts
    // as its own.
    return !(qFuzzyIsNull(m_bbxOnSelf.x()) && qFuzzyIsNull(m_bbxOnSelf.y()) &&
             qFuzzyIsNull(m_bbxOnSelf.width()) && qFuzzyIsNull(m_bbxOnSelf.height()));
}

QRectF ZGrabObject::bbxOnSelf() const
{
    QRectF box;
    if (hasOwnBox()) {
        box = m_bbxOnSelf;
    } else {
        const QList<QQuickItem *> children = childItems();
        for (const QQuickItem *child : children) {
            if (isClass(child, "ZAbstractSymbolElement"))
                continue;
            // Uses the child's plain position and size, without its rotation or scale. Children at
            // (0, 0, 10, 10) and (20, 5, 10, 10) give (0, 0, 30, 15); a child with zero width and
            // height adds nothing.
            box = box.united(QRectF(child->x(), child->y(), child->width(), child->height()));
        }
    }
    const QQuickItem *parent = parentItem();
    if (parent && isClass(parent, "ZSymbolFrame")) {
        // Margins are cut to whole units: 7.8 counts as 7, which turns (0, 0, 30, 15) into (-7,
        // -7, 44, 29). This applies to an explicit box as well.
        const int margins = int(parent->property("margins").toDouble());
        box.adjust(-margins, -margins, margins, margins);
    }
    return box;
}

ZGrabObject *ZGrabObject::clone() const
{
    QJsonObject json;
    // Writing leaves the item as it is; onSerialize serves both directions and so is not const.
    if (!const_cast<ZGrabObject *>(this)->onSerialize(json, false))
        return nullptr;
    // The scoped pointer deletes the copy when reading fails, so the caller gets a complete item
    // or null. A class without a type-info gives an empty string here and therefore no copy.
    QScopedPointer<ZGrabObject> copy(createByTypeInfo(getTypeInfo()));
    if (!copy || !copy->onSerialize(json, true))
        return nullptr;
    return copy.take();
}

bool ZGrabObject::grabImage(const QUrl &url, double size,
                            std::function<void(void *, QVariant &)> callback,
                            const QVariant &userData, bool copy)
{
    return ZGrabImage::instance().grabObject(this, url, size, std::move(callback), userData, copy);
}

QString ZGrabObject::getTypeInfo() const
{
    // The first match wins, so the order matters for a class that answers to more than one of
    // these names. These prefixes are read again in createByTypeInfo and describeLoaded; change
    // them together.
    if (isClass(this, "ZSymbol"))
        return QStringLiteral("SYMBOL");
    if (isClass(this, "ZMapStage"))
        return QStringLiteral("MAPSTAGE:") + templateGuidOf(this);
    if (isClass(this, "ZStage"))
        return QStringLiteral("STAGE");
    if (isClass(this, "ZPage"))
        return QStringLiteral("PAGE");
    if (isClass(this, "ZSymbolVisual"))
        return QStringLiteral("VISUAL:") + templateGuidOf(this);
    if (isClass(this, "ZSymbolEffect"))
        return QStringLiteral("EFFECT:") + templateGuidOf(this);
    if (isClass(this, "ZSymbolFrame"))
        return QStringLiteral("FRAME:") + templateGuidOf(this);
    if (isClass(this, "ZBackground"))
        return QStringLiteral("BACKGROUND:") + templateGuidOf(this);
    return QString();
}

ZGrabObject *ZGrabObject::createCompatibleInstance() const
{
    // newInstance() works only for classes with a Q_INVOKABLE constructor that can be called
    // without arguments, and gives null otherwise. The new item has its constructor's defaults;
    // nothing is copied from this one.
    QScopedPointer<QObject> created(metaObject()->newInstance());
    ZGrabObject *item = qobject_cast<ZGrabObject *>(created.data());
    if (item)
        created.take();
    return item;
}

ZGrabObject *ZGrabObject::createByTypeInfo(const QString &typeInfo)
{
    const auto startsWith = [&typeInfo](const char *prefix) {
        return typeInfo.startsWith(QLatin1String(prefix), Qt::CaseSensitive);
    };
    // value(1) gives an empty GUID when there is no colon, instead of reading past the end of the
    // list.
    const QString guid = typeInfo.split(QLatin1Char(':'), Qt::KeepEmptyParts).value(1);
    // These tests match prefixes, not whole words. The kinds with a colon in the prefix need it:
    // "VISUAL" alone gives null, while "VISUAL:" asks for a template with an empty GUID.
    if (startsWith("SYMBOL"))
        return createClass(QStringLiteral("ZSymbol"));
    if (startsWith("PAGE"))
        return createClass(QStringLiteral("ZPage"));
    if (startsWith("MAPSTAGE")) {
        // Without ":" there is no GUID to ask the library for.
        if (!typeInfo.contains(QLatin1Char(':')))
            return nullptr;
        // A map stage is created as a visual; its own kind exists only in the type-info.
        return createFromTemplate(QStringLiteral("VISUAL"), guid);
    }
    if (startsWith("STAGE"))
        return createClass(QStringLiteral("ZStage"));
    if (startsWith("VISUAL:"))
        return createFromTemplate(QStringLiteral("VISUAL"), guid);
    if (startsWith("EFFECT:"))
        return createFromTemplate(QStringLiteral("EFFECT"), guid);
    if (startsWith("FRAME:"))
        return createFromTemplate(QStringLiteral("FRAME"), guid);
    if (startsWith("BACKGROUND:"))
        return createFromTemplate(QStringLiteral("BACKGROUND"), guid);
    return nullptr;
}

ZGrabObject *ZGrabObject::loadFromJson(QJsonObject &json)
{
    // A null result means that nothing could be created, and that loss is reported here. Whoever
    // rejects an item that was created passes it to discardLoaded, which reports it instead.
    ZGrabObject *item = createByTypeInfo(json.value(QStringLiteral("type_info")).toString());
    if (item)
        item->onSerialize(json, true);
    else
        reportLoadLoss(describeLoaded(json));
    return item;
}

void ZGrabObject::beginLoadReport()
{
    LoadReport &report = loadReport();
    // Drops whatever an earlier load left behind without taking it.
    report = LoadReport();
    report.open = true;
}

QStringList ZGrabObject::takeLoadReport(int *count)
{
    LoadReport &report = loadReport();
    if (count)
        *count = report.count;
    const QStringList lines = report.lines;
    // The lines are copied out before this reset, which also closes the report: later losses are
    // ignored until the next beginLoadReport.
    report = LoadReport();
    return lines;
}

void ZGrabObject::discardLoaded(ZGrabObject *loaded, const QJsonObject &json)
{
    // When loadFromJson made nothing it has already reported the loss, so null must not add a
    // second entry.
    if (!loaded)
        return;
    // Described from json, so the item itself is not consulted before it is deleted.
    reportLoadLoss(describeLoaded(json));
    delete loaded;
}

void ZGrabObject::reportLoadLoss(const QString &line)
{
    LoadReport &report = loadReport();
    if (!report.open)
        return;
    // Counted before the limit is checked: with two losses more than kMaxLoadReportLines, the
    // count shows that two lines were left out.
    ++report.count;
    if (report.lines.size() < kMaxLoadReportLines)
        report.lines.append(line);
}

ZGrabObject *ZGrabObject::loadFromUrl(const QUrl &url, bool compressed)
{
    ZGrabObject *loaded = nullptr;
    // The lambda writes to a local variable by reference, so this relies on loadIndex calling it
    // before returning. If it is never called, the result stays null.
    zss::loadIndex(url, compressed, 0, 95, [&loaded](QJsonObject &json) {
        loaded = loadFromJson(json);
        return loaded != nullptr;
    });
    return loaded;
}

void ZGrabObject::registerClassCreator(const QString &className, Creator creator)
{
    // Registering a name again replaces its creator, and an empty creator unregisters it.
    if (creator)
        classCreators().insert(className, std::move(creator));
    else
        classCreators().remove(className);
}

bool ZGrabObject::isClass(const QObject *object, const char *className)
{
    return ZGrabbable::isClass(object, className);
}

bool ZGrabObject::saveToUrl(const QUrl &url, int format, bool compressed)
{
    return zss::saveToCompressFile(this, url, format, compressed, 0, 100);
}

bool ZGrabObject::saveGrabobject(const QString &key, QJsonObject &json)
{
    QJsonObject child;
    const bool written = onSerialize(child, false);
    // When writing fails, json is left untouched, without a partial entry under key.
    if (written)
        json.insert(key, child);
    return written;
}

QString ZGrabObject::getClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

QRectF ZGrabObject::bbx() const
{
    QQuickItem *parent = parentItem();
    // The result is the upright rectangle around the mapped box, so a rotated item reports a
    // larger one. Unrotated and unscaled at (100, 50), a box of (0, 0, 30, 15) becomes (100, 50,
    // 30, 15). Without a parent item the box stays in the item's own coordinates.
    return parent ? mapRectToItem(parent, bbxOnSelf()) : bbxOnSelf();
}

QRectF ZGrabObject::bbxOnSymbol() const
{
    return bbx();
}

void ZGrabObject::setBbxOnSelf(const QRectF &box)
{
    // Rounding noise ends here without signals.
    if (fuzzyEqual(box.x(), m_bbxOnSelf.x()) && fuzzyEqual(box.y(), m_bbxOnSelf.y()) &&
        fuzzyEqual(box.width(), m_bbxOnSelf.width()) &&
        fuzzyEqual(box.height(), m_bbxOnSelf.height()))
        return;
    // Has to be read before the box is overwritten, since connections change only when the item
    // switches between an explicit box and its children's.
    const bool hadOwnBox = hasOwnBox();
    m_bbxOnSelf = box;
    // With a box of its own the children's moves change nothing: following them would only
    // cost a connection per signal on every shape's painter.
    if (hasOwnBox() != hadOwnBox)
        followChildren(!hasOwnBox());
    bbxOnSelfUpdated();
}

void ZGrabObject::setVisibleVs(bool visible)
{
    // Compared with the stored flag and not with isVisible(), which is also false when an ancestor
    // is hidden.
    if (visible == m_visibleVs)
        return;
    m_visibleVs = visible;
    setVisible(visible);
    emit visibleVsChanged();
}

bool ZGrabObject::enableReName(const QString &name) const
{
    // The name is free when uniqueName has no need to alter it.
    return uniqueName(name) == name;
}

void ZGrabObject::onNameChanged()
{
    emit nameChanged();
}

void ZGrabObject::onChildRectChanged()
{
    // The box of an item with an explicit one does not depend on its children.
    if (!hasOwnBox())
        bbxOnSelfUpdated();
    if (isClass(this, "ZSymbolEffect"))
        qDebug() << "effect onChildRectChanged" << this;
}

void ZGrabObject::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // childrenRectChanged reports a child's move or resize only once something has read
    // childrenRect, so the children that make up the box are followed here. Scene items
    // report their own box changes (symbols to their page, elements up the display chain).
    if (change != ItemChildAddedChange && change != ItemChildRemovedChange)
        return;
    if (change == ItemChildAddedChange) {
        // A child added while an explicit box is set stays unconnected; followChildren catches up
        // with it when that box is cleared.
        if (!hasOwnBox())
            followChild(value.item, true);
    } else {
        followChild(value.item, false);
    }
}

void ZGrabObject::followChildren(bool follow)
{
    if (follow) {
        // The unique connection keeps repeated calls from making the slot run twice for one
        // signal.
        connect(this, &QQuickItem::childrenRectChanged, this, &ZGrabObject::onChildRectChanged,
                Qt::UniqueConnection);
    } else {
        disconnect(this, &QQuickItem::childrenRectChanged, this, &ZGrabObject::onChildRectChanged);
    }
    const QList<QQuickItem *> children = childItems();
    for (QQuickItem *child : children)
        followChild(child, follow);
}

void ZGrabObject::followChild(QQuickItem *child, bool follow)
{
    if (!child)
        return;
    // A child leaving may be one being destroyed (~QQuickItem takes it off its parent after
    // its own destructor ran): it is not asked what class it is, and disconnecting what was
    // never connected is harmless. Scene items that come in are not followed.
    if (follow && qobject_cast<ZGrabObject *>(child))
        return;
    if (follow) {
        // These four signals cover exactly the values that bbxOnSelf reads from a child.
        connect(child, &QQuickItem::xChanged, this, &ZGrabObject::onChildRectChanged,
                Qt::UniqueConnection);
        connect(child, &QQuickItem::yChanged, this, &ZGrabObject::onChildRectChanged,
                Qt::UniqueConnection);
        connect(child, &QQuickItem::widthChanged, this, &ZGrabObject::onChildRectChanged,
                Qt::UniqueConnection);
        connect(child, &QQuickItem::heightChanged, this, &ZGrabObject::onChildRectChanged,
                Qt::UniqueConnection);
    } else {
        disconnect(child, &QQuickItem::xChanged, this, &ZGrabObject::onChildRectChanged);
        disconnect(child, &QQuickItem::yChanged, this, &ZGrabObject::onChildRectChanged);
        disconnect(child, &QQuickItem::widthChanged, this, &ZGrabObject::onChildRectChanged);
        disconnect(child, &QQuickItem::heightChanged, this, &ZGrabObject::onChildRectChanged);
    }
}

void ZGrabObject::bbxUpdated()
{
    // Signals this item alone, without climbing the display chain as bbxOnSelfUpdated does.
    emit bbxChanged();
}

void ZGrabObject::bbxOnSelfUpdated()
{
    ZGrabObject *item = this;
    while (item) {
        emit item->bbxOnSelfChanged();
        // The box in the parent's coordinates is derived from the item's own, so both change
        // together.
        emit item->bbxChanged();
        // Up the display chain of a symbol while each element wraps the one below it.
        QQuickItem *parent = item->parentItem();
        // The climb goes on only while the parent names this item as its source. If a visual is
        // the source of effect A, and A of effect B, with each the parent of its source, a change
        // in the visual signals on all three.
        if (!parent || !isClass(parent, "ZAbstractSymbolElement") ||
            parent->property("source").value<QObject *>() != item)
            break;
        item = qobject_cast<ZGrabObject *>(parent);
    }
}

namespace zekra_test {
void setTemplateCreator(
    std::function<ZGrabObject *(const QString &kind, const QString &guid)> creator)
{
    g_templateCreator = std::move(creator);
}
} // namespace zekra_test
