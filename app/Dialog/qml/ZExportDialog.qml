import QtQuick 2.5
import Zekra 1.0

// The options of an export, asked after the file was chosen: the resolution (a preset or a
// typed value, the document's own at first) with the pixel size it gives, then the export
// itself with its progress, a "取消" that stops it, and its result.
// format is the file's kind by its suffix: "png", "jpg", "tif", "pdf", "svg", or "geotiff" for
// the georeferenced picture of a map sheet (map). Pages and pictures are exported by exporter
// (the designer); a map sheet by the sheet itself. PDF and SVG keep their vector content
// whatever the resolution, which then serves what is drawn as a picture.
// A finished export closes the dialog and calls done(url, message) (message: what was left
// out, or empty); a failed or cancelled one stays open with its cause, so the user can choose
// another resolution and try again, or close it.
ZFramedDialog {
    id: dialog

    property url url
    property string format: "png"
    property var map: null
    // What exports pages: exportDocument(url, dpi, first, last), exportProgress, cancelExport(),
    // exportPixelSize(dpi) and exportFinished(ok, message).
    property var exporter: Designer
    // Called with the URL and the exporter's message when the file has been written.
    property var done: null

    readonly property var presets: [72, 96, 150, 300, 600]
    // A map sheet with an imported raster also offers the resolution that keeps its pixels.
    readonly property real sourceDpi: geoTiff && map ? map.geoImageSourceDpi() : 0
    // The resolutions of the list, in its order; the list ends with "自定义" (typed).
    readonly property var choices: sourceDpi > 0 ? presets.concat([sourceDpi]) : presets
    property real dpi: Document.dpi()
    readonly property bool vector: format === "pdf" || format === "svg"
    readonly property bool geoTiff: format === "geotiff"
    readonly property size pixelSize: pixelSizeAt(dpi)
    // Pictures of a map sheet have a largest size; the export refuses a larger one.
    readonly property bool tooLarge: geoTiff && (pixelSize.width > Document.maxPixelWidth
                                                 || pixelSize.height > Document.maxPixelHeight)
    // "宽 × 高 像素" at the chosen resolution, with the limit when it is beyond it.
    readonly property string sizeText: {
        var line = (vector ? "栅格部分 " : "") + pixelSize.width + " × " + pixelSize.height + " 像素"
        if (tooLarge)
            line += "，超出上限 " + Document.maxPixelWidth + " × " + Document.maxPixelHeight
                    + "，请选较低的分辨率"
        return line
    }
    property bool running: false
    // The cause of the last failure, or "已取消导出" after a cancel.
    property string failure: ""
    property bool cancelling: false

    width: 580
    height: 390
    caption: "导出选项"

    function pixelSizeAt(value) {
        if (geoTiff)
            return map ? map.geoImageSize(value) : Qt.size(0, 0)
        return exporter && typeof exporter.exportPixelSize === "function"
                ? exporter.exportPixelSize(value) : Qt.size(0, 0)
    }

    function fileName() {
        var path = Zekra.toLocalFile(url)
        return path.substring(path.lastIndexOf("/") + 1)
    }

    function setDpi(value) {
        if (value > 0 && isFinite(value))
            dpi = value
    }

    function presetIndex() {
        for (var i = 0; i < choices.length; ++i) {
            if (Math.abs(choices[i] - dpi) < 0.005)
                return i
        }
        return choices.length
    }

    function choiceLabels() {
        var labels = []
        for (var i = 0; i < presets.length; ++i)
            labels.push(presets[i] + " dpi")
        if (sourceDpi > 0)
            labels.push("原始分辨率 (" + Math.round(sourceDpi) + " dpi)")
        labels.push("自定义")
        return labels
    }

    function start() {
        if (running)
            return
        // A value still being typed counts.
        dpiInput.finishEdit()
        if (tooLarge)
            return
        failure = ""
        cancelling = false
        running = true
        var started = geoTiff ? (map !== null && map.exportGeoImage(url, dpi))
                              : exporter.exportDocument(url, dpi, 0, 0)
        // Refused at once, without an answer on its way.
        if (!started && running)
            finish(false, "导出未能开始：" + Zekra.toLocalFile(url))
    }

    function finish(ok, message) {
        if (!running)
            return
        running = false
        if (ok) {
            dialog.close()
            if (typeof done === "function")
                done(url, message ? String(message) : "")
            dialog.okButtonClicked()
            return
        }
        failure = cancelling ? "已取消导出"
                             : (message ? String(message) : "导出失败：" + Zekra.toLocalFile(url))
    }

    acceptStep: function () { dialog.start() }
    // While the export runs, the cancel step stops it (a map sheet's picture, which cannot be
    // stopped, is waited for); the dialog stays until the export has ended.
    cancelStep: function () {
        if (running) {
            if (!geoTiff && exporter) {
                cancelling = true
                exporter.cancelExport()
            }
            return
        }
        dialog.close()
        dialog.cancelButtonClicked()
    }

    Connections {
        target: dialog.geoTiff ? null : dialog.exporter
        ignoreUnknownSignals: true
        function onExportFinished(ok, message) { dialog.finish(ok, message) }
    }
    Connections {
        target: dialog.geoTiff ? dialog.map : null
        ignoreUnknownSignals: true
        function onGeoImageExported(url, written, message) {
            if (Zekra.toLocalFile(url) === Zekra.toLocalFile(dialog.url))
                dialog.finish(written, message)
        }
    }

    function progress() {
        return !geoTiff && exporter && typeof exporter.exportProgress === "number"
                ? exporter.exportProgress : 0
    }

    Column {
        x: 30
        y: 14
        width: parent.width - 60
        spacing: 12

        // The options, fixed while the export runs.
        Column {
            width: parent.width
            spacing: 12
            enabled: !dialog.running

            ZText {
                objectName: "fileText"
                width: parent.width
                elide: Text.ElideMiddle
                text: dialog.fileName()
            }
            Row {
                spacing: 10
                ZText { width: 70; height: 24; text: "分辨率：" }
                ZComboBox {
                    objectName: "dpiPresetCombo"
                    width: dialog.sourceDpi > 0 ? 190 : 110
                    model: dialog.choiceLabels()
                    currentIndex: dialog.presetIndex()
                    onActivated: {
                        if (index < dialog.choices.length)
                            dialog.setDpi(dialog.choices[index])
                        else
                            dpiInput.forceActiveFocus()
                    }
                }
                ZDoubleInput {
                    id: dpiInput
                    objectName: "dpiInput"
                    width: 90
                    fixedCount: 2
                    text: String(dialog.dpi)
                    minimumValue: 1
                    maximumValue: 5000
                    enableWheel: false
                    onUpdateValue: dialog.setDpi(newValue)
                }
                ZText { height: 24; text: "像素/英寸" }
            }
            ZText {
                objectName: "pixelSizeText"
                width: parent.width
                wrapMode: Text.WordWrap
                color: dialog.tooLarge ? "#c00000" : "#333333"
                text: dialog.sizeText
            }
            ZText {
                objectName: "formatText"
                width: parent.width
                visible: dialog.vector || dialog.geoTiff
                wrapMode: Text.WordWrap
                color: "#666666"
                text: dialog.geoTiff
                      ? "GeoTIFF 为所选地图，带坐标系和地理参考，可在 GIS 软件中按位置打开。"
                      : dialog.format === "pdf"
                        ? "PDF 含文档的全部页面；形状和文字保持矢量，效果等按此分辨率输出为图片。"
                        : "SVG 为当前页面；形状和文字保持矢量，效果等按此分辨率输出为图片。"
            }
        }

        // The running export: how far it is; "取消" below stops it.
        Item {
            objectName: "exportProgress"
            width: parent.width
            height: 24
            visible: dialog.running

            Rectangle {
                id: track
                width: parent.width - percentText.width - 10
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                color: "lightgrey"
                // A map sheet's picture tells no progress: its bar stays empty.
                Rectangle {
                    objectName: "exportBar"
                    width: track.width * Math.max(0, Math.min(100, dialog.progress())) / 100
                    height: track.height
                    color: "#3c8dde"
                }
            }
            ZText {
                id: percentText
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.geoTiff ? "正在导出…" : Math.round(dialog.progress()) + "%"
            }
        }

        ZText {
            objectName: "failureText"
            width: parent.width
            visible: !dialog.running && dialog.failure !== ""
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 3
            elide: Text.ElideRight
            color: "#c00000"
            text: dialog.failure
        }
    }

    ZDialogButtonRow {
        okLabel: dialog.running ? "" : "导出"
        // A map sheet's picture cannot be stopped once rendered: it only waits for the file.
        cancelLabel: dialog.running ? (dialog.geoTiff ? "" : "取消")
                                    : (dialog.failure !== "" ? "关闭" : "取消")
        onOkClicked: dialog.acceptStep()
        onCancelClicked: dialog.cancelStep()
    }
}
