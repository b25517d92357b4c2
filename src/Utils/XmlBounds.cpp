/*
 * Walks the raw bytes once, without building a tree, and weighs the attributes of the start tags
 * against the given bounds. Comments, CDATA sections, processing instructions and end tags are
 * skipped whole, so text inside them is not counted. A true result therefore means only that no
 * bound was broken before the scan ended; whether the markup is well formed is for the parser to
 * decide.
 */
#include "Utils/XmlBounds.h"

#include <QCoreApplication>

#include <cstring>

namespace solvane {

namespace {

// A cursor over bytes it does not own, so the array must outlive it. It counts lines from 1 as it
// passes newlines; peek and step do not check for the end, so callers ask atEnd first.
class Scanner
{
public:
    explicit Scanner(const QByteArray& bytes)
        : m_p(bytes.constData())
        , m_n(bytes.size())
    {
    }

    bool at(const char* text) const
    {
        const int len = int(std::strlen(text));
        // The length test comes first, so memcmp does not read past the end for a text cut off
        // there.
        return m_i + len <= m_n && std::memcmp(m_p + m_i, text, size_t(len)) == 0;
    }
    bool atEnd() const { return m_i >= m_n; }
    char peek() const { return m_p[m_i]; }
    void step()
    {
        if (m_p[m_i] == '\n')
            ++m_line;
        ++m_i;
    }
    // Moves past the next occurrence of text; false at the end of the bytes.
    bool skipPast(const char* text)
    {
        const int len = int(std::strlen(text));
        while (m_i + len <= m_n) {
            if (std::memcmp(m_p + m_i, text, size_t(len)) == 0) {
                // This jump skips the line count, so text must not hold a newline.
                m_i += len;
                return true;
            }
            step();
        }
        // Without a match the cursor goes to the very end, past the last bytes too short to hold
        // text.
        m_i = m_n;
        return false;
    }
    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\n'))
            step();
    }
    qint64 line() const { return m_line; }
    int pos() const { return m_i; }

private:
    const char* m_p;
    int m_n;
    int m_i = 0;
    qint64 m_line = 1;
};

bool isNameEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>' || c == '=';
}

} // namespace

bool CheckXmlBounds(const QByteArray& bytes, const XmlBounds& bounds, QString* reason)
{
    // Lets the code below write a reason without testing for null each time.
    QString dummy;
    if (!reason)
        reason = &dummy;
    if (bytes.contains('\0')) {
        *reason = QCoreApplication::translate("XmlBounds", "the file holds a zero byte: it is not a text file of this program");
        return false;
    }
    Scanner s(bytes);
    qint64 pairs = 0;
    while (!s.atEnd()) {
        if (s.peek() != '<') {
            s.step();
            continue;
        }
        // Comments and CDATA also begin with "<!", so they must be tested before the document type
        // check below.
        if (s.at("<!--")) {
            // An unclosed comment runs to the end of the bytes, so no further tag can follow.
            if (!s.skipPast("-->"))
                return true;
            continue;
        }
        if (s.at("<![CDATA[")) {
            if (!s.skipPast("]]>"))
                return true;
            continue;
        }
        if (s.at("<?")) {
            if (!s.skipPast("?>"))
                return true;
            continue;
        }
        if (s.at("<!")) {
            // Entities of a declared document type could expand into
            // elements this pass never sees.
            *reason = QCoreApplication::translate("XmlBounds", "the file declares a document type, which a file of this kind never does (line %1)")
                          .arg(s.line());
            return false;
        }
        if (s.at("</")) {
            if (!s.skipPast(">"))
                return true;
            continue;
        }
        // A start tag: its name, then its attributes up to "/>" or ">".
        const qint64 line = s.line();
        s.step();
        const int nameStart = s.pos();
        while (!s.atEnd() && !isNameEnd(s.peek()))
            s.step();
        // At most 40 bytes of the name go into the message, however long the name is.
        const QString element = QString::fromUtf8(bytes.mid(nameStart, qMin(s.pos() - nameStart, 40)));
        qint64 count = 0;
        for (;;) {
            s.skipSpace();
            if (s.atEnd())
                return true;
            const char c = s.peek();
            if (c == '>') {
                s.step();
                break;
            }
            // The slash of "/>" is stepped over alone; the next round sees the ">" and ends the
            // tag.
            if (c == '/') {
                s.step();
                continue;
            }
            while (!s.atEnd() && !isNameEnd(s.peek()))
                s.step();
            s.skipSpace();
            if (s.atEnd() || s.peek() != '=')
                return true; // not well formed: the parser stops here
            s.step();
            s.skipSpace();
            if (s.atEnd() || (s.peek() != '"' && s.peek() != '\''))
                return true;
            // Searching for the same quote that opened the value keeps a ">" or the other quote
            // inside it from ending the tag.
            const char quote[2] = {s.peek(), '\0'};
            s.step();
            if (!s.skipPast(quote))
                return true;
            // Checked per attribute, so a huge element is refused at the first one over the limit.
            if (++count > bounds.maxAttributesPerElement) {
                *reason = QCoreApplication::translate("XmlBounds", "the element \"%1\" holds more than %2 values, more than any file of this kind (line %3)")
                              .arg(element)
                              .arg(bounds.maxAttributesPerElement)
                              .arg(line);
                return false;
            }
        }
        // An element with 64 attributes adds 4096, while 64 elements with one each add only 64.
        // With maxAttributePairs at its default of 0, a single attribute is already refused.
        pairs += count * count;
        if (pairs > bounds.maxAttributePairs) {
            *reason = QCoreApplication::translate("XmlBounds", "the file holds more values than any file of this kind (line %1)").arg(line);
            return false;
        }
    }
    return true;
}

} // namespace solvane
