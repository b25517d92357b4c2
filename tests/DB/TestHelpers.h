/*
 * Gives tests a capture of the Qt log, whole-file reading and writing, and a builder for binary
 * STL data. Qt's message handler is a plain function, so LogCapture reaches its live object
 * through a static pointer; the other helpers keep no state.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace dbtest {

// Collects the Qt log lines written while it lives.
class LogCapture
{
public:
    // Only one capture may live at a time, because the destructor clears the shared pointer and
    // does not restore an earlier one. Captured lines are not passed on to the previous handler.
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handler)) { current() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    bool contains(const QString& text) const
    {
        for (const QString& line : m_lines)
            if (line.contains(text))
                return true;
        return false;
    }
    const QStringList& lines() const { return m_lines; }

private:
    static LogCapture*& current()
    {
        static LogCapture* c = nullptr;
        return c;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg)
    {
        if (current())
            current()->m_lines << msg;
    }
    QtMessageHandler m_previous;
    QStringList m_lines;
};

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty array as an empty file.
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Facet
{
    float n[3];
    float v[3][3];
};

// Binary STL with the given facets and count field, plus extra bytes at the end.
inline QByteArray makeStl(const std::vector<Facet>& facets, quint32 countField, const QByteArray& tail = QByteArray())
{
    // The size is 84 + 50 per facet plus the tail, so two facets give 184 bytes. The count field
    // is written as given, even if it disagrees with the facets.
    QByteArray data(80, 'h');
    auto putU32 = [&](quint32 v) {
        uchar b[4];
        qToLittleEndian(v, b);
        data.append(reinterpret_cast<const char*>(b), 4);
    };
    auto putF = [&](float f) {
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        putU32(bits);
    };
    putU32(countField);
    for (const Facet& f : facets) {
        for (float c : f.n)
            putF(c);
        for (const auto& v : f.v)
            for (float c : v)
                putF(c);
        data.append(2, '\0');
    }
    return data + tail;
}

} // namespace dbtest
