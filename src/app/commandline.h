#pragma once
// The program's command line. Without options (and without system settings) the program runs
// the test and writes nothing; --results keeps a record of every test, --recipient seals it,
// --rater gives a rater's form of the test, --report makes the report and ends, --new-key makes
// the key pair sealing needs.

#include <QDate>
#include <QString>
#include <QStringList>

#include "sealing.h"

#include <optional>

struct CommandLine
{
    enum Mode { Test, Report, NewKey, Help, Version, Refused };
    Mode mode = Test;
    QString resultsFolder; // --results (or the setting): empty when no record is kept
    QString recipientFile; // --recipient (or the setting): the public key the record is sealed to
    // The form of the test as the record names it: "self", or with --rater the rater's relation
    // to the rated manager ("subordinate", "peer", "superior").
    QString form = QStringLiteral("self");
    QString reportFolder; // --report
    QString outFolder; // --out, or the report folder
    int minRaters = 3; // --min-raters
    QDate from; // --from, invalid if not given
    QDate to; // --to, invalid if not given
    QString keyFile; // --key: the secret key that opens sealed journals for the report
    QString newKeyFile; // --new-key
    // Where the results folder and the recipient came from: empty for the command line, else
    // the place of the system settings that gave them.
    QString resultsSetting;
    QString recipientSetting;
    bool settingRefused = false; // Refused because of a system setting, not of the command line
    QString message; // the help, the version, or why the command line was refused
};

// Exit codes, for the operator's scripts.
enum ExitCode {
    ExitReportIncomplete = 1, // a file of the report could not be written
    ExitRefused = 2, // the command line or a folder it names was refused; nothing was touched
    ExitRecordLost = 3, // a test's record could not be written whole
    ExitNothingOpened = 4, // the report found files but could open no record
};

// arguments as the program got them, the program's own name first. Qt's own options
// (-platform, -display, -style, ...) are left to the application object.
CommandLine parseCommandLine(const QStringList &arguments);

// The workstation's settings, set once by its administrator: Qt's system scope, i.e.
// /etc/xdg/QIRN-WOSK/qirnwosk.conf (the first of XDG_CONFIG_DIRS) on Linux and
// HKEY_LOCAL_MACHINE\SOFTWARE\QIRN-WOSK\qirnwosk on Windows.
struct SystemSettings
{
    QString location; // the file or registry key, for messages
    QString results;
    QString recipient;
    QString problem; // the settings exist but cannot be read
};
SystemSettings readSystemSettings();

// A test run takes what the command line leaves open from the settings; the command line wins.
// A setting that cannot be taken refuses the run (mode Refused, message naming the setting).
CommandLine withSettings(CommandLine command, const SystemSettings &settings);

// Why the record cannot go where command says (the folder, and the recipient's key, which is
// read into recipient); empty if it can. A setting's problem names the setting.
QString recordProblem(const CommandLine &command, std::optional<Sealing::PublicKey> *recipient);

// Why folder cannot take the record of a test; empty if it can.
QString resultsFolderProblem(const QString &folder);
// Why the report cannot be made from folder into outFolder (which is made if missing).
QString reportFoldersProblem(const QString &folder, const QString &outFolder);
