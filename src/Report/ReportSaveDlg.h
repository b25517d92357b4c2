/*
 * Declares two dialogs that work on behalf of a report page: one asks for the name to save under,
 * the other for what to delete. The page runs the first with exec(), then reads m_bSave and takes
 * the name from its own m_strSaveFileName, not from the dialog.
 */
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class ReportWidget;

// Names the report page about to be saved; m_bSave tells OK from Cancel.
class ReportSaveDlg : public QDialog
{
    Q_OBJECT

public:
    ReportSaveDlg(ReportWidget* page, QWidget* parent = nullptr);

    // Starts true, and ReportWidget::saveAs() gives up only when it finds false after exec().
    bool m_bSave = true;
    QLineEdit* line_filename = nullptr;
    QPushButton* btn_OK = nullptr;
    QPushButton* btn_Cancel = nullptr;

public slots:
    void OnBnClickedOK();
    void OnBnClickedCancel();
    void closeEvent(QCloseEvent* event) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ReportWidget* m_pPage;
};

// The report page's delete choices: everything, annotations or images.
class ReportDelete : public QDialog
{
    Q_OBJECT

public:
    explicit ReportDelete(ReportWidget* page, QWidget* parent = nullptr);

    bool m_bDeleteAll = false;
    bool m_bDeleteAnnotations = false;
    bool m_bDeleteImages = false;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_BUtton = nullptr;
    class QRadioButton* btn_DelAll = nullptr;
    class QRadioButton* btn_DelAnnotation = nullptr;
    class QRadioButton* radioButton_3 = nullptr;

public slots:
    void SlotOK();
    void SlotCancle();
    void button1Check();
    void button2Check();
    void button3Check();

private:
    ReportWidget* m_pPage;
    class QButtonGroup* m_pChoiceGroup = nullptr;
};
