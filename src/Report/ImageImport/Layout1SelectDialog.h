#pragma once

#include <QDialog>
#include <QRect>
#include <QVector>

class QButtonGroup;
class QPushButton;
class ReportWidget;

// Picks the image slot of the current page layout that receives an imported
// picture: the layout drawn in miniature, one button per slot. On OK the
// picture is copied into the day's import folder and the copy is placed.
class LayoutSelectDialog : public QDialog
{
    Q_OBJECT

public:
    struct Form
    {
        const char* objectName;
        const char* caption;
        QVector<QRect> slotButtons; // inside the group box
        QSize size;
    };

    LayoutSelectDialog(const Form& form, ReportWidget* page, QWidget* parent);
    ~LayoutSelectDialog() override;

    // A name in the folder not yet taken: "name.png", then "name_1.png", ...
    static QString UniqueTarget(const QString& folder, const QString& fileName);
    // Copies source, a picture the page can show, into
    // Capture-Data/<today>/import; the copy's path, or empty with a reason.
    static QString CopyToImportFolder(const QString& source, QString* reason);

    QString m_strImagePath;
    QVector<QPushButton*> m_slotButtons;
    QPushButton* Ok_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

public slots:
    void SlotOk();
    void SlotCancle();
    void ImageImport();

protected:
    ReportWidget* m_pPage;
    QButtonGroup* m_pSlotGroup = nullptr;
};

#define SOLVANE_LAYOUT_DIALOG(N)                                                                                \
    class Layout##N##SelectDialog : public LayoutSelectDialog                                                  \
    {                                                                                                          \
    public:                                                                                                    \
        explicit Layout##N##SelectDialog(ReportWidget* page, QWidget* parent = nullptr);                       \
    };

// The one-slot dialog also keeps a copy operation of files and folder trees.
class Layout1SelectDialog : public LayoutSelectDialog
{
public:
    explicit Layout1SelectDialog(ReportWidget* page, QWidget* parent = nullptr);

    // Copies the file or folder tree at source into target: a file over an
    // existing file (written beside it and renamed over it; a link there is
    // refused, never followed), or into an existing folder under its own
    // name (never over what is there); a folder as a new folder named by its
    // base name inside target, its entries copied in the same way, true
    // whatever they gave (false only when target lies within source, or when
    // a link or a file stands at that folder's name). A source
    // named "." or ".." copies nothing and gives true; anything else false.
    static bool ImportFileCopy(const QString& source, const QString& target);
};

SOLVANE_LAYOUT_DIALOG(2)
SOLVANE_LAYOUT_DIALOG(3)
SOLVANE_LAYOUT_DIALOG(4)
SOLVANE_LAYOUT_DIALOG(5)
SOLVANE_LAYOUT_DIALOG(6)
SOLVANE_LAYOUT_DIALOG(7)

#undef SOLVANE_LAYOUT_DIALOG

// The slot dialog of a layout index (0..6), or null.
LayoutSelectDialog* MakeLayoutSelectDialog(int layout, ReportWidget* page, QWidget* parent);
