#pragma once

#include <QDialog>
#include <QFileInfoList>
#include <QFuture>
#include <QImage>
#include <QListView>
#include <QModelIndex>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>

class QFileSystemModel;
class QItemSelectionModel;
class QLabel;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

// The thumbnail list of the load dialog. Each item shows a project's
// preview; its text is the image's file name and it keeps the image's full
// path, so the project it stands for is known from the start.
class SaveListVeiw : public QListView
{
    Q_OBJECT

public:
    explicit SaveListVeiw(QWidget* parent = nullptr);

    // The project file of the item at index; empty for none.
    QString ProjectPathAt(const QModelIndex& index) const;
    // The project file of the item chosen by the last press or arrow key;
    // empty when none is.
    QString SelectedProjectPath() const;
    // Asks, naming the project, and removes the item and its two files.
    void DeleteProject(const QModelIndex& index);

    QModelIndex m_pressedIndex;

    // The question a test answers without a window; empty: the menu and box.
    static void SetRemoveHook(std::function<bool(const QString& name)> confirm);

signals:
    // Another thumbnail, or none, is now the chosen one.
    void ChosenChanged();

public slots:
    void selectedIndex(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void ShowContextMenu(const QPoint& pos, const QModelIndex& index);
};

// The project load dialog: the folder tree of the saved projects, the
// previews of the folder chosen in it or in a folder dialog, the selected
// project's comment, and the load.
class ProjectLoad : public QDialog
{
    Q_OBJECT

public:
    explicit ProjectLoad(QWidget* parent = nullptr);
    ~ProjectLoad() override;

    // Reads the project file and applies its plan; true only when the whole
    // plan was applied.
    bool ReadProjectFile(const QString& path);

    // Lists the previews of a folder and starts loading their thumbnails.
    void ListFolder(const QString& folder);
    QString ListedFolder() const { return m_strListedFolder; }
    // Test hook for the folder dialog; empty: the real dialog.
    static void SetFolderHook(std::function<QString()> choose);

    SaveListVeiw* m_pListView = nullptr;
    QStandardItemModel* m_pThumbModel = nullptr;
    QFileSystemModel* m_pFileModel = nullptr;
    QItemSelectionModel* m_pSelectionModel = nullptr;
    QTreeView* treeView = nullptr;
    QLabel* label_3 = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnFolder = nullptr;
    QFileInfoList m_fileList;
    bool m_bFolderChosen = false;
    QString m_strChosenFolder;

signals:
    void UpdateSaveItem(int generation, int index, QImage img);

public slots:
    void on_treeView_clicked(const QModelIndex& index);
    void CaptureSetThumbs(int generation, int index, QImage img);
    void SaveFileLoad();
    void OnBnclickedLoad();
    void OnBnclickecCancel();
    void ReadComment();
    void SelectedFolder();

private:
    void StopThumbnails();
    void Save_List(QFileInfoList files, QSize size, int generation);

    std::atomic<bool> m_bRunning{false};
    QFuture<void> m_future;
    int m_nGeneration = 0;
    QString m_strListedFolder;
};
