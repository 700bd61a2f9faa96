#pragma once
// The feedback report of one manager, to print and hand over: the self-view beside the view of
// the raters, what the quadrants mean, the skills and what to develop, where self and others
// differ most, what calls for care, and how the scores are made.

#include "feedbackfigures.h"

class QIODevice;
class QString;

// Writes the report as a PDF to a device open for writing. False, with the reason in *error, if
// it could not be written.
bool writeFeedbackPdf(const Feedback::Manager &manager, const Feedback::Rules &rules, QIODevice *device,
                      QString *error);
