#pragma once

#include <QChar>
#include <QHashFunctions>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>
#include <vector>

namespace ombrelis {

// Numbers found by name, names told apart as Pascal tells them (ASCII
// identifiers, capitals and small letters alike). Each name is kept as a
// fingerprint beside its number in one flat table, so that a lookup costs
// about one memory access however many names there are: a hash of strings
// keeps them scattered in memory, which slows every lookup once there are
// tens of thousands. Names that share a fingerprint are told apart by the
// caller, who holds them.
//
// The fingerprint is Qt's hash, keyed by a seed drawn anew in each process:
// names come from files anyone may write, and names chosen to share their
// slots under a hash without a key would make every lookup walk them all.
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
        const size_t print = fingerprint(name);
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
        size_t print = 0; // 0: a free slot
        qsizetype number = 0;
    };

    static char16_t unitOf(QChar c) { return c.unicode(); }
    static char16_t unitOf(char c) { return quint8(c); }

    // The name's UTF-16 units in small letters, hashed, never 0.
    template<typename Name>
    size_t fingerprint(const Name &name) const
    {
        QVarLengthArray<char16_t, 64> units;
        for (const auto c : name) {
            const char16_t unit = unitOf(c);
            units.append(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit);
        }
        const size_t hash = qHash(QStringView(units.constData(), units.size()), m_seed);
        return hash == 0 ? 1 : hash;
    }

    void place(const Slot &entry);
    void grow();

    size_t m_seed = QHashSeed::globalSeed();
    std::vector<Slot> m_slots; // a power of two, at most half full
    qsizetype m_count = 0;
};

} // namespace ombrelis
