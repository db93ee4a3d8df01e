#pragma once

#include "ZStoreReply.h"

#include <QJsonObject>
#include <QString>

class ZStoreRequest;
class ZStoreRouter;

// The usage report route: POST "/user-operation" with one multipart field "userOperation"
// holding the report as a JSON object
//   {"hardCode", "hostName", "hardType", "startTime", "endTime": strings,
//    "operations": {template GUID: use count}}.
// A well-formed report is stored as one usage_reports row and answered with the success
// code; anything else is refused as malformed and stores nothing.
class ZUsageRoutes
{
public:
    // Largest report accepted, in bytes of JSON text.
    static constexpr int kMaxReportBytes = 256 * 1024;
    // Most templates one report may count.
    static constexpr int kMaxOperations = 4096;
    // Longest text member and longest template GUID accepted.
    static constexpr int kMaxTextLength = 128;

    void addTo(ZStoreRouter &router) const;

    ZStoreReply userOperation(const ZStoreRequest &request) const;

    // The report's members when the text is a well-formed report, with "operations" as
    // given; false otherwise.
    static bool readReport(const QByteArray &text, QJsonObject *report);
};
