// What a screen reader is told of each screen of the test: the texts the respondent sees on it,
// in the order the eye takes them.

#include "mainwindow.h"

#include "memo.h"
#include "spokentext.h"
#include "ui_mainwindow.h"

QString TForm1::spokenScale() const
{
    QStringList captions;
    for (int i = 1; i <= 5; ++i)
        captions << AnswerCaptions(i)->text();
    return ::spokenScale(captions);
}

QString TForm1::spokenInstructionScreen() const
{
    // The item box is empty here but in a rater form, where its lines name the rated manager
    // (a name typed without a stop still ends its sentence).
    return spokenSentences({ui->gbInstr->title(), spokenText(ui->mInstruction->lines()),
                            ui->gbInstrAdd->title(), spokenText(ui->meInstrAdd->lines()),
                            spokenSentences(ui->mQuestion->lines()), spokenScale()});
}

QString TForm1::spokenItem(bool newInstruction, bool newScale) const
{
    QStringList sentences;
    const QString instruction = spokenText(ui->meInstrAdd->lines());
    if (newInstruction && !instruction.isEmpty())
        sentences << ui->gbInstrAdd->title() << instruction;
    sentences << spokenText(ui->mQuestion->lines());
    if (newScale)
        sentences << spokenScale();
    return spokenSentences(sentences);
}
