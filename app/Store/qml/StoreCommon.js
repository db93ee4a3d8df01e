.pragma library

// Routines shared by the store pages: the request paths with their values filled in, the
// sort types, the search text, the pager entries and the texts and picture addresses of a
// package tile.

// The sort labels in the order of their numbers; any other text is sort type 0.
var sortLabels = ["默认排序", "热门下载", "更新日期", "素材大小", "所需积分"]

// The picture shown while a package has no picture, or its picture may not or cannot load.
var defaultIcon = "qrc:/StoreImg/images/Store/defaultIcon.png"

function sortTypeNumber(label) {
    var index = sortLabels.indexOf(label)
    return index < 0 ? 0 : index
}

// Fills "{0}", "{1}", ... of pattern with the values, each passed through encodeURIComponent,
// so that "&", "#", "=" or a space in a value stay inside that one value.
function fillPath(pattern, values) {
    return pattern.replace(/\{(\d+)\}/g, function(match, index) {
        var i = parseInt(index, 10)
        if (i >= values.length || values[i] === undefined || values[i] === null)
            return ""
        return encodeURIComponent(String(values[i]))
    })
}

// The search type and name of a search text: "author:x", "name:x" and "tag:x" (any case) search
// x by that field; any other text, also one that begins with a colon or holds two colons, is
// searched whole with the type "all".
function parseSearchText(text) {
    var value = text === undefined || text === null ? "" : String(text)
    if (value.indexOf(":", 1) > 0) {
        var parts = value.split(":")
        if (parts.length === 2) {
            var type = parts[0].toLowerCase()
            if (type === "author" || type === "name" || type === "tag")
                return { type: type, name: parts[1] }
        }
    }
    return { type: "all", name: value }
}

// The number of pages of count results, pageMax a page.
function pageCount(count, pageMax) {
    var n = Number(count)
    if (!(n > 0) || !(pageMax > 0))
        return 0
    return Math.ceil(n / pageMax)
}

// The pager's entries for n pages with page p shown: page numbers, and "..." for the gaps.
function pagerEntries(n, p) {
    var entries = []
    var i
    if (n <= 0)
        return entries
    if (n <= 9) {
        for (i = 1; i <= n; ++i)
            entries.push(i)
    } else if (p <= 7) {
        for (i = 1; i <= 7; ++i)
            entries.push(i)
        entries.push("...", n)
    } else if (p >= n - 6) {
        entries.push(1, "...")
        for (i = n - 6; i <= n; ++i)
            entries.push(i)
    } else {
        entries.push(1, "...")
        for (i = p - 2; i <= p + 1; ++i)
            entries.push(i)
        entries.push("...", n)
    }
    return entries
}

// A size in bytes as megabytes with two decimals.
function sizeText(bytes) {
    var n = Number(bytes)
    return (isFinite(n) ? n / 1048576 : 0).toFixed(2)
}

// A version number as the store shows it: a whole number keeps one decimal ("3.0").
function versionText(version) {
    if (typeof version === "number" && isFinite(version) && Math.floor(version) === version)
        return version.toFixed(1)
    return String(version)
}

// A date of the server (a date text or a time stamp in milliseconds) as "yyyy-MM-dd"; a text
// that is no date stays as it is.
function dateText(date) {
    if (date === undefined || date === null || date === "")
        return ""
    var d = typeof date === "number" ? new Date(date) : new Date(String(date))
    if (isNaN(d.getTime()))
        return String(date)
    if (typeof date !== "number" && /^\d{4}-\d{2}-\d{2}/.test(String(date)))
        return String(date).substring(0, 10)
    function pad(v) { return v < 10 ? "0" + v : "" + v }
    return d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate())
}

function isLoopbackHost(host) {
    var h = host.toLowerCase()
    return h === "localhost" || h === "[::1]" || h === "::1" || /^127\.\d+\.\d+\.\d+$/.test(h)
}

// The scheme and host of url when the store client may fetch from it: https, or plain http to
// this computer. Null otherwise.
function allowedOrigin(url) {
    var m = /^([a-zA-Z][a-zA-Z0-9+.-]*):\/\/(\[[^\]]*\]|[^\/:?#]*)(:\d+)?(\/|$)/.exec(String(url))
    if (!m)
        return null
    var scheme = m[1].toLowerCase()
    if (scheme === "https" || (scheme === "http" && isLoopbackHost(m[2])))
        return m[0]
    return null
}

// The address of a package's description file (icon or preview) under the description
// folder desDir: empty when desDir's scheme or host may not be fetched from, or when a part
// would leave that folder.
function pictureUrl(desDir, subDir, md5, file) {
    if (!desDir || !md5 || !file || allowedOrigin(desDir) === null)
        return ""
    var parts = [String(subDir === undefined || subDir === null ? "" : subDir), String(md5),
                 String(file)]
    for (var i = 0; i < parts.length; ++i) {
        if (/(^|[\/\\])\.\.([\/\\]|$)|[?#\\]/.test(parts[i]) || /^[a-zA-Z]+:/.test(parts[i]))
            return ""
    }
    var name = parts[2].charAt(0) === "/" ? parts[2].substring(1) : parts[2]
    var dir = String(desDir)
    if (dir.charAt(dir.length - 1) !== "/")
        dir += "/"
    return dir + parts[0] + parts[1] + "/" + name
}

// True for an address that the system browser may be asked to open: http or https.
function isWebUrl(url) {
    return /^https?:\/\/[^\s]+$/i.test(String(url))
}

// The message that a page shows when its session is no longer known to the server.
var expiredText = "登录已过期，请重新登录"

// The status code of a reply text, empty when the text is no reply.
function replyCode(text) {
    try {
        var reply = JSON.parse(text)
        if (reply !== null && typeof reply === "object" && typeof reply.statusCode === "string")
            return reply.statusCode
    } catch (e) {
    }
    return ""
}

// The message shown in place of a page's content for a reply with code that is not the
// page's success: the code's own message, the expired session's for "login needed", and a
// general one for a code without a message. tipOf is StatusCode.js's parseReplyInfo.
function failureText(code, tipOf) {
    if (code === "s110001")
        return expiredText
    var text = code !== "" ? tipOf(code) : ""
    return text !== "" ? text : "请求失败，请稍后再试"
}
