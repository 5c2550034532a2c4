/*
 * Tests how cell styles turn colours into HTML text, and how a cell value builds, serializes and
 * copies its colour, font, frame, hint and style parts. Colours are integers with red in the
 * lowest byte; values with the top byte set index a system colour table. Setters create a part on
 * first use, and Fill and CreateFrom give independent copies.
 */
#include "DataObjectFiller.h"
#include "RestServer.CellStyles.h"
#include "TestDataClasses.h"
#include "uSO.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using CellStyleTest = DataLayerTest;

// Bytes run blue, green, red from high to low, so 0x0A0B0C reads as #0C0B0A.
TEST(ColorToHtmlTest, RedInTheLowestByteAndSystemColoursResolved)
{
    const struct
    {
        qint32 Color;
        QString Html;
    } cases[] = {
        {255, u"#FF0000"_s},
        {16711680, u"#0000FF"_s},
        {0x00FF00, u"#00FF00"_s},
        {0x0A0B0C, u"#0C0B0A"_s},
        {0, u"#000000"_s},
        // Button face and highlight of the system colour table; an index beyond it is black.
        {qint32(0xFF00000F), u"#F0F0F0"_s},
        {qint32(0xFF00000D), u"#0078D7"_s},
        {qint32(0xFF0000F0), u"#000000"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorToHtml(c.Color), c.Html) << c.Color;
}

TEST_F(CellStyleTest, SettersCreateTheirPartsAndTheJsonFormNamesThem)
{
    TSORestBaseCellValue cell;
    cell.SetFontBold(true);
    // Setting bold creates the font but leaves its colour unset until SetFontColor.
    EXPECT_NE(cell.Font(), nullptr);
    EXPECT_EQ(cell.Font()->Color(), nullptr);
    cell.SetFontColor(255);
    cell.SetCellColor(0x00FF00);
    cell.SetHint(u"dry"_s);
    cell.SetUIStyleID(4);
    auto frame = std::make_unique<TSORestBaseCellFrame>();
    frame->SetTop(true);
    frame->SetWidth(2);
    cell.SetInnerBorder(std::move(frame));
    // The global class-name flag is switched off to compare the JSON text, then set back to true
    // for the round trip.
    AlwaysSerializeClassName = false;
    EXPECT_EQ(Serialize::ToJson(&cell, true, false).toStdString(),
              "{\"CellColor\":{\"Delphi\":65280,\"Html\":\"#00FF00\"},"
              "\"Font\":{\"Color\":{\"Delphi\":255,\"Html\":\"#FF0000\"},\"Underline\":false,\"Italic\":false,"
              "\"StrikeOut\":false,\"Bold\":true},\"Hint\":\"dry\","
              "\"InnerBorder\":{\"Bottom\":false,\"Left\":false,\"Right\":false,\"Top\":true,\"Width\":2},"
              "\"uiStyleId\":4}");
    AlwaysSerializeClassName = true;
    ExpectJsonRoundTrip("TSORestBaseCellValue", cell);
}

// Copies are the caller's and independent; nil gives nil; a fill replaces the parts a cell had.
TEST_F(CellStyleTest, CopiesAndFill)
{
    EXPECT_EQ(TSORestBaseColor::CreateFrom(nullptr), nullptr);
    EXPECT_EQ(TSORestBaseFont::CreateFrom(nullptr), nullptr);
    EXPECT_EQ(TSORestBaseCellFrame::CreateFrom(nullptr), nullptr);

    TSORestBaseCellValue source;
    source.SetCellColor(1);
    source.SetFontItalic(true);
    source.SetFontColor(2);
    auto frame = std::make_unique<TSORestBaseCellFrame>();
    frame->SetColor(3);
    frame->SetLeft(true);
    source.SetInnerBorder(std::move(frame));
    source.SetHint(u"h"_s);
    source.SetUIStyleID(9);

    TSORestBaseCellValue copy;
    copy.SetCellColor(99);
    // Fill replaces the cell colour 99, and filling from nullptr changes nothing, as the matching
    // JSON shows.
    copy.Fill(&source);
    copy.Fill(nullptr);
    EXPECT_EQ(Serialize::ToJson(&copy), Serialize::ToJson(&source));
    // The pointers differ, so the copy owns its parts; changing the source afterwards leaves the
    // copy's font colour at 2.
    EXPECT_NE(copy.CellColor(), source.CellColor());
    EXPECT_NE(copy.Font()->Color(), source.Font()->Color());
    source.SetFontColor(200);
    EXPECT_EQ(copy.Font()->Color()->Delphi().Value(), 2);
}

} // namespace
