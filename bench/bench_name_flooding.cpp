// Names crafted so that FNV-1a, unkeyed, gives them all one slot, beside as
// many random names of the same lengths, through the two readers that look
// names up: a messages file with --named (1 MiB, the most it may hold) and
// --verify's parser on a listing of 1 MiB. Goal: the crafted names within
// three times the random ones.
#include "bench/fnv_colliding_names.h"
#include "cli/messages_file.h"
#include "core/code_listing.h"
#include "core/listing_parser.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Lines "nXXXXssss=x" fill all but a little of the 1 MiB a messages file may hold.
constexpr int MessagesFileNames = 90000;
// Entries of about 50 bytes fill a listing of 1 MiB.
constexpr int ListingNames = 23000;

QList<QByteArray> names(const benchmark::State &state, int count)
{
    return state.range(0) == 1 ? bench::fnvCollidingNames(count) : bench::randomNames(count);
}

void label(benchmark::State &state)
{
    state.SetLabel(state.range(0) == 1 ? "FNV-colliding names" : "random names");
}

void BM_NamedMessagesFile(benchmark::State &state)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("named.txt"));
    QByteArray lines;
    for (const QByteArray &name : names(state, MessagesFileNames))
        lines += name + "=x\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    for (auto _ : state)
        benchmark::DoNotOptimize(readMessagesFile(path, true));
    label(state);
}

void BM_ListingParser(benchmark::State &state)
{
    ombrelis::ListingInput input{ombrelis::ListingForm::Windows1252Strings, "clef", {}};
    for (const QByteArray &name : names(state, ListingNames))
        input.entries.append({name, "x"});
    const QByteArray listing = ombrelis::codeListing(input);
    for (auto _ : state)
        benchmark::DoNotOptimize(ombrelis::parseListing(listing));
    label(state);
}

BENCHMARK(BM_NamedMessagesFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingParser)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
