// The window reopens where it was closed, through its settings file.
#include "ui/error_box_watcher.h"
#include "ui/ombrelis_test_main.h"
#include "ui/shown_form.h"

#include "files/listing_file.h"
#include "settings/ini_file.h"
#include "settings/settings_path.h"
#include "settings/window_place.h"
#include "ui/form_placement.h"

#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace {

// What lstat says of a path, enough to tell that it was left as it was.
struct FileState
{
    mode_t mode = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0; // nanoseconds

    // lstat does not follow a symbolic link, so a link is compared as the link itself; a path that
    // cannot be read gives all zeroes, which equals any other such path.
    static FileState of(const QString &path)
    {
        struct stat status;
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            return {};
        // Seconds and nanoseconds of st_mtim are joined into one count: 2 s and 5 ns give
        // 2000000005.
        return {status.st_mode, status.st_ino, status.st_size,
                qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
    }
    bool operator==(const FileState &) const = default;
};

// Uses the primary screen's full size, not its available area, written as e.g. "(1920x1080)", the
// suffix the settings keys carry after NormPos and MinMaxPos.
QString suffix()
{
    const QSize size = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height());
}

int pixelsPerInch()
{
    // Logical dots per inch rounded to a whole number, as expected under PixelsPerInch, e.g. 96.
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
}

// %S stands for the current resolution suffix, %P for the current pixels per inch.
QByteArray settings(const QString &text)
{
    // On a 1920x1080 screen at 96, "NormPos%S=" gives "NormPos(1920x1080)=" and "PixelsPerInch=%P"
    // gives "PixelsPerInch=96"; Latin-1 because files are compared as bytes.
    return QString(text).replace("%S", suffix()).replace("%P", QString::number(pixelsPerInch())).toLatin1();
}

// The window's design size, which is also its smallest.
const QSize designSize(602, 406);

// The design size with its centre on the centre of the primary screen's available area, where a
// first run or an unusable placement opens.
QRect centred()
{
    QRect rect(QPoint(0, 0), designSize);
    rect.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    return rect;
}

// Where a window placed far below and right of the screen is brought back.
QRect broughtBackToTheCorner()
{
    // QRect::right() and bottom() are the last pixel, so adding 1 gives the edge; on an available
    // area of 0,0 1920x1080 the window lands at 1318,674.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    return QRect(QPoint(available.right() + 1 - designSize.width(), available.bottom() + 1 - designSize.height()),
                 designSize);
}

} // namespace

class FormPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    // Without a settings file the window is centred, and opening alone writes no file.
    void firstRunOpensCentredAtTheDesignSize()
    {
        ShownForm shown;
        QCOMPARE(shown.form().geometry(), centred());
        QVERIFY(!QFile::exists(shown.settingsFile()));
    }

    void theSettingsFileIsNamedAfterTheProgramInTheConfigurationDirectory()
    {
        QTemporaryDir configuration;
        const ScopedConfigHome configHome(configuration.path());
        // The name is the executable's base name plus ".INI" inside XDG_CONFIG_HOME, the same rule
        // PrivateHome uses for the real file.
        QCOMPARE(settingsFilePath(), configuration.filePath("form_placement_test.INI"));
    }

    void closingWritesThePlaceThatTheNextRunRestores()
    {
        QByteArray written;
        {
            ShownForm shown;
            shown.form().setGeometry(30, 40, 650, 420);
            shown.form().close();
            written = readBytes(shown.settingsFile());
            // NormPos stores left, top, then left plus width and top plus height: 30+650=680 and
            // 40+420=460; the same rectangle goes under both the resolution-suffixed and the plain
            // key, and a [Listing] section follows.
            QCOMPARE(written, settings("[TCodeForm]\nFormVersion=0\nFlags=0\nShowCmd=1\nPixelsPerInch=%P\n"
                                       "MinMaxPos%S=-1,-1,-1,-1\nMinMaxPos=-1,-1,-1,-1\n"
                                       "NormPos%S=30,40,680,460\nNormPos=30,40,680,460\nVisible=0\n"
                                       "\n[Listing]\nEncoding=windows-1252\n"));
            // Destroying the window once it was closed saves nothing more.
            shown.form().setGeometry(1, 2, 650, 420);
            shown.destroyForm();
            QCOMPARE(readBytes(shown.settingsFile()), written);
        }
        // A new window started from exactly those bytes restores the rectangle that was closed.
        ShownForm nextRun(written);
        QCOMPARE(nextRun.form().geometry(), QRect(30, 40, 650, 420));
    }

    // Saved while the window still exists: never from a destructor, where an
    // error box would open over a window being torn down.
    void anApplicationEndingWithTheWindowOpenSavesItAsVisible()
    {
        // A section the window does not own must survive the save, ahead of the window's own
        // section.
        ShownForm shown(settings("[Autre]\nCle=valeur\n"));
        shown.form().setGeometry(QRect(QPoint(10, 20), designSize));
        // exit(), unlike quit(), closes no window first.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        // exec() runs until the queued exit(0), which ends it with the window still open, so the
        // save at the application's end records Visible=1; 10+602=612 and 20+406=426.
        QCoreApplication::exec();
        const QByteArray written = readBytes(shown.settingsFile());
        QVERIFY2(written.startsWith("[Autre]\nCle=valeur\n\n[TCodeForm]\n"), written.constData());
        QVERIFY2(written.contains("NormPos=10,20,612,426\nVisible=1\n"), written.constData());
        // Destroying the form afterwards must leave the file byte for byte as written.
        shown.destroyForm();
        QCOMPARE(readBytes(shown.settingsFile()), written);
    }

    void aWindowDestroyedWithoutClosingWritesNothing()
    {
        ShownForm shown;
        // The form is torn down without close(), so no settings file appears.
        shown.destroyForm();
        QVERIFY(!QFile::exists(shown.settingsFile()));
    }

    void theWindowStateIsSavedWithTheSystemsNumbers_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("stored");
        // Per the rows, ShowCmd is 1 normal, 3 maximised and 2 minimised; Flags=2 appears only for
        // a minimised window that had been maximised.
        QTest::newRow("normal") << int(Qt::WindowNoState) << "Flags=0\nShowCmd=1\n";
        QTest::newRow("maximised") << int(Qt::WindowMaximized) << "Flags=0\nShowCmd=3\n";
        QTest::newRow("minimised") << int(Qt::WindowMinimized) << "Flags=0\nShowCmd=2\n";
        QTest::newRow("minimised from maximised") << int(Qt::WindowMinimized | Qt::WindowMaximized)
                                                  << "Flags=2\nShowCmd=2\n";
    }

    void theWindowStateIsSavedWithTheSystemsNumbers()
    {
        QFETCH(int, state);
        QFETCH(QString, stored);
        ShownForm shown;
        shown.form().setWindowState(Qt::WindowStates(state));
        // close() saves, so the state set just before is what gets written.
        shown.form().close();
        QVERIFY(readBytes(shown.settingsFile()).contains(stored.toLatin1()));
    }

    void anyWindowIsCentredOrRestoredByItsPlacementAlone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("no settings") << "" << centred();
        // 652-50=602 and 466-60=406, so the saved row restores the design size at 50,60.
        QTest::newRow("saved place") << "[TCodeForm]\nNormPos=50,60,652,466\n" << QRect(QPoint(50, 60), designSize);
    }

    void anyWindowIsCentredOrRestoredByItsPlacementAlone()
    {
        QFETCH(QString, file);
        QFETCH(QRect, geometry);
        QTemporaryDir settingsHome;
        const QString path = settingsHome.filePath("ombrelis.INI");
        if (!file.isEmpty())
            writeBytes(path, file.toLatin1());
        QWidget window;
        window.resize(designSize);
        // FormPlacement alone, on a bare QWidget and a path in a fresh temporary directory, must
        // centre or restore the window with no help from the program's form.
        new FormPlacement(&window, path);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), geometry);
    }

    void savedFilesRestoreAsTheirRulesSay_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QRect>("geometry"); // none: where the window stood, not centred
        QTest::addColumn<int>("state");
        const int normal = Qt::WindowNoState;
        // 752-50=702 and 498-60=438, so the rows that keep their place expect 50,60 with 702x438.
        QTest::newRow("current resolution") << "[TCodeForm]\nPixelsPerInch=%P\nNormPos%S=50,60,752,498\n"
                                            << QRect(50, 60, 702, 438) << normal;
        // The section name matches without regard to case, spaces around '=' are allowed, and the
        // numbers may be separated by spaces.
        QTest::newRow("plain key") << "[tcodeform]\nNormPos = 50 60 752 498\n" << QRect(50, 60, 702, 438) << normal;
        // The resolution-suffixed key wins over the plain one even when the plain one comes first.
        QTest::newRow("resolution first") << "[TCodeForm]\nNormPos=1,1,603,379\nNormPos%S=50,60,752,498\n"
                                          << QRect(50, 60, 702, 438) << normal;
        // A key for another resolution alone is not used, so the window is centred.
        QTest::newRow("other resolution only") << "[TCodeForm]\nNormPos(1x1)=50,60,752,498\n" << centred() << normal;
        // PixelsPerInch differing from the screen's leaves ShowCmd in force; the invalid rectangle
        // means the geometry is not compared.
        QTest::newRow("other pixels per inch keeps the state")
            << "[TCodeForm]\nPixelsPerInch=1\nShowCmd=3\nNormPos=50,60,752,498\n" << QRect() << int(Qt::WindowMaximized);
        // A zero width, left 500 and right 500, is refused and the window is centred.
        QTest::newRow("left not before right") << "[TCodeForm]\nNormPos=500,60,500,498\n" << centred() << normal;
        // An invalid expected rectangle means the test checks only the design size and that the
        // window did not fall back to centring.
        QTest::newRow("bad numbers keep the design place") << "[TCodeForm]\nMinMaxPos=a\nNormPos=x,y,z\n"
                                                           << QRect() << normal;
        // A 602x406 window at 9000,9000 is moved so its bottom-right meets the available area's.
        QTest::newRow("off every screen") << "[TCodeForm]\nNormPos=9000,9000,9602,9406\n"
                                          << broughtBackToTheCorner() << normal;
        // 652-50=602 wide but 438-60=378 high, under the 406 minimum, so it grows to the design
        // size at the same top-left.
        QTest::newRow("smaller than the smallest opens at the smallest") << "[TCodeForm]\nNormPos=50,60,652,438\n"
                                                                         << QRect(QPoint(50, 60), designSize) << normal;
        // Only the state is given, so the normal place is the centred one.
        QTest::newRow("minimised") << "[TCodeForm]\nShowCmd=2\n" << centred() << int(Qt::WindowMinimized);
        QTest::newRow("minimised from maximised") << "[TCodeForm]\nFlags=2\nShowCmd=2\n" << centred()
                                                  << int(Qt::WindowMinimized | Qt::WindowMaximized);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The window starts 100 pixels before the right edge; shifting by available.right() minus
        // its right() puts its last column on the screen's last, e.g. on 0,0 1920x1080 left 1819,
        // right 2420, shift -501, left 1318.
        const QRect pastTheRightEdge(QPoint(available.right() - 100, available.top() + 10), designSize);
        QTest::newRow("partly past the screen's right edge")
            << QStringLiteral("[TCodeForm]\nNormPos=%1\n").arg(formatNormPos(NormPos::fromRect(pastTheRightEdge)))
            << pastTheRightEdge.translated(available.right() + 1 - pastTheRightEdge.right() - 1, 0) << normal;
        // A 100x50 window 120 and 80 pixels in from the bottom-right corner grows to 602x406 and
        // must be pulled back to end at that corner: on 1920x1080, from 1799,999 to 1318,674.
        const QRect tinyInTheCorner(available.bottomRight() - QPoint(120, 80), QSize(100, 50));
        QTest::newRow("smaller than the smallest, in the screen's corner")
            << QStringLiteral("[TCodeForm]\nNormPos=%1\n").arg(formatNormPos(NormPos::fromRect(tinyInTheCorner)))
            << QRect(available.bottomRight() + QPoint(1, 1) - QPoint(designSize.width(), designSize.height()),
                     designSize)
            << normal;
        // A ShowCmd outside the known values opens normal and centred.
        QTest::newRow("unknown show command") << "[TCodeForm]\nShowCmd=12\n" << centred() << normal;
        // A FormVersion above the 0 that is written does not stop the file being read.
        QTest::newRow("later version is still read") << "[TCodeForm]\nFormVersion=4\nNormPos=50,60,752,498\n"
                                                     << QRect(50, 60, 702, 438) << normal;
        // Bytes that do not form a settings file are tolerated and leave the window centred.
        QTest::newRow("not a settings file") << "\x01\xff[[[=\n==\n[TCodeForm\nNormPos\n" << centred() << normal;
    }

    void savedFilesRestoreAsTheirRulesSay()
    {
        QFETCH(QString, file);
        QFETCH(QRect, geometry);
        QFETCH(int, state);
        // settings() fills %S and %P, so the rows match or miss the current screen's keys.
        ShownForm shown(settings(file));
        QCOMPARE(int(shown.form().windowState()), state);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The rectangle is compared only for a normal window; minimised and maximised rows rely on
        // the state and frame checks.
        if (geometry.isValid() && state == Qt::WindowNoState)
            QCOMPARE(shown.form().geometry(), geometry);
        if (!geometry.isValid() && state == Qt::WindowNoState) {
            QCOMPARE(shown.form().size(), designSize);
            QVERIFY(shown.form().geometry() != centred()); // the saved place was taken, however bad
        }
        // Every row, however placed, must leave part of the frame on the available area.
        QVERIFY(available.intersects(shown.form().frameGeometry()));
    }

    // Never a window of 16777215 pixels: at most the screen, and the place
    // written back at close is the one taken.
    void aStoredSizeLargerThanTheScreenOpensWithinIt()
    {
        // Right and bottom lie far beyond the screen; the window must still fit within the
        // available area and overlap it.
        ShownForm shown(settings("[TCodeForm]\nNormPos=0,0,16777215,16777215\n"));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(shown.form().width() <= available.width());
        QVERIFY(shown.form().height() <= available.height());
        QVERIFY(available.intersects(shown.form().geometry()));
        shown.form().close();
        // Closing writes the rectangle actually taken, so the stored number does not come back.
        QVERIFY(!readBytes(shown.settingsFile()).contains("16777215"));
    }

    // A file at the bound of what is read would grow past it with the keys
    // written: it is kept as it was, with one error box over the window.
    void aSettingsFileThatWouldGrowPastItsBoundIsKept()
    {
        QByteArray file("[TCodeForm]\nNormPos=50,60,652,466\n;");
        // leftJustified pads with 'x' to one byte short of MaxSettingsBytes without truncating,
        // and the newline makes the file exactly MaxSettingsBytes bytes, the padding all after the
        // ';'.
        file = file.leftJustified(MaxSettingsBytes - 1, 'x') + '\n';
        ShownForm shown(file);
        // A file of exactly the bound is still read and restores its place.
        QCOMPARE(shown.form().geometry(), QRect(QPoint(50, 60), designSize));
        ErrorBoxWatcher watcher;
        shown.form().close();
        QCOMPARE(watcher.boxes().size(), 1);
        QCOMPARE(watcher.boxes().first().text,
                 QStringLiteral("Le fichier %1 dépasserait 65536 octets : les réglages n'y sont pas enregistrés.")
                     .arg(shown.settingsFile()));
        // The box stands over the form and the file is kept byte for byte.
        QCOMPARE(watcher.boxes().first().parent, QStringLiteral("CodeForm"));
        QCOMPARE(readBytes(shown.settingsFile()), file);
    }

    void aSettingsFileThatCannotBeUsedIsReportedAtOnceAndTheWindowStillWorks_data()
    {
        QTest::addColumn<QString>("file");  // what stands at the settings path
        QTest::addColumn<QString>("error"); // the box at start, none when the file reads as empty; %1: the path
        const QString cannotOpen = "Impossible d'ouvrir le fichier %1 : ";
        const QString device = cannotOpen + "un périphérique n'est pas un fichier ordinaire.";
        // A missing file or a link to nothing reads as empty and raises no box.
        QTest::newRow("missing") << "missing" << "";
        QTest::newRow("dangling link") << "dangling link" << "";
        QTest::newRow("directory") << "directory" << cannotOpen + "c'est un dossier.";
        QTest::newRow("fifo") << "fifo" << cannotOpen + "un tube nommé n'est pas un fichier ordinaire.";
        QTest::newRow("link to a character device") << "link to /dev/zero" << device;
        QTest::newRow("character device") << "device node" << device;
        QTest::newRow("over 64 KiB")
            << "over the bound" << "Le fichier %1 dépasse 65536 octets : ce n'est pas un fichier de réglages.";
    }

    void aSettingsFileThatCannotBeUsedIsReportedAtOnceAndTheWindowStillWorks()
    {
        QFETCH(QString, file);
        QFETCH(QString, error);
        QTemporaryDir settingsHome;
        const QString path = settingsHome.filePath("ombrelis.INI");
        const QByteArray encodedPath = QFile::encodeName(path);
        if (file == "dangling link")
            QVERIFY(QFile::link(settingsHome.filePath("absent"), path));
        if (file == "directory")
            QVERIFY(QDir().mkpath(path));
        if (file == "fifo")
            QCOMPARE(::mkfifo(encodedPath.constData(), 0600), 0);
        if (file == "link to /dev/zero")
            QVERIFY(QFile::link("/dev/zero", path));
        if (file == "device node") {
            // Making a character device node fails without root, so the row is skipped for other
            // users.
            if (::geteuid() != 0)
                QSKIP("only root can make a device node");
            if (::mknod(encodedPath.constData(), S_IFCHR | 0600, makedev(1, 5)) != 0)
                QSKIP(qPrintable(QStringLiteral("mknod failed even as root: %1").arg(qt_error_string(errno))));
        }
        if (file == "over the bound")
            writeBytes(path, QByteArray(MaxSettingsBytes + 1, ';'));
        // Taken before the window opens, to show later that the path was neither replaced nor
        // written.
        const FileState before = FileState::of(path);

        // Created before the form, so the box opened during show() is caught.
        ErrorBoxWatcher watcher;
        {
            // Built directly with the prepared path, and destroyed at the end of the scope before
            // the file is checked.
            TCodeForm form(ombrelis::CodeFileName, path);
            // The box is shown and closed before show() returns: nothing waited on the file.
            form.show();
            QCOMPARE(watcher.boxes().size(), error.isEmpty() ? 0 : 1);
            if (!error.isEmpty()) {
                QCOMPARE(watcher.boxes().first().text, error.arg(path));
                // Over the window, shown in its place, not where it stood before.
                QCOMPARE(watcher.boxes().first().parent, QStringLiteral("CodeForm"));
                // The box's centre must lie within one pixel, x and y summed, of the window's
                // centre at the place it opened in.
                const QPoint offCentre = watcher.boxes().first().geometry.center() - form.geometry().center();
                QVERIFY2(offCentre.manhattanLength() <= 1, qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
            }
            QVERIFY(form.isVisible());
            // close() must be accepted, since the second box and the save both come from closing.
            QVERIFY(form.close());
        }
        if (error.isEmpty()) {
            // Saved at close without a box, through the link to its target.
            QCOMPARE(watcher.boxes().size(), 0);
            QVERIFY(readBytes(path).startsWith("[TCodeForm]\n"));
            // For the dangling link, the save creates its target and the path stays a link; the
            // missing file becomes a plain file.
            QCOMPARE(QFileInfo(path).isSymLink(), file == "dangling link");
        } else {
            // A file that cannot be read is reported again at close, and not replaced.
            QCOMPARE(watcher.boxes().size(), 2);
            QCOMPARE(watcher.boxes().last().text, error.arg(path));
            QCOMPARE(watcher.boxes().last().parent, QStringLiteral("CodeForm"));
            // Mode, inode, size and modification time must all match the state taken before the
            // window opened.
            QVERIFY(FileState::of(path) == before);
        }
    }
};

OMBRELIS_TEST_MAIN(FormPlacementTest)
#include "form_placement_test.moc"
