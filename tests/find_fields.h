// The find dialog's controls as a user finds them, by their captions, for every test that drives it.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

namespace gui_test {

// The find dialog's controls, found by their captions.
struct FindFields {
    // A field stays null when its caption is not in the dialog, and the methods below use the
    // fields without a check, so Complete() has to hold first.
    QLineEdit* findWhat = nullptr;
    QLineEdit* replaceWith = nullptr;
    QCheckBox* matchCase = nullptr;
    QCheckBox* wholeWord = nullptr;
    QRadioButton* up = nullptr;
    QRadioButton* down = nullptr;
    QPushButton* findNext = nullptr;
    QPushButton* replace = nullptr;
    QPushButton* replaceAll = nullptr;
    QPushButton* cancel = nullptr;
    QGroupBox* direction = nullptr;

    // Line edits carry no caption of their own, so each is reached through the buddy of its label;
    // a buddy that is missing or no QLineEdit gives null.
    explicit FindFields(const QWidget& dialog) {
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Fi&nd what:"))
                findWhat = qobject_cast<QLineEdit*>(label->buddy());
            else if (label->text() == QStringLiteral("Re&place with:"))
                replaceWith = qobject_cast<QLineEdit*>(label->buddy());
        }
        // The ampersands are part of what text() returns, so a caption whose mnemonic moves to
        // another letter is no longer found.
        matchCase = Child<QCheckBox>(dialog, QStringLiteral("Match &case"));
        wholeWord = Child<QCheckBox>(dialog, QStringLiteral("Match &whole word only"));
        up = Child<QRadioButton>(dialog, QStringLiteral("&Up"));
        down = Child<QRadioButton>(dialog, QStringLiteral("&Down"));
        findNext = Child<QPushButton>(dialog, QStringLiteral("&Find Next"));
        replace = Child<QPushButton>(dialog, QStringLiteral("&Replace"));
        replaceAll = Child<QPushButton>(dialog, QStringLiteral("Replace &All"));
        cancel = Child<QPushButton>(dialog, QStringLiteral("Cancel"));
        for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
            if (box->title() == QStringLiteral("Direction"))
                direction = box;
    }
    bool Complete() const {
        return findWhat && replaceWith && matchCase && wholeWord && up && down && findNext && replace &&
               replaceAll && cancel && direction;
    }
    // Types the text to find over whatever the field held.
    void TypeFindWhat(const QString& text) const {
        // keyClicks() inserts at the cursor, so without the clearing, "b" typed into a field
        // holding "a" would leave both letters.
        findWhat->selectAll();
        QTest::keyClick(findWhat, Qt::Key_Delete);
        QTest::keyClicks(findWhat, text);
    }
    // click() toggles a check box and emits clicked() as a user's click does, so it is sent only
    // when the state differs.
    static void SetChecked(QAbstractButton* button, bool checked) {
        if (button->isChecked() != checked)
            button->click();
    }
    void SetOptions(bool bMatchCase, bool bWholeWord, bool bDown) const {
        SetChecked(matchCase, bMatchCase);
        SetChecked(wholeWord, bWholeWord);
        (bDown ? down : up)->click();
    }
    static void Press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

private:
    // The search includes nested children, so buttons inside a group box are found too; of several
    // equal captions the first one found wins.
    template <typename T> static T* Child(const QWidget& parent, const QString& text) {
        for (T* child : parent.findChildren<T*>())
            if (child->text() == text)
                return child;
        return nullptr;
    }
};

} // namespace gui_test
