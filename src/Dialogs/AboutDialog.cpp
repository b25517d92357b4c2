/*
 * Builds a small about box around the SOLVANE_VERSION text. The constructor has the form create
 * its widgets, and setupUi ends by calling retranslateUi, which fills in the title, the labels and
 * the button text. The button is connected after that, since it does not exist before setupUi, and
 * its click closes the dialog.
 */
#include "Dialogs/AboutDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QStringList>

namespace {

// The release line names the major and minor version only.
QString ReleaseNumber()
{
    // A version of 1.4.2 gives 1.4, while one without a dot is returned whole through value(0).
    const QStringList parts = QStringLiteral(SOLVANE_VERSION).split(QLatin1Char('.'));
    return parts.size() >= 2 ? parts[0] + QLatin1Char('.') + parts[1] : parts.value(0);
}

// Makes one style sheet rule for a selector; image is a path below the Resources folder. Minimum
// and maximum are equal, which pins the button to 102 by 28.
QString ButtonRule(const QString& selector, const QString& image, bool withFont)
{
    QString rule = selector + QStringLiteral(" { border:0; min-width:102px; max-width:102px; "
                                             "min-height:28px; max-height:28px; ");
    // Only the plain rule needs the font: it matches in the other states too, so they keep its
    // font and colour and replace just the picture.
    if (withFont)
        rule += QStringLiteral("font: 75 9pt \"helvetica\"; color:rgb(255, 255, 255); ");
    rule += QStringLiteral("background-image: url(\":/solvaneViewer/Resources/") + image
        + QStringLiteral("\"); }\n");
    return rule;
}

} // namespace

void AboutDialogForm::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("AboutDialog"));
    dialog->resize(420, 200);
    dialog->setStyleSheet(QStringLiteral(
        "QWidget { background-color: rgb(30, 37, 45); font: 75 11pt \"helvetica\"; "
        "color:rgb(255, 255, 255); }\n"
        "QGroupBox { border-top: 1px solid rgb(157, 171, 184); border-bottom: 1px solid rgb(157, 171, 184); "
        "border-left: 1px solid rgb(157, 171, 184); border-right: 1px solid rgb(157, 171, 184); "
        "border-radius:5px; }"));

    // A fixed area, not the dialog's layout: resizing the dialog leaves it.
    gridLayoutWidget = new QWidget(dialog);
    gridLayoutWidget->setObjectName(QStringLiteral("gridLayoutWidget"));
    gridLayoutWidget->setGeometry(QRect(10, 10, 401, 171));
    // Three rows: title and version side by side, the release line across both columns, and the
    // button in a third column of its own.
    gridLayout = new QGridLayout(gridLayoutWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    label_2 = new QLabel(gridLayoutWidget);
    label_2->setObjectName(QStringLiteral("label_2"));
    gridLayout->addWidget(label_2, 0, 1, 1, 1);

    label = new QLabel(gridLayoutWidget);
    label->setObjectName(QStringLiteral("label"));
    gridLayout->addWidget(label, 0, 0, 1, 1);

    Btn_OK = new QPushButton(gridLayoutWidget);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setStyleSheet(
        ButtonRule(QStringLiteral("QPushButton"), QStringLiteral("Common/button102x28_nor.png"), true)
        + ButtonRule(QStringLiteral("QPushButton:hover"), QStringLiteral("Common/button102x28_over.png"), false)
        + ButtonRule(QStringLiteral("QPushButton:pressed"), QStringLiteral("Common/button102x28_pressed.png"),
                     false)
        + ButtonRule(QStringLiteral("QPushButton:disabled"), QStringLiteral("Setting/Btn75x24_Disabled.png"),
                     false));
    gridLayout->addWidget(Btn_OK, 2, 2, 1, 1);

    label_3 = new QLabel(gridLayoutWidget);
    label_3->setObjectName(QStringLiteral("label_3"));
    gridLayout->addWidget(label_3, 1, 0, 1, 2);

    // The texts are set apart from the widgets, so retranslateUi can run again for another
    // language without building anything anew.
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void AboutDialogForm::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("AboutDialog", "About"));
    // A translation has to keep the %1, or the version is not shown. The version is escaped
    // because the label reads its text as HTML.
    label_2->setText(QStringLiteral("<html><head/><body><p><span style=\" font-size:10pt; font-weight:600;\">")
                     + QCoreApplication::translate("AboutDialog", "version %1")
                           .arg(QStringLiteral(SOLVANE_VERSION).toHtmlEscaped())
                     + QStringLiteral("</span></p></body></html>"));
    label->setText(QStringLiteral("<html><head/><body><p><span style=\" font-size:14pt; font-weight:600;\">")
                   + QCoreApplication::translate("AboutDialog", "solvaneViewer").toHtmlEscaped()
                   + QStringLiteral("</span></p></body></html>"));
    Btn_OK->setText(QCoreApplication::translate("AboutDialog", "OK"));
    label_3->setText(QStringLiteral("<html><head/><body><p>")
                     + QCoreApplication::translate("AboutDialog", "Evaluation release %1").arg(ReleaseNumber())
                     + QStringLiteral("</p></body></html>"));
}

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    // Connected by hand: connectSlotsByName looks for slots named like on_Btn_OK_clicked, and
    // OnBnClickedOK does not fit that pattern.
    connect(ui.Btn_OK, &QPushButton::clicked, this, &AboutDialog::OnBnClickedOK);
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::OnBnClickedOK()
{
    // close() ends in QDialog's own close handling, so a modal exec() returns Rejected even after
    // OK.
    close();
}
