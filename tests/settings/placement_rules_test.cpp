/*
 * Checks the rules for a window's saved placement and the settings file they live in, using Qt
 * Test. NormPos values are parsed from text, with the window's current rectangle as a fallback,
 * and formatted back as edges. Places off every screen are brought back, and show commands and
 * window states map to and from the numbers stored. The tests also check how IniFile::load treats
 * special files and files over MaxSettingsBytes, and that writing keys back preserves everything
 * else the text held.
 */
#include "settings/ini_file.h"
#include "settings/placement_rules.h"

#include "core/failure.h"
#include "support/temporary_work_dir.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// A settings file of exactly size bytes whose one key is [TCodeForm] ShowCmd=3.
QByteArray settingsOfSize(qint64 size)
{
    // The padding follows ';', so it forms a comment line. Justifying to size - 1 and adding '\n'
    // gives exactly size bytes; for example, 65536 gives 65535 bytes plus the newline.
    QByteArray bytes("[TCodeForm]\nShowCmd=3\n;");
    return bytes.leftJustified(size - 1, 'x') + '\n';
}

} // namespace

class PlacementRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void normPosIsReadAtCommasAndSpaces_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QRect>("rect");
        // The fallback, the window's current place, is (10,20)-(110,220).
        QTest::newRow("commas") << "1,2,301,402" << QRect(1, 2, 300, 400);
        // Spaces and commas both separate numbers, and a run of them, such as ",,", counts as one
        // separator. The values are edges, so a right edge of 301 gives a width of 300.
        QTest::newRow("spaces and commas") << " 1 , 2,,301   402" << QRect(1, 2, 300, 400);
        // A bad number keeps that current edge: left 10 and right 301 give a width of 100... the
        // fallback right edge 110 gives a width of 100, while top 2 and bottom 402 give a height
        // of 400.
        QTest::newRow("bad numbers keep the current edges") << "x,2,y,402" << QRect(10, 2, 100, 400);
        // Only the left edge is read, as 5; the fallback right edge 110 gives a width of 105, and
        // the fallback top and bottom stay at 20 and 220.
        QTest::newRow("missing numbers keep the current edges") << "5" << QRect(5, 20, 105, 200);
        QTest::newRow("empty") << "" << QRect(10, 20, 100, 200);
        // The row expects the left edge and the width each to be brought within 16777215.
        QTest::newRow("extreme numbers stay within a window's reach")
            << "-2147483648,0,2147483647,10" << QRect(-16777215, 0, 16777215, 10);
    }

    void normPosIsReadAtCommasAndSpaces()
    {
        QFETCH(QString, value);
        QFETCH(QRect, rect);
        QCOMPARE(parseNormPos(value, NormPos::fromRect(QRect(10, 20, 100, 200))).toRect(), rect);
    }

    void normPosIsWrittenAsEdges()
    {
        // Edges are written as left, top, right, bottom, with right = x + width: -4 + 602 = 598
        // and 20 + 378 = 398.
        QCOMPARE(formatNormPos(NormPos::fromRect(QRect(-4, 20, 602, 378))), QStringLiteral("-4,20,598,398"));
    }

    void aPlaceOffEveryScreenIsBroughtBack_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("inside") << QRect(100, 100, 602, 378) << QRect(100, 100, 602, 378);
        QTest::newRow("partly on the second screen") << QRect(1900, 10, 602, 378) << QRect(1900, 10, 602, 378);
        // The rectangle comes back to x 1318, which is 1920 minus its width of 602, so it ends at
        // the first screen's right edge; likewise "below" gives 702, which is 1080 minus 378.
        QTest::newRow("far right") << QRect(5000, 100, 602, 378) << QRect(1318, 100, 602, 378);
        QTest::newRow("far above left") << QRect(-3000, -900, 602, 378) << QRect(0, 0, 602, 378);
        QTest::newRow("below") << QRect(10, 2000, 602, 378) << QRect(10, 702, 602, 378);
    }

    void aPlaceOffEveryScreenIsBroughtBack()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, kept);
        const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
        QCOMPARE(keptOnScreen(rect, screens), kept);
    }

    void showCommandsMapToWindowStates()
    {
        // Every value other than 2, 3, 6 and 7, including -1 and 10, reads as Normal.
        for (const int normal : {0, 1, 4, 5, 8, 9, 10, -1})
            QCOMPARE(showCommandFromValue(normal), ShowCommand::Normal);
        for (const int minimized : {2, 6, 7})
            QCOMPARE(showCommandFromValue(minimized), ShowCommand::Minimized);
        QCOMPARE(showCommandFromValue(3), ShowCommand::Maximized);
    }

    void windowStatesAreStoredAsTheSystemStoresThem_data()
    {
        QTest::addColumn<Qt::WindowStates>("states");
        QTest::addColumn<int>("showCmd");
        QTest::addColumn<int>("flags");
        QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState) << 1 << 0;
        QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << 2 << 0;
        QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized) << 3 << 0;
        // A window minimised from maximised is stored as showCmd 2 with flags 2, and full screen
        // is stored as plain normal.
        QTest::newRow("minimised from maximised") << (Qt::WindowMinimized | Qt::WindowMaximized) << 2 << 2;
        QTest::newRow("full screen") << Qt::WindowStates(Qt::WindowFullScreen) << 1 << 0;
    }

    void windowStatesAreStoredAsTheSystemStoresThem()
    {
        QFETCH(Qt::WindowStates, states);
        QFETCH(int, showCmd);
        QFETCH(int, flags);
        const ShowCommand command = showCommandOf(states);
        QCOMPARE(showCmdValue(command), showCmd);
        QCOMPARE(showCommandFromValue(showCmd), command);
        QCOMPARE(placementFlags(states), flags);
    }

    void settingsFilesAreReadWithoutWaitingAndWithinTheirBound_data()
    {
        QTest::addColumn<QString>("file"); // what stands at the settings path
        QTest::addColumn<QString>("error"); // none: read; %1 stands for the path
        QTest::addColumn<int>("showCmd");   // read from the file, 0 when none
        const QString cannotOpen = "Impossible d'ouvrir le fichier %1";
        // A missing file, or a link to nothing, reads as empty settings with no failure, so
        // ShowCmd falls back to 0 through value_or.
        QTest::newRow("missing") << "missing" << "" << 0;
        QTest::newRow("dangling link") << "dangling link" << "" << 0;
        QTest::newRow("at the bound") << "at the bound" << "" << 3;
        QTest::newRow("over the bound")
            << "over the bound" << "Le fichier %1 dépasse 65536 octets : ce n'est pas un fichier de réglages" << 0;
        // A fifo with no writer, a character device and a directory are each expected to fail with
        // the same "cannot open" message instead of being waited on or read without end.
        QTest::newRow("fifo") << "fifo" << cannotOpen << 0;
        QTest::newRow("link to a character device") << "link to /dev/zero" << cannotOpen << 0;
        QTest::newRow("directory") << "directory" << cannotOpen << 0;
        // A path of "-" is read as a file of that name in the work directory.
        QTest::newRow("named -") << "named -" << "" << 3;
    }

    void settingsFilesAreReadWithoutWaitingAndWithinTheirBound()
    {
        QFETCH(QString, file);
        QFETCH(QString, error);
        QFETCH(int, showCmd);
        const TemporaryWorkDir directory;
        QString path = directory.filePath("ombrelis.INI");
        // The lambda captures path by reference, so the "named -" row writes to "-" once path has
        // been changed.
        const auto write = [&](const QByteArray &bytes) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(bytes), bytes.size());
        };
        if (file == "dangling link")
            QVERIFY(QFile::link(directory.filePath("absent"), path));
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
            const IniFile ini = IniFile::load(path);
            QCOMPARE(ini.intValue("TCodeForm", "ShowCmd").value_or(0), showCmd);
        } catch (const ombrelis::Failure &thrown) {
            failure = thrown.message();
        }
        // %1 is filled with the path actually used, which is "-" in the last row.
        QCOMPARE(failure, error.isEmpty() ? QString() : error.arg(path));
    }

    void iniFilesKeepWhatTheyHoldBesidesTheKeysSet()
    {
        // Section and key names match whatever their case, so "[tcodeform]" and "flags" are found.
        // NormPos in [Autre] is not seen from TCodeForm.
        IniFile ini = IniFile::fromText("; réglages\r\n[Autre]\r\nNormPos=1,2,3,4\r\n\r\n"
                                        "[tcodeform]\r\nflags = 7\r\nPropre=\xff\r\n\r\n[Fin]\r\nx=1\r\n");
        QCOMPARE(ini.value("TCodeForm", "Flags"), std::optional<QString>("7"));
        QCOMPARE(ini.value("TCodeForm", "NormPos"), std::nullopt);
        QCOMPARE(ini.value("Absente", "Flags"), std::nullopt);
        // Setting a key that exists rewrites its line as "Flags=0" in place. A new key goes at the
        // end of its section, before the blank line, and a new section goes at the end of the file
        // after a blank line. Other bytes, such as \xff, are kept.
        ini.setValue("TCodeForm", "Flags", "0");
        ini.setValue("TCodeForm", "ShowCmd", "1");
        ini.setValue("Nouvelle", "FormVersion", "0");
        // Written back with the file's own CR LF line ends.
        QCOMPARE(ini.toText(), QByteArray("; réglages\r\n[Autre]\r\nNormPos=1,2,3,4\r\n\r\n"
                                          "[tcodeform]\r\nFlags=0\r\nPropre=\xff\r\nShowCmd=1\r\n\r\n[Fin]\r\nx=1\r\n\r\n"
                                          "[Nouvelle]\r\nFormVersion=0\r\n"));
    }
};

// QTEST_GUILESS_MAIN runs every private slot in order without a GUI application. The .moc include
// is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(PlacementRulesTest)
#include "placement_rules_test.moc"
