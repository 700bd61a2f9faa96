#pragma once
// The group report: the respondents' self-assessments together, for an assessment of a team or
// an organisation, and the check of the instrument on the group's own answers.

#include "groupfigures.h"

class QIODevice;
class QString;

bool writeGroupPdf(const Group::Figures &figures, QIODevice *device, QString *error);
