#pragma once
// The forms of the test. In the self form the respondent rates their own behaviour; in a rater
// form a subordinate, a peer or a superior of a manager rates that manager. A rater form is the
// same test (items, parts, captions, scoring) worded about the rated manager, and the code and
// name typed at the entry are the manager's: nothing of the rater is asked for.

#include "resource.h"

#include <QString>

#include <optional>

namespace Resource {

enum class Form { Self, Subordinate, Peer, Superior };

// The names the record and the command line use, in the order of Form.
inline constexpr const char *FormNames[] = {"self", "subordinate", "peer", "superior"};
QString formName(Form form);
std::optional<Form> formNamed(const QString &name);

// Everything a form words its own way.
struct FormTexts
{
    const ItemTable &items;
    // The general and the part 1 instruction, lines joined by CR LF; null for the self form,
    // whose instructions are the window layout's own texts.
    const char *generalInstruction;
    const char *part1Instruction;
    const char *part2Instruction;
    const char *part3Instruction;
    // Titles of the two entry fields: whose code and whose name are typed.
    const char *codeTitle;
    const char *nameTitle;
};
const FormTexts &textsOf(Form form);

// The rater forms' items: 1 to 60 and 74, 75 about the rated manager, the skill items as in
// the self form.
extern const ItemTable RaterItemTexts;

// What the item box of a rater form shows on the instruction screen, so that the rater can
// check whom they are about to rate.
QString ratedManagerNotice(const QString &name);

} // namespace Resource
