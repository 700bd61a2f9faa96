#pragma once
// A fresh main window on the recording workstation for every test.

#include "aboutbox.h"
#include "layoutfonts.h"
#include "mainwindow.h"
#include "memo.h"
#include "recordingworkstation.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <memory>

struct FormFixture
{
    RecordingWorkstation workstation;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TAboutBox> about;

    void build(Resource::Form testForm = Resource::Form::Self)
    {
        form = std::make_unique<TForm1>(workstation);
        form->setForm(testForm);
        about = std::make_unique<TAboutBox>(form.get(), form.get());
        form->setAboutBox(about.get());
        form->resize(1024, 749);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTRY_VERIFY(form->ui.built()); // right after the first frame
    }

    void reset()
    {
        about.reset();
        form.reset();
        workstation.calls.clear();
    }

    // A key as the window receives it from the windowing system.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form->windowHandle(), key, modifiers);
    }

    // Types text into a control, one key press per character (any script).
    static void type(QWidget *widget, const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }

    // From the window menu's About box to the instruction screen, as the operator and the
    // respondent get there.
    void startTest()
    {
        chooseFromWindowMenu("about");
        about->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        enterRespondent();
    }

    // On the entry screen: a code and a name typed, then Enter.
    void enterRespondent()
    {
        type(form->ui->EditUser, QStringLiteral("A-17"));
        type(form->ui->EditPassword, QStringLiteral("Иванов И.И."));
        form->BtnEnterClick();
    }

    // Opens the window menu as a right-click would and chooses the entry named
    // restore, minimize, maximize, close or about.
    void chooseFromWindowMenu(const char *entry)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(500, 300), form->mapToGlobal(QPoint(500, 300)));
        QApplication::sendEvent(form->ui->PaPassword, &event);
        auto *menu = form->findChild<QMenu *>(QStringLiteral("windowMenu"));
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        auto *action = menu->findChild<QAction *>(QString::fromLatin1(entry));
        QVERIFY(action);
        menu->hide();
        action->trigger();
    }
};
