#include "StandinFarmFixtures.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <vector>

namespace StandinFixtures {
namespace {

// A menu node. Pointer fields left null are omitted from the JSON, the flags are always written,
// and SubMenu nests entries to any depth.
struct TMenuEntry
{
    int FormId = 0;
    const char *Caption = nullptr;
    const char *ClassFormName = nullptr;
    const char *MenuNumber = nullptr;
    const char *Hint = nullptr;
    bool Enabled = true;
    bool SingleInstance = false;
    bool KeepOpen = false;
    bool AutoMenuNumber = false;
    bool AvailableInSearch = false;
    bool VisibleInToolbar = false;
    bool IsMainItem = false;
    std::vector<TMenuEntry> SubMenu = {};
    // Pairs of rel and href, each written as a link object.
    std::vector<std::pair<const char *, const char *>> Links = {};
};

// Members in the order of the menu entry's fields; plain values are always written, absent
// texts and empty arrays are left out.
TJson MenuEntryJson(const TMenuEntry &AEntry)
{
    TJson json;
    json["ClassName"] = "TSOActionMenuItem";
    json["FormId"] = AEntry.FormId;
    json["Caption"] = AEntry.Caption;
    if (AEntry.ClassFormName)
        json["ClassFormName"] = AEntry.ClassFormName;
    // Derived from the form id: form 12 gives 1200, and the root menu (form 0) gives 0.
    json["HelpContext"] = AEntry.FormId * 100;
    json["Exclusive"] = false;
    json["SingleInstance"] = AEntry.SingleInstance;
    json["KeepOpen"] = AEntry.KeepOpen;
    json["Modal"] = false;
    if (AEntry.MenuNumber)
        json["MenuNumber"] = AEntry.MenuNumber;
    json["Enabled"] = AEntry.Enabled;
    json["VisibleInToolbar"] = AEntry.VisibleInToolbar;
    json["AutoMenuNumber"] = AEntry.AutoMenuNumber;
    json["AvailableInSearch"] = AEntry.AvailableInSearch;
    if (AEntry.Hint)
        json["Hint"] = AEntry.Hint;
    json["MenuItemStatus"] = 0;
    // Sub-entries are converted by recursion, which keeps the nesting; an entry with none gets no
    // SubMenuItemList member.
    if (!AEntry.SubMenu.empty()) {
        TJson items = TJson::array();
        for (const TMenuEntry &item : AEntry.SubMenu)
            items.push_back(MenuEntryJson(item));
        json["SubMenuItemList"] = items;
    }
    json["ReadOnly"] = false;
    json["HasEditForms"] = false;
    if (!AEntry.Links.empty()) {
        TJson links = TJson::array();
        for (const auto &[rel, href] : AEntry.Links)
            links.push_back({{"ClassName", "TSOHATEOASLink"}, {"Rel", rel}, {"href", href}});
        json["Links"] = links;
    }
    json["IsMainItem"] = AEntry.IsMainItem;
    return json;
}

const TMenuEntry &AliceMenu()
{
    // Built once, on the first call, and kept for the program's life. Designated initialisers must
    // follow TMenuEntry's declaration order, which is why each entry lists its fields in that
    // order. The entry for form 16 has no ClassFormName and only groups its two sub-entries.
    static const TMenuEntry menu{
        .FormId = 0,
        .Caption = "Menu",
        .ClassFormName = "TfrmClientMenu",
        .Hint = "All functions of the farm",
        .SingleInstance = true,
        .KeepOpen = true,
        .IsMainItem = true,
        .SubMenu =
            {
                {.FormId = 12,
                 .Caption = "Upload robot file",
                 .ClassFormName = "TfrmClientUploadRobotResults",
                 .MenuNumber = "1",
                 .Hint = "Send a milking robot's result file to the farm server",
                 .SingleInstance = true,
                 .AvailableInSearch = true,
                 .VisibleInToolbar = true,
                 .Links = {{"upload", "/restapi/V1/vms"}}},
                {.FormId = 16,
                 .Caption = "Milk recording",
                 .MenuNumber = "2",
                 .Hint = "Milk-yield recordings of the herd",
                 .AutoMenuNumber = true,
                 .AvailableInSearch = true,
                 .SubMenu = {{.FormId = 161,
                              .Caption = "Recordings",
                              .ClassFormName = "TfrmClientMilkRecordings",
                              .MenuNumber = "2.1",
                              .AvailableInSearch = true},
                             {.FormId = 162,
                              .Caption = "Yield per cow",
                              .ClassFormName = "TfrmClientCowYields",
                              .MenuNumber = "2.2",
                              .AvailableInSearch = true}}},
                {.FormId = 18,
                 .Caption = "Farm settings",
                 .ClassFormName = "TfrmClientFarmSettings",
                 .MenuNumber = "3",
                 .Hint = "Not available to your group",
                 .Enabled = false},
            },
    };
    return menu;
}

// Writes the image as PNG into a QBuffer over bytes, in memory only.
QByteArray Png(const QImage &AImage)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    AImage.save(&buffer, "PNG");
    return bytes;
}

// A pasture under a morning sky with a red barn.
QImage LeftBanner()
{
    // Not filled first: the sky gradient at the next lines covers the whole 400 x 100 image.
    QImage image(400, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 100);
    sky.setColorAt(0, QColor(0x6f, 0xb1, 0xe4));
    sky.setColorAt(1, QColor(0xe8, 0xf4, 0xfb));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xd5, 0x4f));
    painter.drawEllipse(QPointF(330, 28), 16, 16);
    // A hill from the left edge at ALeft to the right edge at ARight, filled down to the bottom.
    const auto hill = [&painter](qreal ALeft, QPointF AControl1, QPointF AControl2, qreal ARight, QColor AColour) {
        QPainterPath path;
        path.moveTo(0, ALeft);
        path.cubicTo(AControl1, AControl2, QPointF(400, ARight));
        path.lineTo(400, 100);
        path.lineTo(0, 100);
        painter.setBrush(AColour);
        painter.drawPath(path);
    };
    // The lighter, farther hill is drawn first, so the darker, nearer one covers its lower part.
    hill(70, {90, 45}, {180, 80}, 55, QColor(0x7c, 0xb3, 0x42));
    hill(88, {120, 70}, {260, 95}, 78, QColor(0x33, 0x69, 0x1e));
    // The barn body, a triangular roof 6 px wider on each side, and then a white door outline with
    // a cross.
    painter.setBrush(QColor(0xb7, 0x1c, 0x1c));
    painter.drawRect(QRectF(60, 48, 44, 30));
    painter.drawPolygon(QPolygonF({QPointF(54, 50), QPointF(82, 30), QPointF(110, 50)}));
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(74, 60, 16, 18));
    painter.drawLine(QPointF(74, 60), QPointF(90, 78));
    painter.drawLine(QPointF(90, 60), QPointF(74, 78));
    return image;
}

// A milk can with three drops on a transparent ground.
QImage RightBanner()
{
    QImage image(240, 100, QImage::Format_ARGB32_Premultiplied);
    // Filled with transparency because the can and drops cover only part of the image, and a new
    // QImage holds undefined pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xec, 0xef, 0xf1));
    painter.drawRoundedRect(QRectF(150, 30, 50, 60), 8, 8);
    painter.drawRect(QRectF(162, 16, 26, 16));
    painter.setBrush(QColor(0x90, 0xa4, 0xae));
    painter.drawRect(QRectF(158, 12, 34, 6));
    painter.drawRect(QRectF(150, 52, 50, 4));
    painter.setBrush(Qt::white);
    // Drops at x 40, 76 and 112. The middle one sits lower, at y 56 against 38, because i % 2
    // alternates. Each drop reaches 18 px above y, 16 px below it and 11 px to each side.
    for (int i = 0; i < 3; ++i) {
        const qreal x = 40 + i * 36;
        const qreal y = 38 + (i % 2) * 18;
        QPainterPath drop;
        drop.moveTo(x, y - 18);
        drop.cubicTo(x + 4, y - 8, x + 11, y - 2, x + 11, y + 5);
        drop.cubicTo(x + 11, y + 12, x + 6, y + 16, x, y + 16);
        drop.cubicTo(x - 6, y + 16, x - 11, y + 12, x - 11, y + 5);
        drop.cubicTo(x - 11, y - 2, x - 4, y - 8, x, y - 18);
        painter.drawPath(drop);
    }
    return image;
}

// Kind 103, coded PANEL_CLR in CompanyEditForm, carries PanelColour in Value and no picture. Any
// other kind carries BannerPng's picture as base64 text in Data, written after ID.
TJson MetaValue(int AKind, qint64 AId)
{
    TJson json;
    json["ClassName"] = "TCompanyMetaValue";
    if (AKind == 103)
        json["Value"] = PanelColour;
    json["Kind"] = AKind;
    json["ID"] = AId;
    if (AKind != 103)
        json["Data"] = Base64Lines(BannerPng(AKind));
    return json;
}

TJson Code(qint64 ACode, const char *AAbbr, const char *ADescription, int ASort)
{
    // One entry of the value-type code list; every code is written as active.
    return {{"ClassName", "TSOVMCode"},     {"code", ACode}, {"abbr", AAbbr},
            {"description1", ADescription}, {"sort", ASort}, {"inActive", false}};
}

} // namespace

TJson LoginReply(const QString &ALanguage)
{
    TJson json;
    json["ClassName"] = "TQORLoginResponse";
    // The main menu is an array holding the single root entry.
    json["MainMenu"] = TJson::array({MenuEntryJson(AliceMenu())});
    // An empty language leaves the Language member out.
    if (!ALanguage.isEmpty())
        json["Language"] = Utf8(ALanguage);
    return json;
}

TJson Version()
{
    return {{"VERSION", "6.4.1.207"}};
}

TJson Group()
{
    // AccessibleCompanies is built with TJson::array, so the single company id is written as a
    // one-element array.
    return {{"ClassName", "TQORGroup"},
            {"ID", 3},
            {"Enabled", true},
            {"Name", "Milking staff"},
            {"Rights", {1, 2, 3, 7, 12, 40}},
            {"Capabilities", {1, 4}},
            {"AccessibleCompanies", TJson::array({1})},
            {"Created", DateTimeText(QDateTime(QDate(2023, 1, 9), QTime(8, 15)))},
            {"User", 1}};
}

TJson CompanyEditForm()
{
    // Three meta values with ids 9001 to 9003, one for each of the code list's kinds 101 to 103.
    return {{"ClassName", "TCompanyEditFormFull"},
            {"MetaValues", {MetaValue(101, 9001), MetaValue(102, 9002), MetaValue(103, 9003)}},
            {"ValueTypeCodelist",
             {Code(101, "BANNER_L", "Left banner", 1), Code(102, "BANNER_R", "Right banner", 2),
              Code(103, "PANEL_CLR", "Top panel colour", 3)}},
            {"ID", 1},
            {"CompanyName", "Hollow Creek Dairy"}};
}

QByteArray BannerPng(int AKind)
{
    // Drawn once; C++ makes the first use thread-safe.
    static const QByteArray left = Png(LeftBanner());
    static const QByteArray right = Png(RightBanner());
    // Kind 101 gives the left banner; every other kind, 102 included, gives the right one.
    return AKind == 101 ? left : right;
}

TJson Rack(qint64 AMprId, qint32 ACurrentNR)
{
    // A fixed creation time, so the reply is the same on every run.
    return {{"ClassName", "TRackData"},
            {"CurrentNR", ACurrentNR},
            {"MPRID", AMprId},
            {"Delete", false},
            {"Created", DateTimeText(QDateTime(QDate(2025, 3, 14), QTime(5, 42, 10)))},
            {"User", 1}};
}

TJson Verdict(const QString &AClassArgument, int AKind, const QString &AMessage, const TJson &AData)
{
    TJson json;
    // The class argument is wrapped into the name: "X" gives "TQORRestValidate<X>". Data is left
    // out when AData is null, and Code is always 0.
    json["ClassName"] = "TQORRestValidate<" + Utf8(AClassArgument) + ">";
    if (!AData.is_null())
        json["Data"] = AData;
    json["Code"] = 0;
    json["Message"] = Utf8(AMessage);
    json["Kind"] = AKind;
    return json;
}

std::string Base64Lines(const QByteArray &AData)
{
    // Splits the base64 text into lines of 76 characters joined by CR LF, with no break after the
    // last. For 200 characters that gives lines of 76, 76 and 48 with two breaks. The reserve adds
    // 2 per full line, 200 + 2 * 2 = 204, which is exactly the length.
    const QByteArray flat = AData.toBase64();
    std::string text;
    text.reserve(flat.size() + flat.size() / 76 * 2);
    for (qsizetype i = 0; i < flat.size(); i += 76) {
        if (i > 0)
            text += "\r\n";
        text.append(flat.constData() + i, std::min<qsizetype>(76, flat.size() - i));
    }
    return text;
}

std::string DateTimeText(const QDateTime &AValue)
{
    // The date and time to the second, then the millisecond count as a plain number after the dot.
    QString text = AValue.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) + QString::number(AValue.time().msec());
    // The UTC offset in minutes. An offset of 0 writes Z; any other writes a sign and
    // hours:minutes. So 3600 s gives "+01:00", and -5400 s gives -90 minutes, "-01:30".
    const int offset = AValue.offsetFromUtc() / 60;
    if (offset == 0)
        text += u'Z';
    else
        text += QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
    return Utf8(text);
}

std::string Utf8(const QString &AText)
{
    // toStdString yields the text as UTF-8 bytes.
    return AText.toStdString();
}

QByteArray Dump(const TJson &AJson)
{
    // dump with no indent gives compact JSON on one line.
    return QByteArray::fromStdString(AJson.dump());
}

} // namespace StandinFixtures
