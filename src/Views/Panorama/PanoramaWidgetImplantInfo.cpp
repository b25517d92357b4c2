// The panel's Implant Info and Abutment Info panels: the catalogue choosers
// that follow the selected implant and swap its fixture or abutment model.
#include "Views/Panorama/PanoramaWidget.h"
#include "Utils/ProgramLog.h"

#include <QFileInfo>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "AppMessages.h"
#include "Settings/StyleSheetUI.h"
#include "Utils/CryptographyHelper.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSeat.h"
#include "Views/Panorama/CatalogueCombos.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

using namespace CatalogueCombos;

namespace {

// Null while there is no viewer, so callers test the result before asking for a view update.
PanoramaManager* Manager()
{
    return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
}

// Only the value 1 counts as loaded. True also means that the app exists, which lets callers use
// their app pointer after this test alone.
bool StudyLoaded()
{
    const solvaneApp* app = GetApp();
    return app && app->m_bStudyLoaded == 1;
}

// A plan's implants were restored and the implant arrangement not shown yet.
bool ChoicesBlocked()
{
    // A missing app counts as blocked. The choice slots test this first and then use GetApp()
    // without a null check of their own.
    const solvaneApp* app = GetApp();
    return !app || app->m_bImplantsRestored;
}

// The result points into m_vecFixtures, so it holds only until that vector grows or shrinks. An
// index below 0 or past the end means no selection: with 3 fixtures, index 3 gives null.
FixtureObject* SelectedFixture()
{
    solvaneApp* app = GetApp();
    if (!app || app->m_nSelectedFixture < 0 || app->m_nSelectedFixture >= int(app->m_vecFixtures.size()))
        return nullptr;
    return &app->m_vecFixtures[size_t(app->m_nSelectedFixture)];
}

// Abutments run parallel to fixtures: entry i belongs to fixture i. The vector may be shorter, so
// a selected fixture can still have no abutment here.
AbutmentObject* SelectedAbutment()
{
    solvaneApp* app = GetApp();
    // SelectedFixture() has already ruled out a missing app and a negative index, which leaves
    // only the upper bound of the abutment vector to check.
    if (!SelectedFixture() || app->m_nSelectedFixture >= int(app->m_vecAbutments.size()))
        return nullptr;
    return &app->m_vecAbutments[size_t(app->m_nSelectedFixture)];
}

// Replaces the items and sets the current one explicitly, because Qt makes the first item current
// when an empty combo is filled. An index outside the new list selects nothing: index 0 on an
// empty list becomes -1.
void Fill(QComboBox* combo, const QStringList& items, int index)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// Null entries are skipped, so a group can be cleared before its combos are built.
void Clear(std::initializer_list<QComboBox*> combos)
{
    for (QComboBox* c : combos)
        if (c)
            c->clear();
}

// The last item with this text becomes current; without one the combo keeps its item.
void SelectText(QComboBox* combo, const QString& text)
{
    if (!combo)
        return;
    // The loop runs on after a match, which is what makes the last of several equal texts win.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            combo->setCurrentIndex(i);
}

// Unlike SelectText, a missing text moves the combo to its first item, or to -1 when it is empty,
// so an earlier item never stays by accident.
void SelectTextOrFirst(QComboBox* combo, const QString& text)
{
    if (!combo)
        return;
    const int i = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(i >= 0 ? i : (combo->count() ? 0 : -1));
}

void SetShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    for (QWidget* w : widgets)
        if (w)
            w->setVisible(shown);
}

// The first listed length a catalogue fixture of this product, platform and
// body has; the lists keep every length of the platform, so the first item
// need not fit the body.
int FirstFittingLength(const std::vector<FixtureInfo>& catalogue, const FixtureInfo& choice, const QStringList& lengths)
{
    // Each length is tried in a copy of the choice, so product, platform and body must already be
    // set in it. With lengths 7, 8.5 and 10 and a body made only in 8.5, the result is 1.
    for (int i = 0; i < lengths.size(); ++i) {
        FixtureInfo key = choice;
        key.m_strLength = lengths[i];
        if (ImplantSeat::FindFixture(catalogue, key) >= 0)
            return i;
    }
    // With no fit the first item is offered, and the lookup in SwapFixtureModel then decides. An
    // empty list gives -1, which Fill shows as no selection and QStringList::value turns into an
    // empty text.
    return lengths.isEmpty() ? -1 : 0;
}

// Splits eight corners in a row into two groups of four: corner 5 goes to [1][1]. The pointer must
// lead to at least eight vectors.
void KeepBox(BoxCorners& corners, const gfx::Vec3* box)
{
    for (int k = 0; k < 8; ++k)
        corners[size_t(k / 4)][size_t(k % 4)] = box[k];
}

// The model of a catalogue part, decrypted only while it is read.
// On a refused model why names it and says why.
bool ReadModel(const QString& encrypted, bool fixture, std::vector<MeshVertex>& mesh, QString& why)
{
    // Without an app or a path this fails and leaves why as it was, so the caller's message stays
    // the general one.
    solvaneApp* app = GetApp();
    if (!app || encrypted.isEmpty())
        return false;
    QString reason;
    // The loader runs inside the callback because the plain path is meant for use only there. The
    // mesh and the reason are captured by reference and outlive the call.
    const bool read = Qorin::CryptographyHelper::DecryptVelmoraFileForReading(encrypted, [&](const QString& plain) {
        return fixture ? app->LoadFixtureStl(plain, mesh, &reason) : app->LoadAbutmentStl(plain, mesh, &reason);
    });
    // A failure for which the loader gave no reason, such as one before it ran, leaves why empty.
    if (!read && !reason.isEmpty())
        why = PanoramaWidget::tr("The model %1 was refused: %2").arg(QFileInfo(encrypted).fileName(), reason);
    return read;
}

// QString::toFloat reads a decimal point whatever the user's locale is, and gives 0 for text that
// is not a number: "8.5" becomes 8.5, "8.5 mm" becomes 0.
float LengthOf(const QString& text)
{
    return text.toFloat();
}

} // namespace

// ---------------------------------------------------------------- fixture combos

void PanoramaWidget::FillFixtureCombosFirst()
{
    // Clearing comes before the study test, so that without a study the combos end up empty
    // instead of keeping old items.
    Clear({m_pCompanyCombo, m_pProductCombo, m_pPlatformCombo, m_pBodyCombo, m_pLengthCombo});
    const solvaneApp* app = GetApp();
    if (!StudyLoaded())
        return;
    const FixtureLists l = ForStoredIndices(app->m_vecFixtureCatalog, 0, 0);
    Fill(m_pCompanyCombo, l.company, 0);
    Fill(m_pProductCombo, l.product, 0);
    Fill(m_pPlatformCombo, l.platform, 0);
    Fill(m_pBodyCombo, l.body, 0);
    Fill(m_pLengthCombo, l.length, 0);
}

// Moves only the current items and refills nothing, so the lists must already belong to
// m_curFixtureInfo. The company combo is left as it is.
void PanoramaWidget::SelectCurrentFixtureInCombos()
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    const FixtureInfo& c = app->m_curFixtureInfo;
    SelectText(m_pProductCombo, c.m_strProduct);
    SelectText(m_pPlatformCombo, c.m_strPlatform);
    SelectText(m_pBodyCombo, c.m_strBody);
    SelectText(m_pLengthCombo, c.m_strLength);
}

// Rebuilds the five lists around the current choice. The product's own item is not selected here,
// so callers follow up with SelectCurrentFixtureInCombos.
void PanoramaWidget::UpdateFixtureCombos()
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    // A copy keeps the whole refill on one choice, even if the current one is written to while the
    // combos change.
    const FixtureInfo c = app->m_curFixtureInfo;
    Clear({m_pCompanyCombo, m_pProductCombo, m_pPlatformCombo, m_pBodyCombo, m_pLengthCombo});
    const FixtureLists l = ForFixture(app->m_vecFixtureCatalog, c);
    Fill(m_pCompanyCombo, l.company, 0);
    Fill(m_pProductCombo, l.product, 0);
    Fill(m_pPlatformCombo, l.platform, 0);
    Fill(m_pBodyCombo, l.body, 0);
    Fill(m_pLengthCombo, l.length, 0);
    // Fill has put the combos on their first items; these calls move them to the choice's own
    // platform, body and length where the new lists have them.
    SelectTextOrFirst(m_pPlatformCombo, c.m_strPlatform);
    SelectTextOrFirst(m_pBodyCombo, c.m_strBody);
    SelectTextOrFirst(m_pLengthCombo, c.m_strLength);
}

// Starts from the product in m_curFixtureInfo, refills what depends on it and writes the first
// platform, body and length back. Combos and current choice then name the same part, which the
// catalogue lookup of the swap relies on.
void PanoramaWidget::FillFixtureCombosForProduct()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    FixtureInfo& cur = app->m_curFixtureInfo;
    // Begins with the present value, so the fixture keeps its abutment list if the call does not
    // write a new one.
    QString useAbutment = cur.m_strUseAbutment;
    const FixtureLists l = ForFixtureProduct(app->m_vecFixtureCatalog, cur.m_strProduct, &useAbutment);
    cur.m_strUseAbutment = useAbutment;
    Fill(m_pPlatformCombo, l.platform, 0);
    Fill(m_pBodyCombo, l.body, 0);
    Fill(m_pLengthCombo, l.length, 0);
    // value(0) yields an empty text for an empty list, so no check is needed here.
    cur.m_strPlatform = l.platform.value(0);
    cur.m_strBody = l.body.value(0);
    cur.m_strLength = l.length.value(0);
}

void PanoramaWidget::ClearFixtureCombos()
{
    Clear({m_pCompanyCombo, m_pProductCombo, m_pPlatformCombo, m_pBodyCombo, m_pLengthCombo});
}

// Stores all six indices or none. A single combo that is missing or has no current item leaves the
// app's stored set as it was, so a cleared panel cannot overwrite it with -1.
void PanoramaWidget::StoreFixtureComboIndices()
{
    solvaneApp* app = GetApp();
    QComboBox* combos[5] = {m_pCompanyCombo, m_pProductCombo, m_pPlatformCombo, m_pBodyCombo, m_pLengthCombo};
    if (!app || !m_pCrownCombo || m_pCrownCombo->currentIndex() < 0)
        return;
    for (QComboBox* c : combos)
        if (!c || c->currentIndex() < 0)
            return;
    for (int i = 0; i < 5; ++i)
        app->m_nFixtureCombo[i] = combos[i]->currentIndex();
    app->m_nCrownCombo = m_pCrownCombo->currentIndex();
}

// ---------------------------------------------------------------- abutment combos

void PanoramaWidget::InitAbutmentCombos()
{
    Clear({m_pAbutCompanyCombo, m_pAbutProductCombo, m_pAbutPlatformCombo, m_pAbutAngleCombo, m_pAbutLengthCombo});
    const solvaneApp* app = GetApp();
    if (!StudyLoaded())
        return;
    // The stored order is company, product, platform, angle, length.
    const int* stored = app->m_nAbutmentCombo;
    // The stored product and platform decide which lists are built, so the same two indices must
    // be used again when the combos are filled. An index that no longer fits its list shows as no
    // selection.
    const AbutmentLists l = AbutmentsForStoredIndices(app->m_vecAbutmentCatalog, stored[1], stored[2]);
    Fill(m_pAbutCompanyCombo, l.company, stored[0]);
    Fill(m_pAbutProductCombo, l.product, stored[1]);
    Fill(m_pAbutPlatformCombo, l.platform, stored[2]);
    Fill(m_pAbutAngleCombo, l.angle, stored[3]);
    Fill(m_pAbutLengthCombo, l.length, stored[4]);
}

// Narrows the abutment products to those the selected fixture can take and refills the combos
// below them. It sets combos and m_nAbutmentComboIndex only; m_curAbutmentInfo keeps its old
// choice until an abutment slot runs.
void PanoramaWidget::FillAbutmentCombosForFixture()
{
    // Read before the clear below, which would lose the text that decides whether the shown
    // product can stay.
    const QString shown = m_pAbutProductCombo ? m_pAbutProductCombo->currentText() : QString();
    Clear({m_pAbutCompanyCombo, m_pAbutProductCombo, m_pAbutPlatformCombo, m_pAbutAngleCombo, m_pAbutLengthCombo});
    const FixtureObject* f = SelectedFixture();
    const QString usable = f ? f->m_info.m_strUseAbutment : QString();
    const solvaneApp* app = GetApp();
    if (!StudyLoaded())
        return;
    const std::vector<AbutmentInfo>& catalogue = app->m_vecAbutmentCatalog;
    Fill(m_pAbutCompanyCombo, {QStringLiteral("Velmora")}, 0);
    const QStringList products = UsableAbutmentProducts(catalogue, usable);
    Fill(m_pAbutProductCombo, products, 0);
    // The abutment shown stays when the fixture still takes it.
    if (!products.isEmpty()) {
        // indexOf gives -1 when the fixture does not take the shown product, and the first usable
        // one is chosen instead.
        const int kept = products.indexOf(shown);
        m_nAbutmentComboIndex[1] = kept >= 0 ? kept : 0;
        m_pAbutProductCombo->setCurrentIndex(m_nAbutmentComboIndex[1]);
    }
    const QString product = m_pAbutProductCombo->currentText();
    const QStringList platforms = AbutmentPlatforms(catalogue, product);
    const QString platform = platforms.value(0);
    // Keeps a remembered index while the list is long enough and otherwise falls back to the first
    // item: index 4 in a list of 3 becomes 0. A -1 passes through and leaves nothing selected.
    const auto within = [](int index, const QStringList& items) { return index < items.size() ? index : 0; };
    Fill(m_pAbutPlatformCombo, platforms, within(m_nAbutmentComboIndex[2], platforms));
    const QStringList angles = AbutmentAngles(catalogue, product, platform);
    Fill(m_pAbutAngleCombo, angles, within(m_nAbutmentComboIndex[3], angles));
    const QStringList lengths = AbutmentLengths(catalogue, product, platform, nullptr);
    Fill(m_pAbutLengthCombo, lengths, within(m_nAbutmentComboIndex[4], lengths));
    m_pAbutCompanyCombo->setCurrentIndex(within(m_nAbutmentComboIndex[0], {QStringLiteral("Velmora")}));
}

// Goes down from the product: first platform, first angle of that platform, then the lengths of
// that angle. The results are written back to m_curAbutmentInfo, so that the swap looks up the
// part the combos show.
void PanoramaWidget::FillAbutmentCombosForProduct()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    AbutmentInfo& cur = app->m_curAbutmentInfo;
    const std::vector<AbutmentInfo>& catalogue = app->m_vecAbutmentCatalog;
    const QStringList platforms = AbutmentPlatforms(catalogue, cur.m_strProduct);
    const QStringList angles = AbutmentAngles(catalogue, cur.m_strProduct, platforms.value(0));
    const QString angle = angles.value(0);
    const QStringList lengths = AbutmentLengths(catalogue, cur.m_strProduct, platforms.value(0), &angle);
    Fill(m_pAbutPlatformCombo, platforms, 0);
    Fill(m_pAbutAngleCombo, angles, 0);
    Fill(m_pAbutLengthCombo, lengths, 0);
    cur.m_strPlatform = platforms.value(0);
    cur.m_strAngle = angle;
    cur.m_strLength = lengths.value(0);
}

void PanoramaWidget::SelectCurrentAbutmentInCombos()
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    const AbutmentInfo& c = app->m_curAbutmentInfo;
    SelectText(m_pAbutProductCombo, c.m_strProduct);
    SelectText(m_pAbutPlatformCombo, c.m_strPlatform);
    SelectText(m_pAbutAngleCombo, c.m_strAngle);
    SelectText(m_pAbutLengthCombo, c.m_strLength);
}

// The product list depends on the selected fixture, the other lists on the current abutment.
// Without a fixture the list of usable products is asked for with an empty text.
void PanoramaWidget::UpdateAbutmentCombos()
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    const AbutmentInfo c = app->m_curAbutmentInfo;
    Clear({m_pAbutCompanyCombo, m_pAbutProductCombo, m_pAbutPlatformCombo, m_pAbutAngleCombo, m_pAbutLengthCombo});
    const FixtureObject* f = SelectedFixture();
    const std::vector<AbutmentInfo>& catalogue = app->m_vecAbutmentCatalog;
    Fill(m_pAbutCompanyCombo, {QStringLiteral("Velmora")}, 0);
    Fill(m_pAbutProductCombo, UsableAbutmentProducts(catalogue, f ? f->m_info.m_strUseAbutment : QString()), 0);
    Fill(m_pAbutPlatformCombo, AbutmentPlatforms(catalogue, c.m_strProduct), 0);
    Fill(m_pAbutAngleCombo, AbutmentAngles(catalogue, c.m_strProduct, c.m_strPlatform), 0);
    Fill(m_pAbutLengthCombo, AbutmentLengths(catalogue, c.m_strProduct, c.m_strPlatform, &c.m_strAngle), 0);
    // Each list already stands on its first item, so a text that is not in its list leaves that
    // first item current.
    SelectText(m_pAbutProductCombo, c.m_strProduct);
    SelectText(m_pAbutPlatformCombo, c.m_strPlatform);
    SelectText(m_pAbutAngleCombo, c.m_strAngle);
    SelectText(m_pAbutLengthCombo, c.m_strLength);
}

void PanoramaWidget::ClearAbutmentCombos()
{
    Clear({m_pAbutCompanyCombo, m_pAbutProductCombo, m_pAbutPlatformCombo, m_pAbutAngleCombo, m_pAbutLengthCombo});
}

// ---------------------------------------------------------------- crown

void PanoramaWidget::InitCrownCombo()
{
    if (!m_pCrownCombo)
        return;
    // The order of the entries matters: ShowSelectedImplantChoice selects 0 for locked, 1 for
    // unlocked and 2 for hidden, and OnCbnSelchangeComboCrown passes the index on as the crown
    // mode.
    m_pCrownCombo->clear();
    m_pCrownCombo->addItems({tr("Lock"), tr("Unlock"), tr("Hide")});
    const solvaneApp* app = GetApp();
    // A stored index outside 0 to 2 leaves the combo without a selection.
    m_pCrownCombo->setCurrentIndex(app && app->m_nCrownCombo >= 0 && app->m_nCrownCombo < 3 ? app->m_nCrownCombo : -1);
}

void PanoramaWidget::SetCrownComboIndex(int index)
{
    if (m_pCrownCombo)
        m_pCrownCombo->setCurrentIndex(index);
}

void PanoramaWidget::OnCbnSelchangeComboCrown(int index)
{
    solvaneApp* app = GetApp();
    FixtureObject* f = SelectedFixture();
    // Only an implant that has a crown entry takes a crown mode.
    if (!f || app->m_nSelectedFixture >= int(app->m_vecCrowns.size()))
        return;
    ApplyCrownMode(*f, app->m_vecCrowns[size_t(app->m_nSelectedFixture)], index);
    if (PanoramaManager* m = Manager())
        m->UpdateViews(0, 0, 0);
}

// ---------------------------------------------------------------- info panels

void PanoramaWidget::LayoutImplantInfo()
{
    // A panel that is only partly built is left alone; the layout can be asked for again once the
    // boxes exist.
    if (!m_pFixtureInfoPanel || !m_pFixtureInfoTitleBar || !m_pFixtureInfoTitleButton || !m_pCrownCombo
        || !m_pAbutmentInfoPanel || !m_pAbutLengthCombo)
        return;
    QWidget* host = m_pFixtureInfoPanel->parentWidget();
    const int h = host ? host->height() : 0;
    // Every position counts up from the container's bottom edge. At a height of 600 the panels
    // start at 444, the title bars at 428 and the collapsed titles at 579, and the six fixture
    // combos stand at 454, 478 and so on to 574.
    const int p = h - 156;
    m_pFixtureInfoPanel->move(10, p);
    m_pFixtureInfoTitleBar->move(10, p - 16);
    m_pFixtureInfoTitleButton->move(10, h - 21);
    QComboBox* fixture[6] = {m_pCompanyCombo, m_pProductCombo, m_pPlatformCombo,
                             m_pBodyCombo,    m_pLengthCombo,  m_pCrownCombo};
    for (int i = 0; i < 6; ++i)
        if (fixture[i])
            fixture[i]->move(38, p + 10 + 24 * i);
    // The abutment group repeats the fixture group's layout 141 pixels further right, for both
    // panel and combos, so the two must be moved together.
    m_pAbutmentInfoPanel->move(151, p);
    if (m_pAbutmentInfoTitleBar)
        m_pAbutmentInfoTitleBar->move(151, p - 16);
    if (m_pAbutmentInfoTitleButton)
        m_pAbutmentInfoTitleButton->move(151, h - 21);
    QComboBox* abutment[5] = {m_pAbutCompanyCombo, m_pAbutProductCombo, m_pAbutPlatformCombo, m_pAbutAngleCombo,
                              m_pAbutLengthCombo};
    for (int i = 0; i < 5; ++i)
        if (abutment[i])
            abutment[i]->move(179, p + 10 + 24 * i);
    // Ends by applying the open flags again, which also restores the stacking order over the view.
    ShowFixtureInfo(m_bFixtureInfoOpen);
    ShowAbutmentInfo(m_bAbutmentInfoOpen);
}

// Shows either the whole group or only its collapsed title. The flag m_bFixtureInfoOpen is not
// touched; callers keep it in step.
void PanoramaWidget::ShowFixtureInfo(bool open)
{
    SetShown({m_pFixtureInfoPanel, m_pFixtureInfoTitleBar, m_pCompanyCombo, m_pProductCombo, m_pPlatformCombo,
              m_pBodyCombo, m_pLengthCombo, m_pCrownCombo},
             open);
    SetShown({m_pFixtureInfoTitleButton}, !open);
    // raise() puts a widget above its siblings, so the order of this list is the stacking order:
    // the panel goes first, or it would cover its own title and combos.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pFixtureInfoPanel, m_pFixtureInfoTitleBar,
                                                      m_pFixtureInfoTitleButton, m_pCompanyCombo, m_pProductCombo,
                                                      m_pPlatformCombo, m_pBodyCombo, m_pLengthCombo, m_pCrownCombo})
        if (w)
            w->raise();
}

void PanoramaWidget::ShowAbutmentInfo(bool open)
{
    // Only a selected implant has an abutment to choose; collapsed, the
    // group's title waits at the bottom so that it can be opened again.
    const bool implant = SelectedFixture() != nullptr;
    SetShown({m_pAbutmentInfoPanel, m_pAbutmentInfoTitleBar, m_pAbutCompanyCombo, m_pAbutProductCombo,
              m_pAbutPlatformCombo, m_pAbutAngleCombo, m_pAbutLengthCombo},
             open && implant);
    SetShown({m_pAbutmentInfoTitleButton}, !open && implant);
    // The panel is raised first here too, so that the title and combos stay above it.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pAbutmentInfoPanel, m_pAbutmentInfoTitleBar,
                                                      m_pAbutmentInfoTitleButton, m_pAbutCompanyCombo,
                                                      m_pAbutProductCombo, m_pAbutPlatformCombo, m_pAbutAngleCombo,
                                                      m_pAbutLengthCombo})
        if (w)
            w->raise();
}

void PanoramaWidget::OnBnClickedFixtureInfoBtn()
{
    if (m_bFixtureInfoOpen)
        qCDebug(lcProgram) << "Close Fixture combobox";
    ShowFixtureInfo(!m_bFixtureInfoOpen);
    m_bFixtureInfoOpen = !m_bFixtureInfoOpen;
}

void PanoramaWidget::OnBnClickedAbutmentInfoBtnon()
{
    m_bAbutmentInfoOpen = !m_bAbutmentInfoOpen;
    // The views draw an implant's abutment while its group is open.
    if (FixtureObject* f = SelectedFixture()) {
        // The open state is kept on the implant in two places, its info and its abutment entry,
        // and both must agree. ShowSelectedImplantChoice reads the one in the info to reopen the
        // group when this implant is selected again.
        f->m_info.m_bDisplayAbutment = m_bAbutmentInfoOpen ? 1 : 0;
        solvaneApp* app = GetApp();
        const int s = app ? app->m_nSelectedFixture : -1;
        // The abutment vector can be shorter than the fixture vector, so the index is checked
        // against it separately.
        if (s >= 0 && s < int(app->m_vecAbutments.size()))
            app->m_vecAbutments[size_t(s)].m_bDisplay = f->m_info.m_bDisplayAbutment;
    }
    ShowAbutmentInfo(m_bAbutmentInfoOpen);
    if (PanoramaManager* m = Manager())
        m->UpdateViews(0, 0, 0);
}

// ---------------------------------------------------------------- fixture choices

void PanoramaWidget::RevertFixtureChoice(const FixtureInfo& before)
{
    solvaneApp* app = GetApp();
    const FixtureObject* f = SelectedFixture();
    // The selected implant's own info is the truth to return to. The choice from before the slot
    // is needed only when no implant is selected.
    app->m_curFixtureInfo = f ? f->m_info : before;
    UpdateFixtureCombos();
    SelectCurrentFixtureInCombos();
    QComboBox* combos[5] = {m_pCompanyCombo, m_pProductCombo, m_pPlatformCombo, m_pBodyCombo, m_pLengthCombo};
    // The slot stored its new index before the swap was tried, so the remembered indices are taken
    // again from what the combos now show.
    for (int i = 0; i < 5; ++i)
        if (combos[i])
            m_nFixtureComboIndex[i] = combos[i]->currentIndex();
}

// Expects the new choice in m_curFixtureInfo already, with before holding the one it replaced. The
// catalogue lookup and the reading both come before the first write to the implant, so a failure
// leaves the implant whole and only the choice has to be put back.
bool PanoramaWidget::SwapFixtureModel(const FixtureInfo& before, const gfx::Vec3& shift, bool lengthChoice)
{
    solvaneApp* app = GetApp();
    FixtureInfo& cur = app->m_curFixtureInfo;
    const int found = ImplantSeat::FindFixture(app->m_vecFixtureCatalog, cur);
    std::vector<MeshVertex> mesh;
    if (found < 0) {
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Error - Load fail"),
                             tr("This combination is not in the implant catalogue."));
        RevertFixtureChoice(before);
        return false;
    }
    const FixtureInfo& record = app->m_vecFixtureCatalog[size_t(found)];
    QString why;
    if (!ReadModel(record.m_strFilePath, true, mesh, why)) {
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Error - Load fail"),
                             why.isEmpty() ? tr("Failed to load fixture file.")
                                           : tr("Failed to load fixture file.") + QStringLiteral("\n\n") + why);
        RevertFixtureChoice(before);
        return false;
    }

    // Found, decrypted and read: the choice and the implant take it.
    cur.m_strProduct = record.m_strProduct;
    // Only the fields that describe the catalogue part are copied; anything else in the current
    // choice, such as its ID, stays.
    cur.m_strPlatform = record.m_strPlatform;
    cur.m_strBody = record.m_strBody;
    cur.m_strLength = record.m_strLength;
    cur.m_strGH = record.m_strGH;
    cur.m_strUseAbutment = record.m_strUseAbutment;
    cur.m_strFilePath = record.m_strFilePath;
    // Without a selected implant the swap still succeeds, but only settles the current choice.
    if (FixtureObject* f = SelectedFixture()) {
        // The shifted copy must be made before the move on the next line empties mesh. The
        // unshifted model is kept beside it.
        f->m_vecMesh = ShiftedMesh(mesh, shift);
        f->m_vecModelMesh = std::move(mesh);
        KeepBox(f->m_vBoxCorners, app->m_fixtureBox);
        // Only a length choice records its shift here; OnBnClickedProductButton clears the offset
        // itself after its swap.
        if (lengthChoice)
            f->m_vLengthOffset = shift;
        // Every view picks the implant by this box, and the density cylinder
        // stands around the model as drawn: both follow the new model.
        MeshBounds(f->m_vecMesh, &f->m_vBoundsMin, &f->m_vBoundsMax);
        f->m_vDensityCenter = shift;
        // The implant keeps its tooth, placed length, abutment and display.
        FixtureInfo info = cur;
        // info starts as the current choice, whose values for these fields need not be this
        // implant's, so they are taken from the implant before its info is replaced.
        info.m_strID = f->m_info.m_strID;
        info.m_strToothNumber = f->m_info.m_strToothNumber;
        info.m_strPlacedLength = f->m_info.m_strPlacedLength;
        info.m_bDisplayAbutment = f->m_info.m_bDisplayAbutment;
        info.m_abutment = f->m_info.m_abutment;
        f->m_info = info;
    }
    RefreshSwappedImplant();
    return true;
}

// The company alone names no model, so nothing is swapped: the index is remembered and the views
// are redrawn.
void PanoramaWidget::OnBnClickedCompanyButton()
{
    if (m_pCompanyCombo)
        m_nFixtureComboIndex[0] = m_pCompanyCombo->currentIndex();
    if (PanoramaManager* m = Manager())
        m->UpdateViews(0, 0, 0);
}

void PanoramaWidget::OnBnClickedProductButton()
{
    if (ChoicesBlocked() || !m_pProductCombo)
        return;
    solvaneApp* app = GetApp();
    // Copied before the choice is overwritten, since SwapFixtureModel needs the old one to go back
    // to.
    const FixtureInfo before = app->m_curFixtureInfo;
    m_nFixtureComboIndex[1] = m_pProductCombo->currentIndex();
    app->m_curFixtureInfo.m_strProduct = m_pProductCombo->currentText();
    // The new product's first platform, body and length become the choice, so the swap below looks
    // up a complete part and not the new product with the old sizes.
    FillFixtureCombosForProduct();
    SelectCurrentFixtureInCombos();
    FixtureObject* f = SelectedFixture();
    if (f)
        app->m_curFixtureInfo.m_bDisplayAbutment = f->m_info.m_bDisplayAbutment;
    if (!SwapFixtureModel(before, gfx::Vec3(), false))
        return;
    // The new product starts at the first length of its list, the one that length shifts are
    // measured from, so the old offset no longer applies.
    if (f)
        f->m_vLengthOffset = gfx::Vec3();
    // The abutment follows the new fixture.
    FillAbutmentCombosForFixture();
    // Runs the abutment's own slot, so the new abutment takes the same route as one the user
    // picks. If that swap fails, only the abutment choice is put back; the new fixture stays.
    if (SelectedAbutment() && m_pAbutProductCombo && m_pAbutProductCombo->count() > 0)
        OnBnClickedAbutProductButton();
}

void PanoramaWidget::OnBnClickedPlatformButton()
{
    if (ChoicesBlocked() || !m_pPlatformCombo)
        return;
    solvaneApp* app = GetApp();
    const FixtureInfo before = app->m_curFixtureInfo;
    FixtureInfo& cur = app->m_curFixtureInfo;
    m_nFixtureComboIndex[2] = m_pPlatformCombo->currentIndex();
    cur.m_strPlatform = m_pPlatformCombo->currentText();
    const QStringList bodies = FixtureBodies(app->m_vecFixtureCatalog, cur.m_strProduct, cur.m_strPlatform);
    const QStringList lengths = FixtureLengths(app->m_vecFixtureCatalog, cur.m_strProduct, cur.m_strPlatform);
    // The body has to be set before the length is sought, because FirstFittingLength looks for the
    // whole combination. The length left from the old platform does not matter, as it is replaced
    // in each trial.
    cur.m_strBody = bodies.value(0);
    const int length = FirstFittingLength(app->m_vecFixtureCatalog, cur, lengths);
    Fill(m_pBodyCombo, bodies, 0);
    Fill(m_pLengthCombo, lengths, length);
    cur.m_strLength = lengths.value(length);
    SwapFixtureModel(before, gfx::Vec3(), false);
}

void PanoramaWidget::OnBnClickedBodyButton()
{
    if (ChoicesBlocked() || !m_pBodyCombo)
        return;
    solvaneApp* app = GetApp();
    const FixtureInfo before = app->m_curFixtureInfo;
    FixtureInfo& cur = app->m_curFixtureInfo;
    m_nFixtureComboIndex[3] = m_pBodyCombo->currentIndex();
    cur.m_strBody = m_pBodyCombo->currentText();
    // The length list depends on product and platform only, but which of its items exist can
    // change with the body, so the fitting length is sought again.
    const QStringList lengths = FixtureLengths(app->m_vecFixtureCatalog, cur.m_strProduct, cur.m_strPlatform);
    const int length = FirstFittingLength(app->m_vecFixtureCatalog, cur, lengths);
    Fill(m_pLengthCombo, lengths, length);
    cur.m_strLength = lengths.value(length);
    SwapFixtureModel(before, gfx::Vec3(), false);
}

void PanoramaWidget::OnBnClickedLengthButton()
{
    // The shift is measured from the first item, so an empty list has nothing to work with.
    if (ChoicesBlocked() || !m_pLengthCombo || m_pLengthCombo->count() == 0)
        return;
    solvaneApp* app = GetApp();
    const FixtureInfo before = app->m_curFixtureInfo;
    // Both lengths are read before the swap, as a failed one refills the combos.
    const float length = LengthOf(m_pLengthCombo->currentText());
    const float first = LengthOf(m_pLengthCombo->itemText(0));
    m_nFixtureComboIndex[4] = m_pLengthCombo->currentIndex();
    app->m_curFixtureInfo.m_strLength = m_pLengthCombo->currentText();
    // The shift runs along the model's z axis and follows from the first listed and the chosen
    // length; with 8 listed first and 10 chosen, FixtureLengthShift receives 8 and 10.
    SwapFixtureModel(before, gfx::Vec3(0.0f, 0.0f, FixtureLengthShift(first, length)), true);
}

// ---------------------------------------------------------------- abutment choices

void PanoramaWidget::RevertAbutmentChoice(const AbutmentInfo& before)
{
    solvaneApp* app = GetApp();
    const AbutmentObject* a = SelectedAbutment();
    // As with fixtures, the part on the selected implant takes precedence over the choice from
    // before.
    app->m_curAbutmentInfo = a ? a->m_info : before;
    UpdateAbutmentCombos();
    SelectCurrentAbutmentInCombos();
    QComboBox* combos[5] = {m_pAbutCompanyCombo, m_pAbutProductCombo, m_pAbutPlatformCombo, m_pAbutAngleCombo,
                            m_pAbutLengthCombo};
    for (int i = 0; i < 5; ++i)
        if (combos[i])
            m_nAbutmentComboIndex[i] = combos[i]->currentIndex();
}

// Works like SwapFixtureModel: look up, read, and only then write. With reseat the abutment's
// position is worked out again; product, platform and angle choices ask for it, a length choice
// does not.
bool PanoramaWidget::SwapAbutmentModel(const AbutmentInfo& before, const gfx::Vec3& shift, bool reseat)
{
    solvaneApp* app = GetApp();
    AbutmentInfo& cur = app->m_curAbutmentInfo;
    const int found = ImplantSeat::FindAbutment(app->m_vecAbutmentCatalog, cur);
    std::vector<MeshVertex> mesh;
    if (found < 0) {
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Abutment"), tr("Not Found Abutment File"));
        RevertAbutmentChoice(before);
        return false;
    }
    const AbutmentInfo& record = app->m_vecAbutmentCatalog[size_t(found)];
    QString why;
    if (!ReadModel(record.m_strFilePath, false, mesh, why)) {
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Error - Load fail"),
                             why.isEmpty() ? tr("Failed to load abutment file.")
                                           : tr("Failed to load abutment file.") + QStringLiteral("\n\n") + why);
        RevertAbutmentChoice(before);
        return false;
    }

    const QString id = cur.m_strID;
    // The whole catalogue record is taken over here, so the ID is saved around the assignment.
    cur = record;
    cur.m_strID = id;
    if (AbutmentObject* a = SelectedAbutment()) {
        a->m_vecMesh = ShiftedMesh(mesh, shift);
        a->m_vecModelMesh = std::move(mesh);
        KeepBox(a->m_vBoxCorners, app->m_abutmentBox);
        AbutmentInfo info = cur;
        // The abutment on the implant keeps its own ID, which may differ from that of the current
        // choice.
        info.m_strID = a->m_info.m_strID;
        a->m_info = info;
        // The position is asked for last, when the abutment already holds its new mesh, box and
        // info.
        if (reseat)
            if (PanoramaManager* m = Manager())
                a->m_vPosition = m->GetAbutmentOffset(app->m_nSelectedFixture);
    }
    RefreshSwappedImplant();
    return true;
}

void PanoramaWidget::OnBnClickedAbtCompanyButton()
{
    if (m_pAbutCompanyCombo)
        m_nAbutmentComboIndex[0] = m_pAbutCompanyCombo->currentIndex();
    if (PanoramaManager* m = Manager())
        m->UpdateViews(0, 0, 0);
}

// Also called by OnBnClickedProductButton after a fixture change, so it must work from the combo's
// current item and not from a click.
void PanoramaWidget::OnBnClickedAbutProductButton()
{
    if (ChoicesBlocked() || !m_pAbutProductCombo)
        return;
    solvaneApp* app = GetApp();
    const AbutmentInfo before = app->m_curAbutmentInfo;
    m_nAbutmentComboIndex[1] = m_pAbutProductCombo->currentIndex();
    app->m_curAbutmentInfo.m_strProduct = m_pAbutProductCombo->currentText();
    FillAbutmentCombosForProduct();
    SelectCurrentAbutmentInCombos();
    SwapAbutmentModel(before, gfx::Vec3(), true);
}

void PanoramaWidget::OnBnClickedAbutPlaformButton()
{
    if (ChoicesBlocked() || !m_pAbutPlatformCombo)
        return;
    solvaneApp* app = GetApp();
    const AbutmentInfo before = app->m_curAbutmentInfo;
    AbutmentInfo& cur = app->m_curAbutmentInfo;
    m_nAbutmentComboIndex[2] = m_pAbutPlatformCombo->currentIndex();
    cur.m_strPlatform = m_pAbutPlatformCombo->currentText();
    const QStringList angles = AbutmentAngles(app->m_vecAbutmentCatalog, cur.m_strProduct, cur.m_strPlatform);
    // Held in a variable because AbutmentLengths takes the angle by pointer.
    const QString angle = angles.value(0);
    const QStringList lengths = AbutmentLengths(app->m_vecAbutmentCatalog, cur.m_strProduct, cur.m_strPlatform, &angle);
    Fill(m_pAbutAngleCombo, angles, 0);
    Fill(m_pAbutLengthCombo, lengths, 0);
    cur.m_strAngle = angle;
    cur.m_strLength = lengths.value(0);
    SwapAbutmentModel(before, gfx::Vec3(), true);
}

void PanoramaWidget::OnBnClickedAbutAngleButton()
{
    if (ChoicesBlocked() || !m_pAbutAngleCombo || !m_pAbutPlatformCombo || !m_pAbutProductCombo)
        return;
    solvaneApp* app = GetApp();
    const AbutmentInfo before = app->m_curAbutmentInfo;
    AbutmentInfo& cur = app->m_curAbutmentInfo;
    // Product and platform are read from the combos again, not only the angle:
    // FillAbutmentCombosForFixture can change what they show without touching m_curAbutmentInfo,
    // and the lookup must use the parts on screen.
    m_nAbutmentComboIndex[2] = m_pAbutPlatformCombo->currentIndex();
    m_nAbutmentComboIndex[1] = m_pAbutProductCombo->currentIndex();
    m_nAbutmentComboIndex[3] = m_pAbutAngleCombo->currentIndex();
    cur.m_strProduct = m_pAbutProductCombo->currentText();
    cur.m_strPlatform = m_pAbutPlatformCombo->currentText();
    cur.m_strAngle = m_pAbutAngleCombo->currentText();
    const QStringList lengths =
        AbutmentLengths(app->m_vecAbutmentCatalog, cur.m_strProduct, cur.m_strPlatform, &cur.m_strAngle);
    Fill(m_pAbutLengthCombo, lengths, 0);
    cur.m_strLength = lengths.value(0);
    SwapAbutmentModel(before, gfx::Vec3(), true);
}

void PanoramaWidget::OnBnClickedAbutLengthButton()
{
    if (ChoicesBlocked() || !m_pAbutLengthCombo || m_pAbutLengthCombo->count() == 0)
        return;
    solvaneApp* app = GetApp();
    const AbutmentInfo before = app->m_curAbutmentInfo;
    const float length = LengthOf(m_pAbutLengthCombo->currentText());
    const float first = LengthOf(m_pAbutLengthCombo->itemText(0));
    m_nAbutmentComboIndex[4] = m_pAbutLengthCombo->currentIndex();
    app->m_curAbutmentInfo.m_strLength = m_pAbutLengthCombo->currentText();
    // The mesh itself is shifted along z for the new length, and the abutment's position on the
    // fixture stays as it was.
    SwapAbutmentModel(before, gfx::Vec3(0.0f, 0.0f, AbutmentLengthShift(first, length)), false);
}

// ---------------------------------------------------------------- after a swap

void PanoramaWidget::RefreshSwappedImplant()
{
    solvaneApp* app = GetApp();
    const int s = app ? app->m_nSelectedFixture : -1;
    // This test also proves the index s valid for the calls below. With no implant selected only
    // the redraw remains.
    if (SelectedFixture()) {
        // The implant's axis lines, its outlines on the panorama and the
        // bone density around it belong to the new model.
        m_pVolumeView->BuildFixtureAxisLines(s);
        m_pVolumeView->ProjectFixtureToPanorama(s);
        m_pVolumeView->ProjectAbutmentToPanorama(s);
        if (m_pImplantModelView)
            m_pImplantModelView->BuildDensityCylinder();
    }
    // Redrawing comes last, so the views find the rebuilt lines, outlines and density. A swap
    // keeps the selected index, the number of implants and the implant's ID, so FollowSelection
    // sees no change in this update and does not refill the combos.
    if (PanoramaManager* m = Manager())
        m->UpdateViews(0, 0, 0);
}

// ---------------------------------------------------------------- following the selection

PanoramaWidget::FollowedImplant PanoramaWidget::CurrentImplant() const
{
    FollowedImplant now;
    const solvaneApp* app = GetApp();
    if (!app || !StudyLoaded())
        return now;
    // The count and the ID catch what the index misses: deleting one of 3 implants may leave index
    // 1 selected, but the count drops to 2, and another implant at the same index has another ID.
    now.count = int(app->m_vecFixtures.size());
    const FixtureObject* f = SelectedFixture();
    now.selected = f ? app->m_nSelectedFixture : -1;
    now.implantId = f ? f->m_nImplantId : -1;
    return now;
}

void PanoramaWidget::EnableImplantChoosers(bool on)
{
    // The title bars and collapsed titles are included, so the groups cannot be opened or closed
    // while no implant is selected.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_pCompanyCombo, m_pProductCombo, m_pPlatformCombo, m_pBodyCombo, m_pLengthCombo, m_pCrownCombo,
             m_pAbutCompanyCombo, m_pAbutProductCombo, m_pAbutPlatformCombo, m_pAbutAngleCombo, m_pAbutLengthCombo,
             m_pFixtureInfoTitleBar, m_pFixtureInfoTitleButton, m_pAbutmentInfoTitleBar, m_pAbutmentInfoTitleButton})
        if (w)
            w->setEnabled(on);
}

void PanoramaWidget::ShowSelectedImplantChoice(bool picked)
{
    solvaneApp* app = GetApp();
    // Recorded before any combo is touched: a view update set off by the filling then finds
    // nothing changed and does not start it again.
    m_followed = CurrentImplant();
    if (!app)
        return;
    // Filling is no choice of the user's: the company slot's redraw stays out.
    const QSignalBlocker company(m_pCompanyCombo);
    const FixtureObject* f = SelectedFixture();
    if (f && StudyLoaded()) {
        const int s = app->m_nSelectedFixture;
        // The implant's part becomes the current choice, so the next slot changes one field of
        // this implant's part and not of the one selected before.
        app->m_curFixtureInfo = f->m_info;
        UpdateFixtureCombos();
        SelectCurrentFixtureInCombos();
        if (const AbutmentObject* a = SelectedAbutment()) {
            app->m_curAbutmentInfo = a->m_info;
            UpdateAbutmentCombos();
            SelectCurrentAbutmentInCombos();
        } else {
            // Otherwise the combos would go on showing the abutment of the implant selected
            // before.
            ClearAbutmentCombos();
        }
        // The entries are made only when missing, since InitCrownCombo would also put the combo on
        // the app's stored index.
        if (m_pCrownCombo && m_pCrownCombo->count() == 0)
            InitCrownCombo();
        // Hide is shown only for an implant with a crown entry, the same condition under which
        // OnCbnSelchangeComboCrown accepts a mode. With two implants and one crown entry, the
        // second shows Lock or Unlock even when its m_bShowCrown is off.
        const bool hidden = !f->m_bShowCrown && s < int(app->m_vecCrowns.size());
        SetCrownComboIndex(hidden ? 2 : (f->m_bLockCrown ? 0 : 1));
        if (picked)
            m_bFixtureInfoOpen = true;
        // The abutment group opens or closes as this implant was left, by the flag
        // OnBnClickedAbutmentInfoBtnon stores.
        m_bAbutmentInfoOpen = f->m_info.m_bDisplayAbutment != 0;
        EnableImplantChoosers(true);
    } else {
        ClearAbutmentCombos();
        ClearFixtureCombos();
        if (m_pCrownCombo)
            m_pCrownCombo->setCurrentIndex(-1);
        EnableImplantChoosers(false);
    }
    // The blocked signal kept the company slot from storing its index, so that is done by hand
    // here; after a clear it is -1.
    if (m_pCompanyCombo)
        m_nFixtureComboIndex[0] = m_pCompanyCombo->currentIndex();
}

void PanoramaWidget::Show3DToolArmed(int tool)
{
    m_n3DToolShown = tool;
    if (!m_pStyleSheetUI)
        return;
    // Both buttons are styled on each call, so going straight from distance to angle also takes
    // the armed look off the distance button.
    if (m_p3DDistanceButton)
        m_p3DDistanceButton->setStyleSheet(tool == 1 ? m_pStyleSheetUI->Get3dMeasureOnStyle()
                                                     : m_pStyleSheetUI->Get3dMeasureStyle());
    if (m_p3DAngleButton)
        m_p3DAngleButton->setStyleSheet(tool == 2 ? m_pStyleSheetUI->Get3dAngleOnStyle()
                                                  : m_pStyleSheetUI->Get3dAngleStyle());
}

// Runs on every view update, so it compares first and touches combos and style sheets only when
// something has changed.
void PanoramaWidget::FollowSelection()
{
    const FollowedImplant now = CurrentImplant();
    if (!(now == m_followed)) {
        ShowSelectedImplantChoice(true);
        // The Implant Info panel is on screen only in the implant arrangement.
        const solvaneApp* app = GetApp();
        // In other arrangements only the combos and open flags are brought up to date; showing the
        // groups there would lay them over views they do not belong to. LayoutImplantInfo applies
        // the flags later.
        if (app && app->m_nWorkspace == 2 && (app->m_nFullScreenView == 0 || app->m_nFullScreenView == 1)) {
            ShowFixtureInfo(m_bFixtureInfoOpen);
            ShowAbutmentInfo(m_bAbutmentInfoOpen);
        }
    }
    // A measurement finished, Escape, or another tool (sculpture, volume
    // measure) took over: the 3D tool buttons lose their armed look.
    const PanoramaManager* m = Manager();
    const bool armed = m && m->m_bAnnotationMode;
    // Outside annotation mode the tool flags do not count and the result is 0. If both flags are
    // set, distance wins.
    const int tool = !armed ? 0 : m->m_b3DDistance ? 1 : m->m_b3DAngle ? 2 : 0;
    // ForgetFollowedImplant sets the shown tool to -1, which no result here equals, so rebuilt
    // buttons are styled on the next update even when no tool is active.
    if (tool != m_n3DToolShown)
        Show3DToolArmed(tool);
}
