/*
 * Tests the window-place settings: how NormPos text is read and written as edges, how a saved
 * rectangle is fitted onto a list of screens, how window states map to ShowCmd and Flags numbers,
 * and how IniFile loads, bounds, edits and writes back a settings file. Each data-driven slot
 * pairs a *_data function, which fills rows, with a test function that fetches each row's columns
 * by name, so names and types must match in both. The parsing tests pass a fallback rectangle
 * whose edges are kept for any number that is missing or unreadable. The file tests work inside a
 * TemporaryWorkDir so that relative paths land in a fresh directory.
 */
#include "settings/ini_file.h"
#include "settings/window_place.h"

#include "base/failure.h"
#include "support/temporary_work_dir.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// A settings file of exactly size bytes whose one key is [TCodeForm] ShowCmd=3.
QByteArray settingsOfSize(qint64 size)
{
    // The padding goes on its own line after ';' so ShowCmd=3 stays intact; the text is 23 bytes,
    // and leftJustified pads but never cuts, so size must be at least 24 for the result to be
    // exactly size bytes.
    QByteArray bytes("[TCodeForm]\nShowCmd=3\n;");
    // For example, settingsOfSize(65536) gives 23 text bytes, 65512 'x' and one final '\n'.
    return bytes.leftJustified(size - 1, 'x') + '\n';
}

} // namespace

class WindowPlaceTest : public QObject
{
    Q_OBJECT

private slots:
    void normPosIsReadAtCommasAndSpaces_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QRect>("rect");
        // The fallback, the window's current place, is (10,20)-(110,220).
        QTest::newRow("commas") << "1,2,301,402" << QRect(1, 2, 300, 400);
        // Spaces and repeated commas all separate numbers, and the empty field between ",," adds
        // no number.
        QTest::newRow("spaces and commas") << " 1 , 2,,301   402" << QRect(1, 2, 300, 400);
        // An unreadable number keeps that edge of the fallback: left 10 and right 110 stay, giving
        // width 100, while top 2 and bottom 402 give height 400.
        QTest::newRow("bad numbers keep the current edges") << "x,2,y,402" << QRect(10, 2, 100, 400);
        // Only the left edge is given, so right 110 and bottom 220 come from the fallback and the
        // width is 110 - 5 = 105.
        QTest::newRow("missing numbers keep the current edges") << "5" << QRect(5, 20, 105, 200);
        QTest::newRow("empty") << "" << QRect(10, 20, 100, 200);
        // Edges are clamped to 16777215, Qt's largest widget size, in both directions: the left
        // edge becomes -16777215 and the width 16777215.
        QTest::newRow("extreme numbers stay within a window's reach")
            << "-2147483648,0,2147483647,10" << QRect(-16777215, 0, 16777215, 10);
    }

    void normPosIsReadAtCommasAndSpaces()
    {
        QFETCH(QString, value);
        QFETCH(QRect, rect);
        // toRect turns the parsed edges back into a QRect, so the expected values are given as
        // position and size.
        QCOMPARE(parseNormPos(value, NormPos::fromRect(QRect(10, 20, 100, 200))).toRect(), rect);
    }

    void normPosIsWrittenAsEdges()
    {
        // Width and height are added back to the corner: -4 + 602 = 598 and 20 + 378 = 398.
        QCOMPARE(formatNormPos(NormPos::fromRect(QRect(-4, 20, 602, 378))), QStringLiteral("-4,20,598,398"));
    }

    // Never larger than the screen that shows most of it, and within it.
    void aPlaceIsKeptWithinAScreen_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("inside") << QRect(100, 100, 602, 406) << QRect(100, 100, 602, 406);
        // Of the span 1900..2502, 20 pixels lie on the first screen and 582 on the second, so the
        // window moves onto the second screen, starting at 1920.
        QTest::newRow("mostly on the second screen") << QRect(1900, 10, 602, 406) << QRect(1920, 10, 602, 406);
        // 420 pixels lie on the first screen against 182 on the second, so it stays there and
        // slides left to 1920 - 602 = 1318.
        QTest::newRow("mostly on the first screen") << QRect(1500, 10, 602, 406) << QRect(1318, 10, 602, 406);
        // Touching no screen, it goes onto the first one, at 1318, and not onto the nearer second
        // screen.
        QTest::newRow("far right") << QRect(5000, 100, 602, 406) << QRect(1318, 100, 602, 406);
        QTest::newRow("far above left") << QRect(-3000, -900, 602, 406) << QRect(0, 0, 602, 406);
        // The bottom is clamped: 1080 - 406 = 674.
        QTest::newRow("below") << QRect(10, 2000, 602, 406) << QRect(10, 674, 602, 406);
        // Both screens are covered equally; the first is taken and the size is cut to that screen.
        QTest::newRow("larger than any screen") << QRect(0, 0, 16777215, 16777215) << QRect(0, 0, 1920, 1080);
        // 1820 pixels lie on the first screen against 1180 on the second; cut to 1920 wide, the
        // window starts at 0.
        QTest::newRow("wider than the screen") << QRect(100, 50, 3000, 406) << QRect(0, 50, 1920, 406);
        // A saved place under the minimum opens at the minimum, on the screen.
        QTest::newRow("smaller than the minimum, by the corner")
            << QRect(1800, 1000, 100, 50) << QRect(1318, 674, 602, 406);
        // Growing keeps the top-left corner when the grown rectangle still fits.
        QTest::newRow("smaller than the minimum, inside") << QRect(10, 20, 30, 40) << QRect(10, 20, 602, 406);
    }

    void aPlaceIsKeptWithinAScreen()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, placed);
        const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
        // The third argument is the minimum size that every placed rectangle is grown to.
        QCOMPARE(placedOnScreen(rect, screens, QSize(602, 406)), placed);
    }

    void windowStatesAreStoredAsTheSystemStoresThemAndReadBack_data()
    {
        QTest::addColumn<Qt::WindowStates>("states");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Qt::WindowStates>("restored");
        // ShowCmd 1, 2 and 3 stand for normal, minimised and maximised.
        QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState) << "Flags=0\nShowCmd=1\n"
                                << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << "Flags=0\nShowCmd=2\n"
                                   << Qt::WindowStates(Qt::WindowMinimized);
        QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized) << "Flags=0\nShowCmd=3\n"
                                   << Qt::WindowStates(Qt::WindowMaximized);
        // Flags=2 records that the minimised window goes back to maximised.
        QTest::newRow("minimised from maximised") << (Qt::WindowMinimized | Qt::WindowMaximized)
                                                  << "Flags=2\nShowCmd=2\n"
                                                  << (Qt::WindowMinimized | Qt::WindowMaximized);
        // Full screen has no stored form: it is written as a normal window and read back as one.
        QTest::newRow("full screen") << Qt::WindowStates(Qt::WindowFullScreen) << "Flags=0\nShowCmd=1\n"
                                     << Qt::WindowStates(Qt::WindowNoState);
    }

    void windowStatesAreStoredAsTheSystemStoresThemAndReadBack()
    {
        QFETCH(Qt::WindowStates, states);
        QFETCH(QString, stored);
        QFETCH(Qt::WindowStates, restored);
        // With one 1920x1080 screen the saved rectangle at (10,20) already fits, so it comes back
        // unchanged as the normal place.
        const ScreenContext context{QStringLiteral("(1920x1080)"), 96, {QRect(0, 0, 1920, 1080)}, QSize()};
        IniFile ini;
        storePlace(ini, QRect(10, 20, 602, 406), windowStateOf(states), context, false);
        // Only a substring is checked, so Flags must come directly before ShowCmd, while the other
        // keys storePlace writes are not compared.
        QVERIFY(ini.toText().contains(stored.toLatin1()));
        const WindowPlace place = restoredPlace(ini, context, QRect());
        QCOMPARE(windowStatesOf(place.state), restored);
        QCOMPARE(place.normal, std::optional<QRect>(QRect(10, 20, 602, 406)));
    }

    // The numbers other programs write too.
    void showCommandsReadAsTheSystemReadsThem()
    {
        // The file holds only ShowCmd and Flags, so the state read depends on these two numbers
        // alone.
        const auto stateFor = [](int showCmd, int flags) {
            const IniFile ini = IniFile::fromText(
                QStringLiteral("[TCodeForm]\nShowCmd=%1\nFlags=%2\n").arg(showCmd).arg(flags).toLatin1());
            return restoredPlace(ini, ScreenContext{}, QRect()).state;
        };
        // Any number not read as minimised or maximised, -1 included, reads as normal.
        for (const int normal : {0, 1, 4, 5, 8, 9, 10, -1})
            QCOMPARE(stateFor(normal, 0), WindowState::Normal);
        for (const int minimized : {2, 6, 7}) {
            QCOMPARE(stateFor(minimized, 0), WindowState::Minimized);
            // Flags=2 changes only how a minimised window is read.
            QCOMPARE(stateFor(minimized, 2), WindowState::MinimizedFromMaximized);
        }
        QCOMPARE(stateFor(3, 0), WindowState::Maximized);
        // Maximised stays maximised whatever Flags holds.
        QCOMPARE(stateFor(3, 2), WindowState::Maximized);
    }

    void settingsFilesAreReadWithoutWaitingAndWithinTheirBound_data()
    {
        QTest::addColumn<QString>("file"); // what stands at the settings path
        QTest::addColumn<QString>("error"); // none: read; %1 stands for the path
        QTest::addColumn<int>("showCmd");   // read from the file, 0 when none
        // Messages are French and are matched exactly; %1 is filled in with the path later.
        const QString cannotOpen = "Impossible d'ouvrir le fichier %1 : ";
        const QString fifo = cannotOpen + "un tube nommé n'est pas un fichier ordinaire";
        const QString device = cannotOpen + "un périphérique n'est pas un fichier ordinaire";
        // A missing file, or a link that points to nothing, loads as an empty settings file
        // without error, so ShowCmd reads 0.
        QTest::newRow("missing") << "missing" << "" << 0;
        QTest::newRow("dangling link") << "dangling link" << "" << 0;
        QTest::newRow("at the bound") << "at the bound" << "" << 3;
        QTest::newRow("over the bound")
            << "over the bound" << "Le fichier %1 dépasse 65536 octets : ce n'est pas un fichier de réglages" << 0;
        // Opening a named pipe for reading would block until a writer opens it, so load must
        // refuse it instead of waiting.
        QTest::newRow("fifo") << "fifo" << fifo << 0;
        // Reading /dev/zero through the link would never end, so it must be refused as not a
        // regular file.
        QTest::newRow("link to a character device") << "link to /dev/zero" << device << 0;
        QTest::newRow("directory") << "directory" << cannotOpen + "c'est un dossier" << 0;
        // Here "-" is an ordinary relative name, found inside the temporary directory, and not
        // standard input.
        QTest::newRow("named -, a name like any other") << "named -" << "" << 3;
    }

    void settingsFilesAreReadWithoutWaitingAndWithinTheirBound()
    {
        QFETCH(QString, file);
        QFETCH(QString, error);
        QFETCH(int, showCmd);
        // Makes the temporary directory current for this row, so relative paths such as "-" land
        // there.
        const TemporaryWorkDir directory;
        QString path = directory.filePath("ombrelis.INI");
        // Captures path by reference, so in the "named -" case it writes to "-" once path has been
        // changed.
        const auto write = [&](const QByteArray &bytes) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(bytes), bytes.size());
        };
        if (file == "dangling link")
            QVERIFY(QFile::link(directory.filePath("absent"), path));
        // Exactly MaxSettingsBytes is still read; one byte more is refused.
        if (file == "at the bound")
            write(settingsOfSize(MaxSettingsBytes));
        if (file == "over the bound")
            write(settingsOfSize(MaxSettingsBytes + 1));
        if (file == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (file == "link to /dev/zero")
            QVERIFY(QFile::link("/dev/zero", path));
        if (file == "directory")
            QVERIFY(QDir().mkdir(path));
        if (file == "named -") {
            path = "-";
            write("[TCodeForm]\nShowCmd=3\n");
        }

        QString failure;
        try {
            // If load throws, the QCOMPARE is skipped and the message goes into failure; on
            // success failure stays a null QString.
            const IniFile ini = IniFile::load(path);
            QCOMPARE(ini.intValue("TCodeForm", "ShowCmd").value_or(0), showCmd);
        } catch (const ombrelis::Failure &thrown) {
            failure = thrown.message();
        }
        // An empty expected error means no exception is expected; otherwise %1 becomes the path,
        // which is "-" in the last row.
        QCOMPARE(failure, error.isEmpty() ? QString() : error.arg(path));
    }

    // What load() would refuse is never written: the file stays as it was.
    void aSettingsFileIsNeverWrittenPastTheBoundItIsReadWithin()
    {
        const TemporaryWorkDir directory;
        const QString path = directory.filePath("ombrelis.INI");
        // The file starts exactly at the bound, so any byte that setValue adds pushes it over.
        const QByteArray atTheBound = settingsOfSize(MaxSettingsBytes);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(atTheBound), atTheBound.size());
        out.close();
        IniFile ini = IniFile::load(path);
        // Adds a key the file does not yet hold, making the text longer than MaxSettingsBytes.
        ini.setValue("TCodeForm", "NormPos", "1,2,603,408");
        QString failure;
        try {
            ini.save(path);
        } catch (const ombrelis::Failure &thrown) {
            failure = thrown.message();
            // The failure kind is checked as well as the message.
            QCOMPARE(thrown.kind(), ombrelis::Failure::Kind::TooLarge);
        }
        QCOMPARE(failure, QStringLiteral("Le fichier %1 dépasserait 65536 octets : les réglages n'y sont pas enregistrés")
                              .arg(path));
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The file still holds its original bytes, so a refused save leaves it untouched.
        QCOMPARE(in.readAll(), atTheBound);
    }

    void aByteOrderMarkHidesNoSectionAndIsKept()
    {
        // The text starts with the UTF-8 byte order mark, and the section right after it must
        // still be found.
        IniFile ini = IniFile::fromText("\xef\xbb\xbf[Listing]\r\nEncoding=unicode\r\n");
        QCOMPARE(ini.value("Listing", "Encoding"), std::optional<QString>("unicode"));
        ini.setValue("Listing", "Encoding", "utf-8");
        // Both the mark and the CR LF line ends are written back.
        QCOMPARE(ini.toText(), QByteArray("\xef\xbb\xbf[Listing]\r\nEncoding=utf-8\r\n"));
    }

    void iniFilesKeepWhatTheyHoldBesidesTheKeysSet()
    {
        IniFile ini = IniFile::fromText("; réglages\r\n[Autre]\r\nNormPos=1,2,3,4\r\n\r\n"
                                        "[tcodeform]\r\nflags = 7\r\nPropre=\xff\r\n\r\n[Fin]\r\nx=1\r\n");
        // Section and key names match without regard to case, and spaces around '=' are dropped.
        QCOMPARE(ini.value("TCodeForm", "Flags"), std::optional<QString>("7"));
        // NormPos exists only under [Autre], so it is not found in TCodeForm.
        QCOMPARE(ini.value("TCodeForm", "NormPos"), std::nullopt);
        QCOMPARE(ini.value("Absente", "Flags"), std::nullopt);
        // An existing key is rewritten in place with the spelling given here, "Flags", while the
        // section keeps its own spelling "[tcodeform]".
        ini.setValue("TCodeForm", "Flags", "0");
        // A new key goes at the end of its section, before the blank line that ends it.
        ini.setValue("TCodeForm", "ShowCmd", "1");
        // A missing section is added at the end of the file, after a blank line.
        ini.setValue("Nouvelle", "FormVersion", "0");
        // Written back with the file's own CR LF line ends.
        QCOMPARE(ini.toText(), QByteArray("; réglages\r\n[Autre]\r\nNormPos=1,2,3,4\r\n\r\n"
                                          "[tcodeform]\r\nFlags=0\r\nPropre=\xff\r\nShowCmd=1\r\n\r\n[Fin]\r\nx=1\r\n\r\n"
                                          "[Nouvelle]\r\nFormVersion=0\r\n"));
    }
};

// Runs the tests without a GUI application, since none of them shows a window.
QTEST_GUILESS_MAIN(WindowPlaceTest)
#include "window_place_test.moc"
