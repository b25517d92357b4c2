/*
 * Builds the widget tree of the main window: a title bar across the top and, below it, the
 * work-space tabs beside a container for the tool panel. setupUi creates the widgets, keeps them
 * in members for the window to use, and nests the layouts until the central widget holds the
 * whole. The helpers and TitleButtonSheet supply fixed-size buttons, separators and style sheets,
 * whose pictures come from the Qt resources under one root. retranslateUi sets the texts near the
 * end of the set-up, since it needs the buttons and tabs to exist.
 */
#include "solvaneViewerForm.h"

#include <QCoreApplication>
#include <QFont>
#include <QMainWindow>
#include <QMetaObject>

namespace {

// Ends in a slash, so a folder name is appended directly. The sheets of widget and widget_2 in
// setupUi spell out the same root, so moving the pictures means changing those too.
const char* const kImageRoot = ":/solvaneViewer/Resources/";

// Least and most size are the same, so a layout can neither stretch nor squeeze the button.
// Callers pass the same side to TitleButtonSheet, which writes it into the sheet as well: change
// the two together. The parent owns the button.
QPushButton* MakeTitleButton(QWidget* parent, const char* name, int side)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(side, side);
    b->setMaximumSize(side, side);
    return b;
}

QFrame* MakeLine(QWidget* parent, const char* name)
{
    auto* l = new QFrame(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::VLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// The leading dot limits a rule to the exact class, so subclasses of QTabBar are not matched.
// Rules with one state weigh the same and the later one wins: a selected tab under the mouse shows
// tab_pressed.png, and a disabled one shows tab_disabled.png even when selected. Keep the order
// when adding states.
QString TabBarSheet()
{
    const QString tab = QString::fromLatin1(kImageRoot) + QStringLiteral("tab/");
    // The single arg call fills every %1, giving for instance
    // url(:/solvaneViewer/Resources/tab/tab_normal.png).
    return QStringLiteral(".QTabBar::tab{background-image: url(%1tab_normal.png);min-width:30px;min-height:120px;"
                          "margin:0;padding:0;border:10;color:#f3ffbe;}"
                          ".QTabBar::tab:hover{background-image: url(%1tab_over.png);background-repeat: repeat-x;}"
                          ".QTabBar::tab:selected{background-image: url(%1tab_pressed.png);background-repeat: repeat-x;}"
                          ".QTabWidget::pane{border-left: 2px solid #BDD32D;}"
                          ".QTabBar::tab:disabled{background-image: url(%1tab_disabled.png);background-repeat: repeat-x;}")
        .arg(tab);
}

} // namespace

// Makes one rule per pair of states[i] and images[i]; an empty state gives the plain QPushButton
// rule, which also serves states without a rule of their own. List the states from general to
// specific, since of two equally weighted rules that match, the later one wins: with :hover before
// :pressed, a button held down shows its pressed picture.
QString solvaneViewerClass::TitleButtonSheet(int side, const QString& folder, const QStringList& states,
                                             const QStringList& images)
{
    QString sheet;
    // Stops at the shorter list, so a state without a picture, or a picture without a state, is
    // dropped silently.
    for (int i = 0; i < states.size() && i < images.size(); ++i) {
        // With state ":hover", side 30, folder "TitleBtr Icon" and image "Open_Over.png", the rule
        // is for QPushButton:hover, all four limits are 30px and the url ends in TitleBtr
        // Icon/Open_Over.png. The last arg call fills %3 to %5 in one pass, so a percent sign in a
        // file name is not taken for a placeholder.
        sheet += QStringLiteral("QPushButton%1{border:0;min-width:%2px;max-width:%2px;min-height:%2px;max-height:%2px;"
                                "background-image: url(%3%4/%5);}")
                     .arg(states[i])
                     .arg(side)
                     .arg(QString::fromLatin1(kImageRoot), folder, images[i]);
    }
    return sheet;
}

// Meant to run once per window, before anything reads the members. Widgets get their parent when
// made or when added to the tab widget; nested layouts get theirs through addLayout, so each must
// be added for Qt to delete it with the window.
void solvaneViewerClass::setupUi(QMainWindow* window)
{
    // A name the caller has already given is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("solvaneViewerClass"));
    window->resize(1479, 1000);
    window->setMinimumSize(1440, 810);
    window->setMouseTracking(false);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    centralWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The id selector keeps this background from spreading to the child widgets, and it matches
    // only while the object name above stays the same.
    centralWidget->setStyleSheet(QStringLiteral("#centralWidget{background-color:rgb(14, 21,27 );}"));
    horizontalLayout_2 = new QHBoxLayout(centralWidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);

    TitlebarFrame = new QFrame(centralWidget);
    TitlebarFrame->setObjectName(QStringLiteral("TitlebarFrame"));
    TitlebarFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    TitlebarFrame->setMinimumSize(0, 30);
    // Without a selector the colour also reaches the children of the title bar, so the buttons'
    // own sheets need to give no background colour.
    TitlebarFrame->setStyleSheet(QStringLiteral("background-color: rgb(30, 37, 45);"));
    TitlebarFrame->setFrameShape(QFrame::StyledPanel);
    TitlebarFrame->setFrameShadow(QFrame::Raised);
    TitlebarFrame->setLineWidth(0);
    horizontalLayout_4 = new QHBoxLayout(TitlebarFrame);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
    MainTopLayout = new QHBoxLayout();
    MainTopLayout->setObjectName(QStringLiteral("MainTopLayout"));
    MainTopLayout->setSpacing(10);
    MainTopLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);

    widget = new QWidget(TitlebarFrame);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(30, 0);
    // 16777215 is Qt's value for no limit: the width stays free while the height stops at the 30
    // px of the title bar's buttons.
    widget->setMaximumSize(16777215, 30);
    widget->setStyleSheet(QStringLiteral("image: url(:/solvaneViewer/Resources/TitleBtr Icon/icon1.png);"));
    MainTopLayout->addWidget(widget);

    const QString cmd = QStringLiteral("TitleBtr Icon");
    // For buttons that have a picture for the disabled state. Those using three keep their normal
    // picture when disabled, through the plain rule.
    const QStringList four{QString(), QStringLiteral(":hover"), QStringLiteral(":pressed"), QStringLiteral(":disabled")};
    const QStringList three{QString(), QStringLiteral(":hover"), QStringLiteral(":pressed")};

    m_btnMainOpen = MakeTitleButton(TitlebarFrame, "m_btnMainOpen", 30);
    m_btnMainOpen->setStyleSheet(TitleButtonSheet(
        30, cmd, four,
        {QStringLiteral("Open_Normal.png"), QStringLiteral("Open_Over.png"), QStringLiteral("Open_Pressed.png"),
         QStringLiteral("Open_Disabled.png")}));
    MainTopLayout->addWidget(m_btnMainOpen);
    line = MakeLine(TitlebarFrame, "line");
    MainTopLayout->addWidget(line);

    m_btnMainProjectOpen = MakeTitleButton(TitlebarFrame, "m_btnMainProjectOpen", 30);
    m_btnMainProjectOpen->setStyleSheet(TitleButtonSheet(
        30, cmd, four,
        {QStringLiteral("ProOpen_Normal.png"), QStringLiteral("ProOpen_Over.png"),
         QStringLiteral("ProOpen_Pressed.png"), QStringLiteral("ProOpen_Disabled.png")}));
    MainTopLayout->addWidget(m_btnMainProjectOpen);
    line_2 = MakeLine(TitlebarFrame, "line_2");
    MainTopLayout->addWidget(line_2);

    m_btnMainSave = MakeTitleButton(TitlebarFrame, "m_btnMainSave", 30);
    m_btnMainSave->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_btnMainSave->setStyleSheet(TitleButtonSheet(
        30, cmd, three,
        {QStringLiteral("Save_Normal.png"), QStringLiteral("Save_Over.png"), QStringLiteral("Save_Pressed.png")}));
    MainTopLayout->addWidget(m_btnMainSave);
    line_3 = MakeLine(TitlebarFrame, "line_3");
    line_3->setStyleSheet(QStringLiteral("color: rgb(170, 255, 0);"));
    MainTopLayout->addWidget(line_3);

    m_btnMainSetting = MakeTitleButton(TitlebarFrame, "m_btnMainSetting", 30);
    m_btnMainSetting->setStyleSheet(TitleButtonSheet(
        30, cmd, three,
        {QStringLiteral("Setting_Normal.png"), QStringLiteral("Setting_Over.png"),
         QStringLiteral("Setting_Pressed.png")}));
    MainTopLayout->addWidget(m_btnMainSetting);

    // Takes up spare width, which keeps the file buttons at the left and the slider, the BI.png
    // picture and the window buttons at the right.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    MainTopLayout->addItem(horizontalSpacer);

    Slider_Range = new QSlider(TitlebarFrame);
    Slider_Range->setObjectName(QStringLiteral("Slider_Range"));
    Slider_Range->setMaximumSize(350, 16777215);
    Slider_Range->setStyleSheet(QString());
    Slider_Range->setValue(50);
    // A QSlider made with just a parent starts out vertical. The value 50 set above lies within
    // the default range of 0 to 99; a range set later clamps it if need be.
    Slider_Range->setOrientation(Qt::Horizontal);
    MainTopLayout->addWidget(Slider_Range);

    widget_2 = new QWidget(TitlebarFrame);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    // A plain widget without a layout has no size hint, and a background picture does not give it
    // one; without this least width the layout could shrink it to nothing.
    widget_2->setMinimumSize(222, 0);
    widget_2->setStyleSheet(QStringLiteral("background-image: url(:/solvaneViewer/Resources/TitleBtr Icon/BI.png);"));
    MainTopLayout->addWidget(widget_2);

    const QString win = QStringLiteral("TitleBtr Icon/windows title bar button");
    m_btnMainMin = MakeTitleButton(TitlebarFrame, "m_btnMainMin", 15);
    QSizePolicy minPolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    minPolicy.setHorizontalStretch(15);
    minPolicy.setVerticalStretch(15);
    m_btnMainMin->setSizePolicy(minPolicy);
    m_btnMainMin->setStyleSheet(TitleButtonSheet(
        15, win, three,
        {QStringLiteral("minimize_normal.png"), QStringLiteral("minimize_over.png"),
         QStringLiteral("minimize_pressed.png")}));
    MainTopLayout->addWidget(m_btnMainMin);

    m_btnMainMax = MakeTitleButton(TitlebarFrame, "m_btnMainMax", 15);
    // The checked state picks the picture set: the "previous size" pictures while unchecked, the
    // "maximize" ones while checked. Code that changes the window's size state has to keep the
    // check in step for the right picture to show.
    m_btnMainMax->setCheckable(true);
    m_btnMainMax->setChecked(false);
    // :checked comes after :hover and weighs the same, so it would hide the hover picture on a
    // checked button; the more specific :checked:hover brings it back.
    m_btnMainMax->setStyleSheet(TitleButtonSheet(
        15, win,
        {QString(), QStringLiteral(":hover"), QStringLiteral(":pressed"), QStringLiteral(":checked"),
         QStringLiteral(":checked:hover")},
        {QStringLiteral("previous size_normal.png"), QStringLiteral("previous size_over.png"),
         QStringLiteral("maximize_pressed.png"), QStringLiteral("maximize_normal.png"),
         QStringLiteral("maximize_over.png")}));
    MainTopLayout->addWidget(m_btnMainMax);

    m_btnMainClose = MakeTitleButton(TitlebarFrame, "m_btnMainClose", 15);
    m_btnMainClose->setStyleSheet(TitleButtonSheet(
        15, win, three,
        {QStringLiteral("close_normal.png"), QStringLiteral("close_over.png"), QStringLiteral("close_pressed.png")}));
    MainTopLayout->addWidget(m_btnMainClose);

    horizontalLayout_4->addLayout(MainTopLayout);
    verticalLayout->addWidget(TitlebarFrame);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(10, 10, 10, 10);

    MainTabWidgetContainer = new QTabWidget(centralWidget);
    MainTabWidgetContainer->setObjectName(QStringLiteral("MainTabWidgetContainer"));
    MainTabWidgetContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont font;
    font.setFamily(QStringLiteral("Helvetica"));
    font.setPointSize(11);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setWeight(50);
    font.setStrikeOut(false);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferAntialias);
    MainTabWidgetContainer->setFont(font);
    // Set on the tab widget, the sheet also reaches any plain QTabBar placed inside the pages.
    MainTabWidgetContainer->setStyleSheet(TabBarSheet());
    MainTabWidgetContainer->setTabPosition(QTabWidget::West);
    MainTabWidgetContainer->setIconSize(QSize(32, 32));
    MainTabWidgetContainer->setUsesScrollButtons(true);
    MainTabWidgetContainer->setDocumentMode(false);
    MainTabWidgetContainer->setTabsClosable(false);
    MainTabWidgetContainer->setMovable(false);

    // Has no selector, so it colours whatever is later built inside a page too. The report page is
    // not given it.
    const QString pageSheet = QStringLiteral("background-color: rgb(30, 37, 45);");
    // The order of the addTab calls fixes the tab numbers: 0 panorama, 1 MPR, 2 cross-section, 3
    // report. ShowWorkspaceTab and SetStartWorkspace take these numbers, so a new page belongs at
    // the end. addTab takes over the parentless page, and the label stays empty until
    // retranslateUi.
    PanoramaTab = new QWidget();
    PanoramaTab->setObjectName(QStringLiteral("PanoramaTab"));
    PanoramaTab->setStyleSheet(pageSheet);
    MainTabWidgetContainer->addTab(PanoramaTab, QString());
    MprTab = new QWidget();
    MprTab->setObjectName(QStringLiteral("MprTab"));
    MprTab->setStyleSheet(pageSheet);
    MainTabWidgetContainer->addTab(MprTab, QString());
    CrossTab = new QWidget();
    CrossTab->setObjectName(QStringLiteral("CrossTab"));
    CrossTab->setStyleSheet(pageSheet);
    MainTabWidgetContainer->addTab(CrossTab, QString());
    ReportTab = new QWidget();
    ReportTab->setObjectName(QStringLiteral("ReportTab"));
    MainTabWidgetContainer->addTab(ReportTab, QString());
    horizontalLayout->addWidget(MainTabWidgetContainer);

    MainToolWidgetContainer = new QWidget(centralWidget);
    MainToolWidgetContainer->setObjectName(QStringLiteral("MainToolWidgetContainer"));
    // Fixed width with no layout of its own yet: the 90 px minimum below decides the width, and
    // the expanding tab widget takes the rest of the row.
    MainToolWidgetContainer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    MainToolWidgetContainer->setMinimumSize(90, 500);
    MainToolWidgetContainer->setAutoFillBackground(false);
    MainToolWidgetContainer->setStyleSheet(QString());
    horizontalLayout->addWidget(MainToolWidgetContainer);

    verticalLayout->addLayout(horizontalLayout);
    horizontalLayout_2->addLayout(verticalLayout);

    window->setCentralWidget(centralWidget);
    // Has to follow the addTab calls: for a page not yet added indexOf gives -1, and its label
    // would stay empty.
    retranslateUi(window);
    MainTabWidgetContainer->setCurrentIndex(0);
    // Comes last because it searches the window's children by object name for slots named
    // on_<object>_<signal>. Connected here, such a slot is not called by the value and tab changes
    // made during the set-up.
    QMetaObject::connectSlotsByName(window);
}

// Can be called again after a language change. Tabs are looked up by page rather than by number,
// so each label stays with its page. The buttons get empty texts because their pictures take up
// the whole face.
void solvaneViewerClass::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(tr("solvaneViewer"));
    for (QPushButton* b : {m_btnMainOpen, m_btnMainProjectOpen, m_btnMainSave, m_btnMainSetting, m_btnMainMin,
                           m_btnMainMax, m_btnMainClose})
        b->setText(QString());
    MainTabWidgetContainer->setTabText(MainTabWidgetContainer->indexOf(PanoramaTab), tr("IMPLANT"));
    MainTabWidgetContainer->setTabText(MainTabWidgetContainer->indexOf(MprTab), tr("MPR"));
    MainTabWidgetContainer->setTabText(MainTabWidgetContainer->indexOf(CrossTab), tr("Cross"));
    MainTabWidgetContainer->setTabText(MainTabWidgetContainer->indexOf(ReportTab), tr("Report"));
}
