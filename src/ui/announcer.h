#pragma once
// What the program tells a screen reader by itself: a screen that changed without the focus
// moving (a new item, a new scale, the chosen point, why Enter did nothing).
//
// A screen reader presents changes on the object with the focus only, and of those Qt's AT-SPI
// bridge sends a changed name or description without the new text, which Orca cannot present;
// Qt drops alert events altogether. What Orca always presents is a notification that appears,
// and inside a status bar without the word "notification": so the announcer is a notification of
// no size in the status bar that appears anew with every text it is given.

#include <QWidget>

class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *statusBar);

    // Says the text now; the same text again is said again.
    void say(const QString &text);
    QString lastSaid() const { return accessibleName(); }
};
