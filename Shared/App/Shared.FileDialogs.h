#pragma once

// Every file picker of the client passes through this unit: the program shows the real dialog,
// a test installs an answerer that sees each request and names the file instead.

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

struct TFileDialogRequest
{
    QString Caption;
    // The name the dialog starts with: a file to select, or a folder (ending in a separator) to
    // open.
    QString FileName;
};

// The chosen file's full name; empty when the user cancelled.
using TFileDialogAnswerer = std::function<QString(const TFileDialogRequest &)>;

// Installs an answerer (an empty one brings the real dialog back) and returns the one before.
TFileDialogAnswerer SetFileDialogAnswerer(TFileDialogAnswerer AAnswerer);

// Asks for an existing file of any type; the full name, or empty when the user cancelled.
QString GetOpenFileName(QWidget *AParent, const TFileDialogRequest &ARequest);

// The dialog GetOpenFileName shows, not yet shown: Qt's own picker in the program's language.
std::unique_ptr<QFileDialog> CreateOpenFileDialog(QWidget *AParent, const TFileDialogRequest &ARequest);
