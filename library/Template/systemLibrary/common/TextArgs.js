// Helpers of the text templates (rich text, plain text, text shape) for their creation
// arguments and their stored text.
.pragma library

function finite(value) {
    return typeof value === "number" && isFinite(value)
}

// The rectangle of the creation arguments: the arguments themselves when they are a rectangle
// (the program creates a text from a rectangle), else their "rect"; null when neither is one.
// A rectangle may have a negative size (a drag up or to the left); callers normalise it.
function rectOf(args) {
    if (args === undefined || args === null || typeof args !== "object")
        return null
    var r = args
    if (!(finite(r.x) && finite(r.y) && finite(r.width) && finite(r.height)))
        r = args.rect
    if (r === undefined || r === null || typeof r !== "object")
        return null
    if (!(finite(r.x) && finite(r.y) && finite(r.width) && finite(r.height)))
        return null
    return { x: Math.min(r.x, r.x + r.width), y: Math.min(r.y, r.y + r.height),
             width: Math.abs(r.width), height: Math.abs(r.height) }
}

// The text of the creation arguments ("text", a string), or null.
function textOf(args) {
    if (args === undefined || args === null || typeof args !== "object")
        return null
    return typeof args.text === "string" ? args.text : null
}

// Whether a stored text is rich text (HTML) rather than plain text: it starts, after blanks,
// with a document type, a comment or the tag of an HTML element, so a plain text such as
// "a <b>" or "x < y" stays plain.
function isRichText(text) {
    var m = /^\s*<(!|\/?([a-zA-Z][a-zA-Z0-9]*))/.exec(String(text))
    if (!m)
        return false
    if (m[1] === "!")
        return true
    return htmlTags.indexOf(m[2].toLowerCase()) >= 0
}

// The elements a stored rich text may start with.
var htmlTags = ["html", "qt", "head", "meta", "style", "title", "body", "p", "div", "span", "br",
    "b", "i", "u", "s", "a", "em", "strong", "font", "big", "small", "sub", "sup", "code", "tt",
    "pre", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "li", "table", "tr", "td", "th",
    "thead", "tbody", "img", "hr", "center", "blockquote"]

// Plain text as HTML that shows the same characters and line breaks.
function plainToHtml(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
        .replace(/\r\n|\r|\n/g, "<br/>")
}

// What a rich-text item is given for a stored text: HTML as it is, plain text converted.
function shownHtml(text) {
    if (text === undefined || text === null)
        return ""
    text = String(text)
    return isRichText(text) ? text : plainToHtml(text)
}

// The HTML of an edited document to store: the style of the body, which only repeats the
// document's default font, is left out, so that the template's font and colour attributes
// keep applying to every character that has no format of its own.
function storedHtml(html) {
    return String(html).replace(/<body\s+style="[^"]*"\s*>/i, "<body>")
}

// Rich text (HTML, as a rich-text item writes it) as the plain text it shows: paragraphs and
// line breaks become line feeds, tags go and character references are decoded.
function htmlToPlain(html) {
    var text = String(html).replace(/<!DOCTYPE[^>]*>/gi, "")
        .replace(/<head[\s\S]*?<\/head>/gi, "").replace(/[\r\n]/g, "")
        .replace(/<br\s*\/?>/gi, "\n").replace(/<\/p>/gi, "\n").replace(/<[^>]*>/g, "")
    var named = { lt: "<", gt: ">", amp: "&", quot: "\"", apos: "'", nbsp: "\u00a0" }
    text = text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|lt|gt|amp|quot|apos|nbsp);/gi,
                        function (all, name) {
        if (name[0] !== "#")
            return named[name.toLowerCase()]
        var code = name[1] === "x" || name[1] === "X" ? parseInt(name.slice(2), 16)
                                                     : parseInt(name.slice(1), 10)
        return isFinite(code) && code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : all
    })
    return text.replace(/\n$/, "")
}

// A stored value as plain text: empty for no value; rich text (a text taken over from a rich
// text visual) as the text it shows.
function plainText(value) {
    if (value === undefined || value === null)
        return ""
    var text = String(value)
    return isRichText(text) ? htmlToPlain(text) : text
}
