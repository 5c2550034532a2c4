/*
 * Registers the serialisable fields of the cell-style classes and implements their colour handling
 * and copying. A colour keeps its numeric value and its "#RRGGBB" text together, and SetColor
 * recomputes the text with ColorToHtml every time the value is set. Font, frame and cell value
 * hold their colour and sub-parts as raw owned pointers: the setters create them on first use and
 * the destructors free them. CreateFrom and Fill build deep copies, so a filled cell value shares
 * no part with its source.
 */
#include "RestServer.CellStyles.h"

#include <array>

using namespace Qt::StringLiterals;

// The field lists tell the serialiser what to write and read; UIStyleID goes under the key
// "uiStyleId", and the other fields use the serialiser's default names.
SO_FIELDS(TSORestBaseColor, "RestServer.CellStyles", SO_FIELD(FDelphi, Serializable()), SO_FIELD(FHtml, Serializable()))

SO_FIELDS(TSORestBaseFont, "RestServer.CellStyles", SO_FIELD(FColor, Serializable()),
          SO_FIELD(FUnderline, Serializable()), SO_FIELD(FItalic, Serializable()), SO_FIELD(FStrikeOut, Serializable()),
          SO_FIELD(FBold, Serializable()))

SO_FIELDS(TSORestBaseCellFrame, "RestServer.CellStyles", SO_FIELD(FColor, Serializable()),
          SO_FIELD(FBottom, Serializable()), SO_FIELD(FLeft, Serializable()), SO_FIELD(FRight, Serializable()),
          SO_FIELD(FTop, Serializable()), SO_FIELD(FWidth, Serializable()))

SO_FIELDS(TSORestBaseCellValue, "RestServer.CellStyles", SO_FIELD(FCellColor, Serializable()),
          SO_FIELD(FFont, Serializable()), SO_FIELD(FHint, Serializable()), SO_FIELD(FInnerBorder, Serializable()),
          SO_FIELD(FUIStyleID, Serializable(u"uiStyleId"_s)))

namespace {

// The system colours of a default desktop by index, red in the lowest byte: the table the
// component library paints with.
constexpr std::array<quint32, 31> SystemColors = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};

// Sets a colour part, creating it when there is none.
void SetColorPart(TSORestBaseColor *&APart, qint32 AColorDelphi)
{
    // APart is a reference to the owner's own field, so the new object is stored there and later
    // freed by the owner's destructor.
    if (!APart)
        APart = new TSORestBaseColor();
    APart->SetColor(AColorDelphi);
}

} // namespace

QString ColorToHtml(qint32 AColor)
{
    quint32 rgb = quint32(AColor);
    // A negative value selects a system colour by its lowest byte; an index of 31 or more, past
    // the table, gives 0 and so "#000000".
    if (AColor < 0) {
        const quint32 index = rgb & 0xFF;
        rgb = index < SystemColors.size() ? SystemColors[index] : 0;
    }
    // Red is in the lowest byte and is written first, so 0x0000FF gives "#FF0000" and 0xFF0000
    // gives "#0000FF"; each byte is padded to two hex digits (0x0A gives "0A") and uppercased.
    return u"#%1%2%3"_s.arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

void TSORestBaseColor::SetColor(qint32 AColorDelphi)
{
    FDelphi = AColorDelphi;
    // Both fields are set in one step, so the HTML text always matches the value set last.
    FHtml = ColorToHtml(AColorDelphi);
}

std::unique_ptr<TSORestBaseColor> TSORestBaseColor::CreateFrom(const TSORestBaseColor *ABaseColor)
{
    if (!ABaseColor)
        return nullptr;
    auto color = std::make_unique<TSORestBaseColor>();
    // The copy goes through SetColor, so its HTML text is recomputed from the value rather than
    // copied from the source.
    color->SetColor(ABaseColor->Delphi().Value());
    return color;
}

TSORestBaseFont::~TSORestBaseFont()
{
    // Deleting a null pointer does nothing, so a font that never got a colour is destroyed without
    // special handling.
    delete FColor;
}

void TSORestBaseFont::SetColor(qint32 AColorDelphi)
{
    SetColorPart(FColor, AColorDelphi);
}

std::unique_ptr<TSORestBaseFont> TSORestBaseFont::CreateFrom(const TSORestBaseFont *ABaseFont)
{
    if (!ABaseFont)
        return nullptr;
    auto font = std::make_unique<TSORestBaseFont>();
    // The colour is copied only when the source has one; otherwise the copy also has none.
    if (ABaseFont->Color())
        font->SetColor(ABaseFont->Color()->Delphi().Value());
    font->FUnderline = ABaseFont->FUnderline;
    font->FItalic = ABaseFont->FItalic;
    font->FStrikeOut = ABaseFont->FStrikeOut;
    font->FBold = ABaseFont->FBold;
    return font;
}

TSORestBaseCellFrame::~TSORestBaseCellFrame()
{
    delete FColor;
}

void TSORestBaseCellFrame::SetColor(qint32 AColorDelphi)
{
    SetColorPart(FColor, AColorDelphi);
}

std::unique_ptr<TSORestBaseCellFrame> TSORestBaseCellFrame::CreateFrom(const TSORestBaseCellFrame *ABaseCellFrame)
{
    if (!ABaseCellFrame)
        return nullptr;
    auto frame = std::make_unique<TSORestBaseCellFrame>();
    if (ABaseCellFrame->Color())
        frame->SetColor(ABaseCellFrame->Color()->Delphi().Value());
    frame->FBottom = ABaseCellFrame->FBottom;
    frame->FLeft = ABaseCellFrame->FLeft;
    frame->FRight = ABaseCellFrame->FRight;
    frame->FTop = ABaseCellFrame->FTop;
    // FWidth is nullable and is copied as it is, including an unset state.
    frame->FWidth = ABaseCellFrame->FWidth;
    return frame;
}

TSORestBaseCellValue::~TSORestBaseCellValue()
{
    // Each part is owned by this value; a part that was never set is null, and deleting it does
    // nothing.
    delete FCellColor;
    delete FFont;
    delete FInnerBorder;
}

void TSORestBaseCellValue::Fill(const TSORestBaseCellValue *ABaseCellValue)
{
    if (!ABaseCellValue)
        return;
    // Parts this value had already are freed, not lost.
    SetOwned(FCellColor, TSORestBaseColor::CreateFrom(ABaseCellValue->FCellColor));
    // CreateFrom gives none for a source part that is none.
    SetOwned(FFont, TSORestBaseFont::CreateFrom(ABaseCellValue->FFont));
    SetOwned(FInnerBorder, TSORestBaseCellFrame::CreateFrom(ABaseCellValue->FInnerBorder));
    // Hint and UIStyleID are plain nullable values, copied directly, including an unset state.
    FHint = ABaseCellValue->FHint;
    FUIStyleID = ABaseCellValue->FUIStyleID;
}

void TSORestBaseCellValue::SetCellColor(qint32 AColorDelphi)
{
    SetColorPart(FCellColor, AColorDelphi);
}

TSORestBaseFont &TSORestBaseCellValue::EnsureFont()
{
    // The font is created on first use, so each SetFont… method works on a cell that has no font
    // yet.
    if (!FFont)
        FFont = new TSORestBaseFont();
    return *FFont;
}

void TSORestBaseCellValue::SetFontColor(qint32 AColorDelphi)
{
    // The font's SetColor creates the font's colour part on first use.
    EnsureFont().SetColor(AColorDelphi);
}

void TSORestBaseCellValue::SetFontBold(bool AValue)
{
    EnsureFont().SetBold(AValue);
}

void TSORestBaseCellValue::SetFontItalic(bool AValue)
{
    EnsureFont().SetItalic(AValue);
}

void TSORestBaseCellValue::SetFontStrikeOut(bool AValue)
{
    EnsureFont().SetStrikeOut(AValue);
}

void TSORestBaseCellValue::SetFontUnderline(bool AValue)
{
    EnsureFont().SetUnderline(AValue);
}
