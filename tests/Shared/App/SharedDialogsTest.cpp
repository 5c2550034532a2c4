/*
 * Checks the dialog layer's message hook and its button table. An answerer set with
 * SetMessageAnswerer receives each request that ShowPlainMessage and ShowExceptionMessage make,
 * and for a plain message its return value becomes the call's result. ModalResultOfButton maps
 * each button to a modal result number.
 */
#include "Shared.Dialogs.h"

#include <gtest/gtest.h>

TEST(SharedDialogsTest, AnAnswererSeesEveryMessageAndCanBeRemoved)
{
    QList<TMessageRequest> seen;
    // The answerer returns mrNo whenever No is offered. So the confirmation returns mrNo even
    // though its default button is Yes.
    const TMessageAnswerer before = SetMessageAnswerer([&seen](const TMessageRequest &ARequest) {
        seen.append(ARequest);
        return ARequest.Buttons.contains(mbNo) ? mrNo : mrOk;
    });
    // SetMessageAnswerer hands back the previous answerer, and none was set before this test.
    EXPECT_FALSE(before);

    EXPECT_EQ(ShowPlainMessage(QStringLiteral("Exit"), QStringLiteral("Sure?"), mtConfirmation, {mbYes, mbNo}, mbYes),
              mrNo);
    ShowExceptionMessage(QStringLiteral("Boom"));

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].Kind, TMessageBoxKind::Plain);
    EXPECT_EQ(seen[0].Caption, QStringLiteral("Exit"));
    EXPECT_EQ(seen[0].DlgType, mtConfirmation);
    EXPECT_EQ(seen[0].Buttons, (QList<TMsgDlgBtn>{mbYes, mbNo}));
    EXPECT_EQ(seen[1].Kind, TMessageBoxKind::Exception);
    EXPECT_EQ(seen[1].Text, QStringLiteral("Boom"));

    // Setting an empty answerer removes the hook, after which AnswerMessage reports false for this
    // empty request.
    SetMessageAnswerer({});
    TModalResult result = mrNone;
    EXPECT_FALSE(AnswerMessage({}, result));
}

TEST(SharedDialogsTest, ButtonsStandForTheirModalResults)
{
    // Help maps to 0. Every other button maps to its own distinct number.
    const std::pair<TMsgDlgBtn, TModalResult> cases[] = {
        {mbYes, 6},    {mbNo, 7},   {mbOK, 1},       {mbCancel, 2},    {mbAbort, 3}, {mbRetry, 4},
        {mbIgnore, 5}, {mbAll, 12}, {mbNoToAll, 13}, {mbYesToAll, 14}, {mbHelp, 0},  {mbClose, 8},
    };
    for (const auto &[button, result] : cases)
        EXPECT_EQ(ModalResultOfButton(button), result) << int(button);
}
