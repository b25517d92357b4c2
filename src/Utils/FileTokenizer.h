#pragma once

#include "Utils/BinaryFile.h"

#include <string>

// Splits 8-bit text into tokens by character classes: quote pairs,
// separators (end a token and are dropped) and terminators (end a token and
// are tokens of their own). Reads its characters through BinaryFile.
class FileTokenizer : public BinaryFile
{
public:
    enum CharClass { Ordinary = 0, Quote = 1, Separator = 2, Terminator = 3, Skipped = 4 };
    enum { MaxSetSize = 50, FinishedToken = 9 };
    using Callback = void (*)(int code, int character, std::uint64_t userValue);

    FileTokenizer();
    explicit FileTokenizer(const QString& path); // loads the whole file
    ~FileTokenizer() = default;

    void SetBuffer(char* text, int size) { AttachBuffer(text, unsigned(size > 0 ? size : 0)); }

    void InitCharClasses();
    void SetDefaultCharClasses();
    void ClearQuotePairs() { m_quoteCount = 0; }
    void ClearSeparators() { m_separatorCount = 0; }
    void ClearTerminators() { m_terminatorCount = 0; }
    bool AddQuotePair(char opening, char closing);
    bool AddSeparator(char c) { return addTo(m_separators, m_separatorCount, c); }
    bool AddTerminator(char c) { return addTo(m_terminators, m_terminatorCount, c); }
    // Characters reported as ordinary whatever other set holds them, and
    // characters dropped entirely.
    bool AddIgnored(char c) { return addTo(m_ignored, m_ignoredCount, c); }
    bool AddSkipped(char c) { return addTo(m_skipped, m_skippedCount, c); }
    // Switches class 1, 2 or 3 on or off.
    void EnableClass(int charClass, bool on);
    void SetCallback(Callback callback, std::uint64_t userValue);

    // The next token, NUL-terminated and valid until the next call, its length
    // stored through length; null when no token is left. Tokens of any
    // length come out whole.
    char* GetToken(int* length);
    char* PeekToken(int* length);

    int GetCharClass(char c, bool notify);
    char GetClosingQuote(char c) const;

private:
    static bool contains(const char* set, int count, char c);
    static bool addTo(char* set, int& count, char c);

    std::string m_token;
    char m_quoteOpen[MaxSetSize] = {};
    char m_quoteClose[MaxSetSize] = {};
    int m_quoteCount = 0;
    char m_separators[MaxSetSize] = {};
    int m_separatorCount = 0;
    char m_terminators[MaxSetSize] = {};
    int m_terminatorCount = 0;
    char m_ignored[MaxSetSize] = {};
    int m_ignoredCount = 0;
    char m_skipped[MaxSetSize] = {};
    int m_skippedCount = 0;
    bool m_quotesOn = true;
    bool m_separatorsOn = true;
    bool m_terminatorsOn = true;
    Callback m_callback = nullptr;
    std::uint64_t m_userValue = 0;
};
