#pragma once

// A status bar on a form for the status-bar tests, and mouse input sent straight to a widget.

#include "velStatusBar.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

namespace StatusBarTest {

struct PanelSetup
{
    int Width;
    bool FullWidth = false;
    bool Visible = true;
};

// A shown form with a bar along its bottom, 19 pixels high and AWidth wide, drawn in its own
// colours rather than the style's.
struct BarOnForm
{
    explicit BarOnForm(int AWidth, const std::vector<PanelSetup> &APanels = {})
    {
        Form.resize(AWidth, 100);
        Bar = new TvelStatusBar(&Form);
        Bar->setGeometry(0, 81, AWidth, 19);
        Bar->SetNativeStyle(false);
        for (const PanelSetup &setup : APanels) {
            auto *panel = new TvelBasePanel();
            panel->SetWidth(setup.Width);
            panel->SetFullWidth(setup.FullWidth);
            panel->SetVisible(setup.Visible);
            Bar->Add(panel);
        }
        Bar->UpdatePanelRects();
        Form.show();
    }
    // Appends a new panel of kind T and lays the bar out.
    template <typename T> T *Add(int AWidth)
    {
        auto *panel = new T();
        panel->SetWidth(AWidth);
        Bar->Add(panel);
        Bar->UpdatePanelRects();
        return panel;
    }
    TvelBasePanel *Panel(int AIndex) const { return Bar->Panels(AIndex); }
    QImage Picture() const { return Bar->grab().toImage(); }

    QWidget Form;
    TvelStatusBar *Bar;
};

inline void SendMouse(QWidget *AWidget, QEvent::Type AType, const QPoint &APos)
{
    QMouseEvent event(AType, APos, AWidget->mapToGlobal(APos), Qt::LeftButton,
                      AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(AWidget, &event);
}

inline void Click(QWidget *AWidget, const QPoint &APos)
{
    SendMouse(AWidget, QEvent::MouseButtonPress, APos);
    SendMouse(AWidget, QEvent::MouseButtonRelease, APos);
}

// What a user's double-click delivers: a click, then a press that arrives as a double-click.
inline void DoubleClick(QWidget *AWidget, const QPoint &APos)
{
    Click(AWidget, APos);
    SendMouse(AWidget, QEvent::MouseButtonPress, APos);
    SendMouse(AWidget, QEvent::MouseButtonDblClick, APos);
    SendMouse(AWidget, QEvent::MouseButtonRelease, APos);
}

} // namespace StatusBarTest
