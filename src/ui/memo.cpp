/*
 * Keeps a text box's contents as a list of lines and lets a screen reader step through them by
 * sentence. The lines live in the QTextEdit document, while m_empty records the one state the
 * document cannot show: no lines at all, as against one empty line. Arrow keys are caught in
 * event(), which looks for a sentence boundary in the running text built from the lines, then maps
 * that offset back to the document to scroll it into view. Font changes pass through
 * changeEvent(), which evens out the character width of fixed-pitch fonts.
 */
#include "memo.h"

#include "spokentext.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

Memo::Memo(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WordWrap);
}

QString Memo::text() const
{
    return lines().join(QStringLiteral("\r\n"));
}

QStringList Memo::lines() const
{
    QStringList result;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        result << block.text();
    if (m_empty)
        result.clear(); // a document always has one block; an emptied box holds no lines
    return result;
}

void Memo::setText(const QString &text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(plain);
    m_empty = plain.isEmpty();
    m_readingPosition = 0;
    applyAlignment();
}

void Memo::clear()
{
    QTextEdit::clear();
    m_empty = true;
    m_readingPosition = 0;
    applyAlignment();
}

void Memo::addLine(const QString &line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // The first line fills the block that an empty document already has. After clear(), adding two
    // empty strings therefore gives two lines, not three.
    if (!m_empty)
        cursor.insertBlock();
    cursor.insertText(line);
    m_empty = false;
    applyAlignment();
}

void Memo::setCentred(bool on)
{
    m_centred = on;
    applyAlignment();
}

void Memo::applyAlignment()
{
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(m_centred ? Qt::AlignHCenter : Qt::AlignLeft);
    cursor.mergeBlockFormat(format);
}

bool Memo::keepsTab() const
{
    return m_wantTabs && !(isReadOnly() && QAccessible::isActive());
}

bool Memo::readsBySentence() const
{
    return isReadOnly() && textInteractionFlags() != Qt::NoTextInteraction && QAccessible::isActive();
}

void Memo::setReadingPosition(int position)
{
    placeReadingPosition(readingText(lines()), position);
}

void Memo::placeReadingPosition(const ReadingText &reading, int position)
{
    // The upper bound is the text's size itself, since positions has one more entry for the end;
    // an empty box gives 0.
    m_readingPosition = qBound(0, position, int(reading.text.size()));
    // The sentence read is the one in sight, for whoever looks over the reader's shoulder.
    QTextCursor cursor(document());
    cursor.setPosition(qMin(reading.positions.at(m_readingPosition), document()->characterCount() - 1));
    // The rectangle is in viewport coordinates, so its offset can be added to the scroll value: a
    // top of -20 with a margin of 4 scrolls back by 24.
    const QRect place = cursorRect(cursor);
    const int margin = int(document()->documentMargin());
    QScrollBar *bar = verticalScrollBar();
    if (place.top() < margin)
        bar->setValue(bar->value() + place.top() - margin);
    else if (place.bottom() > viewport()->height() - margin)
        bar->setValue(bar->value() + place.bottom() - viewport()->height() + margin);
}

// To the start of the next or the last sentence; nowhere where there is none.
void Memo::moveReadingPosition(bool forward)
{
    const ReadingText reading = readingText(lines());
    QTextBoundaryFinder sentences(QTextBoundaryFinder::Sentence, reading.text);
    sentences.setPosition(qBound(0, m_readingPosition, int(reading.text.size())));
    const qsizetype next = forward ? sentences.toNextBoundary() : sentences.toPreviousBoundary();
    // The finder returns -1 when it has no boundary. The end of the text is a boundary but starts
    // no sentence: in "One. Two." Down goes from 0 to 5, then stays there instead of going to 9.
    if (next < 0 || (forward && next >= reading.text.size()))
        return;
    placeReadingPosition(reading, int(next));
    // Sent after the position is stored; it carries an offset in the running text, not in the
    // document.
    QAccessibleTextCursorEvent moved(this, m_readingPosition);
    QAccessible::updateAccessibility(&moved);
}

bool Memo::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress && readsBySentence()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            moveReadingPosition(key == Qt::Key_Down);
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && keepsTab()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            if (!isReadOnly())
                return QTextEdit::event(event);
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

bool Memo::focusNextPrevChild(bool next)
{
    // False tells QWidget that the focus did not move, so in an editable box Tab goes on to the
    // key handler.
    if (keepsTab())
        return false;
    return QTextEdit::focusNextPrevChild(next);
}

void Memo::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        snapCellWidth();
    QTextEdit::changeEvent(event);
}

// Texts for the fixed-pitch boxes are broken into lines by hand for a font whose characters are
// a whole number of pixels wide. A scalable face is a fraction wider (Liberation Mono at 19 px:
// 11.39), which would push the longest lines past the box's edge and wrap them in mid-text.
void Memo::snapCellWidth()
{
    QFont font = this->font();
    if (!QFontInfo(font).fixedPitch())
        return;
    QFont plain = font;
    // Measured without spacing, so that an earlier correction does not count: an advance of 11.39
    // rounds to 11 and gives -0.39.
    plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const qreal advance = QFontMetricsF(plain).horizontalAdvance(QLatin1Char('x'));
    const qreal spacing = qRound(advance) - advance;
    // setFont() below raises another FontChange, which leads back here; this check ends that loop.
    // Adding 1 is needed because qFuzzyCompare is unreliable near zero.
    if (qFuzzyCompare(1 + font.letterSpacing(), 1 + spacing))
        return;
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    setFont(font);
}
