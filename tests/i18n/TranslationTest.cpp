#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <map>
#include <vector>

// The .ts files are rewritten by every build from the tr() texts of src/, so
// these checks see each text the program can show.
namespace {

struct Entry {
    QString context;
    QString source;
    QString comment;
    QString translation;
    QString type;      // "unfinished", "vanished", "obsolete" or empty when finished
    bool numerus = false;
    QString Name() const { return context + QStringLiteral(" / \"") + source + QLatin1Char('"'); }
};

QString SourceDir()
{
    const QByteArray root = qgetenv("SOLVANE_SOURCE_DIR");
    return root.isEmpty() ? QStringLiteral(SOLVANE_TEST_SOURCE_DIR) : QFile::decodeName(root);
}

QString LanguageDir()
{
    const QByteArray build = qgetenv("SOLVANE_BINARY_DIR");
    return build.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Data/Language"))
                           : QDir(QFile::decodeName(build)).filePath(QStringLiteral("Data/Language"));
}

QString TsPath(const char* code)
{
    return QDir(SourceDir()).filePath(QStringLiteral("resources/translations/solvaneviewer_%1.ts").arg(QLatin1String(code)));
}

// Reads every message of a .ts file; an empty list and a message in *error
// when the file cannot be read or is not well formed.
std::vector<Entry> ReadTs(const QString& path, QString* error)
{
    std::vector<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringRef name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            entry = Entry();
            entry.context = context;
            entry.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (name == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            entry.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            if (entry.numerus) {
                // Every plural form must be there; an empty one counts as an empty translation.
                QStringList forms;
                while (xml.readNextStartElement())
                    forms << xml.readElementText();
                entry.translation = forms.contains(QString()) || forms.isEmpty() ? QString() : forms.join(QLatin1Char('|'));
            } else {
                entry.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
            entries.push_back(entry);
        }
    }
    if (xml.hasError()) {
        *error = QStringLiteral("%1: line %2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
        entries.clear();
    }
    return entries;
}

// The argument markers (%1, %2, %L1 ...) as a sorted list: a translation that
// drops or adds one shows a wrong or a raw text once .arg() runs.
QStringList Placeholders(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%L?\\d{1,2}"));
    QStringList found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    found.sort();
    return found;
}

// The HTML tags in order, with their attributes (colours, styles).
QStringList Tags(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("<[^<>]+>"));
    QStringList found;
    for (auto it = tag.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

// A keyboard mnemonic: a single '&' before a character ("&&" is a literal ampersand).
bool HasMnemonic(QString text)
{
    text.remove(QStringLiteral("&&"));
    return text.contains(QLatin1Char('&'));
}

std::map<QString, QString> Keys(const std::vector<Entry>& entries)
{
    std::map<QString, QString> keys;
    for (const Entry& e : entries)
        keys[e.context + QLatin1Char('\n') + e.source + QLatin1Char('\n') + e.comment] = e.Name();
    return keys;
}

} // namespace

// Each text the program shows has a finished Korean translation that keeps the
// text's arguments, markup and mnemonic.
TEST(Translation, KoreanIsCompleteForEveryText)
{
    QString error;
    const std::vector<Entry> entries = ReadTs(TsPath("ko"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_FALSE(entries.empty());
    QStringList faults;
    for (const Entry& e : entries) {
        if (e.translation.trimmed().isEmpty())
            faults << QStringLiteral("untranslated: ") + e.Name();
        else if (!e.type.isEmpty())
            faults << QStringLiteral("%1: ").arg(e.type) + e.Name();
        else if (Placeholders(e.source) != Placeholders(e.translation))
            faults << QStringLiteral("arguments differ: ") + e.Name();
        else if (Tags(e.source) != Tags(e.translation))
            faults << QStringLiteral("markup differs: ") + e.Name();
        else if (HasMnemonic(e.source) != HasMnemonic(e.translation))
            faults << QStringLiteral("mnemonic differs: ") + e.Name();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " Korean entries of " << TsPath("ko").toStdString()
                                  << " need work:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

// English is the source language: an empty translation shows the source text.
// Both files come from the same sources, so they list the same texts; a
// differing list means one was not regenerated.
TEST(Translation, EnglishListsTheSameTexts)
{
    QString error;
    const std::vector<Entry> en = ReadTs(TsPath("en"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const std::vector<Entry> ko = ReadTs(TsPath("ko"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList faults;
    for (const Entry& e : en)
        if (!e.translation.isEmpty() && Placeholders(e.source) != Placeholders(e.translation))
            faults << QStringLiteral("arguments differ: ") + e.Name();
    const auto enKeys = Keys(en);
    const auto koKeys = Keys(ko);
    for (const auto& k : enKeys)
        if (!koKeys.count(k.first))
            faults << QStringLiteral("only in English: ") + k.second;
    for (const auto& k : koKeys)
        if (!enKeys.count(k.first))
            faults << QStringLiteral("only in Korean: ") + k.second;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
}

// The compiled Korean file is built from the current .ts: installed as the
// program installs it, it gives every translation of the .ts.
TEST(Translation, CompiledKoreanFileTranslates)
{
    const QString qm = QDir(LanguageDir()).filePath(QStringLiteral("solvaneviewer_ko.qm"));
    QTranslator translator;
    ASSERT_TRUE(translator.load(qm)) << qm.toStdString();
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    EXPECT_EQ(QCoreApplication::translate("MprAddControls", "Axial"), QString::fromUtf8("축상면"));
    EXPECT_EQ(QCoreApplication::translate("solvaneViewerClass", "Report"), QString::fromUtf8("리포트"));
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(QCoreApplication::translate("MprAddControls", "Axial"), QStringLiteral("Axial"));

    QString error;
    const std::vector<Entry> entries = ReadTs(TsPath("ko"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList stale;
    for (const Entry& e : entries) {
        if (e.numerus || e.translation.isEmpty() || !e.type.isEmpty())
            continue;
        const QString got = translator.translate(e.context.toUtf8().constData(), e.source.toUtf8().constData(),
                                                 e.comment.isEmpty() ? nullptr : e.comment.toUtf8().constData());
        if (got != e.translation)
            stale << e.Name();
    }
    EXPECT_TRUE(stale.isEmpty()) << qm.toStdString() << " is older than its .ts for:\n  "
                                 << stale.join(QStringLiteral("\n  ")).toStdString();
}
