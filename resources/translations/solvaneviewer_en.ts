<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutDialog</name>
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
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddControls</name>
    <message>
        <source>Curve Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw New Curve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patient Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WIDTH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>INTERVAL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>THICKNESS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Super Pano</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;font color=&apos;white&apos;&gt;3D Tools&lt;/font&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bone </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SoftTissue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GrayScale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Front view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Side view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3D Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Implant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Viewport</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2D+3D Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DICOM Crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nerve Show/Hide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Implant Axis Show/Hide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3D Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3D Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STL Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Curve Show/Hide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;font color=&apos;white&apos;&gt;3D Control&lt;/font&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3D Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transfer Function</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;font color=&apos;white&apos;&gt;Clipping&lt;/font&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Axial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sagittal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>coronal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume Clipping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flipping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nerve Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New nerve point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bone2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SoftTissue_Bone1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Xray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Xray_Filing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BoneDensity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Xray(2D)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Xray Filling(2D)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Implant Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abutment Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume Measure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COMPANY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PRODUCT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PLATFORM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BODY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LENGTH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CROWN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ANGLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume Opacity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the curve settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the 3D tool boxes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide the 3D tool boxes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the implant settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the abutment settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the nerve settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximize or restore this view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset 3D view</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddFixtureDialog</name>
    <message>
        <source>Error - Load fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to load fixture file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abutment file load fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to load fixture file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select fixture please</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The fixture has already been Implanted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The implant catalogue has no fixture of this product, platform, body and length.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to not load fixture data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Fixture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Platform</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Body</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maker of the fixture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Platform diameter in mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Body diameter in mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture length in mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CaptureList</name>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete selected File?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to Delete selected File?</source>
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
    <name>CrossSectionManager</name>
    <message>
        <source>PanoramaManager</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CrossSectionView</name>
    <message>
        <source>Ctrl On</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CrossSectionWidget</name>
    <message>
        <source>Manual curve draw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want draw new Curve line?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More than 2 Points Necessary</source>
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
    <message>
        <source>%1: its slice spacing &quot;%2&quot; mm is not a usable distance; the file is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2 lie at the same place, as do %3 of the %4 slices of the series; they cannot be stacked into a volume.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its slices lie %2 mm apart, which is not a usable distance; the positions are damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The study open was cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its pixel spacing &quot;%2&quot; is not a usable distance; the file is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the series would have more than %2 slices, more than any scanner makes; the file is not read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its rescale (slope %2, intercept %3) gives values no image can hold; the file is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its image position is out of range; the file is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no read in progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no pixel data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pixel data of an unexpected kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot size the frame: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>frame of %1 bytes where %2 were expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot decode the pixel data (%1, %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its %2 bytes of compressed pixel data cannot hold %3 frames of %4 x %5 pixels; the file is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its series declares a volume of %2 x %3 x %4 voxels, more than the %5 MB of memory free; the files are damaged or the study is too large for this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not enough memory for a volume of %1 x %2 x %3 voxels (%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a damaged DICOM file whose series cannot be told</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its image &quot;%2&quot; lies outside the DICOMDIR&apos;s folder; it is not read, nor is the series.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: there is not enough memory to read it; the study is too large for the memory this computer has free.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its image data is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None of the %1 files in %2 can be read (%3: %4).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of the %2 files in %3 cannot be read (%4: %5); the others hold no DICOM image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read (%2); it may be a slice of the series, which is not shown without it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2 other files cannot be read (%3); they may be slices of the series, which is not shown without them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The slices are unevenly spaced (gaps from %1 mm to %2 mm; %3 mm between %4 and %5); they are shown %6 mm apart, so distances across the slices may be off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the DICOMDIR names no image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the DICOMDIR names no image of the series %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: none of the %2 files the DICOMDIR names holds a DICOM image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No image of the series %1 found among the %2 files in %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the links between its records are damaged and reach %2 of the %3 images it lists; the images were taken from its list instead.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a single image of %2 x %3 pixels, not a volume of slices; a study of this size is shown at reduced resolution, which leaves nothing of one image to show.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; the study is not shown without this slice.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its pixels are %2 x %3 mm where those of %4 are %5 x %6 mm; slices of different pixel spacing cannot be stacked into one volume, whose lengths would be off on some of them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a regular file; it is not read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a radiotherapy dose grid (RT Dose), not an image of the patient: its values are doses, not densities, so it is not opened as a study.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing in it reads as DICOM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read (%2); a slice of the series may be missing %3, so the series is not shown without it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2 other files cannot be read (%3); a slice of the series may be missing %4, so the series is not shown without them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read (%2) and was left out. It could have been a slice, but nothing shows one missing: the slices lie evenly, are numbered without a gap and none is named next to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>next to %1, the first slice of the series</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>next to %1, the last slice of the series</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>next to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>between %1 and %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The pixel size of this series is unknown: none of its slices states a Pixel Spacing. It is shown at 1 mm a pixel, so lengths, areas and volumes measured in it are not those of the patient.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 states no pixel spacing, where %2 has pixels of %3 x %4 mm: a series of slices with and without a pixel size is mixed, and cannot be stacked into one volume whose lengths are true.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is another kind of image (%2) than the slices of its series (%3) and was left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a localizer image, not a slice of its series, and was left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 carries no position in the patient, unlike the other slices of its series, and was left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds no image of the patient&apos;s slices but an object of another kind (%2); it is not opened as a study.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds no image of the patient&apos;s slices but an object of another kind (%2), and was left out of its series.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>image position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>image orientation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rescale slope</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rescale intercept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>slice thickness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>spacing between slices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>instance number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>images in acquisition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its %2 &quot;%3&quot; is not a number; the file is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its %2 &quot;%3&quot; holds only %4 of the %5 values it must hold; the file is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patient ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patient&apos;s Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patient&apos;s Birth Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Study Instance UID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is of another patient than the other slices of its series and was left out (it differs from them in %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is of another study than the other slices of its series and was left out (it differs from them in %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, and %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instance numbers of the slices start at %1: a slice of the series may be missing %2. The series is shown as it is, and may end short there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, or %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The slices state %1 images in the acquisition where the series has %2: a slice of the series may be missing %3. The series is shown as it is, and may end short there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the DICOMDIR&apos;s records name this one file for %2 different images; the disc is damaged, and the images they name are not on it, so the series is not shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the DICOMDIR&apos;s record names this file for the image %2, but it holds the image %3; the disc is damaged, and the image the record names is not on it, so the series is not shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a colour image, not a greyscale slice of its series, and was left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a secondary image (a screenshot or capture), not a slice of its series, and was left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its pixel spacing &quot;%2&quot; holds only %3 of the 2 values it must hold; the file is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instance numbers of acquisition %1 start at %2: a slice of the series may be missing %3. The series is shown as it is, and may end short there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The slices of acquisition %1 state %2 images in it where it has %3: a slice of the series may be missing %4. The series is shown as it is, and may end short there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The slices of the series carry neither a usable position nor an instance number (%1 is one of them): their order cannot be told, so the series is not shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 carries neither a usable position nor an instance number: its place among the slices of its series cannot be told, and it was left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2 carry the same instance number (%3) and no usable position: their order cannot be told, and they are stacked by their file names.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2 carry the same instance number (%3) and no usable position, as do %4 other files of the series: their order cannot be told, and they are stacked by their file names.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instance numbers of the slices of the series without an acquisition number start at %1: a slice of the series may be missing %2. The series is shown as it is, and may end short there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The slices of the series without an acquisition number state %1 images in their acquisition where they are %2: a slice of the series may be missing %3. The series is shown as it is, and may end short there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The series holds a repeated scan: the slices of the series without an acquisition number (from %1 to %2) lie at the places of those of the later acquisition %3, and were left out; acquisition %3 is shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The series holds a repeated scan: the slices of acquisition %1 (from %2 to %3) lie at the places of the later slices of the series without an acquisition number, and were left out; those are shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The series holds a repeated scan: the slices of acquisition %1 (from %2 to %3) lie at the places of those of the later acquisition %4, and were left out; acquisition %4 is shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not fit the geometry of the slices of its series (its size, pixel spacing, orientation or place) and was left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not say whose image it is (it has no Patient ID and no Patient&apos;s Name), and its series holds images of %2 patients, so it was left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not say which of the %2 patients whose images its series holds it is of (its Patient ID and Patient&apos;s Name fit more than one of them), so it was left out.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeleteStep</name>
    <message>
        <source>Nerve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete selected nerve?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Fixture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete this fixture?</source>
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
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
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
    <message>
        <source>%1: its sequences are nested more than %2 levels deep, deeper than any real study; the file is not read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a regular file; it is not read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file cannot be read at byte %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: from byte %2 on it holds only zeros where DICOM elements should stand; it is damaged or no DICOM file, and is not read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: from byte %2 of its inflated data on it holds only zeros where DICOM elements should stand; it is damaged or no DICOM file, and is not read.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FTPInfoMgr</name>
    <message>
        <source>The FTP password is stored as clear text in %1 or its backup copy and could not be removed. Remove it there, or check that the folder can be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The FTP password was stored as clear text in %1. No secret store is available on this desktop to keep it safely, so it was removed from the settings files. It is used until the program closes; enter it again in the settings after the next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FTP Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The damaged settings backup %1 held the FTP password as clear text. The password was removed from it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileRead</name>
    <message>
        <source>the file does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a link to %1, where there is no file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileSave</name>
    <message>
        <source>the file cannot be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>writing stopped after %1 of %2 bytes (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the data could not be flushed to the disk (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only %1 of %2 bytes reached the disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the new file could not be put in place</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>files saved together must lie in one folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the old file cannot be kept while the new one is put in place (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the new files could not be put in place (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the new file is gone from its place</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another program keeps this folder locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>files saved together must be one name with different endings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder in use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another program keeps the folder %1 locked. A save there that was stopped cannot be finished now; its files are read as they stand.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileStamp</name>
    <message>
        <source>%1 is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is another file than the one the study was read from; it was replaced since</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was changed since the study was read from it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is now a link; only the file the study was read from is taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is no longer there; it was removed since the study was read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileTree</name>
    <message>
        <source>cannot create a file in %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create a folder in %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be created: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be removed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be replaced: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be made: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is there and is not a folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImageFileReader</name>
    <message>
        <source>the file is larger than %1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no file is named</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder, not a picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a picture that can be shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture&apos;s size cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture has %1 x %2 pixels, more than %3 million</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture is damaged or cut off (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture is damaged or cut off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture is stored in %1 scans, more than %2; such a picture is damaged or made to stall the program</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImageView</name>
    <message>
        <source>Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete selected image?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Arrow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Text</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImplantCatalogue</name>
    <message>
        <source>the catalogue database does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database cannot be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database is damaged</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImplantModelView</name>
    <message>
        <source>D4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImplantPerspectiveView</name>
    <message>
        <source>[Fixture Info]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>product : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>platform : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>body : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>length : </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImplantStl</name>
    <message>
        <source>the file cannot be read (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file holds no whole facet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>facet %1 holds a normal of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>facet %1 holds a vertex at %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InterlockMngr</name>
    <message>
        <source>The host&apos;s input file %1 does not exist or is not a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The host&apos;s output file %1 does not exist or is not a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not in the expected form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The host&apos;s input file %1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The host&apos;s output file %1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, listed in it, does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it announces %1 files and lists %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its FOLDER line names no folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LayoutSelectDialog</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be copied into the import folder.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 Part</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2 Part</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 Part Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 Part Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 Part Top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 Part Bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4 Part</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Images</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LineProfileDialog</name>
    <message>
        <source>Line Profile</source>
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
        <source>Haundsfield unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save (*.ict)</source>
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
    <message>
        <source>%1: &quot;%2&quot; is not a usable value; the entry is left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a usable value; the default %3 is used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some settings in %1 cannot be used:
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the settings file on disk cannot be read to keep a backup copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The FTP password it held in clear text was left out of the copy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read: %2

The default settings are used, and changed settings are not saved until the file can be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings File Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 cannot be used: %2. Nothing was changed and nothing was written in its place.

The default settings are used, and changed settings are not saved; once the file is there again (a network share mounted, for instance), it is used from the next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the settings file cannot be used (%2); nothing is saved over it</source>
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
    <message>
        <source>There is no transfer-function preset to take the threshold from.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to make the surface of this study.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Making the surface failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MeasureDrawer</name>
    <message>
        <source>Dis : %1 mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Std : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internal : %1 deg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>External : %1 deg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angle : %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModeHint</name>
    <message>
        <source>Click along the arch to add curve points. Double-click ends the curve.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click along the canal to add nerve points. Double-click ends the nerve.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double-click on the bone in the 3D view to place the fixture. Esc cancels.</source>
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
    <message>
        <source>Transfer Function</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flipping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2D+3D Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the slice settings</source>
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
    <message>
        <source>Please Load Dicom Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture %1: not in the implant catalogue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abutment %1 %2/%3/%4: not in the implant catalogue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crown of tooth %1: not in the implant catalogue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error - Load fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to load fixture file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to load the stl file. Can not update data for current fixture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its model could not be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These implants of the plan could not be re-created:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The model %1 was refused: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PanoramaVolumeView</name>
    <message>
        <source>Warning!!!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PanoramaWidget</name>
    <message>
        <source>Manual Draw Curve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want draw new curve?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More than 2 Points Necessary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please load dicom data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dicom Crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Dicom Images wiil be initalized.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you want to Dicom Crop Run?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error - Load fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This combination is not in the implant catalogue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to load fixture file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abutment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Found Abutment File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to load abutment file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The model %1 was refused: %2</source>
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
    <name>ProjectFile</name>
    <message>
        <source>cannot create the folder %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create the folder of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the screenshot could not be encoded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is larger than any project (%1 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a finite number (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds &quot;%2&quot;, not a number (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is damaged: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file declares a document type, which a project file never does</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is not a project of this program (its root is &quot;%1&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>content after the end of the project (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file ends before the project does: it is cut off (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file holds no project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the project was made by another version of the program (version &quot;%1&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the study path does not decipher (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a nerve canal&apos;s point count %1 does not match its values (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the curve&apos;s size %1 does not match its values (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the list of view &quot;%1&quot; has no count (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the count &quot;%1&quot; of view &quot;%2&quot; is not valid (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>view &quot;%1&quot; holds an unknown record &quot;%2&quot; (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a %1&apos;s point count is not valid (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a %1 holds an unknown element &quot;%2&quot; (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the points of a %1 are out of order (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a %1 holds more points than its kind (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a point of a %1 lacks a coordinate (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a %1 has no point count (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a %1 holds %2 points where %3 belong (%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a %1 holds no points (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the count of view &quot;%1&quot; does not match its records (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>crown %1 (tooth %2): its fixture was not placed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the arch curve: the panorama work space is not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>panorama</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cross-section</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Open Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Cannot read file %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the project names no study and no study is open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its study %1 is not there or is not a DICOM study</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its study %1 could not be loaded; no plan was applied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project loaded in part</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project %1 was loaded, but these parts could not be restored:
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MPR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fixture %1 (tooth %2, %3): the panorama work space is not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fixture %1 (tooth %2, %3): it could not be re-created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the abutment of fixture %1 (%2): it could not be re-created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>crown %1 (tooth %2): it could not be re-created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 measurement(s) of the %2 view %3: that view is not open or keeps no measurements</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 measurement(s) of the %2 view %3: of a kind this version cannot show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file holds more than %1 nerve canals (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file holds more than %1 fixtures (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file holds more than %1 crowns (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a nerve canal holds %1 points, more than the %2 a canal can hold (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the view lists hold more than %1 records together (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectLoad</name>
    <message>
        <source>LoadProject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save FIle List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This project cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectLoadDlg</name>
    <message>
        <source>Load Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current Project List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error - Initialize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to Initialize Project Dialog.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectSaveDlg</name>
    <message>
        <source>Screen Shot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DICOM Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Write Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not Write Dicom File Path !!!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not Save File: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save File: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Name is Empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files already exist and will be replaced:
%1
Do you want to overwrite?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DICOM File Copy Error: the open study&apos;s folder is not known.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DICOM File Copy Error: the chosen folder lies inside the study&apos;s folder %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DICOM File Copy Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you Want Burn CD Media?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Burn CD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The open study&apos;s folder is not known: nothing was exported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the study could not be packed into %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This folder holds a portable solvaneViewer with one patient&apos;s study and plan.
The other computer needs 64-bit Linux with Qt 5.15, DCMTK, Crypto++, minizip and OpenGL 3.3 installed.
Start solvaneViewer.sh; the study is in solvane/DicomComp.zip and the plan in solvane/info.xml.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export could not be assembled: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No CD-burning program is set. The export stays in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The CD-burning program %1 could not be started. The export stays in %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export cannot be placed in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists. Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export could not be copied: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>solvane3DViewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>export viewer completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DICOM File Copy Error: the files of the open study are not known.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The files of the open study are not known: nothing was exported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be replaced: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export cannot be placed in %1: it would replace %2, which this program uses.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project folder %1 cannot be made: %2. Nothing was saved.</source>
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
        <source>Loading Dicom Files...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HardWare Texture... </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dis : %1 mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internal : %1 deg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>External : %1 deg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The implant catalogue %1 was damaged (%2) and has been rebuilt from its scripts.

The damaged file is kept as %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a dcm file to open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SoftWare Texture... </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: there is not enough memory for its volume of %2 x %3 x %4 voxels; the study is too large for the memory this computer has free.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the graphics device cannot hold its volume of %2 x %3 x %4 voxels; the study is too large for this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its volume could not be loaded into the graphics device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A solvaneViewer is already running, but it does not answer. Close it and start again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A solvaneViewer is already running; use that window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A solvaneViewer is already running; %1 was not opened. Open it from the running viewer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The implant catalogue %1 is in use by another program (%2). Try again when it is free.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The implant catalogue %1 cannot be used: this user may not read it, or not change it where reading needs that (%2). Nothing was changed; ask whoever looks after this computer for the rights to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No file browser is set up on this computer to show the folder:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The implant catalogue %1 cannot be used: %2. Nothing was changed and nothing was built in its place; once the file is there again (a network share mounted, for instance), it is used from the next study opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A solvaneViewer is already running, but it does not answer: %1 stands where it listens (%2). Close the running viewer, have %1 removed and start again.</source>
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
    <name>ReleaseNote</name>
    <message>
        <source>3D Viewer Update Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReportDelete</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose what you want</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete All Annotation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete All Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete All Images?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Report</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReportExport</name>
    <message>
        <source>PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JPG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The PDF file cannot be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The PDF file could not be completed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The PDF file is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture cannot be encoded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export File: %1
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export File: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CheckBox Eror</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please Checkbox PDF or JPG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists at this location.
Do you want to overwrite?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReportFile</name>
    <message>
        <source>The attribute &quot;%1&quot; is not a number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The attribute &quot;%1&quot; is not a colour.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is not a report page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file ends before the report does.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is damaged (line %1: %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file names no page layout from 1 to 7.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The attribute &quot;%1&quot; holds %2, which lies outside any page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The attribute &quot;%1&quot; holds %2, which is out of range.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is larger than any report page.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReportManager</name>
    <message>
        <source>ReportManager</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReportSaveDlg</name>
    <message>
        <source>Report Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReportToolManager</name>
    <message>
        <source>ReportToolManager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font/Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete All Annotations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layout %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReportWidget</name>
    <message>
        <source>Captured Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Age</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gender</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exam.Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KvP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pick a font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image files(*.bmp *.png *.jpeg *.jpg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer %1 cannot start printing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page could not be sent to the printer %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete All?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture cannot be encoded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report Save Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A report named %1 already exists at this location.
Do you want to overwrite?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report was not saved.
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report save complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report %1 cannot be opened.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save your changes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image %1, %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These images cannot be shown; their places stay blank:
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SaveListVeiw</name>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete the project &quot;%1&quot;?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingDialog</name>
    <message>
        <source>FTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clinic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cross Slice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report Annotation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to save configurations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These settings were not saved: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The FTP password could not be stored: this desktop has no secret store.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to Load Setting information. Program my not run propely.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to Load setting information. Please create a configuration file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes will take effect when the program re-running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to exit without saving?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pick a font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dicom Crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All data wiil be deleted.
Are you sure to run DICOM crop?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warnning: Shortcut is duplication. Please change key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MPR Thickness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mild</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shapen Filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HU</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Silce Width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Silce Thickness:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Silice Interval:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Implant</source>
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
        <source>Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tooth Numbering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool Tip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Tool Tip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clinic Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clinic Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Annotation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Polygon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2D Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2D Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free Area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame Area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thumbnail View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Etc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Fixture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Korean</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>it belongs to another user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder with something in it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is no socket</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SoftwareTeamPic</name>
    <message>
        <source>Software Team</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StlExport</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>.Stl</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STL Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Export Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export File: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error File : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not STL export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export STL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Coordinates in centimetres (1 unit = 1 cm)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VolumeMeasureDialog</name>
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
    <message>
        <source>Volume Measure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> HU</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>XmlBounds</name>
    <message>
        <source>the file holds a zero byte: it is not a text file of this program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file declares a document type, which a file of this kind never does (line %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the element &quot;%1&quot; holds more than %2 values, more than any file of this kind (line %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file holds more values than any file of this kind (line %1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZipWriter</name>
    <message>
        <source>%1 cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the archive %1 cannot be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be added to the archive %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the archive %1 cannot be written</source>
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
    <message>
        <source>%1: the value &quot;%2&quot; of %3 %4 is out of range; the file is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its pixel spacing and size give a volume too large to show; the file is damaged.</source>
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
    <message>
        <source>the file is larger than any preset file (%1 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is larger than any preset file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transfer Function</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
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
    <message>
        <source>File Write Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The view settings were not saved.
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The host&apos;s input file %1 lists no DICOM study that exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dicom Crop</source>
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
