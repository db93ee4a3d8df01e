import QtQuick 2.5
import QtTest 1.1
import "qrc:/Store/qml"
import "qrc:/Store/qml/StoreCommon.js" as StoreCommon

// The store's pager and the rules behind the search results page: the pager's entries for a
// page count and the page shown, the page count of a result count, the search text's type and
// name, the sort labels' numbers, and the pager as the user clicks it.
Item {
    id: root
    width: 800
    height: 200

    ZStorePageIndex {
        id: pager
        y: 20
    }

    SignalSpy {
        id: pageSpy
        target: pager
        signalName: "pageClicked"
    }

    TestCase {
        name: "StorePager"
        when: windowShown

        function range(from, to) {
            var values = []
            for (var i = from; i <= to; ++i)
                values.push(i)
            return values
        }

        function test_entries_data() {
            return [
                { tag: "no pages", n: 0, p: 1, entries: [] },
                { tag: "one page", n: 1, p: 1, entries: [1] },
                { tag: "nine pages show all", n: 9, p: 5, entries: range(1, 9) },
                { tag: "ten pages at the first", n: 10, p: 1,
                  entries: range(1, 7).concat(["...", 10]) },
                { tag: "page 7 is still at the start", n: 20, p: 7,
                  entries: range(1, 7).concat(["...", 20]) },
                { tag: "page 8 leaves the start", n: 20, p: 8,
                  entries: [1, "...", 6, 7, 8, 9, "...", 20] },
                { tag: "20 pages at page 10", n: 20, p: 10,
                  entries: [1, "...", 8, 9, 10, 11, "...", 20] },
                { tag: "page n - 7 is still in the middle", n: 20, p: 13,
                  entries: [1, "...", 11, 12, 13, 14, "...", 20] },
                { tag: "page n - 6 is at the end", n: 20, p: 14,
                  entries: [1, "..."].concat(range(14, 20)) },
                { tag: "the last page", n: 20, p: 20, entries: [1, "..."].concat(range(14, 20)) }
            ]
        }

        function test_entries(data) {
            compare(StoreCommon.pagerEntries(data.n, data.p), data.entries)
        }

        function test_pageCount_data() {
            return [
                { tag: "30 results", count: 30, pages: 3 },
                { tag: "12 results", count: 12, pages: 1 },
                { tag: "13 results", count: 13, pages: 2 },
                { tag: "1 result", count: 1, pages: 1 },
                { tag: "no results", count: 0, pages: 0 },
                { tag: "no count", count: undefined, pages: 0 }
            ]
        }

        function test_pageCount(data) {
            compare(StoreCommon.pageCount(data.count, 12), data.pages)
        }

        function test_searchText_data() {
            return [
                { tag: "tag and word", text: "tag:word", type: "tag", name: "word" },
                { tag: "author in any case", text: "Author:x", type: "author", name: "x" },
                { tag: "name", text: "name:河流", type: "name", name: "河流" },
                { tag: "leading colon", text: ":x", type: "all", name: ":x" },
                { tag: "two colons", text: "a:b:c", type: "all", name: "a:b:c" },
                { tag: "two colons after a type", text: "tag:b:c", type: "all", name: "tag:b:c" },
                { tag: "unknown type", text: "size:5", type: "all", name: "size:5" },
                { tag: "plain text", text: "a&b c#", type: "all", name: "a&b c#" },
                { tag: "empty", text: "", type: "all", name: "" }
            ]
        }

        function test_searchText(data) {
            var parsed = StoreCommon.parseSearchText(data.text)
            compare(parsed.type, data.type)
            compare(parsed.name, data.name)
        }

        function test_sortType_data() {
            return [
                { tag: "默认排序", label: "默认排序", number: 0 },
                { tag: "热门下载", label: "热门下载", number: 1 },
                { tag: "更新日期", label: "更新日期", number: 2 },
                { tag: "素材大小", label: "素材大小", number: 3 },
                { tag: "所需积分", label: "所需积分", number: 4 },
                { tag: "unknown label", label: "价格", number: 0 },
                { tag: "empty label", label: "", number: 0 }
            ]
        }

        function test_sortType(data) {
            compare(StoreCommon.sortTypeNumber(data.label), data.number)
        }

        // The pager's cells as shown, left to right.
        function cells(name) {
            var found = []
            for (var i = 0; i < pager.children.length; ++i) {
                var child = pager.children[i]
                if (child.objectName === name && child.visible)
                    found.push(child)
            }
            found.sort(function(a, b) { return a.x - b.x })
            return found
        }

        function shownEntries() {
            return cells("storePageEntry").map(function(cell) { return cell.entry })
        }

        function entryCell(entry) {
            var all = cells("storePageEntry")
            for (var i = 0; i < all.length; ++i) {
                if (all[i].entry === entry)
                    return all[i]
            }
            return null
        }

        function showPages(count, current) {
            pager.pageCount = count
            pager.currentPage = current
            // The cells move when their count changes; clicks go where they are now.
            pager.forceLayout()
            waitForRendering(root)
            pageSpy.clear()
        }

        function test_pagerShowsEntries_data() {
            return [
                { tag: "20 pages at page 10", n: 20, p: 10,
                  entries: [1, "...", 8, 9, 10, 11, "...", 20] },
                { tag: "5 pages", n: 5, p: 2, entries: range(1, 5) },
                { tag: "no pages", n: 0, p: 1, entries: [] }
            ]
        }

        function test_pagerShowsEntries(data) {
            showPages(data.n, data.p)
            compare(shownEntries(), data.entries)
            // Left to right: "<", the entries, ">".
            var prev = cells("storePagePrev")[0]
            var next = cells("storePageNext")[0]
            var entries = cells("storePageEntry")
            if (entries.length > 0) {
                verify(prev.x < entries[0].x)
                verify(next.x > entries[entries.length - 1].x)
            }
        }

        function test_arrowsEnabled_data() {
            return [
                { tag: "first page", n: 20, p: 1, prev: false, next: true },
                { tag: "middle page", n: 20, p: 10, prev: true, next: true },
                { tag: "last page", n: 20, p: 20, prev: true, next: false },
                { tag: "the one page", n: 1, p: 1, prev: false, next: false }
            ]
        }

        function test_arrowsEnabled(data) {
            showPages(data.n, data.p)
            var prev = cells("storePagePrev")[0]
            var next = cells("storePageNext")[0]
            compare(prev.enabled, data.prev)
            compare(next.enabled, data.next)
            // A disabled arrow asks for nothing; an enabled one for the page beside.
            mouseClick(prev)
            mouseClick(next)
            var asked = []
            for (var i = 0; i < pageSpy.count; ++i)
                asked.push(pageSpy.signalArguments[i][0])
            var expected = []
            if (data.prev)
                expected.push(data.p - 1)
            if (data.next)
                expected.push(data.p + 1)
            compare(asked, expected)
        }

        function test_clickNumberAsksForIt() {
            showPages(20, 10)
            mouseClick(entryCell(11))
            compare(pageSpy.count, 1)
            compare(pageSpy.signalArguments[0][0], 11)
            mouseClick(entryCell(20))
            compare(pageSpy.count, 2)
            compare(pageSpy.signalArguments[1][0], 20)
        }

        function test_clickGapDoesNothing() {
            showPages(20, 10)
            var gaps = cells("storePageEntry").filter(function(cell) {
                return cell.entry === "..."
            })
            compare(gaps.length, 2)
            // A click on an entry asks for its page at once (above), so none came of these.
            mouseClick(gaps[0])
            mouseClick(gaps[1])
            compare(pageSpy.count, 0)
        }
    }
}
