#include "memo.h"

#include <QAccessible>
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
    applyAlignment();
}

void Memo::clear()
{
    QTextEdit::clear();
    m_empty = true;
    applyAlignment();
}

void Memo::addLine(const QString &line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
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

bool Memo::event(QEvent *event)
{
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
    plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const qreal advance = QFontMetricsF(plain).horizontalAdvance(QLatin1Char('x'));
    const qreal spacing = qRound(advance) - advance;
    if (qFuzzyCompare(1 + font.letterSpacing(), 1 + spacing))
        return;
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    setFont(font);
}
