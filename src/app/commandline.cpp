/*
 * Turns the arguments and the workstation's settings into one CommandLine value that says what to
 * run, or a refusal with a message for the operator. parseCommandLine checks the form of the
 * options and how they combine, and withSettings then fills the fields still empty from what
 * readSystemSettings returned. Only after that merge can recordProblem judge where the record
 * would go, while reportFoldersProblem does the like for a report. Parsing and merging hand
 * refusals back as CommandLine values; the later checks return a message, empty when nothing is
 * wrong.
 */
#include "commandline.h"

#include "forms.h"
#include "journal.h"
#include "operatortext.h"
#include "outputfile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// Written by hand, because the options in parseCommandLine are declared without descriptions: an
// option added or changed there has to be changed here and in the Russian text too. The raw string
// ends at the first closing parenthesis followed by a double quote, so that pair must not occur
// inside the text.
const char HelpEnglish[] = R"(Usage: qirnwosk [--rater RELATION] [--results DIR [--recipient FILE.pub]]
       qirnwosk --report DIR [--out OUTDIR] [--key FILE] [--min-raters N] [--from DATE] [--to DATE]
       qirnwosk --new-key FILE

Administers the managerial-skills self-assessment to one respondent at a time, on a
workstation it takes over while it runs. Without options and without system settings
nothing is written: the answers, times and scores are gone when the window closes.

Options:
  --rater RELATION
                  the rater's form: someone rates a manager, RELATION being what they are
                  to the manager (subordinate, peer or superior); the code and name typed
                  are the manager's, and nothing of the rater is asked or written
  --results DIR   keep the record of every test of this run in the folder DIR, one file
                  per test, written as the respondent answers; a test cut short there can
                  be continued
  --recipient FILE.pub
                  seal the record to this public key: only its secret key opens it
  --report DIR    make the report of the records in DIR: a feedback PDF per rated
                  manager, group.pdf, results.xlsx, results.csv and codebook.csv; no
                  window is shown and no display is needed
  --out OUTDIR    where the report goes (made if missing); DIR if not given
  --key FILE      the secret key that opens the sealed records for the report
  --min-raters N  show subordinates and peers on their own from N raters (N >= 2;
                  3 if not given)
  --from DATE     only tests started on DATE or later (YYYY-MM-DD or DD.MM.YYYY,
                  the workstation's local date)
  --to DATE       only tests started on DATE or earlier
  --new-key FILE  make a key pair: FILE, the secret key (readable by its owner only),
                  and FILE.pub, the public key for the workstations
  -h, --help      show this help
  -v, --version   show the version

System settings (the command line wins): "results" and "recipient" in
/etc/xdg/QIRN-WOSK/qirnwosk.conf, or HKEY_LOCAL_MACHINE\SOFTWARE\QIRN-WOSK\qirnwosk on Windows.

Exit codes: 0 done; 1 a file of the report could not be written; 2 the command line, a
setting, a folder or a key was refused, nothing was done; 3 the record of a test could not
be written, nor saved elsewhere; 4 the report could open no record at all.
)";

const char HelpRussian[] = R"(Запуск: qirnwosk [--rater ОТНОШЕНИЕ] [--results ПАПКА [--recipient ФАЙЛ.pub]]
        qirnwosk --report ПАПКА [--out ПАПКА_ОТЧЁТА] [--key ФАЙЛ] [--min-raters N] [--from ДАТА] [--to ДАТА]
        qirnwosk --new-key ФАЙЛ

Проводит методику оценки управленческих навыков с одним обследуемым на рабочем месте,
которое программа занимает на время работы. Без параметров и без системных настроек
ничего не записывается: ответы, время и оценки пропадают, когда окно закрыто.

Параметры:
  --rater ОТНОШЕНИЕ       форма для оценки руководителя другими: сотрудником (subordinate),
                          коллегой (peer) или вышестоящим руководителем (superior);
                          вводятся код и фамилия оцениваемого руководителя, об оценщике
                          ничего не спрашивается и не записывается
  --results ПАПКА         записывать каждый тест этого запуска в ПАПКУ, по файлу на тест,
                          по мере ответов обследуемого; прерванный тест можно продолжить
  --recipient ФАЙЛ.pub    запечатывать записи этим открытым ключом: открыть их можно
                          только его секретным ключом
  --report ПАПКА          составить отчёт по записям из ПАПКИ: отчёт PDF для каждого
                          оцениваемого руководителя, group.pdf, results.xlsx, results.csv
                          и codebook.csv; окно не показывается, экран не нужен
  --out ПАПКА_ОТЧЁТА      куда положить отчёт (создаётся, если её нет); по умолчанию ПАПКА
  --key ФАЙЛ              секретный ключ, которым отчёт открывает запечатанные записи
  --min-raters N          показывать оценки подчинённых и коллег отдельно от N анкет
                          (N не меньше 2; по умолчанию 3)
  --from ДАТА             только тесты, начатые в ДАТУ или позже (ГГГГ-ММ-ДД или ДД.ММ.ГГГГ,
                          по местному времени рабочего места)
  --to ДАТА               только тесты, начатые в ДАТУ или раньше
  --new-key ФАЙЛ          создать пару ключей: ФАЙЛ — секретный ключ (его читает только
                          владелец) и ФАЙЛ.pub — открытый ключ для рабочих мест
  -h, --help              показать эту справку
  -v, --version           показать версию

Системные настройки (командная строка важнее): «results» и «recipient» в
/etc/xdg/QIRN-WOSK/qirnwosk.conf, в Windows — HKEY_LOCAL_MACHINE\SOFTWARE\QIRN-WOSK\qirnwosk.

Коды завершения: 0 готово; 1 файл отчёта не удалось записать; 2 командная строка,
настройка, папка или ключ отклонены, ничего не сделано; 3 запись теста не удалось
сохранить ни в папке, ни в другом месте; 4 отчёт не смог открыть ни одной записи.
)";

// Qt's own options, which the application object takes; those in the first list take a value.
const QStringList QtOptionsWithValue = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("display"), QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"), QStringLiteral("style"),
    QStringLiteral("stylesheet"), QStringLiteral("session"), QStringLiteral("geometry"), QStringLiteral("name"),
    QStringLiteral("title"),
};
const QStringList QtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                             QStringLiteral("dograb"), QStringLiteral("sync")};

// Takes Qt's own options out before parsing, since QCommandLineParser would refuse them as
// unknown. For example, "qirnwosk -platform offscreen --report d" becomes "qirnwosk --report d".
// An option of this program must not share a name with either list, or it would vanish here before
// the parser sees it.
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        // Item 0 is the program's own name, which the parser expects and skips, so it is kept
        // whatever it looks like.
        if (i > 0 && name.startsWith(QLatin1Char('-'))) {
            // Qt takes its options with one dash or two, so both spellings are reduced to the bare
            // name.
            name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
            if (QtFlags.contains(name))
                continue;
            if (QtOptionsWithValue.contains(name)) {
                // The value goes with its option, or it would be left behind as a stray argument.
                // If the option stands last, this moves past the end and the loop stops.
                ++i;
                continue;
            }
        }
        kept << arguments[i];
    }
    return kept;
}

// Starts from a fresh CommandLine, so nothing parsed so far leaks into a refusal. Both texts go
// into a single arg() call, which fills the places in one pass: a "%2" typed by the operator and
// quoted in the reason is not replaced.
CommandLine refused(const QString &why)
{
    CommandLine command;
    command.mode = CommandLine::Refused;
    command.message = QStringLiteral("qirnwosk: %1\n%2").arg(
        why, operatorText("Try 'qirnwosk --help'.", "Справка: qirnwosk --help"));
    return command;
}

// Used for messages: resolves the path against the current folder and removes "." and "..",
// without the folder having to exist. Started in /home/a, "x/../records" is shown as
// /home/a/records.
QString absolute(const QString &folder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).absolutePath()));
}

// Returns an empty string if the folder can be used, otherwise a phrase without the program's
// name, which the callers put into their own sentence. The order matters: a missing path would
// also fail the later tests, so the most telling reason comes first. Depending on the flag, either
// writing or reading is tested, not both.
QString folderProblem(const QString &folder, bool writing)
{
    const QFileInfo info(folder);
    const QString path = absolute(folder);
    if (!info.exists())
        return operatorText("the folder \"%1\" does not exist", "папка «%1» не существует").arg(path);
    if (!info.isDir())
        return operatorText("\"%1\" is not a folder", "«%1» — не папка").arg(path);
    if (writing && !info.isWritable())
        return operatorText("the folder \"%1\" is not writable", "в папку «%1» нельзя записывать").arg(path);
    if (!writing && !info.isReadable())
        return operatorText("the folder \"%1\" cannot be read", "папку «%1» нельзя прочитать").arg(path);
    return {};
}

// Tries the ISO form first, then day.month.year, so "2024-03-05" and "05.03.2024" give the same
// day. Text that fits neither, or a day that does not exist such as 31.02.2024, gives an invalid
// date, which the caller has to test for.
QDate dateOf(const QString &text)
{
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return date;
}

} // namespace

// Prints nothing and does not exit: the outcome is in the mode and message of the result. The
// checks run in order and the first that fails decides the message. Without --report, --new-key,
// --help or --version the mode keeps its initial value, and the result still has to go through
// withSettings, which makes the last check on --recipient.
CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // A value name as the third argument is what makes an option take a value; --help and
    // --version have none and are plain flags.
    const QCommandLineOption results(QStringLiteral("results"), {}, QStringLiteral("DIR"));
    const QCommandLineOption rater(QStringLiteral("rater"), {}, QStringLiteral("RELATION"));
    const QCommandLineOption report(QStringLiteral("report"), {}, QStringLiteral("DIR"));
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("OUTDIR"));
    const QCommandLineOption recipient(QStringLiteral("recipient"), {}, QStringLiteral("FILE"));
    const QCommandLineOption key(QStringLiteral("key"), {}, QStringLiteral("FILE"));
    const QCommandLineOption newKey(QStringLiteral("new-key"), {}, QStringLiteral("FILE"));
    const QCommandLineOption minRaters(QStringLiteral("min-raters"), {}, QStringLiteral("N"));
    const QCommandLineOption from(QStringLiteral("from"), {}, QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"), {}, QStringLiteral("DATE"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({results, rater, report, out, recipient, key, newKey, minRaters, from, to, help, version});

    // parse() only reports failure, whereas process() would print its own message and end the
    // program.
    if (!parser.parse(withoutQtOptions(arguments))) {
        // Parsing also fails when an option's value is missing, so an empty list here means that
        // the fault lies elsewhere.
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return refused(operatorText("unknown option '%1'", "неизвестный параметр «%1»").arg(unknown.first()));
        if (parser.errorText().contains(QLatin1String("rater")))
            return refused(operatorText("--rater lacks its relation: subordinate, peer or superior",
                                        "у --rater не указано отношение: subordinate, peer или superior"));
        for (const char *name : {"min-raters", "from", "to"}) {
            if (parser.errorText().contains(QStringLiteral("'--%1'").arg(QLatin1String(name))))
                return refused(operatorText("--%1 lacks its value", "у --%1 не указано значение").arg(QLatin1String(name)));
        }
        return refused(operatorText("an option lacks its folder or file", "у параметра не указана папка или файл"));
    }
    CommandLine command;
    // Help and version are answered before the combinations are checked, so "--help extra" still
    // shows the help. A line that failed to parse has already been refused above.
    if (parser.isSet(help)) {
        command.mode = CommandLine::Help;
        command.message = operatorText(HelpEnglish, HelpRussian);
        return command;
    }
    if (parser.isSet(version)) {
        command.mode = CommandLine::Version;
        // The two literals are joined by the compiler, so the macro must expand to a quoted
        // string.
        command.message = QStringLiteral("QIRN-WOSK " QIRNWOSK_VERSION);
        return command;
    }
    // The program takes no bare arguments. A path with an unquoted space ends up here: "--results
    // /data/my tests" leaves "tests" over.
    if (!parser.positionalArguments().isEmpty())
        return refused(operatorText("unexpected argument '%1'", "лишний аргумент «%1»")
                           .arg(parser.positionalArguments().first()));
    // An empty value must be refused here because further on an empty string means "not given":
    // with --results "" the test would otherwise run without a record, or with the folder from the
    // settings. The list holds the addresses of the options themselves, which lets the message
    // tell folders from files by comparing pointers.
    for (const QCommandLineOption *option : {&results, &report, &out, &recipient, &key, &newKey}) {
        if (parser.values(*option).size() > 1 || (parser.isSet(*option) && parser.value(*option).isEmpty()))
            return refused(option == &results || option == &report || option == &out
                               ? operatorText("give --%1 one folder", "у --%1 должна быть одна папка")
                                     .arg(option->names().first())
                               : operatorText("give --%1 one file", "у --%1 должен быть один файл")
                                     .arg(option->names().first()));
    }
    if (parser.isSet(newKey)) {
        // optionNames() has an entry for each option found on the line, so "--new-key k --from
        // 2024-01-01" gives two and is refused. Qt's own options were removed before parsing and
        // do not count.
        if (parser.optionNames().size() > 1)
            return refused(operatorText("--new-key goes alone", "--new-key указывается без других параметров"));
        command.mode = CommandLine::NewKey;
        command.newKeyFile = parser.value(newKey);
        return command;
    }
    if (parser.isSet(report) && parser.isSet(results))
        return refused(operatorText("--report and --results do not go together", "--report и --results несовместимы"));
    // These options have an effect only on a report, so elsewhere they are refused rather than
    // silently ignored. A repeated --out was already caught above; the test for repeats matters
    // for the other three.
    for (const QCommandLineOption *option : {&out, &minRaters, &from, &to}) {
        if (parser.isSet(*option) && !parser.isSet(report))
            return refused(operatorText("--%1 goes with --report", "--%1 указывается вместе с --report")
                               .arg(option->names().first()));
        if (parser.values(*option).size() > 1)
            return refused(operatorText("--%1 is given twice", "--%1 указан дважды").arg(option->names().first()));
    }
    if (parser.isSet(minRaters)) {
        bool number = false;
        // The flag turns false for text such as "3x" or a number too large for an int. Storing the
        // number before checking it does no harm, since a refusal is built from a fresh
        // CommandLine. Without the option the field keeps its initial value.
        command.minRaters = parser.value(minRaters).toInt(&number);
        if (!number || command.minRaters < 2 || command.minRaters > 1000)
            return refused(operatorText("--min-raters takes a whole number from 2 to 1000",
                                        "у --min-raters должно быть целое число от 2 до 1000"));
    }
    // Each option is paired with the address of the field it fills, so the loop writes straight
    // into the command. An option not given leaves its date invalid, which the check below takes
    // as no limit on that side.
    for (const auto &[option, date] : {std::pair{&from, &command.from}, std::pair{&to, &command.to}}) {
        if (!parser.isSet(*option))
            continue;
        *date = dateOf(parser.value(*option));
        if (!date->isValid())
            return refused(operatorText("--%1 takes a date: YYYY-MM-DD or DD.MM.YYYY",
                                        "у --%1 должна быть дата: ГГГГ-ММ-ДД или ДД.ММ.ГГГГ")
                               .arg(option->names().first()));
    }
    // Equal dates pass and select a single day, even in two notations: --from 01.03.2024 --to
    // 2024-03-01.
    if (command.from.isValid() && command.to.isValid() && command.from > command.to)
        return refused(operatorText("--from is later than --to", "дата --from позже даты --to"));
    if (parser.isSet(rater)) {
        const QStringList relations = parser.values(rater);
        // The name has to be one that formNamed knows, and "self" is refused separately because it
        // is not a relation of a rater. first() needs no test for an empty list, as a set option
        // has at least one value.
        if (relations.size() > 1 || !Resource::formNamed(relations.first()) || relations.first() == QLatin1String("self"))
            return refused(operatorText("give --rater one of subordinate, peer, superior",
                                        "у --rater должно быть одно из: subordinate, peer, superior"));
        if (parser.isSet(report))
            return refused(operatorText("--report and --rater do not go together", "--report и --rater несовместимы"));
        command.form = relations.first();
    }
    if (parser.isSet(key) && !parser.isSet(report))
        return refused(operatorText("--key goes with --report", "--key указывается вместе с --report"));
    // --recipient without --results is not refused yet: the folder may still come from the system
    // settings, so withSettings decides that after the merge.
    if (parser.isSet(recipient) && parser.isSet(report))
        return refused(operatorText("--recipient goes with --results, not with --report",
                                    "--recipient указывается вместе с --results, не с --report"));

    if (parser.isSet(report)) {
        command.mode = CommandLine::Report;
        command.reportFolder = parser.value(report);
        // Without --out the report goes into the folder of the records, which then has to be
        // writable as well as readable.
        command.outFolder = parser.isSet(out) ? parser.value(out) : command.reportFolder;
        command.keyFile = parser.value(key);
    } else {
        // value() gives an empty string for an option not given, and withSettings relies on that
        // to see which fields it may fill.
        command.resultsFolder = parser.value(results);
        command.recipientFile = parser.value(recipient);
    }
    return command;
}

// Reads the system-wide settings, not those of the logged-in user. A setting that is absent comes
// back as an empty string and is no error; only a failure to read or understand the settings fills
// the problem field, and then both values stay empty.
SystemSettings readSystemSettings()
{
    // Read only: the program never writes the workstation's settings.
    const QSettings settings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("QIRN-WOSK"),
                             QStringLiteral("qirnwosk"));
    SystemSettings read;
    // Set before the status is checked, so that a message about unreadable settings can say where
    // they are.
    read.location = QDir::toNativeSeparators(settings.fileName());
    if (settings.status() != QSettings::NoError) {
        read.problem = settings.status() == QSettings::AccessError
                           ? operatorText("the settings cannot be read", "настройки нельзя прочитать")
                           : operatorText("the settings are damaged", "настройки повреждены");
        return read;
    }
    read.results = settings.value(QStringLiteral("results")).toString();
    read.recipient = settings.value(QStringLiteral("recipient")).toString();
    return read;
}

namespace {

// Names the setting and its place, so the operator looks there and not at the command line.
QString settingProblem(const QString &setting, const QString &location, const QString &problem)
{
    return operatorText("qirnwosk: the setting \"%1\" in %2: %3", "qirnwosk: настройка «%1» в %2: %3")
        .arg(setting, location, problem);
}

} // namespace

// Fills the gaps field by field, so a folder from the command line can be combined with a
// recipient from the settings. A command in any mode other than Test is returned unchanged, which
// means damaged settings do not stop a report, the help or a refusal already made.
CommandLine withSettings(CommandLine command, const SystemSettings &settings)
{
    if (command.mode != CommandLine::Test)
        return command;
    // Does not use refused(), whose hint at --help would not help with a setting. The
    // settingRefused flag lets the caller tell the two kinds of refusal apart.
    const auto refusedSetting = [&](const QString &setting, const QString &problem) {
        CommandLine refusal;
        refusal.mode = CommandLine::Refused;
        refusal.message = settingProblem(setting, settings.location, problem);
        refusal.settingRefused = true;
        return refusal;
    };
    // Settings that cannot be read stop the test even if the command line gives both values. Going
    // on without them could run a test unrecorded although the workstation is set up to keep
    // records.
    if (!settings.problem.isEmpty()) {
        // No single setting is to blame here, so the message is replaced by one that names only
        // the place.
        CommandLine refusal = refusedSetting({}, settings.problem);
        refusal.message = operatorText("qirnwosk: %1: %2", "qirnwosk: %1: %2").arg(settings.location, settings.problem);
        return refusal;
    }
    // A relative path would depend on where the program happens to be started from.
    const QString notAbsolute = operatorText("\"%1\" is not an absolute path", "«%1» — не полный путь");
    if (command.resultsFolder.isEmpty() && !settings.results.isEmpty()) {
        if (QDir::isRelativePath(settings.results))
            return refusedSetting(QStringLiteral("results"), notAbsolute.arg(settings.results));
        command.resultsFolder = settings.results;
        // A non-empty origin marks the folder as coming from the settings; recordProblem chooses
        // its wording by it.
        command.resultsSetting = settings.location;
    }
    if (command.recipientFile.isEmpty() && !settings.recipient.isEmpty()) {
        if (QDir::isRelativePath(settings.recipient))
            return refusedSetting(QStringLiteral("recipient"), notAbsolute.arg(settings.recipient));
        command.recipientFile = settings.recipient;
        command.recipientSetting = settings.location;
    }
    // Runs after the merge, when it is known whether there is a folder at all. Only a recipient
    // from the command line is refused: one from the settings may stand without a folder, and then
    // nothing is recorded and recordProblem does not read the key.
    if (!command.recipientFile.isEmpty() && command.resultsFolder.isEmpty() && command.recipientSetting.isEmpty())
        return refused(operatorText("--recipient goes with --results", "--recipient указывается вместе с --results"));
    return command;
}

// Expects a command that has been through withSettings. Returns an empty string if the record can
// be kept or none is wanted, otherwise a finished message. The recipient is written only when both
// a folder and a key file are given, so the pointer must be valid then; otherwise it keeps what
// the caller put in it.
QString recordProblem(const CommandLine &command, std::optional<Sealing::PublicKey> *recipient)
{
    if (command.resultsFolder.isEmpty())
        return {};
    // Both branches make the same test of the folder and differ in wording: a fault in the
    // settings names the setting, one from the command line does not.
    if (!command.resultsSetting.isEmpty()) {
        const QString problem = folderProblem(command.resultsFolder, true);
        if (!problem.isEmpty())
            return settingProblem(QStringLiteral("results"), command.resultsSetting, problem);
    } else if (const QString problem = resultsFolderProblem(command.resultsFolder); !problem.isEmpty()) {
        return problem;
    }
    if (command.recipientFile.isEmpty())
        return {};
    QString problem;
    *recipient = Sealing::readPublicKey(command.recipientFile, &problem);
    // The message decides, not the optional: the result has been assigned by now even if reading
    // failed, so the caller should go by the returned text.
    if (problem.isEmpty())
        return {};
    return command.recipientSetting.isEmpty()
               ? operatorText("qirnwosk: cannot seal the record: %1", "qirnwosk: запись нельзя запечатать: %1").arg(problem)
               : settingProblem(QStringLiteral("recipient"), command.recipientSetting, problem);
}

// Gives the finished message for a folder not taken from the settings, with the program's name in
// front, or an empty string if it can be written to.
QString resultsFolderProblem(const QString &folder)
{
    const QString problem = folderProblem(folder, true);
    return problem.isEmpty() ? QString()
                             : operatorText("qirnwosk: cannot keep the record: %1", "qirnwosk: запись невозможна: %1")
                                   .arg(problem);
}

// More than a check, as it may create the output folder. The first problem found is carried
// through and skips the remaining steps, so a records folder that cannot be read leaves no new
// folder behind.
QString reportFoldersProblem(const QString &folder, const QString &outFolder)
{
    QString problem = folderProblem(folder, false);
    // The report's files are as personal as the journals: a folder made for them is the owner's only.
    if (problem.isEmpty() && !QFileInfo(outFolder).exists())
        makeOwnerOnlyFolder(outFolder, &problem);
    // Tests a folder just made as well as one that was there before; an existing path that is a
    // file or cannot be written to is caught here.
    if (problem.isEmpty())
        problem = folderProblem(outFolder, true);
    return problem.isEmpty() ? QString()
                             : operatorText("qirnwosk: cannot make the report: %1", "qirnwosk: отчёт невозможен: %1")
                                   .arg(problem);
}
