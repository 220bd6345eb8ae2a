#include "core/pattern_search.h"

#include "files/failure.h"

#include <hs.h>

#include <vector>

namespace ombrelis {

namespace {

[[noreturn]] void refuseToSearch(const QString &why)
{
    throw Failure(Failure::Kind::InputOutput, QStringLiteral("La recherche ne peut se faire : %1").arg(why));
}

// The patterns as literals in one Hyperscan database, scanned as a stream so
// that a pattern across two blocks is found at its true offset. Each
// pattern reports its first match only; matches end where Hyperscan says,
// so they start a pattern's length before.
class HyperscanSearch final : public PatternSearch
{
public:
    explicit HyperscanSearch(const QList<QByteArray> &patterns)
        : m_offsets(patterns.size(), -1)
        , m_missing(patterns.size())
    {
        // Each byte written \xHH: the literal API takes a pattern that starts
        // with a zero byte (UTF-16LE of U+0100, say) for an empty one.
        std::vector<QByteArray> escaped;
        std::vector<const char *> expressions;
        std::vector<unsigned> flags(patterns.size(), HS_FLAG_SINGLEMATCH);
        std::vector<unsigned> ids;
        for (qsizetype id = 0; id < patterns.size(); ++id) {
            QByteArray expression;
            for (const char c : patterns[id])
                expression += "\\x" + QByteArray::number(quint8(c), 16).rightJustified(2, '0');
            escaped.push_back(expression);
            ids.push_back(unsigned(id));
            m_lengths.push_back(patterns[id].size());
        }
        for (const QByteArray &expression : escaped)
            expressions.push_back(expression.constData());
        hs_compile_error_t *error = nullptr;
        if (hs_compile_multi(expressions.data(), flags.data(), ids.data(), unsigned(ids.size()), HS_MODE_STREAM, nullptr,
                             &m_database, &error)
            != HS_SUCCESS) {
            const QString message = QString::fromLocal8Bit(error ? error->message : "hs_compile_multi");
            hs_free_compile_error(error);
            refuseToSearch(message);
        }
        if (hs_alloc_scratch(m_database, &m_scratch) != HS_SUCCESS || hs_open_stream(m_database, 0, &m_stream) != HS_SUCCESS)
            refuseToSearch(QStringLiteral("mémoire insuffisante"));
    }

    ~HyperscanSearch() override
    {
        if (m_stream)
            hs_close_stream(m_stream, m_scratch, nullptr, nullptr);
        hs_free_scratch(m_scratch);
        hs_free_database(m_database);
    }

    bool feed(const char *data, qsizetype size) override
    {
        if (m_missing == 0)
            return false;
        const hs_error_t result = hs_scan_stream(m_stream, data, unsigned(size), 0, m_scratch, onMatch, this);
        if (result != HS_SUCCESS && result != HS_SCAN_TERMINATED)
            refuseToSearch(QStringLiteral("erreur %1 de Hyperscan").arg(result));
        return m_missing > 0;
    }

    QList<qint64> firstOffsets() override { return m_offsets; }

private:
    static int onMatch(unsigned id, unsigned long long, unsigned long long to, unsigned, void *context)
    {
        auto *search = static_cast<HyperscanSearch *>(context);
        if (search->m_offsets[id] < 0) {
            search->m_offsets[id] = qint64(to) - search->m_lengths[id];
            --search->m_missing;
        }
        // Non-zero stops the scan: every pattern has been found.
        return search->m_missing == 0 ? 1 : 0;
    }

    hs_database_t *m_database = nullptr;
    hs_scratch_t *m_scratch = nullptr;
    hs_stream_t *m_stream = nullptr;
    std::vector<qsizetype> m_lengths;
    QList<qint64> m_offsets;
    qsizetype m_missing;
};

} // namespace

std::unique_ptr<PatternSearch> makeHyperscanSearch(const QList<QByteArray> &patterns)
{
    return std::make_unique<HyperscanSearch>(patterns);
}

std::unique_ptr<PatternSearch> makePatternSearch(const QList<QByteArray> &patterns)
{
    return makeHyperscanSearch(patterns);
}

} // namespace ombrelis
