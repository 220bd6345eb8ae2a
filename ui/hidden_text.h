#pragma once

#include "core/cipher.h"

#include <QByteArray>

#include <array>
#include <cstddef>

// A text the program holds only enciphered, so that a plain-text scan of it
// finds nothing. It is enciphered by the compiler from the plain text, so
// that it follows any change of that text (the version, say).
template<std::size_t Size>
struct HiddenText
{
    std::array<char, Size> bytes{};

    QByteArray enciphered() const { return QByteArray(bytes.data(), qsizetype(Size)); }
};

// The UTF-8 bytes of text, enciphered with encode() under key.
template<std::size_t KeySize, std::size_t TextSize>
consteval HiddenText<TextSize - 1> hiddenText(const char (&key)[KeySize], const char (&text)[TextSize])
{
    HiddenText<TextSize - 1> hidden;
    ombrelis::shiftBytes(std::span(key, KeySize - 1), std::span(text, TextSize - 1), hidden.bytes, +1);
    return hidden;
}
