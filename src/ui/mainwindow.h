#pragma once
// The main window: the entry panel and the test panel, and the test controller that runs one
// respondent's test on them. The controller's state lives here, one window per run.

#include "firstframe.h"
#include "forms.h"
#include "resource.h"
#include "results.h"
#include "testrecorder.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TForm1;
}
namespace Platform {
class Workstation;
}
class QButtonGroup;
class QToolButton;
class Announcer;
class LayoutScale;
class Memo;
class Panel;
class TAboutBox;

class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // Phases of a test, held in gbAnswer's "Tag".
    enum Phase { PhaseStart = 0, PhaseSubjectEntry = 1, PhaseTesting = 2, PhaseFinished = 4 };

    explicit TForm1(Platform::Workstation &workstation, QWidget *parent = nullptr);
    ~TForm1() override;

    // The layout's controls. The window's first frame shows none of them, and building them
    // (their faces and sizes above all) would hold that frame back: they are built once it is
    // out, or at their first use before that, whichever comes first.
    class Controls
    {
    public:
        explicit Controls(TForm1 *form);
        ~Controls();
        Ui::TForm1 *operator->() const { return get(); }
        Ui::TForm1 &operator*() const { return *get(); }
        bool built() const { return m_ui != nullptr; }

    private:
        friend class TForm1;
        Ui::TForm1 *get() const;
        TForm1 *m_form;
        mutable std::unique_ptr<Ui::TForm1> m_ui;
    };
    const Controls ui{this};

    // The About box that command 1025 of the window menu shows: given, or made by build the first
    // time the command comes.
    void setAboutBox(TAboutBox *box) { m_aboutBox = box; }
    void setAboutBoxBuilder(std::function<TAboutBox *()> build) { m_buildAboutBox = std::move(build); }

    // The form of the test, before the window is shown; the self form by default.
    void setForm(Resource::Form form);

    // Who keeps the record of the tests; none by default, and then nothing leaves the window.
    void setRecorder(TestRecorder *recorder) { m_recorder = recorder; }
    // How the operator is asked whether to continue an unfinished test (true: continue); a
    // message box whose default answer, taken by Enter, continues, unless given.
    void setResumeQuestion(std::function<bool(const UnfinishedTest &)> ask) { m_askResume = std::move(ask); }

    int TestPhase() const;
    void setTestPhase(int phase);

    bool SubjectMode = false;
    int CurrentItem = 0; // 0 instruction screen, 1..87 the item on screen, 88 finished
    ClockTime TestStartTime = 0;
    ClockTime ItemShownTime = 0;
    ResultTable TestResults;
    QuadrantScoreSet QuadrantScores{};

    // The answer scale built at the test start; point i is 1..5, nullptr before the start.
    QToolButton *AnswerButtons(int point) const { return m_answerButtons.at(point - 1); }
    Memo *AnswerCaptions(int point) const { return m_answerCaptions.at(point - 1); }

    void FormCreate();
    void FormShow() {}
    void FormClose();
    void FormKeyDown(quint16 key);
    void BtnEnterClick();
    void BtnExitClick();
    void bbContinueClick();
    void sbAnswerSelectClick();
    void CalcQuadrantScores();
    void MoveMouseTo(quint16 x, quint16 y);

    // A command chosen from the window menu, before it takes its usual effect.
    void WMSysCommand(quint32 command);

    QString statusText() const;
    void setStatusText(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void applyFormTexts();
    void placePanels();
    void bringToFront(Panel *panel);
    void buildAnswerScale();
    void releaseScale();
    void setCaptions(const Resource::CaptionSet &captions);
    void showItem(int item);
    void finish();
    bool resumeInstead(); // true if the test under way is one continued
    bool askResume(const UnfinishedTest &test);
    void resumeTest(const UnfinishedTest &test);
    void showPartOf(int item);

    // What a screen reader is told of the screen (screenreading.cpp).
    QString spokenScale() const;
    QString spokenInstructionScreen() const;
    QString spokenItem(bool newInstruction, bool newScale) const;

    Platform::Workstation &m_workstation;
    Resource::Form m_form = Resource::Form::Self;
    const Resource::FormTexts *m_texts = &Resource::textsOf(Resource::Form::Self);
    TAboutBox *m_aboutBox = nullptr;
    std::function<TAboutBox *()> m_buildAboutBox;
    TestRecorder *m_recorder = nullptr;
    std::function<bool(const UnfinishedTest &)> m_askResume;
    bool m_resumeScreen = false; // the instruction screen of a test continued after a break
    QButtonGroup *m_answerGroup = nullptr;
    std::array<QToolButton *, 5> m_answerButtons{};
    std::array<Memo *, 5> m_answerCaptions{};
    Announcer *m_announcer = nullptr;
    bool m_keyPreviewInstalled = false;
    bool m_taskbarShownWhileMinimised = false;
    std::unique_ptr<LayoutScale> m_layoutScale;
    Platform::FirstFrame m_firstFrame;
};

// The one main window of the run.
extern TForm1 *Form1;
