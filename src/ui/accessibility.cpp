#include "accessibility.h"

#include "announcer.h"
#include "memo.h"
#include "panel.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTextBlock>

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
// answer button) reads as a label, one piece of text where it stands; the others offer their
// text. Qt's own interface for text edits reads one character past the end for the end
// position, which screen readers ask for (the extents at the caret at the end, of a range up to
// the end) and which makes QTextCursor warn "Position out of range"; this one keeps every
// position inside the text.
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
            return memo()->toPlainText();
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

    // QAccessibleTextInterface. Lines, words and sentences come from the interface's own
    // boundaries over text(); the rest works on the box's document and cursor.
    int characterCount() const override { return memo()->document()->characterCount() - 1; }

    QString text(int startOffset, int endOffset) const override
    {
        const int start = bound(startOffset);
        const int end = bound(endOffset);
        if (end <= start)
            return QString();
        return memo()->toPlainText().mid(start, end - start);
    }

    int cursorPosition() const override { return memo()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = memo()->textCursor();
        cursor.setPosition(bound(position));
        memo()->setTextCursor(cursor);
    }

    int selectionCount() const override { return memo()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const QTextCursor cursor = memo()->textCursor();
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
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
        QTextCursor cursor = memo()->textCursor();
        cursor.setPosition(bound(startOffset));
        cursor.setPosition(bound(endOffset), QTextCursor::KeepAnchor);
        memo()->setTextCursor(cursor);
    }

    // The end position has the caret's place, one pixel wide.
    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset > characterCount())
            return QRect();
        QTextCursor cursor(memo()->document());
        cursor.setPosition(offset);
        QRect rect = memo()->cursorRect(cursor);
        const QString character = text(offset, offset + 1);
        rect.setWidth(character.isEmpty() || character == QLatin1String("\n")
                          ? 1
                          : QFontMetrics(memo()->font()).horizontalAdvance(character));
        return QRect(memo()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = memo()->viewport()->mapFromGlobal(point);
        if (!memo()->viewport()->rect().contains(local))
            return -1;
        return memo()->cursorForPosition(local).position();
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
    int bound(int offset) const { return qBound(0, offset, characterCount()); }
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
