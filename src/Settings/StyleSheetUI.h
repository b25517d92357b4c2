/*
 * Supplies Qt style sheet text for picture-drawn controls, as strings that the caller applies to
 * its own widgets. There are two ways in: static builders, which take sizes, fonts and image paths
 * and need no object, and const getters without parameters, which need a StyleSheetUI instance. In
 * ButtonSheet, w = 40 and h = 30 give exactly 40×30, or with flexible set a range from 0×0 up to
 * 40×30. Each call hands back its own QString, so a caller can extend the text without changing
 * what another caller gets.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// The style sheets of the picture-drawn controls. Every getter returns the
// same text on every call; images come from the compiled-in resources.
class StyleSheetUI : public QWidget
{
    Q_OBJECT

public:
    // Being a QWidget, an instance can be created only after the QApplication and on the GUI
    // thread. A parent, if given, deletes it; without one the creator owns it.
    explicit StyleSheetUI(QWidget* parent = nullptr);
    ~StyleSheetUI() override;

    // Rule sets of the image buttons, in rule order.
    enum class States { B4, B3, B2, C4, C5, L4, CD, DC, C6 };

    // Resource URL of an image path below the program's resource folder.
    static QString ImageUrl(const QString& path);

    // flexible: the size is a range from 0 up to w×h instead of exactly w×h.
    static QString ButtonSheet(States states, int w, int h, bool flexible, bool dark,
                               const QStringList& images);
    // The images are told apart only by their place in the list, and the type checks neither their
    // number nor their order. A change to the rules therefore has to go together with a change to
    // each caller's list.
    static QString TitleSheet(const QString& font, int w, int h, const QStringList& images);
    // Width comes before height in all the sized builders. Both are plain int, so a swapped pair
    // still compiles.
    static QString ArrowSheet(int w, int h, const QStringList& images);
    // Takes one path instead of a list, so there is no image order to keep here.
    static QString LabelSheet(int w, int h, const QString& image);
    // images: normal, hover, pressed, drop-down arrow.
    static QString ComboBoxSheet(int w, int h, const QString& font, const QStringList& images);
    // In Qt style sheets the sub-page is the part of a slider's groove before the handle, and the
    // add-page is the part after it. Unlike the other builders with parameters, this one takes no
    // size.
    static QString SliderSheet(const QString& handle, bool grooveHeightOnSubPage);
    // A 102 x 28 button face that carries no word of its own: the button's
    // (translated) text is its word, so OK and Cancel read in every language.
    static QString WordButtonSheet();

    // Q_INVOKABLE registers the getter with the meta-object system, so it can also be called by
    // its name as a string. After a rename such a call still compiles and fails only at run time.
    Q_INVOKABLE QString GetMessageBoxStyle() const;
    Q_INVOKABLE QString GetReportTabStyle() const;

    Q_INVOKABLE QString GetNeuralStyle() const;
    // The state is part of the getter's name, not a parameter, so the caller picks the getter and
    // applies the new text when the state changes. This group has a plain, an Off and an On form.
    Q_INVOKABLE QString GetNeuralOffStyle() const;
    Q_INVOKABLE QString GetNeuralOnStyle() const;
    Q_INVOKABLE QString GetCurveStyle() const;
    Q_INVOKABLE QString GetLayout5ResizeStyle() const;
    Q_INVOKABLE QString Get3dToolsGroupStyle() const;
    Q_INVOKABLE QString GetOpacityToolStyle() const;
    Q_INVOKABLE QString GetClippingToolStyle() const;
    Q_INVOKABLE QString GetImplantDialogStyle() const;
    Q_INVOKABLE QString GetBoneGroupStyle() const;
    Q_INVOKABLE QString GetPresetBone2Style() const;
    Q_INVOKABLE QString GetPresetSoftTissueBone1Style() const;
    Q_INVOKABLE QString GetPresetXrayStyle() const;
    Q_INVOKABLE QString GetPresetXrayFillingStyle() const;
    Q_INVOKABLE QString GetPresetBoneDensityStyle() const;
    Q_INVOKABLE QString GetPresetXray2DStyle() const;
    Q_INVOKABLE QString GetPresetXrayFilling2DStyle() const;
    Q_INVOKABLE QString GetViewportGroupStyle() const;
    Q_INVOKABLE QString GetViewportFrontStyle() const;
    Q_INVOKABLE QString GetViewportSideStyle() const;
    Q_INVOKABLE QString GetViewportBackStyle() const;
    Q_INVOKABLE QString Get3dShow2dOnStyle() const;
    Q_INVOKABLE QString Get3dShow2dOffStyle() const;
    Q_INVOKABLE QString Get2dAreaStyle() const;
    Q_INVOKABLE QString GetNerveOffStyle() const;
    Q_INVOKABLE QString GetNerveOnStyle() const;
    Q_INVOKABLE QString GetImplantAxisOffStyle() const;
    Q_INVOKABLE QString GetImplantAxisOnStyle() const;
    Q_INVOKABLE QString GetDensityDialogStyle() const;
    Q_INVOKABLE QString Get3dAllStyle() const;
    Q_INVOKABLE QString GetSkullStlExportStyle() const;
    Q_INVOKABLE QString GetFlipStyle() const;
    // The second state is called Inactive here, so a search for On or Off getters misses this
    // pair.
    Q_INVOKABLE QString GetFlipInactiveStyle() const;
    Q_INVOKABLE QString GetSuperPanoStyle() const;
    Q_INVOKABLE QString GetCurveSH2Style() const;
    Q_INVOKABLE QString Get2dInfoStyle() const;
    // In this pair and the measure pair below, the plain name is the partner of the On getter;
    // there is no Off name.
    Q_INVOKABLE QString Get3dAngleStyle() const;
    Q_INVOKABLE QString Get3dAngleOnStyle() const;
    Q_INVOKABLE QString Get3dMeasureStyle() const;
    Q_INVOKABLE QString Get3dMeasureOnStyle() const;
    Q_INVOKABLE QString GetTransferFunctionStyle() const;
    Q_INVOKABLE QString GetClipHorizontalStyle() const;
    Q_INVOKABLE QString GetClipVerticalStyle() const;
    Q_INVOKABLE QString GetClipSideStyle() const;
    Q_INVOKABLE QString GetCurveInfoTitleBarStyle() const;
    Q_INVOKABLE QString GetImplantInfoTitleStyle() const;
    Q_INVOKABLE QString GetAbutmentTitleBarStyle() const;
    Q_INVOKABLE QString GetOpenArrowStyle() const;
    Q_INVOKABLE QString GetCloseArrowStyle() const;
    Q_INVOKABLE QString GetNerveInfoLabelStyle() const;
    Q_INVOKABLE QString GetCurveInfoPanelStyle() const;
    Q_INVOKABLE QString GetNerveInfoPanelStyle() const;
    Q_INVOKABLE QString GetAbutmentFixturePanelStyle() const;
    Q_INVOKABLE QString GetCurveInfoComboBoxStyle() const;
    Q_INVOKABLE QString GetImplantComboBoxStyle() const;
    Q_INVOKABLE QString GetAxialSliderStyle() const;
    Q_INVOKABLE QString GetSagittalSliderStyle() const;
    Q_INVOKABLE QString GetCoronalSliderStyle() const;
    Q_INVOKABLE QString GetAdjustmentGroupStyle() const;
    Q_INVOKABLE QString GetAdjustmentGroupOnStyle() const;
    // Spelled with a capital D, unlike Get2dAreaStyle and Get2dInfoStyle. Lookup by name is
    // case-sensitive, so the two spellings are not interchangeable.
    Q_INVOKABLE QString Get2DMeasureGroupStyle() const;
    Q_INVOKABLE QString Get2DMeasureGroupOnStyle() const;
    Q_INVOKABLE QString GetCaptureGroupStyle() const;
    Q_INVOKABLE QString GetCaptureGroupOnStyle() const;
    Q_INVOKABLE QString GetAnnotationArrowStyle() const;
    Q_INVOKABLE QString GetAnnotationCircleStyle() const;
    Q_INVOKABLE QString GetAnnotationDistanceStyle() const;
    Q_INVOKABLE QString GetAnnotationPolygonStyle() const;
    Q_INVOKABLE QString GetAnnotationTextStyle() const;
    Q_INVOKABLE QString Get2DMeasureStyle() const;
    Q_INVOKABLE QString Get2DAngleStyle() const;
    Q_INVOKABLE QString Get2DHUStyle() const;
    Q_INVOKABLE QString GetLineProfileStyle() const;
    Q_INVOKABLE QString GetAllCaptureStyle() const;
    Q_INVOKABLE QString GetWindowCaptureStyle() const;
    Q_INVOKABLE QString GetAreaCaptureStyle() const;
    Q_INVOKABLE QString GetThumbnailStyle() const;
    Q_INVOKABLE QString GetReportLayoutGroupStyle() const;
    Q_INVOKABLE QString GetReportLayoutGroupOnStyle() const;
    Q_INVOKABLE QString GetReportArrowStyle() const;
    Q_INVOKABLE QString GetReportTextStyle() const;};
