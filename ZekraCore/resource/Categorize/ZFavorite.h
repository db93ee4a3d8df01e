#pragma once

#include "resource/Categorize/ZCategorizeItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QDir>
#include <QString>

class QSettings;
class ZSymbol;

// An object the user collected into the resource library (a stage, a document template, a
// symbol, a background or an effect group): one folder inside a category folder of a package
// holding
//   "favority.json"  the collected object as saved with ZGrabObject::saveToUrl, beside the
//                    files it uses; for a document template an INI file whose group "INFO"
//                    names the main stage ("MainStage"), the stage sub-category
//                    ("SubStageCategorize") and the page switcher ("UniformSwitcher"),
//   "info.ini"       group "INFO": "type", "categorize", "guid", "name", "effect", "frame",
//                    "shape", "itemType" and "version",
//   "icon.png"       its preview picture, once rendered.
// Views show favourites without a name, so name() is empty although the name is kept.
//
// "itemType" says what a collected symbol shows: "CANVAS", "IMAGE", "SHAPE|TEXT", "SHAPE",
// "TEXT" or "OTHER". Collecting writes "effect", "frame" and "shape" but not "itemType", so
// the first load of a symbol favourite reads the symbol once and writes all four keys back
// (favourites written before these keys existed are brought up to date the same way).
class ZEKRACORE_EXPORT ZFavorite : public ZCategorizeItem
{
    Q_OBJECT
    Q_PROPERTY(ZFavoriteType type READ type)
    Q_PROPERTY(bool hasEffect READ hasEffect NOTIFY hasEffectChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged)
    Q_PROPERTY(bool hasShapeStyle READ hasShapeStyle NOTIFY hasShapeStyleChanged)
    Q_PROPERTY(QString itemType READ itemType NOTIFY itemTypeChanged)
    Q_PROPERTY(bool isCanvas READ isCanvas NOTIFY itemTypeChanged)
    Q_PROPERTY(bool isImage READ isImage NOTIFY itemTypeChanged)
    Q_PROPERTY(bool isShape READ isShape NOTIFY itemTypeChanged)
    Q_PROPERTY(bool isText READ isText NOTIFY itemTypeChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)

public:
    // Any integer read from "info.ini" is a value of the type (unknown ones included).
    enum ZFavoriteType : int {
        FT_BACKGROUND = 0,
        FT_SYMBOL = 1,
        FT_STAGE = 2,
        FT_DOCUMENT = 3,
        FT_SHAPE = 4,
        FT_EFFECT = 5,
        FT_ACTION = 6,
        FT_COUNT = 7
    };
    Q_ENUM(ZFavoriteType)

    ZFavorite();
    ~ZFavorite() override;

    QString name() const override { return QString(); }

    // Reads the item from its folder. False, with the item unchanged, when "favority.json" or
    // "info.ini" is missing or resolves (through a symbolic link) outside the folder, when the
    // group "INFO" lacks "type", "guid" or "name", or when the GUID could not name a folder.
    // A symbol favourite that lacks "itemType", or all of "effect", "frame" and "shape", is
    // refreshed from its symbol file (whose file references are confined to the folder and
    // the library); a symbol that does not load leaves the values read and writes nothing.
    bool load(const QDir &folder) override;
    bool loadListed(const QDir &folder, const ZFolderContainment &library,
                    const QString &canonicalFolder) override;
    // Writes the stored name into the "info.ini" beside "favority.json", so that a new name
    // outlives the program. False when the item has no such file or it cannot be written.
    bool storeName() const;

    // The item-type word of a symbol, first match: "CANVAS", "IMAGE", "SHAPE|TEXT", "SHAPE",
    // "TEXT", "OTHER".
    static QString itemTypeOf(const ZSymbol *symbol);

    ZFavoriteType type() const { return m_type; }
    void setType(ZFavoriteType type) { m_type = type; }
    bool hasEffect() const { return m_hasEffect; }
    bool hasFrame() const { return m_hasFrame; }
    bool hasShapeStyle() const { return m_hasShapeStyle; }
    QString itemType() const { return m_itemType; }
    QString version() const { return m_version; }
    // Whether itemType contains "CANVAS", "IMAGE", "SHAPE" or "TEXT" (case-sensitive).
    bool isCanvas() const;
    bool isImage() const;
    bool isShape() const;
    bool isText() const;
    // Each setter notifies only a change.
    void setHasEffect(bool hasEffect);
    void setHasFrame(bool hasFrame);
    void setHasShapeStyle(bool hasShapeStyle);
    void setItemType(const QString &itemType);
    void setVersion(const QString &version);

signals:
    void hasEffectChanged();
    void hasFrameChanged();
    void hasShapeStyleChanged();
    void itemTypeChanged();
    void versionChanged();

private:
    // load with own the containment of folder itself.
    bool loadFrom(const QDir &folder, const ZFolderContainment &own);
    // Reads the symbol of url and writes what it shows into the open group of settings.
    void refreshSymbolInfo(QSettings &settings);

    ZFavoriteType m_type = FT_COUNT;
    bool m_hasEffect = false;
    bool m_hasFrame = false;
    bool m_hasShapeStyle = false;
    QString m_itemType;
    QString m_version;
};
