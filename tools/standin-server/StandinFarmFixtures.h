#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// The fixed data of the stand-in farm, as JSON in the server's own form.
namespace StandinFixtures {
using TJson = nlohmann::ordered_json;

// The login reply: alice's menu (the menu page, form id 0, holding the upload (12), a sub-menu
// (16, with 161 and 162) and a disabled entry (18)) and her language.
TJson LoginReply(const QString &ALanguage);
// {"VERSION": ...}
TJson Version();
// Alice's rights group.
TJson Group();
// The company layout: banners of kinds 101 and 102 and the top panel's colour (kind 103).
TJson CompanyEditForm();
// The banner pictures, drawn at run time: kind 101 (left) and 102 (right).
QByteArray BannerPng(int AKind);
// The panel colour text of kind 103: a dark green in the "$00BBGGRR" form.
inline constexpr char PanelColour[] = "$00385E1E";
// One rack of a milk-yield recording.
TJson Rack(qint64 AMprId, qint32 ACurrentNR);
// A validation wrapper; AClassArgument is the wrapped class, unit-qualified.
TJson Verdict(const QString &AClassArgument, int AKind, const QString &AMessage, const TJson &AData = TJson());

// Base64 in lines of 76 characters separated by CR LF, as the server's runtime writes streams.
std::string Base64Lines(const QByteArray &AData);
// A date-time text with milliseconds and the local offset, as the server writes them.
std::string DateTimeText(const QDateTime &AValue);
std::string Utf8(const QString &AText);
QByteArray Dump(const TJson &AJson);
} // namespace StandinFixtures
