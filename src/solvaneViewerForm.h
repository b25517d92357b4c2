#pragma once

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

class QMainWindow;

// The static widget tree of the main window. Every pointer is non-owning: the
// widgets go with their Qt parents. Other code indexes the members by order,
// so keep it.
class solvaneViewerClass
{
    Q_DECLARE_TR_FUNCTIONS(solvaneViewerClass)
public:
    QWidget* centralWidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* TitlebarFrame = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QHBoxLayout* MainTopLayout = nullptr;
    QWidget* widget = nullptr;
    QPushButton* m_btnMainOpen = nullptr;
    QFrame* line = nullptr;
    QPushButton* m_btnMainProjectOpen = nullptr;
    QFrame* line_2 = nullptr;
    QPushButton* m_btnMainSave = nullptr;
    QFrame* line_3 = nullptr;
    QPushButton* m_btnMainSetting = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QSlider* Slider_Range = nullptr;
    QWidget* widget_2 = nullptr;
    QPushButton* m_btnMainMin = nullptr;
    QPushButton* m_btnMainMax = nullptr;
    QPushButton* m_btnMainClose = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QTabWidget* MainTabWidgetContainer = nullptr;
    QWidget* PanoramaTab = nullptr;
    QWidget* MprTab = nullptr;
    QWidget* CrossTab = nullptr;
    QWidget* ReportTab = nullptr;
    QWidget* MainToolWidgetContainer = nullptr;

    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);

    // Image sheet of a title-bar button: one rule per state, images below
    // folder. states holds the rule selectors in order, images their files.
    static QString TitleButtonSheet(int side, const QString& folder, const QStringList& states,
                                    const QStringList& images);
};
