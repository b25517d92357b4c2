/*
 * Cuts text read through BinaryFile into tokens, one character at a time. GetToken reads a
 * character, has GetCharClass sort it by the character sets and their switches, and looks at the
 * one after it, so that a terminator behind a word stays unread for the next call. The text
 * gathers in m_token, which PeekToken uses as well, so each call of either overwrites the token
 * returned before.
 */
#include "Utils/FileTokenizer.h"

FileTokenizer::FileTokenizer()
{
    InitCharClasses();
}

FileTokenizer::FileTokenizer(const QString& path)
{
    InitCharClasses();
    SetPath(path);
    LoadToMemory();
}

void FileTokenizer::InitCharClasses()
{
    // Setting the counts to 0 is enough to empty the sets, as only the first count entries are
    // looked at. It must come before the defaults are added, since those are appended.
    m_quoteCount = m_separatorCount = m_terminatorCount = m_ignoredCount = m_skippedCount = 0;
    m_quotesOn = m_separatorsOn = m_terminatorsOn = true;
    m_callback = nullptr;
    m_userValue = 0;
    SetDefaultCharClasses();
}

void FileTokenizer::SetDefaultCharClasses()
{
    AddQuotePair('"', '"');
    AddQuotePair('\'', '\'');
    for (char c : {' ', '\t', '\n', '\r', ','})
        AddSeparator(c);
    for (char c : {'{', '}', ':', ';'})
        AddTerminator(c);
}

bool FileTokenizer::addTo(char* set, int& count, char c)
{
    // A full set stays as it is and the caller gets false. Duplicates are not looked for and take
    // a place each.
    if (count >= MaxSetSize)
        return false;
    set[count++] = c;
    return true;
}

bool FileTokenizer::contains(const char* set, int count, char c)
{
    for (int i = 0; i < count; ++i)
        if (set[i] == c)
            return true;
    return false;
}

bool FileTokenizer::AddQuotePair(char opening, char closing)
{
    if (m_quoteCount >= MaxSetSize)
        return false;
    m_quoteOpen[m_quoteCount] = opening;
    m_quoteClose[m_quoteCount] = closing;
    ++m_quoteCount;
    return true;
}

void FileTokenizer::EnableClass(int charClass, bool on)
{
    switch (charClass) {
    case Quote: m_quotesOn = on; break;
    case Separator: m_separatorsOn = on; break;
    case Terminator: m_terminatorsOn = on; break;
    default: break;
    }
}

void FileTokenizer::SetCallback(Callback callback, std::uint64_t userValue)
{
    m_callback = callback;
    m_userValue = userValue;
}

int FileTokenizer::GetCharClass(char c, bool notify)
{
    // The order of the tests settles a character held by several sets: skipped wins over ignored,
    // ignored over quote, then separator, then terminator.
    int cls = Ordinary;
    if (contains(m_skipped, m_skippedCount, c))
        cls = Skipped;
    else if (contains(m_ignored, m_ignoredCount, c))
        cls = Ordinary;
    else if (m_quotesOn && (contains(m_quoteOpen, m_quoteCount, c) || contains(m_quoteClose, m_quoteCount, c)))
        cls = Quote;
    else if (m_separatorsOn && contains(m_separators, m_separatorCount, c))
        cls = Separator;
    else if (m_terminatorsOn && contains(m_terminators, m_terminatorCount, c))
        cls = Terminator;
    // The cast keeps bytes above 127 positive: 0xE9 arrives as 233.
    if (notify && m_callback && cls >= Quote && cls <= Terminator)
        m_callback(cls, static_cast<unsigned char>(c), m_userValue);
    return cls;
}

char FileTokenizer::GetClosingQuote(char c) const
{
    if (!m_quotesOn)
        return '\0';
    // Pairs work both ways: with the pair ( and ), a ) met first opens a quote that ( closes. The
    // first matching pair decides.
    for (int i = 0; i < m_quoteCount; ++i) {
        if (m_quoteOpen[i] == c)
            return m_quoteClose[i];
        if (m_quoteClose[i] == c)
            return m_quoteOpen[i];
    }
    return '\0';
}

char* FileTokenizer::GetToken(int* length)
{
    m_token.clear();
    bool inQuote = false;
    bool hasContent = false;
    bool keepQuotes = false;
    char closing = '\0';
    char peeked = '\0';
    char c = '\0';

    const auto finish = [&]() -> char* {
        if (length)
            *length = int(m_token.size());
        if (m_callback)
            m_callback(FinishedToken, static_cast<unsigned char>(c), m_userValue);
        return m_token.data();
    };

    for (;;) {
        // A NUL byte ends the text as its end does. An unclosed quote still gives what was
        // gathered; when null is returned, length is left unset.
        if (Read(&c, 1) == 0 || c == '\0') {
            if (!m_token.empty())
                return finish();
            return nullptr;
        }
        const int cls = GetCharClass(c, true);
        if (cls == Skipped)
            continue;
        if (const char* next = GetCursor())
            peeked = *next;
        // Asked without notifying, so that looking ahead does not report a character that is yet
        // to be read.
        const int peekedClass = GetCharClass(peeked, false);

        if (cls == Quote) {
            bool justClosed = false;
            if (!inQuote) {
                closing = GetClosingQuote(c);
                inQuote = true;
                // A quote mark that is also a terminator stays in the token at both ends; other
                // quote marks are dropped.
                keepQuotes = m_terminatorsOn && contains(m_terminators, m_terminatorCount, c);
            } else if (c == closing) {
                inQuote = false;
                justClosed = true;
            }
            if (justClosed) {
                if (keepQuotes) {
                    m_token.push_back(c);
                    keepQuotes = false;
                }
                // Returned even when empty, so "" gives a token of length 0, not the null that
                // means the end.
                return finish();
            }
            if (!keepQuotes)
                continue;
        } else if (!inQuote && cls == Separator) {
            // Separators before a token or in a row are passed over. In a quote they do not get
            // here and become text: ab"c d" gives the one token abc d.
            if (hasContent)
                return finish();
            continue;
        }
        m_token.push_back(c);
        hasContent = true;
        if (inQuote)
            continue;
        // With { as a terminator, a{b gives a (the { is seen ahead), then { by itself, then b.
        if (cls == Terminator || peekedClass == Terminator)
            return finish();
    }
}

char* FileTokenizer::PeekToken(int* length)
{
    // Only the position is put back: the callback hears these characters now and again when
    // GetToken reads them.
    const qint64 pos = Tell();
    char* token = GetToken(length);
    Seek(pos);
    return token;
}
