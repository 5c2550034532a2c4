/*
 * Tests the busy panel: its size and focus policy on a form, transparency over its parent, and
 * swallowing the form's input while shown but not its own children's. It also checks that the
 * caption's accelerator moves focus into the panel. TBusyForm builds a shown, active form with the
 * panel hidden over it and focus on the Name edit; the input and accelerator tests start from that
 * state.
 */
#include "cxvelPanel.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A form with a button and an edit, and a busy panel over all of it holding a button and two
// edits of its own.
struct TBusyForm
{
    QWidget Form;
    // Members initialise in declaration order, so the panel is created after Save and Name and
    // stacks above them.
    QPushButton *Save = new QPushButton(QStringLiteral("Save"), &Form);
    QLineEdit *Name = new QLineEdit(&Form);
    TcxvelPanel *Busy = new TcxvelPanel(&Form);
    QPushButton *Abort = new QPushButton(QStringLiteral("Abort"), Busy);
    QLineEdit *First = new QLineEdit(Busy);
    QLineEdit *Second = new QLineEdit(Busy);

    TBusyForm()
    {
        Form.resize(300, 200);
        Save->setGeometry(10, 10, 80, 25);
        Name->setGeometry(10, 50, 120, 25);
        // Covering the whole form, the panel lies over both form controls whenever it is shown.
        Busy->setGeometry(Form.rect());
        Abort->setGeometry(10, 150, 80, 25);
        First->setGeometry(10, 100, 80, 25);
        Second->setGeometry(100, 100, 80, 25);
        Busy->hide();
        Form.show();
        QApplication::setActiveWindow(&Form);
        // Waits until the window is exposed so the clicks and keys below reach a mapped, active
        // window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
        Name->setFocus();
    }
};

} // namespace

TEST(cxvelPanel, DroppedOnAFormItIs185By105AndNoTabStop)
{
    QWidget form;
    TcxvelPanel panel(&form);
    EXPECT_EQ(panel.size(), QSize(185, 105));
    EXPECT_FALSE(panel.TabStop());
    EXPECT_EQ(panel.focusPolicy(), Qt::NoFocus);
    panel.SetTabStop(true);
    // Reached with Tab, never by a click.
    EXPECT_EQ(panel.focusPolicy(), Qt::TabFocus);
}

TEST(cxvelPanel, ATransparentPanelLetsItsParentShowThrough)
{
    struct Case
    {
        bool Transparent;
        QColor Expected;
    };
    // The panel sits at (10, 10) with its default 185 × 105 size, so (100, 60) is inside it.
    // Opaque, that point shows clWindow; transparent, the red form shows through. (250, 150) lies
    // outside the panel and is red either way.
    const Case cases[] = {{false, ColorToQColor(clWindow)}, {true, QColor(Qt::red)}};
    for (const Case &c : cases) {
        QWidget form;
        form.resize(300, 200);
        form.setAutoFillBackground(true);
        QPalette palette = form.palette();
        palette.setColor(QPalette::Window, Qt::red);
        form.setPalette(palette);
        TcxvelPanel panel(&form);
        panel.move(10, 10);
        panel.SetTransparent(c.Transparent);
        QImage image(form.size(), QImage::Format_RGB32);
        form.render(&image);
        EXPECT_EQ(image.pixelColor(100, 60), c.Expected) << c.Transparent;
        EXPECT_EQ(image.pixelColor(250, 150), QColor(Qt::red));
    }
}

TEST(cxvelPanel, WhileShownItSwallowsTheInputOfTheFormButNotOfItsOwnControls)
{
    TBusyForm f;
    QSignalSpy saved(f.Save, &QPushButton::clicked);
    QSignalSpy aborted(f.Abort, &QPushButton::clicked);

    f.Busy->show();
    QTest::mouseClick(f.Save, Qt::LeftButton);
    QTest::keyClicks(f.Name, QStringLiteral("abc"));
    QTest::mouseClick(f.Abort, Qt::LeftButton);
    // While the panel was up, Save and Name received nothing, but Abort, a child of the panel,
    // did.
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(f.Name->text(), QString());
    EXPECT_EQ(aborted.count(), 1);
    QTest::keyClicks(f.First, QStringLiteral("ok"));
    EXPECT_EQ(f.First->text(), QStringLiteral("ok"));

    f.Busy->hide();
    // Once the panel is hidden, the form's own controls take input again.
    QTest::mouseClick(f.Save, Qt::LeftButton);
    QTest::keyClicks(f.Name, QStringLiteral("abc"));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(f.Name->text(), QStringLiteral("abc"));
}

TEST(cxvelPanel, ItsAcceleratorMovesTheFocusToItsFirstChild)
{
    TBusyForm f;
    f.Busy->SetCaption(QStringLiteral("&Busy"));
    f.Busy->show();
    bool handlingSeen = false;
    // Records, at the moment focus moves, whether the panel reports it is handling its
    // accelerator; afterwards that flag must be false again.
    QObject::connect(qApp, &QApplication::focusChanged, f.Busy,
                     [&](QWidget *, QWidget *) { handlingSeen = f.Busy->IsAccelCharHandling(); });
    ASSERT_EQ(QApplication::focusWidget(), f.Name);

    // Alt+B matches the ampersand letter of the "&Busy" caption.
    QTest::keyClick(&f.Form, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.Abort); // first in tab order
    EXPECT_TRUE(handlingSeen);
    EXPECT_FALSE(f.Busy->IsAccelCharHandling());

    // Hidden, the panel cannot take the focus and leaves it where it is.
    f.Busy->hide();
    f.Name->setFocus();
    QTest::keyClick(&f.Form, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.Name);
}
