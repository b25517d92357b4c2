#pragma once
// What the reader fuzz targets share: the corpus of one reader and a fixed,
// deterministic run of mutations (the same run on every machine).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace fuzz {

// The files of tests/Fuzz/corpus/<name>, by name.
inline std::vector<std::pair<QString, QByteArray>> ReadCorpus(const QString& name)
{
    std::vector<std::pair<QString, QByteArray>> out;
    const QDir dir(qEnvironmentVariable("SOLVANE_SOURCE_DIR") + QStringLiteral("/tests/Fuzz/corpus/") + name);
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (f.open(QIODevice::ReadOnly))
            out.emplace_back(file, f.readAll());
    }
    return out;
}

class XorShift
{
public:
    explicit XorShift(uint64_t seed)
        : m_state(seed | 1)
    {
    }

protected:
    uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    int at(const QByteArray& b) { return b.isEmpty() ? 0 : int(next() % uint64_t(b.size())); }

private:
    uint64_t m_state;
};

// One to three edits of a text file: a byte changed, a number replaced by a
// hostile one, a span dropped or repeated, the file cut off, markup inserted.
class TextMutator : public XorShift
{
public:
    TextMutator(uint64_t seed, std::vector<const char*> values, std::vector<const char*> markup, int longestSpan)
        : XorShift(seed)
        , m_values(std::move(values))
        , m_markup(std::move(markup))
        , m_longestSpan(longestSpan)
    {
    }

    QByteArray mutate(QByteArray b)
    {
        const int edits = 1 + int(next() % 3);
        for (int e = 0; e < edits; ++e)
            edit(b);
        return b;
    }

private:
    void edit(QByteArray& b)
    {
        switch (next() % 6) {
        case 0:
            if (!b.isEmpty())
                b[at(b)] = char(next() & 0xFF);
            break;
        case 1: {
            int i = at(b);
            while (i < b.size() && !(b[i] >= '0' && b[i] <= '9'))
                ++i;
            int j = i;
            while (j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == '.' || b[j] == '-' || b[j] == 'e'))
                ++j;
            b.replace(i, j - i, m_values[next() % m_values.size()]);
            break;
        }
        case 2: {
            const int i = at(b);
            b.remove(i, int(next() % 64));
            break;
        }
        case 3: {
            const int i = at(b);
            const QByteArray span = b.mid(i, int(next() % uint64_t(m_longestSpan)));
            b.insert(at(b), span.repeated(1 + int(next() % 4)));
            break;
        }
        case 4:
            b.truncate(at(b));
            break;
        default:
            b.insert(at(b), m_markup[next() % m_markup.size()]);
            break;
        }
    }

    std::vector<const char*> m_values;
    std::vector<const char*> m_markup;
    int m_longestSpan;
};

} // namespace fuzz
