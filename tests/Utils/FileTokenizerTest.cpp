/*
 * Runs FileTokenizer over short texts and compares the tokens it returns, in order, with expected
 * lists. A shared helper drains one text into a vector; the tests differ in the character classes
 * they set before calling it. The last test calls the tokenizer directly, to tell a peek from a
 * read and to record the callback's codes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utils/FileTokenizer.h"

namespace {

// All tokens of text; "<null>" never appears, the list simply ends.
std::vector<std::string> tokens(FileTokenizer& tok, std::string text)
{
    tok.SetBuffer(text.data(), int(text.size()));
    std::vector<std::string> out;
    int len = -1;
    while (char* t = tok.GetToken(&len)) {
        EXPECT_EQ(size_t(len), std::strlen(t));
        out.emplace_back(t, size_t(len));
        // Gives up at 101 tokens, so a tokenizer that never returns null fails the comparison
        // instead of hanging.
        if (out.size() > 100)
            break;
    }
    return out;
}

using Tokens = std::vector<std::string>;

TEST(FileTokenizer, DefaultClasses)
{
    struct Case { std::string text; Tokens expect; };
    const Case cases[] = {
        {"a, b", {"a", "b"}},
        {"\"x y\",z", {"x y", "z"}},
        {"\"\"", {""}},
        {"'it\"s'", {"its"}},
        {"key:value;", {"key", ":", "value", ";"}},
        {"\"abc", {"abc"}},
        {" \t,\r\n ", {}},
        {"ab\"c d\"", {"abc d"}},
        {"{a}", {"{", "a", "}"}},
        {std::string("one\0two", 7), {"one", "two"}}, // a NUL ends the token before it
    };
    for (const Case& c : cases) {
        FileTokenizer tok;
        EXPECT_EQ(tokens(tok, c.text), c.expect) << c.text;
    }
}

TEST(FileTokenizer, InterworkingLineKeepsPathsWhole)
{
    const std::string longPath = "D:\\Studies\\" + std::string(300, 'p') + "\\Case 1";
    const struct { std::string path; } paths[] = {{"D:\\Studies\\Case 1"}, {longPath}};
    for (const auto& p : paths) {
        FileTokenizer tok;
        tok.ClearQuotePairs();
        tok.ClearSeparators();
        // With the default terminators the colon after D would be a token of its own, as in
        // key:value above.
        tok.ClearTerminators();
        tok.AddQuotePair('"', '"');
        tok.AddSeparator(',');
        EXPECT_EQ(tokens(tok, "FILEPATH," + p.path + ",\n"), (Tokens{"FILEPATH", p.path, "\n"}));
    }
}

TEST(FileTokenizer, SetsAreLimitedAndClassesSwitch)
{
    FileTokenizer tok;
    tok.ClearSeparators();
    // The letters start again after Z, so with a MaxSetSize above 26 a repeated character must be
    // accepted and still use up a place.
    for (int i = 0; i < FileTokenizer::MaxSetSize; ++i)
        EXPECT_TRUE(tok.AddSeparator(char('A' + i % 26)));
    EXPECT_FALSE(tok.AddSeparator('!'));
    EXPECT_EQ(tok.GetCharClass('!', false), FileTokenizer::Ordinary);

    FileTokenizer off;
    off.EnableClass(FileTokenizer::Terminator, false);
    EXPECT_EQ(tokens(off, "k:v"), Tokens{"k:v"});
    off.EnableClass(FileTokenizer::Quote, false);
    EXPECT_EQ(off.GetClosingQuote('"'), '\0');
    EXPECT_EQ(tokens(off, "\"q\""), Tokens{"\"q\""});

    FileTokenizer skip;
    skip.AddSkipped('-');
    skip.AddIgnored(',');
    // '-' vanishes without splitting, so a-b gives ab; ',' loses its default role as a separator
    // and stays in the token, while the space still splits.
    EXPECT_EQ(tokens(skip, "a-b,c d"), (Tokens{"ab,c", "d"}));
}

TEST(FileTokenizer, PeekDoesNotConsumeAndCallbackHearsTokens)
{
    static std::vector<int> codes;
    codes.clear();
    FileTokenizer tok;
    tok.SetCallback([](int code, int, std::uint64_t user) { codes.push_back(code + int(user)); }, 0);
    std::string text = "a;b";
    tok.SetBuffer(text.data(), int(text.size()));
    int len = 0;
    EXPECT_STREQ(tok.PeekToken(&len), "a");
    EXPECT_STREQ(tok.GetToken(&len), "a");
    EXPECT_STREQ(tok.GetToken(&len), ";");
    EXPECT_STREQ(tok.GetToken(&len), "b");
    EXPECT_EQ(tok.GetToken(&len), nullptr);
    // ';' reported as a terminator (3) when read; each finished token as 9.
    EXPECT_EQ(codes, (std::vector<int>{9, 9, 3, 9, 9}));
}

} // namespace
