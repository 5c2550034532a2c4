/*
 * Builds the editing dialog frame: a tab widget above a 41-pixel grey strip whose right-aligned
 * Cancel and Save buttons end the dialog with mrCancel or mrOk. ShowModal runs exec, so it returns
 * whichever code reached done. The button captions come from RetranslateUi, which runs once in the
 * constructor and again on every LanguageChange.
 */
#include "fClient.BaseEdit.h"

#include "Shared.Base.Utils.h"
#include "Shared.EventGuard.h"
#include "velColors.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr TColor clGray = 0x808080;

} // namespace

TfrmBaseEdit::TfrmBaseEdit(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("frmBaseEdit"));
    resize(635, 337);
    SetBackgroundColor(this, clBtnFace);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    pcBase = new QTabWidget(this);
    pcBase->setObjectName(QStringLiteral("pcBase"));
    pcBase->setDocumentMode(true);
    SetBackgroundColor(pcBase, clGray);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    // 41 is 8 + 25 + 8: the buttons' height with the layout's top and bottom margins.
    Panel1->setFixedHeight(41);
    SetBackgroundColor(Panel1, clGray);

    btnCancel = new QPushButton(Panel1);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(75, 25);
    // Without auto-default, Enter presses neither button of its own accord.
    btnCancel->setAutoDefault(false);
    btnSave = new QPushButton(Panel1);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setFixedSize(75, 25);
    btnSave->setAutoDefault(false);

    // At the design width Cancel sits at 471 and Save at 552, 8 pixels from the right edge.
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 8, 8, 8);
    buttons->setSpacing(6);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnSave);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pcBase, 1);
    layout->addWidget(Panel1);

    connect(btnCancel, &QPushButton::clicked, this, &TfrmBaseEdit::reject);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        // Save ends the dialog with mrOk only when RunGuarded returns true; otherwise the dialog
        // stays open for another try.
        if (RunGuarded([this] { btnSaveClick(); }))
            done(mrOk);
    });
    RetranslateUi();
    FTesterUI = FindCmdLineSwitch(QStringLiteral("testerui"));
}

TfrmBaseEdit::~TfrmBaseEdit() = default;

TModalResult TfrmBaseEdit::ShowModal()
{
    return exec();
}

QString TfrmBaseEdit::TranslateText(const QString &AText)
{
    return TranslateDefault(AText);
}

// QDialog also calls reject on Escape and on a window close, so those end with mrCancel too.
void TfrmBaseEdit::reject()
{
    done(mrCancel);
}

void TfrmBaseEdit::RetranslateUi()
{
    btnCancel->setText(TranslateText(QStringLiteral("Cancel")));
    btnSave->setText(TranslateText(QStringLiteral("Save")));
}

void TfrmBaseEdit::changeEvent(QEvent *AEvent)
{
    if (AEvent->type() == QEvent::LanguageChange)
        RetranslateUi();
    QDialog::changeEvent(AEvent);
}
