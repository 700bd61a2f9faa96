#pragma once
// The main window on the recording workstation, shown maximized as the program shows it and
// brought to the test start the way the operator does: subject entry, a code, a name, Enter.

#include "mainwindow.h"
#include "recordingworkstation.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

// Maximized as the program shows its window, unless the screen is smaller than the layout (the
// offscreen platform's is): then at the layout's size, so that every control can paint.
inline void showLikeTheProgram(QWidget *window)
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (screen.width() >= 1024 && screen.height() >= 749) {
        window->showMaximized();
    } else {
        window->resize(1024, 749);
        window->show();
    }
}

struct BenchForm
{
    RecordingWorkstation workstation;
    std::unique_ptr<TForm1> form;

    bool build()
    {
        form = std::make_unique<TForm1>(workstation);
        showLikeTheProgram(form.get());
        if (!QTest::qWaitForWindowExposed(form.get()))
            return false;
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get());
    }

    // From the empty start screen to the instruction screen of a started test.
    bool startTest()
    {
        form->BtnEnterClick(); // what the About box's OK does: the entry screen, for the subject
        form->ui->EditUser->setText(QStringLiteral("A-17"));
        form->ui->EditPassword->setText(QStringLiteral("Иванов И.И."));
        form->BtnEnterClick();
        settle();
        return form->TestPhase() == TForm1::PhaseTesting && form->CurrentItem == 0;
    }

    // Lets everything queued run, paints included.
    static void settle(int ms = 30)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

// Percentile p (0..100) of the values, nearest rank.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(p / 100.0 * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}
