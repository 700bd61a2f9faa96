#include "accessibility.h"

#include "announcer.h"
#include "memo.h"
#include "panel.h"
#include "spokentext.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTextBlock>

#include <algorithm>

namespace {

class AnnouncerAccessible : public QAccessibleWidget
{
public:
    explicit AnnouncerAccessible(Announcer *announcer) : QAccessibleWidget(announcer, QAccessible::Notification) {}
};

// A covered panel reports itself invisible and without children.
class PanelAccessible : public QAccessibleWidget
{
public:
    explicit PanelAccessible(Panel *panel) : QAccessibleWidget(panel, QAccessible::Client) {}

    Panel *panel() const { return static_cast<Panel *>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (panel()->covered())
            state.invisible = true;
        return state;
    }
    int childCount() const override { return panel()->covered() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        return panel()->covered() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return panel()->covered() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return panel()->covered() ? nullptr : QAccessibleWidget::childAt(x, y);
    }
};

// The program's text boxes are read-only. A box nobody can select text in (a caption under an
// answer button) reads as a label, one piece of text where it stands. The others offer their
// text as it is read aloud: the lines a fixed-pitch box is broken into by hand joined into
// running text, a word split at a line's end whole again, and a "line" (what a screen reader
// reads at the caret and on Up and Down) a whole sentence. Every offset is kept inside that
// text (Qt's own interface read one character past the end for the end position, which screen
// readers ask for) and stands for its place in the box on screen.
class MemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit MemoAccessible(Memo *memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

    static bool isLabel(const Memo *memo) { return memo->textInteractionFlags() == Qt::NoTextInteraction; }

    Memo *memo() const { return static_cast<Memo *>(widget()); }

    // Asked each time: a box is made a caption after it exists.
    QAccessible::Role role() const override
    {
        return isLabel(memo()) ? QAccessible::StaticText : QAccessible::EditableText;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && !isLabel(memo()))
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return reading().text;
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = memo()->isReadOnly();
        state.editable = !memo()->isReadOnly();
        state.multiLine = true;
        state.selectableText = !isLabel(memo());
        return state;
    }

    // QAccessibleTextInterface. Words and sentences come from the interface's own boundaries
    // over text(), lines are sentences; the rest works on the box's document and cursor.
    int characterCount() const override { return int(reading().text.size()); }

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = reading().text;
        const int start = qBound(0, startOffset, int(all.size()));
        const int end = qBound(0, endOffset, int(all.size()));
        return end <= start ? QString() : all.mid(start, end - start);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return QAccessibleTextInterface::textBeforeOffset(offset, sentenceForLine(type), start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return QAccessibleTextInterface::textAtOffset(offset, sentenceForLine(type), start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return QAccessibleTextInterface::textAfterOffset(offset, sentenceForLine(type), start, end);
    }

    int cursorPosition() const override { return qBound(0, memo()->readingPosition(), characterCount()); }
    void setCursorPosition(int position) override { memo()->setReadingPosition(position); }

    int selectionCount() const override { return memo()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const QTextCursor cursor = memo()->textCursor();
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && cursor.hasSelection()) {
            const ReadingText all = reading();
            *startOffset = offsetOf(all, cursor.selectionStart());
            *endOffset = offsetOf(all, cursor.selectionEnd());
        }
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = memo()->textCursor();
        cursor.clearSelection();
        memo()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        const ReadingText all = reading();
        QTextCursor cursor = memo()->textCursor();
        cursor.setPosition(positionOf(all, startOffset));
        cursor.setPosition(positionOf(all, endOffset), QTextCursor::KeepAnchor);
        memo()->setTextCursor(cursor);
    }

    // The end position has the caret's place, one pixel wide.
    QRect characterRect(int offset) const override
    {
        const ReadingText all = reading();
        if (offset < 0 || offset > all.text.size())
            return QRect();
        QTextCursor cursor(memo()->document());
        cursor.setPosition(positionOf(all, offset));
        QRect rect = memo()->cursorRect(cursor);
        const QString character = all.text.mid(offset, 1);
        rect.setWidth(character.isEmpty() ? 1 : QFontMetrics(memo()->font()).horizontalAdvance(character));
        return QRect(memo()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = memo()->viewport()->mapFromGlobal(point);
        if (!memo()->viewport()->rect().contains(local))
            return -1;
        return offsetOf(reading(), memo()->cursorForPosition(local).position());
    }
    void scrollToSubstring(int, int) override {} // nothing moves on the respondent's screen
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
        if (offset >= 0 && offset <= characterCount()) {
            *startOffset = 0;
            *endOffset = characterCount();
        }
        return QString();
    }

private:
    ReadingText reading() const { return readingText(memo()->lines()); }

    static QAccessible::TextBoundaryType sentenceForLine(QAccessible::TextBoundaryType type)
    {
        return type == QAccessible::LineBoundary ? QAccessible::SentenceBoundary : type;
    }
    // The box's position of an offset into the text read, and the offset read at a position.
    static int positionOf(const ReadingText &all, int offset)
    {
        return all.positions.at(qBound(0, offset, int(all.text.size())));
    }
    static int offsetOf(const ReadingText &all, int position)
    {
        const auto at = std::lower_bound(all.positions.begin(), all.positions.end(), position);
        return qMin(int(at - all.positions.begin()), int(all.text.size()));
    }
};

QAccessibleInterface *programWidgets(const QString &className, QObject *object)
{
    if (className == QLatin1String("Announcer"))
        return new AnnouncerAccessible(static_cast<Announcer *>(object));
    if (className == QLatin1String("Memo"))
        return new MemoAccessible(static_cast<Memo *>(object));
    if (className == QLatin1String("Panel"))
        return new PanelAccessible(static_cast<Panel *>(object));
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(programWidgets);
        return true;
    }();
    Q_UNUSED(installed);
}
