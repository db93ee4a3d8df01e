#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QHash>
#include <QSet>
#include <QString>

class ZPage;
class ZSymbol;
class ZSymbolVisual;

// The names the program gives to what the user adds. Every kind of symbol has one word, and a
// new symbol is called by its word and the next number among the symbols of its page: "形状1",
// "形状2", "组合1", and in a group's page the count starts again at 1. A new page of a document is
// "页面1", "页面2", and so on. Names that a file, a library item or the user gave stay as they
// are. The words are the interface's own Chinese texts and need no translation.
namespace ZDefaultNames {

enum class Kind {
    Other,
    Shape,
    Group,
    MapSheet,
    Picture,
    VectorGraphic,
    Text,
    MilitaryMark,
    Model3D,
    Video,
    Audio,
    Canvas,
    Chart,
    ThematicMap,
    ScaleBar,
};

// The kind of symbol that visual makes; Other for null and for visuals of no known kind.
ZEKRACORE_EXPORT Kind kindOf(const ZSymbolVisual *visual);
// The word of kind.
ZEKRACORE_EXPORT QString word(Kind kind);
// The word of the kind of symbol's visual (Other without a visual).
ZEKRACORE_EXPORT QString symbolWord(const ZSymbol *symbol);
// What page is: "页面" for a document's page, "地图" for the stage of a map sheet, "组合" for
// the page of a group.
ZEKRACORE_EXPORT QString pageWord(const ZPage *page);
// The word of a document's pages, "页面".
ZEKRACORE_EXPORT QString stageWord();

// word followed by one more than the largest number that a name in names made of word and
// decimal digits carries, or word and 1 when none does; never a name in names.
ZEKRACORE_EXPORT QString nextName(const QString &word, const QSet<QString> &names);

// nextName for many new names among one set of names that grows as they are taken: each
// word's largest number is found once, so naming n new siblings costs one pass over the names
// per word and not one per sibling. The set is the caller's and must outlive the counter.
class ZEKRACORE_EXPORT Counter
{
public:
    explicit Counter(const QSet<QString> &names);
    // The next name for word (see nextName); the caller adds it to the names when it takes it.
    QString next(const QString &word);
    // Tells the counter that name joined the names, so a later next() counts above its number.
    void note(const QString &name);

private:
    const QSet<QString> &m_names;
    // For every word asked for: the largest number taken or found among the names.
    QHash<QString, qint64> m_largest;
};

} // namespace ZDefaultNames
