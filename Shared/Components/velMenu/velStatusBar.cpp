/*
 * Lays out, paints and routes input for a status bar and its panels. A panel setter stores its
 * value and calls Changed, which re-runs UpdatePanelRects when a width, visibility or full-width
 * flag moved and then schedules a repaint. paintEvent renders through PaintBar into one off-screen
 * image: the background, then either the simple text or each visible panel's PaintPanel, then the
 * size grip. The bar's list frees its panels, and each panel keeps a guarded pointer back, so
 * freeing either side unlinks the other. Mouse, context-menu and tooltip events find their panel
 * through the rectangles UpdatePanelRects leaves behind.
 */
#include "velStatusBar.h"

#include "velMulDiv.h"
#include "velStatusBarClock.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <QWindow>
#include <qdrawutil.h>

#include <utility>

namespace {

// The grip's dots, in the button colours on a transparent ground, made once.
const QImage &SizeGripPicture()
{
    // The lambda runs on the first call only; the static image is reused for every later grip.
    static const QImage picture = [] {
        QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QColor light = ColorToQColor(clBtnHighlight);
        const QColor shadow = ColorToQColor(clBtnShadow);
        // Each dot is a 2x2 cell: a shadow L at its top-left and light pixels on the diagonal
        // below it. The six cells form a staircase toward the bottom-right corner, and the
        // farthest pixel, 9 + 2 = 11, still fits the 12-pixel image.
        const QPoint dots[] = {{9, 1}, {9, 5}, {5, 5}, {9, 9}, {5, 9}, {1, 9}};
        for (const QPoint &dot : dots) {
            image.setPixelColor(dot + QPoint(1, 1), light);
            image.setPixelColor(dot + QPoint(2, 2), light);
            image.setPixelColor(dot, shadow);
            image.setPixelColor(dot + QPoint(1, 0), shadow);
            image.setPixelColor(dot + QPoint(0, 1), shadow);
        }
        return image;
    }();
    return picture;
}

// The button colours of the fixed system-colour table, for Qt's frame drawing routines.
QPalette FramePalette()
{
    // Only the roles that qDrawWinButton and qDrawShadeRect read are set; the others keep
    // QPalette's defaults.
    QPalette palette;
    palette.setColor(QPalette::Light, ColorToQColor(clBtnHighlight));
    palette.setColor(QPalette::Midlight, ColorToQColor(cl3DLight));
    palette.setColor(QPalette::Dark, ColorToQColor(clBtnShadow));
    palette.setColor(QPalette::Shadow, ColorToQColor(cl3DDkShadow));
    palette.setColor(QPalette::Button, ColorToQColor(clBtnFace));
    return palette;
}

void FillEdge(TvelCanvas &ACanvas, int ALeft, int ATop, int ARight, int ABottom, TColor AColor)
{
    // Changes the canvas brush colour and leaves it changed; DrawPanelFrame saves and restores the
    // brush around its calls.
    ACanvas.Brush.Color = AColor;
    ACanvas.FillRect(TRect(ALeft, ATop, ARight, ABottom));
}

} // namespace

QString EllipsizePath(const TvelCanvas &ACanvas, const QString &AText, int AWidth)
{
    const QString ellipsis = QStringLiteral("...");
    // Text that fits already is returned as it is, without any search for a separator.
    if (ACanvas.TextWidth(AText) <= AWidth)
        return AText;
    // lastIndexOf gives -1 when a character is missing, so the later of the two separators wins,
    // and -1 means neither occurs.
    const qsizetype separator = std::max(AText.lastIndexOf(u'\\'), AText.lastIndexOf(u'/'));
    QString head = separator >= 0 ? AText.left(separator) : AText;
    // The tail starts with the separator itself, so "C:\\Data\\robot.csv" splits into "C:\\Data"
    // and "\\robot.csv" and can shrink to "C:\\Da...\\robot.csv".
    const QString tail = separator >= 0 ? AText.mid(separator) : QString();
    // One character at a time is removed and the whole string measured again. When even an empty
    // head is too wide, the result is "..." plus the tail and stays wider than AWidth.
    while (!head.isEmpty() && ACanvas.TextWidth(head + ellipsis + tail) > AWidth)
        head.chop(1);
    return head + ellipsis + tail;
}

TvelFont DefaultPanelFont()
{
    TvelFont font;
    font.Name = QStringLiteral("Tahoma");
    font.Size = 8;
    font.Color = clWindowText;
    return font;
}

void DrawPanelText(TvelCanvas &ACanvas, const QString &AText, const TRect &ARect, TAlignment AAlignment,
                   TTextTruncation ATruncation, bool AEnabled)
{
    unsigned flags = DT_SINGLELINE | DT_VCENTER;
    // Any alignment other than right or centre is drawn left-aligned.
    flags |= AAlignment == taRightJustify ? DT_RIGHT : AAlignment == taCenter ? DT_CENTER : DT_LEFT;
    if (ATruncation == ttEndEllipsis)
        flags |= DT_END_ELLIPSIS;
    // Path truncation is done here, measured against the rectangle's width, because the flags
    // carry only the end-ellipsis form.
    const QString text = ATruncation == ttPathEllipsis ? EllipsizePath(ACanvas, AText, ARect.Width()) : AText;
    TRect r = ARect;
    if (AEnabled) {
        ACanvas.DrawText(text, r, flags);
        return;
    }
    // A clear brush keeps the second pass from painting its background over the first.
    ACanvas.Brush.Style = bsClear;
    ACanvas.Font.Color = clBtnHighlight;
    // The highlight copy is drawn one pixel right and down, and the shadow copy over it at the
    // original place, giving the embossed look. Brush style and font colour stay changed for the
    // caller.
    TRect moved(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
    ACanvas.DrawText(text, moved, flags);
    ACanvas.Font.Color = clBtnShadow;
    ACanvas.DrawText(text, r, flags);
}

void DrawPanelFrame(TvelCanvas &ACanvas, TvelPanelStyle AStyle, const TRect &ARect, TColor AUltraFlatColor)
{
    const int l = ARect.Left, t = ARect.Top, r = ARect.Right, b = ARect.Bottom;
    // The whole brush is saved, so the colours FillEdge sets and the solid style do not leak to
    // the caller.
    const auto brush = ACanvas.Brush;
    ACanvas.Brush.Style = bsSolid;
    switch (AStyle) {
    case psNone:
        break;
    case psUltraFlat:
        // The outline leaves its four corner pixels out.
        FillEdge(ACanvas, l, t + 1, l + 1, b - 1, AUltraFlatColor);
        // For TRect(0, 0, 10, 5) the left column covers y 1..3 and the top row x 1..8, so each
        // corner pixel stays unpainted.
        FillEdge(ACanvas, l + 1, t, r - 1, t + 1, AUltraFlatColor);
        FillEdge(ACanvas, r - 1, t + 1, r, b - 1, AUltraFlatColor);
        FillEdge(ACanvas, l + 1, b - 1, r - 1, b, AUltraFlatColor);
        break;
    case psFlatRaised:
    case psFlatlowered: {
        const TColor topLeft = AStyle == psFlatRaised ? clBtnHighlight : clBtnShadow;
        const TColor bottomRight = AStyle == psFlatRaised ? clBtnShadow : clBtnHighlight;
        // The top-left lines stop one pixel short and the bottom-right lines run the full length,
        // so the bottom-right colour owns the top-right and bottom-left corners.
        FillEdge(ACanvas, l, t, l + 1, b - 1, topLeft);
        FillEdge(ACanvas, l, t, r - 1, t + 1, topLeft);
        FillEdge(ACanvas, r - 1, t, r, b, bottomRight);
        FillEdge(ACanvas, l, b - 1, r, b, bottomRight);
        break;
    }
    case psRaised:
    case psLowered: {
        // An empty rectangle draws nothing for the button and plain-frame styles, while the flat
        // styles still draw their edges.
        if (ARect.IsEmpty())
            break;
        const QBrush face(ColorToQColor(clBtnFace));
        // Sunken for psLowered, with the interior filled in the button face colour.
        qDrawWinButton(&ACanvas.Painter(), RectToQRect(ARect), FramePalette(), AStyle == psLowered, &face);
        break;
    }
    case psFrameLowered:
    case psFrameRaised:
        if (!ARect.IsEmpty())
            qDrawShadeRect(&ACanvas.Painter(), RectToQRect(ARect), FramePalette(), AStyle == psFrameLowered, 1, 0);
        break;
    }
    ACanvas.Brush = brush;
}

TvelPanelClassRegistry &PanelClasses()
{
    // Built on first use, so registrations made during static initialisation in other files still
    // find a constructed registry.
    static TvelPanelClassRegistry registry;
    return registry;
}

void RegisterPanelClass(const QString &AClassName, TvelPanelClassRegistry::TFactory AFactory)
{
    PanelClasses().Register(AClassName, std::move(AFactory));
}

TvelBasePanel::TvelBasePanel(TvelComponent *AOwner) : TvelComponent(AOwner) {}

TvelBasePanel::~TvelBasePanel()
{
    Destroying();
    // The guarded pointer is null once the bar is gone. The bar also clears it before freeing a
    // panel itself, so this callback only runs when something else frees the panel.
    if (FParent)
        FParent->PanelDestroyed(this);
}

void TvelBasePanel::SetParentComponent(QObject *AParent)
{
    // While loading, the call is ignored and leaves the panel where it is.
    if (Loading())
        return;
    if (!AParent) {
        if (FParent)
            FParent->Detach(this);
        return;
    }
    auto *bar = dynamic_cast<TvelCustomStatusBar *>(AParent);
    if (!bar)
        throw EvelError(QStringLiteral("Invalid class typecast"));
    // Add detaches the panel from any earlier bar first; it does not lay the panels out again.
    bar->Add(this);
}

QObject *TvelBasePanel::GetParentComponent() const
{
    // Null when the panel belongs to no bar or its bar has been freed.
    return FParent.data();
}

void TvelBasePanel::Changed(bool ARecalc)
{
    if (Loading() || !FParent)
        return;
    // Width, visibility and full-width changes move the other panels, so they ask for a new
    // layout; the rest only repaint.
    if (ARecalc)
        FParent->UpdatePanelRects();
    FParent->update();
}

void TvelBasePanel::FontChanged()
{
    // The base repaints without a new layout; subclasses can override this to do more.
    Changed(false);
}

bool TvelBasePanel::Native() const
{
    return FParent && FParent->UsesNativeStyle();
}

TRect TvelBasePanel::ApplyTextOffset(const TRect &ARect) const
{
    TRect r = ARect;
    // Centred text is not moved; with Left 10 and an offset of 4, left-aligned text starts at 14.
    if (FAlignment == taLeftJustify)
        r.Left += FTextOffset;
    else if (FAlignment == taRightJustify)
        r.Right -= FTextOffset;
    return r;
}

void TvelBasePanel::DrawFrame(TvelCanvas &ACanvas) const
{
    // Without a bar, the ultra-flat colour falls back to clBtnShadow, which is also the bar's
    // default.
    DrawPanelFrame(ACanvas, FPanelStyle, FPaintRect, FParent ? FParent->UltraFlatColor() : clBtnShadow);
}

void TvelBasePanel::FillBackground(TvelCanvas &ACanvas) const
{
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Brush.Color = FFillColor;
    ACanvas.FillRect(FPaintRect);
}

void TvelBasePanel::SetWidth(int Value)
{
    // Width, Visible and FullWidth lay the bar out again because they move the other panels; the
    // setters below only repaint.
    if (Store(FWidth, Value))
        Changed(true);
}

void TvelBasePanel::SetVisible(bool Value)
{
    if (Store(FVisible, Value))
        Changed(true);
}

void TvelBasePanel::SetFullWidth(bool Value)
{
    if (Store(FFullWidth, Value))
        Changed(true);
}

void TvelBasePanel::SetText(const QString &Value)
{
    if (Store(FText, Value))
        Changed(false);
}

void TvelBasePanel::SetTextOffset(int Value)
{
    if (Store(FTextOffset, Value))
        Changed(false);
}

void TvelBasePanel::SetEnabled(bool Value)
{
    if (Store(FEnabled, Value))
        Changed(false);
}

void TvelBasePanel::SetFillColor(TColor Value)
{
    if (Store(FFillColor, Value))
        Changed(false);
}

void TvelBasePanel::SetPanelStyle(TvelPanelStyle Value)
{
    if (Store(FPanelStyle, Value))
        Changed(false);
}

void TvelBasePanel::SetAlignment(TAlignment Value)
{
    if (Store(FAlignment, Value))
        Changed(false);
}

void TvelBasePanel::SetTextTruncation(TTextTruncation Value)
{
    if (Store(FTextTruncation, Value))
        Changed(false);
}

void TvelBasePanel::SetFont(const TvelFont &Value)
{
    // No comparison with the old font, so every assignment repaints.
    FFont = Value;
    FontChanged();
}

void TvelBasePanel::PaintPanel(TvelCanvas &ACanvas)
{
    // Native() holds only with a bar, so FParent is set in this branch. The style gets the bar's
    // state and palette with this panel's rectangle.
    if (Native()) {
        QStyleOption option;
        option.initFrom(FParent);
        option.rect = RectToQRect(FPaintRect);
        FParent->style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &option, &ACanvas.Painter(), FParent);
    } else {
        FillBackground(ACanvas);
    }
}

void TvelBasePanel::Click()
{
    OnClick(this);
}

void TvelBasePanel::DblClick()
{
    OnDblClick(this);
}

void TvelBasePanel::ContextPopup(const QPoint &MousePos, bool &Handled)
{
    // The handler may free the panel; the guarded pointer tells whether its members can still be
    // read.
    QPointer<TvelBasePanel> self = this;
    OnContextPopup(this, MousePos, Handled);
    if (self && !Handled && FPopupMenu && FParent)
        FPopupMenu->popup(FParent->mapToGlobal(MousePos));
}

TvelCustomStatusBar::TvelCustomStatusBar(QWidget *AParent) : QWidget(AParent), FSimpleTextTimer(new TvelTimer(this))
{
    // Single-shot, so each start of a timed text expires at most once.
    FSimpleTextTimer->SetSingleShot(true);
    FSimpleTextTimer->OnTimer = [this] { SimpleTextTimerTick(); };
    // The whole bar is painted from one picture; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking lets mouseMoveEvent arrive without a button held, so the grip cursor can follow the
    // pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed at 19 here and in sizeHint, and the vertical size policy keeps layouts
    // from stretching it.
    resize(width(), 19);
}

TvelCustomStatusBar::~TvelCustomStatusBar()
{
    // The timer is stopped first so no expiry arrives while the bar is taken apart.
    FSimpleTextTimer->SetEnabled(false);
    // The list is emptied before freeing, and each panel's back pointer is cleared, so no panel
    // destructor reaches back into this bar.
    const QList<TvelBasePanel *> panels = std::exchange(FPanels, {});
    for (TvelBasePanel *panel : panels) {
        panel->FParent = nullptr;
        delete panel;
    }
}

QSize TvelCustomStatusBar::sizeHint() const
{
    int width = 0;
    for (const TvelBasePanel *panel : FPanels)
        if (panel->Visible())
            width += std::max(0, panel->Width());
    return QSize(width, 19);
}

int TvelCustomStatusBar::Add(TvelBasePanel *APanel)
{
    // A panel already listed keeps its index and is not added twice.
    const int index = IndexOf(APanel);
    if (index >= 0)
        return index;
    if (TvelCustomStatusBar *old = APanel->Parent())
        old->Detach(APanel);
    FPanels.append(APanel);
    APanel->FParent = this;
    return Count() - 1;
}

TvelBasePanel *TvelCustomStatusBar::Panels(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    return FPanels.at(Index);
}

int TvelCustomStatusBar::IndexOf(const TvelBasePanel *APanel) const
{
    return static_cast<int>(FPanels.indexOf(APanel));
}

void TvelCustomStatusBar::Delete(int AIndex)
{
    TvelBasePanel *panel = Panels(AIndex);
    // Removing from the list and clearing the back pointer before the delete keeps the panel's
    // destructor from calling PanelDestroyed.
    FPanels.removeAt(AIndex);
    panel->FParent = nullptr;
    delete panel;
    Relayout();
}

void TvelCustomStatusBar::Move(int CurIndex, int NewIndex)
{
    // Both lookups only check their index and discard the result, so a bad index fails before the
    // list changes.
    Panels(CurIndex);
    Panels(NewIndex);
    FPanels.move(CurIndex, NewIndex);
    Relayout();
}

void TvelCustomStatusBar::Remove(TvelBasePanel *APanel)
{
    const int index = IndexOf(APanel);
    if (index >= 0)
        Delete(index);
}

void TvelCustomStatusBar::Detach(TvelBasePanel *APanel)
{
    // removeAll also drops any duplicates; the back pointer is cleared even for a panel that was
    // not listed.
    if (FPanels.removeAll(APanel) > 0)
        Relayout();
    APanel->FParent = nullptr;
}

void TvelCustomStatusBar::PanelDestroyed(TvelBasePanel *APanel)
{
    // Called from the panel's destructor while its back pointer still names this bar.
    if (FPanels.removeAll(APanel) > 0)
        Relayout();
}

void TvelCustomStatusBar::Relayout()
{
    UpdatePanelRects();
    update();
}

void TvelCustomStatusBar::GetChildren(const std::function<void(TvelComponent *)> &Proc, TvelComponent *Root) const
{
    for (TvelBasePanel *panel : FPanels)
        if (panel->Owner() == Root)
            Proc(panel);
}

void TvelCustomStatusBar::ShowSimpleTextTimed(const QString &AText, int ATime)
{
    // A restart keeps the text from before the first timed text.
    if (!FTimedTextShowing)
        FStoredSimpleText = FSimpleText;
    FTimedTextShowing = true;
    // Each start gets a new number; SimpleTextTimerTick compares against it.
    ++FTimedTextCount;
    SetSimpleText(AText);
    SetSimplePanel(true);
    // SetSimpleText does not repaint, and SetSimplePanel repaints only on a change, so this covers
    // a new text while the simple panel already shows.
    update();
    FSimpleTextTimer->SetEnabled(false);
    // Stopping before setting the interval makes the new time count from now, not from the earlier
    // start.
    FSimpleTextTimer->SetInterval(ATime);
    FSimpleTextTimer->SetEnabled(true);
}

void TvelCustomStatusBar::CancelSimpleTextTimed()
{
    if (!FTimedTextShowing)
        return;
    FTimedTextShowing = false;
    FSimpleTextTimer->SetEnabled(false);
    // The text is restored after the panels return, so it waits unseen for the next time the
    // simple panel shows.
    SetSimplePanel(false);
    SetSimpleText(FStoredSimpleText);
}

void TvelCustomStatusBar::SimpleTextTimerTick()
{
    // The expiry is handled as a posted message; a timed text started meanwhile outlives it.
    const int count = FTimedTextCount;
    QMetaObject::invokeMethod(
        this,
        [this, count] {
            if (count == FTimedTextCount)
                CancelSimpleTextTimed();
        },
        Qt::QueuedConnection);
}

void TvelCustomStatusBar::SetSimplePanel(bool Value)
{
    // Store is protected in TvelBasePanel; the bar reaches it as a friend of that class.
    if (TvelBasePanel::Store(FSimplePanel, Value))
        update();
}

void TvelCustomStatusBar::SetSimpleText(const QString &Value)
{
    // No repaint: the new text shows at the next paint.
    FSimpleText = Value;
}

void TvelCustomStatusBar::SetSimpleAlignment(TAlignment Value)
{
    // While the panels show, the simple alignment is not drawn, so no repaint is needed.
    if (TvelBasePanel::Store(FSimpleAlignment, Value) && FSimplePanel)
        update();
}

void TvelCustomStatusBar::SetSimplePanelStyle(TvelPanelStyle Value)
{
    if (TvelBasePanel::Store(FSimplePanelStyle, Value) && FSimplePanel)
        update();
}

void TvelCustomStatusBar::SetSimpleTextTruncation(TTextTruncation Value)
{
    if (TvelBasePanel::Store(FSimpleTextTruncation, Value))
        update();
}

void TvelCustomStatusBar::SetUltraFlatColor(TColor Value)
{
    if (TvelBasePanel::Store(FUltraFlatColor, Value))
        update();
}

void TvelCustomStatusBar::SetNativeStyle(bool Value)
{
    if (TvelBasePanel::Store(FNativeStyle, Value))
        update();
}

void TvelCustomStatusBar::SetColor(TColor Value)
{
    if (TvelBasePanel::Store(FColor, Value))
        update();
}

bool TvelCustomStatusBar::UsesNativeStyle() const
{
    // Only a QApplication carries a widget style; under a QCoreApplication or QGuiApplication the
    // cast gives null and the bar paints its own look.
    return FNativeStyle && qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

bool TvelCustomStatusBar::IsSizeGripVisible() const
{
    const QWidget *form = parentWidget();
    // The grip only shows when the bar's direct parent is a top-level window.
    if (!FShowSizeGrip || !form || !form->isWindow())
        return false;
    if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return false;
    // Equal minimum and maximum sizes mean a fixed-size form, which cannot be resized.
    return form->minimumSize() != form->maximumSize();
}

bool TvelCustomStatusBar::InSizeGrip(const QPoint &APoint) const
{
    // Only x is tested: in a bar 200 wide, x from 187 to 199 is in the grip, at any height.
    return APoint.x() > width() - 14;
}

TvelBasePanel *TvelCustomStatusBar::PanelAt(const QPoint &APoint) const
{
    // Hidden panels have empty rectangles and never match. The one-pixel gaps between panels match
    // none either, so a click there goes to the bar's own OnClick.
    for (TvelBasePanel *panel : FPanels)
        if (panel->FPaintRect.Contains(APoint.x(), APoint.y()))
            return panel;
    return nullptr;
}

QString TvelCustomStatusBar::HintAt(const QPoint &APoint) const
{
    const TvelBasePanel *panel = FShowHint ? PanelAt(APoint) : nullptr;
    // Both the bar's and the panel's ShowHint must be set.
    if (panel && panel->ShowHint())
        return panel->Hint();
    return QString();
}

void TvelCustomStatusBar::UpdatePanelRects()
{
    // The first pass adds up the widths of the visible panels and counts the full-width ones.
    int sum = 0;
    int fullWidthCount = 0;
    for (const TvelBasePanel *panel : FPanels) {
        if (!panel->Visible())
            continue;
        sum += panel->Width();
        if (panel->FullWidth())
            ++fullWidthCount;
    }
    int share = 0;
    int rest = 0;
    if (fullWidthCount > 0) {
        // The free space is shared among full-width panels, and the first of them also takes the
        // remainder. For a bar 301 wide with panels 50, 80 (full) and 40 (full), free space is
        // 131: the first gets 80 + 65 + 1 = 146 and the second 40 + 65 = 105. Less free space than
        // none makes the share negative and shrinks them.
        share = (width() - sum) / fullWidthCount;
        rest = (width() - sum) % fullWidthCount;
    }
    const int height = this->height();
    int x = 0;
    for (int i = 0; i < Count(); ++i) {
        TvelBasePanel *panel = FPanels.at(i);
        if (!panel->Visible()) {
            // A hidden panel gets an empty rectangle, so painting and hit tests skip it.
            panel->FPaintRect = TRect();
            continue;
        }
        int w = panel->Width();
        if (panel->FullWidth()) {
            w += share + rest;
            rest = 0;
        }
        w = std::max(w, 0);
        // Each rectangle is inset one pixel on every side: width 50 at x 0 gives TRect(1, 1, 49, h
        // - 1). A width of 2 or less leaves it empty.
        panel->FPaintRect = TRect(x + 1, 1, x + w - 1, height - 1);
        panel->FIsLastPanel = i == Count() - 1;
        x += w;
    }
}

void TvelCustomStatusBar::ChangeScale(int M, int D)
{
    // The loop runs over a copy of the list; each SetWidth lays the bar out again. Scaling 50 by
    // 144 / 96 gives 75.
    for (TvelBasePanel *panel : QList<TvelBasePanel *>(FPanels))
        panel->SetWidth(MulDiv(panel->Width(), M, D));
}

void TvelCustomStatusBar::PaintBar(TvelCanvas &ACanvas)
{
    QPainter &painter = ACanvas.Painter();
    const TRect client(0, 0, width(), height());
    const bool native = UsesNativeStyle();
    if (native) {
        // The window colour goes down first, under what the style's status-bar panel draws.
        painter.fillRect(RectToQRect(client), palette().window());
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    } else {
        ACanvas.Brush.Color = FColor;
        ACanvas.FillRect(client);
    }

    if (FSimplePanel) {
        // The simple text spans the whole bar inset by one pixel and always uses the default panel
        // font.
        const TRect inner(1, 1, client.Right - 1, client.Bottom - 1);
        DrawPanelFrame(ACanvas, FSimplePanelStyle, inner, FUltraFlatColor);
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font = DefaultPanelFont();
        DrawPanelText(ACanvas, FSimpleText, inner, FSimpleAlignment, FSimpleTextTruncation, isEnabled());
    } else {
        // Each panel paints on its own canvas over the shared painter; save and restore keep its
        // pen, brush and clip from reaching the next panel.
        for (TvelBasePanel *panel : QList<TvelBasePanel *>(FPanels)) {
            if (!panel->Visible() || panel->FPaintRect.Left >= panel->FPaintRect.Right)
                continue;
            painter.save();
            TvelCanvas canvas(painter);
            canvas.Font = panel->Font();
            panel->PaintPanel(canvas);
            painter.restore();
        }
    }

    if (!IsSizeGripVisible())
        return;
    if (native) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = QRect(width() - 16, 0, 16, height());
        style()->drawControl(QStyle::CE_SizeGrip, &option, &painter, this);
    } else {
        // The 12-pixel picture sits 14 pixels in from the right and bottom, leaving a two-pixel
        // margin; the native grip gets a 16-pixel strip.
        ACanvas.Draw(width() - 14, height() - 14, SizeGripPicture());
    }
}

void TvelCustomStatusBar::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // The buffer is in device pixels: a 200 x 19 bar at ratio 2 needs 400 x 38.
    const QSize size = this->size() * ratio;
    if (FInternalBitmap.size() != size)
        FInternalBitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
    FInternalBitmap.setDevicePixelRatio(ratio);
    {
        // The painter on the image ends with this block, before the image is drawn to the screen.
        QPainter painter(&FInternalBitmap);
        TvelCanvas canvas(painter);
        // A failing step still leaves a picture to show.
        try {
            PaintBar(canvas);
        } catch (const std::exception &error) {
            qWarning("Status bar paint failed: %s", error.what());
        }
    }
    QPainter screen(this);
    screen.drawImage(0, 0, FInternalBitmap);
}

void TvelCustomStatusBar::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    // The rectangles are updated before BarResized, so each panel already sees its new area.
    UpdatePanelRects();
    for (TvelBasePanel *panel : QList<TvelBasePanel *>(FPanels))
        panel->BarResized();
}

void TvelCustomStatusBar::mousePressEvent(QMouseEvent *AEvent)
{
    const QPoint pos = AEvent->position().toPoint();
    // A left press in a visible grip starts a resize by the window system instead of a click.
    if (AEvent->button() == Qt::LeftButton && IsSizeGripVisible() && InSizeGrip(pos)) {
        FClickPending = false;
        // The grab Qt takes on a press is released so the window system receives the drag.
        releaseMouse();
        // A window that has no native handle yet gets no resize.
        if (QWindow *window = this->window()->windowHandle())
            window->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
        AEvent->accept();
        return;
    }
    // Only a left press can become a click on release.
    FClickPending = AEvent->button() == Qt::LeftButton;
    QWidget::mousePressEvent(AEvent);
}

void TvelCustomStatusBar::mouseReleaseEvent(QMouseEvent *AEvent)
{
    const QPoint pos = AEvent->position().toPoint();
    // A click needs the press to have been left-button and the release to fall inside the bar.
    // PanelAt uses the release point, so pressing on one panel and releasing on another clicks the
    // second.
    const bool click = FClickPending && AEvent->button() == Qt::LeftButton && rect().contains(pos);
    FClickPending = false;
    if (!click) {
        QWidget::mouseReleaseEvent(AEvent);
        return;
    }
    try {
        if (TvelBasePanel *panel = PanelAt(pos))
            panel->Click();
        else
            OnClick(this);
    } catch (const std::exception &error) {
        qWarning("Status bar click failed: %s", error.what());
    }
}

void TvelCustomStatusBar::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    // Qt sends press, release, double-click and release; clearing the flag keeps the last release
    // from becoming a second click.
    FClickPending = false;
    if (AEvent->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(AEvent);
        return;
    }
    try {
        if (TvelBasePanel *panel = PanelAt(AEvent->position().toPoint()))
            panel->DblClick();
        else
            OnDblClick(this);
    } catch (const std::exception &error) {
        qWarning("Status bar double-click failed: %s", error.what());
    }
}

void TvelCustomStatusBar::mouseMoveEvent(QMouseEvent *AEvent)
{
    // The diagonal cursor shows over the grip strip and is cleared anywhere else.
    if (IsSizeGripVisible() && InSizeGrip(AEvent->position().toPoint()))
        setCursor(Qt::SizeFDiagCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(AEvent);
}

void TvelCustomStatusBar::contextMenuEvent(QContextMenuEvent *AEvent)
{
    TvelBasePanel *panel = PanelAt(AEvent->pos());
    if (!panel) {
        // Outside every panel the event is ignored, so the parent widget may handle it.
        AEvent->ignore();
        return;
    }
    // The panel's answer does not flow back to the bar.
    bool handled = false;
    try {
        panel->ContextPopup(AEvent->pos(), handled);
    } catch (const std::exception &error) {
        qWarning("Status bar context menu failed: %s", error.what());
    }
    // Accepted whether or not the panel handled it or its handler failed.
    AEvent->accept();
}

bool TvelCustomStatusBar::event(QEvent *AEvent)
{
    if (AEvent->type() != QEvent::ToolTip)
        return QWidget::event(AEvent);
    auto *help = static_cast<QHelpEvent *>(AEvent);
    const QString hint = HintAt(help->pos());
    // With no hint, any tip is hidden. The event is marked ignored, but returning true keeps
    // QWidget from handling it.
    if (hint.isEmpty()) {
        QToolTip::hideText();
        AEvent->ignore();
        return true;
    }
    // Tied to the panel's rectangle, the hint goes when the pointer leaves the panel and the
    // next panel's hint follows at once.
    QToolTip::showText(help->globalPos(), hint, this, RectToQRect(PanelAt(help->pos())->PaintRect()));
    return true;
}

void TvelCustomStatusBar::enterEvent(QEnterEvent *AEvent)
{
    QWidget::enterEvent(AEvent);
    // The handler runs after QWidget has handled the event.
    OnMouseEnter(this);
}

void TvelCustomStatusBar::leaveEvent(QEvent *AEvent)
{
    QWidget::leaveEvent(AEvent);
    // The handler runs after QWidget has handled the event.
    OnMouseLeave(this);
}
