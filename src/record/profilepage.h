#pragma once
// The printable profile of one test: a single A4 page with the respondent, the four-quadrant
// chart of the scores and their table, for the psychologist to print and hand over.

#include "record.h"

class QIODevice;
class QString;

// Writes the page as a PDF to a device open for writing. False, with the reason in *error, if
// nothing could be written.
bool writeProfilePdf(const Record &record, QIODevice *device, QString *error = nullptr);
