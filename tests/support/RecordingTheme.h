/*
 * Each paint override records its call before it draws. Menu, sub-menu, toolbar and root items go
 * through Item, other calls through one of the two Record overloads, and PaintMenuBackGround
 * appends its call directly. Every metric override returns a public field as it stands at call
 * time, so a test can change a metric between layouts without a new theme. CreatedCount is the one
 * state shared across instances. TRecordingController clears the theme registry, registers this
 * class alone and selects it by name, then takes the controller's menu theme as a TRecordingTheme.
 */
#pragma once

// A theme for tests of the controls that paint through themes: it records every call with its
// arguments (a copy of the paint data, the rectangle, the rows) and answers fixed metrics that
// a test may change. It paints plain shapes so that a screenshot shows where things are: tiles
// as blocks lightened by Lighten with their number, caption and a sub-menu mark, menu items as
// rows with their caption.

#include "velLookAndFeel.h"
#include "velMenuUtils.h"
#include "velTheme.h"

#include <QList>
#include <QPoint>
#include <QString>

// One recorded call. Data stays default-constructed for calls that pass only a rectangle, and Rows
// and Viewer are filled only by PaintMenuBackGround.
struct TThemeCall
{
    QString Operation;
    TvelItemPaintData Data;
    TRect Rect;
    int Rows = 0;
    QWidget *Viewer = nullptr;
};

class TRecordingTheme : public TvelTheme
{
public:
    static QString ClassName() { return QStringLiteral("TRecordingTheme"); }

    // Every construction adds one to the process-wide count, whoever makes the theme.
    explicit TRecordingTheme(const QString &AActiveColorScheme) : TvelTheme(AActiveColorScheme) { ++CreatedCount(); }
    const TvelThemeClass &ClassType() const override { return ThemeClass<TRecordingTheme>(); }

    // How many recording themes were made in this process, so a test can count rebuilds.
    static int &CreatedCount()
    {
        // A function-local static, shared by all instances and never reset here, so tests compare
        // it before and after an action.
        static int count = 0;
        return count;
    }

    QList<TThemeCall> Calls;
    // Keeps call order and matches the operation name exactly, case included.
    QList<TThemeCall> CallsOf(const QString &AOperation) const
    {
        QList<TThemeCall> result;
        for (const TThemeCall &call : Calls)
            if (call.Operation == AOperation)
                result.append(call);
        return result;
    }

    // The metrics the theme answers.
    int ItemHeight = 20;
    // MenuItemWidth multiplies this by the character count, so "File" measures 28 with the default
    // of 7.
    int CharWidth = 7;
    int BorderHorz = 2;
    int BorderVert = 2;
    int ColumnSeparatorWidth = 4;
    int SpineWidth = 0;
    QPoint PopupOffset{0, 0};
    // Colours of the plain shapes.
    TColor TileColor = 0x00008B;
    TColor DisabledTileColor = clBtnShadow;
    TColor MenuColor = clWindow;
    TColor SelectionColor = clHighlight;

    void PaintMenuBackGround(TvelCanvas &ACanvas, const TRect &ARect, QWidget *AViewer, int ARows) override
    {
        // Appended directly because this is the only call that carries the row count and the
        // viewer.
        Calls.append({QStringLiteral("PaintMenuBackGround"), {}, ARect, ARows, AViewer});
        Fill(ACanvas, ARect, MenuColor);
    }
    void PaintMenuBorder(TvelCanvas &ACanvas, const TRect &ARect) override
    {
        Record(QStringLiteral("PaintMenuBorder"), ARect);
        ACanvas.Brush.Color = clBtnShadow;
        ACanvas.FrameRect(ARect);
    }
    void PaintMenuItem(TvelCanvas &ACanvas, TvelItemPaintData D) override
    {
        Item(ACanvas, QStringLiteral("PaintMenuItem"), D);
    }
    void PaintSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData D) override
    {
        Item(ACanvas, QStringLiteral("PaintSubMenuItem"), D);
    }
    void PaintSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData D) override
    {
        Record(QStringLiteral("PaintSeparatorMenuItem"), D);
        Fill(ACanvas, D.ItemRect, MenuColor);
    }
    void PaintToolbarItem(TvelCanvas &ACanvas, TvelItemPaintData D) override
    {
        Item(ACanvas, QStringLiteral("PaintToolbarItem"), D);
    }
    // Records only and draws nothing, so the area keeps whatever was painted beneath it.
    void PaintSeparatorToolbarItem(TvelCanvas &, TvelItemPaintData D) override
    {
        Record(QStringLiteral("PaintSeparatorToolbarItem"), D);
    }
    void PaintTile(TvelCanvas &ACanvas, TvelItemPaintData D) override
    {
        Record(QStringLiteral("PaintTile"), D);
        const TRect r = D.ItemRect;
        // An enabled tile takes TileColor shifted by Lighten, while a disabled tile ignores
        // Lighten and uses DisabledTileColor.
        Fill(ACanvas, r, D.Enabled ? ShiftColor(TileColor, D.Lighten) : DisabledTileColor);
        // The brush is cleared so the text drawn next leaves the tile colour behind it.
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Name = D.FontName;
        ACanvas.Font.Size = D.FontSize;
        ACanvas.Font.Style = D.FontStyle;
        ACanvas.Font.Color = clWhite;
        if (D.ShowMenuNumbers) {
            // The number box starts 5 px in from the top-left corner and runs to the far edges, so
            // MenuNumber 3 shows "3." there.
            TRect box(r.Left + 5, r.Top + 5, r.Right, r.Bottom);
            ACanvas.DrawText(QString::number(D.MenuNumber) + u'.', box, DT_SINGLELINE | DT_NOPREFIX);
        }
        if (D.ShowMenuCaptions) {
            // The caption is centred, bottom-aligned 8 px above the tile's bottom edge and kept 2
            // px in from each side, with an ellipsis when it is too long.
            TRect box(r.Left + 2, r.Top, r.Right - 2, r.Bottom - 8);
            ACanvas.DrawText(D.Caption, box, DT_SINGLELINE | DT_BOTTOM | DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        if (D.ShowMenuImages && !D.Picture.isNull()) {
            // The picture is a square half the smaller side, centred. For a 100 by 60 tile, s is
            // 30, left is Left + 35 and top is Top + 15.
            const int s = std::min(r.Width(), r.Height()) / 2;
            const int left = r.Left + (r.Width() - s) / 2;
            const int top = r.Top + (r.Height() - s) / 2;
            ACanvas.StretchDraw(TRect(left, top, left + s, top + s), D.Picture);
        }
        // The sub-menu mark is a 20 by 14 block in the top-right corner, in a fixed colour whether
        // or not the tile is enabled.
        if (D.HasChilds)
            Fill(ACanvas, TRect(r.Right - 20, r.Top, r.Right, r.Top + 14), 0x2898F8);
    }
    void PaintRootMenuItem(TvelCanvas &ACanvas, TvelItemPaintData D) override
    {
        Item(ACanvas, QStringLiteral("PaintRootMenuItem"), D);
    }
    void PaintRootSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData D) override
    {
        Item(ACanvas, QStringLiteral("PaintRootSubMenuItem"), D);
    }
    void PaintRootSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData D) override
    {
        Record(QStringLiteral("PaintRootSeparatorMenuItem"), D);
        Fill(ACanvas, D.ItemRect, MenuColor);
    }
    void PaintColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect) override
    {
        Record(QStringLiteral("PaintColumnSeparator"), ARect);
        Fill(ACanvas, ARect, clBtnShadow);
    }
    void PaintEmptyMenuSpace(TvelCanvas &ACanvas, TvelItemPaintData D) override
    {
        Record(QStringLiteral("PaintEmptyMenuSpace"), D);
        Fill(ACanvas, D.ItemRect, MenuColor);
    }
    // Hint calls are recorded but paint nothing.
    void PaintHintBackGround(TvelCanvas &, const TRect &ARect) override
    {
        Record(QStringLiteral("PaintHintBackGround"), ARect);
    }
    void PaintHintText(TvelCanvas &, TvelItemPaintData D) override { Record(QStringLiteral("PaintHintText"), D); }
    // These answers are read when asked, so a field changed by the test applies to the next
    // measurement.
    QPoint MenuPopupOffset(QWidget *) override { return PopupOffset; }
    int MenuBorderWidthHorz() override { return BorderHorz; }
    int MenuBorderWidthVert() override { return BorderVert; }
    int MenuColumnSeparatorWidth() override { return ColumnSeparatorWidth; }
    int MenuItemHeight(TvelCanvas &, TvelComponent *) override { return ItemHeight; }
    // The canvas and its font are ignored, and width is simply CharWidth per character.
    int MenuItemWidth(TvelCanvas &, const QString &AText) override
    {
        return CharWidth * static_cast<int>(AText.size());
    }
    int MenuSpineWidth(TvelCanvas &, const TvelImageList *) override { return SpineWidth; }

private:
    // The paint data is stored whole and its ItemRect is copied into Rect, so tests can read
    // either; Rows stays 0 and Viewer null.
    void Record(const QString &AOperation, const TvelItemPaintData &AData)
    {
        Calls.append({AOperation, AData, AData.ItemRect, 0, nullptr});
    }
    // The overload for rectangle-only calls leaves Data default-constructed.
    void Record(const QString &AOperation, const TRect &ARect) { Calls.append({AOperation, {}, ARect, 0, nullptr}); }
    // Sets the brush style to solid first, because the tile and item paths leave it at bsClear
    // after drawing text.
    static void Fill(TvelCanvas &ACanvas, const TRect &ARect, TColor AColor)
    {
        ACanvas.Brush.Style = bsSolid;
        ACanvas.Brush.Color = AColor;
        ACanvas.FillRect(ARect);
    }
    // Shared by the plain, sub-menu, toolbar and root item calls. It fills the row in the
    // selection colour when the item is selected, greys the text when it is disabled, and insets
    // the caption 4 px on each side; it draws no sub-menu mark.
    void Item(TvelCanvas &ACanvas, const QString &AOperation, const TvelItemPaintData &D)
    {
        Record(AOperation, D);
        Fill(ACanvas, D.ItemRect, D.Selected ? SelectionColor : MenuColor);
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Color = D.Enabled ? clWindowText : clGrayText;
        TRect box(D.ItemRect.Left + 4, D.ItemRect.Top, D.ItemRect.Right - 4, D.ItemRect.Bottom);
        ACanvas.DrawText(D.Caption, box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
};

// A look-and-feel controller that paints through a recording theme: while it lives the theme
// registry holds the recording theme alone.
struct TRecordingController
{
    // FinalizeThemes runs first so the registry holds only the recording class. The static_cast of
    // MenuTheme depends on that being the selected theme.
    TRecordingController()
    {
        FinalizeThemes();
        RegisterTheme(ThemeClass<TRecordingTheme>());
        Controller.SetTheme(TRecordingTheme::ClassName());
        Theme = static_cast<TRecordingTheme *>(Controller.MenuTheme());
    }
    // Finalizes again on destruction, which leaves the registry empty rather than restoring the
    // themes it held before.
    ~TRecordingController() { FinalizeThemes(); }
    TRecordingController(const TRecordingController &) = delete;
    TRecordingController &operator=(const TRecordingController &) = delete;

    TvelLookAndFeelController Controller;
    TRecordingTheme *Theme = nullptr;
};
