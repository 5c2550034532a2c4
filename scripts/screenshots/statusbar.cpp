// Screenshot driver: a form with a status bar of every panel kind, the same bar in the style's
// look, a timed simple text, and the popup notice; each saved as it is and three times enlarged.
#include "velStatusBar.h"
#include "velStatusBarClock.h"
#include "velStatusBarPanels.h"
#include "velStatusBarPopupForm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QString Folder;

// Each widget is saved as it is and three times enlarged. FastTransformation turns every pixel
// into a 3 by 3 block instead of blurring it.
void Save(QWidget *AWidget, const QString &AName)
{
    const QImage image = AWidget->grab().toImage();
    image.save(QDir(Folder).filePath(AName + QStringLiteral(".png")));
    image.scaled(image.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(QDir(Folder).filePath(AName + QStringLiteral("-x3.png")));
}

// A 16 by 16 disc, or a square when ASquare is set, with an outline 1.5 times darker.
QImage Dot(const QColor &AColor, bool ASquare = false)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(AColor);
    painter.setPen(AColor.darker(150));
    if (ASquare)
        painter.drawRect(2, 2, 11, 11);
    else
        painter.drawEllipse(2, 2, 11, 11);
    return image;
}

struct Shot
{
    QWidget Form;
    TvelStatusBar *Bar;
};

void Fill(TvelStatusBar *ABar, TvelImageList *AImages)
{
    // Panels are created without a parent and added in order, which fixes the indexes main uses: 0
    // server, 1 glyph, 2 ticker, 3 progress, 4 popup, 5 clock.
    auto *server = new TvelTextPanel();
    server->SetWidth(190);
    server->SetImages(AImages);
    server->SetImageIndex(0);
    server->SetImageOffset(4);
    server->SetPrefixText(QStringLiteral("Server: "));
    server->SetText(QStringLiteral("farm.example:8080"));
    server->SetShowHint(true);
    server->SetHint(QStringLiteral("The farm server"));
    ABar->Add(server);

    auto *glyph = new TvelGlyphPanel();
    glyph->SetWidth(90);
    glyph->SetImages(AImages);
    glyph->SetImageIndex(1);
    glyph->SetImageOffset(2);
    glyph->SetText(QStringLiteral("Robot 2"));
    glyph->SetPanelStyle(psFlatlowered);
    ABar->Add(glyph);

    auto *ticker = new TvelNewsTickerPanel();
    ticker->SetWidth(0);
    ticker->SetFullWidth(true);
    ticker->SetTextOffset(4);
    ticker->SetLines({QStringLiteral("Milk collected at 06:10"), QStringLiteral("Feed delivery tomorrow")});
    ABar->Add(ticker);

    auto *progress = new TvelProgressPanel();
    progress->SetWidth(110);
    progress->SetGradientStyle(gtLeftRight);
    progress->SetPercentage(62);
    ABar->Add(progress);

    auto *popup = new TvelPopupPanel();
    popup->SetWidth(100);
    popup->SetText(QStringLiteral("2 messages"));
    popup->SetAlignment(taCenter);
    ABar->Add(popup);

    auto *clock = new TvelDateTimePanel();
    clock->SetWidth(130);
    clock->SetAlignment(taCenter);
    ABar->Add(clock);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    // The German locale, together with the manual clock's fixed time, decides what the date and
    // time panel shows.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TvelManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 5)));
    RegisterStatusBarPanelClasses();

    TvelImageList images(16, 16);
    images.Add(Dot(QColor(40, 160, 60)));
    images.Add(Dot(QColor(30, 90, 200), true));

    QWidget form;
    form.resize(760, 120);
    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("  Status bar with every panel kind"), &form), 1);
    auto *bar = new TvelStatusBar(&form);
    bar->SetNativeStyle(false);
    layout->addWidget(bar);
    Fill(bar, &images);
    form.show();
    // The cast matches because Fill adds the news ticker third. The clock is moved on 400 ms after
    // the ticker is started.
    static_cast<TvelNewsTickerPanel *>(bar->Panels(2))->SetActive(true);
    clock.Advance(50 * 8);
    Save(bar, QStringLiteral("statusbar-panels"));
    Save(&form, QStringLiteral("statusbar-form"));

    // Switched back to the non-native look right after the grab, so the later shots use the same
    // look as the first.
    bar->SetNativeStyle(true);
    Save(bar, QStringLiteral("statusbar-native"));
    bar->SetNativeStyle(false);

    bar->SetSimplePanelStyle(psFlatlowered);
    // The text is set to last 2000 ms; moving the manual clock by the same 2000 ms gives the bar
    // after the timed text.
    bar->ShowSimpleTextTimed(QStringLiteral("Uploading robot file &robot-2024-03-15.csv ..."), 2000);
    Save(bar, QStringLiteral("statusbar-simpletext"));
    clock.Advance(2000);
    Save(bar, QStringLiteral("statusbar-after-simpletext"));

    // Only the server and the glyph panels are disabled.
    bar->Panels(0)->SetEnabled(false);
    bar->Panels(1)->SetEnabled(false);
    Save(bar, QStringLiteral("statusbar-disabled"));

    TvelPopupPanelSettings settings;
    settings.Title = QStringLiteral("Upload robot file");
    settings.Text = {QStringLiteral("The result file was accepted."), QStringLiteral("MPR 4711 was created;"),
                     QStringLiteral("check its rack numbers.")};
    settings.ImageType = TPopupImageType::Information;
    TfrmStatusBarPopup *notice = TfrmStatusBarPopup::Popup(&form, settings);
    // The clock is moved 400 ms on from the popup's creation before the notice is grabbed.
    clock.Advance(2 * 200);
    Save(notice, QStringLiteral("statusbar-popup"));
    return 0;
}
