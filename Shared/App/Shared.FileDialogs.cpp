#include "Shared.FileDialogs.h"

#include <QFileDialog>

#include <utility>

namespace {
TFileDialogAnswerer &Answerer()
{
    static TFileDialogAnswerer answerer;
    return answerer;
}
} // namespace

TFileDialogAnswerer SetFileDialogAnswerer(TFileDialogAnswerer AAnswerer)
{
    return std::exchange(Answerer(), std::move(AAnswerer));
}

QString GetOpenFileName(QWidget *AParent, const TFileDialogRequest &ARequest)
{
    if (Answerer())
        return Answerer()(ARequest);
    return QFileDialog::getOpenFileName(AParent, ARequest.Caption, ARequest.FileName);
}
