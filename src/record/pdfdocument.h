#pragma once
// A printed report of several A4 pages, laid out top to bottom: headings, paragraphs and tables
// flow onto the next page when they do not fit, each page with the same header and footer.
// Everything is drawn in black and greys, so that the pages print the same on any printer.

#include "record.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;

namespace Pdf {

inline constexpr int Dpi = 300;
inline double mm(double length) { return length * Dpi / 25.4; }

extern const QColor Ink;
extern const QColor Muted;
extern const QColor Rule;
extern const QColor Shade;

QFont sans(double points, bool bold = false);

// A text from a journal as it can stand on one line: line breaks and tabs as spaces, other
// control characters visible, no direction marks, and only its beginning if it is very long.
QString shownText(const QString &text);
// One line in its box, cut with an ellipsis where it is too long.
void drawLine(QPainter &painter, const QRectF &box, const QString &text, Qt::Alignment align = Qt::AlignLeft);

// Numbers as a Russian reader writes them; a dash for a number that is not there.
QString dash();
QString number(double value, int decimals);
QString dateText(const QDateTime &time);
QString durationText(const Record &record);
QString timeText(const Record &record);

// The text of a scale caption on one line.
QString captionText(const QString &caption);

struct Column
{
    double width; // mm; the widest column takes what is left when 0
    Qt::Alignment align = Qt::AlignLeft;
};

class Document
{
public:
    // subject names the report in the header of every page and in the file's title.
    Document(QIODevice *device, const QString &title, const QString &subject);
    ~Document();

    bool begin(QString *error);
    bool finish(QString *error);

    void advance(double height) { m_y += height; }
    // Starts a new page unless height still fits below the cursor.
    void ensure(double height);
    void newPage();

    void title(const QString &text, const QString &subtitle = {});
    // keepWith: the height of what follows that must stand on the same page as the heading.
    void heading(const QString &text, double keepWith = mm(24));
    void paragraph(const QString &text, double points = 10, const QColor &colour = Ink, bool bold = false,
                   double indent = 0);
    // Rows of cells under a header row that is repeated on every page the table runs onto; the
    // text of a cell wraps within its column.
    void table(const QList<Column> &columns, const QStringList &header, const QList<QStringList> &rows,
               double points = 9);
    // A block drawn by the caller into a box of the given height, kept whole on one page.
    void block(double height, const std::function<void(QPainter &, const QRectF &)> &draw);

    double textHeight(const QString &text, const QFont &font, double width);

private:
    void drawFrame();

    QIODevice *m_device;
    QString m_title;
    QString m_subject;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    QRectF m_page;
    QRectF m_area;
    double m_y = 0;
    int m_pageNumber = 0;
};

} // namespace Pdf
