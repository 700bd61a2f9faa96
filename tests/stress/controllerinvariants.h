#pragma once
// What must hold after every event, whatever the input: the test controller's state stays in
// its ranges and only moves forward, answers once left stay as they were, the taskbar stays
// hidden while the window is open, and no window waits for an answer.

#include <QString>

#include <array>

class TForm1;
class TAboutBox;
class RecordingWorkstation;

class ControllerInvariants
{
public:
    // A fresh window: nothing seen yet.
    void reset();

    // Checks the window after an event; returns what is broken, or an empty text.
    QString check(const TForm1 &form, const TAboutBox &about, const RecordingWorkstation &workstation);

    // The phases the window has been in, bit p for phase p.
    int phasesSeen() const { return m_phasesSeen; }

private:
    int m_lastItem = 0;
    int m_phasesSeen = 0;
    std::array<int, 89> m_answerLeft{}; // the answer of each item already left, -1 for the others
};
