#include "memo.h"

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

bool Memo::event(QEvent *event)
{
    if (m_wantTabs && event->type() == QEvent::KeyPress) {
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
    if (m_wantTabs)
        return false;
    return QTextEdit::focusNextPrevChild(next);
}
