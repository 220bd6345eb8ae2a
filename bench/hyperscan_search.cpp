#include "bench/reference_searches.h"

#include <QIODevice>

#include "base/failure.h"

#include <hs.h>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bench {

using ombrelis::ByteSource;
using ombrelis::PatternSearch;

namespace {

[[noreturn]] void refuseToSearch(const QString &why)
{
    throw ombrelis::Failure(ombrelis::Failure::Kind::InputOutput, why);
}

// The patterns as literals in one Hyperscan database, scanned as a stream so
// that a pattern across two blocks is found at its true offset. Matches end
// where Hyperscan says, so they start a pattern's length before; the first
// of each pattern is kept.
class HyperscanSearch final : public PatternSearch
{
public:
    explicit HyperscanSearch(const std::vector<std::string> &patterns)
        : m_offsets(patterns.size(), -1)
        , m_missing(patterns.size())
    {
        for (const std::string &pattern : patterns)
            m_lengths.push_back(std::int64_t(pattern.size()));
        hs_compile_error_t *error = nullptr;
        if (compile(patterns, &error) != HS_SUCCESS) {
            const QString message = QString::fromLocal8Bit(error ? error->message : "hs_compile");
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

    bool feed(const char *data, size_t size)
    {
        if (m_missing == 0)
            return false;
        const hs_error_t result = hs_scan_stream(m_stream, data, unsigned(size), 0, m_scratch, onMatch, this);
        if (result != HS_SUCCESS && result != HS_SCAN_TERMINATED)
            refuseToSearch(QStringLiteral("erreur %1 de Hyperscan").arg(result));
        return m_missing > 0;
    }

    std::vector<std::int64_t> firstOffsets(ByteSource &source, size_t blockSize) override
    {
        std::vector<char> block(blockSize);
        for (size_t read; (read = source.read(block)) > 0 && feed(block.data(), read);) {
        }
        return m_offsets;
    }

private:
    // Literals compile fastest, and with no flag: keeping each pattern to
    // its first match would double the time to compile (most of a search's
    // time with hundreds of patterns), and later matches are rare and
    // cheap. The literal API takes a pattern that starts with a zero byte
    // (UTF-16LE of U+0100, say) for an empty one: those patterns are
    // compiled as expressions with every byte written \xHH.
    hs_error_t compile(const std::vector<std::string> &patterns, hs_compile_error_t **error)
    {
        std::vector<unsigned> ids;
        std::vector<const char *> expressions;
        std::vector<size_t> lengths;
        for (size_t id = 0; id < patterns.size(); ++id)
            ids.push_back(unsigned(id));
        const bool literal = std::none_of(patterns.cbegin(), patterns.cend(),
                                          [](const std::string &pattern) { return pattern.starts_with('\0'); });
        if (literal) {
            for (const std::string &pattern : patterns) {
                expressions.push_back(pattern.data());
                lengths.push_back(pattern.size());
            }
            return hs_compile_lit_multi(expressions.data(), nullptr, ids.data(), lengths.data(), unsigned(ids.size()),
                                        HS_MODE_STREAM, nullptr, &m_database, error);
        }
        std::vector<std::string> escaped;
        for (const std::string &pattern : patterns) {
            std::string expression;
            for (const char c : pattern) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", unsigned(std::uint8_t(c)));
                expression += hex;
            }
            escaped.push_back(expression);
        }
        for (const std::string &expression : escaped)
            expressions.push_back(expression.c_str());
        return hs_compile_multi(expressions.data(), nullptr, ids.data(), unsigned(ids.size()), HS_MODE_STREAM, nullptr,
                                &m_database, error);
    }

    static int onMatch(unsigned id, unsigned long long, unsigned long long to, unsigned, void *context)
    {
        auto *search = static_cast<HyperscanSearch *>(context);
        if (search->m_offsets[id] < 0) {
            search->m_offsets[id] = std::int64_t(to) - search->m_lengths[id];
            --search->m_missing;
        }
        // Non-zero stops the scan: every pattern has been found.
        return search->m_missing == 0 ? 1 : 0;
    }

    hs_database_t *m_database = nullptr;
    hs_scratch_t *m_scratch = nullptr;
    hs_stream_t *m_stream = nullptr;
    std::vector<std::int64_t> m_lengths;
    std::vector<std::int64_t> m_offsets;
    size_t m_missing;
};

} // namespace

std::unique_ptr<PatternSearch> makeHyperscanSearch(const std::vector<std::string> &patterns)
{
    return std::make_unique<HyperscanSearch>(patterns);
}

} // namespace bench
