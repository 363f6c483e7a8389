// IniFile: reading and writing the INI form of the settings and preset files, line by line.
#include "IniFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough digits for any int and a sign, too few to overflow the 64-bit sum.
constexpr int kMaxIntLength = 11;
const char* const kByteOrderMark = "\xEF\xBB\xBF";
// A \x escape reads at most four hex digits, so its value fits one UTF-16 unit; an octal one reads
// at most three digits, the first included, so at most 0777.
constexpr int kMaxHexDigits = 4;
constexpr int kMaxOctalDigits = 3;
// Characters up to this one, and kDelete, are the control characters that quoted() shows as "?";
// escaped() writes those up to kLastControl as escapes.
constexpr ushort kLastControl = 0x1f;
constexpr ushort kDelete = 0x7f;

bool isHexDigit(ushort c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a hex digit; OR-ing 0x20 lowercases a letter, so 'B' (0x42) becomes 'b' (0x62) and gives
// 11.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// The character a backslash escape stands for; 0 when the letter is no named escape.
char namedEscape(char c)
{
    switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '"':
    case '\'':
    case '?':
    case '\\': return c;
    default: return 0;
    }
}

// The reverse of namedEscape, for writing; single quote and "?" stay plain, and other control
// characters fall to escaped()'s hex form.
const char* escapeFor(ushort c)
{
    switch (c) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\v': return "\\v";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default: return nullptr;
    }
}

}  // namespace

// Clears what an earlier read held, so after Missing or Unreadable the object holds no groups and
// failure() holds the reason.
IniFile::Status IniFile::read(const QByteArray& path)
{
    groups_.clear();
    problems_.clear();
    failure_.clear();
    // The name's own bytes; never blocking on a FIFO that stands in the file's place.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure_ = QString::fromLocal8Bit(std::strerror(errno));
        // ENOENT or ENOTDIR means nothing stands at the path, e.g. when one of its folders is a
        // plain file; any other error, such as a denied permission, counts as Unreadable.
        return errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Unreadable;
    }
    QFile file;
    // Once open, QFile owns the descriptor and closes it on return; when open fails it does not,
    // so it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        failure_ = file.errorString();
        return Status::Unreadable;
    }
    struct stat info;
    // fstat checks the descriptor already opened, so the test and the read concern the same file;
    // a FIFO gets past open() thanks to O_NONBLOCK and is turned away here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        failure_ = QStringLiteral("not a regular file");
        return Status::Unreadable;
    }
    // The file may have grown since its size was looked at.
    QByteArray text = info.st_size > kMaxFileSize ? QByteArray() : file.read(kMaxFileSize + 1);
    // Reading one byte beyond the limit shows growth: a file that passed 1 MiB after fstat is
    // still refused, and kMaxFileSize >> 20 names the limit as 1 MiB.
    if (info.st_size > kMaxFileSize || text.size() > kMaxFileSize) {
        failure_ = QStringLiteral("larger than %1 MiB").arg(kMaxFileSize >> 20);
        return Status::Unreadable;
    }
    if (file.error() != QFile::NoError) {
        failure_ = file.errorString();
        return Status::Unreadable;
    }
    parse(text);
    return Status::Read;
}

// Adds to the groups and problems already held; only read() clears them, and entries_ keeps
// counting so the order numbers keep rising.
void IniFile::parse(const QByteArray& text)
{
    // Editors on some systems start a UTF-8 file with a byte-order mark: it is no part of the
    // first line, and a file written back gets it again.
    byteOrderMark_ = text.startsWith(kByteOrderMark);
    const QByteArray body = byteOrderMark_ ? text.mid(static_cast<int>(std::strlen(kByteOrderMark))) : text;
    QString group;
    bool inGroup = false;
    int number = 0;
    // Splitting on "\n" and trimming also drops the "\r" of CRLF lines; number counts every line,
    // blank and comment ones too, so it matches the line an editor shows.
    for (const QByteArray& raw : body.split('\n')) {
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        const QString shown = quoted(QString::fromUtf8(line));
        if (line.startsWith('[')) {
            // "[]" and an unclosed "[Audio" are skipped; the name is trimmed, so "[ Audio ]" opens
            // group Audio.
            if (!line.endsWith(']') || line.size() < 3) {
                problems_.append({number, Fault::NotKeyValue, shown});
                continue;
            }
            group = QString::fromUtf8(line.mid(1, line.size() - 2).trimmed());
            inGroup = true;
            // Creates the group even when no key follows, so groups() lists it and text() writes
            // it.
            groups_[group];
            continue;
        }
        // The first "=" splits, so "a=b=c" gives key a and value "b=c".
        const int equals = line.indexOf('=');
        if (equals < 0) {
            problems_.append({number, Fault::NotKeyValue, shown});
            continue;
        }
        const QString key = QString::fromUtf8(line.left(equals).trimmed());
        if (key.isEmpty()) {
            problems_.append({number, Fault::EmptyKey, shown});
        } else if (!inGroup) {
            problems_.append({number, Fault::OutsideGroup, shown});
        } else if (groups_[group].contains(key)) {
            problems_.append({number, Fault::DuplicateKey, shown});
        } else {
            // The running entries_ count is what keys() sorts by to give the file's order, since
            // QMap keeps keys alphabetical.
            groups_[group].insert(key, {line.mid(equals + 1).trimmed(), number, entries_++});
        }
    }
}

QStringList IniFile::keys(const QString& group) const
{
    // An unknown group yields an empty map and so an empty list.
    const QMap<QString, Entry> entries = groups_.value(group);
    QStringList keys = entries.keys();
    std::sort(keys.begin(), keys.end(),
              [&](const QString& a, const QString& b) { return entries[a].order < entries[b].order; });
    return keys;
}

bool IniFile::contains(const QString& group, const QString& key) const
{
    return groups_.value(group).contains(key);
}

QString IniFile::value(const QString& group, const QString& key) const
{
    // A missing key reads as an empty raw value and so as an empty string.
    return unescaped(groups_.value(group).value(key).raw);
}

// Returns 0 for a missing key and for a value set through setValue.
int IniFile::line(const QString& group, const QString& key) const
{
    return groups_.value(group).value(key).line;
}

// A text starting with "@" gains a second one, so "@x" is stored as "@@x", and escaped() then adds
// escapes and quotes.
void IniFile::setValue(const QString& group, const QString& key, const QString& text)
{
    // Written as the toolkit's own INI writer does, so that the file reads the same anywhere.
    const QString stored = text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    groups_[group][key] = {escaped(stored), 0, entries_++};
}

void IniFile::setValue(const QString& group, const QString& key, int number)
{
    groups_[group][key] = {QByteArray::number(number), 0, entries_++};
}

void IniFile::setValue(const QString& group, const QString& key, bool flag)
{
    groups_[group][key] = {flag ? QByteArrayLiteral("true") : QByteArrayLiteral("false"), 0, entries_++};
}

// The order comes from QMap, alphabetical by group and key, not from the lines read; e.g. groups
// Audio and View give "[Audio]\n...\n\n[View]\n...", with the mark, if any, before all.
QByteArray IniFile::text() const
{
    QByteArray out;
    const QByteArray mark = byteOrderMark_ ? QByteArray(kByteOrderMark) : QByteArray();
    for (auto group = groups_.begin(); group != groups_.end(); ++group) {
        if (!out.isEmpty())
            out += '\n';
        out += '[' + group.key().toUtf8() + "]\n";
        for (auto entry = group->begin(); entry != group->end(); ++entry)
            out += entry.key().toUtf8() + '=' + entry->raw + '\n';
    }
    return mark + out;
}

bool IniFile::toInt(const QString& text, int& number)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const int first = negative ? 1 : 0;
    // Refuses "" and "-", and anything over 11 characters: "-2147483648" just fits, and at most
    // 99999999999 is summed, far inside qint64. "+5" fails on the sign and "2147483648" on the
    // range check.
    if (text.size() == first || text.size() > kMaxIntLength)
        return false;
    qint64 sum = 0;
    for (int i = first; i < text.size(); ++i) {
        const ushort c = text[i].unicode();
        if (c < '0' || c > '9')
            return false;
        sum = sum * 10 + (c - '0');
    }
    if (negative)
        sum = -sum;
    if (sum < INT_MIN || sum > INT_MAX)
        return false;
    number = static_cast<int>(sum);
    return true;
}

bool IniFile::toBool(const QString& text, bool& flag)
{
    // toLower lets "TRUE" and "False" through; " true" with a space does not.
    const QString word = text.toLower();
    if (word == QLatin1String("true") || word == QLatin1String("1"))
        flag = true;
    else if (word == QLatin1String("false") || word == QLatin1String("0"))
        flag = false;
    else
        return false;
    return true;
}

bool IniFile::isEncoded(const QString& text)
{
    return text.startsWith(QLatin1Char('@'));
}

QString IniFile::quoted(const QString& text)
{
    // Cut texts end in "...", so at most 43 characters come back; tab, CR and DEL become "?" too.
    QString shown = text.size() > kQuotedLength ? text.left(kQuotedLength) + QStringLiteral("...") : text;
    for (QChar& c : shown) {
        if (c.unicode() <= kLastControl || c.unicode() == kDelete)
            c = QLatin1Char('?');
    }
    return shown;
}

// Quotes are dropped only when both ends have one; a lone backslash at the very end stays as
// written.
QString IniFile::unescaped(const QByteArray& raw)
{
    QByteArray body = raw;
    if (body.size() >= 2 && body.startsWith('"') && body.endsWith('"'))
        body = body.mid(1, body.size() - 2);
    QString out;
    QByteArray run;  // plain UTF-8 bytes since the last escape
    for (int i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c != '\\' || i + 1 == body.size()) {
            run += c;
            continue;
        }
        // Plain bytes are gathered and decoded together, so a multi-byte UTF-8 sequence is never
        // split by the escape handling.
        out += QString::fromUtf8(run);
        run.clear();
        const char next = body[++i];
        if (const char named = namedEscape(next)) {
            out += QLatin1Char(named);
        } else if (next == 'x' || (next >= '0' && next <= '7')) {
            const bool hex = next == 'x';
            int code = hex ? 0 : next - '0';
            const int limit = hex ? kMaxHexDigits : kMaxOctalDigits - 1;
            for (int digits = 0; digits < limit && i + 1 < body.size(); ++digits) {
                const char d = body[i + 1];
                if (hex ? !isHexDigit(static_cast<uchar>(d)) : (d < '0' || d > '7'))
                    break;
                code = code * (hex ? 16 : 8) + (hex ? hexValue(d) : d - '0');
                ++i;
            }
            // At most 0xFFFF for hex or 0777 for octal, so the code fits one QChar.
            out += QChar(static_cast<ushort>(code));
        } else {
            // An unknown letter keeps only itself: "\q" reads as "q".
            run += next;
        }
    }
    return out + QString::fromUtf8(run);
}

// Backslash escapes cover control characters, double quotes and backslashes so that unescaped()
// can read the text back; quotes wrap the whole value where parse() would trim it.
QByteArray IniFile::escaped(const QString& text)
{
    QByteArray out;
    bool needsQuotes = false;
    // After a numeric escape a plain hex digit would read as part of it.
    bool escapeHexDigit = false;
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text[i].unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // The flag stays set across such digits, since continue skips the reset: character 0x01
        // followed by "ab" becomes "\x1\x61\x62", not "\x1ab", which would read as one code.
        if (escapeHexDigit && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        if (c == 0) {
            // Read back by unescaped() as octal 0; a digit after it is hex-escaped so it cannot
            // extend the escape.
            out += "\\0";
            escapeHexDigit = true;
        } else if (const char* escape = escapeFor(c)) {
            out += escape;
        } else if (c <= kLastControl) {
            // QByteArray::number gives unpadded lowercase hex, e.g. 0x1f as "\x1f".
            out += "\\x" + QByteArray::number(c, 16);
            escapeHexDigit = true;
        } else if (text[i].isHighSurrogate() && i + 1 < text.size()) {
            out += text.mid(i, 2).toUtf8();
            ++i;
        } else {
            out += QString(text[i]).toUtf8();
        }
    }
    // parse() trims values, so a leading or trailing space survives only inside quotes; values
    // with ";", "," or "=" are quoted too.
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}
