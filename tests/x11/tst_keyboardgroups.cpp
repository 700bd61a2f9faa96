// The keyboard-layout choices that need no X server: which XKB layout a Windows identifier
// means, and how the operator's group list is edited to make that layout active.

#include "x11/keyboardgroups.h"

#include <QTest>

using Platform::KeyboardGroups;

// Qt Test runs each _data function before the test of the same name and then calls that test once
// per row, so the column names and types must match the QFETCH lines.
class TestKeyboardGroups : public QObject
{
    Q_OBJECT

private slots:
    void windowsIdentifier_mapsToXkbLayout_data()
    {
        QTest::addColumn<QString>("layoutId");
        QTest::addColumn<QString>("xkbLayout");
        QTest::newRow("US English") << "00000409" << "us";
        QTest::newRow("Russian") << "00000419" << "ru";
        // A well-formed identifier without a mapping gives an empty name, not a fallback layout.
        QTest::newRow("unknown identifier") << "00000407" << "";
        QTest::newRow("empty") << "" << "";
        // The identifier is matched as text with all its eight digits, so 409 is not taken for
        // 00000409.
        QTest::newRow("not padded") << "409" << "";
    }
    void windowsIdentifier_mapsToXkbLayout()
    {
        QFETCH(QString, layoutId);
        QFETCH(QString, xkbLayout);
        QCOMPARE(QString::fromStdString(Platform::xkbLayoutForWindowsId(layoutId.toStdString())),
                 xkbLayout);
    }

    // The layouts must come back as they went in, but the variants may be written differently,
    // hence the extra column. The groups column is the expected length of both parsed lists.
    void groupLists_roundTripAsXkbWritesThem_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<QString>("variants");
        QTest::addColumn<int>("groups");
        QTest::addColumn<QString>("variantsWritten");
        QTest::newRow("one group") << "de" << "" << 1 << "";
        QTest::newRow("variants with an empty one") << "de,us" << "nodeadkeys," << 2
                                                    << "nodeadkeys,";
        // One variant for three layouts is filled up with empty ones, so the list comes back with
        // two commas.
        QTest::newRow("variant list shorter") << "de,fr,us" << "nodeadkeys" << 3
                                              << "nodeadkeys,,";
        // When every variant is empty the list is written as an empty string, not as a row of
        // commas.
        QTest::newRow("only empty variants") << "de,fr" << "," << 2 << "";
        // An empty string means no groups, not one group with an empty name.
        QTest::newRow("no layouts at all") << "" << "" << 0 << "";
    }
    void groupLists_roundTripAsXkbWritesThem()
    {
        QFETCH(QString, layouts);
        QFETCH(QString, variants);
        QFETCH(int, groups);
        QFETCH(QString, variantsWritten);
        const auto parsed = KeyboardGroups::fromLists(layouts.toStdString(), variants.toStdString());
        QCOMPARE(int(parsed.layouts.size()), groups);
        // Layouts and variants are paired by index, so both lists must have the same length even
        // when the input did not.
        QCOMPARE(int(parsed.variants.size()), groups);
        QCOMPARE(QString::fromStdString(parsed.layoutList()), layouts);
        QCOMPARE(QString::fromStdString(parsed.variantList()), variantsWritten);
    }

    // The group column is the index, counted from 0, at which the wanted layout ends up; changed
    // says whether the list had to be edited for it.
    void chooseGroup_editsTheListOnlyWhenNeeded_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<QString>("variants");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("layoutsAfter");
        QTest::addColumn<QString>("variantsAfter");
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("changed");
        QTest::newRow("already the only group") << "us" << "" << "us" << "us" << "" << 0 << false;
        QTest::newRow("already a later group") << "de,us,fr" << "nodeadkeys,," << "us"
                                               << "de,us,fr" << "nodeadkeys,," << 1 << false;
        QTest::newRow("appended to one") << "de" << "" << "us" << "de,us" << "" << 1 << true;
        // The new layout takes index 2 and brings an empty variant, so "nodeadkeys," grows to
        // "nodeadkeys,,".
        QTest::newRow("appended, variants kept aligned")
            << "de,fr" << "nodeadkeys," << "ru" << "de,fr,ru" << "nodeadkeys,," << 2 << true;
        // The wanted layout is the plain one. The dvorak entry at index 0 does not match it, so a
        // second us is added at index 1.
        QTest::newRow("same layout with a variant is another layout")
            << "us" << "dvorak" << "us" << "us,us" << "dvorak," << 1 << true;
        // The list is full, so us takes index 3 from es. The variant of es goes with it, which
        // leaves only empty variants and so an empty list.
        QTest::newRow("four groups: the last is replaced")
            << "de,fr,it,es" << ",,,nodeadkeys" << "us" << "de,fr,it,us" << "" << 3 << true;
        // Only index 3 gives way; the variant at index 0 stays.
        QTest::newRow("four groups: the last replaced again")
            << "de,fr,it,us" << "nodeadkeys,,," << "ru" << "de,fr,it,ru" << "nodeadkeys,,,"
            << 3 << true;
        // A full list is left alone when the layout is already in it, here at index 1.
        QTest::newRow("four groups, wanted among them") << "de,ru,it,es" << "" << "ru"
                                                        << "de,ru,it,es" << "" << 1 << false;
        QTest::newRow("no groups configured") << "" << "" << "us" << "us" << "" << 0 << true;
    }
    void chooseGroup_editsTheListOnlyWhenNeeded()
    {
        QFETCH(QString, layouts);
        QFETCH(QString, variants);
        QFETCH(QString, wanted);
        QFETCH(QString, layoutsAfter);
        QFETCH(QString, variantsAfter);
        QFETCH(int, group);
        QFETCH(bool, changed);
        const auto current = KeyboardGroups::fromLists(layouts.toStdString(), variants.toStdString());
        const Platform::GroupChoice choice = Platform::chooseGroupFor(current, wanted.toStdString());
        QCOMPARE(QString::fromStdString(choice.groups.layoutList()), layoutsAfter);
        QCOMPARE(QString::fromStdString(choice.groups.variantList()), variantsAfter);
        QCOMPARE(choice.group, group);
        QCOMPARE(choice.changed, changed);
        // Holds for every row, whatever lists it expects.
        QVERIFY(choice.groups.layouts.size() <= std::size_t(Platform::MaxKeyboardGroups));
    }

    // A layout added brings the program's other layouts with it, while there is room.
    void chooseGroups_addsTheOthersWhileThereIsRoom_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("layoutsAfter");
        QTest::addColumn<int>("group");
        // The wanted layout goes in first and the other after it: de becomes de,us and then
        // de,us,ru, so the group stays 1.
        QTest::newRow("one group") << "de" << "us" << "de,us,ru" << 1;
        QTest::newRow("the other there already") << "de,ru" << "us" << "de,ru,us" << 2;
        // The wanted layout takes the fourth and last place, so ru is left out.
        QTest::newRow("room for one") << "de,fr,it" << "us" << "de,fr,it,us" << 3;
        // With us already present nothing is added, and ru does not come in on its own.
        QTest::newRow("nothing added") << "us,de" << "us" << "us,de" << 0;
        QTest::newRow("the second of them wanted") << "de" << "ru" << "de,ru,us" << 1;
    }
    void chooseGroups_addsTheOthersWhileThereIsRoom()
    {
        QFETCH(QString, layouts);
        QFETCH(QString, wanted);
        QFETCH(QString, layoutsAfter);
        QFETCH(int, group);
        const auto current = KeyboardGroups::fromLists(layouts.toStdString(), std::string());
        // This is chooseGroupsFor; the tests above call chooseGroupFor, which adds the wanted
        // layout alone.
        const Platform::GroupChoice choice = Platform::chooseGroupsFor(current, wanted.toStdString());
        QCOMPARE(QString::fromStdString(choice.groups.layoutList()), layoutsAfter);
        QCOMPARE(choice.group, group);
    }

    // Where the desktop keeps the locked group, the layout is brought to that group.
    void chooseLayoutAtGroup_bringsTheLayoutToTheHeldGroup_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<QString>("variants");
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("layoutsAfter");
        QTest::addColumn<QString>("variantsAfter");
        QTest::addColumn<bool>("changed");
        QTest::newRow("there already") << "us,ru" << "" << 1 << "ru" << "us,ru" << "" << false;
        QTest::newRow("moved to group 0") << "de,us" << "" << 0 << "us" << "us,de" << "" << true;
        // Taking us out of index 0 moves ru down to 0, and us then goes in at 1.
        QTest::newRow("moved to group 1") << "us,ru" << "" << 1 << "us" << "ru,us" << "" << true;
        // The layout is inserted, not swapped in: us and de both move up by one.
        QTest::newRow("put in, the rest kept")
            << "us,de" << "" << 0 << "ru" << "ru,us,de" << "" << true;
        // The empty variant of ru goes in at index 1 along with it, so nodeadkeys stays with de.
        QTest::newRow("variants move with their layouts")
            << "de,us" << "nodeadkeys," << 1 << "ru" << "de,ru,us" << "nodeadkeys,," << true;
        // Plain us goes in at 0 and pushes the dvorak entry to 1, so its variant now follows a
        // comma.
        QTest::newRow("a variant of it is another layout")
            << "us" << "dvorak" << 0 << "us" << "us,us" << ",dvorak" << true;
        // Inserting us at index 2 makes five layouts, de,fr,us,it,es, and the one past the limit
        // of four drops off the end.
        QTest::newRow("four groups: the last goes")
            << "de,fr,it,es" << "" << 2 << "us" << "de,fr,us,it" << "" << true;
        QTest::newRow("no groups configured") << "" << "" << 0 << "us" << "us" << "" << true;
    }
    void chooseLayoutAtGroup_bringsTheLayoutToTheHeldGroup()
    {
        QFETCH(QString, layouts);
        QFETCH(QString, variants);
        QFETCH(int, held);
        QFETCH(QString, wanted);
        QFETCH(QString, layoutsAfter);
        QFETCH(QString, variantsAfter);
        QFETCH(bool, changed);
        const auto current = KeyboardGroups::fromLists(layouts.toStdString(), variants.toStdString());
        const Platform::GroupChoice choice =
            Platform::chooseLayoutAtGroup(current, wanted.toStdString(), held);
        QCOMPARE(QString::fromStdString(choice.groups.layoutList()), layoutsAfter);
        QCOMPARE(QString::fromStdString(choice.groups.variantList()), variantsAfter);
        // Compared with the input, not with a column of its own: the chosen group must be the held
        // one in every row.
        QCOMPARE(choice.group, held);
        QCOMPARE(choice.changed, changed);
    }
};

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestKeyboardGroups)
#include "tst_keyboardgroups.moc"
