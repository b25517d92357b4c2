<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>AboutDialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>solvaneViewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Evaluation release %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CaptureListWidget</name>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CaptureUtility</name>
    <message>
        <source>Capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The captured image could not be saved:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data has Captured.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check your capture range.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data has captured.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Your Capture Range</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DcmtkVolumeReader</name>
    <message>
        <source>%1 (frame %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The slices carry no usable position: they are stacked by their numbers, %1 mm apart.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The slices are unevenly spaced (gaps from %1 mm to %2 mm); they are shown %3 mm apart, so distances across the slices may be off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: image size differs from the rest of the series</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: unsupported pixel format (%2 bits allocated for %3 bits stored)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: unsupported pixel format (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its pixel data holds %2 frames where the file states %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no decoder for the transfer syntax %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds no DICOM image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no such file or folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not a DICOMDIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not a readable DICOMDIR (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading DICOM data Files Empty !!!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error loading file %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its Number of Frames &quot;%2&quot; is not a number; its frames cannot be told.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its %2 frames carry no positions nor a spacing between them; they are shown %3 mm apart, the slice thickness.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: a file of %2 frames without their positions nor a slice spacing; the distance between its frames is unknown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No DICOM image found among %1 files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No image slice of the chosen series found among %1 files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: this slice is turned against the first slice of its series; a series of slices in different orientations (radial or localizer images) cannot be stacked into a volume.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: damaged slice of the series (%2); its place in the series cannot be told.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: damaged slice of the series (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is damaged and was left out; an intact file holds a slice at the same place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: unsupported pixel format (%2 samples per pixel, %3 bits); only greyscale series can be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: unsupported pixel format (%2 bits stored)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not enough memory for a volume of %1 x %2 x %3 voxels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its rescale (slope %2, intercept %3) cannot be brought to the series&apos; scale.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its rescale (slope %2, intercept %3) cannot be brought to the scale of the series (slope %4, intercept %5) without changing its values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its values cannot be held together with the other slices of the series on one rescale (slope %2, intercept %3).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DicomCropDialog</name>
    <message>
        <source>DICOM crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:400; color:#dedfe0;&quot;&gt;Axial&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#dedfe0;&quot;&gt;Sagittal&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:400; color:#dedfe0;&quot;&gt;Coronal&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;font color=&apos;%1&apos;&gt;%2&lt;/font&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The range is too small</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DicomElementParser</name>
    <message>
        <source>The file is not DICOM: there is no &quot;DICM&quot; at byte 128.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file ends inside a sequence.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An element at byte %1 runs past the end of the data or of its item.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is deflated (%1), which this reader does not inflate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An item at byte %1 stands outside a sequence.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The item at byte %1 runs past the end of the data or of its sequence.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A pixel data fragment at byte %1 has no length.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An item delimiter at byte %1 stands outside an item.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A sequence delimiter at byte %1 stands where its sequence cannot end.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown item tag %1 at byte %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Element %1 at byte %2 stands where an item should.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Element %1 at byte %2 has an unknown VR.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Element %1 at byte %2 runs past the end of the data or of its item.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Element %1 at byte %2 has an undefined length its VR cannot have.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The value of %1 at byte %2 runs past the end of the data or of its item.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LineProfileDialog</name>
    <message>
        <source>LineProfileDialog</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MPRManager</name>
    <message>
        <source>MPRManager</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MPRVolumeView</name>
    <message>
        <source>MPRVolumeView</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainToolManager</name>
    <message>
        <source>MainToolManager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Viewport All Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Annotation All Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sharpen filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sharpen filter Hard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MPR Axis On/Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measurement(2D)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Annotation Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2D Brightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2D Contrast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3D HU</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ARROW</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CIRCLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TEXT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2D Area Measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2D Path Measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LineProfile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full area capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame area capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free area capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture Thumbnail View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Basic Operations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inferior Alveolar Nerve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screen capture &amp;&amp; Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Variety Views</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>project file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please load dicom file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reset viewport</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to reset all viewports?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset All Annotation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to reset all annotations?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hounsfield unit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainXMLConfigManager</name>
    <message>
        <source>The settings file %1 was damaged and has been restored from its backup copy. Changes made since the backup was taken are lost.

The damaged file is kept as %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 was damaged and no usable backup copy was found, so the default settings are used.

The damaged file is kept as %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 was missing and has been restored from its backup copy. Changes made since the backup was taken are lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 was missing and its backup copy cannot be used, so the default settings are used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings Restored</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MarchingCubePoly</name>
    <message>
        <source>The surface has too many triangles for an STL file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing the STL file failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No study is open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The study is too small for a surface.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MprAddControls</name>
    <message>
        <source>&lt;font color=&apos;white&apos;&gt;3D+2D&lt;/font&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clipping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Fixture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2D+3D All On/off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sagittal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Coronal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Axial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slice Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PanoramaManager</name>
    <message>
        <source>Abutment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Found Abutment File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Found Crown File</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PieMenu</name>
    <message>
        <source>2D_ROI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2D_Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2D_Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2D_LineProfile</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectLoad</name>
    <message>
        <source>project file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading a project is not available in this version.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectSaveDlg</name>
    <message>
        <source>project file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving a project is not available in this version.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>solvaneViewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can NOT find file the Orvisto linterlocked input file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can NOT parse the Orvisto linterlocked input file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update information exists Do you want to update?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interlock Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The host program&apos;s start needs both &quot;/read:&quot; and &quot;/out:&quot;.
The viewer starts without the host program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D3DX Init Fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fx file load error volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fx compile error1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fx file load error solvaneViewer.asm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fx file load error 33</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>font create error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error : Texture Generation Failed !!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail open DB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Fixture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compress Files...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load (*.dcm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DICOMDIR (DICOMDIR dicomdir)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Open Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The study could not be opened.
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening the study</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The volume could not be loaded into the graphics device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading Dicom Files...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HardWare Texture... </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReportWidget</name>
    <message>
        <source>Report Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving the report is not available in this version.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingDialog</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VolumeMeasureDialog</name>
    <message>
        <source>VolumeMeasureDialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mm^3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower Threshold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper Threshold</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>solvaneApp</name>
    <message>
        <source>%1 does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds no DICOM files.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>solvaneDialogs::LineProfileDialog</name>
    <message>
        <source>[H.U.]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[Count.]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[mm]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dis : %1, H.U. : %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>solvaneDialogs::TransferFunctionsDialog</name>
    <message>
        <source>File Write Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is %2, not a number from %3 to %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;%1&gt; is not a preset file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>preset %1 holds more than %2 points</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no presets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the presets shipped with the program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preset File Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The transfer-function presets cannot be used:
%1

The views show %2 instead. No preset file is changed until you save presets.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the shipped presets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The transfer-function presets cannot be used:
%1

The views show no transfer function.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not Save File: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to initialize preset?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TransferFunction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#ffffff;&quot;&gt;Color / Opacity&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray Scale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soft Tissue1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soft Tissue + Bone1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-ray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-ray + Filling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bone density</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-ray(2D)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-ray Filling(2D)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SuperImposition(2D)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PRESET</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup presets cannot be used:
%1: %2

The presets were not reset.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(R:%1 G:%2 B:%3)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>solvaneViewer</name>
    <message>
        <source>2D Windowing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can NOT load the interlocked Orvisto inputfile.
It is failed to be interlocked by Image Management Program.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interlock Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can NOT load the interlocked Orvisto OutputFile.
It is failed to be interlocked by Image Management Program.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ManipulatorError</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LoadFileError</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>project file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please load dicom file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save project file?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dicom file open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project save file open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Nerve/Curve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please Nerve or Curve finish drawing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project Save(Ctrl+O)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report Save</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>solvaneViewerClass</name>
    <message>
        <source>solvaneViewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IMPLANT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MPR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cross</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
