#pragma once
// A multi-line text box whose text is a list of lines joined by CR LF, as the program's texts
// are stored.

#include <QTextEdit>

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

    // An editable box that wants Tab keeps the key instead of passing the focus on. A read-only
    // box passes it on all the same: a box that kept it would hold the focus for good, and a
    // screen reader user could never leave it.
    bool wantTabs() const { return !tabChangesFocus(); }
    void setWantTabs(bool on) { setTabChangesFocus(!on); }

    bool centred() const { return m_centred; }
    void setCentred(bool on);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyAlignment();
    void snapCellWidth();

    bool m_centred = false;
    bool m_empty = true;
};
