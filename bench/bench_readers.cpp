// Every reader of outside input at 1,000, 10,000 and 100,000 entries: the
// time per entry must not grow with the input. Files past the bounds the
// program keeps (1 MiB for a listing, 64 KiB for the settings) are parsed
// from memory, so that the readers themselves are measured. And the
// window's ReCharger on a 1 MiB CODE.DTA of one line and of short lines.
#include "cli/messages_file.h"
#include "core/code_listing.h"
#include "core/display_content.h"
#include "core/listing_parser.h"
#include "core/listing_verifier.h"
#include "files/listing_file.h"
#include "settings/ini_file.h"
#include "settings/window_place.h"
#include "ui/Ucode.h"
#include "ui/ombrelis_application.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

QTemporaryDir &workDirectory()
{
    static QTemporaryDir directory;
    return directory;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray listingOf(qsizetype entries)
{
    ombrelis::ListingInput input{ombrelis::ListingForm::Windows1252Strings, "clef", {}};
    for (qsizetype i = 1; i <= entries; ++i)
        input.entries.append({"mess" + QByteArray::number(i), "texte " + QByteArray::number(i)});
    return ombrelis::codeListing(input);
}

void perEntry(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MessagesFileNumbered(benchmark::State &state)
{
    const QString path = workDirectory().filePath(QStringLiteral("numbered.txt"));
    writeFile(path, QByteArray("abcdefgh\n").repeated(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(readMessagesFile(path, false));
    perEntry(state);
}

void BM_MessagesFileNamed(benchmark::State &state)
{
    const QString path = workDirectory().filePath(QStringLiteral("named.txt"));
    QByteArray file;
    for (qsizetype i = 0; i < state.range(0); ++i)
        file += 'N' + QByteArray::number(i, 36) + "=x\n";
    writeFile(path, file);
    for (auto _ : state)
        benchmark::DoNotOptimize(readMessagesFile(path, true));
    perEntry(state);
}

void BM_Verify(benchmark::State &state)
{
    const QByteArray listing = listingOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ombrelis::verifyListing(ombrelis::parseListing(listing), std::nullopt).report());
    perEntry(state);
}

void BM_Reload(benchmark::State &state)
{
    const QByteArray listing = listingOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ombrelis::reloadDisplay(listing, std::nullopt));
    perEntry(state);
}

void BM_SettingsFile(benchmark::State &state)
{
    QByteArray file;
    for (qsizetype i = 0; i < state.range(0); ++i)
        file += "[Section" + QByteArray::number(i) + "]\nKey=value\n";
    file += "[TCodeForm]\nNormPos=10,20,612,426\nShowCmd=1\n";
    const ScreenContext context{QStringLiteral("(1920x1080)"), 96, {QRect(0, 0, 1920, 1080)}, QSize()};
    for (auto _ : state) {
        IniFile ini = IniFile::fromText(file);
        const WindowPlace place = restoredPlace(ini, context, QRect(0, 0, 602, 406));
        storePlace(ini, place.normal.value_or(QRect()), place.state, context, false);
        benchmark::DoNotOptimize(ini.toText());
    }
    perEntry(state);
}

// ReCharger in the real window, on a CODE.DTA just under 1 MiB; an error
// box is closed as soon as it opens.
void reloadInWindow(benchmark::State &state, const QByteArray &listing)
{
    const QString codeFile = workDirectory().filePath(QStringLiteral("CODE.DTA"));
    writeFile(codeFile, listing);
    TCodeForm form(codeFile, workDirectory().filePath(QStringLiteral("ombrelis.INI")));
    form.show();
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            box->done(0);
    });
    closer.start(0);
    auto *reload = form.findChild<QPushButton *>(QStringLiteral("BitBtn3"));
    for (auto _ : state) {
        reload->click();
        QCoreApplication::processEvents();
    }
}

void BM_WindowReloadShortLines(benchmark::State &state)
{
    reloadInWindow(state, "CONST\r\n" + QByteArray("  // mess1 = 'abcdefghijklmnopqrstuvwxyz'\r\n").repeated(24000));
}

// Refused as the display's capacity, which must take no longer.
void BM_WindowReloadOneLine(benchmark::State &state)
{
    reloadInWindow(state, "CONST\r\n  // " + QByteArray(ombrelis::MaxListingBytes - 20, 'x') + "\r\n");
}

const std::vector<std::int64_t> entryCounts{1000, 10000, 100000};

BENCHMARK(BM_MessagesFileNumbered)->ArgsProduct({entryCounts})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessagesFileNamed)->ArgsProduct({entryCounts})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Verify)->ArgsProduct({entryCounts})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reload)->ArgsProduct({entryCounts})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsFile)->ArgsProduct({entryCounts})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowReloadShortLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowReloadOneLine)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Every size measured warm: without this, glibc hands the megabytes a
    // large input frees back to the system after each run, and the next run
    // faults them in again, which no single run of the program does twice.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // The window's error box for the refused line must not wait for a click.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    OmbrelisApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
