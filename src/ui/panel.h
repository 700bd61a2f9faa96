#pragma once
// One of the window's two panels, which fill the client area one above the other. The covered
// one takes no focus and is out of a screen reader's reach, so that nothing of the entry screen
// (the respondent's code and name) is read back during the test, and nothing of the test
// before it.

#include <QWidget>

class Panel : public QWidget
{
    Q_OBJECT

public:
    explicit Panel(QWidget *parent = nullptr) : QWidget(parent) {}

    bool covered() const { return m_covered; }
    void setCovered(bool covered);

private:
    bool m_covered = false;
};
