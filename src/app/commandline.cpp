#include "commandline.h"

#include "journal.h"
#include "operatortext.h"
#include "outputfile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace {

const char HelpEnglish[] = R"(Usage: qirnwosk [--rater RELATION] [--results DIR]
       qirnwosk --report DIR [--out OUTDIR]

Administers the managerial-skills self-assessment to one respondent at a time, on a
workstation it takes over while it runs. Without options nothing is written: the answers,
times and scores are gone when the window closes.

Options:
  --rater RELATION
                  the rater's form: someone rates a manager, RELATION being what they are
                  to the manager (subordinate, peer or superior); the code and name typed
                  are the manager's, and nothing of the rater is asked or written
  --results DIR   keep the record of every test of this run in the folder DIR, one file
                  per test, written as the respondent answers
  --report DIR    make the report of the records in DIR: results.csv and a PDF profile
                  of every finished test; no window is shown and no display is needed
  --out OUTDIR    where the report goes (made if missing); DIR if not given
  -h, --help      show this help
  -v, --version   show the version

Exit codes: 0 done; 1 a file of the report could not be written; 2 the command line or
a folder was refused, nothing was done; 3 the record of a test could not be written,
nor saved elsewhere.
)";

const char HelpRussian[] = R"(Запуск: qirnwosk [--rater ОТНОШЕНИЕ] [--results ПАПКА]
        qirnwosk --report ПАПКА [--out ПАПКА_ОТЧЁТА]

Проводит методику оценки управленческих навыков с одним обследуемым на рабочем месте,
которое программа занимает на время работы. Без параметров ничего не записывается:
ответы, время и оценки пропадают, когда окно закрыто.

Параметры:
  --rater ОТНОШЕНИЕ       форма для оценки руководителя другими: сотрудником (subordinate),
                          коллегой (peer) или вышестоящим руководителем (superior);
                          вводятся код и фамилия оцениваемого руководителя, об оценщике
                          ничего не спрашивается и не записывается
  --results ПАПКА         записывать каждый тест этого запуска в ПАПКУ, по файлу на тест,
                          по мере ответов обследуемого
  --report ПАПКА          составить отчёт по записям из ПАПКИ: results.csv и профиль PDF
                          каждого завершённого теста; окно не показывается, экран не нужен
  --out ПАПКА_ОТЧЁТА      куда положить отчёт (создаётся, если её нет); по умолчанию ПАПКА
  -h, --help              показать эту справку
  -v, --version           показать версию

Коды завершения: 0 готово; 1 файл отчёта не удалось записать; 2 командная строка или
папка отклонена, ничего не сделано; 3 запись теста не удалось сохранить ни в папке,
ни в другом месте.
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

QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (i > 0 && name.startsWith(QLatin1Char('-'))) {
            name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
            if (QtFlags.contains(name))
                continue;
            if (QtOptionsWithValue.contains(name)) {
                ++i;
                continue;
            }
        }
        kept << arguments[i];
    }
    return kept;
}

CommandLine refused(const QString &why)
{
    CommandLine command;
    command.mode = CommandLine::Refused;
    command.message = QStringLiteral("qirnwosk: %1\n%2").arg(
        why, operatorText("Try 'qirnwosk --help'.", "Справка: qirnwosk --help"));
    return command;
}

QString absolute(const QString &folder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).absolutePath()));
}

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

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption results(QStringLiteral("results"), {}, QStringLiteral("DIR"));
    const QCommandLineOption rater(QStringLiteral("rater"), {}, QStringLiteral("RELATION"));
    const QCommandLineOption report(QStringLiteral("report"), {}, QStringLiteral("DIR"));
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("OUTDIR"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({results, rater, report, out, help, version});

    if (!parser.parse(withoutQtOptions(arguments))) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return refused(operatorText("unknown option '%1'", "неизвестный параметр «%1»").arg(unknown.first()));
        if (parser.errorText().contains(QLatin1String("rater")))
            return refused(operatorText("--rater lacks its relation: subordinate, peer or superior",
                                        "у --rater не указано отношение: subordinate, peer или superior"));
        return refused(operatorText("an option lacks its folder", "у параметра не указана папка"));
    }
    CommandLine command;
    if (parser.isSet(help)) {
        command.mode = CommandLine::Help;
        command.message = operatorText(HelpEnglish, HelpRussian);
        return command;
    }
    if (parser.isSet(version)) {
        command.mode = CommandLine::Version;
        command.message = QStringLiteral("QIRN-WOSK " QIRNWOSK_VERSION);
        return command;
    }
    if (!parser.positionalArguments().isEmpty())
        return refused(operatorText("unexpected argument '%1'", "лишний аргумент «%1»")
                           .arg(parser.positionalArguments().first()));
    for (const QCommandLineOption *option : {&results, &report, &out}) {
        if (parser.values(*option).size() > 1 || (parser.isSet(*option) && parser.value(*option).isEmpty()))
            return refused(operatorText("give --%1 one folder", "у --%1 должна быть одна папка")
                               .arg(option->names().first()));
    }
    if (parser.isSet(report) && parser.isSet(results))
        return refused(operatorText("--report and --results do not go together", "--report и --results несовместимы"));
    if (parser.isSet(rater)) {
        const QStringList relations = parser.values(rater);
        if (relations.size() > 1 || !Journal::isForm(relations.first()) || relations.first() == QLatin1String("self"))
            return refused(operatorText("give --rater one of subordinate, peer, superior",
                                        "у --rater должно быть одно из: subordinate, peer, superior"));
        if (parser.isSet(report))
            return refused(operatorText("--report and --rater do not go together", "--report и --rater несовместимы"));
        command.form = relations.first();
    }
    if (parser.isSet(out) && !parser.isSet(report))
        return refused(operatorText("--out goes with --report", "--out указывается вместе с --report"));

    if (parser.isSet(report)) {
        command.mode = CommandLine::Report;
        command.reportFolder = parser.value(report);
        command.outFolder = parser.isSet(out) ? parser.value(out) : command.reportFolder;
    } else {
        command.resultsFolder = parser.value(results);
    }
    return command;
}

QString resultsFolderProblem(const QString &folder)
{
    const QString problem = folderProblem(folder, true);
    return problem.isEmpty() ? QString()
                             : operatorText("qirnwosk: cannot keep the record: %1", "qirnwosk: запись невозможна: %1")
                                   .arg(problem);
}

QString reportFoldersProblem(const QString &folder, const QString &outFolder)
{
    QString problem = folderProblem(folder, false);
    // The report's files are as personal as the journals: a folder made for them is the owner's only.
    if (problem.isEmpty() && !QFileInfo(outFolder).exists())
        makeOwnerOnlyFolder(outFolder, &problem);
    if (problem.isEmpty())
        problem = folderProblem(outFolder, true);
    return problem.isEmpty() ? QString()
                             : operatorText("qirnwosk: cannot make the report: %1", "qirnwosk: отчёт невозможен: %1")
                                   .arg(problem);
}
