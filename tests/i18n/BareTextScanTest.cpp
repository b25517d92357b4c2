#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

// A text shown to the user but written as a bare literal never reaches the
// translation files, so the Korean interface shows it in English. This scan
// finds such literals in the calls that put a text on screen.
namespace {

QString SourceRoot()
{
    const QByteArray root = qgetenv("SOLVANE_SOURCE_DIR");
    return root.isEmpty() ? QStringLiteral(SOLVANE_TEST_SOURCE_DIR) : QFile::decodeName(root);
}

// Words that read the same in every language: names, units, orientation and
// the program's own name.
const QSet<QString>& AllowedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("mm"),   QStringLiteral("cm"),    QStringLiteral("HU"),   QStringLiteral("kVp"),
        QStringLiteral("KVP"),  QStringLiteral("mA"),    QStringLiteral("px"),   QStringLiteral("pt"),
        QStringLiteral("MPR"),  QStringLiteral("DICOM"), QStringLiteral("STL"),  QStringLiteral("PDF"),
        QStringLiteral("JPEG"), QStringLiteral("PNG"),   QStringLiteral("FDI"),  QStringLiteral("UNS"),
        QStringLiteral("CT"),   QStringLiteral("English"), QStringLiteral("Korean"),
        QStringLiteral("solvaneViewer")};
    return words;
}

// The calls that put a text on screen.
const QRegularExpression& ShowingCall()
{
    static const QRegularExpression call(QStringLiteral(
        "\\b(setText|setWindowTitle|setToolTip|setStatusTip|setWhatsThis|setPlaceholderText|setTitle|setTabText|"
        "addTab|insertTab|addItem|addItems|insertItem|setHeaderLabels|setHorizontalHeaderLabels|"
        "setVerticalHeaderLabels|ShowMessage|information|warning|critical|question|setInformativeText|"
        "addAction|addMenu|AskForStudyFile|getOpenFileName|getSaveFileName|getExistingDirectory|setLabelText)\\s*\\("));
    return call;
}

// The argument text of the call whose '(' ends at open, up to its matching ')'.
QString Arguments(const QString& code, int open)
{
    int depth = 1;
    bool inString = false;
    for (int i = open; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (inString) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = true;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return code.mid(open, i - open);
    }
    return code.mid(open);
}

// Words of a literal a reader would see: markup, style rules, arguments and
// escapes taken out.
QStringList VisibleWords(QString literal)
{
    literal.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    literal.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    literal.remove(QRegularExpression(QStringLiteral("%L?\\d+")));
    literal.remove(QRegularExpression(QStringLiteral("\\\\[nrt]")));
    literal.remove(QRegularExpression(QStringLiteral("\\*\\.\\w+"))); // file patterns of a filter
    QStringList words;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (auto it = word.globalMatch(literal); it.hasNext();) {
        const QString w = it.next().captured(0);
        if (!AllowedWords().contains(w))
            words << w;
    }
    return words;
}

// The bare literals with words in the shown texts of a piece of code: a
// literal counts as translated when it is the text of tr(), translate() or a
// QT_TR*_NOOP mark, and as none of the user's business inside an objectName,
// a style sheet or an icon path.
QStringList BareTexts(const QString& code)
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    static const QRegularExpression translated(QStringLiteral(
        "(\\btr|\\btranslate\\s*\\(\\s*\"[^\"]*\"\\s*,|QT_TR_NOOP|QT_TRANSLATE_NOOP\\s*\\(\\s*\"[^\"]*\"\\s*,)\\s*\\(?\\s*$"));
    static const QRegularExpression notShown(QStringLiteral(
        "(setStyleSheet|setObjectName|QIcon|QPixmap|QUrl|arg|QKeySequence|toString)\\s*\\(\\s*$"));
    // A literal's own wrapper says nothing about translation.
    static const QRegularExpression wrapper(QStringLiteral(
        "(QStringLiteral|QLatin1String|QString::fromUtf8|QString::fromLatin1|QString)\\s*\\(\\s*$"));
    // The context of translate() is a name, not a text.
    static const QRegularExpression context(QStringLiteral("\\b(translate|QT_TRANSLATE_NOOP)\\s*\\(\\s*$"));
    // Style rules and picture files are not words a reader sees.
    static const QRegularExpression styleOrFile(QStringLiteral(
        "^\\s*[a-z-]+\\s*:[^;]*;|\\.(png|jpe?g|svg|bmp|ico)$"));
    QStringList found;
    for (auto call = ShowingCall().globalMatch(code); call.hasNext();) {
        const QRegularExpressionMatch m = call.next();
        const QString args = Arguments(code, m.capturedEnd());
        int previousEnd = -1;
        for (auto lit = literal.globalMatch(args); lit.hasNext();) {
            const QRegularExpressionMatch l = lit.next();
            // "a" "b" is one literal: the first part decided for both.
            const bool continued =
                previousEnd >= 0 && args.mid(previousEnd, l.capturedStart() - previousEnd).trimmed().isEmpty();
            previousEnd = l.capturedEnd();
            if (continued)
                continue;
            QString before = args.left(l.capturedStart());
            before.remove(wrapper);
            if (translated.match(before).hasMatch() || notShown.match(before).hasMatch()
                || context.match(before).hasMatch() || styleOrFile.match(l.captured(1)).hasMatch())
                continue;
            if (!VisibleWords(l.captured(1)).isEmpty())
                found << l.captured(0);
        }
    }
    return found;
}

// Comments hold words too; they are no part of what is shown.
QString WithoutComments(QString code)
{
    code.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    code.remove(QRegularExpression(QStringLiteral("(?<![:\"])//[^\\n]*")));
    return code;
}

} // namespace

// The scan itself, on the forms of code it must tell apart.
TEST(BareTextScan, TellsBareTextsFromTranslatedOnes)
{
    struct Case {
        const char* code;
        bool bare;
    };
    const Case cases[] = {
        {"label->setText(\"Silce Width\");", true},
        {"box.setWindowTitle(QStringLiteral(\"AddFixtureDialog\"));", true},
        {"solvane::ShowMessage(this, kind, \"Load Failed\", tr(\"Could not read\"));", true},
        {"combo->addItem(QLatin1String(\"Custom\"));", true},
        {"b->setToolTip(QString::fromUtf8(\"Open study\"));", true},
        {"label->setText(tr(\"Width\"));", false},
        {"dialog->setWindowTitle(QCoreApplication::translate(\"AddFixtureDialog\", \"Add Fixture\"));", false},
        {"l->setText(QStringLiteral(\"<b>%1</b>\").arg(tr(\"Name\")));", false},
        {"l->setText(QStringLiteral(\"%1 mm\").arg(value));", false},
        {"l->setText(QString());", false},
        {"letter->setText(QStringLiteral(\"R\"));", false},
        {"l->setText(QStringLiteral(\"<span style=\\\" color:#ffffff;\\\">%1</span>\").arg(text));", false},
        {"l->setText(White(QT_TRANSLATE_NOOP(\"SettingDialog\", \"Image\")));", false},
        {"b->setToolTip(tr(\"%1 of %2\").arg(QStringLiteral(\"HU\")));", false},
        {"ShowMessage(this, kind, tr(\"Title\"), tr(\"first half \" \"second half\"));", false},
        {"ShowMessage(this, kind, tr(\"Title\"), \"first half \" \"second half\");", true},
        {"l->setText(White(tr(\"Language\"), \" font-size:12pt; font-weight:600;\"));", false},
        {"menu->addItem(QStringLiteral(\"HUBtn_Circle.png\"), tr(\"HU\"));", false},
        {"l->setText(QDateTime::currentDateTime().toString(\"hhmmss\"));", false},
        {"AskForStudyFile(QStringLiteral(\"Select a dcm file to open\"), last, filter);", true},
        {"QFileDialog::getOpenFileName(this, tr(\"Open\"), dir, QStringLiteral(\"*.dcm *.DCM\"));", false},
        {"progress->setLabelText(QStringLiteral(\"SoftWare Texture... \"));", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!BareTexts(QString::fromUtf8(c.code)).isEmpty(), c.bare) << c.code;
}

// No text shown on screen skips translation anywhere in src/.
TEST(BareTextScan, EveryShownTextGoesThroughTranslation)
{
    const QString src = QDir(SourceRoot()).filePath(QStringLiteral("src"));
    ASSERT_TRUE(QDir(src).exists()) << src.toStdString();
    QStringList faults;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString code = WithoutComments(QString::fromUtf8(file.readAll()));
        for (const QString& text : BareTexts(code))
            faults << QDir(src).relativeFilePath(file.fileName()) + QStringLiteral(": ") + text;
    }
    EXPECT_TRUE(faults.isEmpty()) << "texts shown without tr():\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}
