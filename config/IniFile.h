// IniFile: a settings or preset file in INI form, read and written by the program itself; nothing in
// it is ever decoded into objects.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class IniFile {
public:
    // A settings file is a few hundred bytes: anything much larger is not one, and is not read.
    static constexpr qint64 kMaxFileSize = 1 << 20;
    // Values quoted in messages are cut to this many characters.
    static constexpr int kQuotedLength = 40;

    enum class Status { Read, Missing, Unreadable };
    enum class Fault { NotKeyValue, OutsideGroup, DuplicateKey, EmptyKey };
    // A line that was skipped: its number (from 1), why, and its text cut for a message.
    struct Problem {
        int line;
        Fault fault;
        QString text;
    };

    // Reads a regular file of at most kMaxFileSize bytes (never a folder, pipe or device), named
    // by the file name's own bytes; failure() says why one was not read.
    Status read(const QByteArray& path);
    const QString& failure() const { return failure_; }
    // Whether the text started with a UTF-8 byte-order mark; text() then starts with one too.
    bool byteOrderMark() const { return byteOrderMark_; }
    void setByteOrderMark(bool mark) { byteOrderMark_ = mark; }
    // Reads "[group]" and "key=value" lines; blank lines and ";" or "#" comments are ignored, and
    // every other line is skipped and listed in problems(). A later line for a key already seen in
    // its group is skipped too: the first one counts.
    void parse(const QByteArray& text);
    const QVector<Problem>& problems() const { return problems_; }

    QStringList groups() const { return groups_.keys(); }
    // The group's keys in the order of their lines.
    QStringList keys(const QString& group) const;
    bool contains(const QString& group, const QString& key) const;
    // The value as written, trimmed, with its quotes and backslash escapes resolved.
    QString value(const QString& group, const QString& key) const;
    int line(const QString& group, const QString& key) const;

    // Sets a value: strings are stored quoted and escaped where the INI form needs it.
    void setValue(const QString& group, const QString& key, const QString& text);
    void setValue(const QString& group, const QString& key, int number);
    void setValue(const QString& group, const QString& key, bool flag);
    // The file's text: groups and keys sorted, groups parted by a blank line.
    QByteArray text() const;

    // Strict readers of a value: decimal digits with an optional "-" within the int range;
    // true/false (any letter case) or 1/0. False when the text is anything else.
    static bool toInt(const QString& text, int& number);
    static bool toBool(const QString& text, bool& flag);
    // "@Variant(...)", "@ByteArray(...)" and any other "@" form: never decoded, always refused.
    static bool isEncoded(const QString& text);
    // The text for a message: at most kQuotedLength characters, control characters shown as "?".
    static QString quoted(const QString& text);

private:
    struct Entry {
        QByteArray raw;  // as written after "="
        int line = 0;
        int order = 0;
    };
    static QString unescaped(const QByteArray& raw);
    static QByteArray escaped(const QString& text);

    QMap<QString, QMap<QString, Entry>> groups_;
    QVector<Problem> problems_;
    int entries_ = 0;
    bool byteOrderMark_ = false;
    QString failure_;
};
