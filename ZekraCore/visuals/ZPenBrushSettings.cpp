/*
 * Saves and loads a pen brush's stamp settings through one table of keys and member pointers, so a
 * row added there is both written and read; the colour and the direction flag are handled apart
 * because they are not whole numbers.
 */
#include "visuals/ZPenBrushSettings.h"

#include "document/storage/ZValueString.h"

#include <QJsonValue>

namespace {
// The whole-number settings by their keys in a saved style.
struct PenBrushWholeNumber
{
    QLatin1String key;
    int ZPenBrushSettings::*member;
};

// The keys are the saved format and need not match the members: "valOffset" fills valueOffset.
// Changing a key would stop values in existing styles from being found.
const PenBrushWholeNumber kPenBrushWholeNumbers[] = {
    { QLatin1String("span"), &ZPenBrushSettings::span },
    { QLatin1String("brushSize"), &ZPenBrushSettings::brushSize },
    { QLatin1String("flow"), &ZPenBrushSettings::flow },
    { QLatin1String("angle"), &ZPenBrushSettings::angle },
    { QLatin1String("sizeOffset"), &ZPenBrushSettings::sizeOffset },
    { QLatin1String("angleOffset"), &ZPenBrushSettings::angleOffset },
    { QLatin1String("posOffset"), &ZPenBrushSettings::posOffset },
    { QLatin1String("flowOffset"), &ZPenBrushSettings::flowOffset },
    { QLatin1String("hueOffset"), &ZPenBrushSettings::hueOffset },
    { QLatin1String("satOffset"), &ZPenBrushSettings::satOffset },
    { QLatin1String("valOffset"), &ZPenBrushSettings::valueOffset },
};
} // namespace

void ZPenBrushSettings::writeStampKeys(QJsonObject &json) const
{
    json.insert(QStringLiteral("color"), zss::colorToBase64(color));
    json.insert(QStringLiteral("isTanDirection"), isTanDirection);
    for (const PenBrushWholeNumber &entry : kPenBrushWholeNumbers)
        json.insert(entry.key, this->*entry.member);
}

void ZPenBrushSettings::readStampKeys(const QJsonObject &json,
                                      int (*wholeNumber)(const QJsonValue &value))
{
    color = zss::colorFromBase64(json.value(QLatin1String("color")).toString());
    isTanDirection = json.value(QLatin1String("isTanDirection")).toBool(false);
    // A missing key is not skipped: wholeNumber gets an undefined value and its result overwrites
    // the member, so the caller's function decides the default.
    for (const PenBrushWholeNumber &entry : kPenBrushWholeNumbers)
        this->*entry.member = wholeNumber(json.value(entry.key));
}
