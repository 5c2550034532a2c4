#pragma once

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Runs AWork on the modal widget once its loop runs: call it just before the call that shows
// the modal window; a test failure when no modal widget is up by then.
inline void WhenModal(std::function<void(QWidget *)> AWork)
{
    QMetaObject::invokeMethod(
        qApp,
        [AWork] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal) {
                ADD_FAILURE() << "no modal widget";
                return;
            }
            AWork(modal);
        },
        Qt::QueuedConnection);
}
