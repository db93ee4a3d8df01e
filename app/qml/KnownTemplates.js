.pragma library

// The GUIDs of the templates the shell names, each once. Files import it by its path relative
// to their own folder, e.g. `import "../../qml/KnownTemplates.js" as KnownTemplates`.

// Backgrounds
var transparentBackground = "318D064C-ACC8-4BBA-84C9-F8B48EF6170D";
var colorBackground = "EA843419-44BB-4DF5-8E4F-BE53AE99D1A4";
var gradientBackground = "BA5F4F01-6006-4DD6-8E90-B98EEBC1BEB8";
var pictureBackground = "F1810F8C-D078-4767-89D1-3B172A25AD04";

// Frames
var photoFrame = "D05478DA-8C2C-47A9-B726-CD2B98186FC2";
var maskFrame = "E6D23673-F204-45B8-990D-19A04B7680C9";

// Visuals
var lineVisual = "8323E3AF-9370-4267-9DC1-1AEF9AAF4762";

// The template whose creator the hidden F12 command makes the current tool
var hiddenCommandTool = "92463954-7660-4C05-891C-49F9CCA59C5F";

// Effects
var gradientEffect = "C6C39FCA-2B37-41BB-B1D8-C50DEECC3AD2";
var mirrorEffect = "6764B37D-12E8-42FB-9AA1-89B7481F5FA5";
var dropShadowEffect = "D7022D89-D37E-4A1E-A91A-481092CAFB4B";
var reflectionEffect = "D24A2926-DC2B-4463-94AC-9210BBE5BDA9";
var slantedShadowEffect = "3E6F1EB8-9CC0-44C2-A234-50E7DB6F59CC";
var innerGlowEffect = "EDB83EC8-1FE5-4BA4-A368-1ECA30EA4B6E";
var outerGlowEffect = "E44C193A-C2FA-4572-9648-4AFA1404D23D";
var basicAdjustmentEffect = "01CD8DBC-4AAE-4244-AFBC-EB4FEE0A6604";
var colorBalanceEffect = "B85CB606-C45C-477F-9DC8-A5AA1CF1A28D";
var colorFilterEffect = "8B18CFE6-D462-4B04-A2CA-BD61FB64A2E3";
var naturalSaturationEffect = "80A62486-67C4-42B0-83EE-C6011EBA110F";
var colorSeparationEffect = "3A2DE472-7E05-4EFC-ABB7-CC9725BFF304";
var thresholdEffect = "5FD0F770-14BF-4811-BD21-683D5801B320";
var transparencyEffect = "DB2BEA3B-6B7B-4812-98AC-A7AF400487C0";
var colorReverseEffect = "34DF5EF0-AFD0-4666-8D1C-5277996B577C";
var toneCurveEffect = "BEDC9974-EDA8-4178-9878-D4159818A5FE";
var levelsEffect = "7C6D0D41-E402-4C94-B307-2DAC16DB97D5";
var basicStylesEffect = "6482B210-5708-4F23-AE77-BEDA1F65C42A";
var stylizeEffect = "3C85AF37-0C09-4822-8F94-C69D256A64E7";
var mosaicEffect = "338FB26B-2528-4ADF-A64F-0A7C32B0FDEA";
var swirlEffect = "7861A95A-40B0-4750-B387-80F73C2EDCEB";
var directionalBlurEffect = "7AFB7C59-6EEE-4226-935E-76E70B5F7A4F";
var zoomBlurEffect = "490A6B3F-60D7-44C1-85E4-202EECF30D37";
var gaussianBlurEffect = "62D826CD-34FC-4E8F-B811-C0DC8A4B74E2";
var radialBlurEffect = "E9EDF425-44D6-4D34-B875-A82BB68814DB";
var featherEffect = "A5C7A41F-750E-41A2-9F15-E7106781F360";

// Morphs
var freeTransformMorph = "CDC10548-64B6-44AB-BDC1-18FBA658AB2A";
var projectiveTransformMorph = "0C8840B2-57C5-4F84-AC1B-E9C63CF3662C";
var curveMorph = "AF5128F2-7DC9-4DF9-85B6-CB842AF27AA8";
var arcMorph = "F20043AE-AC34-4512-8B74-5A046FE4CCC7";
var curveTileMorph = "A8671F4D-991D-478E-82BF-F49FF580FF63";
var arcTileMorph = "3C7515A5-1146-4A39-8818-3ADC86EE65CA";
