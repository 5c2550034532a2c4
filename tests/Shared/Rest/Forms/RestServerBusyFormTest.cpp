/*
 * Checks the REST busy window and its TBusy owner. Parameterised cases recompute the automatic
 * layout from the caption height and fixed figures: 6-pixel gaps, a 256 by 55 animation, a 200 by
 * 17 progress bar and a 75 by 25 Cancel button. Further tests cover the edge figures, fixed sizes
 * and a left-placed animation, the framed rendering, which controls take clicks, and TBusy's show,
 * update and hide cycle with its abort procedure. Layout tests call SizeAndArrangeControls on a
 * form that is never shown; the TBusy tests let TBusy create and delete the form.
 */
#include "RestServer.Busy.Form.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One layout case: a test name, the first message text, the progress maximum, where 0 hides the
// bar, and whether an abort procedure is set, which shows Cancel.
struct TLayoutCase
{
    const char *FName;
    QString FMessage1;
    int FProgressMax;
    bool FCancel;
};

// Prints only the case name, so failure output names the case instead of dumping its fields.
void PrintTo(const TLayoutCase &ACase, std::ostream *AStream)
{
    *AStream << ACase.FName;
}

class BusyFormLayoutTest : public ::testing::TestWithParam<TLayoutCase>
{
};

// The form is laid out but never shown.
TEST_P(BusyFormLayoutTest, AutomaticLayoutWithAnimationOnTop)
{
    const TLayoutCase &c = GetParam();
    auto form = std::make_unique<TfrmRestBusy>();
    form->lblMessage1->setText(c.FMessage1);
    form->pbProgress->setMaximum(c.FProgressMax);
    if (c.FCancel)
        form->SetOnAbort([](QObject *) {});
    form->SizeAndArrangeControls(true, 0, 0, bapTop);
    ASSERT_FALSE(form->isVisible());

    // The caption height is read from the form; every vertical figure below is built on it.
    const int h0 = form->lblCaption->height();
    const int label = form->lblMessage1->width();
    // Content width is at least the 256-pixel animation, or the message label's width when a
    // message is set.
    int content = std::max(256, c.FMessage1.isEmpty() ? 0 : label);
    // Top of the next row: caption, gap, the 55-pixel animation, gap.
    int top = h0 + 6 + 55 + 6;
    if (!c.FMessage1.isEmpty())
        top += form->lblMessage1->height() + 6;

    EXPECT_EQ(form->lblMessage1->isHidden(), c.FMessage1.isEmpty());
    EXPECT_EQ(form->pbProgress->isHidden(), c.FProgressMax == 0);
    EXPECT_EQ(form->btnCancel->isHidden(), !c.FCancel);
    EXPECT_EQ(form->Animate->y(), h0 + 6);

    // Bar and Cancel share a row: content grows to at least 200 + 6 + 75 = 281, the bar takes what
    // the gap and button leave, and it is centred on the 25-pixel button row, (25 - 17) / 2 = 4
    // below its top.
    if (c.FProgressMax != 0 && c.FCancel) {
        content = std::max(content, 200 + 6 + 75);
        const int bar = content == 281 ? 200 : content - 6 - 75;
        EXPECT_EQ(form->pbProgress->geometry(), QRect(6, top + (25 - 17) / 2, bar, 17));
        EXPECT_EQ(form->btnCancel->geometry(), QRect(6 + bar + 6, top, 75, 25));
        top += 25 + 6;
    } else if (c.FProgressMax != 0) {
        EXPECT_EQ(form->pbProgress->geometry(), QRect(6, top, content, 17));
        top += 17 + 6;
    } else if (c.FCancel) {
        // Cancel alone is centred in the content width, offset by the 6-pixel left margin.
        EXPECT_EQ(form->btnCancel->geometry(), QRect((content - 75) / 2 + 6, top, 75, 25));
        top += 25 + 6;
    }
    // The form adds a 6-pixel margin on each side, and the animation is centred in that full
    // width.
    EXPECT_EQ(form->width(), content + 12);
    EXPECT_EQ(form->height(), top);
    EXPECT_EQ(form->Animate->geometry(), QRect((content + 12 - 256) / 2, h0 + 6, 256, 55));
}

const QString GLongText = QString(60, QLatin1Char('W'));

// The last lambda turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, BusyFormLayoutTest,
                         ::testing::Values(TLayoutCase{"Empty", QString(), 0, false},
                                           TLayoutCase{"LongMessage", GLongText, 0, false},
                                           TLayoutCase{"ProgressOnly", QString(), 100, false},
                                           TLayoutCase{"ProgressAndCancel", QString(), 100, true},
                                           TLayoutCase{"CancelOnly", QString(), 0, true},
                                           TLayoutCase{"LongMessageProgressCancel", GLongText, 100, true}),
                         [](const auto &info) { return std::string(info.param.FName); });

TEST(BusyFormTest, TheEdgeCaseFiguresHold)
{
    auto form = std::make_unique<TfrmRestBusy>();
    const int h0 = form->lblCaption->height();
    form->pbProgress->setMaximum(0);
    form->SizeAndArrangeControls(true, 0, 0, bapTop);
    // With only the animation, content is 256, so the form is 256 + 12 = 268 wide and the
    // animation sits at the left margin, x = 6.
    EXPECT_EQ(form->size(), QSize(268, h0 + 6 + 55 + 6));
    EXPECT_EQ(form->Animate->x(), 6);

    form->pbProgress->setMaximum(100);
    form->SetOnAbort([](QObject *) {});
    // Adding bar and Cancel needs 200 + 6 + 75 = 281, so the form becomes 281 + 12 = 293 wide with
    // the bar at its 200.
    form->SizeAndArrangeControls(true, 0, 0, bapTop);
    EXPECT_EQ(form->pbProgress->width(), 200);
    EXPECT_EQ(form->width(), 293);
}

TEST(BusyFormTest, AnimationAtTheLeftAndFixedLayouts)
{
    auto form = std::make_unique<TfrmRestBusy>();
    const int h0 = form->lblCaption->height();
    form->lblMessage1->setText(QStringLiteral("Receiving"));
    form->pbProgress->setMaximum(10);
    form->SizeAndArrangeControls(true, 0, 0, bapLeft);
    // With the animation at the left, the text column starts after margin, animation and gap: 6 +
    // 256 + 6 = 268.
    const int x = 6 + 256 + 6;
    EXPECT_EQ(form->lblMessage1->pos(), QPoint(x, 6));
    const int barTop = 6 + form->lblMessage1->height() + 6;
    EXPECT_EQ(form->pbProgress->geometry(), QRect(x, barTop, 200, 17));
    EXPECT_EQ(form->width(), x + 200 + 12);
    const int textBottom = barTop + 17 + 6;
    const int column = h0 + 6 + 55 + 6;
    // The form is as tall as the taller column; when the text column is taller, the animation is
    // moved down by half the difference.
    EXPECT_EQ(form->height(), std::max(column, textBottom));
    EXPECT_EQ(form->Animate->pos(), QPoint(6, textBottom > column ? (textBottom - column) / 2 + 6 : 6));

    form->SetOnAbort([](QObject *) {});
    // A fixed 400 by 150 size is kept; Cancel sits 6 pixels from the right edge, and the bar fills
    // the rest of its row less two 6-pixel gaps, 4 pixels below the button's top.
    form->SizeAndArrangeControls(false, 400, 150, bapTop);
    EXPECT_EQ(form->size(), QSize(400, 150));
    EXPECT_EQ(form->Animate->pos(), QPoint((400 - 256) / 2, h0 + 6));
    const int buttonTop = h0 + 6 + 55 + 6 + form->lblMessage1->height() + 6;
    EXPECT_EQ(form->btnCancel->geometry(), QRect(400 - 6 - 75, buttonTop, 75, 25));
    EXPECT_EQ(form->pbProgress->geometry(), QRect(6, buttonTop + 4, 400 - 6 - 75 - 12, 17));

    // In a fixed left layout the animation and the text column both start under the caption, and
    // the bar's width is what lies right of x before the gap and Cancel.
    form->SizeAndArrangeControls(false, 400, 150, bapLeft);
    EXPECT_EQ(form->Animate->pos(), QPoint(6, h0 + 6));
    EXPECT_EQ(form->lblMessage1->pos(), QPoint(x, h0 + 6));
    EXPECT_EQ(form->pbProgress->width(), 400 - 6 - 75 - 6 - x);
}

// Over a white or a grey page alike the window is a panel of its own: its face and a frame all
// round, every control inside the frame.
TEST(BusyFormTest, IsAPanelWithItsOwnFaceAndAFrameRoundEveryControl)
{
    auto form = std::make_unique<TfrmRestBusy>();
    form->lblMessage1->setText(QStringLiteral("Uploading robot file"));
    form->lblMessage2->setText(QStringLiteral("1.5 / 3.0 MiB"));
    form->pbProgress->setMaximum(1000);
    form->SetOnAbort([](QObject *) {});
    form->SizeAndArrangeControls(true, 0, 0, bapTop);
    // The form is rendered without being shown, into an image of its own size.
    QImage image(form->size(), QImage::Format_RGB32);
    form->render(&image);

    const QPalette palette = form->cxGroupBox1->palette();
    const QRgb frame = palette.color(QPalette::Dark).rgb();
    const QRgb face = palette.color(QPalette::Window).rgb();
    // The face must differ from the Base colour, or the pixel checks could not tell the panel from
    // the page it lies on.
    ASSERT_NE(face, palette.color(QPalette::Base).rgb());
    const int w = image.width(), h = image.height();
    // Six points on the outermost row or column must be the frame colour; three points just inside
    // must be the face.
    for (const QPoint &edge : {QPoint(0, 0), QPoint(w / 2, 0), QPoint(w - 1, h / 2), QPoint(w - 1, h - 1),
                               QPoint(w / 2, h - 1), QPoint(0, h / 2)})
        EXPECT_EQ(image.pixel(edge), frame) << edge.x() << "," << edge.y();
    for (const QPoint &inside : {QPoint(1, 1), QPoint(w - 2, h - 2), QPoint(2, h / 2)})
        EXPECT_EQ(image.pixel(inside), face) << inside.x() << "," << inside.y();

    // The group box covers the whole form, and each control must be visible and lie within its
    // one-pixel frame.
    EXPECT_EQ(form->cxGroupBox1->geometry(), form->rect());
    const QRect inner = form->rect().adjusted(1, 1, -1, -1);
    for (QWidget *control : {static_cast<QWidget *>(form->lblCaption), static_cast<QWidget *>(form->Animate),
                             static_cast<QWidget *>(form->lblMessage1), static_cast<QWidget *>(form->lblMessage2),
                             static_cast<QWidget *>(form->pbProgress), static_cast<QWidget *>(form->btnCancel)}) {
        EXPECT_FALSE(control->isHidden()) << control->objectName().toStdString();
        EXPECT_TRUE(inner.contains(control->geometry())) << control->objectName().toStdString();
    }
    EXPECT_EQ(form->btnCancel->text(), QStringLiteral("Cancel"));
}

TEST(BusyFormTest, OnlyTheCancelButtonTakesClicks)
{
    auto form = std::make_unique<TfrmRestBusy>();
    int aborted = 0;
    QObject *sender = nullptr;
    form->SetOnAbort([&](QObject *ASender) {
        ++aborted;
        sender = ASender;
    });
    form->SizeAndArrangeControls(true, 0, 0, bapTop);
    QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    EXPECT_EQ(aborted, 1);
    // The abort procedure receives the form, not the button, as its sender.
    EXPECT_EQ(sender, form.get());

    // A left press at (2, 2) passes the filter for Cancel, which returns false, but is swallowed
    // for the progress bar, which returns true.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    EXPECT_FALSE(form->eventFilter(form->btnCancel, &press));
    EXPECT_TRUE(form->eventFilter(form->pbProgress, &press));
}

TEST(BusyTest, ShowUpdateHideLifecycle)
{
    TBusy busy;
    // Update and hide before any show leave TBusy without a form.
    busy.UpdateBusy(QStringLiteral("a"), QString(), 1);
    busy.HideBusy();
    EXPECT_EQ(busy.Form(), nullptr);

    // A missing animation file leaves the form's AnimationFile empty, and the window still shows,
    // without Cancel since no abort procedure is set.
    busy.SetAviFilename(QStringLiteral("/nonexistent/busy.avi"));
    busy.ShowBusy(QString(), QString(), 0, nullptr);
    TfrmRestBusy *form = busy.Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->AnimationFile().isEmpty());
    EXPECT_TRUE(form->btnCancel->isHidden());
    const QSize size = form->size();

    // A second show changes texts only: no new layout, an empty label stays visible.
    busy.ShowBusy(QStringLiteral("first line that is longer than the form is wide, surely it is"), QStringLiteral("x"),
                  5, nullptr);
    EXPECT_EQ(busy.Form(), form);
    EXPECT_EQ(form->size(), size);
    EXPECT_EQ(form->lblMessage1->text(),
              QStringLiteral("first line that is longer than the form is wide, surely it is"));
    EXPECT_EQ(form->pbProgress->maximum(), 5);
    busy.UpdateBusy(QString(), QStringLiteral("Receiving data..."), 3);
    EXPECT_EQ(form->pbProgress->value(), 3);
    EXPECT_EQ(form->lblMessage2->text(), QStringLiteral("Receiving data..."));
    // The second label is resized to its size hint when its text changes, even though the form
    // keeps its size.
    EXPECT_EQ(form->lblMessage2->width(), form->lblMessage2->sizeHint().width());

    // The QPointer shows that HideBusy deletes the form, not merely hides it.
    QPointer<TfrmRestBusy> guard(form);
    busy.HideBusy();
    EXPECT_EQ(busy.Form(), nullptr);
    EXPECT_TRUE(guard.isNull());
}

// The procedure given while a window shows reaches its Cancel; taking it away leaves the button
// where the layout put it, but it no longer takes clicks.
TEST(BusyTest, TheShownCancelFollowsTheAbortProcedure)
{
    TBusy busy;
    int aborted = 0;
    // Set before ShowBusy, the procedure gives the window a visible, enabled Cancel.
    busy.SetOnAbort([&aborted](QObject *) { ++aborted; });
    busy.ShowBusy(QStringLiteral("Uploading"), QString(), 10, nullptr);
    TfrmRestBusy *form = busy.Form();
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(form->btnCancel->isHidden());
    EXPECT_TRUE(form->btnCancel->isEnabled());

    busy.SetOnAbort(nullptr);
    EXPECT_FALSE(form->btnCancel->isHidden());
    EXPECT_FALSE(form->btnCancel->isEnabled());
    QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    EXPECT_EQ(aborted, 0);

    // Setting a procedure again re-enables the button, and only the new procedure receives the
    // click.
    busy.SetOnAbort([&aborted](QObject *) { aborted += 10; });
    QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    EXPECT_EQ(aborted, 10);
    busy.HideBusy();
}

} // namespace
