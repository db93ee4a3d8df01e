// Registration of QML module "Zekra" 1.0: the creatable types in the module's order, the
// singletons that hand the process-wide objects to QML, and the C++ ownership of every object
// handed over.
#include "startup/QmlRegistration.h"

#include "runtime/Globals.h"
#include "runtime/ZAttributePoint.h"
#include "runtime/ZAttributePointModel.h"
#include "runtime/ZDeferredStartup.h"
#include "runtime/ZEngine.h"
#include "runtime/ZGradientModel.h"
#include "runtime/ZLogger.h"
#include "runtime/ZMeasurementTransform.h"
#include "runtime/ZMobileUtil.h"
#include "runtime/ZToolTip.h"
#include "runtime/ZekraCore.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "canvas/ZHistogram.h"
#include "document/ZAbstractSymbolElement.h"
#include "document/ZAttribute.h"
#include "document/ZAttributeEditor.h"
#include "document/ZBackground.h"
#include "document/ZBlender.h"
#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZEditable.h"
#include "document/ZEditor.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "document/arguments/ZArgument.h"
#include "document/arguments/ZAudioUrl.h"
#include "document/arguments/ZImageSetArgument.h"
#include "document/arguments/ZImageUrl.h"
#include "document/arguments/ZString.h"
#include "document/arguments/ZTableArgument.h"
#include "document/arguments/ZUrl.h"
#include "document/arguments/ZVectorGraphArgument.h"
#include "document/arguments/ZVideoUrl.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZClipboard.h"
#include "editing/ZCropFrame.h"
#include "editing/ZDesigner.h"
#include "editing/ZExportRequest.h"
#include "editing/ZHistory.h"
#include "editing/ZLayerListModel.h"
#include "editing/ZShellCommandQueue.h"
#include "editing/ZSymbolMergeTool.h"
#include "geo/MapStage/ZMapBorderBase.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapPointLayer.h"
#include "geo/MapStage/ZMapStage.h"
#include "geo/MapStage/ZSpatialScaleBar.h"
#include "geo/ZMapEditor.h"
#include "geo/zchart/ZBarChart.h"
#include "geo/zchart/ZChartView.h"
#include "geo/zchart/ZGisRegions.h"
#include "geo/zchart/ZMapChart.h"
#include "geo/zchart/ZMapChartPreview.h"
#include "geo/zchart/ZPieChart.h"
#include "geo/zchart/ZSplineChart.h"
#include "mobile/ZCameraAndOutput.h"
#include "mobile/ZMattingResultView.h"
#include "mobile/ZMattingShapeView.h"
#include "mobile/ZTmClient.h"
#include "mobile/ZTmServer.h"
#include "mobile/ZTmTerminal.h"
#include "mobile/ZVideoProbe.h"
#include "resource/ZResource.h"
#include "view/ZCreator.h"
#include "view/ZCreatorOption.h"
#include "view/ZExplorer.h"
#include "view/ZExplorerReferece.h"
#include "view/ZMagicMattingCreator.h"
#include "view/ZPan.h"
#include "view/ZPopup.h"
#include "view/ZSelectOperator.h"
#include "view/ZSelector.h"
#include "view/ZSmartMattingPixel.h"
#include "view/ZSmartShapeCreator.h"
#include "view/ZStageThumbnail.h"
#include "visuals/3DVisual/Z3DVisual.h"
#include "visuals/3DVisual/ZCanvas3D.h"
#include "visuals/Canvas3D/Canvas3DModule.h"
#include "visuals/CommonGeometry/ZBezierArc.h"
#include "visuals/CommonGeometry/ZBrokenLine.h"
#include "visuals/CommonGeometry/ZCircleRing.h"
#include "visuals/CommonGeometry/ZCircleTail.h"
#include "visuals/CommonGeometry/ZCubicLine.h"
#include "visuals/CommonGeometry/ZQuadLine.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZRectangleTail.h"
#include "visuals/CommonGeometry/ZRegularPolygon.h"
#include "visuals/CommonGeometry/ZRoundArrow.h"
#include "visuals/CommonGeometry/ZRoundTail.h"
#include "visuals/CommonGeometry/ZSVGShape.h"
#include "visuals/CommonGeometry/ZShape3PArc.h"
#include "visuals/CommonGeometry/ZShapeAngleRing.h"
#include "visuals/CommonGeometry/ZShapeArc.h"
#include "visuals/CommonGeometry/ZShapeBezier.h"
#include "visuals/CommonGeometry/ZShapeCircle.h"
#include "visuals/CommonGeometry/ZShapeCircleSector.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/CommonGeometry/ZShapePolygon.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ShapeAttributeEditor/ZPatternIcon.h"
#include "visuals/ShapeAttributeEditor/ZShapeAttributeEditor.h"
#include "visuals/ShapeAttributeEditor/ZShapeColorIcon.h"
#include "visuals/ShapeAttributeEditor/ZShapeStrokeStyleIcon.h"
#include "visuals/ShapeAttributeEditor/ZShapeStyleIcon.h"
#include "visuals/ShapeEditor/ZShapeEditorContent.h"
#include "visuals/SvgImage/ZSvgBackground.h"
#include "visuals/SvgImage/ZSvgImage.h"
#include "visuals/TextTree/ZTextTree.h"
#include "visuals/TextTree/ZTextTreeNode.h"
#include "visuals/ZCurveMorphEffect/ZArcMorphEffectEditorContent.h"
#include "visuals/ZCurveMorphEffect/ZCurveMorphEffectEditorContent.h"
#include "visuals/ZCurveMorphEffect/ZPathTileEffectContent.h"
#include "visuals/ZRichTextEditor/ZPlainTextEditor.h"
#include "visuals/ZRichTextEditor/ZRichTextEditor.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"
#include "visuals/ZTextShape.h"

#include <QQmlEngine>

namespace {
// Module name shared by the registrations below; QML reaches them with "import Zekra 1.0". The
// "Zekra.Effect" alias and the Canvas3D module do not use it, so changing this string leaves those
// two where they are.
const char *const kUri = "Zekra";

// Runs inside the singleton providers, so its check falls when QML first uses a name, not at
// registration. A null object ends the process through qFatal with the text of the failed
// condition; otherwise the object passes through handToQml() and comes back unchanged. With
// g_history null, for example, the first use of History aborts with "g_history!=NULL" instead of
// leaving QML with a null singleton.
QObject *provide(QObject *object, const char *assertion)
{
    if (!object)
        qFatal("%s", assertion);
    return handToQml(object);
}
} // namespace

// Sets CppOwnership before the engine receives the object. Without it the engine would own what a
// singleton provider returns and delete it on its own destruction, leaving the core's pointer
// dangling. Null is accepted and returned as null, so a caller that needs an object must check for
// it, as provide() does.
QObject *handToQml(QObject *object)
{
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

// Makes the classes known to QML; no instance is created here. Each template call needs the
// complete class with its meta-object and, for a creatable type, a default constructor, which is
// why their headers are included above. The string is the name documents write: changing it breaks
// them even when the class stays the same, while renaming a class and keeping its string does not.
void registerQmlTypes()
{
    // In the order of the module's type list.
    qmlRegisterType<ZTmTerminal>(kUri, 1, 0, "ZTmTerminal");
    // ZTmClient and ZTmServer also serve as singleton types in registerTerminalSingleton(), under
    // names without the leading Z. Writing ZTmClient { } in a document makes a new object, while
    // TmClient stands for the one behind g_mobileClient.
    qmlRegisterType<ZTmClient>(kUri, 1, 0, "ZTmClient");
    qmlRegisterType<ZTmServer>(kUri, 1, 0, "ZTmServer");
    qmlRegisterType<ZMattingResultView>(kUri, 1, 0, "ZMattingResultView");
    qmlRegisterType<ZMattingShapeView>(kUri, 1, 0, "ZMattingShapeView");
    qmlRegisterType<ZPopup>(kUri, 1, 0, "ZPopup");
    qmlRegisterType<ZAttribute>(kUri, 1, 0, "ZAttribute");
    qmlRegisterType<ZAttributeEditor>(kUri, 1, 0, "ZAttributeEditor");
    // This is the one class that is creatable here and also published by registerQmlSingletons():
    // the singleton Explorer hands out the view that explorer() returns, whereas ZExplorer { }
    // asks the engine for a new object.
    qmlRegisterType<ZExplorer>(kUri, 1, 0, "ZExplorer");
    qmlRegisterType<ZTool>(kUri, 1, 0, "ZTool");
    qmlRegisterType<ZCreator>(kUri, 1, 0, "ZCreator");
    qmlRegisterType<ZEditor>(kUri, 1, 0, "ZEditor");
    qmlRegisterType<ZShapeEditorContent>(kUri, 1, 0, "ZShapeEditorContent");
    qmlRegisterType<ZEditable>(kUri, 1, 0, "ZEditable");
    qmlRegisterType<ZAbstractSymbolElement>(kUri, 1, 0, "ZAbstractSymbolElement");
    qmlRegisterType<ZSymbolVisual>(kUri, 1, 0, "ZSymbolVisual");
    qmlRegisterType<ZSymbolEffect>(kUri, 1, 0, "ZSymbolEffect");
    qmlRegisterType<ZSymbolEffectGroup>(kUri, 1, 0, "ZSymbolEffectGroup");
    qmlRegisterType<ZSymbolFrame>(kUri, 1, 0, "ZSymbolFrame");
    qmlRegisterType<ZSymbol>(kUri, 1, 0, "ZSymbol");
    qmlRegisterType<ZBackground>(kUri, 1, 0, "ZBackground");
    qmlRegisterType<ZPage>(kUri, 1, 0, "ZPage");
    qmlRegisterType<ZStage>(kUri, 1, 0, "ZStage");
    // Among the named entries, this is the one whose QML name differs from its class. It and the
    // next registration share a single C++ class, so an object made through either name is a
    // ZBlender to C++ code and passes the same casts.
    qmlRegisterType<ZBlender>(kUri, 1, 0, "ZBlenderBase");
    // Blender templates name the class "ZBlender" of module "Zekra.Effect".
    qmlRegisterType<ZBlender>("Zekra.Effect", 1, 0, "ZBlender");
    qmlRegisterType<ZDocumentTemplate>(kUri, 1, 0, "ZDocumentTemplate");
    qmlRegisterType<ZRichTextEditor>(kUri, 1, 0, "ZRichTextEditor");
    qmlRegisterType<ZPlainTextEditor>(kUri, 1, 0, "ZPlainTextEditor");
    qmlRegisterType<ZExplorerReferece>(kUri, 1, 0, "ZExplorerReferece");
    qmlRegisterType<ZCreatorOption>(kUri, 1, 0, "ZCreatorOption");
    qmlRegisterType<ZGeometry>(kUri, 1, 0, "ZGeometry");
    qmlRegisterType<ZRectangle>(kUri, 1, 0, "ZRectangle");
    qmlRegisterType<ZCubicLine>(kUri, 1, 0, "ZCubicLine");
    qmlRegisterType<ZQuadLine>(kUri, 1, 0, "ZQuadLine");
    qmlRegisterType<ZRegularPolygon>(kUri, 1, 0, "ZRegularPolygon");
    qmlRegisterType<ZShapeLine>(kUri, 1, 0, "ZShapeLine");
    qmlRegisterType<ZShapeCircle>(kUri, 1, 0, "ZShapeCircle");
    qmlRegisterType<ZShapeBezier>(kUri, 1, 0, "ZShapeBezier");
    qmlRegisterType<ZSVGShape>(kUri, 1, 0, "ZSVGShape");
    qmlRegisterType<ZShapePath>(kUri, 1, 0, "ZShapePath");
    qmlRegisterType<ZShapeText>(kUri, 1, 0, "ZShapeText");
    qmlRegisterType<ZShapePolygon>(kUri, 1, 0, "ZShapePolygon");
    qmlRegisterType<ZShapeCircleSector>(kUri, 1, 0, "ZShapeCircleSector");
    qmlRegisterType<ZShapeAngleRing>(kUri, 1, 0, "ZShapeAngleRing");
    qmlRegisterType<ZRectangleTail>(kUri, 1, 0, "ZRectangleTail");
    qmlRegisterType<ZRoundTail>(kUri, 1, 0, "ZRoundTail");
    qmlRegisterType<ZCircleTail>(kUri, 1, 0, "ZCircleTail");
    qmlRegisterType<ZRoundArrow>(kUri, 1, 0, "ZRoundArrow");
    qmlRegisterType<ZShapeArc>(kUri, 1, 0, "ZShapeArc");
    qmlRegisterType<ZBezierArc>(kUri, 1, 0, "ZBezierArc");
    qmlRegisterType<ZBrokenLine>(kUri, 1, 0, "ZBrokenLine");
    qmlRegisterType<ZCircleRing>(kUri, 1, 0, "ZCircleRing");
    qmlRegisterType<ZShape3PArc>(kUri, 1, 0, "ZShape3PArc");
    qmlRegisterType<ZAttributePoint>(kUri, 1, 0, "ZAttributePoint");
    qmlRegisterType<ZAttributePointModel>(kUri, 1, 0, "ZAttributePointModel");
    qmlRegisterType<ZShape>(kUri, 1, 0, "ZShape");
    qmlRegisterType<ZStyleShape>(kUri, 1, 0, "ZStyleShape");
    qmlRegisterType<ZTextShape>(kUri, 1, 0, "ZTextShape");
    qmlRegisterType<ZSvgImage>(kUri, 1, 0, "ZSvgImage");
    qmlRegisterType<ZShapeAttributeEditor>(kUri, 1, 0, "ZShapeAttributeEditor");
    qmlRegisterType<ZPatternIcon>(kUri, 1, 0, "ZPatternIcon");
    qmlRegisterType<ZShapeStyleIcon>(kUri, 1, 0, "ZShapeStyleIcon");
    qmlRegisterType<ZGradientModel>(kUri, 1, 0, "ZGradientModel");
    qmlRegisterType<ZGradient>(kUri, 1, 0, "ZGradient");
    qmlRegisterType<ZSvgBackground>(kUri, 1, 0, "ZSvgBackground");
    qmlRegisterType<ZHistogram>(kUri, 1, 0, "ZHistogram");
    qmlRegisterType<ZCanvas>(kUri, 1, 0, "ZCanvas");
    // Only for its enumerators (the editing modes): the resource library makes the one editor.
    qmlRegisterUncreatableType<ZCanvasEditor>(kUri, 1, 0, "ZCanvasEditor",
                                              QStringLiteral("made by the resource library"));
    qmlRegisterType<ZColorDialogHelper>(kUri, 1, 0, "ZColorDialogHelper");
    qmlRegisterType<ZTextTreeNode>(kUri, 1, 0, "ZTextTreeNode");
    qmlRegisterType<ZTextTree>(kUri, 1, 0, "ZTextTree");
    qmlRegisterType<ZArgument>(kUri, 1, 0, "ZArgument");
    qmlRegisterType<ZString>(kUri, 1, 0, "ZString");
    qmlRegisterType<ZUrl>(kUri, 1, 0, "ZUrl");
    qmlRegisterType<ZImageUrl>(kUri, 1, 0, "ZImageUrl");
    qmlRegisterType<ZImageSetArgument>(kUri, 1, 0, "ZImageSetArgument");
    qmlRegisterType<ZVideoUrl>(kUri, 1, 0, "ZVideoUrl");
    qmlRegisterType<ZAudioUrl>(kUri, 1, 0, "ZAudioUrl");
    qmlRegisterType<ZVectorGraphArgument>(kUri, 1, 0, "ZVectorGraphArgument");
    qmlRegisterType<ZTableArgument>(kUri, 1, 0, "ZTableArgument");
    qmlRegisterType<ZCurveMorphEffectEditorContent>(kUri, 1, 0, "ZCurveMorphEffectEditorContent");
    qmlRegisterType<ZArcMorphEffectEditorContent>(kUri, 1, 0, "ZArcMorphEffectEditorContent");
    qmlRegisterType<ZPathTileEffectContent>(kUri, 1, 0, "ZPathTileEffectContent");
    qmlRegisterType<ZCameraAndOutput>(kUri, 1, 0, "ZCameraAndOutput");
    qmlRegisterType<ZVideoProbe>(kUri, 1, 0, "ZVideoProbe");
    qmlRegisterType<ZMagicMattingCreator>(kUri, 1, 0, "ZMagicMattingCreator");
    qmlRegisterType<ZMeasurementTransform>(kUri, 1, 0, "ZMeasurementTransform");
    qmlRegisterType<ZCanvas3D>(kUri, 1, 0, "ZCanvas3D");
    qmlRegisterType<Z3DVisual>(kUri, 1, 0, "Z3DVisual");
    qmlRegisterType<ZMapStage>(kUri, 1, 0, "ZMapStage");
    qmlRegisterType<ZMapGrid>(kUri, 1, 0, "ZMapGrid");
    qmlRegisterType<ZMapBorderBase>(kUri, 1, 0, "ZMapBorderBase");
    qmlRegisterType<ZMapDecoration>(kUri, 1, 0, "ZMapDecoration");
    qmlRegisterType<ZMapPointLayer>(kUri, 1, 0, "ZMapPointLayer");
    qmlRegisterType<ZSpatialScaleBar>(kUri, 1, 0, "ZSpatialScaleBar");
    // The style property's type, so QML can assign a chart style declared inline.
    qmlRegisterAnonymousType<ZChartStyle>(kUri, 1);
    qmlRegisterType<ZChartView>(kUri, 1, 0, "ZChartView");
    qmlRegisterType<ZPieChart>(kUri, 1, 0, "ZPieChart");
    qmlRegisterType<ZBarChart>(kUri, 1, 0, "ZBarChart");
    qmlRegisterType<ZSplineChart>(kUri, 1, 0, "ZSplineChart");
    qmlRegisterType<ZMapChart>(kUri, 1, 0, "ZMapChart");
    qmlRegisterType<ZMapChartPreview>(kUri, 1, 0, "ZMapChartPreview");
    qmlRegisterType<ZGisRegionSource>(kUri, 1, 0, "ZGisRegionSource");
    qmlRegisterType<ZShapeColorIcon>(kUri, 1, 0, "ZShapeColorIcon");
    qmlRegisterType<ZShapeStrokeStyleIcon>(kUri, 1, 0, "ZShapeStrokeStyleIcon");
    qmlRegisterType<ZStageThumbnail>(kUri, 1, 0, "ZStageThumbnail");
    qmlRegisterType<ZCropFrame>(kUri, 1, 0, "ZCropFrame");
    qmlRegisterType<ZLayerListModel>(kUri, 1, 0, "ZLayerListModel");
    // The 3D visual's own QML imports "QtCanvas3D" 1.0, which must exist before the first
    // ZCanvas3D is made.
    registerCanvas3DModule();
}

// The lambda reads g_logger when QML first uses Logger, not when this function runs, and the
// engine then keeps that object. Replacing g_logger later would not reach an engine that has
// already used the name.
void registerLoggerSingleton()
{
    qmlRegisterSingletonType<ZLogger>(kUri, 1, 0, "Logger", [](QQmlEngine *, QJSEngine *) {
        return provide(g_logger, "g_logger!=NULL");
    });
}

// Publishes one of two names: TmClient when mobile is true, TmServer when it is false. The other
// name stays unregistered, so QML shared by both modes must not rely on it. The flag has to agree
// with the object start-up made: with mobile true and g_mobileClient null, the first use of
// TmClient stops the process.
void registerTerminalSingleton(bool mobile)
{
    if (mobile) {
        qmlRegisterSingletonType<ZTmClient>(kUri, 1, 0, "TmClient", [](QQmlEngine *, QJSEngine *) {
            return provide(g_mobileClient, "g_mobileClient != NULL");
        });
    } else {
        qmlRegisterSingletonType<ZTmServer>(kUri, 1, 0, "TmServer", [](QQmlEngine *, QJSEngine *) {
            return provide(g_mobileServer, "g_mobileServer != NULL");
        });
    }
}

// Separate from registerQmlSingletons(), so MobileUtil can be published once g_mobileUtil is set,
// without waiting for the objects behind the late singletons.
void registerMobileUtilSingleton()
{
    qmlRegisterSingletonType<ZMobileUtil>(kUri, 1, 0, "MobileUtil", [](QQmlEngine *, QJSEngine *) {
        return provide(g_mobileUtil, "g_mobileUtil != NULL");
    });
}

// Nothing is created here and no global is read: a provider runs when QML first uses its name,
// once per engine, and the engine keeps the pointer it returns. That object must really be of the
// template class, since the members QML sees are taken from there. A new singleton needs its
// object in place before QML can use the name, and alive for as long as QML may still evaluate it.
void registerQmlSingletons()
{
    // The singleton has the same name as the module, so after a plain "import Zekra 1.0" a
    // document writes Zekra.member to reach the ZEngine object.
    qmlRegisterSingletonType<ZEngine>(kUri, 1, 0, "Zekra", [](QQmlEngine *, QJSEngine *) {
        return provide(g_engine, "g_engine!=NULL");
    });
    // The object comes from instance() instead of a global and goes straight to handToQml(), so
    // the null check of provide() does not apply here.
    qmlRegisterSingletonType<ZDeferredStartupState>(
        kUri, 1, 0, "DeferredStartup",
        [](QQmlEngine *, QJSEngine *) { return handToQml(ZDeferredStartupState::instance()); });
    qmlRegisterSingletonType<ZResource>(kUri, 1, 0, "Resource", [](QQmlEngine *, QJSEngine *) {
        return provide(g_resource, "g_resource!=NULL");
    });
    // The engine gives the view a QML context of its own, so the view must not come from QML
    // (it would already have one): the program makes its page view in C++.
    qmlRegisterSingletonType<ZExplorer>(
        kUri, 1, 0, "Explorer", [](QQmlEngine *, QJSEngine *) { return handToQml(explorer()); });
    // QML sees the members of ZSelector, while the C++ accessor selector() is declared to return
    // the base name ZTool. ZSelector has no entry in the creatable list, so documents can use this
    // object but cannot make another.
    qmlRegisterSingletonType<ZSelector>(kUri, 1, 0, "Selector", [](QQmlEngine *, QJSEngine *) {
        return provide(g_selector, "g_selector!=NULL");
    });
    qmlRegisterSingletonType<ZPan>(kUri, 1, 0, "Pan", [](QQmlEngine *, QJSEngine *) {
        return provide(g_pan, "g_pan !=NULL");
    });
    qmlRegisterSingletonType<ZSmartShapeCreator>(
        kUri, 1, 0, "SmartShapeCreator", [](QQmlEngine *, QJSEngine *) {
            return provide(g_smartShapeCreator, "g_smartShapeCreator !=NULL");
        });
    qmlRegisterSingletonType<ZSmartMattingPixel>(
        kUri, 1, 0, "SmartMattingPixel", [](QQmlEngine *, QJSEngine *) {
            return provide(g_smartMattingPixel, "g_smartMattingPixel !=NULL");
        });
    // FormatBrush and SymbolOutline share the class ZSelectOperator; only the provider decides
    // which object a name stands for, so the class alone does not tell them apart. The accessors
    // return references, which leaves provide() nothing to test: the accessor itself stops the
    // process when its object is missing.
    qmlRegisterSingletonType<ZSelectOperator>(
        kUri, 1, 0, "FormatBrush",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return handToQml(&formatBrush()); });
    qmlRegisterSingletonType<ZSelectOperator>(
        kUri, 1, 0, "SymbolOutline",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return handToQml(&symbol2Shape()); });
    qmlRegisterSingletonType<ZSymbolMergeTool>(
        kUri, 1, 0, "SymbolMerge", [](QQmlEngine *, QJSEngine *) {
            return provide(g_symbolMergeTool, "g_symbolMergeTool!=NULL");
        });
    // The engine keeps the first object it gets, so Document in QML matches g_document only while
    // that same ZDocument stays in place. Putting another object behind the global would leave
    // existing bindings on the old one.
    qmlRegisterSingletonType<ZDocument>(kUri, 1, 0, "Document", [](QQmlEngine *, QJSEngine *) {
        return provide(g_document, "g_document!=NULL");
    });
    qmlRegisterSingletonType<ZDesigner>(kUri, 1, 0, "Designer", [](QQmlEngine *, QJSEngine *) {
        return provide(g_designer, "g_designer!=NULL");
    });
    qmlRegisterSingletonType<ZHistory>(kUri, 1, 0, "History", [](QQmlEngine *, QJSEngine *) {
        return provide(g_history, "g_history!=NULL");
    });
    // The queue is looked up through installed() at the first use of ShellCommands, so it must be
    // installed by then. A null result stops the process, with the call itself as the message.
    qmlRegisterSingletonType<ZShellCommandQueue>(
        kUri, 1, 0, "ShellCommands", [](QQmlEngine *, QJSEngine *) {
            return provide(ZShellCommandQueue::installed(), "ZShellCommandQueue::installed()");
        });
    // Follows the same rule as ShellCommands: the request has to be installed before the first
    // use, and one installed later in its place would not reach an engine that already holds the
    // first.
    qmlRegisterSingletonType<ZExportRequest>(
        kUri, 1, 0, "ExportRequest", [](QQmlEngine *, QJSEngine *) {
            return provide(ZExportRequest::installed(), "ZExportRequest::installed()");
        });
    // A null g_clipboard is fatal here, whereas ZCoreClipboardState::canPaste() accepts it and
    // answers false.
    qmlRegisterSingletonType<ZClipboard>(kUri, 1, 0, "Clipboard", [](QQmlEngine *, QJSEngine *) {
        return provide(g_clipboard, "g_clipboard!=NULL");
    });
    // Qt Quick Controls has a type of this name too. In a document that imports both modules
    // unqualified, the later import wins, so qualify one of them to be sure which is meant.
    qmlRegisterSingletonType<ZToolTip>(kUri, 1, 0, "ToolTip", [](QQmlEngine *, QJSEngine *) {
        return provide(g_tooltip, "g_tooltip !=NULL");
    });
    // This function has no mobile branch, so MapEditor and the names above exist in both modes,
    // and the objects behind them must exist in both before QML uses them.
    qmlRegisterSingletonType<ZMapEditor>(kUri, 1, 0, "MapEditor", [](QQmlEngine *, QJSEngine *) {
        return provide(g_mapEditor, "g_mapEditor!=NULL");
    });
}
