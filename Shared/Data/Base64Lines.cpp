#include "Base64Lines.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define BASE64_SSSE3 1
#include <immintrin.h>
#endif

namespace Base64Lines {
namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t LineChars = 76;
constexpr std::size_t LineBytes = 57; // 76 / 4 * 3

// Two output characters for every 12-bit group: one table look-up per half of a triple.
struct PairTable
{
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
struct DecodeTable
{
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
struct PairDecodeTable
{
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

std::atomic<bool> PortableOnly{false};

#ifdef BASE64_SSSE3
bool UseSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has && !PortableOnly.load(std::memory_order_relaxed);
}

// Twelve bytes to sixteen characters (W. Mula's method); reads sixteen bytes.
__attribute__((target("ssse3"))) inline void EncodeBlock(const unsigned char *in, char *out)
{
    const __m128i spread = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    const __m128i shiftLut = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                           '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    const __m128i bytes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in)), spread);
    const __m128i high = _mm_mulhi_epu16(_mm_and_si128(bytes, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
    const __m128i low = _mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
    const __m128i indices = _mm_or_si128(high, low);
    // 0..25 -> 13, 26..51 -> 0, 52..61 -> 1..10, 62 -> 11, 63 -> 12: where the offset to the
    // character stands in the table.
    __m128i range = _mm_subs_epu8(indices, _mm_set1_epi8(51));
    range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), indices), _mm_set1_epi8(13)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_add_epi8(_mm_shuffle_epi8(shiftLut, range), indices));
}

// Whole lines with their CR LF, as long as more than a line and four bytes are left (the last
// block of a line reads four bytes past it); the line's end is encoded as its last twelve
// bytes, overlapping characters already written. Answers the lines done.
__attribute__((target("ssse3"))) std::size_t EncodeLines(const unsigned char *in, std::size_t n, char *out)
{
    std::size_t lines = 0;
    for (; n - lines * LineBytes >= LineBytes + 4; ++lines, in += LineBytes, out += LineChars + 2) {
        EncodeBlock(in, out);
        EncodeBlock(in + 12, out + 16);
        EncodeBlock(in + 24, out + 32);
        EncodeBlock(in + 36, out + 48);
        EncodeBlock(in + 45, out + 60);
        out[LineChars] = '\r';
        out[LineChars + 1] = '\n';
    }
    return lines;
}

// Sixteen alphabet characters to twelve bytes (W. Mula's and A. Klomp's method); false,
// writing nothing, when the block holds anything else: AStop is then the place of the first
// such character. Writes sixteen bytes, so the output needs four bytes to spare.
__attribute__((target("ssse3"))) inline bool DecodeBlock(const unsigned char *in, unsigned char *out, int &AStop)
{
    const __m128i lutLo =
        _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m128i lutHi =
        _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m128i lutRoll = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    const __m128i hiNibbles = _mm_and_si128(_mm_srli_epi32(text, 4), nibble);
    const __m128i loNibbles = _mm_and_si128(text, nibble);
    const __m128i invalid = _mm_and_si128(_mm_shuffle_epi8(lutLo, loNibbles), _mm_shuffle_epi8(lutHi, hiNibbles));
    if (const int mask = _mm_movemask_epi8(_mm_cmpgt_epi8(invalid, _mm_setzero_si128())); mask != 0) {
        AStop = __builtin_ctz(unsigned(mask));
        return false;
    }
    const __m128i roll = _mm_shuffle_epi8(lutRoll, _mm_add_epi8(_mm_cmpeq_epi8(text, _mm_set1_epi8('/')), hiNibbles));
    const __m128i values = _mm_add_epi8(text, roll);
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i triples = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    const __m128i pack = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_shuffle_epi8(triples, pack));
    return true;
}

// Decodes lines of whole groups separated by CR LF, sixteen characters at a time; the end of
// a line is decoded as the line's last sixteen characters, overlapping groups already done.
// Stops at anything else (padding, a blank, a line of another length) or near the end, with
// AIn and AOut advanced over what it did.
__attribute__((target("ssse3"))) void DecodeLines(const unsigned char *&AIn, const unsigned char *AEnd,
                                                  unsigned char *&AOut)
{
    const unsigned char *in = AIn;
    unsigned char *out = AOut;
    // Every character from here to in is of the alphabet.
    const unsigned char *lineStart = in;
    while (AEnd - in >= 16) {
        int stop = 0;
        if (DecodeBlock(in, out, stop)) {
            in += 16;
            out += 12;
            continue;
        }
        const int back = 16 - stop;
        if (stop % 4 != 0 || in - lineStart < back || AEnd - (in + stop) < 2 || in[stop] != '\r' ||
            in[stop + 1] != '\n')
            break;
        if (stop > 0 && !DecodeBlock(in - back, out - back / 4 * 3, stop))
            break;
        in += stop + 2;
        out += stop / 4 * 3;
        lineStart = in;
    }
    AIn = in;
    AOut = out;
}
#endif

// Four alphabet characters to three bytes; false, writing nothing, when one is not.
inline bool DecodeGroup(const unsigned char *in, unsigned char *out)
{
    const std::uint16_t hi = PairValues.values[std::size_t(in[0]) << 8 | in[1]];
    const std::uint16_t lo = PairValues.values[std::size_t(in[2]) << 8 | in[3]];
    // Valid pairs are below 4096.
    if (((hi | lo) & 0xF000) != 0)
        return false;
    const std::uint32_t v = (std::uint32_t(hi) << 12) | lo;
    out[0] = std::uint8_t(v >> 16);
    out[1] = std::uint8_t(v >> 8);
    out[2] = std::uint8_t(v);
    return true;
}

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

void UsePortableRoutines(bool AValue)
{
    PortableOnly = AValue;
}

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
#ifdef BASE64_SSSE3
    if (UseSsse3()) {
        const std::size_t lines = EncodeLines(data, n, out);
        data += lines * LineBytes;
        out += lines * (LineChars + 2);
        left -= lines * LineBytes;
    }
#endif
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
    // Four bytes to spare for the blocks' whole stores.
    QByteArray out(qsizetype(n / 4 * 3 + 3 + 4), Qt::Uninitialized);
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    const auto *src = reinterpret_cast<const unsigned char *>(text);
    const auto *end = src + n;
    std::uint32_t acc = 0;
    int have = 0;
#ifdef BASE64_SSSE3
    const bool blocks = UseSsse3();
#endif
    while (src < end) {
#ifdef BASE64_SSSE3
        if (blocks && have == 0 && end - src >= 16) {
            DecodeLines(src, end, dst);
            // The lines may have taken the text to its very end.
            if (src == end)
                break;
        }
#endif
        if (have == 0 && end - src >= 4 && DecodeGroup(src, dst)) {
            dst += 3;
            src += 4;
            continue;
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
