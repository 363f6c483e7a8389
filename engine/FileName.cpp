// FileName: a reversible decoding of file-name bytes, for names that are no valid UTF-8.
#include "FileName.h"

namespace {

// A byte that is no UTF-8 is kept as U+DC00 plus its value. decodeOne accepts every byte below
// 0x80, so only 0x80..0xFF are escaped, giving U+DC80..U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char32_t kLastCodePoint = 0x10FFFF;

// The code point of a valid UTF-8 sequence at bytes[at], and its length; 0 when it is not one.
int decodeOne(const QByteArray& bytes, int at, char32_t& codePoint)
{
    // Reads each byte as unsigned, so the lead's bit tests and ranges hold whether char is signed
    // or not.
    const auto byte = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // The lead's high bits give the length, and its low bits start the code point. `least` is the
    // smallest value that needs this length: C1 81 decodes to 0x41, below 0x80, so it is rejected
    // as overlong.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end is rejected. Its lead becomes an escape, and the bytes after
    // it are decoded one by one.
    if (at + length > bytes.size())
        return 0;
    // Each continuation byte must match 10xxxxxx and adds six bits to the code point.
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are no UTF-8.
    if (codePoint < least || codePoint > kLastCodePoint || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

QString FileName::fromBytes(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (int at = 0; at < bytes.size();) {
        char32_t c = 0;
        const int length = decodeOne(bytes, at, c);
        if (length == 0) {
            // For example, byte 0xFF becomes the lone unit U+DCFF.
            name.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at]))));
            ++at;
            continue;
        }
        // Code points above U+FFFF take two UTF-16 units: U+1F600 becomes D83D DE00.
        if (QChar::requiresSurrogates(c)) {
            name.append(QChar(QChar::highSurrogate(c)));
            name.append(QChar(QChar::lowSurrogate(c)));
        } else {
            name.append(QChar(static_cast<char16_t>(c)));
        }
        at += length;
    }
    return name;
}

QByteArray FileName::toBytes(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // A high surrogate followed by a low one is a single code point, encoded as four UTF-8
        // bytes.
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, name[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes.append(static_cast<char>(unit - kEscapeBase));
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}
