#pragma once
// A record the results folder could not take whole is told to the operator once the test's
// window has closed, on screen, and offered to be saved elsewhere before the program ends.

#include "journalrecorder.h"

#include <QList>
#include <QStringList>

// Asks about each record in turn: saved as a journal file where the operator chooses, or left
// unsaved on the operator's word. The paths the records were saved to, and how many were left.
struct RescueOutcome
{
    QStringList saved;
    int left = 0;
};

RescueOutcome offerToSaveRecords(const QList<JournalRecorder::Unsaved> &records, const QString &resultsFolder);
