#include "Base64Lines.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace Base64Lines {
namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t LineChars = 76;
constexpr std::size_t LineBytes = 57; // 76 / 4 * 3

// Two output characters for every 12-bit group: one table look-up per half of a triple.
struct PairTable {
    std::array<char, 4096 * 2> chars{};
    constexpr PairTable()
    {
        for (int i = 0; i < 4096; ++i) {
            chars[std::size_t(i) * 2] = Alphabet[i >> 6];
            chars[std::size_t(i) * 2 + 1] = Alphabet[i & 63];
        }
    }
};
constexpr PairTable Pairs;

constexpr std::uint8_t Invalid = 0xFF;
struct DecodeTable {
    std::array<std::uint8_t, 256> values{};
    constexpr DecodeTable()
    {
        for (auto &v : values)
            v = Invalid;
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(Alphabet[i])] = std::uint8_t(i);
    }
};
constexpr DecodeTable Values;

// The 12-bit value of every pair of characters, or 0xFFFF when either is outside the
// alphabet: one look-up per half of a quad.
struct PairDecodeTable {
    std::array<std::uint16_t, 65536> values{};
    constexpr PairDecodeTable()
    {
        for (int hi = 0; hi < 256; ++hi)
            for (int lo = 0; lo < 256; ++lo) {
                const std::uint8_t a = Values.values[std::size_t(hi)], b = Values.values[std::size_t(lo)];
                values[std::size_t(hi) * 256 + std::size_t(lo)] =
                    a == Invalid || b == Invalid ? 0xFFFF : std::uint16_t((a << 6) | b);
            }
    }
};
const PairDecodeTable PairValues;

inline char *EncodeTriples(const unsigned char *in, std::size_t triples, char *out)
{
    for (std::size_t i = 0; i < triples; ++i, in += 3, out += 4) {
        const std::uint32_t v = (std::uint32_t(in[0]) << 16) | (std::uint32_t(in[1]) << 8) | in[2];
        std::memcpy(out, &Pairs.chars[(v >> 12) * 2], 2);
        std::memcpy(out + 2, &Pairs.chars[(v & 0xFFF) * 2], 2);
    }
    return out;
}

} // namespace

std::size_t EncodedLength(std::size_t n)
{
    if (n == 0)
        return 0;
    const std::size_t chars = (n + 2) / 3 * 4;
    return chars + (chars - 1) / LineChars * 2;
}

void EncodeTo(const unsigned char *data, std::size_t n, char *out)
{
    std::size_t left = n;
    while (left >= LineBytes) {
        out = EncodeTriples(data, LineBytes / 3, out);
        data += LineBytes;
        left -= LineBytes;
        if (left > 0) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    out = EncodeTriples(data, left / 3, out);
    data += left / 3 * 3;
    left %= 3;
    if (left == 1) {
        out[0] = Alphabet[data[0] >> 2];
        out[1] = Alphabet[(data[0] & 0x03) << 4];
        out[2] = '=';
        out[3] = '=';
    } else if (left == 2) {
        out[0] = Alphabet[data[0] >> 2];
        out[1] = Alphabet[((data[0] & 0x03) << 4) | (data[1] >> 4)];
        out[2] = Alphabet[(data[1] & 0x0F) << 2];
        out[3] = '=';
    }
}

std::string Encode(QByteArrayView data)
{
    std::string out(EncodedLength(std::size_t(data.size())), '\0');
    EncodeTo(reinterpret_cast<const unsigned char *>(data.data()), std::size_t(data.size()), out.data());
    return out;
}

QByteArray EncodeToByteArray(QByteArrayView data)
{
    QByteArray out(qsizetype(EncodedLength(std::size_t(data.size()))), Qt::Uninitialized);
    EncodeTo(reinterpret_cast<const unsigned char *>(data.data()), std::size_t(data.size()), out.data());
    return out;
}

QByteArray Decode(const char *text, std::size_t n)
{
    QByteArray out(qsizetype(n / 4 * 3 + 3), Qt::Uninitialized);
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    const auto *src = reinterpret_cast<const unsigned char *>(text);
    const auto *end = src + n;
    std::uint32_t acc = 0;
    int have = 0;
    while (src < end) {
        // Fast path: four alphabet characters in a row make three bytes.
        if (have == 0 && end - src >= 4) {
            const std::uint16_t hi = PairValues.values[std::size_t(src[0]) << 8 | src[1]];
            const std::uint16_t lo = PairValues.values[std::size_t(src[2]) << 8 | src[3]];
            if (((hi | lo) & 0xF000) == 0) { // valid pairs are below 4096
                const std::uint32_t v = (std::uint32_t(hi) << 12) | lo;
                dst[0] = std::uint8_t(v >> 16);
                dst[1] = std::uint8_t(v >> 8);
                dst[2] = std::uint8_t(v);
                dst += 3;
                src += 4;
                continue;
            }
        }
        const std::uint8_t v = Values.values[*src++];
        if (v == Invalid)
            continue;
        acc = (acc << 6) | v;
        if (++have == 4) {
            dst[0] = std::uint8_t(acc >> 16);
            dst[1] = std::uint8_t(acc >> 8);
            dst[2] = std::uint8_t(acc);
            dst += 3;
            acc = 0;
            have = 0;
        }
    }
    if (have == 2) {
        *dst++ = std::uint8_t(acc >> 4);
    } else if (have == 3) {
        *dst++ = std::uint8_t(acc >> 10);
        *dst++ = std::uint8_t(acc >> 2);
    }
    out.truncate(qsizetype(dst - reinterpret_cast<unsigned char *>(out.data())));
    return out;
}

} // namespace Base64Lines
