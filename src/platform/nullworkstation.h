#pragma once

#include "workstation.h"

namespace Platform {

// For windowing systems that carry none of the workstation effects (offscreen, Wayland, ...):
// only the program's own window menu is there.
class NullWorkstation : public Workstation
{
public:
    void playSound(const QString &) override {}
    void loadKeyboardLayout(const QString &) override {}
    void hideTaskbar() override {}
    void showTaskbar() override {}
    void moveMouseTo(quint16, quint16) override {}
    void installWindowMenu(QWidget *window, SystemCommandHandler handler) override;
    void restore() override {}
};

} // namespace Platform
