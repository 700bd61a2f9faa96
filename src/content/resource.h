#pragma once
// The texts of the instrument: items, the part 2 and 3 instructions, the scale captions and the
// names of the four quadrants. Tables are read 1-based, the way the test controller counts
// items and scale points. A line break inside a text is CR LF.

#include <QString>

#include <array>

namespace Resource {

// A read-only table of UTF-8 texts indexed First..Last.
template <int First, int Last>
class TextTable
{
public:
    static constexpr int first = First;
    static constexpr int last = Last;
    static constexpr int size = Last - First + 1;

    constexpr explicit TextTable(const std::array<const char *, size> &texts) : m_texts(texts) {}

    QString operator[](int index) const { return QString::fromUtf8(m_texts.at(index - First)); }

private:
    std::array<const char *, size> m_texts;
};

using ItemTable = TextTable<1, 87>;
using CaptionSet = TextTable<1, 5>;
using NameTable = TextTable<1, 4>;

extern const ItemTable ItemTexts;

extern const char *const Part2Instruction;
extern const char *const Part3Instruction;

extern const CaptionSet AgreementLabels;
extern const CaptionSet EffectivenessLabels;
extern const CaptionSet CareerLevelLabels;
extern const CaptionSet RankLabels;
extern const CaptionSet ImportanceLabels;

// Names of the quadrant scores, in the order of the scores.
extern const NameTable QuadrantNames;

} // namespace Resource
