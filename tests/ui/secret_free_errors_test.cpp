// Every refusal of the window, given a text holding a secret: its error box
// names the field, and a character by its code point, without repeating
// any of the text.
#include "ui/error_box_watcher.h"
#include "ui/ombrelis_test_main.h"
#include "ui/shown_form.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

namespace {

// Every message row starts with this text and the key rows with its "S3CR3T" part, so finding
// "S3CR3T" in a box means the text was echoed; its 14 characters count toward the length rows.
const QString Secret = QStringLiteral("c2tfS3CR3TWGNY");
// The errors name this letter only as U+043C; it is one character but two UTF-8 bytes, which the
// UTF-8 length row relies on.
const QString Lacking = QStringLiteral("м");

// Pastes text into a field, as a secret usually comes.
void pasteInto(ShownForm &shown, const char *field, const QString &text)
{
    // The text goes through the clipboard and Ctrl+V, so the field receives it the way a pasted
    // secret arrives.
    QGuiApplication::clipboard()->setText(text);
    QLineEdit *edit = shown.edit(field);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class SecretFreeErrorsTest : public QObject
{
    Q_OBJECT

private slots:
    void aRefusalRepeatsNoTextOfTheKeyOrAMessage_data()
    {
        // An index set on ComboBox1 before the text goes in, so each row runs under the choice
        // whose limit it probes.
        QTest::addColumn<int>("choice"); // the strings of the program, from the first
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("key with a character windows-1252 lacks")
            << 0 << "ECle" << "S3CR3T" + Lacking << "La clé contient le caractère U+043C, absent du jeu Windows-1252.";
        QTest::newRow("key with a control character")
            << 1 << "ECle" << "S3CR3T\x1b" << "La clé contient un caractère de contrôle (U+001B)";
        QTest::newRow("message with a character windows-1252 lacks")
            << 0 << "Edit2" << Secret + Lacking
            << "Le message 2 contient le caractère U+043C, absent du jeu Windows-1252.";
        // The 14 characters of Secret plus 241 x make 255, one past the 254 allowed.
        QTest::newRow("message too long") << 0 << "Edit3" << Secret + QString(241, u'x')
                                          << "Le message 3 dépasse 254 caractères.";
        // The 14 ASCII bytes plus 121 two-byte letters make 256 UTF-8 bytes, past 254, although
        // the text is only 135 characters long.
        QTest::newRow("message too long in utf-8")
            << 1 << "Edit1" << Secret + Lacking.repeated(121) << "Le message 1 dépasse 254 octets en UTF-8.";
        QTest::newRow("message with a control character")
            << 2 << "Edit4" << Secret + "\x01" << "Le message 4 contient un caractère de contrôle (U+0001)";
        QTest::newRow("message with a line separator")
            << 0 << "Edit5" << Secret + QStringLiteral("\u2028x") << "Le message 5 contient un saut de ligne.";
        QTest::newRow("message with a noncharacter")
            << 1 << "Edit1" << Secret + QStringLiteral("\uFFFE")
            << "Le message 1 contient U+FFFE, un non-caractère d'Unicode, que decode ne rend pas tel quel.";
    }

    void aRefusalRepeatsNoTextOfTheKeyOrAMessage()
    {
        QFETCH(int, choice);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, error);
        ShownForm shown;
        auto *combo = shown.control<QComboBox>("ComboBox1");
        combo->setCurrentIndex(choice);
        // OK needs a non-empty key: a row pasting into the key gets its key from the paste and "m"
        // as a message, and every other row types the key "A" first.
        if (field == "ECle")
            shown.typeInto("Edit1", "m");
        else
            shown.typeInto("ECle", "A");
        pasteInto(shown, field.toLatin1().constData(), text);
        // Confirms the field took the whole text, so the refusal concerns that text and not a
        // shortened one.
        QCOMPARE(shown.edit(field.toLatin1().constData())->text(), text);
        // Watching starts before the press so that the box the press opens is seen.
        ErrorBoxWatcher watcher;
        shown.press("BitBtn1");
        QTRY_COMPARE(watcher.boxes().size(), 1);
        const QString shownError = watcher.boxes().first().text;
        QCOMPARE(shownError, error);
        // Besides the exact wording, the box holds neither the secret's core nor the offending
        // letter itself.
        QVERIFY(!shownError.contains(QStringLiteral("S3CR3T")));
        QVERIFY(!shownError.contains(Lacking));
        // A refused save writes no listing.
        QVERIFY(!QFile::exists("CODE.DTA"));
    }
};

OMBRELIS_TEST_MAIN(SecretFreeErrorsTest)
#include "secret_free_errors_test.moc"
