/*
 * Lets the user pick an implant fixture, in abutment mode an abutment too, and a tooth, and then
 * places them. A choice of product, platform, body or angle refills the lists that depend on it,
 * and goes both to the dialog's own info members and to the app's current records, against which
 * the catalogue and the model file are checked. A tooth button's id in the group is its ToothChart
 * id, so the checked button names the tooth. OK checks the choice, copies it to the panorama
 * manager, closes the dialog and only then places the fixture in the views.
 */
#include "DB/Framework/AddFixtureDialog.h"

#include "AppMessages.h"
#include "DB/Framework/FixtureCascade.h"
#include "DB/Framework/ToothChart.h"
#include "DB/Framework/ToothPlacement.h"
#include "Settings/GeneralSettingMgr.h"
#include "Settings/StyleSheetUI.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The catalogue holds one company.
const char kCompany[] = "Velmora";

// Replaces the whole list. Handlers connected to activated do not run for this, so a refill does
// not set off the next handler; callers must update the info members themselves.
void Fill(QComboBox* combo, const QStringList& entries)
{
    combo->clear();
    combo->addItems(entries);
}

// A negative index, as Qt gives for no selection, yields an empty string. Index 0 of an empty
// combo does so too, so the cascades below can ask for the first entry without checking the count.
QString Entry(const QComboBox* combo, int index) { return index >= 0 ? combo->itemText(index) : QString(); }

// Selects the last entry equal to text; none equal leaves the selection.
void SelectText(QComboBox* combo, const QString& text)
{
    // The loop does not stop at the first match: with entries A, B, A and the text A, found ends
    // as 2.
    int found = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            found = i;
    if (found >= 0)
        combo->setCurrentIndex(found);
}

// Without a viewer or its style sheet the result is an empty string, so messages can be shown
// before the main window exists.
QString MessageSheet()
{
    return g_pViewer && g_pViewer->GetStyleSheet() ? g_pViewer->GetStyleSheet()->GetMessageBoxStyle() : QString();
}

} // namespace

AddFixtureDialog::AddFixtureDialog(QWidget* parent, PanoramaManager* panorama, MPRManager* mpr)
    : QDialog(parent)
{
    // Managers passed by the caller win; the global viewer's are the fallback. Both pointers may
    // still end up null, which is why their later uses are guarded.
    m_pPanorama = panorama ? panorama : (g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr);
    m_pMpr = mpr ? mpr : (g_pViewer ? g_pViewer->GetMPRManager() : nullptr);
    m_pToothButtonGroup = new QButtonGroup(this);
    m_nSelectedTooth = -1;
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui.setupUi(this);

    // The abutment switch starts off and hidden, so the dialog opens in fixture mode. This happens
    // before InitConnections, so AbutmentActive does not run for it.
    ui.radioButton->setChecked(false);
    ui.radioButton->hide();
    m_bAbutmentMode = false;
    connect(ui.Button_OK, &QPushButton::clicked, this, &AddFixtureDialog::SlotOK);
    connect(ui.Button_Cancel, &QPushButton::clicked, this, &AddFixtureDialog::SlotCancel);

    const QString numbering = GeneralSettingMgr::GetInstance()->GetToothNumber();
    for (int id = 0; id < ToothChart::kTeeth; ++id) {
        // Only the label text depends on the numbering setting. The button ids stay 0 to kTeeth -
        // 1 whatever the numbering, and SlotOK relies on that when it reads checkedId.
        ui.toothLabel[size_t(id)]->setText(ToothChart::LabelText(id, numbering));
        m_pToothButtonGroup->addButton(ui.toothButton[size_t(id)], id);
    }
    // Must follow the loop above, since it finds the buttons through the group by their ids.
    StatePass();
    InitConnections();
    m_bSkipMprPlacement = false;
}

AddFixtureDialog::~AddFixtureDialog()
{
    // The group is also a child of the dialog. Deleting it here detaches it from its parent first,
    // so Qt does not delete it a second time, and the buttons are not owned by the group.
    delete m_pToothButtonGroup;
}

void AddFixtureDialog::InitConnections()
{
    connect(ui.radioButton, &QRadioButton::toggled, this, &AddFixtureDialog::AbutmentActive);
    // currentIndexChanged also fires when code changes the selection, while activated fires only
    // when the user picks an entry. The dependent combos use activated, so refilling them from a
    // handler cannot start further handlers; only the two company combos react to both.
    const auto changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    const auto activated = QOverload<int>::of(&QComboBox::activated);
    connect(ui.cboCompany_f, changed, this, &AddFixtureDialog::OnBnClickedCompanyButton);
    connect(ui.cboProduct_f, activated, this, &AddFixtureDialog::OnBnClickedProductButton);
    connect(ui.cboPlatform_f, activated, this, &AddFixtureDialog::OnBnClickedPlatformButton);
    connect(ui.cboBody_f, activated, this, &AddFixtureDialog::OnBnClickedBodyButton);
    connect(ui.cboLength_f, activated, this, &AddFixtureDialog::OnBnClickedLengthButton);
    connect(ui.cboCompany_a, changed, this, &AddFixtureDialog::OnBnClickedAbtCompanyButton);
    connect(ui.cboProduct_a, activated, this, &AddFixtureDialog::OnBnClickedAbutProductButton);
    connect(ui.cboPlatform_a, activated, this, &AddFixtureDialog::OnBnClickedAbutPlaformButton);
    connect(ui.cboAngle_a, activated, this, &AddFixtureDialog::OnBnClickedAbutAngleButton);
    connect(ui.cboLength_a, activated, this, &AddFixtureDialog::OnBnClickedAbutLengthButton);
    for (QComboBox* c : {ui.cboCompany_a, ui.cboProduct_a, ui.cboPlatform_a, ui.cboAngle_a, ui.cboLength_a})
        c->hide();
    for (int id = 0; id < ToothChart::kTeeth; ++id) {
        // The tooth is captured by value, because the loop variable is gone when the button is
        // pressed.
        const int tooth = ToothChart::ToothOfId(id);
        connect(ui.toothButton[size_t(id)], &QPushButton::pressed, this, [this, tooth] { ToothPressed(tooth); });
    }
    // Runs after the connections, because filling the company combo relies on its handler to set
    // m_nCompanyIndex.
    InitFixtureCombos();
    ui.radioButton->setChecked(false);
}

void AddFixtureDialog::InitFixtureCombos()
{
    // Clearing comes before the study check, so without a loaded study the combos are left empty
    // rather than showing old entries.
    for (QComboBox* c : {ui.cboCompany_f, ui.cboProduct_f, ui.cboPlatform_f, ui.cboBody_f, ui.cboLength_f})
        c->clear();
    const solvaneApp* app = GetApp();
    if (!app || app->m_bStudyLoaded != 1)
        return;
    const auto& catalog = app->m_vecFixtureCatalog;
    ui.cboCompany_f->addItem(QString::fromLatin1(kCompany));
    Fill(ui.cboProduct_f, FixtureCascade::Products(catalog));
    // Each list is built from the first entry of the list before it. With an empty catalogue these
    // entries are empty strings and the chain still runs to its end.
    const QString product = Entry(ui.cboProduct_f, 0);
    Fill(ui.cboPlatform_f, FixtureCascade::Platforms(catalog, product));
    const QString platform = Entry(ui.cboPlatform_f, 0);
    Fill(ui.cboBody_f, FixtureCascade::Bodies(catalog, product, platform));
    Fill(ui.cboLength_f, FixtureCascade::Lengths(catalog, product, platform));
    // Adding the company to the empty combo has already selected it and run
    // OnBnClickedCompanyButton, so the stored index is 0 here even if clearing the combo had just
    // set it to -1.
    ui.cboCompany_f->setCurrentIndex(m_nCompanyIndex);
    ui.cboProduct_f->setCurrentIndex(m_nProductIndex);
    ui.cboPlatform_f->setCurrentIndex(m_nPlatformIndex);
    ui.cboBody_f->setCurrentIndex(m_nBodyIndex);
    ui.cboLength_f->setCurrentIndex(m_nLengthIndex);
    m_fixtureInfo.m_strProduct = Entry(ui.cboProduct_f, 0);
    m_fixtureInfo.m_strPlatform = Entry(ui.cboPlatform_f, 0);
    m_fixtureInfo.m_strBody = Entry(ui.cboBody_f, 0);
    m_fixtureInfo.m_strLength = Entry(ui.cboLength_f, 0);
    m_fixtureInfo.m_strUseAbutment = FixtureCascade::UsableAbutments(catalog, product);
}

void AddFixtureDialog::ShowMessage(const QString& text)
{
    solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, QString(), text, MessageSheet());
}

// Looks up the fixture now described by the app's current record and tests that its model can be
// loaded. It runs after every fixture choice below the company, so a bad model file is reported
// while the user is still choosing; the choice itself is kept.
void AddFixtureDialog::CompleteFixture()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    // The key is a copy, so it stays as the user chose it even if the app's record changes during
    // the lookup. The file path checked below is read from the record, not from this key.
    const FixtureInfo key = app->m_curFixtureInfo;
    // Without a panorama manager the catalogue is searched directly, where a negative index means
    // that no entry matches.
    const bool found = m_pPanorama ? m_pPanorama->FindCatalogueFixture(key)
                                   : FixtureCascade::FindFixture(app->m_vecFixtureCatalog, key) >= 0;
    if (!found)
        return; // OK refuses this choice; there is no model of it to check
    if (!ToothPlacement::CheckFixtureModel(*app, app->m_curFixtureInfo.m_strFilePath))
        solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, tr("Error - Load fail"),
                             tr("Failed to load fixture file"));
}

// The abutment counterpart of CompleteFixture, but it does nothing without a panorama manager.
// ownBox decides whether a failed lookup is reported: the product handler passes true, the
// platform, angle and length handlers pass false. A model that fails to load is reported in either
// case.
void AddFixtureDialog::CompleteAbutment(const AbutmentInfo& key, bool ownBox)
{
    solvaneApp* app = GetApp();
    if (!app || !m_pPanorama)
        return;
    if (!m_pPanorama->FindAbutment(key)) {
        if (ownBox)
            solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, QString(), tr("Abutment file load fail"));
        return;
    }
    if (!ToothPlacement::CheckAbutmentModel(*app, app->m_curAbutmentInfo.m_strFilePath))
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Error - Load fail"),
                             tr("Failed to load fixture file."));
}

// Rebuilds platform, body and length for the product in the app's current record, so the caller
// must store the new product there first. The first entry of each list becomes the choice, in the
// combos, the app's record and the dialog's copy alike.
void AddFixtureDialog::FillFixtureCombosForProduct()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    const auto& catalog = app->m_vecFixtureCatalog;
    FixtureInfo& cur = app->m_curFixtureInfo;
    const QString product = cur.m_strProduct;
    Fill(ui.cboPlatform_f, FixtureCascade::Platforms(catalog, product));
    // The usable abutments depend on the product alone. FillAbutmentCombosForFixture later picks
    // the abutment products by this value from the app's record.
    const QString usable = FixtureCascade::UsableAbutments(catalog, product);
    m_fixtureInfo.m_strUseAbutment = usable;
    cur.m_strUseAbutment = usable;
    const QString platform = Entry(ui.cboPlatform_f, 0);
    Fill(ui.cboBody_f, FixtureCascade::Bodies(catalog, product, platform));
    const QString body = Entry(ui.cboBody_f, 0);
    Fill(ui.cboLength_f, FixtureCascade::Lengths(catalog, product, platform, body));
    // An empty list gets -1, Qt's value for no selection, instead of an index that does not exist.
    for (QComboBox* c : {ui.cboPlatform_f, ui.cboBody_f, ui.cboLength_f})
        c->setCurrentIndex(c->count() ? 0 : -1);
    cur.m_strPlatform = m_fixtureInfo.m_strPlatform = platform;
    cur.m_strBody = m_fixtureInfo.m_strBody = body;
    cur.m_strLength = m_fixtureInfo.m_strLength = Entry(ui.cboLength_f, 0);
}

// Moves the combos to the app's current record. A value that is not in its list leaves that combo
// as it was.
void AddFixtureDialog::SelectCurrentFixtureInCombos()
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    const FixtureInfo& cur = app->m_curFixtureInfo;
    SelectText(ui.cboProduct_f, cur.m_strProduct);
    SelectText(ui.cboPlatform_f, cur.m_strPlatform);
    SelectText(ui.cboBody_f, cur.m_strBody);
    SelectText(ui.cboLength_f, cur.m_strLength);
}

void AddFixtureDialog::OnBnClickedCompanyButton()
{
    m_nCompanyIndex = ui.cboCompany_f->currentIndex();
    if (m_pPanorama)
        m_pPanorama->UpdateViews(0, 0, 0);
}

void AddFixtureDialog::OnBnClickedAbtCompanyButton()
{
    m_nAbtCompanyIndex = ui.cboCompany_a->currentIndex();
    if (m_pPanorama)
        m_pPanorama->UpdateViews(0, 0, 0);
}

void AddFixtureDialog::OnBnClickedProductButton()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    m_nProductIndex = ui.cboProduct_f->currentIndex();
    // The product has to be in the app's record before the refill, which reads it from there.
    app->m_curFixtureInfo.m_strProduct = m_fixtureInfo.m_strProduct = Entry(ui.cboProduct_f, m_nProductIndex);
    FillFixtureCombosForProduct();
    SelectCurrentFixtureInCombos();
    CompleteFixture();
    // A new fixture product can allow other abutments, so their lists are rebuilt as well. The
    // abutment handler is called directly because changing a combo from code does not emit
    // activated, and it is the step that brings the app's current abutment up to date.
    if (ui.radioButton->isChecked()) {
        FillAbutmentCombosForFixture();
        OnBnClickedAbutProductButton();
    }
}

void AddFixtureDialog::OnBnClickedPlatformButton()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    FixtureInfo& cur = app->m_curFixtureInfo;
    m_nPlatformIndex = ui.cboPlatform_f->currentIndex();
    cur.m_strPlatform = m_fixtureInfo.m_strPlatform = Entry(ui.cboPlatform_f, m_nPlatformIndex);
    m_nProductIndex = ui.cboProduct_f->currentIndex();
    cur.m_strProduct = m_fixtureInfo.m_strProduct = Entry(ui.cboProduct_f, m_nProductIndex);
    const auto& catalog = app->m_vecFixtureCatalog;
    // A new platform makes the old body and length lists invalid, so both are rebuilt and their
    // first entries become the choice.
    Fill(ui.cboBody_f, FixtureCascade::Bodies(catalog, cur.m_strProduct, cur.m_strPlatform));
    Fill(ui.cboLength_f, FixtureCascade::Lengths(catalog, cur.m_strProduct, cur.m_strPlatform));
    cur.m_strBody = m_fixtureInfo.m_strBody = Entry(ui.cboBody_f, 0);
    cur.m_strLength = m_fixtureInfo.m_strLength = Entry(ui.cboLength_f, 0);
    CompleteFixture();
}

void AddFixtureDialog::OnBnClickedBodyButton()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    FixtureInfo& cur = app->m_curFixtureInfo;
    ui.cboLength_f->clear();
    m_nBodyIndex = ui.cboBody_f->currentIndex();
    cur.m_strBody = m_fixtureInfo.m_strBody = Entry(ui.cboBody_f, m_nBodyIndex);
    cur.m_strProduct = m_fixtureInfo.m_strProduct = Entry(ui.cboProduct_f, m_nProductIndex);
    m_fixtureInfo.m_strPlatform = cur.m_strPlatform;
    Fill(ui.cboLength_f, FixtureCascade::Lengths(app->m_vecFixtureCatalog, cur.m_strProduct, cur.m_strPlatform));
    cur.m_strLength = m_fixtureInfo.m_strLength = Entry(ui.cboLength_f, 0);
    CompleteFixture();
}

// Length ends the chain, so nothing is refilled. The other fields are written again because
// InitFixtureCombos sets only the dialog's copy: if the user's first pick is a length, this is
// where the app's record gets product, platform and body.
void AddFixtureDialog::OnBnClickedLengthButton()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    FixtureInfo& cur = app->m_curFixtureInfo;
    m_nLengthIndex = ui.cboLength_f->currentIndex();
    cur.m_strLength = m_fixtureInfo.m_strLength = Entry(ui.cboLength_f, m_nLengthIndex);
    cur.m_strProduct = m_fixtureInfo.m_strProduct = Entry(ui.cboProduct_f, m_nProductIndex);
    // Refills move the platform and body combos without updating these index members, so they are
    // read afresh from the combos before use.
    m_nPlatformIndex = ui.cboPlatform_f->currentIndex();
    m_nBodyIndex = ui.cboBody_f->currentIndex();
    cur.m_strPlatform = m_fixtureInfo.m_strPlatform = Entry(ui.cboPlatform_f, m_nPlatformIndex);
    cur.m_strBody = m_fixtureInfo.m_strBody = Entry(ui.cboBody_f, m_nBodyIndex);
    CompleteFixture();
}

void AddFixtureDialog::FillAbutmentCombosForFixture()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    // Has to be read before the combos are cleared, or the product shown before could not be found
    // again.
    const QString shown = ui.cboProduct_a->currentText();
    for (QComboBox* c : {ui.cboCompany_a, ui.cboProduct_a, ui.cboPlatform_a, ui.cboAngle_a, ui.cboLength_a})
        c->clear();
    FixtureInfo& cur = app->m_curFixtureInfo;
    // Brings the app's record in line with the fixture combos and looks it up before
    // m_strUseAbutment is read from that same record to choose the abutment products.
    cur.m_strProduct = ui.cboProduct_f->currentText();
    cur.m_strPlatform = ui.cboPlatform_f->currentText();
    cur.m_strBody = ui.cboBody_f->currentText();
    cur.m_strLength = ui.cboLength_f->currentText();
    if (m_pPanorama)
        m_pPanorama->FindCatalogueFixture(cur);
    if (app->m_bStudyLoaded != 1)
        return;
    const auto& catalog = app->m_vecAbutmentCatalog;
    ui.cboCompany_a->addItem(QString::fromLatin1(kCompany));
    Fill(ui.cboProduct_a, FixtureCascade::AbutmentProducts(catalog, cur.m_strUseAbutment));
    if (ui.cboProduct_a->count() > 0) {
        // The product shown before stays when the new list has it, else the first.
        const int kept = ui.cboProduct_a->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // With B shown before, a new list A, B, C gives index 1, while a new list A, C gives 0.
        m_nAbtProductIndex = kept >= 0 ? kept : 0;
    }
    // With no usable abutment product the index is -1, so product is empty and the lists below are
    // asked for with an empty product.
    const QString product = Entry(ui.cboProduct_a, ui.cboProduct_a->count() ? m_nAbtProductIndex : -1);
    Fill(ui.cboPlatform_a, FixtureCascade::AbutmentPlatforms(catalog, product));
    const QString platform = Entry(ui.cboPlatform_a, 0);
    Fill(ui.cboAngle_a, FixtureCascade::AbutmentAngles(catalog, product, platform));
    const QString angle = Entry(ui.cboAngle_a, 0);
    Fill(ui.cboLength_a, FixtureCascade::AbutmentLengths(catalog, product, platform, angle));
    ui.cboCompany_a->setCurrentIndex(m_nAbtCompanyIndex);
    ui.cboProduct_a->setCurrentIndex(m_nAbtProductIndex);
    ui.cboPlatform_a->setCurrentIndex(m_nAbtPlatformIndex);
    ui.cboAngle_a->setCurrentIndex(m_nAbtAngleIndex);
    ui.cboLength_a->setCurrentIndex(m_nAbtLengthIndex);
    // Only the dialog's copy is set here; the app's current abutment changes when one of the
    // abutment handlers runs.
    m_abutmentInfo.m_strProduct = product;
    m_abutmentInfo.m_strPlatform = platform;
    m_abutmentInfo.m_strAngle = angle;
    m_abutmentInfo.m_strLength = Entry(ui.cboLength_a, 0);
}

// Rebuilds platform, angle and length for the product in the app's current abutment, which the
// caller must have set. Each first entry becomes the choice in both the app's record and the
// dialog's copy.
void AddFixtureDialog::FillAbutmentCombosForProduct()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    const auto& catalog = app->m_vecAbutmentCatalog;
    AbutmentInfo& cur = app->m_curAbutmentInfo;
    const QString product = cur.m_strProduct;
    Fill(ui.cboPlatform_a, FixtureCascade::AbutmentPlatforms(catalog, product));
    const QString platform = Entry(ui.cboPlatform_a, 0);
    Fill(ui.cboAngle_a, FixtureCascade::AbutmentAngles(catalog, product, platform));
    const QString angle = Entry(ui.cboAngle_a, 0);
    Fill(ui.cboLength_a, FixtureCascade::AbutmentLengths(catalog, product, platform, angle));
    cur.m_strProduct = m_abutmentInfo.m_strProduct = ui.cboProduct_a->currentText();
    cur.m_strPlatform = m_abutmentInfo.m_strPlatform = platform;
    cur.m_strAngle = m_abutmentInfo.m_strAngle = angle;
    cur.m_strLength = m_abutmentInfo.m_strLength = Entry(ui.cboLength_a, 0);
}

void AddFixtureDialog::SelectCurrentAbutmentInCombos()
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    const AbutmentInfo& cur = app->m_curAbutmentInfo;
    SelectText(ui.cboProduct_a, cur.m_strProduct);
    SelectText(ui.cboPlatform_a, cur.m_strPlatform);
    SelectText(ui.cboAngle_a, cur.m_strAngle);
    SelectText(ui.cboLength_a, cur.m_strLength);
}

// Runs when the user picks an abutment product, and is also called by OnBnClickedProductButton
// after a new fixture product has changed the list. It is the one abutment handler that reports a
// failed lookup.
void AddFixtureDialog::OnBnClickedAbutProductButton()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    m_nAbtProductIndex = ui.cboProduct_a->currentIndex();
    app->m_curAbutmentInfo.m_strProduct = ui.cboProduct_a->currentText();
    FillAbutmentCombosForProduct();
    SelectCurrentAbutmentInCombos();
    CompleteAbutment(app->m_curAbutmentInfo, true);
}

void AddFixtureDialog::OnBnClickedAbutPlaformButton()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    AbutmentInfo& cur = app->m_curAbutmentInfo;
    m_nAbtPlatformIndex = ui.cboPlatform_a->currentIndex();
    cur.m_strPlatform = m_abutmentInfo.m_strPlatform = ui.cboPlatform_a->currentText();
    m_abutmentInfo.m_strProduct = cur.m_strProduct;
    const auto& catalog = app->m_vecAbutmentCatalog;
    Fill(ui.cboAngle_a, FixtureCascade::AbutmentAngles(catalog, cur.m_strProduct, cur.m_strPlatform));
    const QString angle = Entry(ui.cboAngle_a, 0);
    Fill(ui.cboLength_a, FixtureCascade::AbutmentLengths(catalog, cur.m_strProduct, cur.m_strPlatform, angle));
    cur.m_strProduct = ui.cboProduct_a->currentText();
    cur.m_strAngle = m_abutmentInfo.m_strAngle = angle;
    cur.m_strLength = m_abutmentInfo.m_strLength = Entry(ui.cboLength_a, 0);
    CompleteAbutment(cur, false);
}

// Angle is the last level with a dependent list, so only the lengths are refilled. Product and
// platform are read again from the combos, which keeps the lookup key equal to what is shown.
void AddFixtureDialog::OnBnClickedAbutAngleButton()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    AbutmentInfo& cur = app->m_curAbutmentInfo;
    m_nAbtProductIndex = ui.cboProduct_a->currentIndex();
    m_nAbtPlatformIndex = ui.cboPlatform_a->currentIndex();
    m_nAbtAngleIndex = ui.cboAngle_a->currentIndex();
    cur.m_strProduct = m_abutmentInfo.m_strProduct = ui.cboProduct_a->currentText();
    cur.m_strPlatform = m_abutmentInfo.m_strPlatform = ui.cboPlatform_a->currentText();
    cur.m_strAngle = m_abutmentInfo.m_strAngle = ui.cboAngle_a->currentText();
    Fill(ui.cboLength_a, FixtureCascade::AbutmentLengths(app->m_vecAbutmentCatalog, cur.m_strProduct,
                                                         cur.m_strPlatform, cur.m_strAngle));
    cur.m_strLength = m_abutmentInfo.m_strLength = Entry(ui.cboLength_a, 0);
    CompleteAbutment(cur, false);
}

void AddFixtureDialog::OnBnClickedAbutLengthButton()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    m_nAbtLengthIndex = ui.cboLength_a->currentIndex();
    app->m_curAbutmentInfo.m_strLength = m_abutmentInfo.m_strLength = ui.cboLength_a->currentText();
    CompleteAbutment(m_abutmentInfo, false);
}

void AddFixtureDialog::AbutmentActive()
{
    const bool on = ui.radioButton->isChecked();
    m_bAbutmentMode = on;
    // Switching off empties the abutment combos as well as disabling them, so no old choice stays
    // visible. Switching on enables them first and then fills them for the current fixture.
    for (QComboBox* c : {ui.cboCompany_a, ui.cboProduct_a, ui.cboPlatform_a, ui.cboAngle_a, ui.cboLength_a}) {
        if (!on)
            c->clear();
        c->setEnabled(on);
    }
    if (on)
        FillAbutmentCombosForFixture();
    RefreshButtons(on);
}

void AddFixtureDialog::RefreshButtons(bool bDisplayAbutment)
{
    // All teeth first get the plain look of the mode, then StatePass restyles those that have a
    // look of their own. In the reverse order the loop would paint over them.
    for (int id = 0; id < ToothChart::kTeeth; ++id)
        SetToothLook(ToothChart::ToothOfId(id), bDisplayAbutment);
    StatePass();
}

void AddFixtureDialog::StatePass()
{
    std::vector<bool> occupied(ToothChart::kTeeth, false);
    // Without a panorama manager every tooth counts as free.
    for (int id = 0; id < ToothChart::kTeeth; ++id)
        occupied[size_t(id)] = m_pPanorama && m_pPanorama->IsToothImplanted(id);
    const solvaneApp* app = GetApp();
    const std::vector<ToothChart::ButtonState> states =
        ToothChart::StatePass(occupied, app ? app->m_vecFixtures : std::vector<FixtureObject>());
    for (int id = 0; id < ToothChart::kTeeth; ++id) {
        QAbstractButton* b = m_pToothButtonGroup->button(id);
        if (!b)
            continue;
        // A disabled button cannot be pressed, so the user cannot newly select that tooth.
        b->setEnabled(states[size_t(id)].enabled);
        // A negative look leaves the button's style alone, 1 gives the abutment look and any other
        // value from 0 up the fixture look.
        if (states[size_t(id)].look >= 0)
            SetToothLook(ToothChart::ToothOfId(id), states[size_t(id)].look == 1);
    }
}

void AddFixtureDialog::ToothPressed(int tooth)
{
    SetToothLook(tooth, ui.radioButton->isChecked());
    // The flag receives whether the pressed tooth is in the upper jaw: true for an upper tooth,
    // false for a lower one. It is set on the press, before OK.
    if (m_pMpr)
        m_pMpr->m_bFixtureJustAdded = ToothChart::IsUpper(ToothChart::IdOfTooth(tooth));
}

void AddFixtureDialog::SetToothLook(int tooth, bool abutment)
{
    QAbstractButton* b = m_pToothButtonGroup->button(ToothChart::IdOfTooth(tooth));
    if (b)
        b->setStyleSheet(ToothChart::ButtonStyleSheet(tooth, abutment));
}

// Copies the choice to the panorama manager, from which the placing goes on. It uses m_pPanorama
// unchecked, so it may only be called after a null check such as the one in SlotOK.
void AddFixtureDialog::StoreChoiceInManager()
{
    solvaneApp* app = GetApp();
    FixtureInfo& f = m_pPanorama->m_fixtureSetting;
    f.m_strProduct = m_fixtureInfo.m_strProduct;
    f.m_strPlatform = m_fixtureInfo.m_strPlatform;
    f.m_strBody = m_fixtureInfo.m_strBody;
    f.m_strLength = m_fixtureInfo.m_strLength;
    if (app) {
        // Slots 1 to 4 hold product, platform, body and length in the order of the combos; slot 0
        // is not written here.
        app->m_fixtureComboIndex[1] = ui.cboProduct_f->currentIndex();
        app->m_fixtureComboIndex[2] = ui.cboPlatform_f->currentIndex();
        app->m_fixtureComboIndex[3] = ui.cboBody_f->currentIndex();
        app->m_fixtureComboIndex[4] = ui.cboLength_f->currentIndex();
    }
    // Without an abutment, the manager's abutment setting and the stored abutment indexes keep
    // their earlier values.
    if (!ui.radioButton->isChecked())
        return;
    AbutmentInfo& a = m_pPanorama->m_abutmentSetting;
    a.m_strProduct = m_abutmentInfo.m_strProduct;
    a.m_strPlatform = m_abutmentInfo.m_strPlatform;
    a.m_strAngle = m_abutmentInfo.m_strAngle;
    a.m_strLength = m_abutmentInfo.m_strLength;
    if (app) {
        app->m_abutmentComboIndex[1] = ui.cboProduct_a->currentIndex();
        app->m_abutmentComboIndex[2] = ui.cboPlatform_a->currentIndex();
        app->m_abutmentComboIndex[3] = ui.cboAngle_a->currentIndex();
        app->m_abutmentComboIndex[4] = ui.cboLength_a->currentIndex();
    }
}

void AddFixtureDialog::SlotOK()
{
    solvaneApp* app = GetApp();
    if (!m_pPanorama || !app)
        return;
    const bool withAbutment = ui.radioButton->isChecked();
    m_pPanorama->m_bAbutmentMode = withAbutment;
    // Set before the check, so every refusal below has to clear it again; otherwise the manager
    // would go on waiting for a fixture that was never chosen. A refusal returns before accept, so
    // the dialog stays open for another choice.
    m_pPanorama->m_bPlacing = true;
    // checkedId returns -1 when no button is checked.
    m_nSelectedTooth = m_pToothButtonGroup->checkedId();
    switch (ToothPlacement::Check(*m_pPanorama, *app, m_nSelectedTooth, m_fixtureInfo)) {
    case ToothPlacement::Refusal::None: break;
    case ToothPlacement::Refusal::NoTooth:
        ShowMessage(tr("Select fixture please"));
        m_pPanorama->m_bPlacing = false;
        return;
    case ToothPlacement::Refusal::Occupied:
        ShowMessage(tr("The fixture has already been Implanted"));
        m_pPanorama->m_bPlacing = false;
        return;
    case ToothPlacement::Refusal::NotInCatalogue:
        ShowMessage(tr("The implant catalogue has no fixture of this product, platform, body and length."));
        m_pPanorama->m_bPlacing = false;
        return;
    }
    StoreChoiceInManager();
    // Hides the dialog and sets its result, but this function runs on. If the dialog was started
    // with exec, the caller gets control back only after the placing below has finished.
    accept();

    const bool ok = ToothPlacement::Place(*m_pPanorama, *app, m_nSelectedTooth, withAbutment);
    // Runs only after a successful placing, and each pointer on the way to the sagittal view is
    // tested because any of them may be absent.
    if (ok && !m_bSkipMprPlacement && m_pMpr && m_pMpr->GetMPRWidget() && m_pMpr->GetMPRWidget()->GetSagittalView())
        m_pMpr->GetMPRWidget()->GetSagittalView()->PlaceFixtureFromDialog();
    // The skip holds for a single OK: it is cleared whether or not the placing succeeded.
    m_bSkipMprPlacement = false;
    // Waiting for its double click, the fixture shows in the 3D view at once.
    if (ok && m_pPanorama->m_bPlacing && m_pPanorama->GetPanoramaWidget()
        && m_pPanorama->GetPanoramaWidget()->GetVolumeView())
        m_pPanorama->GetPanoramaWidget()->GetVolumeView()->ShowWaitingFixture();
    // By now the dialog is hidden and the choice is stored in the manager. A failure ends the
    // waiting and tells the user, but does not restore the earlier settings.
    if (!ok) {
        m_pPanorama->m_bPlacing = false; // nothing waits for a view
        ShowMessage(tr("Failed to not load fixture data"));
    }
}

// Closes without undoing anything: the app's current fixture and abutment keep the values written
// while the user went through the combos. The manager's settings are untouched, since only SlotOK
// stores them.
void AddFixtureDialog::SlotCancel() { close(); }
