#pragma once
// Where a test cut short (a crash, a power cut, the window closed) can go on: an unfinished
// journal of the same respondent, form and workstation in the results folder.
//
// A clear journal is read for it. A sealed one cannot be, by anyone at the workstation: beside
// it lies a clear file, NAME.sealed.resume, holding the journal's name, a salted slow hash of
// the workstation, form, code and name (random salt per file), and one line per item left with
// the count of items left so far. It reveals that count, and lets whoever holds it test a
// guessed code and name, at the hash's cost per guess; nothing of the answers.

#include "sealing.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace Resume {

inline constexpr char SidecarSuffix[] = ".resume";
inline constexpr char SidecarFormat[] = "qirnwosk-resume";
// At most this many unfinished sealed journals of the workstation are tried, newest first: each
// costs a slow hash.
inline constexpr int SealedCandidates = 16;

struct Who
{
    QString host;
    QString form;
    QString code;
    QString name;
};

struct Point
{
    QString file; // the journal's name in the folder
    int itemsLeft = 0; // items 1..itemsLeft were left; the test goes on at itemsLeft + 1
    bool sealed = false;
    // Clear journals only: what the items left were left with.
    std::array<quint8, 87> answers{};
    std::array<double, 87> seconds{};
};

// The newest unfinished journal of who in folder that a recorder sealing to recipient (or, with
// none, keeping clear journals) may go on with; none if there is none.
std::optional<Point> find(const QString &folder, const Who &who, const std::optional<Sealing::PublicKey> &recipient);

// The sidecar of a sealed journal: its first line, and the line after each item left.
QByteArray sidecarHeader(const QString &journal, const Who &who);
QByteArray sidecarLine(int itemsLeft);

} // namespace Resume
