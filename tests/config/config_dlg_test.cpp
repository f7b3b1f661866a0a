// The configuration dialog on its real widgets: what it shows of the settings in memory, the order
// in which OK checks the numbers and what it says, the face lists, "Load Default", the colour
// button, and the fourteen values that OK stores.
#include "config_dlg.h"

#include "gui_test_support.h"
#include "message_box.h"
#include "resource.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cstring>
#include <functional>

namespace {

struct Message {
    QString text;
    QMessageBox::Icon icon;
};

// The fourteen values of "Config" in the order OK writes them, joined by commas; a missing value
// reads as "-".
std::string StoredConfig() {
    QStringList values;
    const QString config = QString::fromLatin1(PROFILE_CONFIG);
    // Asks for presence first, so that a stored 0 reads as "0" and a missing value as "-";
    // GetProfileInt alone, with 0 as its default, would answer the same for both.
    auto number = [&](const QString& name) {
        return CProfile::HasEntry(config, name) ? QString::number(CProfile::GetProfileInt(config, name, 0))
                                                : QStringLiteral("-");
    };
    values << number(QStringLiteral("ShowOri")) << number(QStringLiteral("Maximise"));
    // Two flags and three groups of four make the fourteen places: default text has places 3 to 6,
    // headers and footers 7 to 10, section headings 11 to 14. In the dialog's tab order the
    // section group comes second, here it comes last.
    for (const char* prefix : {"FontDefault", "FontHf", "FontSection"}) {
        const QString font = QLatin1String(prefix) + QLatin1String("_font");
        values << (CProfile::HasEntry(config, font) ? CProfile::GetProfileString(config, font)
                                                    : QStringLiteral("-"));
        for (const char* suffix : {"_color", "_bold", "_underline"})
            values << number(QLatin1String(prefix) + QLatin1String(suffix));
    }
    return values.join(u',').toStdString();
}

// What StoredConfig() returns when none of its entries exists. The errata colours and
// "FullContents" are not among them and have tests of their own below.
const std::string kNothingStored = "-,-,-,-,-,-,-,-,-,-,-,-,-,-";

// Takes the colour whole, high byte included. strncmp stops at the terminating zero or at
// LF_FACESIZE, so leftover bytes behind a short name do not make equal settings differ, as they
// would with memcmp.
bool SameFormat(const FontSetting& a, const FontSetting& b) {
    return a.dwMask == b.dwMask && a.dwEffects == b.dwEffects && a.yHeight == b.yHeight &&
           a.crTextColor == b.crTextColor && std::strncmp(a.szFaceName, b.szFaceName, LF_FACESIZE) == 0;
}

// Runs action on the first modal window that opens, once.
void WhenModal(std::function<void(QWidget*)> action) {
    // The click that opens a modal window returns only after that window has closed, so the action
    // must be queued beforehand and run from the event loop inside it. The timer polls for the
    // window; it has no parent, and while no modal window turns up it keeps polling.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the action runs, because the action may process events and a second
            // timeout would run it again. deleteLater() is needed since the timer is still
            // emitting its own signal.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start(10);
}

// Runs the dialog on settings placed in memory by SetUp, with a hook that records message boxes.
// Settings and hook are global, so TearDown undoes both. A test that wants other values must set
// them before Open(), which loads the controls.
class ConfigDlgTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_settings.IsValid());
        m_saved = g_settings;
        // Settings in memory that differ from the default set in every group.
        g_cfDefault = MakeFontSetting("Courier New", RGB(1, 2, 3), CFE_UNDERLINE);
        // The nine colour numbers of the three groups all differ, and the groups have underline
        // alone, both effects and neither, so a group or a channel mistaken for another shows up
        // in the comparisons.
        g_cfSection = MakeFontSetting("Andale Mono", RGB(10, 20, 30), CFE_BOLD | CFE_UNDERLINE);
        g_cfHeaderFooter = MakeFontSetting("Courier New", RGB(100, 110, 120), 0);
        g_bMaximise = 0;
        g_bShowOriginal = 1;
        // Answers OK at once, so that a warning cannot stall the test, and records it in order of
        // arrival. The lambda holds this, so TearDown has to remove the hook before the fixture is
        // destroyed.
        SetMessageBoxHook([this](const QString& text, QMessageBox::Icon icon) {
            m_messages.push_back({text, icon});
            return int(QMessageBox::Ok);
        });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        g_settings = m_saved;
    }

    // A dialog shown as the user gets it, its controls loaded.
    std::unique_ptr<CConfigDlg> Open() {
        auto dlg = std::make_unique<CConfigDlg>();
        // EXPECT and not ASSERT, here and in Item(), because gtest's fatal assertions return
        // without a value and compile only in functions that return void.
        EXPECT_TRUE(gui_test::WaitExposed(dlg.get()));
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        return dlg;
    }
    // The cast gives null both for a missing control and for one of another class. The failure
    // names the id, and the null is handed on to the caller.
    template <class T> static T* Item(CConfigDlg& dlg, int id) {
        T* control = qobject_cast<T*>(dlg.GetDlgItem(id));
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }
    static QLineEdit* Edit(CConfigDlg& dlg, int id) { return Item<QLineEdit>(dlg, id); }
    static QComboBox* Faces(CConfigDlg& dlg, int id) { return Item<QComboBox>(dlg, id); }
    static void Click(CConfigDlg& dlg, int id) {
        QTest::mouseClick(Item<QAbstractButton>(dlg, id), Qt::LeftButton);
    }
    static QStringList Entries(QComboBox* list) {
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        return entries;
    }

    gui_test::ScopedSettings m_settings;
    CSettings m_saved;
    // Grows through the whole test, across several dialogs; a loop that counts the messages of one
    // case has to clear it first.
    std::vector<Message> m_messages;
};

// The profile is given white for the section headings, which would show as 255, 255, 255, while
// memory holds 10, 20, 30. Finding the latter shows that the dialog did not load the profile's
// value.
TEST_F(ConfigDlgTest, ShowsTheSettingsInMemory) {
    // The profile says otherwise; the dialog shows what the program runs with.
    CProfile::WriteProfileInt(QString::fromLatin1(PROFILE_CONFIG), QStringLiteral("FontSection_color"),
                              0xFFFFFF);
    auto dlg = Open();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Configuration (Take effect when open next RFC)"));
    struct Group {
        int face, bold, underline, red, green, blue;
        const char* faceText;
        bool isBold, isUnderlined;
        const char *r, *g, *b;
    };
    const Group groups[] = {
        {IDC_DEFAULT_FACE, IDC_DEFAULT_BOLD, IDC_DEFAULT_UNDERLINE, IDC_DEFAULT_RED, IDC_DEFAULT_GREEN,
         IDC_DEFAULT_BLUE, "Courier New", false, true, "1", "2", "3"},
        {IDC_SECTION_FACE, IDC_SECTION_BOLD, IDC_SECTION_UNDERLINE, IDC_SECTION_RED, IDC_SECTION_GREEN,
         IDC_SECTION_BLUE, "Andale Mono", true, true, "10", "20", "30"},
        {IDC_HF_FACE, IDC_HF_BOLD, IDC_HF_UNDERLINE, IDC_HF_RED, IDC_HF_GREEN, IDC_HF_BLUE, "Courier New",
         false, false, "100", "110", "120"},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(g.face);
        EXPECT_EQ(Entries(Faces(*dlg, g.face)), (QStringList{"Courier New", "Courier", "Andale Mono"}));
        EXPECT_EQ(Faces(*dlg, g.face)->currentText(), QLatin1String(g.faceText));
        EXPECT_EQ(Item<QCheckBox>(*dlg, g.bold)->isChecked(), g.isBold);
        EXPECT_EQ(Item<QCheckBox>(*dlg, g.underline)->isChecked(), g.isUnderlined);
        EXPECT_EQ(Edit(*dlg, g.red)->text(), QLatin1String(g.r));
        EXPECT_EQ(Edit(*dlg, g.green)->text(), QLatin1String(g.g));
        EXPECT_EQ(Edit(*dlg, g.blue)->text(), QLatin1String(g.b));
    }
    EXPECT_FALSE(Item<QCheckBox>(*dlg, IDC_SHOW_MAXIMISED)->isChecked());
    EXPECT_TRUE(Item<QCheckBox>(*dlg, IDC_SHOW_ORIGINAL)->isChecked());
    EXPECT_EQ(Item<QCheckBox>(*dlg, IDC_SHOW_MAXIMISED)->text(),
              QStringLiteral("Show the RFC file maximised."));
    EXPECT_EQ(Item<QCheckBox>(*dlg, IDC_SHOW_ORIGINAL)->text(),
              QStringLiteral("Show the original RFC file and reserve headers and footers."));
}

// Walks once round the ring: a control is checked first and Tab pressed afterwards, so after the
// last of the 29 ids the focus must be back on OK. A control added to the tab order belongs at the
// same place in this list.
TEST_F(ConfigDlgTest, TabOrderRunsFromTheButtonsThroughEachGroup) {
    auto dlg = Open();
    const int expected[] = {IDOK,
                            IDCANCEL,
                            IDC_LOAD_DEFAULT,
                            IDC_SHOW_MAXIMISED,
                            IDC_SHOW_ORIGINAL,
                            IDC_FULL_CONTENTS,
                            IDC_DEFAULT_FACE,
                            IDC_DEFAULT_BOLD,
                            IDC_DEFAULT_UNDERLINE,
                            IDC_DEFAULT_RED,
                            IDC_DEFAULT_GREEN,
                            IDC_DEFAULT_BLUE,
                            IDC_DEFAULT_COLOR_BUTTON,
                            IDC_SECTION_FACE,
                            IDC_SECTION_BOLD,
                            IDC_SECTION_UNDERLINE,
                            IDC_SECTION_RED,
                            IDC_SECTION_GREEN,
                            IDC_SECTION_BLUE,
                            IDC_SECTION_COLOR_BUTTON,
                            IDC_HF_FACE,
                            IDC_HF_BOLD,
                            IDC_HF_UNDERLINE,
                            IDC_HF_RED,
                            IDC_HF_GREEN,
                            IDC_HF_BLUE,
                            IDC_HF_COLOR_BUTTON,
                            IDC_ERRATA_TECHNICAL_COLOR,
                            IDC_ERRATA_EDITORIAL_COLOR};
    // The focus arrives through events after the window is shown. ASSERT, because from a wrong
    // starting point the later comparisons would all be shifted.
    ASSERT_TRUE(gui_test::WaitFor([&] { return dlg->focusWidget() == dlg->GetDlgItem(IDOK); }));
    for (int id : expected) {
        SCOPED_TRACE(id);
        EXPECT_EQ(dlg->focusWidget(), dlg->GetDlgItem(id));
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(dlg->focusWidget(), dlg->GetDlgItem(IDOK)) << "the order wraps around";
}

TEST_F(ConfigDlgTest, FaceListsSelectByPrefixAndKeepOtherFaces) {
    struct Case {
        const char* stored;
        const char* shown;
        QStringList entries;
    };
    const QStringList standard = {"Courier New", "Courier", "Andale Mono"};
    // The stored name is matched, ignoring case, with the beginning of an entry, and the first
    // match wins: "Courier" picks "Courier New", which stands before "Courier", and an empty name
    // picks the first entry. The reverse does not count: "Courier Prime" begins with "Courier" but
    // is the beginning of no entry, so it is added.
    const Case cases[] = {
        {"Courier", "Courier New", standard},
        {"courier new", "Courier New", standard},
        {"ANDALE", "Andale Mono", standard},
        {"", "Courier New", standard},
        // A face of the user's own stays as a fourth entry and is stored unchanged.
        {"Liberation Mono", "Liberation Mono", {"Courier New", "Courier", "Andale Mono", "Liberation Mono"}},
        {"Courier Prime", "Courier Prime", {"Courier New", "Courier", "Andale Mono", "Courier Prime"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        g_cfHeaderFooter = MakeFontSetting(c.stored, RGB(5, 5, 5), 0);
        auto dlg = Open();
        QComboBox* list = Faces(*dlg, IDC_HF_FACE);
        EXPECT_EQ(Entries(list), c.entries);
        EXPECT_EQ(list->currentText(), QLatin1String(c.shown));
        EXPECT_EQ(Entries(Faces(*dlg, IDC_DEFAULT_FACE)), standard) << "each list keeps only its own face";
        // OK takes the face shown, not the one loaded: "ANDALE" in memory becomes "Andale Mono" in
        // memory and profile though the user edited nothing.
        Click(*dlg, IDOK);
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_STREQ(g_cfHeaderFooter.szFaceName, c.shown);
        EXPECT_EQ(
            CProfile::GetProfileString(QString::fromLatin1(PROFILE_CONFIG), QStringLiteral("FontHf_font")),
            QLatin1String(c.shown));
    }
}

TEST_F(ConfigDlgTest, OkReportsTheFirstInvalidNumberInItsOrderAndStoresNothing) {
    // Where a case has two edits, the second is the one reported, so a dialog that checked the
    // fields in the order of editing would fail.
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> edits;
        int reported;
        const char* message;
    };
    const char* range = "Please enter an integer between 0 and 255.";
    const char* integer = "Please enter an integer.";
    // The pairs fix the order of the checks: default text, headers and footers, section headings.
    // Default text goes blue, green, red; in the header group blue and green both precede red; in
    // the section group red precedes green. "-5" and the twenty-digit number count as integers out
    // of range, while "12a", "1 2" and empty text are no integers. In the last case the range
    // message shows that blue was reached before the "x" in green.
    const Case cases[] = {
        {"default group before section",
         {{IDC_SECTION_RED, "256"}, {IDC_DEFAULT_GREEN, "300"}},
         IDC_DEFAULT_GREEN,
         range},
        {"section red before green",
         {{IDC_SECTION_GREEN, "300"}, {IDC_SECTION_RED, "256"}},
         IDC_SECTION_RED,
         range},
        {"default green before red",
         {{IDC_DEFAULT_RED, "999"}, {IDC_DEFAULT_GREEN, "256"}},
         IDC_DEFAULT_GREEN,
         range},
        {"header green before red", {{IDC_HF_RED, "300"}, {IDC_HF_GREEN, "400"}}, IDC_HF_GREEN, range},
        {"blue first", {{IDC_HF_RED, "300"}, {IDC_HF_BLUE, "400"}}, IDC_HF_BLUE, range},
        {"header group before section", {{IDC_SECTION_BLUE, "256"}, {IDC_HF_RED, "256"}}, IDC_HF_RED, range},
        {"empty", {{IDC_DEFAULT_BLUE, ""}}, IDC_DEFAULT_BLUE, integer},
        {"blanks only", {{IDC_SECTION_GREEN, "  "}}, IDC_SECTION_GREEN, integer},
        {"not a number", {{IDC_DEFAULT_RED, "12a"}}, IDC_DEFAULT_RED, integer},
        {"a blank inside", {{IDC_HF_GREEN, "1 2"}}, IDC_HF_GREEN, integer},
        {"negative", {{IDC_DEFAULT_RED, "-5"}}, IDC_DEFAULT_RED, range},
        {"too large for an integer", {{IDC_HF_BLUE, "99999999999999999999"}}, IDC_HF_BLUE, range},
        {"blue checked before green",
         {{IDC_DEFAULT_GREEN, "x"}, {IDC_DEFAULT_BLUE, "256"}},
         IDC_DEFAULT_BLUE,
         range},
    };
    const CSettings before = g_settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        auto dlg = Open();
        // setText() does not ask a validator, so "-5" and "12a" get as far as the check behind OK,
        // which typing would not let them do.
        for (const auto& [id, text] : c.edits)
            Edit(*dlg, id)->setText(QLatin1String(text));
        Click(*dlg, IDOK);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].text, QLatin1String(c.message));
        EXPECT_EQ(m_messages[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(dlg->isVisible()) << "the dialog stays open";
        EXPECT_EQ(dlg->focusWidget(), dlg->GetDlgItem(c.reported));
        QLineEdit* reported = Edit(*dlg, c.reported);
        // The whole text is selected, so the next key typed replaces it. In the "empty" case both
        // sides are empty and the comparison still holds.
        EXPECT_EQ(reported->selectedText(), reported->text());
        // The remaining fields hold valid numbers, yet none of them may be stored: the checks have
        // to be finished before the first value is written.
        EXPECT_EQ(StoredConfig(), kNothingStored);
        EXPECT_TRUE(SameFormat(g_cfDefault, before.m_cfDefault));
        EXPECT_TRUE(SameFormat(g_cfSection, before.m_cfSection));
        EXPECT_TRUE(SameFormat(g_cfHeaderFooter, before.m_cfHeaderFooter));
        EXPECT_EQ(g_bMaximise, before.m_bMaximise);
    }
}

TEST_F(ConfigDlgTest, NumbersMayHaveBlanksAroundThemAndTypingTakesDigitsOnly) {
    struct Case {
        const char* text;
        COLORREF red;
    };
    const Case cases[] = {{" 7 ", 7}, {"\t255", 255}, {"+0", 0}, {"007", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto dlg = Open();
        Edit(*dlg, IDC_SECTION_RED)->setText(QLatin1String(c.text));
        Click(*dlg, IDOK);
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(GetRValue(g_cfSection.crTextColor), c.red);
    }

    auto dlg = Open();
    QLineEdit* green = Edit(*dlg, IDC_DEFAULT_GREEN);
    green->clear();
    // The keys arrive one by one: "a", "-" and the blank are dropped and the digits around them
    // are kept, which leaves "123". A minus sign therefore cannot be typed.
    QTest::keyClicks(green, QStringLiteral("1a-2 3"));
    EXPECT_EQ(green->text(), QStringLiteral("123"));
}

TEST_F(ConfigDlgTest, OkWritesAllFourteenValuesAndDropsTheHighByteOfAColour) {
    // The dialog splits the colour into three numbers and builds it anew from them, so the fourth
    // byte, 0xAB, is lost on OK even though nothing was edited.
    g_cfSection.crTextColor = 0xAB000000 | RGB(10, 20, 30);
    auto dlg = Open();
    Click(*dlg, IDOK);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(m_messages.empty());
    // The flags, then default text, headers and footers, section headings.
    EXPECT_EQ(StoredConfig(), "1,0,"
                              "Courier New,197121,0,1,"
                              "Courier New,7892580,0,0,"
                              "Andale Mono,1971210,1,1");
    EXPECT_EQ(g_cfSection.crTextColor, RGB(10, 20, 30));
    EXPECT_TRUE(
        SameFormat(g_cfSection, MakeFontSetting("Andale Mono", RGB(10, 20, 30), CFE_BOLD | CFE_UNDERLINE)));
    EXPECT_EQ(g_bShowOriginal, 1);
    EXPECT_EQ(g_bMaximise, 0);
}

// Load Default changes the controls alone. The first dialog is cancelled and must leave memory and
// profile untouched; the second is confirmed and must change both.
TEST_F(ConfigDlgTest, LoadDefaultShowsTheDefaultSetAndOnlyOkStoresIt) {
    const CSettings before = g_settings;
    {
        auto dlg = Open();
        Click(*dlg, IDC_LOAD_DEFAULT);
        // Memory holds 30 for section blue, 100 for header red, "Andale Mono" with underline for
        // the section and 0 for the maximised flag, so these values come from the button. Bold is
        // on in both sets.
        EXPECT_EQ(Edit(*dlg, IDC_SECTION_BLUE)->text(), QStringLiteral("50"));
        EXPECT_EQ(Edit(*dlg, IDC_HF_RED)->text(), QStringLiteral("150"));
        EXPECT_EQ(Faces(*dlg, IDC_SECTION_FACE)->currentText(), QStringLiteral("Courier New"));
        EXPECT_TRUE(Item<QCheckBox>(*dlg, IDC_SECTION_BOLD)->isChecked());
        EXPECT_FALSE(Item<QCheckBox>(*dlg, IDC_SECTION_UNDERLINE)->isChecked());
        EXPECT_TRUE(Item<QCheckBox>(*dlg, IDC_SHOW_MAXIMISED)->isChecked());
        Click(*dlg, IDCANCEL);
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
    }
    EXPECT_EQ(StoredConfig(), kNothingStored);
    EXPECT_TRUE(SameFormat(g_cfSection, before.m_cfSection));
    EXPECT_EQ(g_bMaximise, 0);

    auto dlg = Open();
    Click(*dlg, IDC_LOAD_DEFAULT);
    Click(*dlg, IDOK);
    const CDefaultSet& defaults = GetDefaultSet();
    EXPECT_TRUE(SameFormat(g_cfDefault, defaults.cfDefault));
    EXPECT_TRUE(SameFormat(g_cfSection, defaults.cfSection));
    EXPECT_TRUE(SameFormat(g_cfHeaderFooter, defaults.cfHeaderFooter));
    EXPECT_EQ(g_bMaximise, 1);
    EXPECT_EQ(g_bShowOriginal, 1);
    // 9868950 is 150 * (1 + 256 + 65536), the grey 150, 150, 150; 3276800 is 50 * 65536, the
    // colour 0, 0, 50. Changing the default set means changing these literals too.
    EXPECT_EQ(StoredConfig(), "1,1,"
                              "Courier New,0,0,0,"
                              "Courier New,9868950,0,0,"
                              "Courier New,3276800,1,0");
}

TEST_F(ConfigDlgTest, ColourButtonFillsTheNumbersAndTheSampleFollows) {
    auto dlg = Open();
    auto* button = Item<QToolButton>(*dlg, IDC_SECTION_COLOR_BUTTON);
    auto* sample = dlg->findChildren<QLabel*>().at(0);
    for (QLabel* label : dlg->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("3.1.  Message Format"))
            sample = label;
    ASSERT_EQ(sample->text(), QStringLiteral("3.1.  Message Format"));
    EXPECT_EQ(sample->palette().color(QPalette::WindowText), QColor(10, 20, 30));

    // A colour chosen fills the three numbers.
    QColor offered;
    // Must be set up before the click, which does not return until the chooser has closed. The
    // lambda captures by reference, so offered can be read afterwards.
    WhenModal([&](QWidget* modal) {
        auto* chooser = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        offered = chooser->currentColor();
        chooser->setCurrentColor(QColor(12, 34, 56));
        chooser->accept();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(offered, QColor(10, 20, 30)) << "the chooser starts on the group's colour";
    EXPECT_EQ(Edit(*dlg, IDC_SECTION_RED)->text(), QStringLiteral("12"));
    EXPECT_EQ(Edit(*dlg, IDC_SECTION_GREEN)->text(), QStringLiteral("34"));
    EXPECT_EQ(Edit(*dlg, IDC_SECTION_BLUE)->text(), QStringLiteral("56"));
    // The new numbers must reach both the sample's text colour and the swatch in the button's
    // icon.
    EXPECT_EQ(sample->palette().color(QPalette::WindowText), QColor(12, 34, 56));
    EXPECT_EQ(button->icon().pixmap(button->iconSize()).toImage().pixelColor(4, 4), QColor(12, 34, 56));

    // Cancelled, it leaves them alone.
    WhenModal([](QWidget* modal) { modal->close(); });
    // The first timer deleted itself after its window, so a second one was set for this click.
    // Closing a QDialog rejects it, and red keeps the 12 chosen before.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Edit(*dlg, IDC_SECTION_RED)->text(), QStringLiteral("12"));

    // The section starts with bold and underline; clearing bold must leave underline in place, in
    // the sample now and in dwEffects after OK.
    Item<QCheckBox>(*dlg, IDC_SECTION_BOLD)->setChecked(false);
    EXPECT_FALSE(sample->font().bold());
    EXPECT_TRUE(sample->font().underline());
    Click(*dlg, IDOK);
    EXPECT_EQ(g_cfSection.crTextColor, RGB(12, 34, 56));
    EXPECT_EQ(g_cfSection.dwEffects, CFE_UNDERLINE);
}

} // namespace

// The full contents: the check box shows the flag in memory; OK stores what it says, in memory and
// as "FullContents", and only once it differs from what the profile holds; Cancel stores nothing;
// Load Default turns it off.
TEST_F(ConfigDlgTest, ErrataColoursShowAsSwatchesAndOkStoresThem) {
    const QString config = QString::fromLatin1(PROFILE_CONFIG);
    const QString technical = QString::fromLatin1(ENTRY_ERRATA_TECHNICAL_COLOR);
    const QString editorial = QString::fromLatin1(ENTRY_ERRATA_EDITORIAL_COLOR);
    struct Case {
        const char* name;
        int click; // before the closing button, 0 for none
        int close;
        COLORREF technical; // in memory afterwards
        COLORREF editorial;
        bool stored;
    };
    const CDefaultSet& defaults = GetDefaultSet();
    const Case cases[] = {
        {"OkKeepsAndStoresThem", 0, IDOK, RGB(1, 2, 3), RGB(4, 5, 6), true},
        {"CancelStoresNothing", IDC_LOAD_DEFAULT, IDCANCEL, RGB(1, 2, 3), RGB(4, 5, 6), false},
        {"LoadDefault", IDC_LOAD_DEFAULT, IDOK, defaults.crErrataTechnical, defaults.crErrataEditorial, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one profile and one set of globals. Without this reset the entries
        // written by the first case would make Cancel seem to store.
        CProfile::DeleteSection(config);
        g_crErrataTechnical = RGB(1, 2, 3);
        g_crErrataEditorial = RGB(4, 5, 6);
        auto dlg = Open();
        auto* button = Item<QToolButton>(*dlg, IDC_ERRATA_TECHNICAL_COLOR);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->icon().pixmap(button->iconSize()).toImage().pixelColor(5, 5), QColor(1, 2, 3));
        if (c.click != 0)
            Click(*dlg, c.click);
        Click(*dlg, c.close);
        EXPECT_EQ(g_crErrataTechnical, c.technical);
        EXPECT_EQ(g_crErrataEditorial, c.editorial);
        EXPECT_EQ(CProfile::HasEntry(config, technical), c.stored);
        if (c.stored) {
            // The default of 0 cannot pass for the colours set above: RGB(1, 2, 3) is 197121 and
            // RGB(4, 5, 6) is 394500.
            EXPECT_EQ(CProfile::GetProfileInt(config, technical, 0), c.technical);
            EXPECT_EQ(CProfile::GetProfileInt(config, editorial, 0), c.editorial);
        }
    }
}

TEST_F(ConfigDlgTest, FullContentsCheckBoxShowsAndStoresTheFlag) {
    const QString config = QString::fromLatin1(PROFILE_CONFIG);
    const QString entry = QString::fromLatin1(ENTRY_FULL_CONTENTS);
    struct Case {
        const char* name;
        int inMemory;
        int click;          // a control clicked before the closing button, 0 for none
        int close;          // IDOK or IDCANCEL
        int expected;       // the flag afterwards
        const char* stored; // the profile's value afterwards, "-" when it holds none
    };
    // A missing entry counts as off, so "KeptOffWritesNothing" presses OK on 0 and the entry stays
    // absent. "TurnedOff" starts from a stored 1, so there the 0 has to be written out.
    const Case cases[] = {
        {"TurnedOn", 0, IDC_FULL_CONTENTS, IDOK, 1, "1"},
        {"TurnedOff", 1, IDC_FULL_CONTENTS, IDOK, 0, "0"},
        {"KeptOffWritesNothing", 0, 0, IDOK, 0, "-"},
        {"CancelKeepsIt", 0, IDC_FULL_CONTENTS, IDCANCEL, 0, "-"},
        {"LoadDefaultTurnsItOff", 1, IDC_LOAD_DEFAULT, IDOK, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProfile::DeleteSection(config);
        // Brings the profile in line with memory, as OK compares with it. For 0 the entry stays
        // missing, which the "-" cases rely on.
        if (c.inMemory)
            CProfile::WriteProfileInt(config, entry, 1);
        g_bFullContents = c.inMemory;
        auto dlg = Open();
        QCheckBox* box = Item<QCheckBox>(*dlg, IDC_FULL_CONTENTS);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), c.inMemory != 0);
        EXPECT_EQ(box->text(),
                  QStringLiteral(
                      "Index the full contents: appendices, unnumbered sections and old RFCs' headings."));
        if (c.click != 0)
            Click(*dlg, c.click);
        Click(*dlg, c.close);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(g_bFullContents, c.expected);
        // The default 7 is neither 0 nor 1, so an entry that exists but does not read as a number
        // would fail the comparison below.
        const QString stored = CProfile::HasEntry(config, entry)
                                   ? QString::number(CProfile::GetProfileInt(config, entry, 7))
                                   : QStringLiteral("-");
        EXPECT_EQ(stored, QLatin1String(c.stored));
    }
}
