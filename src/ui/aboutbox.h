#pragma once
// The About box: the program's name, version and contact lines. It is created hidden at start,
// shown modeless from the main window's window menu, and lives until the program ends; its OK
// reveals the main window's entry screen.

#include <QDialog>

#include <memory>

namespace Ui {
class TAboutBox;
}
class TForm1;

class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(TForm1 *form, QWidget *parent = nullptr);
    ~TAboutBox() override;

    const std::unique_ptr<Ui::TAboutBox> ui;

    void OKButtonClick();

    // What the operator is told of the record under the box's panel: where the answers go and
    // whether they are sealed. Empty (no record): the box is as its layout makes it.
    void setRecordNote(const QString &note);

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void centreOnScreen();

    TForm1 *m_form;
    bool m_placed = false;
};
