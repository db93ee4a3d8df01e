#pragma once

#include <QString>

// The status codes ("statusCode" of a reply) that more than one route area answers with,
// defined once. A code that only one area uses stays beside its routes.
namespace ZStoreStatus {

const inline QString kSuccess = QStringLiteral("s000000");
const inline QString kPhoneCodeSent = QStringLiteral("s000025");
// A request whose fields are missing or malformed.
const inline QString kClientError = QStringLiteral("s110000");
const inline QString kNeedLogin = QStringLiteral("s110001");
const inline QString kTooFewCredits = QStringLiteral("s110002");
const inline QString kOperateTooMuch = QStringLiteral("s110006");
const inline QString kRepeatEMail = QStringLiteral("s110104");
const inline QString kRepeatPhone = QStringLiteral("s110105");
const inline QString kInsufficientField = QStringLiteral("s110108");
const inline QString kInvalidPhone = QStringLiteral("s110109");
const inline QString kInvalidEMail = QStringLiteral("s110110");
// A verification code that is missing, wrong, used up or expired.
const inline QString kInvalidToken = QStringLiteral("s110112");
const inline QString kLoginPassword = QStringLiteral("s110204");
const inline QString kDbError = QStringLiteral("s121000");

} // namespace ZStoreStatus
