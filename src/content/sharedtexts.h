#pragma once
// What every form of the test shares word for word: the skill items (only the part
// instructions say whose skills are rated) and the instructions' lines on how to answer; and
// the building of a whole item table from the parts each form words itself.

#include "resource.h"

#include <array>
#include <cstddef>

// The last lines of the part 1 instruction (after its own three) and of the part 2 and 3
// instructions: how to answer and go on. Literals, so that each instruction is one constant.
#define QIRNWOSK_PART1_ANSWERING_LINES \
    "5-балльную шкалу, клавиши клавиатуры [1-5] либо курсор \"мыши\". Для перехода к следующему\r\n" \
    "вопросу нажмите кнопку [Enter-Продолжение] или клавишу [Enter].\r\n" \
    "       Если Вы готовы, нажмите кнопку [Enter-Продолжение] или клавишу [Enter].\r\n" \
    "\r\n" \
    " "
#define QIRNWOSK_ANSWERING_LINES \
    "Используйте для ответов 5-балльную шкалу, клавиши клавиатуры [1-5] либо курсор \"мыши\".\r\n" \
    "Для перехода к следующему вопросу нажмите кнопку [Enter-Продолжение] или клавишу [Enter].\r\n" \
    "                      Если Вы готовы, можете начинать отвечать."

namespace Resource::Internal {

// The instructions of the rater forms, lines joined by CR LF.
extern const char *const RaterInstructionBySubordinate;
extern const char *const RaterInstructionByPeer;
extern const char *const RaterInstructionBySuperior;
extern const char *const RaterPart1Instruction;
extern const char *const RaterPart2Instruction;
extern const char *const RaterPart3Instruction;

// Items 61 to 73: the twelve skills and overall competence, rated for effectiveness.
inline constexpr const char *EffectivenessItems[] = {
    "61. Управление бригадами (умение сплотить сотрудников для слаженной работы над общей задачей)",
    "62. Управление межличностными взаимоотношениями (умение выстраивать с сотрудниками отношения "
    "доверия и взаимного уважения)",
    "63. Управление совершенствованием других (умение помочь сотрудникам развить свои способности "
    "и вырасти профессионально)",
    "64. Ускорение новаторства (умение поощрять новые идеи, творческий подход и смелые "
    "эксперименты в работе)",
    "65. Управление будущим (умение дать сотрудникам ясное представление о том, к чему идет "
    "подразделение)",
    "66. Управление непрерывным улучшением (умение постоянно совершенствовать способы работы "
    "подразделения)",
    "67. Управление конкурентоспособностью (умение добиваться, чтобы подразделение опережало "
    "конкурентов по результатам)",
    "68. Активизация наемных работников (умение пробудить в сотрудниках желание работать с полной "
    "отдачей)",
    "69. Управление вниманием на потребителе (умение нацелить работу подразделения на нужды и "
    "ожидания клиентов)",
    "70. Управление культурой (умение формировать общие для организации ценности и нормы "
    "поведения)",
    "71. Управление системой контроля (умение наладить учет, измерение и проверку выполнения "
    "работы)",
    "72. Управление координацией (умение согласовать действия сотрудников и подразделений между "
    "собой)",
    "73. Общая управленческая компетентность (умение в целом успешно выполнять обязанности "
    "руководителя)",
};

// Items 76 to 87: the same skills rated for their importance.
inline constexpr const char *ImportanceItems[] = {
    "76. Управление бригадами (умение сплотить сотрудников для слаженной работы над общей задачей)",
    "77. Управление межличностными взаимоотношениями (умение выстраивать с сотрудниками отношения "
    "доверия и взаимного уважения)",
    "78. Управление совершенствованием других (умение помочь сотрудникам развить свои способности "
    "и вырасти профессионально)",
    "79. Ускорение новаторства (умение поощрять новые идеи, творческий подход и смелые "
    "эксперименты в работе)",
    "80. Стратегическое управление (умение дать сотрудникам ясное представление о том, к чему "
    "идет подразделение)",
    "81. Управление непрерывным развитием (умение постоянно совершенствовать способы работы "
    "подразделения)",
    "82. Управление конкурентоспособностью (умение добиваться, чтобы подразделение опережало "
    "конкурентов по результатам)",
    "83. Активизация наемных работников (умение воодушевить сотрудников так, чтобы они вкладывали "
    "в работу все силы)",
    "84. Управление вниманием на потребителе (умение нацелить работу подразделения на нужды и "
    "ожидания клиентов)",
    "85. Управление культурой (умение добиться, чтобы в организации разделяли одни и те же "
    "ценности и правила поведения)",
    "86. Управление системой контроля (умение наладить учет, измерение и проверку выполнения "
    "работы)",
    "87. Управление координацией (умение согласовать действия сотрудников и подразделений между "
    "собой)",
};

// A whole item table: a form's 60 statements and its two career questions around the shared
// skill items. A missing or surplus text is a compile error.
constexpr ItemTable itemTable(const char *const (&statements)[60], const char *const (&career)[2])
{
    static_assert(std::size(EffectivenessItems) == 13 && std::size(ImportanceItems) == 12,
                  "items 61 to 73 and 76 to 87");
    std::array<const char *, ItemTable::size> texts{};
    std::size_t next = 0;
    for (const char *text : statements)
        texts[next++] = text;
    for (const char *text : EffectivenessItems)
        texts[next++] = text;
    for (const char *text : career)
        texts[next++] = text;
    for (const char *text : ImportanceItems)
        texts[next++] = text;
    return ItemTable(texts);
}

} // namespace Resource::Internal
