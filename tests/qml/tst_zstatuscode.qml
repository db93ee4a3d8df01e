import QtQuick 2.5
import QtTest 1.1
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The store's status codes as the pages read them: the messages shown for a code, the codes
// compared as whole texts, the API paths, and every code the store server answers with known
// by name.
Item {
    id: root

    TestCase {
        name: "StatusCode"

        // The text of a file beside the tests, read as the pages would read a local file.
        function readSource(relativePath) {
            var request = new XMLHttpRequest()
            var done = false
            request.onreadystatechange = function () {
                if (request.readyState === XMLHttpRequest.DONE)
                    done = true
            }
            request.open("GET", Qt.resolvedUrl("../../" + relativePath))
            request.send()
            tryVerify(function () { return done }, 5000, "reading " + relativePath)
            verify(request.responseText.length > 0, relativePath + " is empty")
            return request.responseText
        }

        function codeValues() {
            var values = []
            for (var name in StatusCodeFunc.statusCode)
                values.push(StatusCodeFunc.statusCode[name])
            return values
        }

        function test_messages_data() {
            return [
                { tag: "login success shows nothing", code: "s000002", message: "" },
                { tag: "resource error shows nothing", code: "s100000", message: "" },
                { tag: "need login", code: "s110001", message: "请登录后再操作" },
                { tag: "network error", code: "s100001", message: "服务器连接失败" },
                { tag: "wrong password", code: "s110204", message: "密码错误" },
                { tag: "server error", code: "s120000", message: "服务异常！\n请稍后再试。" },
                { tag: "phone not registered at login", code: "s110202", message: "该手机未注册" },
                { tag: "phone not registered when forgotten", code: "s110302",
                  message: "该手机号未注册" },
                { tag: "package export failed", code: "s110400", message: "素材包导出失败" },
                { tag: "package over 100 MiB", code: "s110402",
                  message: "素材包超过100M，无法上传" },
                { tag: "six digits of a seven-digit code", code: "s000010", message: "" },
                { tag: "prefix of a code", code: "s11000", message: "" },
                { tag: "code with a space", code: "s110001 ", message: "" },
                { tag: "object member name", code: "hasOwnProperty", message: "" },
                { tag: "not a text", code: 110001, message: "" },
                { tag: "undefined", code: undefined, message: "" }
            ]
        }

        function test_messages(data) {
            compare(StatusCodeFunc.parseReplyInfo(data.code), data.message)
        }

        function test_codesAreWholeTexts() {
            compare(StatusCodeFunc.statusCode.initParasSuccess, "s0000010")
            verify(StatusCodeFunc.statusCode.initParasSuccess !== "s000010")
            verify(codeValues().indexOf("s000010") < 0)
            verify(StatusCodeFunc.parseReplyInfo("s110302")
                   !== StatusCodeFunc.parseReplyInfo("s110202"))
        }

        function test_codesAreUnique() {
            var seen = {}
            for (var name in StatusCodeFunc.statusCode) {
                var code = StatusCodeFunc.statusCode[name]
                verify(/^s\d{6,7}$/.test(code), name + " = " + code)
                verify(!seen.hasOwnProperty(code), code + " is " + seen[code] + " and " + name)
                seen[code] = name
            }
        }

        function test_everyMessageHasANamedCode() {
            var values = codeValues()
            for (var code in StatusCodeFunc.statusCodeToTip)
                verify(values.indexOf(code) >= 0, code + " has a message but no name")
        }

        function test_apiPaths() {
            verify(StatusCodeFunc.APIV1.user.indexOf("//") >= 0)
            compare(StatusCodeFunc.APIV1.user, "/api/v1//user")
            compare(StatusCodeFunc.APIV1.password, "/api/v1/user/password")
            compare(StatusCodeFunc.APIV1.credits, "/api/v1/user/credits")
            compare(StatusCodeFunc.APIV1.packages, "/api/v1/store/packages")
        }

        // The server's sources are listed in its build file; every status code literal in them
        // must be a code the pages know by name.
        function test_serverCodesAreNamed() {
            var build = readSource("server/CMakeLists.txt")
            var files = build.match(/[\w]+\.(cpp|h)\b/g)
            verify(files && files.length > 0, "no source named in server/CMakeLists.txt")
            var values = codeValues()
            var found = {}
            for (var i = 0; i < files.length; ++i) {
                var text = readSource("server/" + files[i])
                var literals = text.match(/"s\d{6,7}"/g) || []
                for (var j = 0; j < literals.length; ++j) {
                    var code = literals[j].slice(1, -1)
                    if (found.hasOwnProperty(code))
                        continue
                    found[code] = files[i]
                    verify(values.indexOf(code) >= 0,
                           code + " of server/" + files[i] + " is no value of statusCode")
                }
            }
            // The server answers at least registration, login, the profile and the categories.
            var expected = ["s000001", "s000002", "s000004", "s000005", "s110001"]
            for (var k = 0; k < expected.length; ++k)
                verify(found.hasOwnProperty(expected[k]), expected[k] + " not found in the server")
        }
    }
}
