// The journal that tells the guardian what to give back must come through the socket intact,
// and a damaged one must be refused rather than half applied.

#include "x11/restorejournal.h"

#include <QTest>

#include <limits>

using namespace Platform;

namespace {

// A compiled keymap is binary: every byte, separators and NUL among them.
std::string allBytes()
{
    // The string grows by appending, so the NUL at i = 0 counts as a byte like the rest. Built
    // from a literal it would end at that first NUL.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes;
}

// Both data functions start from this journal and drop or swap parts of it, so a value added here
// reaches the round trip and the cut texts alike.
RestoreJournal fullJournal()
{
    RestoreJournal journal;
    journal.display = ":17";
    SavedDock panel;
    panel.window = 0x600003;
    panel.x = 0;
    panel.y = 738;
    panel.state = std::vector<unsigned long>{312, 313, 318};
    // 0xFFFFFFFF is 4294967295, more than a 32-bit int can hold, so the number has to be read back
    // as an unsigned long.
    panel.desktop = 0xFFFFFFFFul;
    panel.identity = SavedDock::Identity{"tint2", "Tint2", 4242};
    SavedDock bare; // a dock without flags, desktop or identity, placed off screen
    bare.window = 0x800001;
    bare.x = -4;
    bare.y = -30;
    SavedDock emptyState;
    emptyState.window = 0x900001;
    // Set to an empty list, where bare leaves the state unset.
    emptyState.state = std::vector<unsigned long>{};
    emptyState.identity = SavedDock::Identity{}; // kept, but it had no WM_CLASS and no pid
    SavedDock oddClass; // texts that look like the markers or separators
    oddClass.window = 0xA00001;
    oddClass.identity = SavedDock::Identity{"-", "=a\tb\n", std::nullopt};
    SavedDock emptyClass;
    emptyClass.window = 0xB00001;
    // A pid of 0 is a value here, unlike the std::nullopt of oddClass, and the two texts are
    // present though empty.
    emptyClass.identity = SavedDock::Identity{"", "", 0};
    SavedDock extremes; // whatever a long holds must come back, not be refused
    extremes.window = std::numeric_limits<unsigned long>::max();
    extremes.x = std::numeric_limits<int>::min();
    extremes.y = std::numeric_limits<int>::max();
    extremes.desktop = std::numeric_limits<unsigned long>::max();
    journal.docks = {panel, bare, emptyState, oddClass, emptyClass, extremes};
    // The comma after nodeadkeys belongs to "de,fr": the first layout has a variant, the second an
    // empty one.
    journal.keyboard = SavedKeyboard{"evdev", "pc105", "de,fr", "nodeadkeys,",
                                     "grp:alt_shift_toggle,compose:ralt", 1, allBytes()};
    return journal;
}

} // namespace

// QTest keeps column values as meta types, so addColumn and QFETCH need this. It has to stand at
// global scope, before its first use.
Q_DECLARE_METATYPE(RestoreJournal)

class TestRestoreJournal : public QObject
{
    Q_OBJECT

private slots:
    void journal_survivesEncoding_data()
    {
        QTest::addColumn<RestoreJournal>("journal");
        QTest::newRow("docks and keyboard") << fullJournal();
        RestoreJournal docksOnly = fullJournal();
        docksOnly.keyboard.reset();
        QTest::newRow("docks only") << docksOnly;
        RestoreJournal keyboardOnly = fullJournal();
        keyboardOnly.docks.clear();
        QTest::newRow("keyboard only") << keyboardOnly;
        RestoreJournal oddNames = keyboardOnly;
        oddNames.display = "host:0.0";
        // Space, tab, newline and backslash each sit in another field, so a field whose escaping
        // is forgotten shows up in the comparison.
        oddNames.keyboard = SavedKeyboard{"/opt/xkb/rules/my rules", "", "a\tb", "c\nd",
                                          "back\\slash", 0, ""};
        QTest::newRow("names with separators in them, no keymap") << oddNames;
        // Base64 in groups of three bytes: the keymap of fullJournal() leaves one over.
        RestoreJournal twoOver = keyboardOnly;
        twoOver.keyboard->keymap = "\xff\0";
        QTest::newRow("keymap with two bytes over") << twoOver;
    }
    void journal_survivesEncoding()
    {
        QFETCH(RestoreJournal, journal);
        const std::string text = encodeJournal(journal);
        QVERIFY(text.find('\0') == std::string::npos); // the socket's message separator
        const auto decoded = decodeJournal(text);
        // QVERIFY returns from the test on failure, so the next line does not dereference an empty
        // result.
        QVERIFY(decoded);
        QVERIFY(*decoded == journal);
    }

    void nothingChanged_hasNothingToRestore()
    {
        RestoreJournal journal;
        journal.display = ":0";
        // A display name alone does not count as something to restore.
        QVERIFY(journal.nothingToRestore());
        const auto decoded = decodeJournal(encodeJournal(journal));
        QVERIFY(decoded && decoded->nothingToRestore());
        QVERIFY(!fullJournal().nothingToRestore());
    }

    void damagedJournal_isRefused_data()
    {
        QTest::addColumn<QString>("text");
        const QString good = QString::fromStdString(encodeJournal(fullJournal()));
        QTest::newRow("empty") << "";
        QTest::newRow("no display") << "dock\t1\t0\t0\t-\t-\n";
        // This keeps "dock" and eight characters more. Even the shortest whole record, "dock",
        // five tabs and five one-character fields, takes 14, so the cut falls inside the record.
        QTest::newRow("cut in a dock record") << good.left(good.indexOf("dock") + 12);
        QTest::newRow("cut in the keyboard record") << good.left(good.indexOf("keyboard") + 20);
        QTest::newRow("unknown record") << "display\t:0\nwindow\t1\n";
        QTest::newRow("window not a number") << "display\t:0\ndock\tx1\t0\t0\t-\t-\n";
        QTest::newRow("atom not a number") << "display\t:0\ndock\t1\t0\t0\t3,a\t-\n";
        QTest::newRow("group not a number") << "display\t:0\nkeyboard\tevdev\t\tde\t\t\tone\t\n";
        QTest::newRow("keymap not base64") << "display\t:0\nkeyboard\tevdev\t\tde\t\t\t0\tAB*=\n";
        // QUJDQQ has six characters: QUJD is a whole group, QQ lacks its padding.
        QTest::newRow("keymap cut") << "display\t:0\nkeyboard\tevdev\t\tde\t\t\t0\tQUJDQQ\n";
        // Eight characters, a whole number of groups, so a check of the length alone would let it
        // pass. The padding ends the first group instead of the last.
        QTest::newRow("keymap padded inside") << "display\t:0\nkeyboard\tevdev\t\tde\t\t\t0\tQQ==QUJD\n";
        // 7x begins with a digit, so a parser that stops at the first bad character would read 7.
        QTest::newRow("pid not a number") << "display\t:0\ndock\t1\t0\t0\t-\t-\t=a\t=b\t7x\n";
        QTest::newRow("class without its mark") << "display\t:0\ndock\t1\t0\t0\t-\t-\ta\t=b\t7\n";
        QTest::newRow("identity cut") << "display\t:0\ndock\t1\t0\t0\t-\t-\t=a\t=b\n";
        QTest::newRow("negative window") << "display\t:0\ndock\t-1\t0\t0\t-\t-\n";
        // 2147483648 is 2^31, one more than the largest 32-bit int.
        QTest::newRow("place beyond an int") << "display\t:0\ndock\t1\t2147483648\t0\t-\t-\n";
        QTest::newRow("bad escape") << "display\t:0\\x\n";
        // Either keyboard record would pass alone; the repetition is what must be refused.
        QTest::newRow("two keyboards")
            << "display\t:0\nkeyboard\tevdev\t\tde\t\t\t0\t\nkeyboard\tevdev\t\tus\t\t\t0\t\n";
    }
    void damagedJournal_isRefused()
    {
        QFETCH(QString, text);
        QVERIFY(!decodeJournal(text.toStdString()));
    }
};

QTEST_GUILESS_MAIN(TestRestoreJournal)
#include "tst_restorejournal.moc"
