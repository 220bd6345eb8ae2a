// Failures inside the window's actions end in an error box, and the program goes on.
#include "ui/error_box_watcher.h"
#include "ui/ombrelis_test_main.h"
#include "ui/shown_form.h"

#include "files/listing_file.h"
#include "ui/application_title.h"
#include "ui/error_display.h"

#include <QDir>
#include <QTest>

#include <sys/stat.h>

class ErrorDisplayTest : public QObject
{
    Q_OBJECT

private slots:
    // A period is added only when the text ends in a letter or digit, accented letters included; a
    // period, an exclamation mark, a closing parenthesis or an empty text is left as it is.
    void aFinalPeriodIsAddedAfterLettersAndDigits_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Disque plein" << "Disque plein.";
        QTest::newRow("digit") << "Erreur E/S 28" << "Erreur E/S 28.";
        QTest::newRow("period") << "Fin." << "Fin.";
        QTest::newRow("exclamation") << "Attention !" << "Attention !";
        QTest::newRow("parenthesis") << "code (5)" << "code (5)";
        QTest::newRow("accent") << "Accès refusé" << "Accès refusé.";
        QTest::newRow("empty") << "" << "";
    }

    void aFinalPeriodIsAddedAfterLettersAndDigits()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(withFinalPeriod(message), shown);
    }

    // The title is the file name up to its first dot: a lower-case name stays as it is, an
    // all-capital one is recased (OMBRELIS gives Ombrelis), and Mon.Outil.exe gives Mon.
    void theTitleComesFromTheExecutableName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("linux") << "/usr/bin/ombrelis" << "ombrelis";
        QTest::newRow("windows") << "C:/Outils/OMBRELIS.EXE" << "Ombrelis";
        QTest::newRow("several dots") << "/opt/Mon.Outil.exe" << "Mon";
    }

    void theTitleComesFromTheExecutableName()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(applicationTitle(path), title);
    }

    void reloadWithoutAListingShowsAnErrorBoxAndGoesOn_data()
    {
        QTest::addColumn<QString>("listing"); // what stands at CODE.DTA
        QTest::addColumn<QString>("error");
        // The text the design gives, then why, as ombrelis-cli says it.
        QTest::newRow("missing") << "missing" << "Impossible d'ouvrir le fichier CODE.DTA : le fichier n'existe pas.";
        QTest::newRow("directory") << "directory" << "Impossible d'ouvrir le fichier CODE.DTA : c'est un dossier.";
        QTest::newRow("fifo") << "fifo"
                              << "Impossible d'ouvrir le fichier CODE.DTA : un tube nommé n'est pas un fichier "
                                 "ordinaire.";
        // MaxListingBytes + 1 bytes of 'x', one past the bound.
        QTest::newRow("over the listing bound") << "too large" << "Le texte dépasse la capacité du mémo.";
        // Laid out, a line as long as a listing would freeze the window.
        QTest::newRow("one line of a whole listing") << "one long line" << "Le texte dépasse la capacité du mémo.";
    }

    // Each row puts something unusable at CODE.DTA, clicks BitBtn3 and expects exactly one error
    // box, then checks that the display, the title and saving are all as before.
    void reloadWithoutAListingShowsAnErrorBoxAndGoesOn()
    {
        QFETCH(QString, listing);
        QFETCH(QString, error);
        ShownForm shown;
        if (listing == "directory")
            QVERIFY(QDir().mkdir("CODE.DTA"));
        if (listing == "fifo")
            QCOMPARE(::mkfifo("CODE.DTA", 0600), 0);
        if (listing == "too large")
            writeBytes("CODE.DTA", QByteArray(ombrelis::MaxListingBytes + 1, 'x'));
        // 12 bytes of header, MaxListingBytes - 20 bytes of 'x' and a 2-byte line end make
        // MaxListingBytes - 6 bytes, under the bound, and the row still expects the capacity error
        // because of the single long line.
        if (listing == "one long line")
            writeBytes("CODE.DTA", "CONST\r\n  // " + QByteArray(ombrelis::MaxListingBytes - 20, 'x') + "\r\n");
        // Marks set before the click: the display text must survive the failure, and the title is
        // checked again once the window is active again.
        shown.display()->setPlainText(QStringLiteral("inchangé"));
        shown.form().setWindowTitle(QStringLiteral("titre après l'activation"));
        // Made after the setup, so only boxes opened by the click are recorded.
        ErrorBoxWatcher watcher;
        // The action reports its own failure before the click is over.
        QTest::mouseClick(shown.button("BitBtn3"), Qt::LeftButton);
        // Counted right after the click with no waiting, because the watcher closes the box while
        // the click is still being handled.
        QCOMPARE(watcher.boxes().size(), 1);
        const ErrorBoxWatcher::Box box = watcher.boxes().first();
        // The box title is derived from this test's own executable path by the same function the
        // title test covers.
        QCOMPARE(box.title, applicationTitle(QCoreApplication::applicationFilePath()));
        QCOMPARE(box.text, error);
        QVERIFY(box.modal);
        QCOMPARE(box.buttons, 1);

        QCOMPARE(shown.display()->toPlainText(), QStringLiteral("inchangé"));
        // The window is active again without its activation handler running twice.
        shown.form().activateWindow();
        QTRY_VERIFY(shown.form().isActiveWindow());
        QCOMPARE(shown.form().windowTitle(), QStringLiteral("titre après l'activation"));
        // And the program goes on.
        QDir().rmdir("CODE.DTA");
        // rmdir clears the directory row and remove clears the file and fifo rows; for the other
        // rows the call simply fails.
        QFile::remove("CODE.DTA");
        shown.typeInto("ECle", "A");
        shown.typeInto("Edit1", "ab");
        shown.press("BitBtn1");
        // Button1 is enabled after a save that succeeds, so this shows the window still works
        // after the error.
        QVERIFY(shown.button("Button1")->isEnabled());
    }

    void refusedInputShowsTheReasonAndWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // U+03C0 has no Windows-1252 form; 255 characters is one past the 254 the message allows.
        QTest::newRow("outside windows-1252")
            << "Edit2" << "π" << "Le message 2 contient le caractère U+03C0, absent du jeu Windows-1252.";
        QTest::newRow("too long") << "Edit4" << QString(255, u'x') << "Le message 4 dépasse 254 caractères.";
    }

    void refusedInputShowsTheReasonAndWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, error);
        ShownForm shown;
        shown.typeInto("ECle", "A");
        // toLatin1() gives the char pointer that typeInto and edit take; the temporary lives until
        // the end of the statement.
        shown.typeInto(field.toLatin1().constData(), text);
        ErrorBoxWatcher watcher;
        // Return in the field starts the save, whose box is then awaited with QTRY_COMPARE rather
        // than counted at once.
        QTest::keyClick(shown.edit(field.toLatin1().constData()), Qt::Key_Return);
        QTRY_COMPARE(watcher.boxes().size(), 1);
        QCOMPARE(watcher.boxes().first().text, error);
        // Refused input writes no listing and leaves Button1 disabled.
        QVERIFY(!QFile::exists("CODE.DTA"));
        QVERIFY(!shown.button("Button1")->isEnabled());
    }

    void aSaveThatCannotBeWrittenKeepsCopierDisabled()
    {
        ShownForm shown;
        // A directory at CODE.DTA lets the input be accepted but makes the write fail.
        QDir().mkdir("CODE.DTA");
        shown.typeInto("ECle", "A");
        shown.typeInto("Edit1", "ab");
        shown.display()->setPlainText(QStringLiteral("inchangé"));
        ErrorBoxWatcher watcher;
        shown.press("BitBtn1");
        QTRY_COMPARE(watcher.boxes().size(), 1);
        QCOMPARE(watcher.boxes().first().text,
                 QStringLiteral("Impossible d'enregistrer le fichier CODE.DTA : c'est un dossier."));
        // The failed save keeps Button1 disabled and the display untouched.
        QVERIFY(!shown.button("Button1")->isEnabled());
        QCOMPARE(shown.display()->toPlainText(), QStringLiteral("inchangé"));
    }
};

OMBRELIS_TEST_MAIN(ErrorDisplayTest)
#include "error_display_test.moc"
