/*
 * Moves document content to and from the system clipboard: symbols, stages, symbol formats, text
 * and pictures, and also handles picture urls dropped on the designer. Document objects travel as
 * binary JSON under the zekra/ formats, written by copy() and copyFormat() and read back by
 * paste(), which tries one kind of content after another until one succeeds. Changes to the
 * document go through history(). A clipboard change resets the paste counters, which decide how
 * far copies are shifted and when a pasted picture gets a new file. Copying a rendered picture
 * finishes later, in a callback.
 */
#include "editing/ZClipboard.h"

#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTemplateSource.h"
#include "document/arguments/ZArgument.h"
#include "editing/Commands/CommonEditCommands/ZModifyShapeStyleCommand.h"
#include "editing/ZAttributeOperations.h"
#include "editing/ZBinaryJson.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZTimeNamedFile.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ZShape.h"
#include "visuals/ZShapeStyleData.h"
#include "visuals/ZStyleShape.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QPainter>
#include <QQmlEngine>
#include <QSet>
#include <QTemporaryFile>
#include <QTextDocumentFragment>
#include <QVariantMap>

#include <memory>

namespace {

// These names are the contract between the copy and paste halves, and between running instances of
// the program; a renamed format can no longer be pasted from content copied under the old name.
const QString kSymbolFormat = QStringLiteral("zekra/symbol");
const QString kFrameFormat = QStringLiteral("zekra/frame");
const QString kEffectFormat = QStringLiteral("zekra/effect");
const QString kActionFormat = QStringLiteral("zekra/action");
const QString kShapeStyleFormat = QStringLiteral("zekra/shapestyle");
const QString kFontStyleFormat = QStringLiteral("zekra/fontstyle");
const QString kPlainFormat = QStringLiteral("text/plain");
const QString kHtmlFormat = QStringLiteral("text/html");
const QString kImageFormat = QStringLiteral("application/x-qt-image");
const QString kStageFormat = QStringLiteral("zekra/stage");

const QLatin1String kPagePictureGuid = ZKnownTemplates::PictureBackground;

// Units between the copies of successive pastes, and between dropped images.
constexpr double kPasteStep = 30.0;

QClipboard *systemClipboard()
{
    return QGuiApplication::clipboard();
}

// Gives the clipboard new content; it owns data from now on. clear empties it first, as the
// copies of symbols, stages and formats do.
void replaceClipboard(QMimeData *data, bool clear)
{
    QClipboard *board = systemClipboard();
    // Without a clipboard nobody takes data over, so it is deleted here and callers can hand over
    // a fresh object without checking.
    if (!board) {
        delete data;
        return;
    }
    if (clear)
        board->clear(QClipboard::Clipboard);
    board->setMimeData(data, QClipboard::Clipboard);
}

// The lower-cased text after the last "." of the whole url; empty without a ".".
QString urlSuffix(const QUrl &url)
{
    const QString text = url.toString();
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : text.mid(dot + 1).toLower();
}

QString visualGuid(const ZSymbol *symbol)
{
    const ZSymbolVisual *visual = symbol ? symbol->visual() : nullptr;
    return visual ? visual->guidTemplate() : QString();
}

// Two kinds of visual carry a font style. Both the source in copyFormat() and the target in
// pasteFormat() are tested with this, so the two stay in agreement.
bool isFontStyleVisual(const ZSymbol *symbol)
{
    const QString guid = visualGuid(symbol);
    return guid == ZKnownTemplates::TextVisual || guid == ZKnownTemplates::TextShape;
}

ZStyleShape *styleShapeOf(const ZSymbol *symbol)
{
    return symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr;
}

// The argument object held by an attribute property, or null.
ZArgument *argumentOf(const QObject *attributes, const char *name)
{
    return attributes
        ? qobject_cast<ZArgument *>(qvariant_cast<QObject *>(attributes->property(name)))
        : nullptr;
}

// The text of a text visual's attribute "text": the argument's value, or a plain property.
QString textOf(const ZSymbolVisual *visual)
{
    const QObject *attributes = visual ? visual->attribute() : nullptr;
    if (!attributes)
        return QString();
    if (const ZArgument *argument = argumentOf(attributes, "text"))
        return argument->value().toString();
    return attributes->property("text").toString();
}

// Passing false to onSerialize() writes the object into json; the paste methods pass true to read
// it back. A null object gives an empty JSON object.
QJsonObject serialised(ZNamable *object)
{
    QJsonObject json;
    if (object)
        object->onSerialize(json, false);
    return json;
}

// Answers false for null data, a missing format or bytes that do not decode, so callers can use it
// as the whole test before they touch object.
bool readObject(const QMimeData *data, const QString &format, QJsonObject &object)
{
    return data && data->hasFormat(format) && zss::binaryJsonToObject(data->data(format), object);
}

QList<ZSymbol *> symbolsOf(const QList<QObject *> &objects)
{
    QList<ZSymbol *> symbols;
    for (QObject *object : objects) {
        if (auto *symbol = qobject_cast<ZSymbol *>(object))
            symbols.append(symbol);
    }
    return symbols;
}

// The symbol among symbols stored under name (names holds their stored names, in the same
// order); the last one when several are, null when none is.
ZSymbol *symbolNamed(const QList<ZSymbol *> &symbols, const QStringList &names, const QString &name)
{
    ZSymbol *found = nullptr;
    if (name.isEmpty())
        return found;
    // The search runs to the end on purpose, since a later symbol of the same name replaces an
    // earlier hit. symbols and names must have the same length.
    for (int i = 0; i < symbols.size(); ++i) {
        if (names.at(i) == name)
            found = symbols.at(i);
    }
    return found;
}

} // namespace

// Both signal connections depend on what exists at this moment: a designer created later is not
// connected, and the cut flag then does not follow its selection. The XXXXXX at the end of the
// folder name is the pattern that gets replaced to make the folder unique.
ZClipboard::ZClipboard(QObject *parent)
    : QObject(parent),
      m_tempDir((g_engine ? g_engine->tempPath() : zekraTempFolder()) + QStringLiteral("XXXXXX"))
{
    if (QClipboard *board = systemClipboard())
        connect(board, &QClipboard::changed, this, &ZClipboard::onClipboardDataChanged);
    if (g_designer)
        connect(g_designer, &ZDesigner::selectionChanged, this, &ZClipboard::onSelectionChanged);
}

ZClipboard::~ZClipboard() = default;

const QMimeData *ZClipboard::clipboardData() const
{
    QClipboard *board = systemClipboard();
    return board ? board->mimeData(QClipboard::Clipboard) : nullptr;
}

// Action flags ----------------------------------------------------------------------------------

bool ZClipboard::canCut() const
{
    return g_designer && !g_designer->noSelection();
}

bool ZClipboard::canPaste() const
{
    const QMimeData *data = clipboardData();
    if (!data)
        return false;
    for (const QString &format :
         { kImageFormat, kPlainFormat, kHtmlFormat, kSymbolFormat, kStageFormat }) {
        if (data->hasFormat(format))
            return true;
    }
    // Urls count only when at least one of them has a picture suffix, because pasteUrls() creates
    // nothing from the others.
    if (data->hasUrls() && !getImageFiles(data->urls()).isEmpty())
        return true;
    // A copied format needs something to be applied to, so without selected symbols it does not
    // make pasting possible.
    return canCopyFormat() && canPasteFormat(PFT_ALL);
}

bool ZClipboard::canPasteSymbol() const
{
    const QMimeData *data = clipboardData();
    return data && data->hasFormat(kSymbolFormat);
}

bool ZClipboard::canCopyFormat() const
{
    return g_designer && !g_designer->symbolSelection().isEmpty();
}

bool ZClipboard::canPasteFrame() const
{
    return canPasteFormat(PFT_FRAME);
}

bool ZClipboard::canPasteEffect() const
{
    return canPasteFormat(PFT_EFFECT);
}

bool ZClipboard::canPasteShapeStyle() const
{
    return canPasteFormat(PFT_SHAPESTYLE);
}

bool ZClipboard::canPasteFont() const
{
    return canPasteFormat(PFT_FONTSTYLE);
}

bool ZClipboard::canCopyEffect() const
{
    return g_designer && g_designer->singleSelection() &&
        g_designer->selectionType() == QLatin1String("Symbol");
}

bool ZClipboard::canCopyFrame() const
{
    return canCopyEffect();
}

bool ZClipboard::canPasteFormat(ZClipboard::ZPasteFormatType kind) const
{
    const QMimeData *data = clipboardData();
    if (!data)
        return false;
    // The kinds are compared as whole values, not as bits: a single kind or PFT_ALL gets an
    // answer, while a mix such as PFT_EFFECT with PFT_FRAME ends in the default branch and gives
    // false.
    switch (int(kind)) {
    case PFT_EFFECT:
        return data->hasFormat(kEffectFormat);
    case PFT_FRAME:
        return data->hasFormat(kFrameFormat);
    case PFT_SHAPESTYLE:
        return data->hasFormat(kShapeStyleFormat);
    case PFT_FONTSTYLE:
        return data->hasFormat(kFontStyleFormat);
    case PFT_ALL:
        for (const QString &format :
             { kActionFormat, kEffectFormat, kFrameFormat, kShapeStyleFormat, kFontStyleFormat }) {
            if (data->hasFormat(format))
                return true;
        }
        return false;
    default:
        return false;
    }
}

// New content starts a new series of pastes, so both counters go back before the flags are
// computed. Without this the first paste of new content would be shifted as if it were a repeat,
// and pasteImage() would reuse the file of the previous picture.
void ZClipboard::onClipboardDataChanged(QClipboard::Mode)
{
    m_pasteCount = 0;
    m_pageOffsetCounts.clear();

    const QMimeData *data = clipboardData();
    const bool flags[] = { canPaste(), data && data->hasFormat(kSymbolFormat),
                           data && data->hasFormat(kEffectFormat),
                           data && data->hasFormat(kFrameFormat), canPasteFormat(PFT_ALL) };
    // The entries stand in the same order as in flags; the loop pairs them by index, so a new flag
    // has to be added to both arrays and to the loop bound.
    bool *caches[] = { &m_cachedCanPaste, &m_cachedCanPasteSymbol, &m_cachedCanPasteEffect,
                       &m_cachedCanPasteFrame, &m_cachedCanPasteFormat };
    bool changed = false;
    bool first = false;
    for (int i = 0; i < 5; ++i) {
        if (*caches[i] == flags[i])
            continue;
        *caches[i] = flags[i];
        // One signal covers all changes together. Its argument is the new value of the first flag
        // in the array that differs, which is canPaste() only when that one changed.
        if (!changed)
            first = flags[i];
        changed = true;
    }
    if (changed)
        emit canPasteChanged(first);
}

void ZClipboard::onSelectionChanged()
{
    const bool cut = canCut();
    // The selection changes far more often than the answer does, so listeners hear only of a real
    // switch between something and nothing selected.
    if (cut == m_cachedCanCut)
        return;
    m_cachedCanCut = cut;
    emit canCutChanged(cut);
}

// Copy and cut -----------------------------------------------------------------------------------

bool ZClipboard::copy()
{
    if (!g_designer)
        return false;
    // The sorted order is also the order in the stored array, and pasteSymbols() creates and adds
    // the copies in that same order.
    const QList<ZSymbol *> symbols =
        ZPage::getSortedSymbolsByZ(g_designer->symbolSelection(), true);
    // Stages are copied only when no symbol is selected. This branch leaves m_copySourcePage
    // alone, as pasteStage() does not use it.
    if (symbols.isEmpty()) {
        const QList<ZStage *> stages = g_designer->stageSelection();
        if (stages.isEmpty())
            return false;
        QJsonArray array;
        for (ZStage *stage : stages)
            array.append(serialised(stage));
        auto *data = new QMimeData;
        data->setData(kStageFormat, zss::arrayToBinaryJson(array));
        replaceClipboard(data, true);
        return true;
    }

    // Remembered for pasteSymbols(), which shifts the very first paste when it goes back to this
    // page, where the copy would otherwise cover its original exactly.
    m_copySourcePage = g_designer->designPage();
    QJsonArray array;
    QList<QUrl> urls;
    QString html;
    for (ZSymbol *symbol : symbols) {
        // Each symbol is wrapped in an object under the key "symbol". pasteSymbols() looks for
        // that key and passes over entries without it.
        array.append(QJsonObject { { QStringLiteral("symbol"), serialised(symbol) } });
        const QString guid = visualGuid(symbol);
        // Picture urls and text are put beside the symbol format so that other programs can paste
        // something too. paste() tries the symbol format first, so within this program they matter
        // only when that step fails.
        if (guid == ZKnownTemplates::ImageVisual) {
            const QObject *attributes = symbol->visual()->attribute();
            if (attributes)
                urls.append(attributes->property("file").toUrl());
        } else if (guid == ZKnownTemplates::TextVisual) {
            html += textOf(symbol->visual());
        }
    }
    auto *data = new QMimeData;
    data->setData(kSymbolFormat, zss::arrayToBinaryJson(array));
    if (!urls.isEmpty())
        data->setUrls(urls);
    if (!html.isEmpty()) {
        // The text attributes hold HTML, so the plain version is made by parsing the joined HTML
        // and dropping its markup; programs that read only plain text then get no tags.
        data->setHtml(html);
        data->setText(QTextDocumentFragment::fromHtml(html).toPlainText());
    }
    replaceClipboard(data, true);
    return true;
}

bool ZClipboard::cut()
{
    // The selection is removed only after copying succeeded and the clipboard really reports stage
    // or symbol data. If the clipboard did not take the content, the document keeps it.
    if (!copy())
        return false;
    const QMimeData *data = clipboardData();
    if (data && (data->hasFormat(kStageFormat) || data->hasFormat(kSymbolFormat)))
        history().removeSelection();
    return true;
}

void ZClipboard::setText(const QString &str)
{
    if (QClipboard *board = systemClipboard())
        board->setText(str, QClipboard::Clipboard);
}

// The paste chain -------------------------------------------------------------------------------

bool ZClipboard::paste(bool posOffset)
{
    const QMimeData *data = clipboardData();
    qDebug() << "paste" << (data ? data->formats() : QStringList());
    bool pasted = false;
    if (data) {
        // Each step runs only when its content is there; the first that pastes ends it.
        if (data->hasFormat(kSymbolFormat))
            pasted = pasteSymbols(data, posOffset);
        if (!pasted && data->hasFormat(kStageFormat))
            pasted = pasteStage(data);
        if (!pasted && data->hasFormat(kPlainFormat))
            pasted = pasteText(data);
        if (!pasted && data->hasUrls())
            pasted = pasteUrls(data);
        // pasteFormat() gives false when nothing is selected, so the chain can still go on to a
        // picture.
        if (!pasted && canPasteFormat(PFT_ALL) && g_designer)
            pasted = pasteFormat(g_designer->symbolSelection());
        if (!pasted && data->hasFormat(kImageFormat))
            pasted = pasteImage(data);
    }
    // Counted after the steps and also when nothing was pasted. The first paste after a clipboard
    // change therefore sees 0, which means no shift and, in pasteImage(), a new file.
    ++m_pasteCount;
    return pasted;
}

bool ZClipboard::pasteSymbols(const QMimeData *data, bool posOffset)
{
    QJsonArray array;
    ZPage *page = g_designer ? g_designer->designPage() : nullptr;
    // The data is decoded before the macro begins, so unreadable content leaves no empty step in
    // the history, and paste() can try the next format.
    if (!page || !zss::binaryJsonToArray(data->data(kSymbolFormat), array))
        return false;

    double offset = 0;
    if (posOffset) {
        // The map holds, for each page, the multiple to use next. On the page copied from, the
        // first paste is shifted by 30 and stores 2, so the next are shifted by 60 and 90. On
        // another page the first paste keeps its place and stores 1, so the next are shifted by 30
        // and 60.
        auto count = m_pageOffsetCounts.find(page);
        if (count != m_pageOffsetCounts.end()) {
            offset = kPasteStep * count.value();
            ++count.value();
        } else if (m_copySourcePage && m_copySourcePage == page) {
            offset = kPasteStep;
            m_pageOffsetCounts.insert(page, 2);
        } else {
            m_pageOffsetCounts.insert(page, 1);
        }
    }

    ZHistory &h = history();
    // Everything up to endMacro() forms one step. There must be no return in between, or the macro
    // would stay open.
    h.beginMacro(QStringLiteral("append symbols"));
    QList<ZSymbol *> symbols;
    // The names the symbols were stored under, which the lines among them refer to; loading
    // may number a name to keep it unique.
    QStringList storedNames;
    for (const QJsonValue &value : qAsConst(array)) {
        const QJsonValue entry = value.toObject().value(QStringLiteral("symbol"));
        if (!entry.isObject())
            continue;
        QJsonObject json = entry.toObject();
        ZSymbol *symbol = ZSymbol::createSymbol();
        // Keeps the QML engine from garbage-collecting an object that C++ code manages. The same
        // call follows the creation of other symbols and stages below.
        QQmlEngine::setObjectOwnership(symbol, QQmlEngine::CppOwnership);
        symbol->onSerialize(json, true);
        symbols.append(symbol);
        // Appended together with the symbol, so that index i means the same symbol in both lists;
        // symbolNamed() relies on this.
        storedNames.append(json.value(QStringLiteral("name")).toString());
    }

    // Lines are joined again to the copies of the symbols they were joined to; a line whose
    // symbol was not copied with it comes loose.
    for (ZSymbol *symbol : qAsConst(symbols)) {
        // This needs a loop of its own: a line may be stored before the symbol it is joined to, so
        // all copies have to exist before any name is looked up.
        auto *shape = qobject_cast<ZShape *>(symbol->visual());
        if (!shape)
            continue;
        const QString beginName = shape->beginAnchorName();
        const int beginIndex = shape->beginAnchorIndex();
        const QString endName = shape->endAnchorName();
        const int endIndex = shape->endAnchorIndex();
        ZSymbol *begin = symbolNamed(symbols, storedNames, beginName);
        ZSymbol *end = symbolNamed(symbols, storedNames, endName);
        // An end comes loose, written as null with index -1, both when its symbol is not among the
        // copies and when that symbol refuses the anchor index. The lookup covers only the pasted
        // symbols, so a copied line never attaches to the original.
        if (!begin || !shape->setBeginAnchor(begin, beginIndex))
            shape->setBeginAnchor(nullptr, -1);
        if (!end || !shape->setEndAnchor(end, endIndex))
            shape->setEndAnchor(nullptr, -1);
    }

    h.addSymbols(page, symbols);

    if (posOffset) {
        for (ZSymbol *symbol : qAsConst(symbols)) {
            symbol->setPosition(symbol->position() + QPointF(offset, offset));
            symbol->bbxOnSelfUpdated();
        }
        // Only a lone symbol is brought into view; several keep the places they have relative to
        // each other.
        if (symbols.size() == 1) {
            ZSymbol *symbol = symbols.first();
            ZExplorer *view = explorer();
            if (view && !view->viewportContainsSymbol(symbol)) {
                const QPointF centre = symbol->mapToItem(page, symbol->bbxOnSelf().center());
                // Both points are in page coordinates, so their difference is the shift. With the
                // middle of the view at (400, 300) and the symbol centred at (1000, 800), the
                // position changes by (-600, -500).
                const QPointF target =
                    view->mapToItem(page, QPointF(view->width() * 0.5, view->height() * 0.5));
                symbol->setPosition(symbol->position() + (target - centre));
                symbol->bbxOnSelfUpdated();
            }
        }
    }
    h.endMacro();
    g_designer->select(symbols, true);
    return true;
}

bool ZClipboard::pasteStage(const QMimeData *data)
{
    QJsonArray array;
    if (!g_designer || !zss::binaryJsonToArray(data->data(kStageFormat), array))
        return false;
    int index = document().stageCount();
    // Has to be read before unselectAll() below, which would leave no stage to insert after.
    const QList<ZStage *> selected = g_designer->stageSelection();
    if (!selected.isEmpty() && selected.last())
        index = selected.last()->stageIndex();

    ZHistory &h = history();
    g_designer->unselectAll();
    h.beginMacro(QStringLiteral("paste stages"));
    QList<ZStage *> stages;
    for (const QJsonValue &value : qAsConst(array)) {
        if (!value.isObject())
            continue;
        QJsonObject json = value.toObject();
        auto *stage = new ZStage;
        QQmlEngine::setObjectOwnership(stage, QQmlEngine::CppOwnership);
        stage->onSerialize(json, true);
        // Each stage goes in right behind the previous one, which keeps the copied order: with a
        // stage of index 2 selected last, the copies are inserted at 3, 4 and so on.
        h.addStage(stage, index + 1);
        ++index;
        stages.append(stage);
    }
    h.endMacro();
    g_designer->select(stages, false);
    return true;
}

bool ZClipboard::pasteText(const QMimeData *data)
{
    ZPage *page = g_designer ? g_designer->designPage() : nullptr;
    if (!page)
        return false;
    auto *visual = qobject_cast<ZSymbolVisual *>(ZTemplateSource::current().createVisualByGuid(
        ZKnownTemplates::TextVisual, QRectF(0, 0, 400, 300)));
    if (!visual)
        return false;
    const QString text = data->text();
    // The text goes in only when the template's "text" attribute holds an argument object;
    // otherwise the visual keeps the text it was created with.
    if (ZArgument *argument = argumentOf(visual->attribute(), "text"))
        argument->setValue(text);

    ZSymbol *symbol = ZSymbol::createSymbol();
    QQmlEngine::setObjectOwnership(symbol, QQmlEngine::CppOwnership);
    symbol->setVisual(visual, true);
    // The counter is still 0 at the first paste of a content, so repeated pastes land at (0, 0),
    // (30, 30), (60, 60) and do not hide each other.
    symbol->setPosition(QPointF(kPasteStep * m_pasteCount, kPasteStep * m_pasteCount));
    history().addSymbol(page, symbol);
    g_designer->select(symbol, true);
    return true;
}

bool ZClipboard::pasteUrls(const QMimeData *data)
{
    qDebug() << "pasteUrls";
    if (!g_designer || !g_designer->designPage())
        return false;
    g_designer->unselectAll();
    return createByUrls(QPointF(kPasteStep * m_pasteCount, kPasteStep * m_pasteCount),
                        data->urls());
}

bool ZClipboard::pasteImage(const QMimeData *data)
{
    if (!g_designer || !g_designer->designPage())
        return false;
    g_designer->unselectAll();
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return false;
    // Zero means the first paste since the clipboard changed. Later pastes skip this block and use
    // the remembered file, or give up below if writing it failed.
    if (m_pasteCount == 0) {
        // One file per clipboard picture: later pastes of the same content share it.
        m_lastPastedImageFile.clear();
        if (m_tempDir.isValid()) {
            QTemporaryFile file(m_tempDir.path() + QStringLiteral("/XXXXXXXXXXXXXXXXXX.png"));
            // The visual refers to the picture by url, so the file has to outlive this local
            // object. That is why a failed save must remove the file by hand.
            file.setAutoRemove(false);
            if (file.open()) {
                m_lastPastedImageFile = file.fileName();
                if (!image.save(&file, "PNG")) {
                    file.remove();
                    m_lastPastedImageFile.clear();
                }
            }
        }
    }
    if (m_lastPastedImageFile.isEmpty())
        return false;
    // Unlike pictures that come from urls, this one is created with canScale false and at the page
    // origin on every paste.
    return appendImage(QUrl::fromLocalFile(m_lastPastedImageFile), QPointF(0, 0), false, false);
}

// The format painter ------------------------------------------------------------------------------

bool ZClipboard::copyFormat(ZClipboard::ZPasteFormatType kinds)
{
    if (!g_designer)
        return false;
    // Only the first selected symbol serves as the source; the format of any others is ignored.
    const QList<ZSymbol *> selection = g_designer->symbolSelection();
    ZSymbol *source = selection.isEmpty() ? nullptr : selection.first();
    if (!source)
        return false;

    // Held by a unique pointer so that it is freed when no format was collected. release() passes
    // it to the clipboard only when there is something to store.
    auto data = std::make_unique<QMimeData>();
    if (kinds & PFT_EFFECT)
        data->setData(kEffectFormat, zss::objectToBinaryJson(serialised(source->effect())));
    if (kinds & PFT_FRAME)
        data->setData(kFrameFormat, zss::objectToBinaryJson(serialised(source->frame())));
    // Kinds that the source cannot supply are left out without an error: a symbol whose visual is
    // no style shape simply adds no shape style.
    if (kinds & PFT_SHAPESTYLE) {
        if (ZStyleShape *shape = styleShapeOf(source)) {
            ZShapeStyleData style;
            style.collectFromShape(shape);
            data->setData(kShapeStyleFormat, zss::objectToBinaryJson(style.detachedEntry()));
        }
    }
    if ((kinds & PFT_FONTSTYLE) && isFontStyleVisual(source))
        data->setData(kFontStyleFormat, zss::objectToBinaryJson(serialised(source->visual())));

    // With nothing collected the clipboard keeps its former content. The answer is true all the
    // same, so it tells that there was a source symbol, not that anything was copied.
    const QStringList formats = data->formats();
    if (!formats.isEmpty())
        replaceClipboard(data.release(), true);
    return true;
}

bool ZClipboard::pasteFormat(const QList<ZSymbol *> &symbols)
{
    return pasteFormats(symbols, PFT_ALL, QStringLiteral("use symbols format"));
}

bool ZClipboard::pasteEffect(const QList<QObject *> &symbols)
{
    return pasteFormats(symbolsOf(symbols), PFT_EFFECT,
                        QStringLiteral("NEEDLOCKUPDATEVIEW use symbols format"));
}

bool ZClipboard::pasteFrame(const QList<QObject *> &symbols)
{
    return pasteFormats(symbolsOf(symbols), PFT_FRAME, QStringLiteral("use symbols format"));
}

// Applies the formats to all the symbols inside one macro. The answer is true as soon as one
// symbol was not null, even if no stored format suited it, and false for an empty list.
bool ZClipboard::pasteFormats(const QList<ZSymbol *> &symbols, ZClipboard::ZPasteFormatType kinds,
                              const QString &macro)
{
    ZHistory &h = history();
    h.beginMacro(macro);
    bool handled = false;
    for (ZSymbol *symbol : symbols) {
        if (pasteFormat(symbol, kinds))
            handled = true;
    }
    h.endMacro();
    return handled;
}

// Applies each requested format that the clipboard holds and the symbol can take. The parts are
// independent, so a frame that cannot be read does not stop the effect or the style from being
// applied.
bool ZClipboard::pasteFormat(ZSymbol *symbol, ZClipboard::ZPasteFormatType kinds)
{
    if (!symbol)
        return false;
    const QMimeData *data = clipboardData();
    ZHistory &h = history();
    QJsonObject json;

    if ((kinds & PFT_FRAME) && readObject(data, kFrameFormat, json)) {
        ZGrabObject *object = ZGrabObject::loadFromJson(json);
        // The loaded object is handed to the history when it has the right type; any other is
        // deleted here, where a null one does no harm.
        if (auto *frame = qobject_cast<ZSymbolFrame *>(object))
            h.attributes().modifySymbolFrame(symbol, frame);
        else
            delete object;
    }

    if ((kinds & PFT_EFFECT) && readObject(data, kEffectFormat, json)) {
        auto *group = new ZSymbolEffectGroup(symbol);
        // The group is built for the target symbol first and filled afterwards, so it must be
        // deleted again when its JSON cannot be read.
        if (group->onSerialize(json, true))
            h.attributes().modifySymbolEffect(symbol, group);
        else
            delete group;
    }

    ZStyleShape *shape = styleShapeOf(symbol);
    if ((kinds & PFT_SHAPESTYLE) && shape && readObject(data, kShapeStyleFormat, json)) {
        // The command applies its own copy of the style.
        ZShapeStyleData style;
        style.readDetachedEntry(json);
        h.addCommand(new ZModifyShapeStyleCommand(shape, &style));
    }

    // The whole visual is replaced by the one from the clipboard, which first receives the present
    // text. The symbol thus also takes over the kind of visual the source had, for example a text
    // shape in place of a plain text.
    if ((kinds & PFT_FONTSTYLE) && isFontStyleVisual(symbol) &&
        readObject(data, kFontStyleFormat, json)) {
        ZGrabObject *object = ZGrabObject::loadFromJson(json);
        auto *visual = qobject_cast<ZSymbolVisual *>(object);
        ZArgument *current = argumentOf(symbol->visual()->attribute(), "text");
        ZArgument *taken = visual ? argumentOf(visual->attribute(), "text") : nullptr;
        if (visual && current && taken) {
            // The text stays, only its look changes, and it stays centred where it was.
            const QPointF oldCentre = symbol->bbx().center();
            taken->setValue(current->value());
            h.modifySymbolVisual(symbol, visual);
            // Measured only after the new visual is in place, since another font changes the box.
            // If the centre moved from (200, 150) to (180, 150), the position gets (20, 0) added
            // and the text is centred where it was.
            const QPointF newCentre = symbol->bbx().center();
            h.modifySymbolAttribute(symbol, QStringLiteral("position"),
                                    symbol->position() + (oldCentre - newCentre));
        } else {
            delete object;
        }
    }
    return true;
}

// Pictures
// ------------------------------------------------------------------------------------------

bool ZClipboard::copyRaster()
{
    // A selected symbol goes before the stage, and only the first one is rendered. The answer is
    // always true, because the rendering may still fail after this method has returned.
    const QList<ZSymbol *> symbols =
        g_designer ? g_designer->symbolSelection() : QList<ZSymbol *>();
    if (symbols.isEmpty())
        copyStageToImage(g_designer ? g_designer->currentStage() : nullptr);
    else
        copySymbolToImage(symbols.first());
    return true;
}

QString ZClipboard::newRasterFile() const
{
    if (!m_tempDir.isValid())
        return QString();
    // Two copies in the same millisecond each get a file of their own.
    return claimTimeNamedFile(m_tempDir.path(), QStringLiteral("png"));
}

namespace {
double longerSide(const QRectF &box)
{
    return box.width() > box.height() ? box.width() : box.height();
}
} // namespace

void ZClipboard::copyStageToImage(ZStage *stage)
{
    // A stage is measured by bbxOnSelf(), a symbol by bbx(); only the longer side of the box goes
    // on to the grab, so a box of 300 by 200 asks for 300.
    if (stage)
        copyItemToImage(stage, stage->bbxOnSelf());
}

void ZClipboard::copySymbolToImage(ZSymbol *symbol)
{
    if (symbol)
        copyItemToImage(symbol, symbol->bbx());
}

void ZClipboard::copyItemToImage(ZGrabObject *item, const QRectF &box)
{
    const QString file = newRasterFile();
    if (file.isEmpty())
        return;
    // The callback can run after this object is gone, so it holds a guarded pointer and a copy of
    // the file name instead of using this directly.
    QPointer<ZClipboard> self(this);
    const bool started = item->grabImage(
        QUrl::fromLocalFile(file), longerSide(box),
        [self, file](void *object, QVariant &) {
            if (self)
                self->completeRasterCopy(file, object != nullptr);
        },
        QVariant(), true);
    // When the grab does not start, the file name claimed for it is given back, so no unused file
    // stays in the folder.
    if (!started)
        QFile::remove(file);
}

void ZClipboard::completeRasterCopy(const QString &file, bool rendered)
{
    const QImage image = rendered ? QImage(file) : QImage();
    if (image.isNull()) {
        // Nothing usable was written: the clipboard keeps what it had.
        QFile::remove(file);
        return;
    }
    QImage::Format format = image.format();
    // QPainter cannot paint into images with a colour table or fewer than 8 bits per pixel. For
    // these the target becomes ARGB32; other pictures keep their format.
    if (image.colorCount() > 0 || image.depth() < 8)
        format = QImage::Format_ARGB32;
    QImage opaque(image.size(), format);
    // A new QImage starts with a default resolution, so the values are copied to keep the physical
    // size of the picture.
    opaque.setDotsPerMeterX(image.dotsPerMeterX());
    opaque.setDotsPerMeterY(image.dotsPerMeterY());
    // White lies under the drawing, so transparent areas come out white. The fill is also needed
    // because a new QImage has undefined pixels.
    opaque.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved and handed on.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    // A failed write only gives a warning, as the clipboard receives the picture from memory and
    // not from the file.
    if (!opaque.save(file, "PNG"))
        qWarning() << "picture copy: cannot write" << file;
    auto *data = new QMimeData;
    data->setImageData(opaque);
    replaceClipboard(data, false);
}

// Dropped urls
// --------------------------------------------------------------------------------------

QList<QUrl> ZClipboard::getImageFiles(const QList<QUrl> &urls) const
{
    // Accepts a url by its suffix alone, local or not, and keeps the order of the list. The set
    // follows what the installed Qt image plugins can read, so it can differ between systems.
    QSet<QString> formats;
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const QByteArray &format : readable)
        formats.insert(QString::fromLatin1(format).toLower());
    // Drawings are not pictures here: the SVG reader Qt may offer does not make them images.
    formats.remove(QStringLiteral("svg"));
    formats.remove(QStringLiteral("svgz"));
    QList<QUrl> images;
    for (const QUrl &url : urls) {
        if (formats.contains(urlSuffix(url)))
            images.append(url);
    }
    return images;
}

QUrl ZClipboard::getZisFile(const QList<QUrl> &urls) const
{
    for (const QUrl &url : urls) {
        if (urlSuffix(url) == QLatin1String("zis"))
            return url;
    }
    return QUrl();
}

QUrl ZClipboard::getImageFile(const QList<QUrl> &urls) const
{
    const QList<QUrl> images = getImageFiles(urls);
    return images.isEmpty() ? QUrl() : images.first();
}

QUrl ZClipboard::getVectorFile(const QList<QUrl> &urls) const
{
    static const QStringList vectorSuffixes = { QStringLiteral("shp"), QStringLiteral("geojson"),
                                                QStringLiteral("gpkg") };
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && vectorSuffixes.contains(urlSuffix(url)))
            return url;
    }
    return QUrl();
}

QUrl ZClipboard::getNetworkImage(const QList<QUrl> &urls) const
{
    const QList<QUrl> images = getImageFiles(urls);
    for (const QUrl &url : images) {
        if (url.isValid() && !url.isLocalFile())
            return url;
    }
    return QUrl();
}

QList<QUrl> ZClipboard::systemTempFilesFilter(const QList<QUrl> &urls) const
{
    // File names are appended to this path directly, so it has to end with a separator. The
    // constructor builds its folder pattern in the same way.
    const QString tempPath = g_engine ? g_engine->tempPath() : zekraTempFolder();
    qDebug() << "symTemp" << tempPath;
    QList<QUrl> copies;
    if (tempPath.isEmpty())
        return copies;
    const QList<QUrl> images = getImageFiles(urls);
    for (const QUrl &url : images) {
        if (!url.isValid() || !url.isLocalFile())
            continue;
        const QString source = url.toLocalFile();
        // A file with the same content is reused whatever its name is, so dropping one picture
        // repeatedly does not fill the folder.
        const QString same = findSameFile(source, tempPath);
        if (!same.isEmpty()) {
            copies.append(QUrl::fromLocalFile(same));
            continue;
        }
        // Only the file name is taken, so the copy stays in the temp folder.
        const QString target = tempPath + QFileInfo(source).fileName();
        // Here the name is taken by a file with other content. It is not overwritten, and the url
        // is missing from the result. The link test is needed because exists() says false for a
        // link whose target is gone.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (QFile::copy(source, target))
            copies.append(QUrl::fromLocalFile(target));
        else
            qWarning() << "copy file failure" << source << target;
    }
    return copies;
}

void ZClipboard::dropUrls(const QPointF &pos, const QList<QUrl> &urls, bool createSymbol)
{
    if (urls.isEmpty() || !g_designer)
        return;
    g_designer->unselectAll();
    // With createSymbol the pictures become symbols on the current page; without it each picture
    // gets a new stage of its own and becomes that page's background.
    if (createSymbol) {
        createByUrls(pos, urls);
        return;
    }
    const QList<QUrl> images = getImageFiles(urls);
    // Nothing to add: no step either.
    if (images.isEmpty())
        return;
    ZHistory &h = history();
    h.beginMacro(QStringLiteral("Append Images"));
    for (const QUrl &url : images) {
        // The count is read again for each picture, so the stages are appended in the order of the
        // urls: with 4 stages, three pictures go in at 4, 5 and 6.
        ZStage *stage = h.newStageByTemplate(document().stageCount(), QString());
        ZBackground *background = h.modifyPageBackground(stage, kPagePictureGuid);
        if (background)
            h.modifyItemAttribute(background, QStringLiteral("pagePictureSource"), url);
    }
    h.endMacro();
}

bool ZClipboard::createByUrls(const QPointF &pos, const QList<QUrl> &urls)
{
    const QList<QUrl> images = getImageFiles(urls);
    if (images.isEmpty())
        return false;
    ZHistory &h = history();
    h.beginMacro(QStringLiteral("Append Images or SVG"));
    // Tells appendImage() whether the picture is one of a group; the value reaches the template as
    // "pos".
    const bool several = images.size() > 1;
    QPointF p = pos;
    for (const QUrl &url : images) {
        // The result is not looked at: a picture that fails is passed over, the next one still
        // moves on by a step, and the method answers true. From (100, 100) the places are (100,
        // 100), (130, 130), (160, 160).
        appendImage(url, p, true, several);
        p += QPointF(kPasteStep, kPasteStep);
    }
    h.endMacro();
    return true;
}

bool ZClipboard::appendImage(const QUrl &url, const QPointF &pos, bool canScale, bool posFlag)
{
    ZPage *page = g_designer ? g_designer->designPage() : nullptr;
    if (!page)
        return false;
    // If the history accepts the file as a geo image, the work is done: no symbol is made, and pos
    // and the flags are not used.
    if (history().addGeoImageFile(url))
        return true;
    const QVariantMap args { { QStringLiteral("url"), url },
                             { QStringLiteral("openDocument"), false },
                             { QStringLiteral("canScale"), canScale },
                             { QStringLiteral("pos"), posFlag } };
    qDebug() << "appendImage" << url << pos << canScale << posFlag;
    auto *visual = qobject_cast<ZSymbolVisual *>(
        ZTemplateSource::current().createVisualByGuid(ZKnownTemplates::ImageVisual, args));
    if (!visual)
        return false;
    ZSymbol *symbol = ZSymbol::createSymbol();
    QQmlEngine::setObjectOwnership(symbol, QQmlEngine::CppOwnership);
    symbol->setVisual(visual, true);
    symbol->setPosition(pos);
    history().addSymbol(page, symbol);
    g_designer->select(symbol, false);
    return true;
}

// Same files
// ----------------------------------------------------------------------------------------

namespace {
QByteArray md5Of(const QString &path, bool &ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    if (!ok)
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Reads the file to its end in pieces, and fails on a read error as well. The returned digest
    // means something only while ok is true.
    ok = hash.addData(&file);
    return hash.result().toHex();
}
} // namespace

// Compares the sizes first, so files of different length are told apart without being read. Two
// empty files count as the same.
bool isSameFile(const QString &first, const QString &second)
{
    const QFileInfo a(first);
    const QFileInfo b(second);
    if (!a.exists() || !b.exists() || a.size() != b.size())
        return false;
    bool okA = false;
    bool okB = false;
    const QByteArray digestA = md5Of(first, okA);
    const QByteArray digestB = md5Of(second, okB);
    // Both flags are needed: two files that cannot be opened both give an empty digest, which
    // would otherwise compare as equal.
    return okA && okB && digestA == digestB;
}

QString findSameFile(const QString &path, const QString &folder)
{
    const QString dir = QDir::cleanPath(folder);
    // A file that lies directly in the folder is its own match and comes back unchanged, without
    // hashing. cleanPath() drops a trailing separator, so "/tmp/z/" and "/tmp/z" agree; the
    // comparison is of text, so a relative folder does not match here.
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) == dir)
        return path;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    // Subfolders are not searched, hidden files are. The list is unsorted, so among several equal
    // files it is not fixed which one is returned.
    for (const QFileInfo &entry : entries) {
        if (isSameFile(path, entry.absoluteFilePath()))
            return entry.absoluteFilePath();
    }
    return QString();
}
