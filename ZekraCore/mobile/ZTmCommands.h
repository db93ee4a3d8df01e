#pragma once

#include <QByteArray>

// The texts of the link between the desktop and a mobile, named once for both ends.
namespace ZTmCommand {

// The commands of the framed messages ("command:data").
inline constexpr char AddImage[] = "ZEKRA_TM_AddImage";
inline constexpr char AddCanvas[] = "ZEKRA_TM_AddCanvas";
inline constexpr char AddTexture[] = "ZEKRA_TM_AddTexture";
inline constexpr char SetBackground[] = "ZEKRA_TM_SetBackground";
inline constexpr char CreateDocument[] = "ZEKRA_TM_CreateDocument";
inline constexpr char SetPenShape[] = "ZEKRA_TM_SetPenShape";
inline constexpr char PickColors[] = "ZEKRA_TM_PickColors";
inline constexpr char CreateShape[] = "ZEKRA_TM_CreateShape";
inline constexpr char RequestShareImage[] = "ZEKRA_TM_RequestShareImage";
inline constexpr char ClientDocument[] = "ZEKRA_TM_ClientDocument";
inline constexpr char DocumentNameChanged[] = "DocumentNameChanged";
inline constexpr char SendShareImage[] = "ZEKRA_TM_SendShareImage";
inline constexpr char ServerFavoriteSymbol[] = "ZEKRA_TM_ServerFavoriteSymbol";
inline constexpr char ServerFavoriteDocument[] = "ZEKRA_TM_ServerFavoriteDocument";
// A command the desktop cannot carry out now, with the reason as UTF-8 text. A mobile that
// does not know it ignores it.
inline constexpr char Refused[] = "ZEKRA_TM_Refused";

// The link's own texts: the mobile's first message starts with the hello prefix; the start
// and stop texts open and close the link; the desktop's name follows the start text as a
// message (a mobile that does not know the command ignores it, as every unknown command; a
// desktop that sends none leaves the link without a name).
inline const QByteArray HelloPrefix = QByteArrayLiteral("ZEKRA_TM_Hello:");
inline const QByteArray StartText = QByteArrayLiteral("ZEKRA_TM_START");
inline const QByteArray StopText = QByteArrayLiteral("ZEKRA_TM_STOP");
inline const QByteArray DesktopNamePrefix = QByteArrayLiteral("ZEKRA_TM_DesktopName:");

} // namespace ZTmCommand
