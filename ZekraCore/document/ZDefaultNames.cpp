#include "document/ZDefaultNames.h"

#include "document/ZKnownTemplates.h"
#include "document/ZNameIndex.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "document/arguments/ZArgumentTypes.h"

#include <QMetaProperty>

namespace ZDefaultNames {

namespace {

    // The library's visuals whose kind their template tells: those whose class says nothing of it
    // (text, pictures and charts are plain visuals of QML templates) come first, and the others
    // are told by their class too (ZSymbolVisual::symbolKind), as a template made elsewhere may
    // use them.
    struct TemplateKind
    {
        QLatin1String guid;
        Kind kind;
    };
    const TemplateKind kTemplateKinds[] = {
        { ZKnownTemplates::TextVisual, Kind::Text },
        { ZKnownTemplates::PlainTextVisual, Kind::Text },
        { ZKnownTemplates::TextShape, Kind::Text },
        { ZKnownTemplates::ImageVisual, Kind::Picture },
        { ZKnownTemplates::SvgVisual, Kind::VectorGraphic },
        { ZKnownTemplates::CanvasVisual, Kind::Canvas },
        { ZKnownTemplates::ThreeDVisual, Kind::Model3D },
        { ZKnownTemplates::MapSheet, Kind::MapSheet },
        { ZKnownTemplates::PieChart, Kind::Chart },
        { ZKnownTemplates::BarChart, Kind::Chart },
        { ZKnownTemplates::SplineChart, Kind::Chart },
        { ZKnownTemplates::ThematicMap, Kind::ThematicMap },
        { ZKnownTemplates::ScaleBar, Kind::ScaleBar },
    };

    // Video or Audio for a visual whose template attributes hold a video or an audio argument (a
    // player); Other otherwise.
    Kind mediaKind(const ZSymbolVisual *visual)
    {
        const QObject *attributes = visual->attribute();
        if (!attributes)
            return Kind::Other;
        const QMetaObject *meta = attributes->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const auto *argument =
                qobject_cast<ZArgument *>(meta->property(i).read(attributes).value<QObject *>());
            if (!argument)
                continue;
            const QString type = argument->type();
            if (type == QLatin1String(ZArgumentTypes::kVideo))
                return Kind::Video;
            if (type == QLatin1String(ZArgumentTypes::kAudio))
                return Kind::Audio;
        }
        return Kind::Other;
    }

    // The number that name carries after word ("形状12" after "形状": 12), or -1 when name is not
    // word followed by decimal digits or the number does not fit an int.
    qint64 numberAfter(const QString &name, const QString &word)
    {
        if (name.size() <= word.size() || !name.startsWith(word))
            return -1;
        QString base;
        QString digits;
        splitNameIndex(name, &base, &digits);
        if (base != word)
            return -1;
        bool ok = false;
        const int number = digits.toInt(&ok, 10);
        return ok ? number : -1;
    }

} // namespace

Kind kindOf(const ZSymbolVisual *visual)
{
    if (!visual)
        return Kind::Other;
    const QString guid = visual->guidTemplate();
    for (const TemplateKind &entry : kTemplateKinds) {
        if (guid == entry.guid)
            return entry.kind;
    }
    const Kind kind = visual->symbolKind();
    if (kind != Kind::Other)
        return kind;
    return mediaKind(visual);
}

// The words are shown as they stand; the translation check reads this block for English.
// chinese-texts: begin
QString word(Kind kind)
{
    switch (kind) {
    case Kind::Shape:
        return QStringLiteral("形状");
    case Kind::Group:
        return QStringLiteral("组合");
    case Kind::MapSheet:
        return QStringLiteral("地图");
    case Kind::Picture:
        return QStringLiteral("图片");
    case Kind::VectorGraphic:
        return QStringLiteral("矢量图");
    case Kind::Text:
        return QStringLiteral("文字");
    case Kind::MilitaryMark:
        return QStringLiteral("军标");
    case Kind::Model3D:
        return QStringLiteral("三维");
    case Kind::Video:
        return QStringLiteral("视频");
    case Kind::Audio:
        return QStringLiteral("音频");
    case Kind::Canvas:
        return QStringLiteral("画布");
    case Kind::Chart:
        return QStringLiteral("图表");
    case Kind::ThematicMap:
        return QStringLiteral("专题图");
    case Kind::ScaleBar:
        return QStringLiteral("比例尺");
    case Kind::Other:
        break;
    }
    return QStringLiteral("图层");
}

QString stageWord()
{
    return QStringLiteral("页面");
}
// chinese-texts: end

QString symbolWord(const ZSymbol *symbol)
{
    return word(kindOf(symbol ? symbol->visual() : nullptr));
}

QString pageWord(const ZPage *page)
{
    if (page && page->symbolKind() == Kind::MapSheet)
        return word(Kind::MapSheet);
    if (page && !page->isStage())
        return word(Kind::Group);
    return stageWord();
}

QString nextName(const QString &word, const QSet<QString> &names)
{
    return Counter(names).next(word);
}

Counter::Counter(const QSet<QString> &names) : m_names(names) { }

QString Counter::next(const QString &word)
{
    auto largest = m_largest.find(word);
    if (largest == m_largest.end()) {
        qint64 found = 0;
        for (const QString &name : m_names)
            found = qMax(found, numberAfter(name, word));
        largest = m_largest.insert(word, found);
    }
    // A name whose number does not fit an int was not counted: the next numbers step past it.
    QString name;
    do
        name = word + QString::number(++largest.value());
    while (m_names.contains(name));
    return name;
}

void Counter::note(const QString &name)
{
    for (auto it = m_largest.begin(); it != m_largest.end(); ++it)
        it.value() = qMax(it.value(), numberAfter(name, it.key()));
}

} // namespace ZDefaultNames
