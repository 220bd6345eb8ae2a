#pragma once

#include <QChar>

#include <optional>
#include <vector>

namespace ombrelis {

// Numbers found by name, names told apart as Pascal tells them (ASCII
// identifiers, capitals and small letters alike). Each name is kept as a
// 64-bit fingerprint beside its number in one flat table, so that a lookup
// costs about one memory access however many names there are: a hash of
// strings keeps them scattered in memory, which slows every lookup once
// there are tens of thousands. Names that share a fingerprint are told
// apart by the caller, who holds them.
class NameIndex
{
public:
    // The number given with a name alike, sameName(number) saying whether
    // the name given with that number is the one sought.
    template<typename Name, typename SameName>
    std::optional<qsizetype> find(const Name &name, SameName sameName) const
    {
        if (m_slots.empty())
            return std::nullopt;
        const quint64 print = fingerprint(name);
        for (size_t slot = print & (m_slots.size() - 1); m_slots[slot].print != 0;
             slot = (slot + 1) & (m_slots.size() - 1)) {
            if (m_slots[slot].print == print && sameName(m_slots[slot].number))
                return m_slots[slot].number;
        }
        return std::nullopt;
    }

    template<typename Name>
    void insert(const Name &name, qsizetype number)
    {
        if (2 * (m_count + 1) > qsizetype(m_slots.size()))
            grow();
        place({fingerprint(name), number});
        ++m_count;
    }

private:
    struct Slot
    {
        quint64 print = 0; // 0: a free slot
        qsizetype number = 0;
    };

    static quint16 unitOf(QChar c) { return c.unicode(); }
    static quint16 unitOf(char c) { return quint8(c); }

    // FNV-1a over the name in small letters, never 0.
    template<typename Name>
    static quint64 fingerprint(const Name &name)
    {
        quint64 hash = 14695981039346656037ULL;
        for (const auto c : name) {
            const quint16 unit = unitOf(c);
            hash = (hash ^ (unit >= 'A' && unit <= 'Z' ? unit + 32 : unit)) * 1099511628211ULL;
        }
        return hash == 0 ? 1 : hash;
    }

    void place(const Slot &entry);
    void grow();

    std::vector<Slot> m_slots; // a power of two, at most half full
    qsizetype m_count = 0;
};

} // namespace ombrelis
