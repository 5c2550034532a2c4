#pragma once

#include "velColors.h"

#include <QString>
#include <QWidget>

#include <memory>

class QImage;
class TvelGradientPanel;

enum TDirection { drTopBottom, drLeftRight, drSquare, drCirculair };

// The gradient of a panel. Every change repaints the panel.
class TGradientStyle
{
public:
    explicit TGradientStyle(TvelGradientPanel *APanel) : FvelGradientPanel(APanel) {}

    TDirection Direction() const { return FDirection; }
    void SetDirection(TDirection Value);
    TColor ColorBegin() const { return FColorBegin; }
    void SetColorBegin(TColor Value);
    TColor ColorEnd() const { return FColorEnd; }
    void SetColorEnd(TColor Value);
    // Kept for the forms that set it; the band count follows the panel's size, not this.
    int Steps() const { return FSteps; }
    void SetSteps(int Value);

private:
    int FSteps = 255;
    TColor FColorEnd = 0xFF0000;
    TColor FColorBegin = clBlack;
    TDirection FDirection = drTopBottom;
    TvelGradientPanel *FvelGradientPanel;
};

// Rotation in degrees (0 to 360) and offset in pixels of one of the panel's captions.
class TCaptionStyle
{
public:
    explicit TCaptionStyle(TvelGradientPanel *APanel) : FvelGradientPanel(APanel) {}

    int Angle() const { return FAngle; }
    // A value outside 0 to 360 is ignored and the angle stays.
    void SetAngle(int Value);
    int OffSetX() const { return FOffsetX; }
    void SetOffSetX(int Value);
    int OffSetY() const { return FOffsetY; }
    void SetOffSetY(int Value);

private:
    int FAngle = 0;
    TvelGradientPanel *FvelGradientPanel;
    int FOffsetY = 0;
    int FOffsetX = 0;
};

// A container that paints its whole area as a gradient, one band per pixel row, column or
// ring, and writes Caption and TopCaption over it in the panel's font and text colour rotated
// by their caption styles. With an angle of 90, Caption rises from the middle of the bottom
// edge and TopCaption ends at the top edge. 100 x 100 and font "Tahoma" on creation.
class TvelGradientPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TvelGradientPanel(QWidget *AParent = nullptr);
    ~TvelGradientPanel() override;

    TGradientStyle *GradientStyle() const { return FGradientStyle.get(); }
    TCaptionStyle *CaptionStyle() const { return FCaptionStyle.get(); }
    TCaptionStyle *TopCaptionStyle() const { return FTopCaptionStyle.get(); }

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    QString TopCaption() const { return FTopCaption; }
    // Repaints also when the text is unchanged.
    void SetTopCaption(const QString &Value);
    // Stored and repainted on change; the painting does not use it.
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment Value);
    // Keeps the panel above other windows when it is a window of its own.
    bool StayOnTop() const { return FStayOnTop; }
    void SetStayOnTop(bool Value);

    // The picture of the panel at its present size, as it is painted.
    QImage PaintBitmap() const;

signals:
    // Raised when the pointer enters or leaves the panel, with the panel as sender.
    void MouseEnter(TvelGradientPanel *ASender);
    void MouseLeave(TvelGradientPanel *ASender);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void DrawCaption(QImage &ABitmap, const QString &AText, const TCaptionStyle &AStyle, bool ATop) const;

    std::unique_ptr<TGradientStyle> FGradientStyle;
    std::unique_ptr<TCaptionStyle> FCaptionStyle;
    Qt::Alignment FAlignment = Qt::AlignLeft;
    bool FStayOnTop = false;
    QString FTopCaption;
    std::unique_ptr<TCaptionStyle> FTopCaptionStyle;
    QString FCaption;
};
