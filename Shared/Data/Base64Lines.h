#pragma once

// Base64 in CR LF-separated lines of 76 characters, the form of stream fields and pushed data.

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <string>

// Base64 as the wire carries it: standard alphabet with "=" padding, broken into lines of
// 76 characters separated by CR LF (none after the last line). Stream fields and the data
// sent over the push channel use this form.
namespace Base64Lines {

// Exact length of the encoded text of n bytes.
std::size_t EncodedLength(std::size_t n);

// Writes the encoded text of data[0..n) to out, which must hold EncodedLength(n) chars.
void EncodeTo(const unsigned char *data, std::size_t n, char *out);

std::string Encode(QByteArrayView data);
QByteArray EncodeToByteArray(QByteArrayView data);

// Decodes text, skipping every character outside the alphabet (line breaks, blanks and
// padding among them). Trailing bits that do not make a whole byte are dropped.
QByteArray Decode(const char *text, std::size_t n);
inline QByteArray Decode(QByteArrayView text)
{
    return Decode(text.data(), std::size_t(text.size()));
}

// Where the processor has faster routines (SSSE3) they are used; true keeps to the portable
// ones, so tests can compare the two.
void UsePortableRoutines(bool AValue);

} // namespace Base64Lines
