#pragma once

#include "velColors.h"

#include <QString>
#include <QWidget>

// A plain container panel, 185 x 105 and no tab stop when created. It never takes the focus
// when clicked. While it is shown it swallows the mouse and keyboard input of its parent and
// of its siblings, so a form can lay it over itself as a busy overlay; its own children still
// take input. The accelerator of its caption ("&Busy") moves the focus to its first child.
class TcxvelPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TcxvelPanel(QWidget *AParent = nullptr);
    ~TcxvelPanel() override;

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    // A transparent panel paints no background of its own; otherwise it is filled with Color.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);

    // True only while the caption's accelerator moves the focus into the panel.
    bool IsAccelCharHandling() const { return FIsAccelCharHandling; }

protected:
    bool event(QEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;

private:
    bool IsCovered(const QObject *AObject) const;
    void FocusFirstChild();

    bool FIsAccelCharHandling = false;
    bool FTabStop = false;
    bool FTransparent = false;
    bool FFiltering = false;
    TColor FColor = clWindow;
    QString FCaption;
    int FAccelerator = 0;
};
