#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class ZGrabObject;
class ZSymbol;

// Writes a small template library for tests in the layout the resource library reads: under
// <template folder>/systemLibrary/Template/<Category>/ one folder per template with its
// "info.json" and "define.qml", listed by GUID in the category's "index.json". The library is
// read when the core starts, so templates are written before ZekraCoreFixture::start().
//
// addStandardTemplates() writes one template of each kind under the fixed GUIDs below; every
// editable one carries a ZAttribute child and answers onSetArgs, so tests of the elements,
// the symbol, the editor and the document can make them with create*ByGuid.
class ZTestTemplateLibrary
{
public:
    enum Category { Visual, Background, Effect, Frame, Blender };

    // A plain visual, 100 x 80, its editor rectangle bound to (0, 0, width, height), so a
    // loaded item size sets it. Attributes: "label" (string
    // "visual"), "level" (real 1), "fill" (colour "#ff0000"). onSetArgs(args) copies
    // args.label and args.level into the attributes when present.
    static QString visualGuid() { return QStringLiteral("7E57A1A1-0000-4000-8000-000000000001"); }
    // A text visual, 120 x 30, under one of the GUIDs the program treats as text (attribute
    // "text"); editor rectangle bound like the plain visual's.
    static QString textVisualGuid()
    {
        return QStringLiteral("C29DAF42-83A3-476C-A223-F73BD5062D91");
    }
    // A photo frame (frame type 1) with attribute "border" (real 2).
    static QString photoFrameGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-000000000002");
    }
    // A rectangle frame (frame type 3) with attribute "border" (real 1).
    static QString rectangleFrameGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-000000000003");
    }
    // An effect that keeps the geometry, attribute "strength" (real 0.5).
    static QString effectGuid() { return QStringLiteral("7E57A1A1-0000-4000-8000-000000000004"); }
    // An effect that changes the geometry (tranformational), attribute "angle" (real 15).
    static QString transformEffectGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-000000000005");
    }
    // The background every new stage gets (the library's default background GUID).
    static QString backgroundGuid()
    {
        return QStringLiteral("EA843419-44BB-4DF5-8E4F-BE53AE99D1A4");
    }

    // The gradient background, written by addGradientBackground(): its attribute object holds
    // the stop list in the property "gradientModel" (a ZGradientModel with white at 0 and
    // black at 1).
    static QString gradientBackgroundGuid()
    {
        return QStringLiteral("BA5F4F01-6006-4DD6-8E90-B98EEBC1BEB8");
    }

    // A blender (QML type ZBlenderBase) in the default region, written by addTestBlender();
    // its "heldSymbols" counts the items in both sources, as a template's QML sees them.
    static QString blenderGuid() { return QStringLiteral("7E57A1A1-0000-4000-8000-000000000006"); }

    explicit ZTestTemplateLibrary(const QString &templateFolder);

    // Writes a template folder named after guid with "info.json" ({"type": typeWord, "guid",
    // "name"} and the members of extraInfo) and "define.qml" holding qml, and appends the
    // GUID to the category's index. For page transitions "info.bl" is written and typeWord
    // is not used. False when a file cannot be written.
    bool addTemplate(Category category, const QString &guid, const QString &typeWord,
                     const QByteArray &qml, const QString &name = QString(),
                     const QJsonObject &extraInfo = QJsonObject());
    // The templates above, with names "Test visual", "Test text", "Test photo frame",
    // "Test rectangle frame", "Test effect", "Test transform effect" and "Test background".
    bool addStandardTemplates();
    // The page picture background (the program's GUID), written by addPagePictureBackground()
    // with the name "Test page picture": its attribute "pagePictureSource" (url) is the
    // picture it shows.
    static QString pagePictureBackgroundGuid()
    {
        return QStringLiteral("F1810F8C-D078-4767-89D1-3B172A25AD04");
    }
    bool addPagePictureBackground();
    // The blender template above, named "Test blender".
    bool addTestBlender();
    // The gradient background above, named "Test gradient background".
    bool addGradientBackground();

    QString categoryFolder(Category category) const;
    QString templateFolder(Category category, const QString &guid) const;

    // --- User packages of a resource folder ---
    // The resource library reads them when it starts; the tests that need real saved stages
    // write them with the core running and then let the library read its folders again.

    // <resourceFolder>/Packages/<guid>.
    static QString packageFolder(const QString &resourceFolder, const QString &guid);
    // Writes the package's "index.json": {"name", "guid", "authorId": -1, "icon": "",
    // "type": typeWords}.
    static bool addPackage(const QString &resourceFolder, const QString &guid, const QString &name,
                           const QString &typeWords = QStringLiteral("PT_DocumentTemplate"));
    // Writes "Packages/index.json": one {"guid", "visible"} per entry, in this order.
    static bool writePackagesIndex(const QString &resourceFolder,
                                   const QList<QPair<QString, bool>> &packages);
    // Appends {"guid", "visible": true} to the sub-category subName of the category index in
    // categoryFolder (created with "type": kindWord when missing; the sub-category is added
    // at the end when missing).
    static bool listInCategory(const QString &categoryFolder, const QString &kindWord,
                               const QString &subName, const QString &guid);
    // index (a category index object) with item appended to the items of its sub-category
    // subName, which is added at the end when missing.
    static QJsonObject withSubItem(QJsonObject index, const QString &subName,
                                   const QJsonObject &item);
    // Writes a favourite folder <categoryFolder>/<guid>/: "info.ini" (group "INFO": "type",
    // "categorize" subName, "guid", "name") and "favority.json" holding favority, then lists
    // the GUID under subName.
    static bool addFavorite(const QString &categoryFolder, const QString &kindWord,
                            const QString &subName, int type, const QString &guid,
                            const QByteArray &favority);
    // A collected stage (or, with another type, whatever object is) in the package's
    // "Document/Stage" category: object saved into "favority.json" with
    // ZGrabObject::saveToUrl, with the files it uses beside it.
    static bool addCollectedStage(const QString &packageFolder, const QString &subName,
                                  const QString &guid, ZGrabObject *object, int type = 2);
    // A collected document in the package's "Document/Template" category: its
    // "favority.json" is an INI file whose group "INFO" holds "MainStage",
    // "SubStageCategorize" and "UniformSwitcher"; a null text leaves its key out.
    static bool addCollectedDocument(const QString &packageFolder, const QString &subName,
                                     const QString &guid, const QString &mainStage,
                                     const QString &stageSubCategorize,
                                     const QString &uniformSwitcher);

    // --- Shape visuals ---
    // A styled shape (QML type ZStyleShape) whose geometry is a rectangle (ZRectangle), and
    // one whose geometry is a straight line (ZShapeLine), written by addShapeTemplates()
    // with the names "Test rectangle shape" and "Test line shape".
    static QString rectangleShapeGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-0000000005A1");
    }
    static QString lineShapeGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-0000000005A2");
    }
    bool addShapeTemplates();

    // --- Shapes for the shape editing commands ---
    // Written by addShapeEditingTemplates(): a styled polygon shape (ZShapePolygon) under the
    // GUID the polygon conversion creates, a text shape (ZShapeText) under the program's text
    // shape GUID, a regular polygon shape (ZRegularPolygon, five edges, out of star mode) and
    // a circle shape (ZShapeCircle), named "Test polygon shape", "Test text shape", "Test
    // regular polygon shape" and "Test circle shape". The text shape's attribute object holds
    // the text in a page argument "text" (a ZString, "AB" at first) to which the geometry's
    // text is bound, and the font in "font" (DejaVu Sans, 40 pixels).
    static QString polygonShapeGuid()
    {
        return QStringLiteral("914A4E9F-ECB8-435F-90F6-B616A7439D01");
    }
    static QString textShapeGuid()
    {
        return QStringLiteral("E177B410-8950-48FC-9A32-C8E0DCA9D385");
    }
    static QString regularPolygonShapeGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-0000000005A3");
    }
    static QString circleShapeGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-0000000005A4");
    }
    bool addShapeEditingTemplates();

    // --- Favourite folders with chosen keys ---
    // Writes <folder>/info.ini holding exactly the keys of info in group "INFO" (in key
    // order) and, unless favority is null, <folder>/favority.json holding it. The folder is
    // created; nothing is listed in a category index.
    static bool writeFavoriteFolder(const QString &folder, const QVariantMap &info,
                                    const QByteArray &favority = QByteArray("{}"));
    // Saves object into <folder>/favority.json with ZGrabObject::saveToUrl (the files it uses
    // beside it) and writes info.ini as writeFavoriteFolder does.
    static bool writeFavoriteObject(const QString &folder, const QVariantMap &info,
                                    ZGrabObject *object);

    // --- The library's font folder ---
    // <templateFolder>/systemLibrary/common/Font.
    static QString fontFolder(const QString &templateFolder);
    // Copies the font file fontFile into the font folder (created when missing) as name.
    static bool addFontFile(const QString &templateFolder, const QString &fontFile,
                            const QString &name);
    // Writes name into the font folder holding bytes that are no font.
    static bool addBrokenFontFile(const QString &templateFolder, const QString &name);

    // --- Template folders with chosen files ---
    // Writes a template folder as the library's loaders read it: folder/<describingFile>
    // ("info.json" for templates, "info.bl" for page transitions, "info.ps" for page
    // switchers) holding the bytes of description as they are, so a test can write any JSON,
    // and folder/define.qml holding qml unless qml is null. False when a file cannot be
    // written.
    static bool writeTemplateFolder(const QString &folder, const QString &describingFile,
                                    const QByteArray &description,
                                    const QByteArray &qml = QByteArray());
    // The same with a JSON object as the description.
    static bool writeTemplateFolder(const QString &folder, const QString &describingFile,
                                    const QJsonObject &description,
                                    const QByteArray &qml = QByteArray());

    // --- Categories whose items are entries of the index ---
    // Writes <categoryFolder>/index.json (the folder is created, an old index replaced):
    // {"name", "guid", "type": kindWord, "subs": [{"name": subName, "items": entries}]}; an
    // empty name or GUID leaves its key out.
    static bool writeInlineCategory(const QString &categoryFolder, const QString &kindWord,
                                    const QString &subName, const QJsonArray &entries,
                                    const QString &name = QString(),
                                    const QString &guid = QString());
    // Writes a width x height picture filled with color as <folder>/<name> (format by the
    // suffix), creating the folder. The path, or an empty text when it cannot be written.
    static QString writePicture(const QString &folder, const QString &name, int width, int height,
                                const QColor &color = QColor(200, 40, 40));

    // --- Map files and page-size presets of a resource folder ---
    // Writes <resourceFolder>/svgmap/system/<name> holding an SVG document with one "path"
    // element per entry of paths: the entry's key is the "title" (an empty key leaves the
    // attribute out), its value the outline "d" (an empty value leaves "d" out). The path, or
    // an empty text when it cannot be written.
    static QString addSystemMapFile(const QString &resourceFolder, const QString &name,
                                    const QList<QPair<QString, QString>> &paths);
    // Writes <resourceFolder>/svgmap/custom/<name> holding a map file whose "paths" object has
    // one key per shape name. The path, or an empty text when it cannot be written.
    static QString addCustomMapFile(const QString &resourceFolder, const QString &name,
                                    const QStringList &shapeNames);
    // Writes <resourceFolder>/documentSizeTemplate.json holding the bytes of json as they are.
    static bool writeDocumentSizeTemplate(const QString &resourceFolder, const QByteArray &json);

    // --- Templates naming their tools ---
    // Written by addToolTemplates(): a visual (ZSymbolVisual with a ZAttribute "label")
    // named "Test tool visual" whose folder also holds "creator.qml" (a ZCreator),
    // "creatorOption.qml" (a ZCreatorOption), "editor.qml" (a ZEditor) and
    // "attributeEditor.qml" (a ZAttributeEditor), with the creator parameter {"points": 3};
    // and a visual named "Test crossed tools" whose "creator" names the first one's
    // "editor.qml", whose "editor" names its "creator.qml" and whose "attributeEditor" names
    // its "attributeEditor.qml" (all as absolute file URLs).
    static QString toolVisualGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-0000000007A1");
    }
    static QString crossedToolsGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-0000000007A2");
    }
    bool addToolTemplates();
    // The tool files of the tool visual, by file name ("creator.qml", "editor.qml", ...).
    QUrl toolFileUrl(const QString &fileName) const;
    // Writes <templateFolder>/systemLibrary/common/ZPageAttributeEditor.qml, the panel of
    // pages without template (a ZAttributeEditor). Its path, or an empty text on failure.
    static QString addPageAttributeEditor(const QString &templateFolder);

    // --- Text styles, collected symbols and a collected stage ---
    // The library's text visual (the GUID the program creates texts from), written by
    // addTextStyleVisual() with the name "Test text style": 200 x 50, its editor rectangle
    // bound to (0, 0, width, height) and a child item of its size (its box); attribute
    // object with the text in a page argument "text" (a ZString, "text" at first) and the
    // font in "font" (DejaVu Sans, 20 pixels).
    // onSetArgs(args) takes args.text into the argument and, for a rectangle (or any value
    // with a width and a height), its size.
    static QString textStyleVisualGuid()
    {
        return QStringLiteral("E3A8277A-EA47-455C-91CC-009E17A5B036");
    }
    bool addTextStyleVisual();

    // A collected symbol in the package's "Symbol" category (kind word "Symbol"): symbol
    // saved into "favority.json" with ZSymbol::saveToUrl, with the files it uses beside it;
    // "info.ini" of kind 1 (a symbol) carrying "effect", "frame", "shape" and the "itemType"
    // of the symbol, so the library reads it without refreshing it.
    static bool addCollectedSymbol(const QString &packageFolder, const QString &subName,
                                   const QString &guid, ZSymbol *symbol);

    // The collected items of addCollectedItems(), in the package collectedPackageGuid()
    // ("Test collection", kinds PT_Symbol and PT_DocumentTemplate), sub-category "Test":
    // a symbol with the plain visual at opacityVs 0.5 carrying the rectangle frame and one
    // test effect; a text style (a symbol with the text style visual, opacityVs 0.75, text
    // "style", the photo frame); and a stage 640 x 480 named "Collected stage" holding one
    // symbol with the plain visual.
    static QString collectedPackageGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-00000000C011");
    }
    static QString collectedSymbolGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-00000000C012");
    }
    static QString collectedTextStyleGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-00000000C013");
    }
    static QString collectedStageGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-00000000C014");
    }
    // Writes them into the resource folder. They are saved as the program saves them, so
    // the core must be running with the standard templates and the text style visual; the
    // library then has to read its folders again (ZResource::uninitialize and initialize) to
    // see them.
    static bool addCollectedItems(const QString &resourceFolder);

    // --- Templates and collected items for creation by GUID ---
    // Written by addCreationTemplates(): the image visual under the program's image visual
    // GUID (lower case, as the program names it), named "Test image": a ZSymbolVisual with
    // attribute "file" (url) showing that picture; onSetArgs(args) takes args.url into
    // "file" and args.size (when given) as its size, and keeps args in the visual's own
    // property "receivedArgs".
    static QString imageVisualGuid()
    {
        return QStringLiteral("4506ffff-c4aa-4859-944d-33c3dcecce1c");
    }
    // A visual template whose QML root is a geometry (ZRectangle), named "Test geometry";
    // onSetArgs(args) keeps args in the geometry's property "receivedArgs".
    static QString geometryVisualGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-0000000006C1");
    }
    // A visual template whose QML root is a plain Item (neither a visual nor a geometry),
    // named "Test wrong class".
    static QString wrongClassVisualGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-0000000006C2");
    }
    bool addCreationTemplates();
    // A collected object in the category folder categoryFolder of a package ("/Background",
    // "/Symbol", "/EffectGroup", "/Document/Stage", ..., as the package names it; kind word
    // kindWord when the index is new): object saved into <guid>/favority.json with
    // ZGrabObject::saveToUrl (a symbol with ZSymbol::saveToUrl), "info.ini" of favourite kind
    // type, and the GUID listed under subName. For a symbol favourite "info.ini" also carries
    // "effect", "frame", "shape" and "itemType", so the library reads it without refreshing
    // it.
    static bool addCollectedObject(const QString &packageFolder, const QString &categoryFolder,
                                   const QString &kindWord, const QString &subName,
                                   const QString &guid, ZGrabObject *object, int type);

    // --- A template drawn by its creator ---
    // Written by addCreatorTemplates(): a styled rectangle shape named "Test drawn box"
    // (square corners, the style new shapes get) whose geometry takes the arguments
    // {x1, y1, x2, y2} (design page coordinates) as its two corners, and whose folder holds
    // "creator.qml", a ZCreator that draws it: a left press emits stepCreate with the box from
    // the press to the pointer, each move with the left button down emits it again, and the
    // left release emits completeCreate with the final box, carrying "repeatTool" when the
    // creator's property "repeat" is true. Right presses only count in its property
    // "rightPresses".
    static QString drawnBoxGuid() { return QStringLiteral("7E57A1A1-0000-4000-8000-0000000008A1"); }
    bool addCreatorTemplates();

    // --- A morph effect for the on-page morph editors ---
    // Written by addMorphEffectTemplate(): an effect named "Test morph effect" (100 x 80)
    // whose attribute "controlPoints" holds the list of points of a curve of two nodes,
    // (10, 40) (20, 40) (40, 40) and (60, 40) (80, 40) (90, 40), in the effect's stored
    // coordinates. Its QML method updateControlPoints() copies that list into its property
    // "__cps" and counts its calls in "updateCalls".
    static QString morphEffectGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-0000000009A1");
    }
    bool addMorphEffectTemplate();

    // --- Effect and frame packages for the decoration editors ---
    // Writes the two test effects above ("Test effect", "Test transform effect") into the
    // template folder, for libraries (such as a copy of the shipped one) that have none.
    bool addTestEffects();
    // The user packages of addDecorationPackages(): "Test effects" (PT_Effect) whose effect
    // group category "Test effect groups" holds one collected effect group (a symbol with the
    // visual of visualGuid carrying the test effect), and "Test frames" (PT_PhotoFrame) whose
    // photo frame category "Test frames" holds, in this order, a stamp photo frame and a mask
    // frame entry with their pictures beside the index:
    //   stamp: "stamp.png" 60 x 60, mask "clip.png" 40 x 30, borders 10, 11, 12, 13, tile 2,
    //          hue 0.1, saturation 0.2, lightness 0.3, opacity 0.9, colour true,
    //          sourceOnTop true, margins 4;
    //   mask:  "mask.png" 50 x 50, tile 11 (mode 1), opacity 0.8, colour true, margins 6.
    // "Packages/index.json" lists the two packages. The core must be running with the test
    // effects; the library then has to read its folders again to see the packages.
    static QString decorationEffectPackageGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-00000000D001");
    }
    static QString decorationFramePackageGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-00000000D002");
    }
    static QString collectedEffectGroupGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-00000000D003");
    }
    static QString stampFrameItemGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-00000000D004");
    }
    static QString maskFrameItemGuid()
    {
        return QStringLiteral("7E57A1A1-0000-4000-8000-00000000D005");
    }
    static bool addDecorationPackages(const QString &resourceFolder, const QString &visualGuid);

private:
    bool appendToIndex(Category category, const QString &guid);

    QString m_root;
};
