/*
 * Keeps a shape's outline in step with the text, font and letter spacing held in its attribute
 * object. A changed attribute goes through an announce method, which calls the owning shape
 * directly and then emits the signal; the shape hands the value to its ZShapeText, with stored
 * HTML first reduced to plain text. Holding the updates also holds the outline's layout, and the
 * release frees that layout before the base class's updates. The count of held new shapes and the
 * text field's component are static, so the shapes share them.
 */
#include "visuals/ZTextShape.h"

#include "document/arguments/ZString.h"
#include "runtime/ZEngine.h"
#include "runtime/ZFinite.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QHash>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QVariantMap>

#include <cmath>

namespace {

const QString kFamily = QStringLiteral("Noto Sans CJK SC");
constexpr int kPixelSize = 64;
// The text field's QML, made at the first edit.
const QUrl kTextItemUrl(QStringLiteral("qrc:/qml/TextShapeInput.qml"));

// Blanks as a script's \s sees them.
#define ZEKRA_BLANKS                                                                               \
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"  \
    "\\x{3000}\\x{FEFF}"

// The elements a stored rich text may start with.
const QSet<QString> &htmlTags()
{
    // Names are in lower case because isRichText lowers a tag's name before looking it up. Text
    // that starts with an element not listed here stays plain.
    static const QSet<QString> tags {
        "html", "qt",  "head",  "meta",  "style", "title", "body", "p",      "div",
        "span", "br",  "b",     "i",     "u",     "s",     "a",    "em",     "strong",
        "font", "big", "small", "sub",   "sup",   "code",  "tt",   "pre",    "h1",
        "h2",   "h3",  "h4",    "h5",    "h6",    "ul",    "ol",   "li",     "table",
        "tr",   "td",  "th",    "thead", "tbody", "img",   "hr",   "center", "blockquote"
    };
    return tags;
}

// A number for a creation argument: an integer or floating point value that is finite.
bool finiteNumber(const QVariant &value, double &out)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out = value.toDouble();
        return std::isfinite(out);
    default:
        return false;
    }
}

// The value as a rectangle, when it is one (a rectangle, or a map with finite "x", "y",
// "width" and "height").
bool asRect(const QVariant &value, QRectF &rect)
{
    if (value.userType() == QMetaType::QRectF || value.userType() == QMetaType::QRect) {
        rect = value.toRectF();
        return zIsFinite(rect);
    }
    if (value.userType() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = value.toMap();
    double x = 0, y = 0, width = 0, height = 0;
    if (!finiteNumber(map.value(QStringLiteral("x")), x) ||
        !finiteNumber(map.value(QStringLiteral("y")), y) ||
        !finiteNumber(map.value(QStringLiteral("width")), width) ||
        !finiteNumber(map.value(QStringLiteral("height")), height))
        return false;
    rect = QRectF(x, y, width, height);
    return true;
}

// The rectangle of the creation arguments: the arguments themselves when they are one, else
// their "rect"; normalised (a drag up or to the left gives a negative size).
bool rectOfArgs(const QVariant &args, QRectF &rect)
{
    QRectF r;
    // A map that has its own finite x, y, width and height is taken as the rectangle even if it
    // also has a "rect". On failure the caller's rect is left untouched.
    if (!asRect(args, r)) {
        if (args.userType() != QMetaType::QVariantMap ||
            !asRect(args.toMap().value(QStringLiteral("rect")), r))
            return false;
    }
    // For example, x 100 with width -30 becomes x 70 with width 30, so the corner is the top left
    // whichever way the drag went.
    rect = QRectF(std::min(r.x(), r.x() + r.width()), std::min(r.y(), r.y() + r.height()),
                  std::abs(r.width()), std::abs(r.height()));
    return true;
}

// A character reference's text; the reference itself when it names no character.
QString decodeReference(const QString &all, const QString &name)
{
    static const QHash<QString, QString> named {
        { "lt", "<" },    { "gt", ">" },   { "amp", "&" },
        { "quot", "\"" }, { "apos", "'" }, { "nbsp", QString(QChar(0xa0)) }
    };
    // Names are matched without regard to case, so "&LT;" gives "<" as well. The pattern in
    // htmlToPlain lets through only the six names in the table, so the lookup finds an entry.
    if (!name.startsWith(QLatin1Char('#')))
        return named.value(name.toLower());
    const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == 'X');
    const QString digits = name.mid(hex ? 2 : 1);
    // Leading zeros do not change the value; more digits than a code point has are too large.
    int start = 0;
    // The last digit is always kept, so "0" remains to be parsed and is then refused as code 0.
    // For "&#x000041;" four zeros are skipped and "41", read as hexadecimal, gives "A".
    while (start < digits.size() - 1 && digits.at(start) == QLatin1Char('0'))
        ++start;
    if (digits.size() - start > 8)
        return all;
    bool ok = false;
    const qulonglong code = digits.mid(start).toULongLong(&ok, hex ? 16 : 10);
    if (!ok || code == 0 || code > 0x10ffff)
        return all;
    // QChar holds 16 bits, so a higher code point needs a surrogate pair: 0x1F600 becomes 0xD83D
    // followed by 0xDE00.
    if (code < 0x10000)
        return QString(QChar(ushort(code)));
    return QString(QChar(QChar::highSurrogate(uint(code)))) +
        QChar(QChar::lowSurrogate(uint(code)));
}

// Rich text (HTML, as a rich-text item writes it) as the plain text it shows.
QString htmlToPlain(const QString &html)
{
    static const QRegularExpression doctype(QStringLiteral("<!DOCTYPE[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression head(QStringLiteral("<head[\\s\\S]*?</head>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lineEnds(QStringLiteral("[\\r\\n]"));
    static const QRegularExpression lineBreak(QStringLiteral("<br[" ZEKRA_BLANKS "]*/?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression paragraphEnd(QStringLiteral("</p>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression reference(
        QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|lt|gt|amp|quot|apos|nbsp);"),
        QRegularExpression::CaseInsensitiveOption);
    // The order of the replacements matters. The head goes as a whole, since removing its tags
    // alone would leave the style sheet's text behind. Line ends of the source go before breaks
    // and paragraph ends become line feeds, or those would be lost too. The remaining tags go
    // before references are decoded, so "&lt;b&gt;" ends as the visible text "<b>" instead of
    // being stripped as a tag.
    QString text = html;
    text.replace(doctype, QString());
    text.replace(head, QString());
    text.replace(lineEnds, QString());
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(paragraphEnd, QStringLiteral("\n"));
    text.replace(tag, QString());
    // References are decoded in a single pass over the text, and the result is not scanned again:
    // "&amp;lt;" becomes "&lt;", not "<".
    QString decoded;
    int last = 0;
    QRegularExpressionMatchIterator matches = reference.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        decoded += text.midRef(last, match.capturedStart() - last);
        decoded += decodeReference(match.captured(0), match.captured(1));
        last = match.capturedEnd();
    }
    decoded += text.midRef(last);
    // The last paragraph's end also gave a line feed. Just one is dropped: "<p>a</p><p>b</p>"
    // gives "a" and "b" on two lines, while an empty last paragraph keeps its own line.
    if (decoded.endsWith(QLatin1Char('\n')))
        decoded.chop(1);
    return decoded;
}

} // namespace

// ---- the attribute object ---------------------------------------------------------------------

ZTextShapeAttributes::ZTextShapeAttributes(QObject *parent) : ZAttribute(parent)
{
    m_font.setBold(true);
    m_font.setFamily(kFamily);
    m_font.setPixelSize(kPixelSize);
    auto *text = new ZString(this);
    QQmlEngine::setObjectOwnership(text, QQmlEngine::CppOwnership);
    text->setValue(QStringLiteral("文字"));
    setText(text);
}

ZTextShapeAttributes::~ZTextShapeAttributes() = default;

void ZTextShapeAttributes::setText(ZString *text)
{
    if (text == m_text)
        return;
    // The former argument is disconnected but not deleted, so its later changes no longer reach
    // the shape. The first call has no connection yet, which disconnect tolerates.
    disconnect(m_textConnection);
    m_text = text;
    if (text)
        m_textConnection =
            connect(text, &ZArgument::valueChanged, this, &ZTextShapeAttributes::announceText);
    announceText();
}

void ZTextShapeAttributes::announceText()
{
    // The owner is null while the attributes' constructor sets the default text and until the
    // shape's constructor has finished its setup; then only the signal goes out.
    if (ZTextShape *owner = m_owner.data())
        owner->onTextChanged();
    emit textChanged();
}

void ZTextShapeAttributes::announceFont()
{
    if (ZTextShape *owner = m_owner.data())
        owner->onFontChanged();
    emit fontChanged();
}

void ZTextShapeAttributes::announceLetterSpace()
{
    if (ZTextShape *owner = m_owner.data())
        owner->onLetterSpaceChanged();
    emit letterSpaceChanged();
}

QString ZTextShapeAttributes::storedText() const
{
    // m_text is a QPointer, so an argument deleted elsewhere reads as an empty text rather than
    // through a dangling pointer.
    return m_text ? m_text->value().toString() : QString();
}

void ZTextShapeAttributes::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    announceFont();
}

void ZTextShapeAttributes::setLetterSpace(int letterSpace)
{
    if (letterSpace == m_letterSpace)
        return;
    m_letterSpace = letterSpace;
    announceLetterSpace();
}

// ---- the outline ------------------------------------------------------------------------------

ZTextShapeOutline::ZTextShapeOutline(QObject *parent) : ZShapeText(parent) { }

ZTextShapeOutline::~ZTextShapeOutline() = default;

void ZTextShapeOutline::onSetArgs(const QVariant &args)
{
    auto *owner = qobject_cast<ZTextShape *>(shape());
    ZTextShapeAttributes *attributes = owner ? owner->attributes() : nullptr;
    // The text first, so that its letters' box is put at the rectangle's corner.
    if (args.userType() == QMetaType::QVariantMap) {
        // The text is set on the argument, not on the outline, so the stored value and the outline
        // agree: the change comes back through announceText and onTextChanged. A "text" that is
        // not a string is ignored.
        const QVariant text = args.toMap().value(QStringLiteral("text"));
        if (text.userType() == QMetaType::QString && attributes && attributes->text())
            attributes->text()->setValue(text);
    }
    QRectF rect;
    // Without a rectangle the new text stays and the position is left as it was.
    if (!rectOfArgs(args, rect))
        return;
    const QFont font = attributes ? attributes->font() : this->font();
    // The tight box is measured from the baseline's origin, so its y is usually negative. With a
    // box at (4, -50) and a rectangle at (100, 200), the position becomes (96, 250) and the
    // letters' top-left corner falls on (100, 200). Only the rectangle's corner is used, not its
    // size. An empty text has no box to measure, so "{}" stands in for it.
    const QRectF box =
        QFontMetricsF(font).tightBoundingRect(text().isEmpty() ? QStringLiteral("{}") : text());
    setPos(QPointF(rect.x() - box.x(), rect.y() - box.y()));
}

// ---- the shape --------------------------------------------------------------------------------

namespace {
// How many NewShapesHeld live (on the GUI thread, where shapes are made).
int s_newShapesHeld = 0;
} // namespace

ZTextShape::NewShapesHeld::NewShapesHeld()
{
    // A count instead of a flag lets these objects nest. Only the shape's constructor reads it, so
    // the end of the last one does not release shapes made meanwhile; their makers must do that.
    ++s_newShapesHeld;
}

ZTextShape::NewShapesHeld::~NewShapesHeld()
{
    --s_newShapesHeld;
}

ZTextShape::ZTextShape(bool collectStyle) : ZStyleShape(collectStyle)
{
    // The box once, for the finished shape.
    holdUpdates();
    setFillStyle(Qt::SolidPattern);
    setFillColor(QColor(QStringLiteral("#000000")));
    setStrokeStyle(Qt::NoPen);

    m_attributes = new ZTextShapeAttributes(this);
    QQmlEngine::setObjectOwnership(m_attributes, QQmlEngine::CppOwnership);
    // The outline needs its own holdLayout here because holdUpdates above ran before it was the
    // shape's geometry. releaseUpdates later ends both holds.
    auto *outline = new ZTextShapeOutline();
    QQmlEngine::setObjectOwnership(outline, QQmlEngine::CppOwnership);
    // The template's text is laid out only when nothing replaces it before the release.
    outline->holdLayout();
    setGeometry(outline, true);
    // The outline follows the text, then the font, then the spacing.
    m_plainText = plainTextOf(m_attributes->storedText());
    // The values are passed on by hand because the attributes do not know their owner yet, so the
    // default text set in their constructor never reached the shape.
    outline->setText(m_plainText);
    outline->setFont(m_attributes->font());
    outline->setLetterSpace(m_attributes->letterSpace());
    // From here the attributes call the shape on each change (no connections per shape).
    m_attributes->m_owner = this;
    connect(outline, &ZGeometry::needUpdateBBX, this, &ZTextShape::onOutlineChanged);
    // Under a NewShapesHeld the hold stays open, and whoever makes the shape must call
    // releaseUpdates.
    if (s_newShapesHeld == 0)
        releaseUpdates();
}

ZTextShape::~ZTextShape() = default;

void ZTextShape::holdUpdates()
{
    ZStyleShape::holdUpdates();
    if (ZShapeText *text = outline())
        text->holdLayout();
}

void ZTextShape::releaseUpdates()
{
    // The outline first: its box is then worked out once, by the release below.
    if (ZShapeText *text = outline())
        text->releaseLayout();
    ZStyleShape::releaseUpdates();
    // Checked explicitly after the release, in addition to the needUpdateBBX connection, so that
    // an outline of blanks gets its text field as soon as it is laid out.
    onOutlineChanged();
}

ZShapeText *ZTextShape::outline() const
{
    // Null when the geometry is missing or is not a ZShapeText, which is why callers test the
    // result.
    return qobject_cast<ZShapeText *>(geometry());
}

void ZTextShape::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    emit editingChanged();
}

QQuickItem *ZTextShape::textItem()
{
    // Without a valid runtime the result is null and nothing is remembered, so a later call tries
    // again.
    if (m_textItem || !zekraValid())
        return m_textItem;
    // One component per engine, kept by the engine.
    static QPointer<QQmlEngine> engine;
    static QPointer<QQmlComponent> component;
    // The component is the engine's child and is deleted with it, which clears the QPointer. A
    // different engine needs a component of its own, hence the second test.
    if (!component || engine != zekra().qmlEngine()) {
        engine = zekra().qmlEngine();
        if (!engine)
            return nullptr;
        component =
            new QQmlComponent(engine, kTextItemUrl, QQmlComponent::PreferSynchronous, engine);
    }
    // The shape is there before the field's bindings first run.
    QObject *made = component->createWithInitialProperties(
        { { QStringLiteral("shape"), QVariant::fromValue<QObject *>(this) } },
        engine->rootContext());
    if (!made)
        qWarning().noquote() << component->errorString();
    auto *item = qobject_cast<QQuickItem *>(made);
    // Covers both a failed creation, where deleting null does nothing, and a root object that is
    // not a visual item. m_textItem stays null, so the next call tries again.
    if (!item) {
        delete made;
        return nullptr;
    }
    // C++ ownership keeps the QML garbage collector from deleting the field. The object parent
    // deletes it with the shape, while the item parent is what places it in the scene.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    item->setParentItem(this);
    m_textItem = item;
    return item;
}

QString ZTextShape::plainText() const
{
    return m_plainText;
}

QString ZTextShape::getName() const
{
    return QStringLiteral("文字形状");
}

QString ZTextShape::editedText()
{
    // This makes the field if there is none yet; if that fails, the current plain text is
    // returned, so storing the result does not lose the text.
    QQuickItem *item = textItem();
    return item ? item->property("text").toString() : m_plainText;
}

void ZTextShape::onTextChanged()
{
    const QString text = plainTextOf(m_attributes->storedText());
    if (ZShapeText *shown = outline())
        shown->setText(text);
    // Only the signal depends on a changed plain text: going from "<b>a</b>" to "a" changes the
    // stored value but not what is shown. Outline and m_plainText are both updated before
    // listeners run.
    if (text == m_plainText)
        return;
    m_plainText = text;
    emit plainTextChanged();
}

void ZTextShape::onFontChanged()
{
    if (ZShapeText *text = outline())
        text->setFont(m_attributes->font());
}

void ZTextShape::onLetterSpaceChanged()
{
    if (ZShapeText *text = outline())
        text->setLetterSpace(m_attributes->letterSpace());
}

void ZTextShape::onOutlineChanged()
{
    ZShapeText *shown = outline();
    // A rectangle counts as empty when either its width or its height is not positive. A field
    // once made is kept even if the text later gains an extent.
    if (!m_textItem && shown && shown->path().boundingRect().isEmpty())
        textItem();
}

bool ZTextShape::isRichText(const QString &stored)
{
    // The name is read whole, so "<bx>" is looked up as "bx" and not as "b". A closing tag such as
    // "</p>" counts too, while "<3" does not match because a name must start with a letter.
    static const QRegularExpression start(
        QStringLiteral("^[" ZEKRA_BLANKS "]*<(!|/?([a-zA-Z][a-zA-Z0-9]*))"));
    const QRegularExpressionMatch match = start.match(stored);
    if (!match.hasMatch())
        return false;
    // After "<!" the second group is empty and would not be found among the tags, so this case is
    // settled first.
    if (match.captured(1) == QLatin1String("!"))
        return true;
    return htmlTags().contains(match.captured(2).toLower());
}

QString ZTextShape::plainTextOf(const QString &stored)
{
    // Plain text is returned unchanged, so a reference typed into it, such as "x &lt; y", is not
    // decoded.
    return isRichText(stored) ? htmlToPlain(stored) : stored;
}
#undef ZEKRA_BLANKS
