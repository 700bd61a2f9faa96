/*
 * Turns the records into the bytes of an xlsx workbook through libxlsxwriter. resultsXlsx makes a
 * temporary folder, opens the workbook there, has three functions fill the sheets through one
 * shared Writer, closes the workbook and reads the finished file back. The library runs in
 * constant-memory mode, so the rows of a sheet have to be written from top to bottom. Writer
 * remembers the first failed write, so the filling code goes on without checking and the outcome
 * is judged once at the end.
 */
#include "resultsxlsx.h"

#include "cautions.h"
#include "codebook.h"
#include "operatortext.h"
#include "narrowpath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>

namespace {

// A worksheet holds 1,048,576 rows; the answers of more tests go on to another sheet.
constexpr lxw_row_t RowsPerSheet = 1048576;
// A cell holds 32,767 characters.
constexpr qsizetype LongestText = 32000;

// Wraps the cell calls of libxlsxwriter and holds the formats and the first error. The formats
// belong to the workbook, so nothing may be written through a Writer after workbook_close; error()
// may still be asked, as it returns a plain value.
class Writer
{
public:
    explicit Writer(lxw_workbook *book)
    {
        m_datetime = workbook_add_format(book);
        format_set_num_format(m_datetime, "yyyy-mm-dd hh:mm:ss");
        m_score = workbook_add_format(book);
        format_set_num_format(m_score, "0.00");
        m_seconds = workbook_add_format(book);
        format_set_num_format(m_seconds, "0.000");
        m_head = workbook_add_format(book);
        format_set_bold(m_head);
        m_wrap = workbook_add_format(book);
        format_set_text_wrap(m_wrap);
        format_set_align(m_wrap, LXW_ALIGN_VERTICAL_TOP);
    }

    lxw_error error() const { return m_error; }

    void text(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QString &value, lxw_format *format = nullptr)
    {
        if (value.isEmpty())
            return;
        // The cut counts UTF-16 units. If it falls between the halves of a surrogate pair, the
        // lone first half is dropped too, since it has no valid UTF-8 form: such a text ends at
        // 31,999 units.
        QString cut = value.left(LongestText);
        if (cut.size() < value.size() && cut.back().isHighSurrogate())
            cut.chop(1);
        keep(worksheet_write_string(sheet, row, col, cut.toUtf8().constData(), format));
    }
    void number(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, double value, lxw_format *format = nullptr)
    {
        // A worksheet cell has no form for NaN or infinity. The cell stays empty, which lets
        // callers hand over a missing value as NaN.
        if (std::isfinite(value))
            keep(worksheet_write_number(sheet, row, col, value, format));
    }
    // The time as the workstation's clock showed it, with its offset from UTC left out.
    void time(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QDateTime &time)
    {
        if (!time.isValid())
            return;
        const QDate date = time.date();
        const QTime clock = time.time();
        // Milliseconds go into the seconds as a fraction: 12 s and 250 ms give 12.25. The format
        // shows whole seconds, but the cell keeps the fraction.
        lxw_datetime cell = {date.year(), date.month(), date.day(), clock.hour(), clock.minute(),
                             clock.second() + clock.msec() / 1000.0};
        keep(worksheet_write_datetime(sheet, row, col, &cell, m_datetime));
    }
    void header(lxw_worksheet *sheet, const QStringList &names)
    {
        for (int col = 0; col < names.size(); ++col)
            text(sheet, 0, lxw_col_t(col), names[col], m_head);
        worksheet_freeze_panes(sheet, 1, 0);
    }

    lxw_format *score() const { return m_score; }
    lxw_format *seconds() const { return m_seconds; }
    lxw_format *wrap() const { return m_wrap; }

private:
    // Keeps the first error, since later ones may merely follow from it.
    void keep(lxw_error error)
    {
        if (error != LXW_NO_ERROR && m_error == LXW_NO_ERROR)
            m_error = error;
    }

    lxw_format *m_datetime = nullptr;
    lxw_format *m_score = nullptr;
    lxw_format *m_seconds = nullptr;
    lxw_format *m_head = nullptr;
    lxw_format *m_wrap = nullptr;
    lxw_error m_error = LXW_NO_ERROR;
};

// One row per record; col runs through the cells in the order of Codebook::testColumns(), so a
// cell added or moved here needs the same change there and in resultsCsv. A missing value still
// moves col on, or the cells to its right would stand under the wrong names.
void writeTests(Writer &w, lxw_worksheet *sheet, const QList<Record> &records)
{
    // Columns set before the first row: the sheet is written row by row and kept out of memory.
    worksheet_set_column(sheet, 0, 0, 44, nullptr);
    worksheet_set_column(sheet, 4, 4, 28, nullptr);
    worksheet_set_column(sheet, 5, 6, 19, nullptr);
    w.header(sheet, Codebook::columnNames(Codebook::testColumns()));
    lxw_row_t row = 1;
    for (const Record &record : records) {
        lxw_col_t col = 0;
        w.text(sheet, row, col++, record.file);
        w.text(sheet, row, col++, record.complete ? QStringLiteral("complete") : QStringLiteral("incomplete"));
        w.text(sheet, row, col++, record.form);
        w.text(sheet, row, col++, record.code);
        w.text(sheet, row, col++, record.name);
        w.time(sheet, row, col++, record.startTime());
        // An invalid QDateTime makes time() skip the cell, so an incomplete test shows no finish.
        w.time(sheet, row, col++, record.complete ? record.finishTime() : QDateTime());
        const QuadrantScoreSet scores = record.scores;
        for (const double score : scores) {
            if (record.complete)
                w.number(sheet, row, col, score, w.score());
            ++col;
        }
        for (const int answer : record.answers) {
            if (answer != Record::NoAnswer)
                w.number(sheet, row, col, answer);
            ++col;
        }
        for (const double seconds : record.seconds)
            w.number(sheet, row, col++, seconds, w.seconds());
        const Cautions::Found cautions = Cautions::find(record);
        w.text(sheet, row, col++, record.code);
        w.text(sheet, row, col++, record.host);
        w.number(sheet, row, col++, record.complete ? record.duration : std::nan(""), w.seconds());
        w.number(sheet, row, col++, cautions.resumes);
        w.number(sheet, row, col++, cautions.hurried);
        w.number(sheet, row, col++, cautions.longestRun);
        w.text(sheet, row, col++, Cautions::shortTexts(cautions).join(QStringLiteral("; ")));
        ++row;
    }
}

// Fills one sheet before going on to the next. sheets must be as many as resultsXlsx computes for
// these records, since index moves on without being compared with the list's size.
void writeAnswers(Writer &w, const QList<lxw_worksheet *> &sheets, const QList<Record> &records)
{
    const QStringList names = Codebook::columnNames(Codebook::answerColumns());
    for (lxw_worksheet *sheet : sheets) {
        worksheet_set_column(sheet, 0, 0, 44, nullptr);
        w.header(sheet, names);
    }
    qsizetype index = 0;
    lxw_row_t row = 1;
    for (const Record &record : records) {
        for (int item = 1; item <= Record::ItemCount; ++item) {
            // Row 0 holds the names, so data takes rows 1 to 1,048,575 and then starts at row 1 of
            // the next sheet. The items of one test may be split between two sheets.
            if (row == RowsPerSheet) {
                ++index;
                row = 1;
            }
            lxw_worksheet *sheet = sheets[index];
            w.text(sheet, row, 0, record.file);
            w.text(sheet, row, 1, record.code);
            w.text(sheet, row, 2, record.form);
            w.number(sheet, row, 3, item);
            if (record.answer(item) != Record::NoAnswer)
                w.number(sheet, row, 4, record.answer(item));
            w.number(sheet, row, 5, record.secondsOn(item), w.seconds());
            // The first choice is not counted as a change: 3 choices give 2, 1 gives 0, and max
            // keeps an item without a choice at 0 instead of -1.
            w.number(sheet, row, 6, std::max(0, record.choices[item - 1] - 1));
            ++row;
        }
    }
}

void writeCodebook(Writer &w, lxw_worksheet *sheet)
{
    worksheet_set_column(sheet, 0, 1, 12, nullptr);
    worksheet_set_column(sheet, 2, 3, 50, w.wrap());
    worksheet_set_column(sheet, 4, 4, 40, w.wrap());
    worksheet_set_column(sheet, 5, 6, 24, w.wrap());
    w.header(sheet, Codebook::header());
    lxw_row_t row = 1;
    const auto add = [&](const QString &table, const QList<Codebook::Entry> &entries) {
        for (const Codebook::Entry &entry : entries) {
            // The cells stand in the order of the names from Codebook::header(); the 7 below is
            // the length of this array.
            const QString cells[] = {table, entry.column, entry.meaning, entry.item, entry.labels, entry.quadrant,
                                     entry.scoring};
            for (int col = 0; col < 7; ++col)
                w.text(sheet, row, lxw_col_t(col), cells[col]);
            ++row;
        }
    };
    add(QStringLiteral("Тесты"), Codebook::testColumns());
    add(QStringLiteral("Ответы"), Codebook::answerColumns());
}

} // namespace

std::optional<QByteArray> resultsXlsx(const QList<Record> &records, const QString &workFolder, QString *error)
{
    // Private to the owner, on the report's own disk, and gone when done.
    QTemporaryDir work(QDir(workFolder).filePath(QStringLiteral(".results-xlsx-XXXXXX")));
    if (!work.isValid()) {
        *error = work.errorString();
        return std::nullopt;
    }
    // The writer opens its files itself, by the C runtime's narrow names.
    QByteArray temporary = narrowFolderPath(work.path());
    if (temporary.isEmpty()) {
        *error = operatorText("the folder's name cannot be handed to the spreadsheet writer",
                              "имя папки нельзя передать программе записи таблицы");
        return std::nullopt;
    }
    const QByteArray path = temporary + "/results.xlsx";
    lxw_workbook_options options{};
    // Rows go to temporary files instead of staying in memory, and tmpdir puts those files into
    // the private folder as well.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = temporary.data();
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        *error = operatorText("the spreadsheet cannot be started", "таблицу не удалось начать");
        return std::nullopt;
    }
    Writer writer(book);
    lxw_worksheet *tests = workbook_add_worksheet(book, "Тесты");
    const qsizetype answerRows = records.size() * Record::ItemCount;
    // Division rounded up by the 1,048,575 data rows a sheet takes. With 87 items, 12,052 tests
    // make 1,048,524 rows and one sheet; 12,053 make 1,048,611 rows and two. With no records, max
    // still gives one sheet for the header.
    const qsizetype answerSheets = std::max<qsizetype>(1, (answerRows + RowsPerSheet - 2) / (RowsPerSheet - 1));
    QList<lxw_worksheet *> answers;
    for (qsizetype n = 1; n <= answerSheets; ++n)
        answers << workbook_add_worksheet(book, n == 1 ? "Ответы" : QStringLiteral("Ответы %1").arg(n).toUtf8().constData());
    lxw_worksheet *codebook = workbook_add_worksheet(book, "Описание");
    if (!tests || !codebook || answers.contains(nullptr)) {
        workbook_close(book);
        *error = operatorText("the spreadsheet's sheets cannot be made", "листы таблицы не удалось создать");
        return std::nullopt;
    }
    writeTests(writer, tests, records);
    writeAnswers(writer, answers, records);
    writeCodebook(writer, codebook);
    // Closing writes the file and frees the workbook, so the sheets and formats are gone from here
    // on. An error from the filling is reported before one from closing, as it came first.
    const lxw_error closed = workbook_close(book);
    const lxw_error failed = writer.error() != LXW_NO_ERROR ? writer.error() : closed;
    if (failed != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(failed));
        return std::nullopt;
    }
    QFile file(work.filePath(QStringLiteral("results.xlsx")));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    // The bytes have to be in memory before work goes out of scope and takes the folder with it.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}
