#pragma once
// A multi-line text box whose text is a list of lines joined by CR LF, as the program's texts
// are stored.

#include <QTextEdit>

struct ReadingText;

class Memo : public QTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool wantTabs READ wantTabs WRITE setWantTabs)
    Q_PROPERTY(bool centred READ centred WRITE setCentred)

public:
    explicit Memo(QWidget *parent = nullptr);

    // Lines joined by CR LF (a lone LF is taken as a line break too).
    QString text() const;
    void setText(const QString &text);
    QStringList lines() const;
    void clear();
    void addLine(const QString &line);

    // A box that wants Tab keeps the key (and, read-only, ignores it) instead of passing the
    // focus on; a read-only one passes it on while a screen reader listens, since to someone
    // who cannot see the window it would hold the focus for good.
    bool wantTabs() const { return m_wantTabs; }
    void setWantTabs(bool on) { m_wantTabs = on; }

    bool centred() const { return m_centred; }
    void setCentred(bool on);

    // Where a screen reader reads a read-only box: an offset into spokenText(lines()), moved a
    // sentence at a time by Up and Down while a screen reader listens. The text on screen is
    // broken into lines by hand, which read aloud would cut words and sentences apart.
    int readingPosition() const { return m_readingPosition; }
    void setReadingPosition(int position);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void applyAlignment();
    void snapCellWidth();
    bool keepsTab() const;
    bool readsBySentence() const;
    void moveReadingPosition(bool forward);
    void placeReadingPosition(const ReadingText &reading, int position);

    bool m_wantTabs = false;
    bool m_centred = false;
    bool m_empty = true;
    int m_readingPosition = 0;
};
