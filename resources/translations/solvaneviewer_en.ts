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
        <source>Haundsfield unit</source>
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
