#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <QColor>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace gfx {
class LineDrawer;
class SwapChain;
} // namespace gfx

class QLabel;
class QPushButton;
class QTableWidget;

namespace solvaneDialogs {

// One colour control point of a preset, in editor columns.
struct TfColorPoint
{
    float cx = 0.0f;
    int picked = 0;   // editor state, never stored
    int hovered = 0;  // editor state, never stored
    int selected = 0; // editor state, never stored
    int r = 0, g = 0, b = 0;
};

// One opacity control point of a preset: column and row of the opacity area
// (row 27 fully opaque, row 161 nearly transparent).
struct TfOpacityPoint
{
    float cx = 0.0f;
    float cy = 0.0f;
    float ox = 0.0f; // second copy of the position, kept in the file only
    float oy = 0.0f;
    int picked = 0;
    int hovered = 0;
    int selected = 0;
    float opacity = 0.0f; // used only past the last point
};

// Colour and opacity points of one transfer function, meant in ascending column.
struct TfPreset
{
    std::vector<TfColorPoint> colors;
    std::vector<TfOpacityPoint> opacities;
};

// The transfer-function editor with its twenty presets, their lookup tables
// and the textures every slice and volume rendering samples (resource slots
// 0 to 19 of the application), its window with the preset list, the drawn
// editor and its point editing.
class TransferFunctionsDialog : public QDialog
{
    Q_OBJECT
public:
    // A preset's name as the interface shows it; presets are stored by their English names.
    static QString PresetName(const QString& stored) { return tr(stored.toUtf8().constData()); }
    enum {
        PresetCount = 20,
        TableWidth = 651, // one entry per editor column 0..650
        OpacityTop = 27,
        OpacityBottom = 161,
        OpacityHeight = 135,
        DefaultRangeLow = -3660,
        DefaultRangeHigh = 14000,
    };

    explicit TransferFunctionsDialog(QWidget* parent = nullptr);
    ~TransferFunctionsDialog() override;

    // Editor device, presets with their tables and textures, preset list; 1.
    int Initialize();
    void InitEditorDevice();
    void FillPresetList();
    void RenderEditor();
    gfx::SwapChain* EditorSwapChain() const { return m_pSwapChain.get(); }

    // Editing in editor coordinates.
    void HandleMousePress(QPoint p);
    void HandleMouseMove(QPoint p);
    void HandleMouseRelease(QPoint p);
    void HandleDoubleClick(QPoint p);
    void DeleteSelectedPoints();
    // The colour chooser of a double click; tests answer it. Invalid = cancelled.
    using ColorChooser = std::function<QColor(const QColor& initial, QWidget* parent)>;
    static void SetColorChooser(ColorChooser chooser);
    int m_bPressed = 0;
    int m_bLineGrabbed = 0;
    // After a device re-creation: the editor's device objects and the preset
    // textures are made again in place; the presets and unsaved edits stay.
    void RecoverDevice();
    // A panel's editor button: shown beside the main window, and redrawn
    // with the work space's views until it is closed.
    void ShowEditor();
    // Selects a row of the preset list without choosing it.
    void SelectPresetRow(int row);
    // The cross-section panel calls it before showing the dialog; nothing it
    // draws or uses depends on it.
    void InitDisplayValues() {}
    // The surface iso-value: the edited preset's second opacity point as a
    // value of the range; 0 with fewer than two points.
    int GetPresetThreshold() const;

    // Presets, tables and textures.
    void ClearPresets();
    void BuildTransferTables();
    // Creates missing textures in resource slots 0 to 19 and fills them.
    void UpdateTransferTextures();
    // Surface threshold and the other preset levels from the value range.
    void ComputePresetThresholds();
    // Histogram of the loaded volume's values; rebuilds slot 8 from it. 1.
    int BuildHistogram();
    void BuildDefaultPreset();
    // Moves the active 3D preset by the 3D HU slider and renders the 3D view.
    void ShiftPresetWindow(int value);

    // The preset file.
    // Reads the current presets; a file that cannot be used gives way to the
    // backup, then to the shipped presets, with a message. No file is written.
    void LoadPresets();
    // Empties every slot, then takes the file's presets when every element,
    // count and value is sound; false with the reason otherwise (slots empty).
    bool LoadPresetFile(const QString& path, QString* reason = nullptr);
    // The first of paths whose presets are sound; tells the user once when
    // one before it was refused or none could be used. True when the first
    // was used.
    bool LoadFirstSoundPresets(const QStringList& paths);
    // The presets of a file without touching the editor; false and the
    // reason (line and attribute) when the file is not a sound preset file.
    static bool ReadPresetFile(const QString& path, std::array<TfPreset, PresetCount>* presets, QString* reason);
    bool SavePresetFile(const QString& path);
    void ResetPresets();
    static QString PresetFilePath();
    static QString BackupPresetFilePath();
    static QString ShippedPresetFilePath();

    // The value an editor column stands for over the range (low, high).
    static float ColumnValue(float column, float low, float high);
    // Colour of a histogram bar from a colour-table entry (0xAARRGGBB): its hue
    // over a grey floor, opaque.
    static quint32 HistogramBarColor(quint32 entry);
    static constexpr quint32 kHistogramFloor = 90;
    // Which of the axis numbers, given as (left, right) pixel spans in x
    // order, can be drawn without touching a neighbour: the first and the
    // last always, the ones between where they keep gap pixels clear.
    static std::vector<bool> ClearAxisLabels(const std::vector<std::pair<int, int>>& spans, int gap);
    // Where the value numbers of the opacity points go, given the points (in
    // x order) and the numbers' widths, inside an editor of width x height:
    // above and right of its point, else below it, else on its left; where
    // those are taken, the nearest free row above or below on either side;
    // wholly inside the editor and clear of the numbers placed before. Every
    // point gets its number: where the editor has no free place left, the
    // one above and right. An empty rectangle only for a number of no width
    // or wider than the editor.
    static std::vector<QRect> PlacePointLabels(const std::vector<QPoint>& points, const std::vector<int>& widths,
                                               int width, int height);
    static constexpr int kPointLabelHeight = 20;
    // The opacity points' numbers as the last frame drew them: where each
    // point stands, its number and the box it went into (empty: not drawn).
    struct PointNumbers
    {
        std::vector<QPoint> points;
        std::vector<QString> texts;
        std::vector<QRect> boxes;
    };
    // Which of the axis numbers (their boxes and texts) are drawn: none over
    // a point's number or its disc, and none that repeats, close beside it,
    // the number a point shows (the end number under the end point).
    static std::vector<bool> AxisNumbersShown(const std::vector<QRect>& boxes, const std::vector<QString>& texts,
                                              const PointNumbers& points);
    // The axis numbers' colour: light enough to read on the black editor.
    static constexpr quint32 kAxisNumberColor = 0xFFB4BCCC;

    std::array<TfPreset, PresetCount> m_presets;
    // Per slot: 0xAARRGGBB per column, and the opacity 0..1 per column.
    std::array<std::vector<quint32>, PresetCount> m_pColorTable;
    std::array<std::vector<float>, PresetCount> m_pOpacityTable;
    int m_nCurPreset = 0;
    int m_bModified = 0;
    std::vector<int> m_vecHistogram;
    std::vector<int> m_vecHistogramColumns;
    float m_fHistogramMax = 0.0f;

public slots:
    void OnBnClickedButtonTfReset();
    void onSelectItem(int nRow, int nColumn);
    void ValueChangedZoom() {}
    // Saves when modified; the modified flag stays set until a save succeeds.
    void CloseAndSave();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Only Delete edits; Escape must not close the editor.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetupForm();
    void InstallDefaultPresetFiles();

    QLabel* m_pLabel = nullptr;
    QPushButton* m_pResetButton = nullptr;
    QTableWidget* m_pPresetList = nullptr;
    QWidget* m_pTransferWidget = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QRect m_rcWidget;

public:
    // The editor's areas, set by InitEditorDevice (inclusive edges).
    QRect m_rcEditor, m_rcColorBar, m_rcOpacity, m_rcAxis;
    QPoint m_ptLastMouse;
    int m_bLineHovered = 0;

private:
    void SetupEditorDrawing();
    void DrawHistogram();
    void DrawColorBar();
    void DrawColorPoints();
    void DrawOpacityCurve();
    // The value axis's numbers, over the bars and clear of the points' numbers.
    void DrawAxisNumbers();
    void DrawColorBarFrame();
    void DrawColorReadout();
    void DrawEditorText(const QString& text, int left, int top, int right, int bottom, quint32 format,
                        quint32 color);
    // Width in pixels of a text in the editor's font; 0 without a font.
    int EditorTextWidth(const QString& text);
    // Filled triangles through the effect, in editor pixels (y down).
    void FillTriangles(const std::vector<QPointF>& corners, float r, float g, float b);

    std::unique_ptr<gfx::SwapChain> m_pSwapChain;
    std::unique_ptr<gfx::LineDrawer> m_pLine;
    PointNumbers m_pointNumbers;
};

} // namespace solvaneDialogs

using solvaneDialogs::TfColorPoint;
using solvaneDialogs::TfOpacityPoint;
using solvaneDialogs::TfPreset;
using solvaneDialogs::TransferFunctionsDialog;
