#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QListWidget;

// A plain list of project previews: Open accepts with the chosen row,
// Delete tells the host program which rows were taken out of the list (no
// file is deleted), Cancel rejects.
class ProjectLoadDlg : public QDialog
{
    Q_OBJECT

public:
    // notifyDeleted receives each deleted item's row; empty: the main
    // window's interlock manager tells the host.
    explicit ProjectLoadDlg(const QStringList& imagePaths, QWidget* parent = nullptr,
                            std::function<void(int row)> notifyDeleted = {});

    // Refuses to run, with a warning, when none of the listed files exists.
    int exec() override;
    int SelectedRow() const { return m_nSelectedRow; }
    QListWidget* m_pList = nullptr;

public slots:
    void OnOpen();
    void OnDelete();

private:
    std::function<void(int)> m_notifyDeleted;
    int m_nSelectedRow = -1;
};
