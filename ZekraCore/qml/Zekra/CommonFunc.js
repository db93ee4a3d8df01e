// The interface's shared script library: list look-ups, checks of the account and store forms,
// a time formatter, and the date and string helpers the store pages use. One instance serves
// every importer; loading it adds format/dateAdd/dateDiff to Date and format to String.
.pragma library

// Scrolls flickable by scrollValue for one wheel event, stopping exactly at either end.
function flickableWheel(wheel, flickable, scrollValue) {
    var last = flickable.contentHeight - flickable.height
    if (wheel.angleDelta.y > 0 && flickable.contentY > 0)
        flickable.contentY = Math.max(0, flickable.contentY - scrollValue)
    else if (wheel.angleDelta.y < 0 && flickable.contentY < last)
        flickable.contentY = Math.min(last, flickable.contentY + scrollValue)
}

// Index of the first string strictly equal to text, else -1.
function getTextIndex(strings, text) {
    for (var i = 0; i < strings.length; ++i) {
        if (strings[i] === text)
            return i
    }
    return -1
}

// Index of the first element that is obj itself, else -1.
function getIndex(objs, obj) {
    for (var i = 0; i < objs.length; ++i) {
        if (objs[i] === obj)
            return i
    }
    return -1
}

function validMail(mail) {
    return /^([a-zA-Z0-9_\.\-])+\@(([a-zA-Z0-9\-])+\.)+([a-zA-Z0-9]{2,4})+$/.test(mail)
}

// A mainland mobile number with an optional prefix 0, 86 or 17951.
function validPhone(phone) {
    return /^(0|86|17951)?(13[0-9]|15[012356789]|17[678]|18[0-9]|14[57])[0-9]{8}$/.test(phone)
}

function validQQ(qq) {
    return /^[0-9]{5,10}$/.test(qq)
}

// The date made from the text lies before now (an unreadable date does not).
function validBirthday(birthday) {
    return new Date(birthday).getTime() < Date.now()
}

// 6 to 30 characters, each a Latin letter, a digit, "`", one of ~!@#$%^&*, a character from the
// space to "+", "_", "=", "," or ".".
function passwordRegExp() {
    return /^[a-zA-Z0-9`~!@#\$%\^&\* -\+_=,\.]{6,30}$/
}

function validPassword(passwd) {
    return passwordRegExp().test(passwd)
}

// -1 below 6 characters; otherwise -1 plus one for each class present: a lower-case letter, a
// digit, an upper-case letter, any other character.
function passwordLevel(passwd) {
    var text = passwd === undefined || passwd === null ? "" : String(passwd)
    if (text.length < 6)
        return -1
    var level = -1
    var classes = [/[a-z]/, /[0-9]/, /[A-Z]/, /[^a-zA-Z0-9]/]
    for (var i = 0; i < classes.length; ++i) {
        if (classes[i].test(text))
            ++level
    }
    return level
}

// 2 to 20 characters, with a Latin letter or CJK ideograph somewhere followed by a letter,
// digit or ideograph.
function validName(name) {
    var text = name === undefined || name === null ? "" : String(name)
    return text.length >= 2 && text.length <= 20
            && /[a-zA-Z\u4e00-\u9fa5][a-zA-Z0-9\u4e00-\u9fa5]+/.test(text)
}

function validNumber(v) {
    return /^[0-9]+$/.test(v)
}

function pad2(value) {
    return value < 10 ? "0" + value : String(value)
}

// "mm:ss" for a whole number of seconds; more than 99 minutes print in full.
function computeTime(sec) {
    return pad2(Math.floor(sec / 60)) + ":" + pad2(sec % 60)
}

// Replaces the first run of y (last digits of the year, at most 4), M, d, h, m, s, q (padded to
// two digits when the run is longer than one letter) and a single S (milliseconds).
Date.prototype.format = function (format) {
    var text = String(format)
    var years = /y+/.exec(text)
    if (years) {
        var count = Math.min(years[0].length, 4)
        var year = String(this.getFullYear())
        text = text.replace(years[0], year.length > count ? year.slice(year.length - count) : year)
    }
    var values = [
        ["M", this.getMonth() + 1],
        ["d", this.getDate()],
        ["h", this.getHours()],
        ["m", this.getMinutes()],
        ["s", this.getSeconds()],
        ["q", Math.floor((this.getMonth() + 3) / 3)]
    ]
    for (var i = 0; i < values.length; ++i) {
        var run = new RegExp(values[i][0] + "+").exec(text)
        if (run) {
            var value = values[i][1]
            text = text.replace(run[0], run[0].length === 1 ? String(value)
                                                             : ("00" + value).slice(-2))
        }
    }
    return text.replace("S", String(this.getMilliseconds()))
}

// A new date moved by number units: s, m, h, d, w by milliseconds; q (three months), M and y by
// calendar fields with the time of day kept. Undefined for any other letter.
Date.prototype.dateAdd = function (interval, number) {
    var ms = { "s": 1000, "m": 60000, "h": 3600000, "d": 86400000, "w": 604800000 }
    if (ms.hasOwnProperty(interval))
        return new Date(this.getTime() + ms[interval] * number)
    var date = new Date(this.getTime())
    switch (interval) {
    case "q":
        date.setMonth(date.getMonth() + number * 3)
        return date
    case "M":
        date.setMonth(date.getMonth() + number)
        return date
    case "y":
        date.setFullYear(date.getFullYear() + number)
        return date
    }
    return undefined
}

// From this date to dtEnd (a date or a text): s, n (minutes), h, d, w truncated from the
// millisecond difference; m whole calendar months; y years. Undefined for any other letter.
Date.prototype.dateDiff = function (interval, dtEnd) {
    var end = typeof dtEnd === "string" ? new Date(dtEnd) : dtEnd
    var ms = { "s": 1000, "n": 60000, "h": 3600000, "d": 86400000, "w": 604800000 }
    if (ms.hasOwnProperty(interval)) {
        var units = (end.getTime() - this.getTime()) / ms[interval]
        return units < 0 ? Math.ceil(units) : Math.floor(units)
    }
    switch (interval) {
    case "m":
        return (end.getMonth() + 1) + (end.getFullYear() - this.getFullYear()) * 12
                - (this.getMonth() + 1)
    case "y":
        return end.getFullYear() - this.getFullYear()
    }
    return undefined
}

// "{0}-{1}".format(a, b): each {n} becomes argument n; a brace number without an argument stays.
String.prototype.format = function () {
    var args = arguments
    return String(this).replace(/\{(\d+)\}/g, function (match, index) {
        var i = parseInt(index, 10)
        return i < args.length ? String(args[i]) : match
    })
}
