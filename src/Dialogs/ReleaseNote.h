#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;

// The note installed with the program, shown after an update. Read once,
// when the dialog is built.
class ReleaseNote : public QDialog
{
    Q_OBJECT
public:
    explicit ReleaseNote(QWidget* parent = nullptr);

    // "ReleaseNote.txt" in the base folder's "Data".
    static QString NotePath();
    // The whole file as text: a byte-order mark picks its encoding, else the
    // locale's; empty when it cannot be read.
    static QString ReadNote(const QString& path);

    QTextBrowser* ReleaseDetail = nullptr;
    QLabel* label = nullptr;
    QPushButton* Release_Close = nullptr;

public slots:
    void Close();
};

// The engineers' pictures below the base folder, one at a time over the whole
// dialog; a left click shows the next.
class SoftwareTeamPic : public QDialog
{
    Q_OBJECT
public:
    explicit SoftwareTeamPic(QWidget* parent = nullptr);

    static QString PictureFolder();
    // Picture files (png, jpg, bmp in any case) sorted by name without case.
    static QStringList ListPictures(const QString& folder);

    void ShowPicture();
    int CurrentPicture() const { return m_nCurrentPicture; }
    int PictureCount() const { return m_nPictureCount; }
    // The file shown now; empty when the folder holds no picture.
    QString CurrentPath() const { return m_strCurrentPath; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_nCurrentPicture = 0;
    int m_nPictureCount = 0;
    QString m_strCurrentPath;
};
