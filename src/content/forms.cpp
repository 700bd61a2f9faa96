/*
 * Ties each form of the test to its name in the record and to the set of texts it shows. Names are
 * converted both ways through the position in FormNames, and the texts are handed out as
 * references to four fixed sets. The three rater sets differ only in the general instruction.
 */
#include "forms.h"

#include "sharedtexts.h"

namespace Resource {

namespace {

using namespace Internal;

// Short enough for the entry boxes; the instruction screen then names the manager in full words.
const char RaterCodeTitle[] = "Введите код руководителя";
const char RaterNameTitle[] = "Введите Фамилию И.О. руководителя";

} // namespace

QString formName(Form form)
{
    return QString::fromLatin1(FormNames[int(form)]);
}

// The match is exact, case included: "peer" is found at index 2 and becomes Form::Peer, while
// "Peer" or an empty name gives nullopt.
std::optional<Form> formNamed(const QString &name)
{
    for (int i = 0; i < int(std::size(FormNames)); ++i) {
        if (name == QLatin1String(FormNames[i]))
            return Form(i);
    }
    return std::nullopt;
}

// The sets are static, so the reference returned stays valid after the call.
const FormTexts &textsOf(Form form)
{
    static const FormTexts self{ItemTexts,        nullptr,
                                nullptr,          Part2Instruction,
                                Part3Instruction, "Введите код обследуемого",
                                "Введите Фамилию И.О. обследуемого"};
    // Values are matched to the fields of FormTexts by position; all but the first are plain char
    // pointers, so two swapped texts would still compile.
    static const FormTexts subordinate{RaterItemTexts,        RaterInstructionBySubordinate,
                                       RaterPart1Instruction, RaterPart2Instruction,
                                       RaterPart3Instruction, RaterCodeTitle,
                                       RaterNameTitle};
    static const FormTexts peer{RaterItemTexts,        RaterInstructionByPeer, RaterPart1Instruction,
                                RaterPart2Instruction, RaterPart3Instruction,  RaterCodeTitle,
                                RaterNameTitle};
    static const FormTexts superior{RaterItemTexts,        RaterInstructionBySuperior, RaterPart1Instruction,
                                    RaterPart2Instruction, RaterPart3Instruction,      RaterCodeTitle,
                                    RaterNameTitle};
    // With no default label, compilers can warn when a new form lacks a case here.
    switch (form) {
    case Form::Subordinate:
        return subordinate;
    case Form::Peer:
        return peer;
    case Form::Superior:
        return superior;
    case Form::Self:
        break;
    }
    return self;
}

QString ratedManagerNotice(const QString &name)
{
    // The name on a line of its own: typed as it may be ("Иванов И.И."), no stop follows it.
    return QStringLiteral("Вы оцениваете руководителя: %1\r\n"
                          "Если это не тот руководитель, не начинайте отвечать и сообщите об этом.")
        .arg(name);
}

} // namespace Resource
