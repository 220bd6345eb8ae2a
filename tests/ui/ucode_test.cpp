// The main window driven as a user drives it: typing, Enter, clicks, Alt keys.
#include "support/golden_example.h"
#include "ui/error_box_watcher.h"
#include "ui/ombrelis_test_main.h"
#include "ui/shown_form.h"

#include "core/code_unit.h"
#include "core/decoder_text.h"
#include "core/listing_input.h"
#include "core/pascal_literal.h"
#include "files/listing_file.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QMimeData>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>

// Registers the form type with Qt's meta-type system so a QTest data column can carry it, as the
// decoder rows do.
Q_DECLARE_METATYPE(ombrelis::ListingForm)

namespace {

// Types the golden example's key and message.
void typeGoldenExample(ShownForm &shown)
{
    shown.typeInto("ECle", golden::cle);
    shown.typeInto("Edit1", golden::message);
}

// Chooses the strings of the program with the keyboard, from the first item.
void chooseStrings(ShownForm &shown, int choice)
{
    auto *combo = shown.control<QComboBox>("ComboBox1");
    // Focus first, so the keys reach the box; Home puts it on item 0 whatever it showed, and each
    // Down moves one item, so choice 2 takes Home and two Downs.
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < choice; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    // Inside this helper a failing QCOMPARE returns from the helper alone; the caller carries on,
    // but the test is already marked failed.
    QCOMPARE(combo->currentIndex(), choice);
}

QStringList displayLines(const ShownForm &shown)
{
    // A display ending in a newline splits into a last empty string, which is why the expected
    // line lists here end with "".
    return shown.display()->toPlainText().split(u'\n');
}

// The label of a field, if it has one.
const QLabel *labelOf(const QWidget *control)
{
    // Only widgets under the control's parent are searched, and the first label whose buddy is
    // this control wins.
    for (const QLabel *label : control->parentWidget()->findChildren<QLabel *>()) {
        if (label->buddy() == control)
            return label;
    }
    return nullptr;
}

// The text a control shows (a closed choice shows its current item), or for a
// field the words of its label (its final colon only lays the row out), or
// else the text of its hint.
QString visibleText(const QWidget *control)
{
    // The choice is tested first: a closed choice is named by its current item, not by any label
    // beside it.
    if (const auto *choice = qobject_cast<const QComboBox *>(control))
        return choice->currentText();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return QString(button->text()).remove(u'&'); // a mnemonic's mark is not shown
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return QString(label->text()).remove(u'&');
    // For a field labelled "Programme cible :" this gives "Programme cible": the colon is chopped,
    // then the trailing space trimmed.
    if (const QLabel *label = labelOf(control)) {
        QString words = QString(label->text()).remove(u'&');
        if (words.endsWith(u':'))
            words.chop(1);
        return words.trimmed();
    }
    // A control with neither text nor label falls back to its tooltip, which may be empty.
    return control->toolTip();
}

// A turn of the wheel over a control, as the window system delivers it.
void turnWheel(QWidget *control, int degrees)
{
    const QPointF centre = QRectF(control->rect()).center();
    // The angle delta counts eighths of a degree, so one 15-degree notch becomes 120; the pixel
    // delta is left empty.
    QWheelEvent wheel(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, degrees * 8), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Marked spontaneous, so spontaneous() reports it as coming from the window system rather than
    // sent by the program.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(control, &wheel);
}

// Every accessible object under root that says it has the focus, and every
// one that says it shows.
void collectStates(QAccessibleInterface *root, QList<QAccessibleInterface *> &focused,
                   QList<QAccessibleInterface *> &showing)
{
    // Depth first, root included; an object lands in both lists when it is focused and not marked
    // invisible.
    if (root->state().focused)
        focused << root;
    if (!root->state().invisible)
        showing << root;
    for (int i = 0; i < root->childCount(); ++i)
        collectStates(root->child(i), focused, showing);
}

} // namespace

class UcodeTest : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyWithItsActionsDisabled()
    {
        // A fresh window: every text empty, OK and Copier disabled, and the first message field
        // holding the focus.
        ShownForm shown;
        for (const char *field : {"ECle", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
            QVERIFY(shown.edit(field)->text().isEmpty());
        QVERIFY(!shown.control<QCheckBox>("CheckBox1")->isChecked());
        QVERIFY(shown.display()->toPlainText().isEmpty());
        QVERIFY(!shown.button("BitBtn1")->isEnabled());
        QVERIFY(!shown.button("Button1")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), shown.edit("Edit1"));
    }

    // The label shows the project's version, which no plain-text scan of the
    // program finds, nor the title.
    void revealsItsTitleAndLabelOnFirstActivation()
    {
        {
            // A window built but never shown still has its placeholder title and label text, so
            // both are set once the window is shown and activated, not when it is built.
            QTemporaryDir settings;
            TCodeForm form(ombrelis::CodeFileName, settings.filePath("ombrelis.INI"));
            QCOMPARE(form.windowTitle(), QStringLiteral("Ombrelis"));
            QCOMPARE(form.findChild<QLabel *>("Label2")->text(), QStringLiteral("Label2"));
        }
        ShownForm shown;
        const QString title = QStringLiteral("Ombrelis : textes chiffrés en constantes Pascal");
        const QString version = QStringLiteral("v %1.%2").arg(OMBRELIS_VERSION_MAJOR).arg(OMBRELIS_VERSION_MINOR);
        QCOMPARE(shown.form().windowTitle(), title);
        QCOMPARE(shown.control<QLabel>("Label2")->text(), version);
        // Neither text appears in the program's bytes, in UTF-8 or Latin-1; qPrintable names the
        // text that was found.
        const QByteArray program = readBytes(OMBRELIS_WINDOW_PROGRAM);
        for (const QString &text : {title, version}) {
            QVERIFY2(!program.contains(text.toUtf8()), qPrintable(text));
            QVERIFY2(!program.contains(text.toLatin1()), qPrintable(text));
        }
    }

    void okFollowsTheKeyField()
    {
        ShownForm shown;
        // One key character enables OK and removing it disables OK again; of 25 typed characters
        // only 20 stay.
        shown.typeInto("ECle", "k");
        QVERIFY(shown.button("BitBtn1")->isEnabled());
        QTest::keyClick(shown.edit("ECle"), Qt::Key_Backspace);
        QVERIFY(!shown.button("BitBtn1")->isEnabled());
        QTest::keyClicks(shown.edit("ECle"), QString(25, u'x'));
        QCOMPARE(shown.edit("ECle")->text().size(), 20);
    }

    // Twenty characters, however many UTF-16 units they take, and never half
    // of one: pasting more keeps the first twenty.
    void theKeyFieldHoldsTwentyCharacters_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        // This clef is one character but two UTF-16 units: twenty of them fill the field with 40
        // units, and the third row keeps 19 letters and the first clef, dropping the second clef
        // and the x.
        const QString clef = QStringLiteral("𝄞");
        QTest::newRow("twenty astral characters") << clef.repeated(20) << clef.repeated(20);
        QTest::newRow("nineteen letters and an astral one") << QString(19, u'k') + clef << QString(19, u'k') + clef;
        QTest::newRow("more than twenty") << QString(19, u'k') + clef + clef + u'x' << QString(19, u'k') + clef;
    }

    void theKeyFieldHoldsTwentyCharacters()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        ShownForm shown;
        QTest::mouseClick(shown.edit("ECle"), Qt::LeftButton);
        // insert() sets the text in one step, like a paste; the click before it gives the field
        // the focus.
        shown.edit("ECle")->insert(pasted);
        QCOMPARE(shown.edit("ECle")->text(), kept);
        shown.typeInto("Edit1", "m");
        // With a message and the third choice the kept key is saved; Copier enabled after OK shows
        // the save went through.
        chooseStrings(shown, 2);
        shown.press("BitBtn1");
        QVERIFY(shown.button("Button1")->isEnabled());
    }

    void enterInAMessageFieldSavesAndShowsTheListing()
    {
        ShownForm shown;
        typeGoldenExample(shown);
        // Enter in the message field saves: QTRY waits for Copier to enable, then both the display
        // and the file's bytes must match the golden example.
        QTest::keyClick(shown.edit("Edit1"), Qt::Key_Return);
        QTRY_VERIFY(shown.button("Button1")->isEnabled());
        QCOMPARE(displayLines(shown), golden::display);
        QCOMPARE(readBytes("CODE.DTA"), golden::listing);
    }

    void enterPressesOkFromEveryControlThatDoesNotUseItItself_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome"); // the button pressed, or "new line"
        const int enter = Qt::Key_Return;
        // Fields, the box and OK itself pass Enter to OK; Memo1 keeps Enter as a line break and
        // each other button presses itself.
        for (const char *control : {"ECle", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "CheckBox1", "BitBtn1"})
            QTest::newRow(control) << control << enter << "OK";
        QTest::newRow("keypad Enter in Edit3") << "Edit3" << int(Qt::Key_Enter) << "OK";
        QTest::newRow("Memo1") << "Memo1" << enter << "new line";
        QTest::newRow("Button1") << "Button1" << enter << "Copier";
        QTest::newRow("BitBtn3") << "BitBtn3" << enter << "ReCharger";
        QTest::newRow("BitBtn2") << "BitBtn2" << enter << "Fermer";
    }

    void enterPressesOkFromEveryControlThatDoesNotUseItItself()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        ShownForm shown;
        typeGoldenExample(shown);
        shown.press("BitBtn1");
        // After a first save the file is overwritten with a marker, so only an OK press brings
        // back the golden listing and every other outcome leaves "ancien".
        writeBytes("CODE.DTA", "ancien\r\n");
        QWidget *focused = shown.form().findChild<QWidget *>(control);
        focused->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), focused);

        // Keypad Enter arrives as Key_Enter with the keypad modifier, as a keyboard sends it.
        QTest::keyClick(focused, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(readBytes("CODE.DTA"), outcome == "OK" ? golden::listing : QByteArray("ancien\r\n"));
        if (outcome == "OK") {
            QCOMPARE(displayLines(shown), golden::display);
            QVERIFY(shown.button("Button1")->isEnabled());
        } else if (outcome == "new line") {
            // The new line lands before the listing, so the display gains an empty first line.
            QCOMPARE(displayLines(shown), QStringList{""} + golden::display);
        } else if (outcome == "Copier") {
            // Copier moves the display to the clipboard, lines joined by line feeds, and leaves
            // the display empty.
            QCOMPARE(QGuiApplication::clipboard()->text(), golden::display.join(u'\n'));
            QVERIFY(shown.display()->toPlainText().isEmpty());
        } else if (outcome == "ReCharger") {
            // ReCharger shows the marker file: its single CRLF line, then the empty string after
            // the last line end.
            QCOMPARE(displayLines(shown), (QStringList{"ancien", ""}));
        } else {
            QVERIFY(!shown.form().isVisible());
        }
    }

    void enterDoesNothingWithoutAKey_data()
    {
        QTest::addColumn<QString>("control");
        // Three controls that, with a key, would pass Enter to OK.
        for (const char *control : {"Edit1", "Edit5", "CheckBox1"})
            QTest::newRow(control) << control;
    }

    void enterDoesNothingWithoutAKey()
    {
        QFETCH(QString, control);
        ShownForm shown;
        // A message but no key: OK stays disabled, so Enter must write no file, leave Copier
        // disabled and keep the window open.
        shown.typeInto("Edit1", "ab");
        QWidget *focused = shown.form().findChild<QWidget *>(control);
        focused->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists("CODE.DTA"));
        QVERIFY(!shown.button("Button1")->isEnabled());
        QVERIFY(shown.form().isVisible());
    }

    void theKeySavedIsTheLastOneTyped()
    {
        ShownForm shown;
        shown.typeInto("ECle", "AB");
        // The key goes from "AB" to "A" before the save; the file's second line, split at line
        // feeds, keeps its carriage return.
        QTest::keyClick(shown.edit("ECle"), Qt::Key_Backspace);
        shown.typeInto("Edit3", "z");
        shown.press("BitBtn1");
        QCOMPARE(readBytes("CODE.DTA").split('\n').at(1), QByteArray("   cle = 'A';\r"));
    }

    void enteringAFieldAfterASaveEmptiesTheDisplay_data()
    {
        QTest::addColumn<QString>("field");
        for (const char *field : {"ECle", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
            QTest::newRow(field) << field;
    }

    void enteringAFieldAfterASaveEmptiesTheDisplay()
    {
        QFETCH(QString, field);
        ShownForm shown;
        typeGoldenExample(shown);
        shown.press("BitBtn1");
        QVERIFY(shown.button("Button1")->isEnabled());
        const QByteArray saved = readBytes("CODE.DTA");

        // A click entering any field after a save clears the display and disables Copier, but the
        // saved file stays as written.
        QTest::mouseClick(shown.edit(field.toLatin1().constData()), Qt::LeftButton);
        QVERIFY(shown.display()->toPlainText().isEmpty());
        QVERIFY(!shown.button("Button1")->isEnabled());
        QCOMPARE(readBytes("CODE.DTA"), saved);
    }

    void focusComingBackWithTheWindowKeepsTheDisplay_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("away"); // what took the focus from the window
        for (const char *field : {"ECle", "Edit1", "Edit5"}) {
            QTest::addRow("%s, error box", field) << field << "error box";
            QTest::addRow("%s, other window", field) << field << "other window";
        }
    }

    void focusComingBackWithTheWindowKeepsTheDisplay()
    {
        QFETCH(QString, field);
        QFETCH(QString, away);
        ShownForm shown;
        QLineEdit *edit = shown.edit(field.toLatin1().constData());
        typeGoldenExample(shown);
        // Enter from the field under test fills the display before the focus is taken away.
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(displayLines(shown), golden::display);

        // Declared outside the branches so the other window lives until the focus comes back.
        QWidget other;
        ErrorBoxWatcher watcher;
        if (away == "error box") {
            // The next save fails, and its box opens while the field has the focus.
            QVERIFY(QFile::remove("CODE.DTA"));
            QVERIFY(QDir().mkdir("CODE.DTA"));
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(watcher.boxes().size(), 1);
        } else {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            // The other window now holds the focus, so the field has lost it.
            QVERIFY(!edit->hasFocus());
        }
        shown.form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shown.form()));
        // Focus returning with the window is not entering the field: display and Copier stay as
        // the save left them, unlike after a click.
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(displayLines(shown), golden::display);
        QVERIFY(shown.button("Button1")->isEnabled());
    }

    void theDecoderTextFollowsTheNextSaveOnceTheBoxIsChecked()
    {
        ShownForm shown;
        typeGoldenExample(shown);
        shown.press("BitBtn1");
        // Checking the box empties the display and disables Copier until the next save, whose
        // display then ends with the decoder of the Windows-1252 form.
        QTest::mouseClick(shown.control<QCheckBox>("CheckBox1"), Qt::LeftButton);
        QVERIFY(shown.display()->toPlainText().isEmpty());
        QVERIFY(!shown.button("Button1")->isEnabled());
        shown.press("BitBtn1");
        QCOMPARE(displayLines(shown), golden::display + ombrelis::DecoderLines(ombrelis::ListingForm::Windows1252Strings));
        // The reload shows the file alone, whatever the box says.
        shown.press("BitBtn3");
        QCOMPARE(displayLines(shown), golden::display);
    }

    void copierCutsTheWholeDisplayToTheClipboard()
    {
        ShownForm shown;
        typeGoldenExample(shown);
        shown.press("BitBtn1");
        // The display is editable; the edit goes to the clipboard, not to the file.
        shown.display()->appendPlainText(QStringLiteral("// ajouté à la main"));
        // Alt+C is Copier's shortcut; QTRY waits for its action to disable the button.
        QTest::keyClick(&shown.form(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!shown.button("Button1")->isEnabled());
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 (golden::display + QStringList{"// ajouté à la main"}).join(u'\n'));
        QVERIFY(shown.display()->toPlainText().isEmpty());
        QVERIFY(!readBytes("CODE.DTA").contains("main"));

        // A reload after the cut restores the listing but leaves Copier disabled, as a reload
        // leaves Copier however it found it.
        shown.press("BitBtn3");
        QCOMPARE(displayLines(shown), golden::display);
        QVERIFY(!shown.button("Button1")->isEnabled());
    }

    // A rich editor would paste HTML paragraphs.
    void copierPutsThePlainTextAloneOnTheClipboard()
    {
        ShownForm shown;
        typeGoldenExample(shown);
        shown.press("BitBtn1");
        shown.press("Button1");
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        // Exactly one format is on the clipboard: plain text.
        QCOMPARE(data->formats(), QStringList{"text/plain"});
        QCOMPARE(data->text(), golden::display.join(u'\n'));
    }

    // With Copier disabled its Alt+C is no one's shortcut: it must not type
    // a "c" into the focused field and so change the key or a message.
    void anAltLetterNoControlTakesTypesNothing_data()
    {
        QTest::addColumn<QString>("control");
        for (const char *control : {"ECle", "Edit1", "Edit5", "Memo1"})
            QTest::newRow(control) << control;
    }

    void anAltLetterNoControlTakesTypesNothing()
    {
        QFETCH(QString, control);
        ShownForm shown;
        shown.typeInto("ECle", "k");
        QWidget *focused = shown.form().findChild<QWidget *>(control);
        focused->setFocus(Qt::TabFocusReason);
        QVERIFY(!shown.button("Button1")->isEnabled());
        // Alt with C, X and Q while Copier is disabled; none may reach the focused control as
        // text.
        for (const Qt::Key letter : {Qt::Key_C, Qt::Key_X, Qt::Key_Q})
            QTest::keyClick(focused, letter, Qt::AltModifier);
        QCOMPARE(shown.edit("ECle")->text(), QStringLiteral("k"));
        for (const char *field : {"Edit1", "Edit5"})
            QVERIFY(shown.edit(field)->text().isEmpty());
        QVERIFY(shown.display()->toPlainText().isEmpty());
        shown.press("BitBtn1");
        // The saved file holds only the key line: empty messages add no constants, and the key is
        // still the single k.
        QCOMPARE(readBytes("CODE.DTA"), QByteArray("CONST\r\n   cle = 'k';\r\n"));
    }

    void reloadLeavesCopierAsItWas()
    {
        ShownForm shown;
        typeGoldenExample(shown);
        shown.press("BitBtn1");
        shown.press("BitBtn3");
        // Copier stays enabled across a reload that follows a save.
        QVERIFY(shown.button("Button1")->isEnabled());
        QCOMPARE(displayLines(shown), golden::display);
    }

    // Under the UTF-8 choice, a listing in UTF-8 reads as its texts, not as
    // their bytes, even with no constant to say how.
    void reloadShowsAUtf8ListingReadably()
    {
        ShownForm shown;
        chooseStrings(shown, 1);
        // Choice 1 is the UTF-8 one; the file holds only a comment and no constant to decipher,
        // yet its Greek must read as letters.
        writeBytes("CODE.DTA", QStringLiteral("CONST\r\n   cle = 'A';\r\n  // mess1 = 'Ελλάδα'\r\n").toUtf8());
        shown.press("BitBtn3");
        QCOMPARE(displayLines(shown),
                 (QStringList{"CONST", "   cle = 'A';", QStringLiteral("  // mess1 = 'Ελλάδα'"), ""}));
    }

    // ReCharger reads a listing in the form chosen, which a save leaves at the
    // listing's own, unless only another form's reading has its comments say
    // what its constants decipher to.
    void reloadReadsTheListingInTheFormItsCommentsAgreeWith_data()
    {
        QTest::addColumn<int>("saved");    // the choice when saving
        QTest::addColumn<int>("reloaded"); // the choice when reloading
        QTest::addColumn<QString>("text");
        // The Windows-1252 bytes of "Ã©tÃ©" are the UTF-8 ones of "été".
        QTest::newRow("UTF-8 bytes in the Windows-1252 form") << 0 << 0 << QStringLiteral("Ã©tÃ©");
        QTest::newRow("the same bytes in the UTF-8 form") << 1 << 1 << QStringLiteral("été");
        QTest::newRow("Windows-1252 under the UTF-8 choice") << 0 << 1 << QStringLiteral("l'été");
        // ā and ō are C4 81 and C5 8D: bytes Windows-1252 leaves unassigned.
        QTest::newRow("UTF-8 under the Windows-1252 choice") << 1 << 0 << QStringLiteral("Tōkyō, ā");
        QTest::newRow("byte arrays under the Windows-1252 choice") << 2 << 0 << QStringLiteral("Été ☂");
    }

    void reloadReadsTheListingInTheFormItsCommentsAgreeWith()
    {
        QFETCH(int, saved);
        QFETCH(int, reloaded);
        QFETCH(QString, text);
        ShownForm shown;
        shown.typeInto("ECle", "A");
        shown.typeInto("Edit1", text);
        chooseStrings(shown, saved);
        shown.press("BitBtn1");
        // The display right after the save is the reference: reloading under the other choice must
        // reproduce it line for line.
        const QStringList display = displayLines(shown);
        // The save itself shows the typed text readably.
        QVERIFY(display.join(u'\n').contains(text));
        chooseStrings(shown, reloaded);
        shown.press("BitBtn3");
        QCOMPARE(displayLines(shown), display);
    }

    // A unit says the form its decode() is for: its texts read so, whatever
    // the choice, though their bytes would agree read the other way too.
    void reloadReadsAUnitInTheFormItDeclares()
    {
        ShownForm shown;
        // A unit built for the UTF-8 form and reloaded under the first, Windows-1252, choice must
        // still read as UTF-8.
        const ombrelis::ListingInput input = ombrelis::checkedListingInput(
            QStringLiteral("A"), ombrelis::slotMessages({QStringLiteral("été")}), ombrelis::ListingForm::Utf8Strings);
        const QByteArray unit = ombrelis::codeUnit(input, "Secrets");
        writeBytes("CODE.DTA", unit);
        chooseStrings(shown, 0);
        shown.press("BitBtn3");
        // The appended empty string matches the last element displayLines gives after the unit's
        // final line end.
        QCOMPARE(displayLines(shown), ombrelis::listingLines(unit, ombrelis::TextEncoding::Utf8) << QString());
    }

    // Neither form's comments agree with the constants: the choice decides.
    void reloadReadsAListingNoFormAgreesWithInTheFormChosen()
    {
        ShownForm shown;
        // The comment holds the UTF-8 of "été" while the constant is 'x', so only the chosen
        // encoding decides how the comment line shows.
        const QByteArray comment = "  // mess1 = '" + QStringLiteral("été").toUtf8() + "'";
        writeBytes("CODE.DTA", "CONST\r\n   cle = 'A';\r\n" + comment + "\r\n    _mess1 = 'x';\r\n");
        for (const int choice : {0, 1}) {
            chooseStrings(shown, choice);
            shown.press("BitBtn3");
            const auto encoding = choice == 0 ? ombrelis::TextEncoding::Windows1252 : ombrelis::TextEncoding::Utf8;
            // value(2) is the comment line; on a shorter display it yields an empty string and the
            // compare fails instead of reading out of range.
            QCOMPARE(displayLines(shown).value(2), ombrelis::decodeText(comment, encoding));
        }
    }

    void theStringsChosenDecideTheListingAndItsDecoder_data()
    {
        QTest::addColumn<int>("choice"); // the item chosen, from the first
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<ombrelis::ListingForm>("strings");
        // Under key "A" (65): é is E9 in Windows-1252, which becomes 2A, a "*";
        // it is C3 A9 in UTF-8, which become 04 and EA.
        const QByteArray comment = "  // mess1 = '" + QStringLiteral("é").toUtf8() + "'\r\n";
        QTest::newRow("8-bit Windows-1252")
            << 0 << QByteArray("CONST\r\n   cle = 'A';\r\n  // mess1 = '\xe9'\r\n    _mess1 = '*';\r\n")
            << ombrelis::ListingForm::Windows1252Strings;
        // This form writes the two enciphered bytes as #4#234, character codes instead of a quoted
        // string.
        QTest::newRow("8-bit UTF-8") << 1 << "CONST\r\n   cle = 'A';\r\n" + comment + "    _mess1 = #4#234;\r\n"
                                     << ombrelis::ListingForm::Utf8Strings;
        // The byte-array form writes the key too as bytes, one element holding 65, and the message
        // as a two-element array.
        QTest::newRow("16-bit Unicode")
            << 2
            << "CONST\r\n   cle : array[0..0] of Byte = (65);\r\n" + comment
                   + "    _mess1 : array[0..1] of Byte = (4, 234);\r\n"
            << ombrelis::ListingForm::Utf8ByteArrays;
    }

    void theStringsChosenDecideTheListingAndItsDecoder()
    {
        QFETCH(int, choice);
        QFETCH(QByteArray, listing);
        QFETCH(ombrelis::ListingForm, strings);
        ShownForm shown;
        shown.typeInto("ECle", "A");
        shown.typeInto("Edit1", QStringLiteral("é"));
        QTest::mouseClick(shown.control<QCheckBox>("CheckBox1"), Qt::LeftButton);
        // The box is checked, so the display ends with the decoder for the chosen form.
        chooseStrings(shown, choice);
        shown.press("BitBtn1");
        QCOMPARE(readBytes("CODE.DTA"), listing);
        const QStringList lines = displayLines(shown);
        // The decoder lines begin after the first empty line of the display, which ends the
        // listing.
        QCOMPARE(lines.mid(lines.indexOf(QString()) + 1), ombrelis::DecoderLines(strings));
    }

    void changingTheStringsEmptiesTheDisplay()
    {
        ShownForm shown;
        typeGoldenExample(shown);
        shown.press("BitBtn1");
        QVERIFY(shown.button("Button1")->isEnabled());
        // A choice made with the keyboard empties the display and disables Copier without
        // rewriting the saved file.
        chooseStrings(shown, 1);
        QVERIFY(shown.display()->toPlainText().isEmpty());
        QVERIFY(!shown.button("Button1")->isEnabled());
        QCOMPARE(readBytes("CODE.DTA"), golden::listing);
    }

    void theStringsChosenAreKeptFromOneRunToTheNext()
    {
        QByteArray settings;
        {
            ShownForm shown;
            chooseStrings(shown, 2);
            // Closing the window writes the settings file, whose bytes then seed the next run.
            shown.form().close();
            settings = readBytes(shown.settingsFile());
        }
        // The third choice is stored as Encoding=unicode under [Listing].
        QVERIFY(settings.contains("\n[Listing]\nEncoding=unicode\n"));
        ShownForm nextRun(settings);
        QCOMPARE(nextRun.control<QComboBox>("ComboBox1")->currentIndex(), 2);
        typeGoldenExample(nextRun);
        nextRun.press("BitBtn1");
        // The golden example saved under the restored choice comes out as a two-byte array.
        QVERIFY(readBytes("CODE.DTA").contains("_mess1 : array[0..1] of Byte = (162, 163);"));
    }

    void reloadShowsASixteenBitListingReadably()
    {
        ShownForm shown;
        const QString comment = QStringLiteral("  // mess1 = 'Été ☂'");
        // The array's nine entries equal the UTF-8 length of "Été ☂": two bytes for each accented
        // letter, one each for t and the space, three for the umbrella.
        writeBytes("CODE.DTA", "CONST\r\n   cle : array[0..0] of Byte = (65);\r\n" + comment.toUtf8()
                                   + "\r\n    _mess1 : array[0..8] of Byte = (4, 202, 181, 4, 234, 97, 35, 217, 195);\r\n");
        // No choice is made here; the comment must still show as the UTF-8 it was written in.
        shown.press("BitBtn3");
        QCOMPARE(displayLines(shown), (QStringList{"CONST", "   cle : array[0..0] of Byte = (65);", comment,
                                                   "    _mess1 : array[0..8] of Byte = (4, 202, 181, 4, 234, 97, 35, 217, 195);",
                                                   ""}));
    }

    void fermerClosesTheWindow()
    {
        ShownForm shown;
        // Alt+F is Fermer's shortcut; QTRY waits for the window to hide.
        QTest::keyClick(&shown.form(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(!shown.form().isVisible());
    }

    void controlsStandAtTheirDesignPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("CheckBox1") << "CheckBox1" << QRect(8, 7, 185, 17);
        QTest::newRow("ECle") << "ECle" << QRect(216, 4, 198, 23);
        QTest::newRow("Label1") << "Label1" << QRect(422, 8, 91, 16);
        QTest::newRow("Edit1") << "Edit1" << QRect(8, 33, 506, 24);
        QTest::newRow("Edit5") << "Edit5" << QRect(8, 140, 506, 24);
        QTest::newRow("Memo1") << "Memo1" << QRect(8, 170, 586, 200);
        QTest::newRow("BitBtn1") << "BitBtn1" << QRect(522, 3, 73, 33);
        QTest::newRow("Button1") << "Button1" << QRect(522, 39, 73, 33);
        QTest::newRow("BitBtn3") << "BitBtn3" << QRect(522, 74, 73, 33);
        QTest::newRow("Label2") << "Label2" << QRect(527, 112, 41, 16);
        QTest::newRow("BitBtn2") << "BitBtn2" << QRect(522, 131, 73, 33);
        // The row of its own along the bottom.
        QTest::newRow("Label3") << "Label3" << QRect(8, 381, 106, 16);
        QTest::newRow("ComboBox1") << "ComboBox1" << QRect(120, 377, 474, 23);
    }

    void controlsStandAtTheirDesignPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        ShownForm shown;
        // The window opens at 602 by 406 and cannot be shrunk below that.
        QCOMPARE(shown.form().size(), QSize(602, 406));
        QCOMPARE(shown.form().minimumSize(), QSize(602, 406));
        QCOMPARE(shown.form().findChild<QWidget *>(name)->geometry(), geometry);
    }

    // Grown 100 wider and 50 higher, each control follows the window's
    // edges it is anchored to: it moves with a right or bottom edge alone,
    // stretches between a left and a right (a top and a bottom) one.
    void controlsFollowTheirAnchorsOnResize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QMargins>("change"); // of left, top, right, bottom
        const QMargins none;
        const QMargins wider(0, 0, 100, 0);
        const QMargins right(100, 0, 100, 0);
        const QMargins down(0, 50, 0, 50);
        for (const char *edit : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
            QTest::newRow(edit) << edit << wider;
        QTest::newRow("Memo1") << "Memo1" << QMargins(0, 0, 100, 50);
        for (const char *control : {"BitBtn1", "Button1", "BitBtn3", "Label2", "BitBtn2"})
            QTest::newRow(control) << control << right;
        for (const char *control : {"CheckBox1", "ECle", "Label1"})
            QTest::newRow(control) << control << none;
        for (const char *control : {"Label3", "ComboBox1"})
            QTest::newRow(control) << control << down;
    }

    void controlsFollowTheirAnchorsOnResize()
    {
        QFETCH(QString, name);
        QFETCH(QMargins, change);
        ShownForm shown;
        const QWidget *control = shown.form().findChild<QWidget *>(name);
        const QRect before = control->geometry();
        shown.form().resize(shown.form().size() + QSize(100, 50));
        const QRect after = control->geometry();
        // Each margin is one edge's movement: a field stretched between left and right gains 100
        // at its right edge only, a control anchored right alone moves 100 at both side edges, and
        // the bottom row moves 50 at top and bottom.
        QCOMPARE(QMargins(after.left() - before.left(), after.top() - before.top(), after.right() - before.right(),
                          after.bottom() - before.bottom()),
                 change);
    }

    void tabFollowsTheDesignedOrder()
    {
        ShownForm shown;
        // Entering a field disables Copier, so the chain is read rather than walked with Tab.
        QStringList chain;
        // The focus chain is circular, so walking it from Edit1 ends back there; only visible
        // controls accepting Tab focus are listed.
        QWidget *widget = shown.edit("Edit1");
        do {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible())
                chain << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != shown.edit("Edit1"));
        QCOMPARE(chain, (QStringList{"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Memo1", "BitBtn1", "BitBtn2",
                                     "Button1", "CheckBox1", "ComboBox1", "BitBtn3", "ECle"}));
        shown.typeInto("ECle", "A");
        // Tab from the last control, ECle, wraps to Edit1.
        QTest::keyClick(shown.edit("ECle"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), shown.edit("Edit1"));
    }

    void everyControlIsNamedForAssistiveTechnology()
    {
        ShownForm shown;
        // Only direct children of the window are checked; each needs an accessible interface with
        // a non-empty name.
        for (QWidget *control : shown.form().findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
        // Nothing hidden is there to be reached.
        for (QWidget *control : shown.form().findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
    }

    void eachControlIsAnnouncedByItsVisibleText_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("description"); // help beyond the name
        QTest::newRow("CheckBox1") << "CheckBox1"
                                   << "La fonction Pascal decode suit le listing au prochain enregistrement";
        QTest::newRow("ECle") << "ECle" << "clé : 20 chars max";
        // Label1 and BitBtn2 expect no description at all.
        QTest::newRow("Label1") << "Label1" << "";
        QTest::newRow("Label2") << "Label2" << "Version du programme";
        QTest::newRow("BitBtn1") << "BitBtn1" << "crypte et sauve sur disque";
        QTest::newRow("Button1") << "Button1" << "Copie dans le presse-papiers";
        QTest::newRow("BitBtn3") << "BitBtn3" << "Recharge  les messages codés précédemment à partir du disque";
        QTest::newRow("BitBtn2") << "BitBtn2" << "";
        QTest::newRow("Edit1") << "Edit1" << "Texte chiffré dans la constante _mess1";
        QTest::newRow("Edit5") << "Edit5" << "Texte chiffré dans la constante _mess5";
        QTest::newRow("Memo1") << "Memo1"
                               << "La liste de codes, que Copier met dans le presse-papiers ; elle peut être modifiée "
                                  "avant";
        QTest::newRow("ComboBox1") << "ComboBox1"
                                   << "La forme de la liste : les caractères que ses textes peuvent porter ; son "
                                      "decode rend le texte dans les chaînes de tout programme";
    }

    void eachControlIsAnnouncedByItsVisibleText()
    {
        QFETCH(QString, control);
        QFETCH(QString, description);
        ShownForm shown;
        QWidget *widget = shown.form().findChild<QWidget *>(control);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QVERIFY(!visibleText(widget).isEmpty());
        // The accessible name is exactly the visible text, ampersands and any final colon removed.
        QCOMPARE(accessible->text(QAccessible::Name), visibleText(widget));
        if (const QLabel *label = labelOf(widget)) {
            // Readers that follow the relation find the label too.
            const auto relations = accessible->relations(QAccessible::Label);
            QCOMPARE(relations.size(), 1);
            // A labelled field has exactly one label relation, pointing at that label and carrying
            // its visible text as name.
            QCOMPARE(relations.first().first->object(), label);
            QCOMPARE(relations.first().first->text(QAccessible::Name), visibleText(label));
        }
        QCOMPARE(accessible->text(QAccessible::Description), description);
        // A reader says the name, then the description: never the same words twice.
        QVERIFY(accessible->text(QAccessible::Description) != accessible->text(QAccessible::Name));
    }

    // A reader says a closed choice's current item, which AT-SPI carries as
    // its name, and finds "Programme cible" through the label relation.
    void theChoiceIsAnnouncedByItsItemAndLabelledByItsLabel()
    {
        ShownForm shown;
        auto *combo = shown.control<QComboBox>("ComboBox1");
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(combo);
        for (const int choice : {0, 2}) {
            chooseStrings(shown, choice);
            // Name and value both carry the current item's text, checked for the first and third
            // items.
            QCOMPARE(accessible->text(QAccessible::Name), combo->itemText(choice));
            QCOMPARE(accessible->text(QAccessible::Value), combo->itemText(choice));
            QCOMPARE(accessible->role(), QAccessible::ComboBox);
            const auto labels = accessible->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            // Unlike visibleText, the relation's name keeps the label's colon.
            QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Programme cible :"));
        }
    }

    // Open, the list's items show and the current one has the focus; closed,
    // none shows, and the box alone has the focus.
    void theClosedListHoldsNeitherTheFocusNorAShownItem()
    {
        ShownForm shown;
        auto *combo = shown.control<QComboBox>("ComboBox1");
        chooseStrings(shown, 1);
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&shown.form());
        // The choice's first accessible child is its list, with one child per item.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(combo)->child(0);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 3);

        // Alt+Down opens the list.
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(combo->view()->isVisible());
        QList<QAccessibleInterface *> focused;
        QList<QAccessibleInterface *> showing;
        collectStates(list, focused, showing);
        // Opened on item 1, only that row reports the focus, and all three rows report showing.
        QVERIFY(focused.contains(list->child(1)));
        QVERIFY(!focused.contains(list->child(0)) && !focused.contains(list->child(2)));
        for (int row = 0; row < 3; ++row) {
            QVERIFY(showing.contains(list->child(row)));
            QCOMPARE(list->child(row)->text(QAccessible::Name), combo->itemText(row));
            QCOMPARE(list->child(row)->parent(), list);
            QCOMPARE(list->indexOfChild(list->child(row)), row);
        }

        // Escape closes the list without changing the current item, and the focus returns to the
        // box.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QTRY_VERIFY(!combo->view()->isVisible());
        QCOMPARE(QApplication::focusWidget(), combo);
        focused.clear();
        showing.clear();
        // Collected over the whole window, the box is the one focused object and no item reports
        // showing.
        collectStates(window, focused, showing);
        QCOMPARE(focused, QList<QAccessibleInterface *>{QAccessible::queryAccessibleInterface(combo)});
        for (int row = 0; row < 3; ++row)
            QVERIFY2(!showing.contains(list->child(row)), qPrintable(combo->itemText(row)));
        QCOMPARE(combo->currentIndex(), 1);
    }

    // A person scrolling over the window with the focus elsewhere would lose
    // the listing to a choice made by the way.
    void theWheelTurnsTheChoiceOnlyOnceItHasTheFocus()
    {
        ShownForm shown;
        auto *combo = shown.control<QComboBox>("ComboBox1");
        typeGoldenExample(shown);
        QTest::keyClick(shown.edit("Edit1"), Qt::Key_Return);
        QCOMPARE(displayLines(shown), golden::display);
        // Four notches, net 30 degrees toward later items, while Edit1 has the focus: none may
        // change the choice, move the focus or clear the display.
        for (const int degrees : {-15, -15, 15, -15})
            turnWheel(combo, degrees);
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), shown.edit("Edit1"));
        QCOMPARE(displayLines(shown), golden::display);
        QVERIFY(shown.button("Button1")->isEnabled());

        // Opening and closing the list gives the box the focus, after which one notch moves it to
        // item 1 and, like any change of choice, empties the display.
        QTest::mouseClick(combo, Qt::LeftButton);
        QTRY_VERIFY(combo->view()->isVisible());
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), combo);
        turnWheel(combo, -15);
        QCOMPARE(combo->currentIndex(), 1);
        QVERIFY(shown.display()->toPlainText().isEmpty());
    }

    void everyTextShowsWholeAndClearOfTheOtherControls()
    {
        ShownForm shown;
        const QList<QWidget *> controls = shown.form().findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        // Direct children only; labels and choices must be at least as wide as their size hint so
        // no text is cut, and no two controls may overlap.
        for (QWidget *control : controls) {
            // A choice's hint is as wide as its widest item.
            if (qobject_cast<QLabel *>(control) || qobject_cast<QComboBox *>(control))
                QVERIFY2(control->sizeHint().width() <= control->width(), qPrintable(control->objectName()));
            // Each control is compared with every other, both ways round, skipping itself.
            for (const QWidget *other : controls) {
                QVERIFY2(other == control || !other->geometry().intersects(control->geometry()),
                         qPrintable(control->objectName() + " / " + other->objectName()));
            }
        }
    }

    // The widest line of a byte array shows whole on one line of the display
    // at the window's design size, under every style Qt brings.
    void aDeclarationLineShowsWholeOnOneLineOfTheDisplay_data()
    {
        QTest::addColumn<QString>("style");
        // One row for each style this Qt build provides.
        for (const QString &style : QStyleFactory::keys())
            QTest::newRow(qPrintable(style)) << style;
    }

    void aDeclarationLineShowsWholeOnOneLineOfTheDisplay()
    {
        QFETCH(QString, style);
        const QString previous = QApplication::style()->name();
        QApplication::setStyle(style);
        // The guard restores the previous style even when a compare below ends the test early.
        const auto restoreStyle = qScopeGuard([&] { QApplication::setStyle(previous); });
        ShownForm shown;
        QCOMPARE(shown.form().size(), QSize(602, 406));
        // rightJustified pads with eights on the left, so the line is MaxDeclarationColumns
        // characters wide and ends in "      255,".
        shown.display()->setPlainText(QStringLiteral("      255,").rightJustified(ombrelis::MaxDeclarationColumns, u'8'));
        const QTextDocument *document = shown.display()->document();
        document->documentLayout()->blockBoundingRect(document->firstBlock()); // lays the line out
        // A single layout line means the display does not wrap the line at 602 by 406.
        QCOMPARE(document->firstBlock().layout()->lineCount(), 1);
    }

    // Older listings may hold a zero byte, where the display's text ends; the
    // empty line still ends it, as it ends any listing shown.
    void reloadShowsAListingUpToItsZeroByteThenTheEmptyLine_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QStringList>("display");
        // The key line every row but the UTF-8 one starts with.
        const QByteArray head = "CONST\r\n   cle = 'A';\r\n";
        // The text after the zero byte is dropped, and the display still ends with the empty
        // string.
        QTest::newRow("within a line") << 0 << head + "  // mess1 = 'a" + '\0' + "b'\r\n    _mess1 = 'x';\r\n"
                                       << QStringList{"CONST", "   cle = 'A';", "  // mess1 = 'a", ""};
        // A zero at the start of a line ends the display right after the key line.
        QTest::newRow("at a line's start") << 0 << head + '\0' + "  // mess1 = 'ab'\r\n"
                                           << QStringList{"CONST", "   cle = 'A';", ""};
        // A zero byte ends a UTF-8 listing the same way, right after its multibyte é.
        QTest::newRow("in a UTF-8 listing")
            << 1 << QStringLiteral("CONST\r\n  // mess1 = 'été").toUtf8() + '\0' + "'\r\n"
            << QStringList{"CONST", QStringLiteral("  // mess1 = 'été"), ""};
        // "é" is E9 in Windows-1252 and 2A ("*") enciphered under "A".
        QTest::newRow("in a Windows-1252 listing under the UTF-8 choice")
            << 1 << head + "  // mess1 = '\xe9'\r\n    _mess1 = '*';\r\n" + '\0'
            << QStringList{"CONST", "   cle = 'A';", QStringLiteral("  // mess1 = 'é'"), "    _mess1 = '*';", ""};
    }

    void reloadShowsAListingUpToItsZeroByteThenTheEmptyLine()
    {
        QFETCH(int, choice);
        QFETCH(QByteArray, listing);
        QFETCH(QStringList, display);
        ShownForm shown;
        chooseStrings(shown, choice);
        // The file is written after the choice is made and before the reload, so the listing read
        // is the row's own.
        writeBytes("CODE.DTA", listing);
        shown.press("BitBtn3");
        QCOMPARE(displayLines(shown), display);
    }
};

OMBRELIS_TEST_MAIN(UcodeTest)
#include "ucode_test.moc"
