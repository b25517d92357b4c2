#include "Dialogs/SettingDialog.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "Dialogs/AboutDialog.h"

SettingDialog::SettingDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Settings"));
    auto* layout = new QVBoxLayout(this);
    m_btnAbout = new QPushButton(tr("About"), this);
    m_btnAbout->setObjectName(QStringLiteral("btnAbout"));
    layout->addWidget(m_btnAbout);
    layout->addStretch();
    connect(m_btnAbout, &QPushButton::clicked, this, &SettingDialog::on_Clicked_btnAbout);
}

void SettingDialog::on_Clicked_btnAbout()
{
    AboutDialog about(this);
    about.exec();
}
