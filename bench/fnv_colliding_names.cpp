/*
 * Makes names whose 64-bit FNV-1a hashes share their low 20 bits, and random names of the same
 * shape to compare with. suffixesToWanted runs every four-character suffix backwards from the
 * target bits once, giving a table indexed by low-bit state. fnvCollidingNames then hashes each
 * prefix and appends the suffix the table gives for its low bits.
 */
#include "bench/fnv_colliding_names.h"

#include <random>
#include <vector>

namespace bench {

namespace {

constexpr quint64 Basis = 14695981039346656037ULL;
constexpr quint64 Prime = 1099511628211ULL;
constexpr int Bits = 20;
constexpr quint64 Mask = (quint64(1) << Bits) - 1;
constexpr quint64 Wanted = 0x5eed5 & Mask;
constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
constexpr int Letters = sizeof Alphabet - 1;
constexpr int SuffixLength = 4;
constexpr quint32 NoSuffix = ~quint32(0);

// The inverse of an odd number modulo 2^64 (Newton's iteration doubles the
// bits right at each step).
constexpr quint64 inverse(quint64 odd)
{
    quint64 x = odd;
    // Each step doubles the correct low bits: odd times odd is 1 modulo 8, so x starts right to 3
    // bits, and five steps reach 96, past 64.
    for (int i = 0; i < 5; ++i)
        x *= 2 - odd * x;
    return x;
}
static_assert(Prime * inverse(Prime) == 1);

QByteArray suffix(quint32 number)
{
    QByteArray text;
    for (int i = 0; i < SuffixLength; ++i, number /= Letters)
        text += Alphabet[number % Letters];
    return text;
}

quint64 fnv1a(const QByteArray &bytes)
{
    quint64 hash = Basis;
    for (const char c : bytes)
        hash = (hash ^ quint8(c)) * Prime;
    return hash;
}

// For each state of the low bits, a suffix that leads from it to Wanted.
std::vector<quint32> suffixesToWanted()
{
    std::vector<quint32> suffixOf(size_t(1) << Bits, NoSuffix);
    quint32 count = 1;
    // 37 letters give 37^4 = 1,874,161 suffixes against 1,048,576 states, so most states get at
    // least one.
    for (int i = 0; i < SuffixLength; ++i)
        count *= Letters;
    for (quint32 number = 0; number < count; ++number) {
        const QByteArray text = suffix(number);
        quint64 state = Wanted;
        for (qsizetype i = text.size() - 1; i >= 0; --i)
            state = ((state * inverse(Prime)) ^ quint8(text[i])) & Mask;
        // A later suffix overwrites an earlier one for the same state; any one of them leads to
        // Wanted.
        suffixOf[state] = number;
    }
    return suffixOf;
}

QByteArray prefix(int number)
{
    return 'n' + QByteArray::number(number, 36);
}

} // namespace

QList<QByteArray> fnvCollidingNames(int count)
{
    const std::vector<quint32> suffixOf = suffixesToWanted();
    QList<QByteArray> names;
    for (int number = 0; names.size() < count; ++number) {
        const QByteArray start = prefix(number);
        const quint32 chosen = suffixOf[fnv1a(start) & Mask];
        // States that no suffix reaches are skipped, so some numbers give no name.
        if (chosen == NoSuffix)
            continue;
        names << start + suffix(chosen);
        if ((fnv1a(names.last()) & Mask) != Wanted)
            qFatal("%s does not collide", names.last().constData());
    }
    return names;
}

QList<QByteArray> randomNames(int count)
{
    std::mt19937 random(20);
    std::uniform_int_distribution<quint32> number(0, quint32(Letters * Letters * Letters * Letters - 1));
    QList<QByteArray> names;
    for (int i = 0; i < count; ++i)
        names << prefix(i) + suffix(number(random));
    return names;
}

} // namespace bench
