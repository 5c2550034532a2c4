#pragma once

// The colour, font and border of a grid cell as serialisable objects, and colours as HTML text.

#include "uSOClasses.h"

#include <memory>

// "#RRGGBB" of a colour value (red in the lowest byte); a negative value names a system colour
// by its lowest byte and gives that colour's text.
QString ColorToHtml(qint32 AColor);

// A colour both as the colour value and as its HTML text.
class TSORestBaseColor : public TSerializableObject
{
    SO_CLASS(TSORestBaseColor, TSerializableObject)
public:
    const VMNullable<qint32> &Delphi() const { return FDelphi; }
    const VMNullable<QString> &Html() const { return FHtml; }
    // Sets the colour value and its HTML text together.
    void SetColor(qint32 AColorDelphi);
    // A copy of ABaseColor (whose colour value must be set), or none for none.
    static std::unique_ptr<TSORestBaseColor> CreateFrom(const TSORestBaseColor *ABaseColor);

private:
    VMNullable<qint32> FDelphi;
    VMNullable<QString> FHtml;
};

class TSORestBaseFont : public TSerializableObject
{
    SO_CLASS(TSORestBaseFont, TSerializableObject)
public:
    ~TSORestBaseFont() override;

    // Owned; none until a colour is set.
    TSORestBaseColor *Color() const { return FColor; }
    SO_PROPERTY(Underline, FUnderline)
    SO_PROPERTY(Italic, FItalic)
    SO_PROPERTY(StrikeOut, FStrikeOut)
    SO_PROPERTY(Bold, FBold)
    // Creates the colour object when there is none.
    void SetColor(qint32 AColorDelphi);
    static std::unique_ptr<TSORestBaseFont> CreateFrom(const TSORestBaseFont *ABaseFont);

private:
    TSORestBaseColor *FColor = nullptr;
    bool FUnderline = false;
    bool FItalic = false;
    bool FStrikeOut = false;
    bool FBold = false;
};

class TSORestBaseCellFrame : public TSerializableObject
{
    SO_CLASS(TSORestBaseCellFrame, TSerializableObject)
public:
    ~TSORestBaseCellFrame() override;

    // Owned; none until a colour is set.
    TSORestBaseColor *Color() const { return FColor; }
    // Which sides have a border.
    SO_PROPERTY(Bottom, FBottom)
    SO_PROPERTY(Left, FLeft)
    SO_PROPERTY(Right, FRight)
    SO_PROPERTY(Top, FTop)
    SO_PROPERTY(Width, FWidth)
    // Creates the colour object when there is none.
    void SetColor(qint32 AColorDelphi);
    static std::unique_ptr<TSORestBaseCellFrame> CreateFrom(const TSORestBaseCellFrame *ABaseCellFrame);

private:
    TSORestBaseColor *FColor = nullptr;
    bool FBottom = false;
    bool FLeft = false;
    bool FRight = false;
    bool FTop = false;
    VMNullable<qint32> FWidth;
};

// The style of one grid cell; every part is owned and none until set.
class TSORestBaseCellValue : public TSerializableObject
{
    SO_CLASS(TSORestBaseCellValue, TSerializableObject)
public:
    ~TSORestBaseCellValue() override;

    TSORestBaseColor *CellColor() const { return FCellColor; }
    TSORestBaseFont *Font() const { return FFont; }
    SO_PROPERTY(Hint, FHint)
    SO_PROPERTY(InnerBorder, FInnerBorder)
    SO_PROPERTY(UIStyleID, FUIStyleID)

    // Copies of ABaseCellValue's parts replace this value's; nothing for none.
    void Fill(const TSORestBaseCellValue *ABaseCellValue);
    // Each creates the part it needs when there is none.
    void SetCellColor(qint32 AColorDelphi);
    void SetFontColor(qint32 AColorDelphi);
    void SetFontBold(bool AValue);
    void SetFontItalic(bool AValue);
    void SetFontStrikeOut(bool AValue);
    void SetFontUnderline(bool AValue);

private:
    TSORestBaseFont &EnsureFont();

    TSORestBaseColor *FCellColor = nullptr;
    TSORestBaseFont *FFont = nullptr;
    VMNullable<QString> FHint;
    TSORestBaseCellFrame *FInnerBorder = nullptr;
    VMNullable<qint32> FUIStyleID;
};
