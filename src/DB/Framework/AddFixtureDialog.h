/*
 * Declares the dialog that gathers a fixture and abutment choice for one tooth. The 28 press
 * handlers and 28 look setters only add a tooth number, so the behaviour for a tooth sits in
 * ToothPressed and SetToothLook. The choice, the indexes and the pressed tooth live in public
 * members that outlast exec(), so the opener can reach them before and after the modal run. The
 * opener constructs the dialog, sets m_bSkipMprPlacement and then calls exec().
 */
#pragma once

#include <QDialog>

#include "DB/Framework/AddFixtureDialogForm.h"
#include "DB/Framework/ImplantInfo.h"

// Nothing in this header needs these types complete. FixtureInfo, AbutmentInfo and the form are
// held by value, so their headers have to be included above.
class MPRManager;
class PanoramaManager;
class QButtonGroup;
class QComboBox;

// Chooses a tooth on a chart of 28 teeth and a catalogue fixture, and on OK
// lets the panorama manager place fixture, abutment and crown. Opened only
// through PanoramaWidget::OnBnClickedAddImplantButton.
class AddFixtureDialog : public QDialog
{
    Q_OBJECT

public:
    // The managers default to the main window's.
    explicit AddFixtureDialog(QWidget* parent = nullptr, PanoramaManager* panorama = nullptr,
                              MPRManager* mpr = nullptr);
    ~AddFixtureDialog() override;

    // The choice is kept as whole records, not only as list positions. FixtureCascade::FindFixture
    // identifies a fixture by its product, platform, body and length texts.
    FixtureInfo m_fixtureInfo;
    AbutmentInfo m_abutmentInfo;
    // Set by the opener between construction and exec(): false only when a viewer exists and its
    // tab type is 1. For tab type 2 the inner test fails and the flag becomes true, as it does
    // with no viewer.
    bool m_bSkipMprPlacement = false;
    int m_nAbtCompanyIndex = 0;
    int m_nAbtProductIndex = 0;
    int m_nAbtPlatformIndex = 0;
    int m_nAbtAngleIndex = 0;
    int m_nAbtLengthIndex = 0;
    int m_nCompanyIndex = 0;
    int m_nProductIndex = 0;
    int m_nPlatformIndex = 0;
    int m_nBodyIndex = 0;
    int m_nLengthIndex = 0;
    bool m_bAbutmentMode = false;
    // Held by value, but its widget pointers are null until setupUi has run. The widgets have Qt
    // parents that lead up to the dialog and are deleted with it, so they must not be deleted
    // through this member.
    Ui::AddFixtureDialog ui;
    QButtonGroup* m_pToothButtonGroup = nullptr;
    // Starts at -1, which is neither a tooth number (2 to 15, 18 to 31) nor a tooth id (0 to 27),
    // so it cannot be mistaken for a tooth.
    int m_nSelectedTooth = -1;

public slots:
    void SlotOK();
    void SlotCancel();
    void AbutmentActive();
    void RefreshButtons(bool bDisplayAbutment);
    void OnBnClickedAbtCompanyButton();
    void OnBnClickedAbutProductButton();
    void OnBnClickedAbutPlaformButton();
    void OnBnClickedAbutAngleButton();
    void OnBnClickedAbutLengthButton();
    void OnBnClickedCompanyButton();
    void OnBnClickedProductButton();
    void OnBnClickedPlatformButton();
    void OnBnClickedBodyButton();
    void OnBnClickedLengthButton();
    // The numbers follow the universal scheme without its wisdom teeth, so 1, 16, 17 and 32 have
    // no handler and the list jumps from 15 to 18. The slot names do not have the on_object_signal
    // form, so connectSlotsByName in setupUi does not connect them; they need an explicit connect.
    void OnBnClickedImplant02Button() { ToothPressed(2); }
    void OnBnClickedImplant03Button() { ToothPressed(3); }
    void OnBnClickedImplant04Button() { ToothPressed(4); }
    void OnBnClickedImplant05Button() { ToothPressed(5); }
    void OnBnClickedImplant06Button() { ToothPressed(6); }
    void OnBnClickedImplant07Button() { ToothPressed(7); }
    void OnBnClickedImplant08Button() { ToothPressed(8); }
    void OnBnClickedImplant09Button() { ToothPressed(9); }
    void OnBnClickedImplant10Button() { ToothPressed(10); }
    void OnBnClickedImplant11Button() { ToothPressed(11); }
    void OnBnClickedImplant12Button() { ToothPressed(12); }
    void OnBnClickedImplant13Button() { ToothPressed(13); }
    void OnBnClickedImplant14Button() { ToothPressed(14); }
    void OnBnClickedImplant15Button() { ToothPressed(15); }
    void OnBnClickedImplant18Button() { ToothPressed(18); }
    void OnBnClickedImplant19Button() { ToothPressed(19); }
    void OnBnClickedImplant20Button() { ToothPressed(20); }
    void OnBnClickedImplant21Button() { ToothPressed(21); }
    void OnBnClickedImplant22Button() { ToothPressed(22); }
    void OnBnClickedImplant23Button() { ToothPressed(23); }
    void OnBnClickedImplant24Button() { ToothPressed(24); }
    void OnBnClickedImplant25Button() { ToothPressed(25); }
    void OnBnClickedImplant26Button() { ToothPressed(26); }
    void OnBnClickedImplant27Button() { ToothPressed(27); }
    void OnBnClickedImplant28Button() { ToothPressed(28); }
    void OnBnClickedImplant29Button() { ToothPressed(29); }
    void OnBnClickedImplant30Button() { ToothPressed(30); }
    void OnBnClickedImplant31Button() { ToothPressed(31); }
    // One setter per press handler, with the same numbers; the flag is passed on unchanged.
    void SetButton02(bool bAbutment) { SetToothLook(2, bAbutment); }
    void SetButton03(bool bAbutment) { SetToothLook(3, bAbutment); }
    void SetButton04(bool bAbutment) { SetToothLook(4, bAbutment); }
    void SetButton05(bool bAbutment) { SetToothLook(5, bAbutment); }
    void SetButton06(bool bAbutment) { SetToothLook(6, bAbutment); }
    void SetButton07(bool bAbutment) { SetToothLook(7, bAbutment); }
    void SetButton08(bool bAbutment) { SetToothLook(8, bAbutment); }
    void SetButton09(bool bAbutment) { SetToothLook(9, bAbutment); }
    void SetButton10(bool bAbutment) { SetToothLook(10, bAbutment); }
    void SetButton11(bool bAbutment) { SetToothLook(11, bAbutment); }
    void SetButton12(bool bAbutment) { SetToothLook(12, bAbutment); }
    void SetButton13(bool bAbutment) { SetToothLook(13, bAbutment); }
    void SetButton14(bool bAbutment) { SetToothLook(14, bAbutment); }
    void SetButton15(bool bAbutment) { SetToothLook(15, bAbutment); }
    void SetButton18(bool bAbutment) { SetToothLook(18, bAbutment); }
    void SetButton19(bool bAbutment) { SetToothLook(19, bAbutment); }
    void SetButton20(bool bAbutment) { SetToothLook(20, bAbutment); }
    void SetButton21(bool bAbutment) { SetToothLook(21, bAbutment); }
    void SetButton22(bool bAbutment) { SetToothLook(22, bAbutment); }
    void SetButton23(bool bAbutment) { SetToothLook(23, bAbutment); }
    void SetButton24(bool bAbutment) { SetToothLook(24, bAbutment); }
    void SetButton25(bool bAbutment) { SetToothLook(25, bAbutment); }
    void SetButton26(bool bAbutment) { SetToothLook(26, bAbutment); }
    void SetButton27(bool bAbutment) { SetToothLook(27, bAbutment); }
    void SetButton28(bool bAbutment) { SetToothLook(28, bAbutment); }
    void SetButton29(bool bAbutment) { SetToothLook(29, bAbutment); }
    void SetButton30(bool bAbutment) { SetToothLook(30, bAbutment); }
    void SetButton31(bool bAbutment) { SetToothLook(31, bAbutment); }

public:
    void InitConnections();
    void InitFixtureCombos();
    void FillFixtureCombosForProduct();
    void SelectCurrentFixtureInCombos();
    void FillAbutmentCombosForFixture();
    void FillAbutmentCombosForProduct();
    void SelectCurrentAbutmentInCombos();
    void StoreChoiceInManager();

    // The press handlers and look setters of the 28 teeth, by tooth number.
    void ToothPressed(int tooth);
    void SetToothLook(int tooth, bool abutment);

private:
    // Enables the free teeth and gives occupied ones their implant's look.
    void StatePass();
    // Completes the current choice from the catalogue and checks its model;
    // a choice the catalogue lacks checks nothing.
    void CompleteFixture();
    void CompleteAbutment(const AbutmentInfo& key, bool ownBox);
    void ShowMessage(const QString& text);
    PanoramaManager* m_pPanorama = nullptr;
    MPRManager* m_pMpr = nullptr;
};
