/*
 * Keeps one process-wide map from skin name to style and owns the styles in it. Registering a name
 * already held deletes the newcomer, unregistering deletes the held style, and applying an unknown
 * skin leaves the widget's style unchanged.
 */
#include "Shared.LookAndFeelPainters.h"

#include <QMap>
#include <QPointer>
#include <QStyle>
#include <QWidget>

namespace {

QMap<QString, QPointer<QStyle>> &Painters()
{
    static QMap<QString, QPointer<QStyle>> Registry;
    return Registry;
}

} // namespace

QStyle *FindLookAndFeelPainter(const QString &ASkinName)
{
    return Painters().value(ASkinName).data();
}

void RegisterLookAndFeelPainter(QStyle *APainter)
{
    if (FindLookAndFeelPainter(APainter->objectName())) {
        delete APainter;
        return;
    }
    Painters().insert(APainter->objectName(), APainter);
}

void UnregisterLookAndFeelPainter(const QString &ASkinName)
{
    delete Painters().take(ASkinName).data();
}

void SetLookAndFeelSkin(QWidget *AControl, const QString &ASkinName)
{
    if (QStyle *Painter = FindLookAndFeelPainter(ASkinName))
        AControl->setStyle(Painter);
}
