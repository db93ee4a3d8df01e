#pragma once

#include "document/ZAttribute.h"
#include "document/arguments/ZString.h"
#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZStyleShape.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QVariant>

class QQuickItem;
class ZTextShape;

// The attribute object of a text shape: "text" (a ZString argument, one line, starting as
// "文字"), "font" (the font the outline is laid out in, starting as Noto Sans CJK SC, 64 pixels,
// bold) and "letterSpace" (letter spacing in percent of the normal spacing, 100).
class ZEKRACORE_EXPORT ZTextShapeAttributes : public ZAttribute
{
    Q_OBJECT
    Q_PROPERTY(ZString *text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(int letterSpace READ letterSpace WRITE setLetterSpace NOTIFY letterSpaceChanged)

public:
    explicit ZTextShapeAttributes(QObject *parent = nullptr);
    ~ZTextShapeAttributes() override;

    ZString *text() const { return m_text.data(); }
    // Another argument (or none) replaces the text argument; textChanged follows it and every
    // change of its value.
    void setText(ZString *text);
    // The text argument's value as stored (empty without an argument).
    QString storedText() const;
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    int letterSpace() const { return m_letterSpace; }
    void setLetterSpace(int letterSpace);

signals:
    void textChanged();
    void fontChanged();
    void letterSpaceChanged();

private:
    friend class ZTextShape;
    // The shape's reaction to each change, then the change's signal: the shape the attributes
    // belong to follows them first, as their first receiver.
    void announceText();
    void announceFont();
    void announceLetterSpace();

    // The text shape that follows the attributes (set once it has been built).
    QPointer<ZTextShape> m_owner;
    QPointer<ZString> m_text;
    QMetaObject::Connection m_textConnection;
    QFont m_font;
    int m_letterSpace = 100;
};

// The outline of a text shape: a ZShapeText that places a new text at the creation arguments'
// rectangle (see ZTextShape).
class ZEKRACORE_EXPORT ZTextShapeOutline : public ZShapeText
{
    Q_OBJECT

public:
    explicit ZTextShapeOutline(QObject *parent = nullptr);
    ~ZTextShapeOutline() override;

    // Called by ZGeometry::setArgs: the arguments' "text" (a string) becomes the shape's text,
    // then a rectangle (the arguments themselves, or their "rect") puts the letters' box at
    // its top-left corner.
    Q_INVOKABLE void onSetArgs(const QVariant &args);
};

// A single line of text turned into an outline (ZShapeText), filled and stroked like any shape
// and stretched by the selection tool: the visual of the text shape template. It starts filled
// black without outline; its attribute object is a ZTextShapeAttributes, whose text (as plain
// text), font and letter spacing the outline follows. QML type "ZTextShape".
//
// While the text is edited on the page (the template's editor) a text field over the outline
// shows what is typed; the outline follows when the edit ends. The field (textItem) is made at
// first use, and for an outline without extent (a text of blanks) at once, since the shape's
// box is then that of its child items.
//
// Creation arguments: a rectangle, or a map whose "rect" is one, gives the top-left corner of
// the text (in the symbol's coordinates, which for a new symbol are the page's); a map's "text"
// (a string) becomes the text.
class ZEKRACORE_EXPORT ZTextShape : public ZStyleShape
{
    Q_OBJECT
    // Set by the editor while the text is edited on the page.
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    // The text field (a TextInput), made when first read.
    Q_PROPERTY(QQuickItem *textItem READ textItem CONSTANT)
    // The text the outline shows: the stored text as plain text.
    Q_PROPERTY(QString plainText READ plainText NOTIFY plainTextChanged)

public:
    Q_INVOKABLE explicit ZTextShape(bool collectStyle = true);
    ~ZTextShape() override;

    // While one lives, text shapes are made with their updates held (holdUpdates): whoever
    // makes one sets it up further and then releases them, so that its box is worked out once
    // for the shape it ends as (an import's labels), not for the template's default text too.
    class ZEKRACORE_EXPORT NewShapesHeld
    {
    public:
        NewShapesHeld();
        ~NewShapesHeld();
        NewShapesHeld(const NewShapesHeld &) = delete;
        NewShapesHeld &operator=(const NewShapesHeld &) = delete;
    };

    // Holding the updates holds the outline's layout too: a new text, font and spacing are
    // laid out once, when the updates are released.
    void holdUpdates() override;
    void releaseUpdates() override;

    ZTextShapeAttributes *attributes() const { return m_attributes; }
    ZShapeText *outline() const;

    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    QQuickItem *textItem();
    QString plainText() const;

    // The name of a new symbol showing the shape: "文字形状".
    Q_INVOKABLE QString getName() const;
    // The value to store for what the text field shows.
    Q_INVOKABLE QString editedText();

    // A stored text as plain text: empty for none; rich text (HTML, a text taken over from a
    // rich text visual) as the text it shows, paragraphs and line breaks as line feeds.
    static QString plainTextOf(const QString &stored);
    // Whether a stored text is rich text: it starts, after blanks, with a document type, a
    // comment or the tag of an HTML element ("a <b>" or "x < y" stay plain).
    static bool isRichText(const QString &stored);

signals:
    void editingChanged();
    void plainTextChanged();

private:
    friend class ZTextShapeAttributes;
    void onTextChanged();
    void onFontChanged();
    void onLetterSpaceChanged();
    // Makes the text field for an outline without extent (see the class comment).
    void onOutlineChanged();

    ZTextShapeAttributes *m_attributes = nullptr;
    QPointer<QQuickItem> m_textItem;
    QString m_plainText;
    bool m_editing = false;
};
