/*
 * Gives each unwritten record a last chance to reach a disk, by asking the operator in a chain of
 * modal boxes. For every record a warning box leads either to giving it up or to a file dialog,
 * and the file chosen there is written at once. A cancelled dialog or a failed write leads back to
 * the warning, so a record is finished with only when it is saved or expressly declined. Records
 * are handled one after another and share nothing but the outcome being filled.
 */
#include "recordrescue.h"

#include "operatortext.h"
#include "outputfile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString Title = QStringLiteral("QIRN-WOSK");

// Where the file dialog opens: the results folder if its path leads to a folder now (one made
// again after the first was lost), the home folder otherwise.
QString suggestedPath(const JournalRecorder::Unsaved &record, const QString &resultsFolder)
{
    const QString folder = QFileInfo(resultsFolder).isDir() ? resultsFolder : QDir::homePath();
    // Only the file name survives from the record's own path: on Windows, D:\res\a.jsonl with that
    // folder gone is suggested as a.jsonl in the home folder.
    return QDir(folder).filePath(QFileInfo(QDir::fromNativeSeparators(record.path)).fileName());
}

// The file chosen, empty if the operator cancelled. Qt's own dialog speaks the operator's
// language through these labels (a system's own dialog speaks it anyway), and asks about a
// file that is there already in words of ours.
QString chooseFile(const QString &suggested)
{
    // Each round builds a new dialog from the suggested path, so after "Choose another" the
    // operator starts there again, not at the file just turned down.
    for (;;) {
        QFileDialog dialog(nullptr, operatorText("Save the record of the test", "Сохранить запись теста"),
                           QFileInfo(suggested).path(), operatorText("Journals (*.jsonl)", "Журналы (*.jsonl)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Without this option the dialog would put its own overwrite question before the one
        // below.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.selectFile(QFileInfo(suggested).fileName());
        dialog.setLabelText(QFileDialog::LookIn, operatorText("Folder:", "Папка:"));
        dialog.setLabelText(QFileDialog::FileName, operatorText("File name:", "Имя файла:"));
        dialog.setLabelText(QFileDialog::FileType, operatorText("Type:", "Тип:"));
        dialog.setLabelText(QFileDialog::Accept, operatorText("Save", "Сохранить"));
        dialog.setLabelText(QFileDialog::Reject, operatorText("Cancel", "Отмена"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        const QString chosen = dialog.selectedFiles().first();
        if (!QFileInfo::exists(chosen))
            return chosen;
        QMessageBox ask(QMessageBox::Question, Title,
                        operatorText("The file %1 is there already. Replace it with the record of the test?",
                                     "Файл %1 уже есть. Заменить его записью теста?")
                            .arg(QDir::toNativeSeparators(chosen)));
        QPushButton *replace = ask.addButton(operatorText("Replace", "Заменить"), QMessageBox::AcceptRole);
        // Esc or closing the box counts as this button, so neither of them replaces the file.
        ask.setEscapeButton(ask.addButton(operatorText("Choose another", "Выбрать другой"), QMessageBox::RejectRole));
        ask.exec();
        if (ask.clickedButton() == replace)
            return chosen;
    }
}

// True once saved (path set), false if the operator chose to leave it.
bool rescue(const JournalRecorder::Unsaved &record, const QString &resultsFolder, QString *path)
{
    // Carries the reason of the last failed write into the next round's warning; empty on the
    // first round.
    QString problem;
    for (;;) {
        // Both values go in with one arg call, so a %2 inside the path stays text; the problem is
        // appended afterwards for the same reason.
        QMessageBox box(QMessageBox::Warning, Title,
                        operatorText("The record of the test could not be written:\n%1\n(%2)\n\n"
                                     "It is held in memory only and is lost when the program ends. "
                                     "Save it in another folder?",
                                     "Запись теста не удалось сохранить:\n%1\n(%2)\n\n"
                                     "Она есть только в памяти и пропадёт, когда программа закроется. "
                                     "Сохранить её в другой папке?")
                                .arg(record.path, record.reason)
                            + (problem.isEmpty() ? QString() : QStringLiteral("\n\n") + problem));
        QPushButton *save = box.addButton(operatorText("Save…", "Сохранить…"), QMessageBox::AcceptRole);
        QPushButton *leave = box.addButton(operatorText("Do not save", "Не сохранять"), QMessageBox::DestructiveRole);
        box.setDefaultButton(save);
        box.setEscapeButton(save); // a stray Esc loses nothing
        box.exec();
        if (box.clickedButton() == leave)
            return false;
        const QString chosen = chooseFile(suggestedPath(record, resultsFolder));
        if (chosen.isEmpty()) {
            // Cancelling is no failure, so the next warning must not repeat an older one.
            problem.clear();
            continue;
        }
        const QFileInfo target(chosen);
        QString error;
        // The path is set only after a successful write; on failure the loop goes on with the
        // record still in memory.
        if (writeOutputFile(target.absolutePath(), target.fileName(), record.journal, &error)) {
            *path = QDir::toNativeSeparators(target.absoluteFilePath());
            return true;
        }
        problem = operatorText("It could not be saved as %1 either (%2).", "Сохранить её как %1 тоже не удалось (%2).")
                      .arg(QDir::toNativeSeparators(target.absoluteFilePath()), error);
    }
}

} // namespace

// Needs a live QApplication, but not its running event loop: main calls this after exec() has
// returned, and each box runs a loop of its own. Saved paths and left add up to the number of
// records: three records with one declined give two paths and left = 1, which main turns into
// ExitRecordLost.
RescueOutcome offerToSaveRecords(const QList<JournalRecorder::Unsaved> &records, const QString &resultsFolder)
{
    RescueOutcome outcome;
    for (const JournalRecorder::Unsaved &record : records) {
        QString path;
        if (rescue(record, resultsFolder, &path))
            outcome.saved << path;
        else
            ++outcome.left;
    }
    return outcome;
}
