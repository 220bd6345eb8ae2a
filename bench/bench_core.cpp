/*
 * Benchmarks the cipher's encode and decode at messages of 1, 20 and 254 bytes, and a full check,
 * save and read back of a five-message listing in a temporary directory.
 */
#include "core/cipher.h"
#include "core/display_content.h"
#include "core/listing_input.h"
#include "files/listing_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One fixed key for every benchmark; the listing benchmark passes it on as Latin-1 text.
const QByteArray key = "Cl\xe9'de vingt octets!";

void BM_encode(benchmark::State &state)
{
    const QByteArray message(state.range(0), 'm');
    for (auto _ : state)
        benchmark::DoNotOptimize(ombrelis::encode(key, message));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_encode)->Arg(1)->Arg(20)->Arg(254);

void BM_decode(benchmark::State &state)
{
    // Ciphered once outside the loop, so only decoding is timed.
    const QByteArray ciphered = ombrelis::encode(key, QByteArray(state.range(0), 'm'));
    for (auto _ : state)
        benchmark::DoNotOptimize(ombrelis::decode(key, ciphered));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_decode)->Arg(1)->Arg(20)->Arg(254);

// A whole save and read back of a five-message listing, as OK does it.
void BM_saveAndShow(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CODE.DTA"));
    const ombrelis::MessageSlots messages{QStringLiteral("Bonjour l'été"), QString(254, u'é'),
                                          QStringLiteral("Erreur de lecture"), QString(80, u'\''),
                                          QStringLiteral("Fin")};
    for (auto _ : state) {
        // The check runs inside the loop, so each iteration times validation as well as the save
        // and the read back.
        const ombrelis::ListingInput input = ombrelis::checkedListingInput(
            QString::fromLatin1(key), ombrelis::slotMessages(messages), ombrelis::ListingForm::Windows1252Strings);
        benchmark::DoNotOptimize(ombrelis::saveAndShow(input, true, path));
    }
}
BENCHMARK(BM_saveAndShow);

} // namespace

BENCHMARK_MAIN();
