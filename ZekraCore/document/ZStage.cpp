/*
 * Implements a document page that owns a background item and stores its index, switcher and
 * initial view. The constructor takes its defaults from the template library and connects the size
 * signals last, so it runs onSizeChanged itself when no background has done so. A background
 * change first detaches the old item in releaseBackground, then setBackground places and sizes the
 * new one. Loading uses the same setters, so listeners hear of changed values, while the selected
 * state is passed on to the designer.
 */
#include "document/ZStage.h"

#include "document/ZDefaultNames.h"
#include "document/ZDocument.h"
#include "document/ZSelectionProxy.h"
#include "document/ZTemplateSource.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZGrabImage.h"
#include "runtime/ZekraCore.h"

#include <QJsonValue>

#include <climits>
#include <cmath>

namespace {

// The creator is registered during static initialisation, as a side effect of setting this
// constant.
const bool g_registered = [] {
    ZGrabObject::registerClassCreator(QStringLiteral("ZStage"),
                                      []() -> ZGrabObject * { return new ZStage(); });
    return true;
}();

const QString kBackground = QStringLiteral("background");
const QString kIndex = QStringLiteral("index");
const QString kSwitcher = QStringLiteral("switcher");
const QString kInitZoomRatio = QStringLiteral("initZoomRatio");
const QString kInitCenterX = QStringLiteral("initCenterX");
const QString kInitCenterY = QStringLiteral("initCenterY");
const QString kBackgroundAsPlayerBg = QStringLiteral("backgroundAsPlayerBg");

constexpr double kMinZoomRatio = 0.01;
constexpr double kMaxZoomRatio = 16.0;

// A saved index plus one half, truncated toward zero: 2.6 reads as 3 and -1 as 0. The
// document sets the final index when it takes the stage. Values beyond the int range are held
// at its ends.
int readIndex(double value)
{
    // The clamp works on the double, before the conversion, because converting a double outside
    // the int range to int is undefined in C++.
    const double rounded = std::trunc(value + 0.5);
    return int(qBound(double(INT_MIN), rounded, double(INT_MAX)));
}

} // namespace

ZStage::ZStage() : ZPage(nullptr)
{
    ZTemplateSource *library = ZTemplateSource::installed();
    if (library)
        m_switcher = library->defaltSwitcher();
    ZNamable::setName(ZDefaultNames::stageWord());
    // The size signals are not connected yet, so these two calls do not reach onSizeChanged. The
    // default background gets its size from setBackground, which calls onSizeChanged directly.
    setWidth(1600);
    setHeight(1000);
    if (library) {
        setBackground(library->createBackgroundByGuid(library->defaltBackground(), QVariant()),
                      true);
    }
    connect(this, &QQuickItem::widthChanged, this, &ZStage::onSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &ZStage::onSizeChanged);
    // Without a background the own box has not been set yet.
    if (!m_background)
        onSizeChanged();
}

ZStage::~ZStage()
{
    // setBackground makes the background a child item but not a QObject child, and QQuickItem's
    // destructor does not delete child items, so the stage has to delete it here.
    if (m_background) {
        releaseBackground(true);
        emit backgroundChanged();
    }
}

// Emits no backgroundChanged itself. Callers do that afterwards, so that a swap from one
// background to another is announced once, with the new one in place.
void ZStage::releaseBackground(bool del)
{
    ZBackground *old = m_background.data();
    if (!old)
        return;
    old->setParentItem(nullptr);
    // The old item has already left the scene here but m_background still points at it, so a
    // handler of leave() that reads background() still gets the old one.
    emit old->leave();
    m_background.clear();
    if (del) {
        delete old;
    } else if (old->QObject::parent() == this) {
        // Handed back to the caller: it must not die with this stage. Like every item
        // without owner it belongs to the engine object until someone takes it over.
        old->QObject::setParent(zekraValid() ? &zekra() : nullptr);
    }
}

void ZStage::setBackground(ZBackground *background, bool del)
{
    if (background == m_background.data())
        return;
    // A background has one stage: another stage that shows it lets it go first, so it is
    // not deleted twice.
    if (background) {
        // The owner is found through the parent item, because a stage is not the QObject parent of
        // its background. The test of owner->background() leaves out an item that merely sits in a
        // stage without being its background, and del is false so that the item survives the move.
        auto *owner = qobject_cast<ZStage *>(background->parentItem());
        if (owner && owner != this && owner->background() == background)
            owner->setBackground(nullptr, false);
    }
    releaseBackground(del);
    // The pointer is set before onSizeChanged, which sizes whatever m_background holds. enter()
    // comes after placing and sizing, so its handlers see the final geometry.
    m_background = background;
    if (background) {
        background->setParentItem(this);
        background->setZ(-1);
        background->setPosition(QPointF(0, 0));
        onSizeChanged();
        emit background->enter();
    }
    emit backgroundChanged();
}

// Connected to both size signals. Setting the width and then the height, from 1600 x 1000 to 800 x
// 600, passes through 800 x 1000, and the background follows both steps.
void ZStage::onSizeChanged()
{
    const QRectF box(0, 0, width(), height());
    setBbxOnSelf(box);
    if (m_background) {
        m_background->setSize(box.size());
        m_background->setBbxOnSelf(box);
    }
}

void ZStage::setSwitcher(const QString &switcher)
{
    if (switcher == m_switcher)
        return;
    m_switcher = switcher;
    emit switcherChanged();
}

void ZStage::setInitFocus(bool initFocus)
{
    if (initFocus == m_initFocus)
        return;
    m_initFocus = initFocus;
    emit initFocusChanged();
}

void ZStage::setInitZoomRatio(double ratio)
{
    // NaN compares false both ways and would pass qBound unchanged.
    if (std::isnan(ratio))
        return;
    // Clamping comes before the comparison, so asking for 20 while the ratio is 16 changes and
    // emits nothing.
    ratio = qBound(kMinZoomRatio, ratio, kMaxZoomRatio);
    if (ratio == m_initZoomRatio)
        return;
    m_initZoomRatio = ratio;
    emit initFocusChanged();
}

void ZStage::setInitCenter(const QPointF &center)
{
    if (qAbs(center.x() - m_initCenter.x()) <= 1e-12 &&
        qAbs(center.y() - m_initCenter.y()) <= 1e-12)
        return;
    m_initCenter = center;
    emit initFocusChanged();
}

void ZStage::setBackgroundAsPlayerBg(bool backgroundAsPlayerBg)
{
    if (backgroundAsPlayerBg == m_backgroundAsPlayerBg)
        return;
    m_backgroundAsPlayerBg = backgroundAsPlayerBg;
    emit backgroundAsPlayerBgChanged();
}

void ZStage::setStageIndex(int index)
{
    if (index == m_stageIndex)
        return;
    m_stageIndex = index;
    emit stageIndexChanged();
}

// Decided by the document's pointer and not by stageIndex, so the answer is false without a
// document, whatever index is stored.
bool ZStage::isMainStage() const
{
    return g_document && g_document->mainStage() == this;
}

bool ZStage::selected() const
{
    return isSelectedInDesigner(this);
}

void ZStage::setSelected(bool selected, bool clearFirst)
{
    setSelectedInDesigner(this, selected, clearFirst);
}

bool ZStage::loadToCache()
{
    return false;
}

void ZStage::unloadFromCache() { }

bool ZStage::isStage() const
{
    return true;
}

bool ZStage::usedResources(QSet<QUrl> &urls)
{
    if (!ZPage::usedResources(urls))
        return false;
    if (m_background)
        m_background->usedResources(urls);
    return true;
}

void ZStage::beforeGrabImage()
{
    ZPage::beforeGrabImage();
    if (m_background)
        m_background->beforeGrabImage();
}

QRectF ZStage::bbxOnSelf() const
{
    return QRectF(0, 0, width(), height());
}

bool ZStage::grabImage(const QUrl &url, double size,
                       std::function<void(void *, QVariant &)> callback, const QVariant &userData,
                       bool)
{
    if (!url.isLocalFile())
        return false;
    return ZGrabImage::instance().grabItemToFile(this, url, size, std::move(callback), userData);
}

ZGrabObject *ZStage::createCompatibleInstance() const
{
    return new ZStage();
}

QString ZStage::name() const
{
    return ZNamable::name();
}

ZNamable *ZStage::parentNamable() const
{
    return g_document ? qobject_cast<ZNamable *>(static_cast<QObject *>(g_document)) : nullptr;
}

bool ZStage::onSerialize(QJsonObject &json, bool load)
{
    ZPage::onSerialize(json, load);
    if (!load) {
        // A page of the document (not shown in a symbol) is zoomed and moved by the page view
        // that shows it: its place and scale are the view's, not the document's, so it is
        // written unscaled at the origin, whatever the zoom.
        if (!symbolParent()) {
            const QString key = QStringLiteral("item_attributes");
            // value() returns a copy, so the changed object has to be inserted again. Other keys
            // under item_attributes keep what the page wrote.
            QJsonObject item = json.value(key).toObject();
            item.insert(QStringLiteral("x"), 0.0);
            item.insert(QStringLiteral("y"), 0.0);
            item.insert(QStringLiteral("scale"), 1.0);
            json.insert(key, item);
        }
        if (m_background)
            m_background->saveGrabobject(kBackground, json);
        json.insert(kIndex, m_stageIndex);
        json.insert(kSwitcher, m_switcher);
        // The three keys also carry the flag: there is no key for initFocus itself, and reading
        // without them turns it off.
        if (m_initFocus) {
            json.insert(kInitZoomRatio, m_initZoomRatio);
            json.insert(kInitCenterX, m_initCenter.x());
            json.insert(kInitCenterY, m_initCenter.y());
        }
        json.insert(kBackgroundAsPlayerBg, m_backgroundAsPlayerBg);
        return true;
    }

    const QJsonValue background = json.value(kBackground);
    if (background.isObject()) {
        QJsonObject object = background.toObject();
        ZGrabObject *loaded = ZGrabObject::loadFromJson(object);
        auto *newBackground = qobject_cast<ZBackground *>(loaded);
        // Anything else the type-info names is not kept.
        if (loaded && !newBackground)
            ZGrabObject::discardLoaded(loaded, object);
        // When loading failed or gave another class, newBackground is null, and this takes the old
        // background off without a replacement.
        setBackground(newBackground, true);
    } else {
        releaseBackground(true);
        emit backgroundChanged();
    }

    const QJsonValue index = json.value(kIndex);
    // A missing or non-numeric index reads as -1.
    setStageIndex(index.isDouble() ? readIndex(index.toDouble()) : -1);

    // Unlike the background, a missing switcher keeps the current one, which on a new stage is the
    // library's default.
    const QJsonValue switcher = json.value(kSwitcher);
    if (switcher.isString())
        setSwitcher(switcher.toString());

    const QJsonValue zoom = json.value(kInitZoomRatio);
    const QJsonValue centerX = json.value(kInitCenterX);
    const QJsonValue centerY = json.value(kInitCenterY);
    // A file with the ratio but only one centre coordinate counts as having no initial view. The
    // flag goes off, and the ratio and centre keep their former values.
    if (zoom.isDouble() && centerX.isDouble() && centerY.isDouble()) {
        // The flag, the ratio and the centre share initFocusChanged, so this block can emit it up
        // to three times, and the first handlers still see the old ratio and centre.
        setInitFocus(true);
        setInitZoomRatio(zoom.toDouble());
        setInitCenter(QPointF(centerX.toDouble(), centerY.toDouble()));
    } else {
        setInitFocus(false);
    }

    const QJsonValue asPlayerBg = json.value(kBackgroundAsPlayerBg);
    // A missing flag keeps the current value.
    if (asPlayerBg.isBool())
        setBackgroundAsPlayerBg(asPlayerBg.toBool());
    return true;
}

QObject *ZStage::renderBackground() const
{
    return background();
}
