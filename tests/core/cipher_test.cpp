#include "core/cipher.h"
#include "support/golden_example.h"
#include "support/qt_printers.h"

#include "support/test_names.h"

#include <gtest/gtest.h>

#include <random>

using ombrelis::decode;
using ombrelis::encode;

namespace {

using ::PrintTo;

struct CipherCase
{
    const char *what;
    QByteArray cle;
    QByteArray plain;
    QByteArray ciphered;
};

class CipherTable : public testing::TestWithParam<CipherCase>
{
};

TEST_P(CipherTable, EncodesAndDecodesKnownBytes)
{
    const CipherCase &c = GetParam();
    EXPECT_EQ(encode(c.cle, c.plain).toHex(), c.ciphered.toHex());
    EXPECT_EQ(decode(c.cle, c.ciphered).toHex(), c.plain.toHex());
}

INSTANTIATE_TEST_SUITE_P(
    Cipher, CipherTable,
    testing::Values(
        // One-byte key: offset 0, each byte plus the key byte.
        CipherCase{"one byte key", golden::cle.toLatin1(), golden::message.toLatin1(), golden::enciphered},
        // Two and three bytes: offset 1.
        CipherCase{"two byte key", "AB", "aa", QByteArray("\xa3\xa4")},
        // The key wraps after its last byte, whatever the input length.
        CipherCase{"key wraps", "abc", "abcd", QByteArray("\xc3\xc5\xc7\xc6")},
        // A key longer than the input is used only up to the input's length.
        CipherCase{"long key", "abcdefgh", "a", QByteArray("\xc6")},
        // Sums wrap modulo 256, in both directions (0x02 - 0x05 gives 253).
        CipherCase{"wraps around", QByteArray("\x05"), QByteArray("\xfd"), QByteArray("\x02")},
        CipherCase{"twenty byte key gives offset 10", QByteArray(20, '\0'), QByteArray(1, '\0'),
                   QByteArray("\x0a")},
        // Bytes the listing must escape come out of the cipher like any other.
        CipherCase{"produces 0 10 13 39", "A", QByteArray("\xbf\xc9\xcc\xe6"),
                   QByteArray("\x00\x0a\x0d\x27", 4)}),
    NameFromWhat());

TEST(Cipher, DecodeInvertsEncodeForEveryKeyLengthAndMessageLength)
{
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> anyByte(0, 255);
    const auto randomBytes = [&](int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(anyByte(random));
        return bytes;
    };
    for (int keyLength = 1; keyLength <= 20; ++keyLength) {
        for (const int messageLength : {1, 2, 19, 20, 21, 127, 253, 254}) {
            const QByteArray cle = randomBytes(keyLength);
            const QByteArray mess = randomBytes(messageLength);
            const QByteArray ciphered = encode(cle, mess);
            ASSERT_EQ(ciphered.size(), mess.size());
            ASSERT_EQ(decode(cle, ciphered), mess) << "key length " << keyLength << ", message length "
                                                   << messageLength;
        }
    }
}

TEST(Cipher, EveryCallStartsAtTheFirstKeyByte)
{
    EXPECT_EQ(encode("key", "same"), encode("key", "same"));
    EXPECT_EQ(encode("key", "ab").left(1), encode("key", "a"));
}

} // namespace
