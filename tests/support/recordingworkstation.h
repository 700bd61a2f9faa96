#pragma once
// A workstation that only writes down what the program asks of it, in order; the window menu is
// the program's own, so tests can choose its entries.

#include "workstation.h"

#include <QStringList>

class RecordingWorkstation : public Platform::Workstation
{
public:
    void playSound(const QString &name) override { calls << QStringLiteral("playSound ") + name; }
    void loadKeyboardLayout(const QString &id) override { calls << QStringLiteral("loadKeyboardLayout ") + id; }
    void hideTaskbar() override { calls << QStringLiteral("hideTaskbar"); }
    void showTaskbar() override { calls << QStringLiteral("showTaskbar"); }
    void moveMouseTo(quint16 x, quint16 y) override
    {
        calls << QStringLiteral("moveMouseTo %1 %2").arg(x).arg(y);
    }
    void installWindowMenu(QWidget *window, Platform::SystemCommandHandler handler) override;
    void restore() override { calls << QStringLiteral("restore"); }

    QStringList calls;
};
