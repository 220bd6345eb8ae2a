// The search of --check-binary beside the searches it was weighed against,
// on 64 MiB of random bytes with one message planted near the end, for the
// forms of 5 and of 200 messages. Each run builds its search, as the program
// does: with hundreds of patterns, Hyperscan's compilation is most of its time.
#include "bench/message_forms.h"
#include "bench/reference_searches.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <string_view>

namespace {

using Patterns = std::vector<std::string>;
using Maker = std::function<std::unique_ptr<ombrelis::PatternSearch>(const Patterns &)>;

Patterns searchable(const QList<QByteArray> &forms)
{
    Patterns patterns;
    for (const QByteArray &form : forms)
        patterns.emplace_back(form.constData(), size_t(form.size()));
    return patterns;
}

std::string_view viewOf(const QByteArray &bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

QByteArray &program(const QList<QByteArray> &forms)
{
    static QByteArray bytes;
    if (bytes.isEmpty()) {
        std::mt19937_64 random(64);
        bytes.resize(64 * 1024 * 1024);
        for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8) {
            const quint64 word = random();
            std::memcpy(bytes.data() + i, &word, 8);
        }
    }
    const QByteArray &planted = forms.last();
    bytes.replace(bytes.size() - 4096, planted.size(), planted);
    return bytes;
}

void search(benchmark::State &state, const Maker &make)
{
    const QList<QByteArray> forms = searchedForms(benchMessages(int(state.range(0))));
    const QByteArray &bytes = program(forms);
    const Patterns patterns = searchable(forms);
    if (!make(patterns)) {
        state.SkipWithError("not built in");
        return;
    }
    for (auto _ : state) {
        ombrelis::MemoryBytes device(viewOf(bytes));
        benchmark::DoNotOptimize(make(patterns)->firstOffsets(device, ombrelis::PatternSearch::DefaultBlockSize));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["patterns"] = double(forms.size());
}

void BM_WuManber(benchmark::State &state)
{
    search(state, ombrelis::makePatternSearch);
}
void BM_AhoCorasick(benchmark::State &state)
{
    search(state, bench::makeAhoCorasickSearch);
}
void BM_Hyperscan(benchmark::State &state)
{
    search(state, bench::makeHyperscanSearch);
}
// The automaton --check-binary goes on with where skipping does not pay.
void BM_Automaton(benchmark::State &state)
{
    search(state, ombrelis::makeAutomatonSearch);
}
BENCHMARK(BM_WuManber)->Arg(5)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AhoCorasick)->Arg(5)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hyperscan)->Arg(5)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Automaton)->Arg(5)->Arg(200)->Unit(benchmark::kMillisecond);

// The worst bytes for skipping: 16 MiB of padding of one byte, and 700
// patterns that begin with 246 of it, with one more never there. Compared
// at length at every window, this took minutes (argument 0); passed over at
// every window once found before the padding, seconds (argument 1).
void BM_PaddingLikeEveryPatternsStart(benchmark::State &state)
{
    QList<QByteArray> forms{"zzz!"};
    for (int n = 0; n < 700; ++n)
        forms << QByteArray(246, 'z') + QByteArray::number(1000 + n);
    QByteArray bytes;
    if (state.range(0) == 1)
        bytes = forms.mid(1).join('-');
    bytes += QByteArray(16 * 1024 * 1024, 'z');
    const Patterns patterns = searchable(forms);
    for (auto _ : state) {
        ombrelis::MemoryBytes device(viewOf(bytes));
        benchmark::DoNotOptimize(
            ombrelis::makePatternSearch(patterns)->firstOffsets(device, ombrelis::PatternSearch::DefaultBlockSize));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PaddingLikeEveryPatternsStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
