/*
 * Lays a report out on A4 pages through one painter that stays open from begin() to finish(), and
 * turns journal values into printable text. The cursor m_y runs down the body area m_area; the
 * drawing methods start at it and move it past what they drew. Those that must not split call
 * ensure(), which may start a new page and redraw the frame. Call begin() before any drawing and
 * finish() at the end, since that is where late write errors are reported.
 */
#include "pdfdocument.h"

#include "operatortext.h"

#include <QDate>
#include <QFileDevice>
#include <QFontMetricsF>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Pdf {
namespace {

// A typed field may be a megabyte long while a line of the page holds some eighty characters:
// only the beginning is laid out at all.
constexpr qsizetype ShownLength = 500;
// Stands for a control character; Liberation Sans and Arial both have it.
constexpr QChar Substitute(0x25A1);
// The header's rule lies 6.5 mm down, which leaves 5.5 mm before the body. The footer's rule lies
// 5.5 mm above the page's end, 3.5 mm below the body. Change these together with drawFrame().
constexpr double HeaderHeight = 12; // mm, the header and the space under it
constexpr double FooterHeight = 9;
constexpr double CellPadding = 1.2;

// These are format characters, not control characters, so the Other_Control test in shownText()
// does not catch them and they need a list of their own.
bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

// Tab, line feed and U+0085 are control characters too, so shownText() must ask this first or they
// would come out as boxes.
bool isLineBreakOrTab(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == QChar(0x85)
        || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

// The header declares these extern, which gives the constants external linkage; without that each
// would be private to its source file.
const QColor Ink(0x11, 0x11, 0x11);
const QColor Muted(0x4a, 0x4a, 0x4a);
const QColor Rule(0x8c, 0x8c, 0x8c);
const QColor Shade(0xee, 0xee, 0xee);

QFont sans(double points, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSizeF(points);
    font.setBold(bold);
    // Hinting is for screens; on paper it only costs time (each report loads its faces afresh).
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString shownText(const QString &text)
{
    QStringView head = QStringView(text).left(ShownLength);
    const bool cut = head.size() < text.size();
    // The limit counts UTF-16 units, so it can fall inside a surrogate pair. The orphaned high
    // half is dropped, which leaves 499 units and the ellipsis.
    if (cut && head.back().isHighSurrogate())
        head.chop(1);
    QString shown;
    shown.reserve(head.size() + 1);
    for (qsizetype i = 0; i < head.size(); ++i) {
        const QChar c = head[i];
        // A whole pair is copied and its low half skipped. A surrogate without its partner falls
        // through to the substitute below.
        if (c.isHighSurrogate() && i + 1 < head.size() && head[i + 1].isLowSurrogate()) {
            shown += c;
            shown += head[++i];
        } else if (isLineBreakOrTab(c)) {
            shown += u' ';
        } else if (c.isSurrogate() || c.category() == QChar::Other_Control) {
            shown += Substitute;
        } else if (!isBidiControl(c.unicode())) {
            shown += c;
        }
    }
    if (cut)
        shown += QChar(0x2026);
    return shown;
}

// Every text is laid out by a call of its own, so its direction and its length stay in its box.
void drawLine(QPainter &painter, const QRectF &box, const QString &text, Qt::Alignment align)
{
    // Measured for the painter's own device, so that the text's width is in the same units as the
    // box.
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.drawText(box, int(align | Qt::AlignVCenter) | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, box.width()));
}

QString dash() { return QStringLiteral("—"); }

QString number(double value, int decimals)
{
    // Infinity and NaN become a dash; 12.5 with two decimals becomes 12,50.
    return std::isfinite(value) ? QLocale(QLocale::Russian).toString(value, 'f', decimals) : dash();
}

QString dateText(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy")) : dash();
}

// The record's own reading of the program's clock; the wall clock only for a journal without it.
QString durationText(const Record &record)
{
    double seconds = record.duration;
    const QDateTime start = record.startTime();
    const QDateTime finish = record.finishTime();
    if (!std::isfinite(seconds) && start.isValid() && finish.isValid())
        seconds = start.msecsTo(finish) / 1000.0;
    // Written as a negation so that NaN, which fails every comparison, also gives a dash. The
    // upper bound keeps the rounding below within the range of qint64.
    if (!(seconds >= 0 && seconds < 1e9))
        return dash();
    const qint64 total = qRound64(seconds);
    // 3725.4 s rounds to 3725: 1 h, then 125 / 60 = 2 min, and 5 s left. Rounding comes first, so
    // 59.6 s reads as 1 min 0 s.
    const qint64 hours = total / 3600, minutes = total % 3600 / 60, rest = total % 60;
    if (hours > 0)
        return QStringLiteral("%1 ч %2 мин %3 с").arg(hours).arg(minutes).arg(rest);
    if (minutes > 0)
        return QStringLiteral("%1 мин %2 с").arg(minutes).arg(rest);
    return QStringLiteral("%1 с").arg(rest);
}

// The times as the respondent saw them on the workstation's clock.
QString timeText(const Record &record)
{
    const QDateTime start = record.startTime();
    const QDateTime finish = record.finishTime();
    if (!start.isValid())
        return dash();
    if (!finish.isValid())
        return QStringLiteral("с ") + start.toString(QStringLiteral("HH:mm"));
    // The finish carries its date only when it falls on another day than the start.
    return start.toString(QStringLiteral("HH:mm")) + QStringLiteral("–")
        + finish.toString(finish.date() == start.date() ? QStringLiteral("HH:mm")
                                                        : QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString captionText(const QString &caption)
{
    // Runs of white space, line breaks included, shrink to one space, and the ends are trimmed.
    return caption.simplified();
}

// The subject is cleaned once here, since it goes into both the file's title and each page's
// header; the title is used as given. The device is not owned and must outlive the document.
Document::Document(QIODevice *device, const QString &title, const QString &subject)
    : m_device(device), m_title(title), m_subject(shownText(subject))
{
}

// A document dropped before finish() still has an active painter. It is ended here while its
// writer exists, and no error is reported on this path.
Document::~Document()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool Document::begin(QString *error)
{
    // The PDF writer would take a closed device and write nothing without saying so.
    if (!m_device || !m_device->isWritable()) {
        *error = operatorText("the file is not open for writing", "файл не открыт для записи");
        return false;
    }
    // Page size, margins and resolution are set before the painter starts, because the geometry
    // below is read from them.
    m_writer = std::make_unique<QPdfWriter>(m_device);
    m_writer->setPageSize(QPageSize(QPageSize::A4));
    m_writer->setPageOrientation(QPageLayout::Portrait);
    m_writer->setPageMargins(QMarginsF(18, 14, 16, 12), QPageLayout::Millimeter);
    m_writer->setResolution(Dpi);
    m_writer->setCreator(QStringLiteral("QIRN-WOSK " QIRNWOSK_VERSION));
    m_writer->setTitle(m_title + QStringLiteral(": ") + m_subject);
    if (!m_painter.begin(m_writer.get())) {
        *error = operatorText("the page cannot be started", "страницу не удалось начать");
        return false;
    }
    m_painter.setLayoutDirection(Qt::LeftToRight);
    m_painter.setRenderHint(QPainter::Antialiasing);
    // The origin is the corner inside the margins. The page is 210 - 18 - 16 = 176 mm wide and 297
    // - 14 - 12 = 271 mm high, so the body keeps 271 - 12 - 9 = 250 mm.
    m_page = QRectF(0, 0, m_writer->width(), m_writer->height());
    m_area = m_page.adjusted(0, mm(HeaderHeight), 0, -mm(FooterHeight));
    // Set before drawFrame(), which prints it.
    m_pageNumber = 1;
    drawFrame();
    m_y = m_area.top();
    return true;
}

bool Document::finish(QString *error)
{
    if (!m_painter.end()) {
        *error = operatorText("the pages cannot be written", "страницы не удалось записать");
        return false;
    }
    // The writer goes before the flush, so that nothing of its output can come after the check. A
    // device that is not a file skips the check.
    m_writer.reset();
    // A full disk shows only when the file's buffer goes out.
    auto *file = qobject_cast<QFileDevice *>(m_device);
    if (file && (!file->flush() || file->error() != QFileDevice::NoError)) {
        *error = file->errorString();
        return false;
    }
    return true;
}

// Changes the painter's pen and font and does not restore them. Code that may cause a page break
// must therefore set its own after the break, not before.
void Document::drawFrame()
{
    QPainter &p = m_painter;
    p.setPen(Ink);
    p.setFont(sans(9, true));
    drawLine(p, QRectF(m_page.left(), m_page.top(), m_page.width() * 0.35, mm(5)), QStringLiteral("QIRN-WOSK"));
    p.setPen(Muted);
    p.setFont(sans(8.5));
    drawLine(p, QRectF(m_page.left() + m_page.width() * 0.35, m_page.top(), m_page.width() * 0.65, mm(5)),
             m_title + QStringLiteral(" · ") + m_subject, Qt::AlignRight);
    p.setPen(QPen(Rule, mm(0.3)));
    p.drawLine(QPointF(m_page.left(), m_page.top() + mm(6.5)), QPointF(m_page.right(), m_page.top() + mm(6.5)));

    const double top = m_page.bottom() - mm(5.5);
    p.drawLine(QPointF(m_page.left(), top), QPointF(m_page.right(), top));
    p.setPen(Muted);
    p.setFont(sans(8));
    const double third = m_page.width() / 3;
    drawLine(p, QRectF(m_page.left(), top + mm(0.5), third, mm(5)),
             QStringLiteral("Методика оценки управленческих навыков"));
    drawLine(p, QRectF(m_page.left() + third, top + mm(0.5), third, mm(5)),
             QStringLiteral("Страница %1").arg(m_pageNumber), Qt::AlignHCenter);
    drawLine(p, QRectF(m_page.left() + 2 * third, top + mm(0.5), third, mm(5)),
             QStringLiteral("Составлен ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
             Qt::AlignRight);
}

void Document::newPage()
{
    m_writer->newPage();
    // Counted up before the frame is drawn, so that the footer shows the new page's number.
    ++m_pageNumber;
    drawFrame();
    m_y = m_area.top();
}

void Document::ensure(double height)
{
    // At the top of a page nothing is gained by another break, so a block taller than the body
    // starts there and leaves no empty page before it. With 240 of 250 mm used, a block of 15 mm
    // moves on.
    if (m_y + height > m_area.bottom() && m_y > m_area.top())
        newPage();
}

// Wraps with the same flags as the drawing calls, so that the measured lines are the drawn ones.
// The height of 1e6 leaves the text unbounded downwards. It needs the painter's device, so call it
// after begin().
double Document::textHeight(const QString &text, const QFont &font, double width)
{
    const QFontMetricsF metrics(font, m_painter.device());
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWordWrap, text)
        .height();
}

// Does not ask for room, so it belongs where the page has some, such as right after begin(). It
// uses 18.5 mm with a subtitle and 11.5 mm without.
void Document::title(const QString &text, const QString &subtitle)
{
    m_painter.setPen(Ink);
    m_painter.setFont(sans(17, true));
    drawLine(m_painter, QRectF(m_area.left(), m_y, m_area.width(), mm(9)), text);
    m_y += mm(9.5);
    if (!subtitle.isEmpty()) {
        m_painter.setPen(Muted);
        m_painter.setFont(sans(10.5));
        drawLine(m_painter, QRectF(m_area.left(), m_y, m_area.width(), mm(6)), subtitle);
        m_y += mm(7);
    }
    m_y += mm(2);
}

void Document::heading(const QString &text, double keepWith)
{
    // A heading never stands alone at the foot of a page.
    ensure(mm(12.5) + keepWith);
    m_y += mm(3);
    m_painter.setPen(Ink);
    m_painter.setFont(sans(12.5, true));
    drawLine(m_painter, QRectF(m_area.left(), m_y, m_area.width(), mm(7)), text);
    m_y += mm(7);
    m_painter.setPen(QPen(Rule, mm(0.25)));
    m_painter.drawLine(QPointF(m_area.left(), m_y), QPointF(m_area.right(), m_y));
    m_y += mm(2.5);
}

void Document::paragraph(const QString &text, double points, const QColor &colour, bool bold, double indent)
{
    const QFont font = sans(points, bold);
    const double width = m_area.width() - mm(indent);
    const double height = textHeight(text, font, width);
    // The room is made before the pen and font are set, because a new page's frame would replace
    // them. The paragraph is not split between pages.
    ensure(height);
    m_painter.setPen(colour);
    m_painter.setFont(font);
    m_painter.drawText(QRectF(m_area.left() + mm(indent), m_y, width, height),
                       int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWordWrap, text);
    m_y += height + mm(1.8);
}

// Measures all rows first, then draws them one by one, breaking the page between rows and never
// inside one.
void Document::table(const QList<Column> &columns, const QStringList &header, const QList<QStringList> &rows,
                     double points)
{
    // Widths in device units; the column of width 0 takes the rest.
    QList<double> widths;
    double fixed = 0;
    // A column of width 0 adds nothing here. With widths 30, 0 and 25 on the 176 mm body it gets
    // 176 - 55 = 121 mm, and never less than 20.
    for (const Column &column : columns)
        fixed += mm(column.width);
    for (const Column &column : columns)
        widths << (column.width > 0 ? mm(column.width) : std::max(mm(20), m_area.width() - fixed));
    const QFont headFont = sans(points - 0.5, true);
    const QFont bodyFont = sans(points);
    const double pad = mm(CellPadding);

    // The tallest cell sets the height. Cells beyond the last column are ignored, here and in
    // drawRow.
    const auto rowHeight = [&](const QStringList &cells, const QFont &font) {
        double height = 0;
        for (int c = 0; c < cells.size() && c < widths.size(); ++c)
            height = std::max(height, textHeight(cells[c], font, widths[c] - 2 * pad));
        return height + 2 * pad;
    };
    // Draws at the cursor and moves it down without asking for room; the caller has to do that
    // first.
    const auto drawRow = [&](const QStringList &cells, const QFont &font, double height, bool shaded) {
        if (shaded) {
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(Shade);
            m_painter.drawRect(QRectF(m_area.left(), m_y, m_area.width(), height));
            // Reset, or the next shape drawn would be filled with the shade.
            m_painter.setBrush(Qt::NoBrush);
        }
        m_painter.setFont(font);
        m_painter.setPen(Ink);
        double x = m_area.left();
        for (int c = 0; c < cells.size() && c < widths.size(); ++c) {
            m_painter.drawText(QRectF(x + pad, m_y + pad, widths[c] - 2 * pad, height - 2 * pad),
                               int(columns[c].align | Qt::AlignTop) | Qt::TextWordWrap, cells[c]);
            x += widths[c];
        }
        m_y += height;
        m_painter.setPen(QPen(Rule, mm(0.15)));
        m_painter.drawLine(QPointF(m_area.left(), m_y), QPointF(m_area.right(), m_y));
    };
    const double headHeight = rowHeight(header, headFont);
    const auto drawHeader = [&] { drawRow(header, headFont, headHeight, true); };
    // Each row laid out once to be measured; a row taller than a page is cut at its foot.
    QList<double> heights;
    heights.reserve(rows.size());
    // Capped so that the row and a repeated header together fill a fresh page exactly.
    for (const QStringList &row : rows)
        heights << std::min(rowHeight(row, bodyFont), m_area.height() - headHeight);

    // Keeps the header with its first row, so that a header does not end a page by itself.
    ensure(headHeight + (rows.isEmpty() ? 0 : heights.front()));
    drawHeader();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        const double height = heights[r];
        // Not left to ensure(), because the header has to be drawn again after a break.
        if (m_y + height > m_area.bottom()) {
            newPage();
            drawHeader();
        }
        drawRow(row, bodyFont, height, false);
    }
    m_y += mm(3);
}

void Document::block(double height, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    ensure(height);
    // The painter's state is not saved round the callback: a clip or transform it leaves behind
    // would apply to all that follows.
    draw(m_painter, QRectF(m_area.left(), m_y, m_area.width(), height));
    m_y += height;
}

} // namespace Pdf
