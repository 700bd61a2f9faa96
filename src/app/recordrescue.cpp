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
    return QDir(folder).filePath(QFileInfo(QDir::fromNativeSeparators(record.path)).fileName());
}

// True once saved (path set), false if the operator chose to leave it.
bool rescue(const JournalRecorder::Unsaved &record, const QString &resultsFolder, QString *path)
{
    QString problem;
    for (;;) {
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
        const QString chosen = QFileDialog::getSaveFileName(nullptr, operatorText("Save the record of the test",
                                                                                  "Сохранить запись теста"),
                                                            suggestedPath(record, resultsFolder),
                                                            operatorText("Journals (*.jsonl)", "Журналы (*.jsonl)"));
        if (chosen.isEmpty()) {
            problem.clear();
            continue;
        }
        const QFileInfo target(chosen);
        QString error;
        if (writeOutputFile(target.absolutePath(), target.fileName(), record.journal, &error)) {
            *path = QDir::toNativeSeparators(target.absoluteFilePath());
            return true;
        }
        problem = operatorText("It could not be saved as %1 either (%2).", "Сохранить её как %1 тоже не удалось (%2).")
                      .arg(QDir::toNativeSeparators(target.absoluteFilePath()), error);
    }
}

} // namespace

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
