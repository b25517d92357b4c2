<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR" sourcelanguage="en">
<context>
    <name>AboutDialog</name>
    <message>
        <source>version %1</source>
        <translation>버전 %1</translation>
    </message>
    <message>
        <source>solvaneViewer</source>
        <translation>solvaneViewer</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Evaluation release %1</source>
        <translation>평가판 릴리스 %1</translation>
    </message>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
</context>
<context>
    <name>AddControls</name>
    <message>
        <source>Curve Info</source>
        <translation>곡선 정보</translation>
    </message>
    <message>
        <source>Draw New Curve</source>
        <translation>새 곡선 그리기</translation>
    </message>
    <message>
        <source>Patient Info</source>
        <translation>환자 정보</translation>
    </message>
    <message>
        <source>Change Layout</source>
        <translation>레이아웃 변경</translation>
    </message>
    <message>
        <source>WIDTH</source>
        <translation>폭</translation>
    </message>
    <message>
        <source>INTERVAL</source>
        <translation>간격</translation>
    </message>
    <message>
        <source>THICKNESS</source>
        <translation>두께</translation>
    </message>
    <message>
        <source>Super Pano</source>
        <translation>슈퍼 파노라마</translation>
    </message>
    <message>
        <source>&lt;font color=&apos;white&apos;&gt;3D Tools&lt;/font&gt;</source>
        <translation>&lt;font color=&apos;white&apos;&gt;3D 도구&lt;/font&gt;</translation>
    </message>
    <message>
        <source>Bone </source>
        <translation>기본 </translation>
    </message>
    <message>
        <source>SoftTissue</source>
        <translation>연조직1</translation>
    </message>
    <message>
        <source>GrayScale</source>
        <translation>회색조</translation>
    </message>
    <message>
        <source>Front view</source>
        <translation>정면 보기</translation>
    </message>
    <message>
        <source>Side view</source>
        <translation>측면 보기</translation>
    </message>
    <message>
        <source>Back view</source>
        <translation>후면 보기</translation>
    </message>
    <message>
        <source>3D Tools</source>
        <translation>3D 도구</translation>
    </message>
    <message>
        <source>Add Implant</source>
        <translation>임플란트 추가</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>프리셋</translation>
    </message>
    <message>
        <source>Viewport</source>
        <translation>뷰포트</translation>
    </message>
    <message>
        <source>2D+3D Image</source>
        <translation>2D+3D 영상</translation>
    </message>
    <message>
        <source>DICOM Crop</source>
        <translation>DICOM 자르기</translation>
    </message>
    <message>
        <source>Nerve Show/Hide</source>
        <translation>신경 보이기/숨기기</translation>
    </message>
    <message>
        <source>Implant Axis Show/Hide</source>
        <translation>임플란트 축 보이기/숨기기</translation>
    </message>
    <message>
        <source>3D Angle</source>
        <translation>3D 각도</translation>
    </message>
    <message>
        <source>3D Distance</source>
        <translation>3D 거리</translation>
    </message>
    <message>
        <source>STL Export</source>
        <translation>STL 내보내기</translation>
    </message>
    <message>
        <source>Curve Show/Hide</source>
        <translation>곡선 보이기/숨기기</translation>
    </message>
    <message>
        <source>&lt;font color=&apos;white&apos;&gt;3D Control&lt;/font&gt;</source>
        <translation>&lt;font color=&apos;white&apos;&gt;3D 조절&lt;/font&gt;</translation>
    </message>
    <message>
        <source>3D Control</source>
        <translation>3D 조절</translation>
    </message>
    <message>
        <source>Transfer Function</source>
        <translation>전달 함수</translation>
    </message>
    <message>
        <source>&lt;font color=&apos;white&apos;&gt;Clipping&lt;/font&gt;</source>
        <translation>&lt;font color=&apos;white&apos;&gt;클리핑&lt;/font&gt;</translation>
    </message>
    <message>
        <source>Axial</source>
        <translation>축상면</translation>
    </message>
    <message>
        <source>Sagittal</source>
        <translation>시상면</translation>
    </message>
    <message>
        <source>coronal</source>
        <translation>관상면</translation>
    </message>
    <message>
        <source>Volume Clipping</source>
        <translation>볼륨 클리핑</translation>
    </message>
    <message>
        <source>Flipping</source>
        <translation>뒤집기</translation>
    </message>
    <message>
        <source>Nerve Info</source>
        <translation>신경 정보</translation>
    </message>
    <message>
        <source>New nerve point</source>
        <translation>새 신경 점</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>굵기</translation>
    </message>
    <message>
        <source>Bone2</source>
        <translation>뼈</translation>
    </message>
    <message>
        <source>SoftTissue_Bone1</source>
        <translation>연조직 + 뼈1</translation>
    </message>
    <message>
        <source>Xray</source>
        <translation>X선</translation>
    </message>
    <message>
        <source>Xray_Filing</source>
        <translation>X선 + 충전물</translation>
    </message>
    <message>
        <source>BoneDensity</source>
        <translation>골밀도</translation>
    </message>
    <message>
        <source>Xray(2D)</source>
        <translation>X선(2D)</translation>
    </message>
    <message>
        <source>Xray Filling(2D)</source>
        <translation>X선 충전물(2D)</translation>
    </message>
    <message>
        <source>Implant Info</source>
        <translation>임플란트 정보</translation>
    </message>
    <message>
        <source>Abutment Info</source>
        <translation>어버트먼트 정보</translation>
    </message>
    <message>
        <source>Volume Measure</source>
        <translation>부피 측정</translation>
    </message>
    <message>
        <source>COMPANY</source>
        <translation>제조사</translation>
    </message>
    <message>
        <source>PRODUCT</source>
        <translation>제품</translation>
    </message>
    <message>
        <source>PLATFORM</source>
        <translation>플랫폼</translation>
    </message>
    <message>
        <source>BODY</source>
        <translation>바디</translation>
    </message>
    <message>
        <source>LENGTH</source>
        <translation>길이</translation>
    </message>
    <message>
        <source>CROWN</source>
        <translation>크라운</translation>
    </message>
    <message>
        <source>ANGLE</source>
        <translation>각도</translation>
    </message>
    <message>
        <source>Volume Opacity</source>
        <translation>볼륨 불투명도</translation>
    </message>
    <message>
        <source>Show or hide the curve settings</source>
        <translation>곡선 설정 표시/숨기기</translation>
    </message>
    <message>
        <source>Show the 3D tool boxes</source>
        <translation>3D 도구 상자 표시</translation>
    </message>
    <message>
        <source>Hide the 3D tool boxes</source>
        <translation>3D 도구 상자 숨기기</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Show or hide the implant settings</source>
        <translation>임플란트 설정 표시/숨기기</translation>
    </message>
    <message>
        <source>Show or hide the abutment settings</source>
        <translation>어버트먼트 설정 표시/숨기기</translation>
    </message>
    <message>
        <source>Show or hide the nerve settings</source>
        <translation>신경관 설정 표시/숨기기</translation>
    </message>
    <message>
        <source>Maximize or restore this view</source>
        <translation>이 화면 최대화/복원</translation>
    </message>
    <message>
        <source>Reset 3D view</source>
        <translation>3D 보기 초기화</translation>
    </message>
</context>
<context>
    <name>AddFixtureDialog</name>
    <message>
        <source>Error - Load fail</source>
        <translation>오류 - 불러오기 실패</translation>
    </message>
    <message>
        <source>Failed to load fixture file</source>
        <translation>픽스처 파일을 불러오지 못했습니다</translation>
    </message>
    <message>
        <source>Abutment file load fail</source>
        <translation>어버트먼트 파일을 불러오지 못했습니다</translation>
    </message>
    <message>
        <source>Failed to load fixture file.</source>
        <translation>픽스처 파일을 불러오지 못했습니다.</translation>
    </message>
    <message>
        <source>Select fixture please</source>
        <translation>픽스처를 선택하십시오</translation>
    </message>
    <message>
        <source>The fixture has already been Implanted</source>
        <translation>이미 픽스처가 식립되어 있습니다</translation>
    </message>
    <message>
        <source>The implant catalogue has no fixture of this product, platform, body and length.</source>
        <translation>임플란트 카탈로그에 이 제품, 플랫폼, 바디, 길이의 픽스처가 없습니다.</translation>
    </message>
    <message>
        <source>Failed to not load fixture data</source>
        <translation>픽스처 데이터를 불러오지 못했습니다</translation>
    </message>
    <message>
        <source>Add Fixture</source>
        <translation>픽스처 추가</translation>
    </message>
    <message>
        <source>Maker</source>
        <translation>제조사</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>제품</translation>
    </message>
    <message>
        <source>Platform</source>
        <translation>플랫폼</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>바디</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>길이</translation>
    </message>
    <message>
        <source>Maker of the fixture</source>
        <translation>픽스처 제조사</translation>
    </message>
    <message>
        <source>Product line</source>
        <translation>제품군</translation>
    </message>
    <message>
        <source>Platform diameter in mm</source>
        <translation>플랫폼 직경 (mm)</translation>
    </message>
    <message>
        <source>Body diameter in mm</source>
        <translation>바디 직경 (mm)</translation>
    </message>
    <message>
        <source>Fixture length in mm</source>
        <translation>픽스처 길이 (mm)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>CaptureList</name>
    <message>
        <source>Remove</source>
        <translation>제거</translation>
    </message>
    <message>
        <source>Remove &quot;%1&quot;</source>
        <translation>&quot;%1&quot; 제거</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>리포트</translation>
    </message>
    <message>
        <source>Do you want to delete selected File?</source>
        <translation>선택한 파일을 삭제하시겠습니까?</translation>
    </message>
    <message>
        <source>Do you want to Delete selected File?</source>
        <translation>선택한 파일을 삭제하시겠습니까?</translation>
    </message>
</context>
<context>
    <name>CaptureListWidget</name>
    <message>
        <source>Remove</source>
        <translation>삭제</translation>
    </message>
</context>
<context>
    <name>CaptureUtility</name>
    <message>
        <source>Capture</source>
        <translation>캡처</translation>
    </message>
    <message>
        <source>The captured image could not be saved:
%1</source>
        <translation>캡처한 이미지를 저장할 수 없습니다:
%1</translation>
    </message>
    <message>
        <source>No data has Captured.</source>
        <translation>캡처된 데이터가 없습니다.</translation>
    </message>
    <message>
        <source>Check your capture range.</source>
        <translation>캡처 범위를 확인하십시오.</translation>
    </message>
    <message>
        <source>No data has captured.</source>
        <translation>캡처된 데이터가 없습니다.</translation>
    </message>
    <message>
        <source>Check Your Capture Range</source>
        <translation>캡처 범위를 확인하십시오</translation>
    </message>
</context>
<context>
    <name>CrossSectionManager</name>
    <message>
        <source>PanoramaManager</source>
        <translation>파노라마</translation>
    </message>
</context>
<context>
    <name>CrossSectionView</name>
    <message>
        <source>Ctrl On</source>
        <translation>Ctrl 켜짐</translation>
    </message>
</context>
<context>
    <name>CrossSectionWidget</name>
    <message>
        <source>Manual curve draw</source>
        <translation>수동 곡선 그리기</translation>
    </message>
    <message>
        <source>Do you want draw new Curve line?</source>
        <translation>새 곡선을 그리시겠습니까?</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>알림</translation>
    </message>
    <message>
        <source>More than 2 Points Necessary</source>
        <translation>2개 이상의 점이 필요합니다</translation>
    </message>
</context>
<context>
    <name>DcmtkVolumeReader</name>
    <message>
        <source>%1 (frame %2)</source>
        <translation>%1 (프레임 %2)</translation>
    </message>
    <message>
        <source>The slices carry no usable position: they are stacked by their numbers, %1 mm apart.</source>
        <translation>슬라이스에 사용할 수 있는 위치 정보가 없어 번호 순으로 %1 mm 간격으로 쌓았습니다.</translation>
    </message>
    <message>
        <source>%1: image size differs from the rest of the series</source>
        <translation>%1: 영상 크기가 시리즈의 다른 영상과 다릅니다</translation>
    </message>
    <message>
        <source>%1: unsupported pixel format (%2 bits allocated for %3 bits stored)</source>
        <translation>%1: 지원하지 않는 픽셀 형식입니다(저장 %3비트에 할당 %2비트)</translation>
    </message>
    <message>
        <source>%1: unsupported pixel format (%2)</source>
        <translation>%1: 지원하지 않는 픽셀 형식입니다(%2)</translation>
    </message>
    <message>
        <source>%1: its pixel data holds %2 frames where the file states %3</source>
        <translation>%1: 파일에는 %3개 프레임으로 기록되어 있으나 픽셀 데이터에는 %2개 프레임이 있습니다</translation>
    </message>
    <message>
        <source>%1: no decoder for the transfer syntax %2</source>
        <translation>%1: 전송 구문 %2의 디코더가 없습니다</translation>
    </message>
    <message>
        <source>%1 holds no DICOM image.</source>
        <translation>%1에 DICOM 영상이 없습니다.</translation>
    </message>
    <message>
        <source>%1: no such file or folder</source>
        <translation>%1: 파일 또는 폴더가 없습니다</translation>
    </message>
    <message>
        <source>%1: not a DICOMDIR</source>
        <translation>%1: DICOMDIR 파일이 아닙니다</translation>
    </message>
    <message>
        <source>Loading DICOM data Files Empty !!!</source>
        <translation>불러올 DICOM 파일이 없습니다!</translation>
    </message>
    <message>
        <source>Error loading file %1: %2</source>
        <translation>파일 %1을(를) 불러오는 중 오류: %2</translation>
    </message>
    <message>
        <source>%1: its Number of Frames &quot;%2&quot; is not a number; its frames cannot be told.</source>
        <translation>%1: 프레임 수 &quot;%2&quot;이(가) 숫자가 아니어서 프레임을 구분할 수 없습니다.</translation>
    </message>
    <message>
        <source>%1: its %2 frames carry no positions nor a spacing between them; they are shown %3 mm apart, the slice thickness.</source>
        <translation>%1: %2개 프레임에 위치 정보도 간격 정보도 없어 슬라이스 두께인 %3 mm 간격으로 표시합니다.</translation>
    </message>
    <message>
        <source>%1: a file of %2 frames without their positions nor a slice spacing; the distance between its frames is unknown.</source>
        <translation>%1: %2개 프레임으로 된 파일에 위치 정보도 슬라이스 간격도 없어 프레임 사이의 거리를 알 수 없습니다.</translation>
    </message>
    <message>
        <source>No DICOM image found among %1 files.</source>
        <translation>%1개 파일 중에서 DICOM 영상을 찾지 못했습니다.</translation>
    </message>
    <message>
        <source>%1: this slice is turned against the first slice of its series; a series of slices in different orientations (radial or localizer images) cannot be stacked into a volume.</source>
        <translation>%1: 이 슬라이스는 시리즈의 첫 슬라이스와 방향이 다릅니다. 방향이 서로 다른 슬라이스(방사형 또는 위치 결정 영상)로 된 시리즈는 볼륨으로 쌓을 수 없습니다.</translation>
    </message>
    <message>
        <source>%1: damaged slice of the series (%2); its place in the series cannot be told.</source>
        <translation>%1: 시리즈의 손상된 슬라이스입니다(%2). 시리즈 내 위치를 알 수 없습니다.</translation>
    </message>
    <message>
        <source>%1: damaged slice of the series (%2)</source>
        <translation>%1: 시리즈의 손상된 슬라이스입니다(%2)</translation>
    </message>
    <message>
        <source>%1 is damaged and was left out; an intact file holds a slice at the same place.</source>
        <translation>%1은(는) 손상되어 제외했습니다. 같은 위치의 슬라이스가 손상되지 않은 다른 파일에 있습니다.</translation>
    </message>
    <message>
        <source>%1: unsupported pixel format (%2 samples per pixel, %3 bits); only greyscale series can be read</source>
        <translation>%1: 지원하지 않는 픽셀 형식입니다(픽셀당 샘플 %2개, %3비트). 회색조 시리즈만 읽을 수 있습니다</translation>
    </message>
    <message>
        <source>%1: unsupported pixel format (%2 bits stored)</source>
        <translation>%1: 지원하지 않는 픽셀 형식입니다(저장 %2비트)</translation>
    </message>
    <message>
        <source>%1: its rescale (slope %2, intercept %3) cannot be brought to the series&apos; scale.</source>
        <translation>%1: 리스케일(기울기 %2, 절편 %3)을 시리즈의 스케일로 맞출 수 없습니다.</translation>
    </message>
    <message>
        <source>%1: its rescale (slope %2, intercept %3) cannot be brought to the scale of the series (slope %4, intercept %5) without changing its values.</source>
        <translation>%1: 리스케일(기울기 %2, 절편 %3)을 값의 변경 없이 시리즈의 스케일(기울기 %4, 절편 %5)로 맞출 수 없습니다.</translation>
    </message>
    <message>
        <source>%1: its values cannot be held together with the other slices of the series on one rescale (slope %2, intercept %3).</source>
        <translation>%1: 이 슬라이스의 값은 시리즈의 다른 슬라이스와 하나의 리스케일(기울기 %2, 절편 %3)로 함께 나타낼 수 없습니다.</translation>
    </message>
    <message>
        <source>%1: its slice spacing &quot;%2&quot; mm is not a usable distance; the file is damaged.</source>
        <translation>%1: 슬라이스 간격 &quot;%2&quot; mm는 사용할 수 있는 거리가 아닙니다. 파일이 손상되었습니다.</translation>
    </message>
    <message>
        <source>%1 and %2 lie at the same place, as do %3 of the %4 slices of the series; they cannot be stacked into a volume.</source>
        <translation>%1과(와) %2이(가) 같은 위치에 있으며, 시리즈의 슬라이스 %4개 중 %3개가 그렇습니다. 볼륨으로 쌓을 수 없습니다.</translation>
    </message>
    <message>
        <source>%1: its slices lie %2 mm apart, which is not a usable distance; the positions are damaged.</source>
        <translation>%1: 슬라이스가 %2 mm 떨어져 있어 사용할 수 있는 거리가 아닙니다. 위치 정보가 손상되었습니다.</translation>
    </message>
    <message>
        <source>The study open was cancelled.</source>
        <translation>스터디 열기가 취소되었습니다.</translation>
    </message>
    <message>
        <source>%1: its pixel spacing &quot;%2&quot; is not a usable distance; the file is damaged.</source>
        <translation>%1: 픽셀 간격 &quot;%2&quot;은(는) 사용할 수 있는 거리가 아닙니다. 파일이 손상되었습니다.</translation>
    </message>
    <message>
        <source>%1: the series would have more than %2 slices, more than any scanner makes; the file is not read.</source>
        <translation>%1: 시리즈의 슬라이스가 %2개를 넘게 되어 어떤 스캐너가 만드는 것보다 많습니다. 파일을 읽지 않습니다.</translation>
    </message>
    <message>
        <source>%1: its rescale (slope %2, intercept %3) gives values no image can hold; the file is damaged.</source>
        <translation>%1: 리스케일(기울기 %2, 절편 %3)이 어떤 영상도 담을 수 없는 값을 만듭니다. 파일이 손상되었습니다.</translation>
    </message>
    <message>
        <source>%1: its image position is out of range; the file is damaged.</source>
        <translation>%1: 영상 위치가 범위를 벗어났습니다. 파일이 손상되었습니다.</translation>
    </message>
    <message>
        <source>no read in progress</source>
        <translation>읽기가 진행 중이 아닙니다</translation>
    </message>
    <message>
        <source>no pixel data</source>
        <translation>픽셀 데이터가 없습니다</translation>
    </message>
    <message>
        <source>pixel data of an unexpected kind</source>
        <translation>예상하지 못한 종류의 픽셀 데이터</translation>
    </message>
    <message>
        <source>cannot size the frame: %1</source>
        <translation>프레임 크기를 알 수 없습니다: %1</translation>
    </message>
    <message>
        <source>frame of %1 bytes where %2 were expected</source>
        <translation>프레임이 %2바이트여야 하는데 %1바이트입니다</translation>
    </message>
    <message>
        <source>cannot decode the pixel data (%1, %2)</source>
        <translation>픽셀 데이터를 디코딩할 수 없습니다 (%1, %2)</translation>
    </message>
    <message>
        <source>%1: its %2 bytes of compressed pixel data cannot hold %3 frames of %4 x %5 pixels; the file is damaged.</source>
        <translation>%1: 압축된 픽셀 데이터 %2바이트로는 %4 x %5 픽셀 프레임 %3개를 담을 수 없습니다. 파일이 손상되었습니다.</translation>
    </message>
    <message>
        <source>%1: its series declares a volume of %2 x %3 x %4 voxels, more than the %5 MB of memory free; the files are damaged or the study is too large for this computer.</source>
        <translation>%1: 시리즈가 %2 x %3 x %4 복셀 볼륨을 선언하며, 이는 사용 가능한 메모리 %5 MB보다 큽니다. 파일이 손상되었거나 이 컴퓨터에서 열기에는 너무 큰 검사입니다.</translation>
    </message>
    <message>
        <source>Not enough memory for a volume of %1 x %2 x %3 voxels (%4)</source>
        <translation>%1 x %2 x %3 복셀 볼륨을 위한 메모리가 부족합니다 (%4)</translation>
    </message>
    <message>
        <source>a damaged DICOM file whose series cannot be told</source>
        <translation>시리즈를 알 수 없는 손상된 DICOM 파일</translation>
    </message>
    <message>
        <source>%1: its image &quot;%2&quot; lies outside the DICOMDIR&apos;s folder; it is not read, nor is the series.</source>
        <translation>%1: 영상 &quot;%2&quot;이(가) DICOMDIR 폴더 밖에 있습니다. 이 영상도, 시리즈도 읽지 않습니다.</translation>
    </message>
    <message>
        <source>%1: there is not enough memory to read it; the study is too large for the memory this computer has free.</source>
        <translation>%1: 읽을 메모리가 부족합니다. 이 컴퓨터의 남은 메모리에 비해 검사가 너무 큽니다.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1을(를) 읽을 수 없습니다: %2</translation>
    </message>
    <message>
        <source>its image data is missing</source>
        <translation>영상 데이터가 없습니다</translation>
    </message>
    <message>
        <source>None of the %1 files in %2 can be read (%3: %4).</source>
        <translation>%2의 파일 %1개를 하나도 읽을 수 없습니다(%3: %4).</translation>
    </message>
    <message>
        <source>%1 of the %2 files in %3 cannot be read (%4: %5); the others hold no DICOM image.</source>
        <translation>%3의 파일 %2개 중 %1개를 읽을 수 없고(%4: %5), 나머지에는 DICOM 영상이 없습니다.</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2); it may be a slice of the series, which is not shown without it.</source>
        <translation>%1을(를) 읽을 수 없습니다(%2). 시리즈의 슬라이스일 수 있으므로 이 파일 없이 시리즈를 표시하지 않습니다.</translation>
    </message>
    <message>
        <source>%1 and %2 other files cannot be read (%3); they may be slices of the series, which is not shown without them.</source>
        <translation>%1 외 %2개 파일을 읽을 수 없습니다(%3). 시리즈의 슬라이스일 수 있으므로 이 파일들 없이 시리즈를 표시하지 않습니다.</translation>
    </message>
    <message>
        <source>The slices are unevenly spaced (gaps from %1 mm to %2 mm; %3 mm between %4 and %5); they are shown %6 mm apart, so distances across the slices may be off.</source>
        <translation>슬라이스 간격이 고르지 않습니다(%1 mm ~ %2 mm, %4와(과) %5 사이 %3 mm). %6 mm 간격으로 표시하므로 슬라이스를 가로지르는 거리는 정확하지 않을 수 있습니다.</translation>
    </message>
    <message>
        <source>%1: the DICOMDIR names no image.</source>
        <translation>%1: DICOMDIR에 영상이 없습니다.</translation>
    </message>
    <message>
        <source>%1: the DICOMDIR names no image of the series %2.</source>
        <translation>%1: DICOMDIR에 시리즈 %2의 영상이 없습니다.</translation>
    </message>
    <message>
        <source>%1: none of the %2 files the DICOMDIR names holds a DICOM image.</source>
        <translation>%1: DICOMDIR가 가리키는 파일 %2개 중 DICOM 영상이 있는 파일이 없습니다.</translation>
    </message>
    <message>
        <source>No image of the series %1 found among the %2 files in %3.</source>
        <translation>%3의 파일 %2개 중에서 시리즈 %1의 영상을 찾지 못했습니다.</translation>
    </message>
    <message>
        <source>%1: the links between its records are damaged and reach %2 of the %3 images it lists; the images were taken from its list instead.</source>
        <translation>%1: 레코드 사이의 연결이 손상되어 목록에 있는 영상 %3개 중 %2개에만 닿습니다. 대신 목록에서 영상을 가져왔습니다.</translation>
    </message>
    <message>
        <source>%1 is a single image of %2 x %3 pixels, not a volume of slices; a study of this size is shown at reduced resolution, which leaves nothing of one image to show.</source>
        <translation>%1은(는) %2 x %3 픽셀의 단일 영상이며 슬라이스로 이루어진 볼륨이 아닙니다. 이 크기의 검사는 낮은 해상도로 표시되므로 단일 영상으로는 표시할 것이 남지 않습니다.</translation>
    </message>
    <message>
        <source>%1; the study is not shown without this slice.</source>
        <translation>%1. 이 슬라이스 없이는 검사를 표시하지 않습니다.</translation>
    </message>
    <message>
        <source>%1: its pixels are %2 x %3 mm where those of %4 are %5 x %6 mm; slices of different pixel spacing cannot be stacked into one volume, whose lengths would be off on some of them.</source>
        <translation>%1: 픽셀 크기가 %2 x %3 mm이지만 %4의 픽셀 크기는 %5 x %6 mm입니다. 픽셀 간격이 다른 슬라이스는 하나의 볼륨으로 쌓을 수 없습니다. 쌓으면 일부 슬라이스에서 길이가 틀리게 됩니다.</translation>
    </message>
    <message>
        <source>%1 is not a regular file; it is not read.</source>
        <translation>%1은(는) 일반 파일이 아닙니다. 읽지 않습니다.</translation>
    </message>
    <message>
        <source>%1 is a radiotherapy dose grid (RT Dose), not an image of the patient: its values are doses, not densities, so it is not opened as a study.</source>
        <translation>%1은(는) 환자의 영상이 아니라 방사선 치료 선량 격자(RT Dose)입니다. 값이 밀도가 아니라 선량이므로 스터디로 열지 않습니다.</translation>
    </message>
    <message>
        <source>nothing in it reads as DICOM</source>
        <translation>DICOM으로 읽을 수 있는 내용이 없습니다</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2); a slice of the series may be missing %3, so the series is not shown without it.</source>
        <translation>%1을(를) 읽을 수 없습니다(%2). 시리즈의 슬라이스 하나가 %3에서 빠졌을 수 있으므로 이 파일 없이 시리즈를 표시하지 않습니다.</translation>
    </message>
    <message>
        <source>%1 and %2 other files cannot be read (%3); a slice of the series may be missing %4, so the series is not shown without them.</source>
        <translation>%1 외 %2개 파일을 읽을 수 없습니다(%3). 시리즈의 슬라이스 하나가 %4에서 빠졌을 수 있으므로 이 파일들 없이 시리즈를 표시하지 않습니다.</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2) and was left out. It could have been a slice, but nothing shows one missing: the slices lie evenly, are numbered without a gap and none is named next to it.</source>
        <translation>%1을(를) 읽을 수 없어(%2) 제외했습니다. 슬라이스였을 수도 있지만 빠진 슬라이스의 흔적은 없습니다. 슬라이스가 고르게 놓여 있고, 번호에 빈 곳이 없으며, 이 파일과 이어지는 이름의 슬라이스도 없습니다.</translation>
    </message>
    <message>
        <source>next to %1, the first slice of the series</source>
        <translation>시리즈의 첫 슬라이스인 %1 옆</translation>
    </message>
    <message>
        <source>next to %1, the last slice of the series</source>
        <translation>시리즈의 마지막 슬라이스인 %1 옆</translation>
    </message>
    <message>
        <source>next to %1</source>
        <translation>%1 옆</translation>
    </message>
    <message>
        <source>between %1 and %2</source>
        <translation>%1와(과) %2 사이</translation>
    </message>
    <message>
        <source>The pixel size of this series is unknown: none of its slices states a Pixel Spacing. It is shown at 1 mm a pixel, so lengths, areas and volumes measured in it are not those of the patient.</source>
        <translation>이 시리즈의 픽셀 크기를 알 수 없습니다. 어느 슬라이스에도 Pixel Spacing이 없습니다. 픽셀당 1 mm로 표시하므로 여기에서 잰 길이, 면적, 부피는 환자의 실제 값이 아닙니다.</translation>
    </message>
    <message>
        <source>%1 states no pixel spacing, where %2 has pixels of %3 x %4 mm: a series of slices with and without a pixel size is mixed, and cannot be stacked into one volume whose lengths are true.</source>
        <translation>%1에는 픽셀 간격이 없지만 %2의 픽셀은 %3 x %4 mm입니다. 픽셀 크기가 있는 슬라이스와 없는 슬라이스가 섞인 시리즈는 길이가 정확한 하나의 볼륨으로 쌓을 수 없습니다.</translation>
    </message>
    <message>
        <source>%1 is another kind of image (%2) than the slices of its series (%3) and was left out.</source>
        <translation>%1은(는) 시리즈의 슬라이스(%3)와 다른 종류의 영상(%2)이므로 제외했습니다.</translation>
    </message>
    <message>
        <source>%1 is a localizer image, not a slice of its series, and was left out.</source>
        <translation>%1은(는) 시리즈의 슬라이스가 아닌 위치 결정 영상이므로 제외했습니다.</translation>
    </message>
    <message>
        <source>%1 carries no position in the patient, unlike the other slices of its series, and was left out.</source>
        <translation>%1에는 시리즈의 다른 슬라이스와 달리 환자 내 위치 정보가 없어 제외했습니다.</translation>
    </message>
    <message>
        <source>%1 holds no image of the patient&apos;s slices but an object of another kind (%2); it is not opened as a study.</source>
        <translation>%1에는 환자 슬라이스 영상이 아니라 다른 종류의 객체(%2)가 들어 있어 스터디로 열지 않습니다.</translation>
    </message>
    <message>
        <source>%1 holds no image of the patient&apos;s slices but an object of another kind (%2), and was left out of its series.</source>
        <translation>%1에는 환자 슬라이스 영상이 아니라 다른 종류의 객체(%2)가 들어 있어 시리즈에서 제외했습니다.</translation>
    </message>
    <message>
        <source>image position</source>
        <translation>영상 위치</translation>
    </message>
    <message>
        <source>image orientation</source>
        <translation>영상 방향</translation>
    </message>
    <message>
        <source>rescale slope</source>
        <translation>리스케일 기울기</translation>
    </message>
    <message>
        <source>rescale intercept</source>
        <translation>리스케일 절편</translation>
    </message>
    <message>
        <source>slice thickness</source>
        <translation>슬라이스 두께</translation>
    </message>
    <message>
        <source>spacing between slices</source>
        <translation>슬라이스 사이 간격</translation>
    </message>
    <message>
        <source>instance number</source>
        <translation>인스턴스 번호</translation>
    </message>
    <message>
        <source>images in acquisition</source>
        <translation>획득 영상 수</translation>
    </message>
    <message>
        <source>%1: its %2 &quot;%3&quot; is not a number; the file is damaged.</source>
        <translation>%1: %2 &quot;%3&quot;은(는) 숫자가 아닙니다. 파일이 손상되었습니다.</translation>
    </message>
    <message>
        <source>%1: its %2 &quot;%3&quot; holds only %4 of the %5 values it must hold; the file is damaged.</source>
        <translation>%1: %2 &quot;%3&quot;에 값이 %4개 있지만 %5개여야 합니다. 파일이 손상되었습니다.</translation>
    </message>
    <message>
        <source>Patient ID</source>
        <translation>환자 ID</translation>
    </message>
    <message>
        <source>Patient&apos;s Name</source>
        <translation>환자 이름</translation>
    </message>
    <message>
        <source>Patient&apos;s Birth Date</source>
        <translation>환자 생년월일</translation>
    </message>
    <message>
        <source>Study Instance UID</source>
        <translation>검사 인스턴스 UID</translation>
    </message>
    <message>
        <source>%1 is of another patient than the other slices of its series and was left out (it differs from them in %2).</source>
        <translation>%1은(는) 시리즈의 다른 슬라이스와 다른 환자의 영상이므로 제외했습니다(%2이(가) 다릅니다).</translation>
    </message>
    <message>
        <source>%1 is of another study than the other slices of its series and was left out (it differs from them in %2).</source>
        <translation>%1은(는) 시리즈의 다른 슬라이스와 다른 검사의 영상이므로 제외했습니다(%2이(가) 다릅니다).</translation>
    </message>
    <message>
        <source>%1, and %2</source>
        <translation>%1과(와) %2</translation>
    </message>
    <message>
        <source>The instance numbers of the slices start at %1: a slice of the series may be missing %2. The series is shown as it is, and may end short there.</source>
        <translation>슬라이스의 인스턴스 번호가 %1부터 시작합니다. 시리즈의 슬라이스 하나가 %2에서 빠졌을 수 있습니다. 시리즈를 있는 그대로 표시하므로 그쪽 끝이 짧을 수 있습니다.</translation>
    </message>
    <message>
        <source>%1, or %2</source>
        <translation>%1 또는 %2</translation>
    </message>
    <message>
        <source>The slices state %1 images in the acquisition where the series has %2: a slice of the series may be missing %3. The series is shown as it is, and may end short there.</source>
        <translation>슬라이스에는 획득 영상이 %1장이라고 되어 있지만 시리즈에는 %2장이 있습니다. 시리즈의 슬라이스 하나가 %3에서 빠졌을 수 있습니다. 시리즈를 있는 그대로 표시하므로 그쪽 끝이 짧을 수 있습니다.</translation>
    </message>
    <message>
        <source>%1: the DICOMDIR&apos;s records name this one file for %2 different images; the disc is damaged, and the images they name are not on it, so the series is not shown.</source>
        <translation>%1: DICOMDIR의 레코드가 이 파일 하나를 서로 다른 영상 %2장으로 가리킵니다. 디스크가 손상되어 레코드가 가리키는 영상이 디스크에 없으므로 시리즈를 표시하지 않습니다.</translation>
    </message>
    <message>
        <source>%1: the DICOMDIR&apos;s record names this file for the image %2, but it holds the image %3; the disc is damaged, and the image the record names is not on it, so the series is not shown.</source>
        <translation>%1: DICOMDIR의 레코드는 이 파일을 영상 %2(으)로 가리키지만 파일에는 영상 %3이(가) 들어 있습니다. 디스크가 손상되어 레코드가 가리키는 영상이 디스크에 없으므로 시리즈를 표시하지 않습니다.</translation>
    </message>
    <message>
        <source>%1 is a colour image, not a greyscale slice of its series, and was left out.</source>
        <translation>%1은(는) 시리즈의 회색조 슬라이스가 아닌 컬러 영상이므로 제외했습니다.</translation>
    </message>
    <message>
        <source>%1 is a secondary image (a screenshot or capture), not a slice of its series, and was left out.</source>
        <translation>%1은(는) 시리즈의 슬라이스가 아닌 2차 영상(화면 캡처 또는 캡처 영상)이므로 제외했습니다.</translation>
    </message>
    <message>
        <source>%1: its pixel spacing &quot;%2&quot; holds only %3 of the 2 values it must hold; the file is damaged.</source>
        <translation>%1: 픽셀 간격 &quot;%2&quot;에 값이 %3개 있지만 2개여야 합니다. 파일이 손상되었습니다.</translation>
    </message>
    <message>
        <source>The instance numbers of acquisition %1 start at %2: a slice of the series may be missing %3. The series is shown as it is, and may end short there.</source>
        <translation>획득 %1의 인스턴스 번호가 %2부터 시작합니다. 시리즈의 슬라이스 하나가 %3에서 빠졌을 수 있습니다. 시리즈를 있는 그대로 표시하므로 그쪽 끝이 짧을 수 있습니다.</translation>
    </message>
    <message>
        <source>The slices of acquisition %1 state %2 images in it where it has %3: a slice of the series may be missing %4. The series is shown as it is, and may end short there.</source>
        <translation>획득 %1의 슬라이스에는 영상이 %2장이라고 되어 있지만 그 획득에는 %3장이 있습니다. 시리즈의 슬라이스 하나가 %4에서 빠졌을 수 있습니다. 시리즈를 있는 그대로 표시하므로 그쪽 끝이 짧을 수 있습니다.</translation>
    </message>
    <message>
        <source>The slices of the series carry neither a usable position nor an instance number (%1 is one of them): their order cannot be told, so the series is not shown.</source>
        <translation>시리즈의 슬라이스에 사용할 수 있는 위치 정보도 인스턴스 번호도 없습니다(%1도 그중 하나입니다). 순서를 알 수 없으므로 시리즈를 표시하지 않습니다.</translation>
    </message>
    <message>
        <source>%1 carries neither a usable position nor an instance number: its place among the slices of its series cannot be told, and it was left out.</source>
        <translation>%1에는 사용할 수 있는 위치 정보도 인스턴스 번호도 없어 시리즈의 슬라이스 사이에서 그 자리를 알 수 없으므로 제외했습니다.</translation>
    </message>
    <message>
        <source>%1 and %2 carry the same instance number (%3) and no usable position: their order cannot be told, and they are stacked by their file names.</source>
        <translation>%1과(와) %2의 인스턴스 번호(%3)가 같고 사용할 수 있는 위치 정보가 없어 순서를 알 수 없으므로 파일 이름 순으로 쌓았습니다.</translation>
    </message>
    <message>
        <source>%1 and %2 carry the same instance number (%3) and no usable position, as do %4 other files of the series: their order cannot be told, and they are stacked by their file names.</source>
        <translation>%1과(와) %2의 인스턴스 번호(%3)가 같고 사용할 수 있는 위치 정보가 없으며, 시리즈의 다른 파일 %4개도 그렇습니다. 순서를 알 수 없으므로 파일 이름 순으로 쌓았습니다.</translation>
    </message>
    <message>
        <source>The instance numbers of the slices of the series without an acquisition number start at %1: a slice of the series may be missing %2. The series is shown as it is, and may end short there.</source>
        <translation>획득 번호가 없는 시리즈 슬라이스의 인스턴스 번호가 %1부터 시작합니다. 시리즈의 슬라이스 하나가 %2에서 빠졌을 수 있습니다. 시리즈를 있는 그대로 표시하므로 그쪽 끝이 짧을 수 있습니다.</translation>
    </message>
    <message>
        <source>The slices of the series without an acquisition number state %1 images in their acquisition where they are %2: a slice of the series may be missing %3. The series is shown as it is, and may end short there.</source>
        <translation>획득 번호가 없는 시리즈 슬라이스에는 그 획득의 영상이 %1장이라고 되어 있지만 %2장뿐입니다. 시리즈의 슬라이스 하나가 %3에서 빠졌을 수 있습니다. 시리즈를 있는 그대로 표시하므로 그쪽 끝이 짧을 수 있습니다.</translation>
    </message>
    <message>
        <source>The series holds a repeated scan: the slices of the series without an acquisition number (from %1 to %2) lie at the places of those of the later acquisition %3, and were left out; acquisition %3 is shown.</source>
        <translation>시리즈에 반복 촬영이 들어 있습니다. 획득 번호가 없는 시리즈 슬라이스(%1부터 %2까지)가 나중 획득 %3의 슬라이스와 같은 위치에 있어 제외했고, 획득 %3을(를) 표시합니다.</translation>
    </message>
    <message>
        <source>The series holds a repeated scan: the slices of acquisition %1 (from %2 to %3) lie at the places of the later slices of the series without an acquisition number, and were left out; those are shown.</source>
        <translation>시리즈에 반복 촬영이 들어 있습니다. 획득 %1의 슬라이스(%2부터 %3까지)가 획득 번호가 없는 나중 시리즈 슬라이스와 같은 위치에 있어 제외했고, 그 나중 슬라이스를 표시합니다.</translation>
    </message>
    <message>
        <source>The series holds a repeated scan: the slices of acquisition %1 (from %2 to %3) lie at the places of those of the later acquisition %4, and were left out; acquisition %4 is shown.</source>
        <translation>시리즈에 반복 촬영이 들어 있습니다. 획득 %1의 슬라이스(%2부터 %3까지)가 나중 획득 %4의 슬라이스와 같은 위치에 있어 제외했고, 획득 %4을(를) 표시합니다.</translation>
    </message>
    <message>
        <source>%1 does not fit the geometry of the slices of its series (its size, pixel spacing, orientation or place) and was left out.</source>
        <translation>%1은(는) 시리즈 슬라이스의 기하(크기, 픽셀 간격, 방향 또는 위치)와 맞지 않으므로 제외했습니다.</translation>
    </message>
    <message>
        <source>%1 does not say whose image it is (it has no Patient ID and no Patient&apos;s Name), and its series holds images of %2 patients, so it was left out.</source>
        <translation>%1은(는) 누구의 영상인지 알 수 없고(환자 ID도 환자 이름도 없습니다) 그 시리즈에는 환자 %2명의 영상이 있으므로 제외했습니다.</translation>
    </message>
    <message>
        <source>%1 does not say which of the %2 patients whose images its series holds it is of (its Patient ID and Patient&apos;s Name fit more than one of them), so it was left out.</source>
        <translation>%1은(는) 시리즈에 영상이 있는 환자 %2명 중 누구의 영상인지 알 수 없으므로(환자 ID와 환자 이름이 둘 이상의 환자에 맞습니다) 제외했습니다.</translation>
    </message>
</context>
<context>
    <name>DeleteStep</name>
    <message>
        <source>Nerve</source>
        <translation>신경</translation>
    </message>
    <message>
        <source>Do you want to delete selected nerve?</source>
        <translation>선택한 신경을 삭제하시겠습니까?</translation>
    </message>
    <message>
        <source>Delete Fixture</source>
        <translation>픽스처 삭제</translation>
    </message>
    <message>
        <source>Do you want to delete this fixture?</source>
        <translation>이 픽스처를 삭제하시겠습니까?</translation>
    </message>
</context>
<context>
    <name>DicomCropDialog</name>
    <message>
        <source>DICOM crop</source>
        <translation>DICOM 자르기</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:400; color:#dedfe0;&quot;&gt;Axial&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:400; color:#dedfe0;&quot;&gt;축상면&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#dedfe0;&quot;&gt;Sagittal&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#dedfe0;&quot;&gt;시상면&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:400; color:#dedfe0;&quot;&gt;Coronal&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:400; color:#dedfe0;&quot;&gt;관상면&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;font color=&apos;%1&apos;&gt;%2&lt;/font&gt;</source>
        <translation>&lt;font color=&apos;%1&apos;&gt;%2&lt;/font&gt;</translation>
    </message>
    <message>
        <source>The range is too small</source>
        <translation>범위가 너무 작습니다</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>DicomElementParser</name>
    <message>
        <source>The file is not DICOM: there is no &quot;DICM&quot; at byte 128.</source>
        <translation>파일이 DICOM이 아닙니다: 128번째 바이트에 &quot;DICM&quot;이 없습니다.</translation>
    </message>
    <message>
        <source>The file ends inside a sequence.</source>
        <translation>파일이 시퀀스 안에서 끝납니다.</translation>
    </message>
    <message>
        <source>An element at byte %1 runs past the end of the data or of its item.</source>
        <translation>%1번째 바이트의 요소가 데이터 또는 항목의 끝을 넘어갑니다.</translation>
    </message>
    <message>
        <source>The file is deflated (%1), which this reader does not inflate.</source>
        <translation>파일이 압축(deflate)되어 있으며(%1) 이 판독기는 압축을 풀지 않습니다.</translation>
    </message>
    <message>
        <source>An item at byte %1 stands outside a sequence.</source>
        <translation>%1번째 바이트의 항목이 시퀀스 밖에 있습니다.</translation>
    </message>
    <message>
        <source>The item at byte %1 runs past the end of the data or of its sequence.</source>
        <translation>%1번째 바이트의 항목이 데이터 또는 시퀀스의 끝을 넘어갑니다.</translation>
    </message>
    <message>
        <source>A pixel data fragment at byte %1 has no length.</source>
        <translation>%1번째 바이트의 픽셀 데이터 조각에 길이가 없습니다.</translation>
    </message>
    <message>
        <source>An item delimiter at byte %1 stands outside an item.</source>
        <translation>%1번째 바이트의 항목 구분자가 항목 밖에 있습니다.</translation>
    </message>
    <message>
        <source>A sequence delimiter at byte %1 stands where its sequence cannot end.</source>
        <translation>%1번째 바이트의 시퀀스 구분자가 시퀀스가 끝날 수 없는 위치에 있습니다.</translation>
    </message>
    <message>
        <source>Unknown item tag %1 at byte %2.</source>
        <translation>%2번째 바이트에 알 수 없는 항목 태그 %1이(가) 있습니다.</translation>
    </message>
    <message>
        <source>Element %1 at byte %2 stands where an item should.</source>
        <translation>%2번째 바이트의 요소 %1이(가) 항목이 있어야 할 위치에 있습니다.</translation>
    </message>
    <message>
        <source>Element %1 at byte %2 has an unknown VR.</source>
        <translation>%2번째 바이트의 요소 %1의 VR을 알 수 없습니다.</translation>
    </message>
    <message>
        <source>Element %1 at byte %2 runs past the end of the data or of its item.</source>
        <translation>%2번째 바이트의 요소 %1이(가) 데이터 또는 항목의 끝을 넘어갑니다.</translation>
    </message>
    <message>
        <source>Element %1 at byte %2 has an undefined length its VR cannot have.</source>
        <translation>%2번째 바이트의 요소 %1에 해당 VR이 가질 수 없는 정의되지 않은 길이가 있습니다.</translation>
    </message>
    <message>
        <source>The value of %1 at byte %2 runs past the end of the data or of its item.</source>
        <translation>%2번째 바이트의 %1 값이 데이터 또는 항목의 끝을 넘어갑니다.</translation>
    </message>
    <message>
        <source>%1: its sequences are nested more than %2 levels deep, deeper than any real study; the file is not read.</source>
        <translation>%1: 시퀀스가 %2단계보다 깊게 중첩되어 실제 스터디보다 깊습니다. 파일을 읽지 않습니다.</translation>
    </message>
    <message>
        <source>%1 is not a regular file; it is not read.</source>
        <translation>%1은(는) 일반 파일이 아닙니다. 읽지 않습니다.</translation>
    </message>
    <message>
        <source>The file cannot be read at byte %1.</source>
        <translation>%1 바이트에서 파일을 읽을 수 없습니다.</translation>
    </message>
    <message>
        <source>%1: from byte %2 on it holds only zeros where DICOM elements should stand; it is damaged or no DICOM file, and is not read.</source>
        <translation>%1: %2 바이트부터 DICOM 요소가 있어야 할 자리에 0만 있습니다. 손상되었거나 DICOM 파일이 아니므로 읽지 않습니다.</translation>
    </message>
    <message>
        <source>%1: from byte %2 of its inflated data on it holds only zeros where DICOM elements should stand; it is damaged or no DICOM file, and is not read.</source>
        <translation>%1: 압축을 푼 데이터의 %2 바이트부터 DICOM 요소가 있어야 할 자리에 0만 있습니다. 손상되었거나 DICOM 파일이 아니므로 읽지 않습니다.</translation>
    </message>
</context>
<context>
    <name>FTPInfoMgr</name>
    <message>
        <source>The FTP password is stored as clear text in %1 or its backup copy and could not be removed. Remove it there, or check that the folder can be written.</source>
        <translation>FTP 비밀번호가 %1 또는 그 백업 사본에 평문으로 저장되어 있으며 제거할 수 없었습니다. 그곳에서 직접 제거하거나 폴더에 쓸 수 있는지 확인하십시오.</translation>
    </message>
    <message>
        <source>The FTP password was stored as clear text in %1. No secret store is available on this desktop to keep it safely, so it was removed from the settings files. It is used until the program closes; enter it again in the settings after the next start.</source>
        <translation>FTP 비밀번호가 %1에 평문으로 저장되어 있었습니다. 이 데스크톱에는 비밀번호를 안전하게 보관할 보안 저장소가 없어 설정 파일에서 제거했습니다. 프로그램을 닫을 때까지는 사용되며, 다음 시작 후 설정에서 다시 입력하십시오.</translation>
    </message>
    <message>
        <source>FTP Password</source>
        <translation>FTP 비밀번호</translation>
    </message>
    <message>
        <source>The damaged settings backup %1 held the FTP password as clear text. The password was removed from it.</source>
        <translation>손상된 설정 백업 파일 %1에 FTP 비밀번호가 평문으로 들어 있었습니다. 비밀번호를 파일에서 제거했습니다.</translation>
    </message>
</context>
<context>
    <name>FileRead</name>
    <message>
        <source>the file does not exist</source>
        <translation>파일이 없습니다</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>파일이 아니라 폴더입니다</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>일반 파일이 아닙니다</translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>파일이 %1바이트보다 큽니다</translation>
    </message>
    <message>
        <source>it is a link to %1, where there is no file</source>
        <translation>%1을(를) 가리키는 링크이지만 그곳에 파일이 없습니다</translation>
    </message>
</context>
<context>
    <name>FileSave</name>
    <message>
        <source>the file cannot be created</source>
        <translation>파일을 만들 수 없습니다</translation>
    </message>
    <message>
        <source>writing stopped after %1 of %2 bytes (%3)</source>
        <translation>%2바이트 중 %1바이트를 쓴 뒤 쓰기가 중단되었습니다 (%3)</translation>
    </message>
    <message>
        <source>the data could not be flushed to the disk (%1)</source>
        <translation>데이터를 디스크에 기록할 수 없었습니다 (%1)</translation>
    </message>
    <message>
        <source>only %1 of %2 bytes reached the disk</source>
        <translation>%2바이트 중 %1바이트만 디스크에 기록되었습니다</translation>
    </message>
    <message>
        <source>the new file could not be put in place</source>
        <translation>새 파일로 교체할 수 없었습니다</translation>
    </message>
    <message>
        <source>files saved together must lie in one folder</source>
        <translation>함께 저장하는 파일은 한 폴더에 있어야 합니다</translation>
    </message>
    <message>
        <source>the old file cannot be kept while the new one is put in place (%1)</source>
        <translation>새 파일로 교체하는 동안 기존 파일을 보관할 수 없습니다 (%1)</translation>
    </message>
    <message>
        <source>the new files could not be put in place (%1)</source>
        <translation>새 파일들로 교체할 수 없었습니다 (%1)</translation>
    </message>
    <message>
        <source>the new file is gone from its place</source>
        <translation>새 파일이 제자리에 없습니다</translation>
    </message>
    <message>
        <source>another program keeps this folder locked</source>
        <translation>다른 프로그램이 이 폴더를 잠그고 있습니다</translation>
    </message>
    <message>
        <source>files saved together must be one name with different endings</source>
        <translation>함께 저장하는 파일은 확장자만 다른 같은 이름이어야 합니다</translation>
    </message>
    <message>
        <source>Folder in use</source>
        <translation>사용 중인 폴더</translation>
    </message>
    <message>
        <source>Another program keeps the folder %1 locked. A save there that was stopped cannot be finished now; its files are read as they stand.</source>
        <translation>다른 프로그램이 폴더 %1을(를) 잠그고 있습니다. 그 폴더에서 중단된 저장을 지금 마무리할 수 없으므로 파일을 현재 상태 그대로 읽습니다.</translation>
    </message>
</context>
<context>
    <name>FileStamp</name>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1은(는) 일반 파일이 아닙니다</translation>
    </message>
    <message>
        <source>%1 is another file than the one the study was read from; it was replaced since</source>
        <translation>%1은(는) 검사를 읽었던 파일과 다른 파일입니다. 그 뒤에 교체되었습니다</translation>
    </message>
    <message>
        <source>%1 was changed since the study was read from it</source>
        <translation>%1은(는) 검사를 읽은 뒤에 변경되었습니다</translation>
    </message>
    <message>
        <source>%1 is now a link; only the file the study was read from is taken</source>
        <translation>%1은(는) 이제 링크입니다. 검사를 읽었던 파일만 가져갑니다</translation>
    </message>
    <message>
        <source>%1 is no longer there; it was removed since the study was read</source>
        <translation>%1이(가) 더 이상 없습니다. 검사를 읽은 뒤에 삭제되었습니다</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1을(를) 읽을 수 없습니다: %2</translation>
    </message>
</context>
<context>
    <name>FileTree</name>
    <message>
        <source>cannot create a file in %1: %2</source>
        <translation>%1에 파일을 만들 수 없습니다: %2</translation>
    </message>
    <message>
        <source>cannot create a folder in %1: %2</source>
        <translation>%1에 폴더를 만들 수 없습니다: %2</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1은(는) 일반 파일이 아닙니다</translation>
    </message>
    <message>
        <source>%1 cannot be created: %2</source>
        <translation>%1을(를) 만들 수 없습니다: %2</translation>
    </message>
    <message>
        <source>%1 cannot be removed: %2</source>
        <translation>%1을(를) 지울 수 없습니다: %2</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1을(를) 읽을 수 없습니다: %2</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1을(를) 쓸 수 없습니다: %2</translation>
    </message>
    <message>
        <source>%1 cannot be replaced: %2</source>
        <translation>%1을(를) 바꿀 수 없습니다: %2</translation>
    </message>
    <message>
        <source>%1 cannot be made: %2</source>
        <translation>%1을(를) 만들 수 없습니다: %2</translation>
    </message>
    <message>
        <source>%1 is there and is not a folder</source>
        <translation>%1이(가) 있지만 폴더가 아닙니다</translation>
    </message>
</context>
<context>
    <name>ImageFileReader</name>
    <message>
        <source>the file is larger than %1 MB</source>
        <translation>파일이 %1 MB보다 큽니다</translation>
    </message>
    <message>
        <source>no file is named</source>
        <translation>파일 이름이 없습니다</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>파일이 없습니다</translation>
    </message>
    <message>
        <source>it is a folder, not a picture</source>
        <translation>그림이 아니라 폴더입니다</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>일반 파일이 아닙니다</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>파일이 비어 있습니다</translation>
    </message>
    <message>
        <source>it is not a picture that can be shown</source>
        <translation>표시할 수 있는 그림이 아닙니다</translation>
    </message>
    <message>
        <source>the picture&apos;s size cannot be read</source>
        <translation>그림의 크기를 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>the picture has %1 x %2 pixels, more than %3 million</source>
        <translation>그림이 %1 x %2 픽셀로, %3백만 픽셀보다 큽니다</translation>
    </message>
    <message>
        <source>the picture is damaged or cut off (%1)</source>
        <translation>그림이 손상되었거나 잘려 있습니다 (%1)</translation>
    </message>
    <message>
        <source>the picture is damaged or cut off</source>
        <translation>그림이 손상되었거나 잘려 있습니다</translation>
    </message>
    <message>
        <source>the picture is stored in %1 scans, more than %2; such a picture is damaged or made to stall the program</source>
        <translation>그림이 %1개의 스캔으로 저장되어 %2개를 넘습니다. 이런 그림은 손상되었거나 프로그램을 멈추게 하려고 만든 것입니다</translation>
    </message>
</context>
<context>
    <name>ImageView</name>
    <message>
        <source>Report</source>
        <translation>리포트</translation>
    </message>
    <message>
        <source>Do you want to delete selected image?</source>
        <translation>선택한 이미지를 삭제하시겠습니까?</translation>
    </message>
    <message>
        <source>Delete Image</source>
        <translation>이미지 삭제</translation>
    </message>
    <message>
        <source>Add Arrow</source>
        <translation>화살표 추가</translation>
    </message>
    <message>
        <source>Add Text</source>
        <translation>텍스트 추가</translation>
    </message>
</context>
<context>
    <name>ImplantCatalogue</name>
    <message>
        <source>the catalogue database does not exist</source>
        <translation>카탈로그 데이터베이스가 없습니다</translation>
    </message>
    <message>
        <source>the database cannot be opened</source>
        <translation>데이터베이스를 열 수 없습니다</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>파일이 비어 있습니다</translation>
    </message>
    <message>
        <source>the database is damaged</source>
        <translation>데이터베이스가 손상되었습니다</translation>
    </message>
</context>
<context>
    <name>ImplantModelView</name>
    <message>
        <source>D4</source>
        <translation>D4</translation>
    </message>
    <message>
        <source>D3</source>
        <translation>D3</translation>
    </message>
    <message>
        <source>D2</source>
        <translation>D2</translation>
    </message>
    <message>
        <source>D1</source>
        <translation>D1</translation>
    </message>
</context>
<context>
    <name>ImplantPerspectiveView</name>
    <message>
        <source>[Fixture Info]</source>
        <translation>[픽스처 정보]</translation>
    </message>
    <message>
        <source>ID : </source>
        <translation>ID : </translation>
    </message>
    <message>
        <source>product : </source>
        <translation>제품 : </translation>
    </message>
    <message>
        <source>platform : </source>
        <translation>플랫폼 : </translation>
    </message>
    <message>
        <source> mm</source>
        <translation> mm</translation>
    </message>
    <message>
        <source>body : </source>
        <translation>바디 : </translation>
    </message>
    <message>
        <source>length : </source>
        <translation>길이 : </translation>
    </message>
</context>
<context>
    <name>ImplantStl</name>
    <message>
        <source>the file cannot be read (%1)</source>
        <translation>파일을 읽을 수 없습니다 (%1)</translation>
    </message>
    <message>
        <source>the file holds no whole facet</source>
        <translation>파일에 완전한 면이 하나도 없습니다</translation>
    </message>
    <message>
        <source>facet %1 holds a normal of %2</source>
        <translation>면 %1의 법선 값이 %2입니다</translation>
    </message>
    <message>
        <source>facet %1 holds a vertex at %2</source>
        <translation>면 %1의 꼭짓점 좌표가 %2입니다</translation>
    </message>
</context>
<context>
    <name>InterlockMngr</name>
    <message>
        <source>The host&apos;s input file %1 does not exist or is not a file.</source>
        <translation>호스트 프로그램의 입력 파일 %1이(가) 없거나 파일이 아닙니다.</translation>
    </message>
    <message>
        <source>The host&apos;s output file %1 does not exist or is not a file.</source>
        <translation>호스트 프로그램의 출력 파일 %1이(가) 없거나 파일이 아닙니다.</translation>
    </message>
    <message>
        <source>it is not in the expected form</source>
        <translation>정해진 형식이 아닙니다</translation>
    </message>
    <message>
        <source>The host&apos;s input file %1 cannot be read: %2</source>
        <translation>호스트 프로그램의 입력 파일 %1을(를) 읽을 수 없습니다: %2</translation>
    </message>
    <message>
        <source>The host&apos;s output file %1 cannot be read: %2</source>
        <translation>호스트 프로그램의 출력 파일 %1을(를) 읽을 수 없습니다: %2</translation>
    </message>
    <message>
        <source>%1, listed in it, does not exist</source>
        <translation>파일에 적힌 %1이(가) 없습니다</translation>
    </message>
    <message>
        <source>it announces %1 files and lists %2</source>
        <translation>파일 %1개를 알리지만 %2개만 적혀 있습니다</translation>
    </message>
    <message>
        <source>its FOLDER line names no folder</source>
        <translation>FOLDER 줄에 폴더가 없습니다</translation>
    </message>
</context>
<context>
    <name>LayoutSelectDialog</name>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>%1 폴더를 만들 수 없습니다.</translation>
    </message>
    <message>
        <source>Image Import</source>
        <translation>이미지 가져오기</translation>
    </message>
    <message>
        <source>%1 cannot be copied into the import folder.
%2</source>
        <translation>%1을(를) 가져오기 폴더에 복사할 수 없습니다.
%2</translation>
    </message>
    <message>
        <source>1 Part</source>
        <translation>1분할</translation>
    </message>
    <message>
        <source>2 Part</source>
        <translation>2분할</translation>
    </message>
    <message>
        <source>3 Part Right</source>
        <translation>3분할 오른쪽</translation>
    </message>
    <message>
        <source>3 Part Left</source>
        <translation>3분할 왼쪽</translation>
    </message>
    <message>
        <source>3 Part Top</source>
        <translation>3분할 위</translation>
    </message>
    <message>
        <source>3 Part Bottom</source>
        <translation>3분할 아래</translation>
    </message>
    <message>
        <source>4 Part</source>
        <translation>4분할</translation>
    </message>
    <message>
        <source>Choose Images</source>
        <translation>이미지 선택</translation>
    </message>
</context>
<context>
    <name>LineProfileDialog</name>
    <message>
        <source>Line Profile</source>
        <translation>라인 프로파일</translation>
    </message>
</context>
<context>
    <name>MPRManager</name>
    <message>
        <source>MPRManager</source>
        <translation>MPR</translation>
    </message>
</context>
<context>
    <name>MPRVolumeView</name>
    <message>
        <source>MPRVolumeView</source>
        <translation>MPR 3D 뷰</translation>
    </message>
</context>
<context>
    <name>MainToolManager</name>
    <message>
        <source>MainToolManager</source>
        <translation>도구</translation>
    </message>
    <message>
        <source>Viewport All Reset</source>
        <translation>모든 뷰포트 초기화</translation>
    </message>
    <message>
        <source>Annotation All Reset</source>
        <translation>모든 주석 초기화</translation>
    </message>
    <message>
        <source>Sharpen filter</source>
        <translation>샤프닝 필터</translation>
    </message>
    <message>
        <source>Sharpen filter Hard</source>
        <translation>샤프닝 필터 (강)</translation>
    </message>
    <message>
        <source>MPR Axis On/Off</source>
        <translation>MPR 축 켜기/끄기</translation>
    </message>
    <message>
        <source>Measurement(2D)</source>
        <translation>측정(2D)</translation>
    </message>
    <message>
        <source>Annotation Group</source>
        <translation>주석 그룹</translation>
    </message>
    <message>
        <source>Capture Group</source>
        <translation>캡처 그룹</translation>
    </message>
    <message>
        <source>2D Brightness</source>
        <translation>2D 밝기</translation>
    </message>
    <message>
        <source>2D Contrast</source>
        <translation>2D 대비</translation>
    </message>
    <message>
        <source>3D HU</source>
        <translation>3D HU</translation>
    </message>
    <message>
        <source>ARROW</source>
        <translation>화살표</translation>
    </message>
    <message>
        <source>CIRCLE</source>
        <translation>원</translation>
    </message>
    <message>
        <source>TEXT</source>
        <translation>텍스트</translation>
    </message>
    <message>
        <source>2D Area Measurement</source>
        <translation>2D 면적 측정</translation>
    </message>
    <message>
        <source>2D Path Measurement</source>
        <translation>2D 경로 측정</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>거리</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>각도</translation>
    </message>
    <message>
        <source>LineProfile</source>
        <translation>라인 프로파일</translation>
    </message>
    <message>
        <source>Full area capture</source>
        <translation>전체 화면 캡처</translation>
    </message>
    <message>
        <source>Frame area capture</source>
        <translation>프레임 영역 캡처</translation>
    </message>
    <message>
        <source>Free area capture</source>
        <translation>자유 영역 캡처</translation>
    </message>
    <message>
        <source>Capture Thumbnail View</source>
        <translation>캡처 썸네일 보기</translation>
    </message>
    <message>
        <source>Basic Operations</source>
        <translation>기본 조작</translation>
    </message>
    <message>
        <source>Inferior Alveolar Nerve</source>
        <translation>하치조신경</translation>
    </message>
    <message>
        <source>Fixture</source>
        <translation>픽스처</translation>
    </message>
    <message>
        <source>Screen capture &amp;&amp; Report</source>
        <translation>화면 캡처 &amp;&amp; 리포트</translation>
    </message>
    <message>
        <source>Variety Views</source>
        <translation>다양한 뷰</translation>
    </message>
    <message>
        <source>project file</source>
        <translation>프로젝트 파일</translation>
    </message>
    <message>
        <source>Please load dicom file.</source>
        <translation>DICOM 파일을 불러오십시오.</translation>
    </message>
    <message>
        <source>reset viewport</source>
        <translation>뷰포트 초기화</translation>
    </message>
    <message>
        <source>Do you want to reset all viewports?</source>
        <translation>모든 뷰포트를 초기화하시겠습니까?</translation>
    </message>
    <message>
        <source>Reset All Annotation</source>
        <translation>모든 주석 초기화</translation>
    </message>
    <message>
        <source>Do you want to reset all annotations?</source>
        <translation>모든 주석을 초기화하시겠습니까?</translation>
    </message>
    <message>
        <source>Haundsfield unit</source>
        <translation>하운스필드 단위</translation>
    </message>
    <message>
        <source>Project Save</source>
        <translation>프로젝트 저장</translation>
    </message>
    <message>
        <source>Save (*.ict)</source>
        <translation>저장 (*.ict)</translation>
    </message>
</context>
<context>
    <name>MainXMLConfigManager</name>
    <message>
        <source>The settings file %1 was damaged and has been restored from its backup copy. Changes made since the backup was taken are lost.

The damaged file is kept as %2.</source>
        <translation>설정 파일 %1이(가) 손상되어 백업 사본에서 복원했습니다. 백업 이후에 변경한 설정은 사라졌습니다.

손상된 파일은 %2(으)로 보관했습니다.</translation>
    </message>
    <message>
        <source>The settings file %1 was damaged and no usable backup copy was found, so the default settings are used.

The damaged file is kept as %2.</source>
        <translation>설정 파일 %1이(가) 손상되었고 사용할 수 있는 백업 사본이 없어 기본 설정을 사용합니다.

손상된 파일은 %2(으)로 보관했습니다.</translation>
    </message>
    <message>
        <source>The settings file %1 was missing and has been restored from its backup copy. Changes made since the backup was taken are lost.</source>
        <translation>설정 파일 %1이(가) 없어 백업 사본에서 복원했습니다. 백업 이후에 변경한 설정은 사라졌습니다.</translation>
    </message>
    <message>
        <source>The settings file %1 was missing and its backup copy cannot be used, so the default settings are used.</source>
        <translation>설정 파일 %1이(가) 없고 백업 사본도 사용할 수 없어 기본 설정을 사용합니다.</translation>
    </message>
    <message>
        <source>Settings Restored</source>
        <translation>설정 복원됨</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a usable value; the entry is left out.</source>
        <translation>%1: &quot;%2&quot;은(는) 사용할 수 없는 값이므로 이 항목은 제외됩니다.</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a usable value; the default %3 is used.</source>
        <translation>%1: &quot;%2&quot;은(는) 사용할 수 없는 값이므로 기본값 %3을(를) 사용합니다.</translation>
    </message>
    <message>
        <source>Some settings in %1 cannot be used:
%2</source>
        <translation>%1의 일부 설정을 사용할 수 없습니다:
%2</translation>
    </message>
    <message>
        <source>%1: the settings file on disk cannot be read to keep a backup copy</source>
        <translation>%1: 백업 사본을 만들기 위해 디스크의 설정 파일을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>The FTP password it held in clear text was left out of the copy.</source>
        <translation>파일에 평문으로 있던 FTP 비밀번호는 보관한 사본에서 지웠습니다.</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read: %2

The default settings are used, and changed settings are not saved until the file can be read.</source>
        <translation>설정 파일 %1을(를) 읽을 수 없습니다: %2

기본 설정을 사용하며, 파일을 읽을 수 있을 때까지 바꾼 설정은 저장되지 않습니다.</translation>
    </message>
    <message>
        <source>Settings File Error</source>
        <translation>설정 파일 오류</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be used: %2. Nothing was changed and nothing was written in its place.

The default settings are used, and changed settings are not saved; once the file is there again (a network share mounted, for instance), it is used from the next start.</source>
        <translation>설정 파일 %1을(를) 사용할 수 없습니다: %2. 아무것도 바꾸지 않았고 그 자리에 아무것도 쓰지 않았습니다.

기본 설정을 사용하며, 바꾼 설정은 저장되지 않습니다. 파일이 다시 그 자리에 있으면(예: 네트워크 공유가 연결되면) 다음 시작부터 사용됩니다.</translation>
    </message>
    <message>
        <source>%1: the settings file cannot be used (%2); nothing is saved over it</source>
        <translation>%1: 설정 파일을 사용할 수 없어(%2) 그 위에 아무것도 저장하지 않습니다</translation>
    </message>
</context>
<context>
    <name>MarchingCubePoly</name>
    <message>
        <source>The surface has too many triangles for an STL file.</source>
        <translation>표면의 삼각형이 STL 파일에 담기에 너무 많습니다.</translation>
    </message>
    <message>
        <source>Writing the STL file failed: %1</source>
        <translation>STL 파일 쓰기 실패: %1</translation>
    </message>
    <message>
        <source>No study is open.</source>
        <translation>열린 검사가 없습니다.</translation>
    </message>
    <message>
        <source>The study is too small for a surface.</source>
        <translation>검사가 너무 작아 표면을 만들 수 없습니다.</translation>
    </message>
    <message>
        <source>Cannot create %1: %2</source>
        <translation>%1을(를) 만들 수 없습니다: %2</translation>
    </message>
    <message>
        <source>There is no transfer-function preset to take the threshold from.</source>
        <translation>임계값을 가져올 전달 함수 프리셋이 없습니다.</translation>
    </message>
    <message>
        <source>There is not enough memory to make the surface of this study.</source>
        <translation>이 검사의 표면을 만들 메모리가 부족합니다.</translation>
    </message>
    <message>
        <source>Making the surface failed: %1</source>
        <translation>표면을 만들지 못했습니다: %1</translation>
    </message>
</context>
<context>
    <name>MeasureDrawer</name>
    <message>
        <source>Dis : %1 mm</source>
        <translation>거리 : %1 mm</translation>
    </message>
    <message>
        <source>Average : %1</source>
        <translation>평균 : %1</translation>
    </message>
    <message>
        <source>Minimum : %1</source>
        <translation>최소 : %1</translation>
    </message>
    <message>
        <source>Maximum : %1</source>
        <translation>최대 : %1</translation>
    </message>
    <message>
        <source>Std : %1</source>
        <translation>표준편차 : %1</translation>
    </message>
    <message>
        <source>Internal : %1 deg</source>
        <translation>내각 : %1°</translation>
    </message>
    <message>
        <source>External : %1 deg</source>
        <translation>외각 : %1°</translation>
    </message>
    <message>
        <source>Angle : %1</source>
        <translation>각도 : %1</translation>
    </message>
</context>
<context>
    <name>ModeHint</name>
    <message>
        <source>Click along the arch to add curve points. Double-click ends the curve.</source>
        <translation>악궁을 따라 클릭하여 곡선 점을 추가하십시오. 더블클릭하면 곡선이 끝납니다.</translation>
    </message>
    <message>
        <source>Click along the canal to add nerve points. Double-click ends the nerve.</source>
        <translation>신경관을 따라 클릭하여 신경 점을 추가하십시오. 더블클릭하면 신경이 끝납니다.</translation>
    </message>
    <message>
        <source>Double-click on the bone in the 3D view to place the fixture. Esc cancels.</source>
        <translation>3D 뷰의 뼈 위를 더블클릭하여 픽스처를 식립하십시오. Esc 키로 취소합니다.</translation>
    </message>
</context>
<context>
    <name>MprAddControls</name>
    <message>
        <source>&lt;font color=&apos;white&apos;&gt;3D+2D&lt;/font&gt;</source>
        <translation>&lt;font color=&apos;white&apos;&gt;3D+2D&lt;/font&gt;</translation>
    </message>
    <message>
        <source>Clipping</source>
        <translation>클리핑</translation>
    </message>
    <message>
        <source>Add Fixture</source>
        <translation>픽스처 추가</translation>
    </message>
    <message>
        <source>2D+3D All On/off</source>
        <translation>2D+3D 모두 켜기/끄기</translation>
    </message>
    <message>
        <source>Sagittal</source>
        <translation>시상면</translation>
    </message>
    <message>
        <source>Coronal</source>
        <translation>관상면</translation>
    </message>
    <message>
        <source>Axial</source>
        <translation>축상면</translation>
    </message>
    <message>
        <source>Slice Info</source>
        <translation>슬라이스 정보</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>두께</translation>
    </message>
    <message>
        <source>Transfer Function</source>
        <translation>전달 함수</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Flipping</source>
        <translation>뒤집기</translation>
    </message>
    <message>
        <source>2D+3D Image</source>
        <translation>2D+3D 영상</translation>
    </message>
    <message>
        <source>Show or hide the slice settings</source>
        <translation>슬라이스 설정 표시/숨기기</translation>
    </message>
</context>
<context>
    <name>PanoramaManager</name>
    <message>
        <source>Abutment</source>
        <translation>어버트먼트</translation>
    </message>
    <message>
        <source>Not Found Abutment File</source>
        <translation>어버트먼트 파일을 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>Crown</source>
        <translation>크라운</translation>
    </message>
    <message>
        <source>Not Found Crown File</source>
        <translation>크라운 파일을 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>Please Load Dicom Files</source>
        <translation>DICOM 파일을 불러오십시오</translation>
    </message>
    <message>
        <source>Fixture %1: not in the implant catalogue</source>
        <translation>픽스처 %1: 임플란트 카탈로그에 없습니다</translation>
    </message>
    <message>
        <source>Abutment %1 %2/%3/%4: not in the implant catalogue</source>
        <translation>어버트먼트 %1 %2/%3/%4: 임플란트 카탈로그에 없습니다</translation>
    </message>
    <message>
        <source>Crown of tooth %1: not in the implant catalogue</source>
        <translation>치아 %1의 크라운: 임플란트 카탈로그에 없습니다</translation>
    </message>
    <message>
        <source>Error - Load fail</source>
        <translation>오류 - 불러오기 실패</translation>
    </message>
    <message>
        <source>Failed to load fixture file</source>
        <translation>픽스처 파일을 불러오지 못했습니다</translation>
    </message>
    <message>
        <source>Failed to load the stl file. Can not update data for current fixture.</source>
        <translation>STL 파일을 불러오지 못했습니다. 현재 픽스처의 데이터를 갱신할 수 없습니다.</translation>
    </message>
    <message>
        <source>%1: its model could not be read</source>
        <translation>%1: 모델을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>Load Failed</source>
        <translation>불러오기 실패</translation>
    </message>
    <message>
        <source>These implants of the plan could not be re-created:</source>
        <translation>계획의 다음 임플란트를 다시 만들지 못했습니다:</translation>
    </message>
    <message>
        <source>The model %1 was refused: %2</source>
        <translation>모델 %1이(가) 거부되었습니다: %2</translation>
    </message>
</context>
<context>
    <name>PanoramaVolumeView</name>
    <message>
        <source>Warning!!!</source>
        <translation>경고!!!</translation>
    </message>
</context>
<context>
    <name>PanoramaWidget</name>
    <message>
        <source>Manual Draw Curve</source>
        <translation>수동 곡선 그리기</translation>
    </message>
    <message>
        <source>Do you want draw new curve?</source>
        <translation>새 곡선을 그리시겠습니까?</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>알림</translation>
    </message>
    <message>
        <source>More than 2 Points Necessary</source>
        <translation>2개 이상의 점이 필요합니다</translation>
    </message>
    <message>
        <source>Please load dicom data</source>
        <translation>DICOM 데이터를 불러오십시오</translation>
    </message>
    <message>
        <source>Dicom Crop</source>
        <translation>DICOM 자르기</translation>
    </message>
    <message>
        <source>All Dicom Images wiil be initalized.</source>
        <translation>모든 DICOM 영상이 초기화됩니다.</translation>
    </message>
    <message>
        <source>Are you want to Dicom Crop Run?</source>
        <translation>DICOM 자르기를 실행하시겠습니까?</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>고정</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>고정 해제</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>숨기기</translation>
    </message>
    <message>
        <source>Error - Load fail</source>
        <translation>오류 - 불러오기 실패</translation>
    </message>
    <message>
        <source>This combination is not in the implant catalogue.</source>
        <translation>이 조합은 임플란트 카탈로그에 없습니다.</translation>
    </message>
    <message>
        <source>Failed to load fixture file.</source>
        <translation>픽스처 파일을 불러오지 못했습니다.</translation>
    </message>
    <message>
        <source>Abutment</source>
        <translation>어버트먼트</translation>
    </message>
    <message>
        <source>Not Found Abutment File</source>
        <translation>어버트먼트 파일을 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>Failed to load abutment file.</source>
        <translation>어버트먼트 파일을 불러오지 못했습니다.</translation>
    </message>
    <message>
        <source>The model %1 was refused: %2</source>
        <translation>모델 %1이(가) 거부되었습니다: %2</translation>
    </message>
</context>
<context>
    <name>PieMenu</name>
    <message>
        <source>2D_ROI</source>
        <translation>2D 관심 영역</translation>
    </message>
    <message>
        <source>2D_Distance</source>
        <translation>2D 거리</translation>
    </message>
    <message>
        <source>2D_Angle</source>
        <translation>2D 각도</translation>
    </message>
    <message>
        <source>2D_LineProfile</source>
        <translation>2D 라인 프로파일</translation>
    </message>
</context>
<context>
    <name>ProjectFile</name>
    <message>
        <source>cannot create the folder %1</source>
        <translation>%1 폴더를 만들 수 없습니다</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1이(가) 없습니다</translation>
    </message>
    <message>
        <source>cannot create the folder of %1</source>
        <translation>%1의 폴더를 만들 수 없습니다</translation>
    </message>
    <message>
        <source>the screenshot could not be encoded</source>
        <translation>스크린샷을 인코딩할 수 없습니다</translation>
    </message>
    <message>
        <source>the file is larger than any project (%1 bytes)</source>
        <translation>파일이 어떤 프로젝트보다 큽니다 (%1바이트)</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>%1행</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a finite number (%2)</source>
        <translation>&quot;%1&quot;이(가) 유한한 숫자가 아닙니다 (%2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds &quot;%2&quot;, not a number (%3)</source>
        <translation>&quot;%1&quot;에 숫자가 아닌 &quot;%2&quot;이(가) 있습니다 (%3)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number (%2)</source>
        <translation>&quot;%1&quot;이(가) 정수가 아닙니다 (%2)</translation>
    </message>
    <message>
        <source>the file is damaged: %1 (%2)</source>
        <translation>파일이 손상되었습니다: %1 (%2)</translation>
    </message>
    <message>
        <source>the file declares a document type, which a project file never does</source>
        <translation>파일에 문서 형식 선언이 있습니다. 프로젝트 파일에는 없는 것입니다</translation>
    </message>
    <message>
        <source>the file is not a project of this program (its root is &quot;%1&quot;)</source>
        <translation>이 프로그램의 프로젝트 파일이 아닙니다 (루트가 &quot;%1&quot;)</translation>
    </message>
    <message>
        <source>content after the end of the project (%1)</source>
        <translation>프로젝트 끝 뒤에 내용이 있습니다 (%1)</translation>
    </message>
    <message>
        <source>the file ends before the project does: it is cut off (%1)</source>
        <translation>프로젝트가 끝나기 전에 파일이 끝납니다: 잘린 파일입니다 (%1)</translation>
    </message>
    <message>
        <source>the file holds no project</source>
        <translation>파일에 프로젝트가 없습니다</translation>
    </message>
    <message>
        <source>the project was made by another version of the program (version &quot;%1&quot;)</source>
        <translation>다른 버전의 프로그램에서 만든 프로젝트입니다 (버전 &quot;%1&quot;)</translation>
    </message>
    <message>
        <source>the study path does not decipher (%1)</source>
        <translation>검사 경로를 해독할 수 없습니다 (%1)</translation>
    </message>
    <message>
        <source>a nerve canal&apos;s point count %1 does not match its values (%2)</source>
        <translation>신경관의 점 개수 %1이(가) 값과 맞지 않습니다 (%2)</translation>
    </message>
    <message>
        <source>the curve&apos;s size %1 does not match its values (%2)</source>
        <translation>곡선의 크기 %1이(가) 값과 맞지 않습니다 (%2)</translation>
    </message>
    <message>
        <source>the list of view &quot;%1&quot; has no count (%2)</source>
        <translation>&quot;%1&quot; 뷰의 목록에 개수가 없습니다 (%2)</translation>
    </message>
    <message>
        <source>the count &quot;%1&quot; of view &quot;%2&quot; is not valid (%3)</source>
        <translation>&quot;%2&quot; 뷰의 개수 &quot;%1&quot;이(가) 올바르지 않습니다 (%3)</translation>
    </message>
    <message>
        <source>view &quot;%1&quot; holds an unknown record &quot;%2&quot; (%3)</source>
        <translation>&quot;%1&quot; 뷰에 알 수 없는 기록 &quot;%2&quot;이(가) 있습니다 (%3)</translation>
    </message>
    <message>
        <source>a %1&apos;s point count is not valid (%2)</source>
        <translation>%1의 점 개수가 올바르지 않습니다 (%2)</translation>
    </message>
    <message>
        <source>a %1 holds an unknown element &quot;%2&quot; (%3)</source>
        <translation>%1에 알 수 없는 요소 &quot;%2&quot;이(가) 있습니다 (%3)</translation>
    </message>
    <message>
        <source>the points of a %1 are out of order (%2)</source>
        <translation>%1의 점 순서가 올바르지 않습니다 (%2)</translation>
    </message>
    <message>
        <source>a %1 holds more points than its kind (%2)</source>
        <translation>%1에 종류보다 많은 점이 있습니다 (%2)</translation>
    </message>
    <message>
        <source>a point of a %1 lacks a coordinate (%2)</source>
        <translation>%1의 점에 좌표가 없습니다 (%2)</translation>
    </message>
    <message>
        <source>a %1 has no point count (%2)</source>
        <translation>%1에 점 개수가 없습니다 (%2)</translation>
    </message>
    <message>
        <source>a %1 holds %2 points where %3 belong (%4)</source>
        <translation>%1에 점이 %3개가 아닌 %2개 있습니다 (%4)</translation>
    </message>
    <message>
        <source>a %1 holds no points (%2)</source>
        <translation>%1에 점이 없습니다 (%2)</translation>
    </message>
    <message>
        <source>the count of view &quot;%1&quot; does not match its records (%2)</source>
        <translation>&quot;%1&quot; 뷰의 개수가 기록과 맞지 않습니다 (%2)</translation>
    </message>
    <message>
        <source>crown %1 (tooth %2): its fixture was not placed</source>
        <translation>크라운 %1 (치아 %2): 픽스처가 식립되지 않았습니다</translation>
    </message>
    <message>
        <source>the arch curve: the panorama work space is not open</source>
        <translation>악궁 곡선: 파노라마 작업 공간이 열려 있지 않습니다</translation>
    </message>
    <message>
        <source>panorama</source>
        <translation>파노라마</translation>
    </message>
    <message>
        <source>cross-section</source>
        <translation>단면</translation>
    </message>
    <message>
        <source>File Open Error</source>
        <translation>파일 열기 오류</translation>
    </message>
    <message>
        <source>Error: Cannot read file %1: %2</source>
        <translation>오류: %1 파일을 읽을 수 없습니다: %2</translation>
    </message>
    <message>
        <source>the project names no study and no study is open</source>
        <translation>프로젝트에 검사가 지정되지 않았고 열린 검사도 없습니다</translation>
    </message>
    <message>
        <source>its study %1 is not there or is not a DICOM study</source>
        <translation>검사 %1이(가) 없거나 DICOM 검사가 아닙니다</translation>
    </message>
    <message>
        <source>its study %1 could not be loaded; no plan was applied</source>
        <translation>검사 %1을(를) 불러올 수 없어 계획을 적용하지 않았습니다</translation>
    </message>
    <message>
        <source>Project loaded in part</source>
        <translation>프로젝트 일부만 불러옴</translation>
    </message>
    <message>
        <source>The project %1 was loaded, but these parts could not be restored:
%2</source>
        <translation>프로젝트 %1을(를) 불러왔지만 다음 부분은 복원하지 못했습니다:
%2</translation>
    </message>
    <message>
        <source>MPR</source>
        <translation>MPR</translation>
    </message>
    <message>
        <source>fixture %1 (tooth %2, %3): the panorama work space is not open</source>
        <translation>픽스처 %1 (치아 %2, %3): 파노라마 작업 공간이 열려 있지 않습니다</translation>
    </message>
    <message>
        <source>fixture %1 (tooth %2, %3): it could not be re-created</source>
        <translation>픽스처 %1 (치아 %2, %3): 다시 만들지 못했습니다</translation>
    </message>
    <message>
        <source>the abutment of fixture %1 (%2): it could not be re-created</source>
        <translation>픽스처 %1의 어버트먼트 (%2): 다시 만들지 못했습니다</translation>
    </message>
    <message>
        <source>crown %1 (tooth %2): it could not be re-created</source>
        <translation>크라운 %1 (치아 %2): 다시 만들지 못했습니다</translation>
    </message>
    <message>
        <source>%1 measurement(s) of the %2 view %3: that view is not open or keeps no measurements</source>
        <translation>%2 뷰 %3의 측정 %1개: 해당 뷰가 열려 있지 않거나 측정을 보관하지 않습니다</translation>
    </message>
    <message>
        <source>%1 measurement(s) of the %2 view %3: of a kind this version cannot show</source>
        <translation>%2 뷰 %3의 측정 %1개: 이 버전에서 표시할 수 없는 종류입니다</translation>
    </message>
    <message>
        <source>the file holds more than %1 nerve canals (%2)</source>
        <translation>파일에 신경관이 %1개보다 많습니다 (%2)</translation>
    </message>
    <message>
        <source>the file holds more than %1 fixtures (%2)</source>
        <translation>파일에 픽스처가 %1개보다 많습니다 (%2)</translation>
    </message>
    <message>
        <source>the file holds more than %1 crowns (%2)</source>
        <translation>파일에 크라운이 %1개보다 많습니다 (%2)</translation>
    </message>
    <message>
        <source>a nerve canal holds %1 points, more than the %2 a canal can hold (%3)</source>
        <translation>신경관의 점이 %1개로, 신경관 하나가 가질 수 있는 %2개보다 많습니다 (%3)</translation>
    </message>
    <message>
        <source>the view lists hold more than %1 records together (%2)</source>
        <translation>뷰 목록의 기록이 모두 합쳐 %1개보다 많습니다 (%2)</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1을(를) 읽을 수 없습니다: %2</translation>
    </message>
</context>
<context>
    <name>ProjectLoad</name>
    <message>
        <source>LoadProject</source>
        <translation>프로젝트 불러오기</translation>
    </message>
    <message>
        <source>Save FIle List</source>
        <translation>저장 파일 목록</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>코멘트</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>불러오기</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>폴더 선택</translation>
    </message>
    <message>
        <source>Select Directory</source>
        <translation>폴더 선택</translation>
    </message>
    <message>
        <source>This project cannot be read: %1</source>
        <translation>이 프로젝트를 읽을 수 없습니다: %1</translation>
    </message>
</context>
<context>
    <name>ProjectLoadDlg</name>
    <message>
        <source>Load Project</source>
        <translation>프로젝트 불러오기</translation>
    </message>
    <message>
        <source>Current Project List</source>
        <translation>현재 프로젝트 목록</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>열기</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Error - Initialize</source>
        <translation>오류 - 초기화</translation>
    </message>
    <message>
        <source>Failed to Initialize Project Dialog.</source>
        <translation>프로젝트 대화상자를 초기화하지 못했습니다.</translation>
    </message>
</context>
<context>
    <name>ProjectSaveDlg</name>
    <message>
        <source>Screen Shot</source>
        <translation>스크린샷</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>파일 이름</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>코멘트</translation>
    </message>
    <message>
        <source>DICOM Save</source>
        <translation>DICOM 저장</translation>
    </message>
    <message>
        <source>Export Viewer</source>
        <translation>뷰어 내보내기</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>저장</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>File Write Error</source>
        <translation>파일 쓰기 오류</translation>
    </message>
    <message>
        <source>Can not Write Dicom File Path !!!</source>
        <translation>DICOM 파일 경로에 쓸 수 없습니다!</translation>
    </message>
    <message>
        <source>Can not Save File: %1</source>
        <translation>파일을 저장할 수 없습니다: %1</translation>
    </message>
    <message>
        <source>Save complete</source>
        <translation>저장 완료</translation>
    </message>
    <message>
        <source>Save File: %1</source>
        <translation>저장 파일: %1</translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation>저장 오류</translation>
    </message>
    <message>
        <source>File Name is Empty</source>
        <translation>파일 이름이 비어 있습니다</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>외 %1개</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>파일 저장</translation>
    </message>
    <message>
        <source>These files already exist and will be replaced:
%1
Do you want to overwrite?</source>
        <translation>다음 파일이 이미 있으며 바뀝니다:
%1
덮어쓰시겠습니까?</translation>
    </message>
    <message>
        <source>Select Directory</source>
        <translation>폴더 선택</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>오류</translation>
    </message>
    <message>
        <source>DICOM File Copy Error: the open study&apos;s folder is not known.</source>
        <translation>DICOM 파일 복사 오류: 열린 검사의 폴더를 알 수 없습니다.</translation>
    </message>
    <message>
        <source>DICOM File Copy Error: the chosen folder lies inside the study&apos;s folder %1.</source>
        <translation>DICOM 파일 복사 오류: 선택한 폴더가 검사 폴더 %1 안에 있습니다.</translation>
    </message>
    <message>
        <source>DICOM File Copy Error: %1</source>
        <translation>DICOM 파일 복사 오류: %1</translation>
    </message>
    <message>
        <source>Export Option</source>
        <translation>내보내기 옵션</translation>
    </message>
    <message>
        <source>Do you Want Burn CD Media?</source>
        <translation>CD를 굽겠습니까?</translation>
    </message>
    <message>
        <source>Burn CD</source>
        <translation>CD 굽기</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>폴더 선택</translation>
    </message>
    <message>
        <source>The open study&apos;s folder is not known: nothing was exported.</source>
        <translation>열린 검사의 폴더를 알 수 없어 아무것도 내보내지 않았습니다.</translation>
    </message>
    <message>
        <source>the study could not be packed into %1</source>
        <translation>검사를 %1(으)로 압축할 수 없습니다</translation>
    </message>
    <message>
        <source>This folder holds a portable solvaneViewer with one patient&apos;s study and plan.
The other computer needs 64-bit Linux with Qt 5.15, DCMTK, Crypto++, minizip and OpenGL 3.3 installed.
Start solvaneViewer.sh; the study is in solvane/DicomComp.zip and the plan in solvane/info.xml.
</source>
        <translation>이 폴더에는 한 환자의 검사와 계획이 담긴 휴대용 solvaneViewer가 있습니다.
다른 컴퓨터에는 Qt 5.15, DCMTK, Crypto++, minizip, OpenGL 3.3이 설치된 64비트 Linux가 필요합니다.
solvaneViewer.sh를 실행하십시오. 검사는 solvane/DicomComp.zip, 계획은 solvane/info.xml에 있습니다.
</translation>
    </message>
    <message>
        <source>The export could not be assembled: %1</source>
        <translation>내보낼 파일을 모을 수 없습니다: %1</translation>
    </message>
    <message>
        <source>No CD-burning program is set. The export stays in %1.</source>
        <translation>CD 굽기 프로그램이 설정되지 않았습니다. 내보낸 파일은 %1에 남아 있습니다.</translation>
    </message>
    <message>
        <source>The CD-burning program %1 could not be started. The export stays in %2.</source>
        <translation>CD 굽기 프로그램 %1을(를) 시작할 수 없습니다. 내보낸 파일은 %2에 남아 있습니다.</translation>
    </message>
    <message>
        <source>The export cannot be placed in %1.</source>
        <translation>내보낸 파일을 %1에 둘 수 없습니다.</translation>
    </message>
    <message>
        <source>%1 already exists. Do you want to replace it?</source>
        <translation>%1이(가) 이미 있습니다. 바꾸시겠습니까?</translation>
    </message>
    <message>
        <source>The export could not be copied: %1</source>
        <translation>내보낸 파일을 복사할 수 없습니다: %1</translation>
    </message>
    <message>
        <source>solvane3DViewer</source>
        <translation>solvane3DViewer</translation>
    </message>
    <message>
        <source>export viewer completed</source>
        <translation>뷰어 내보내기 완료</translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation>프로젝트 저장</translation>
    </message>
    <message>
        <source>DICOM File Copy Error: the files of the open study are not known.</source>
        <translation>DICOM 파일 복사 오류: 열린 검사의 파일을 알 수 없습니다.</translation>
    </message>
    <message>
        <source>The files of the open study are not known: nothing was exported.</source>
        <translation>열린 검사의 파일을 알 수 없어 아무것도 내보내지 않았습니다.</translation>
    </message>
    <message>
        <source>%1 could not be replaced: %2</source>
        <translation>%1을(를) 바꿀 수 없습니다: %2</translation>
    </message>
    <message>
        <source>The export cannot be placed in %1: it would replace %2, which this program uses.</source>
        <translation>%1에 내보낼 수 없습니다: 이 프로그램이 사용하는 %2을(를) 바꾸게 됩니다.</translation>
    </message>
    <message>
        <source>The project folder %1 cannot be made: %2. Nothing was saved.</source>
        <translation>프로젝트 폴더 %1을(를) 만들 수 없습니다: %2. 아무것도 저장하지 않았습니다.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>solvaneViewer</source>
        <translation>solvaneViewer</translation>
    </message>
    <message>
        <source>Update information exists Do you want to update?</source>
        <translation>새 업데이트가 있습니다. 업데이트하시겠습니까?</translation>
    </message>
    <message>
        <source>Update Completed</source>
        <translation>업데이트가 완료되었습니다</translation>
    </message>
    <message>
        <source>Interlock Error</source>
        <translation>연동 오류</translation>
    </message>
    <message>
        <source>The host program&apos;s start needs both &quot;/read:&quot; and &quot;/out:&quot;.
The viewer starts without the host program.</source>
        <translation>호스트 프로그램에서 시작하려면 &quot;/read:&quot;와 &quot;/out:&quot;이 모두 필요합니다.
뷰어를 호스트 프로그램 없이 시작합니다.</translation>
    </message>
    <message>
        <source>D3DX Init Fail</source>
        <translation>그래픽 장치 초기화 실패</translation>
    </message>
    <message>
        <source>fx file load error volume</source>
        <translation>셰이더 파일 불러오기 오류 (volume)</translation>
    </message>
    <message>
        <source>fx compile error1</source>
        <translation>셰이더 컴파일 오류 1</translation>
    </message>
    <message>
        <source>fx file load error solvaneViewer.asm</source>
        <translation>셰이더 파일 불러오기 오류 (solvaneViewer.asm)</translation>
    </message>
    <message>
        <source>fx file load error 33</source>
        <translation>셰이더 파일 불러오기 오류 33</translation>
    </message>
    <message>
        <source>font create error</source>
        <translation>글꼴 생성 오류</translation>
    </message>
    <message>
        <source>Error : Texture Generation Failed !!</source>
        <translation>오류 : 텍스처를 생성하지 못했습니다 !!</translation>
    </message>
    <message>
        <source>Fail open DB</source>
        <translation>데이터베이스를 열 수 없습니다</translation>
    </message>
    <message>
        <source>Not Fixture</source>
        <translation>픽스처가 아닙니다</translation>
    </message>
    <message>
        <source>Compress Files...</source>
        <translation>파일 압축 중...</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>폴더 열기</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>모든 파일 (*)</translation>
    </message>
    <message>
        <source>Load (*.dcm)</source>
        <translation>불러오기 (*.dcm)</translation>
    </message>
    <message>
        <source>DICOMDIR (DICOMDIR dicomdir)</source>
        <translation>DICOMDIR (DICOMDIR dicomdir)</translation>
    </message>
    <message>
        <source>File Open Error</source>
        <translation>파일 열기 오류</translation>
    </message>
    <message>
        <source>The study could not be opened.
%1</source>
        <translation>검사를 열 수 없습니다.
%1</translation>
    </message>
    <message>
        <source>Opening the study</source>
        <translation>검사를 여는 중</translation>
    </message>
    <message>
        <source>Loading Dicom Files...</source>
        <translation>DICOM 파일을 불러오는 중...</translation>
    </message>
    <message>
        <source>HardWare Texture... </source>
        <translation>하드웨어 텍스처 생성 중... </translation>
    </message>
    <message>
        <source>Dis : %1 mm</source>
        <translation>거리 : %1 mm</translation>
    </message>
    <message>
        <source>Internal : %1 deg</source>
        <translation>내각 : %1°</translation>
    </message>
    <message>
        <source>External : %1 deg</source>
        <translation>외각 : %1°</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>The implant catalogue %1 was damaged (%2) and has been rebuilt from its scripts.

The damaged file is kept as %3.</source>
        <translation>임플란트 카탈로그 %1이(가) 손상되어(%2) 스크립트로부터 다시 만들었습니다.

손상된 파일은 %3(으)로 보관되어 있습니다.</translation>
    </message>
    <message>
        <source>Select a dcm file to open</source>
        <translation>열 DICOM 파일 선택</translation>
    </message>
    <message>
        <source>SoftWare Texture... </source>
        <translation>소프트웨어로 볼륨을 준비하는 중...</translation>
    </message>
    <message>
        <source>%1: there is not enough memory for its volume of %2 x %3 x %4 voxels; the study is too large for the memory this computer has free.</source>
        <translation>%1: %2 x %3 x %4 복셀 볼륨을 위한 메모리가 부족합니다. 이 컴퓨터의 남은 메모리에 비해 검사가 너무 큽니다.</translation>
    </message>
    <message>
        <source>%1: the graphics device cannot hold its volume of %2 x %3 x %4 voxels; the study is too large for this computer.</source>
        <translation>%1: 그래픽 장치가 %2 x %3 x %4 복셀 볼륨을 담을 수 없습니다. 이 컴퓨터에 비해 검사가 너무 큽니다.</translation>
    </message>
    <message>
        <source>%1: its volume could not be loaded into the graphics device.</source>
        <translation>%1: 볼륨을 그래픽 장치에 올릴 수 없습니다.</translation>
    </message>
    <message>
        <source>A solvaneViewer is already running, but it does not answer. Close it and start again.</source>
        <translation>solvaneViewer가 이미 실행 중이지만 응답하지 않습니다. 그 창을 닫고 다시 시작하십시오.</translation>
    </message>
    <message>
        <source>A solvaneViewer is already running; use that window.</source>
        <translation>solvaneViewer가 이미 실행 중입니다. 그 창을 사용하십시오.</translation>
    </message>
    <message>
        <source>A solvaneViewer is already running; %1 was not opened. Open it from the running viewer.</source>
        <translation>solvaneViewer가 이미 실행 중이므로 %1을(를) 열지 않았습니다. 실행 중인 뷰어에서 여십시오.</translation>
    </message>
    <message>
        <source>The implant catalogue %1 is in use by another program (%2). Try again when it is free.</source>
        <translation>임플란트 카탈로그 %1을(를) 다른 프로그램이 사용 중입니다 (%2). 사용이 끝난 뒤 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>The implant catalogue %1 cannot be used: this user may not read it, or not change it where reading needs that (%2). Nothing was changed; ask whoever looks after this computer for the rights to it.</source>
        <translation>임플란트 카탈로그 %1을(를) 사용할 수 없습니다. 이 사용자는 이 파일을 읽을 수 없거나, 읽는 데 필요한 변경을 할 수 없습니다 (%2). 아무것도 바꾸지 않았습니다. 이 컴퓨터의 관리자에게 파일 권한을 요청하십시오.</translation>
    </message>
    <message>
        <source>No file browser is set up on this computer to show the folder:
%1</source>
        <translation>이 컴퓨터에는 폴더를 보여 줄 파일 탐색기가 설정되어 있지 않습니다:
%1</translation>
    </message>
    <message>
        <source>The implant catalogue %1 cannot be used: %2. Nothing was changed and nothing was built in its place; once the file is there again (a network share mounted, for instance), it is used from the next study opened.</source>
        <translation>임플란트 카탈로그 %1을(를) 사용할 수 없습니다: %2. 아무것도 바꾸지 않았고 그 자리에 새 카탈로그를 만들지도 않았습니다. 파일이 다시 그 자리에 있으면(예: 네트워크 공유가 연결되면) 다음에 여는 검사부터 사용됩니다.</translation>
    </message>
    <message>
        <source>A solvaneViewer is already running, but it does not answer: %1 stands where it listens (%2). Close the running viewer, have %1 removed and start again.</source>
        <translation>solvaneViewer가 이미 실행 중이지만 응답하지 않습니다: 연결을 받는 자리에 %1이(가) 있습니다(%2). 실행 중인 뷰어를 닫고 %1을(를) 지운 다음 다시 시작하십시오.</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>예(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>아니요(&amp;N)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>ReleaseNote</name>
    <message>
        <source>3D Viewer Update Note</source>
        <translation>3D 뷰어 업데이트 노트</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>릴리스 노트</translation>
    </message>
</context>
<context>
    <name>ReportDelete</name>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Please choose what you want</source>
        <translation>원하는 항목을 선택하십시오</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>모두 삭제</translation>
    </message>
    <message>
        <source>Delete All Annotation</source>
        <translation>주석 모두 삭제</translation>
    </message>
    <message>
        <source>Delete All Images</source>
        <translation>이미지 모두 삭제</translation>
    </message>
    <message>
        <source>Do you want to delete All Images?</source>
        <translation>모든 이미지를 삭제하시겠습니까?</translation>
    </message>
    <message>
        <source>Delete Report</source>
        <translation>리포트 삭제</translation>
    </message>
</context>
<context>
    <name>ReportExport</name>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>JPG</source>
        <translation>JPG</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>PDF Export</source>
        <translation>PDF 내보내기</translation>
    </message>
    <message>
        <source>The PDF file cannot be written.</source>
        <translation>PDF 파일을 쓸 수 없습니다.</translation>
    </message>
    <message>
        <source>The PDF file could not be completed.</source>
        <translation>PDF 파일을 완성할 수 없습니다.</translation>
    </message>
    <message>
        <source>The PDF file is empty.</source>
        <translation>PDF 파일이 비어 있습니다.</translation>
    </message>
    <message>
        <source>The picture cannot be encoded.</source>
        <translation>그림을 인코딩할 수 없습니다.</translation>
    </message>
    <message>
        <source>Export Failed</source>
        <translation>내보내기 실패</translation>
    </message>
    <message>
        <source>Export File: %1
%2</source>
        <translation>내보낸 파일: %1
%2</translation>
    </message>
    <message>
        <source>Export complete</source>
        <translation>내보내기 완료</translation>
    </message>
    <message>
        <source>Export File: </source>
        <translation>내보낸 파일: </translation>
    </message>
    <message>
        <source>File name is empty</source>
        <translation>파일 이름이 비어 있습니다</translation>
    </message>
    <message>
        <source>CheckBox Eror</source>
        <translation>체크박스 오류</translation>
    </message>
    <message>
        <source>Please Checkbox PDF or JPG</source>
        <translation>PDF 또는 JPG를 선택하십시오</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>파일 저장</translation>
    </message>
    <message>
        <source>%1 already exists at this location.
Do you want to overwrite?</source>
        <translation>이 위치에 %1이(가) 이미 있습니다.
덮어쓰시겠습니까?</translation>
    </message>
    <message>
        <source>Export Report</source>
        <translation>리포트 내보내기</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>ReportFile</name>
    <message>
        <source>The attribute &quot;%1&quot; is not a number.</source>
        <translation>&quot;%1&quot; 속성이 숫자가 아닙니다.</translation>
    </message>
    <message>
        <source>The attribute &quot;%1&quot; is not a colour.</source>
        <translation>&quot;%1&quot; 속성이 색상이 아닙니다.</translation>
    </message>
    <message>
        <source>The file is not a report page.</source>
        <translation>리포트 페이지 파일이 아닙니다.</translation>
    </message>
    <message>
        <source>The file ends before the report does.</source>
        <translation>리포트가 끝나기 전에 파일이 끝납니다.</translation>
    </message>
    <message>
        <source>The file is damaged (line %1: %2).</source>
        <translation>파일이 손상되었습니다 (%1행: %2).</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>파일이 비어 있습니다.</translation>
    </message>
    <message>
        <source>The file names no page layout from 1 to 7.</source>
        <translation>파일에 1에서 7 사이의 페이지 레이아웃이 없습니다.</translation>
    </message>
    <message>
        <source>The attribute &quot;%1&quot; holds %2, which lies outside any page.</source>
        <translation>&quot;%1&quot; 속성의 값 %2은(는) 페이지 범위를 벗어납니다.</translation>
    </message>
    <message>
        <source>The attribute &quot;%1&quot; holds %2, which is out of range.</source>
        <translation>&quot;%1&quot; 속성의 값 %2은(는) 범위를 벗어납니다.</translation>
    </message>
    <message>
        <source>The file is larger than any report page.</source>
        <translation>파일이 리포트 페이지로 보기에 너무 큽니다.</translation>
    </message>
</context>
<context>
    <name>ReportManager</name>
    <message>
        <source>ReportManager</source>
        <translation>리포트</translation>
    </message>
</context>
<context>
    <name>ReportSaveDlg</name>
    <message>
        <source>Report Save</source>
        <translation>리포트 저장</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>File name is empty</source>
        <translation>파일 이름이 비어 있습니다</translation>
    </message>
    <message>
        <source>Save Report</source>
        <translation>리포트 저장</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>ReportToolManager</name>
    <message>
        <source>ReportToolManager</source>
        <translation>리포트 도구</translation>
    </message>
    <message>
        <source>Font/Color</source>
        <translation>글꼴/색상</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>샘플</translation>
    </message>
    <message>
        <source>Delete All Annotations</source>
        <translation>주석 모두 삭제</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>화살표</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>텍스트</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>색상</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>글꼴</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>레이아웃</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>인쇄</translation>
    </message>
    <message>
        <source>Export PDF</source>
        <translation>PDF 내보내기</translation>
    </message>
    <message>
        <source>Image Import</source>
        <translation>이미지 가져오기</translation>
    </message>
    <message>
        <source>Layout %1</source>
        <translation>레이아웃 %1</translation>
    </message>
</context>
<context>
    <name>ReportWidget</name>
    <message>
        <source>Captured Image</source>
        <translation>캡처 이미지</translation>
    </message>
    <message>
        <source>Report List</source>
        <translation>리포트 목록</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>주소</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>전화</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>환자번호</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>나이</translation>
    </message>
    <message>
        <source>Gender</source>
        <translation>성별</translation>
    </message>
    <message>
        <source>Exam.Date</source>
        <translation>검사일</translation>
    </message>
    <message>
        <source>KvP</source>
        <translation>관전압</translation>
    </message>
    <message>
        <source>mA</source>
        <translation>관전류</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>코멘트</translation>
    </message>
    <message>
        <source>Pick a font</source>
        <translation>글꼴 선택</translation>
    </message>
    <message>
        <source>Image Import</source>
        <translation>이미지 가져오기</translation>
    </message>
    <message>
        <source>Image files(*.bmp *.png *.jpeg *.jpg)</source>
        <translation>이미지 파일(*.bmp *.png *.jpeg *.jpg)</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>인쇄</translation>
    </message>
    <message>
        <source>The printer %1 cannot start printing.</source>
        <translation>프린터 %1에서 인쇄를 시작할 수 없습니다.</translation>
    </message>
    <message>
        <source>The page could not be sent to the printer %1.</source>
        <translation>페이지를 프린터 %1(으)로 보낼 수 없습니다.</translation>
    </message>
    <message>
        <source>Do you want to delete All?</source>
        <translation>모두 삭제하시겠습니까?</translation>
    </message>
    <message>
        <source>the picture cannot be encoded</source>
        <translation>그림을 인코딩할 수 없습니다</translation>
    </message>
    <message>
        <source>Report Save Failed</source>
        <translation>리포트 저장 실패</translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>%1 폴더를 만들 수 없습니다.</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>파일 저장</translation>
    </message>
    <message>
        <source>A report named %1 already exists at this location.
Do you want to overwrite?</source>
        <translation>이 위치에 %1(이)라는 리포트가 이미 있습니다.
덮어쓰시겠습니까?</translation>
    </message>
    <message>
        <source>The report was not saved.
%1</source>
        <translation>리포트를 저장하지 못했습니다.
%1</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>성공</translation>
    </message>
    <message>
        <source>Report save complete</source>
        <translation>리포트 저장 완료</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>리포트</translation>
    </message>
    <message>
        <source>The report %1 cannot be opened.
%2</source>
        <translation>리포트 %1을(를) 열 수 없습니다.
%2</translation>
    </message>
    <message>
        <source>Do you want to save your changes?</source>
        <translation>변경 내용을 저장하시겠습니까?</translation>
    </message>
    <message>
        <source>Image %1, %2: %3</source>
        <translation>이미지 %1, %2: %3</translation>
    </message>
    <message>
        <source>These images cannot be shown; their places stay blank:
%1</source>
        <translation>다음 이미지를 표시할 수 없어 그 자리는 비워 둡니다:
%1</translation>
    </message>
</context>
<context>
    <name>SaveListVeiw</name>
    <message>
        <source>Remove</source>
        <translation>제거</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>리포트</translation>
    </message>
    <message>
        <source>Do you want to delete the project &quot;%1&quot;?</source>
        <translation>&quot;%1&quot; 프로젝트를 삭제하시겠습니까?</translation>
    </message>
</context>
<context>
    <name>SettingDialog</name>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>Clinic</source>
        <translation>병원</translation>
    </message>
    <message>
        <source>View</source>
        <translation>보기</translation>
    </message>
    <message>
        <source>Cross Slice</source>
        <translation>단면</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>폴더</translation>
    </message>
    <message>
        <source>General</source>
        <translation>일반</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>단축키</translation>
    </message>
    <message>
        <source>Report Annotation</source>
        <translation>리포트 주석</translation>
    </message>
    <message>
        <source>Failed to save configurations.</source>
        <translation>설정을 저장하지 못했습니다.</translation>
    </message>
    <message>
        <source>These settings were not saved: %1.</source>
        <translation>다음 설정을 저장하지 못했습니다: %1.</translation>
    </message>
    <message>
        <source>The FTP password could not be stored: this desktop has no secret store.</source>
        <translation>FTP 비밀번호를 저장할 수 없습니다: 이 데스크톱에는 비밀 저장소가 없습니다.</translation>
    </message>
    <message>
        <source>Load Failed</source>
        <translation>불러오기 실패</translation>
    </message>
    <message>
        <source>Failed to Load Setting information. Program my not run propely.</source>
        <translation>설정 정보를 불러오지 못했습니다. 프로그램이 올바르게 동작하지 않을 수 있습니다.</translation>
    </message>
    <message>
        <source>Failed to Load setting information. Please create a configuration file.</source>
        <translation>설정 정보를 불러오지 못했습니다. 설정 파일을 만드십시오.</translation>
    </message>
    <message>
        <source>Save Result</source>
        <translation>저장 결과</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Changes will take effect when the program re-running.</source>
        <translation>변경 사항은 프로그램을 다시 시작하면 적용됩니다.</translation>
    </message>
    <message>
        <source>Do you want to exit without saving?</source>
        <translation>저장하지 않고 나가시겠습니까?</translation>
    </message>
    <message>
        <source>Pick a font</source>
        <translation>글꼴 선택</translation>
    </message>
    <message>
        <source>Dicom Crop</source>
        <translation>DICOM 자르기</translation>
    </message>
    <message>
        <source>All data wiil be deleted.
Are you sure to run DICOM crop?</source>
        <translation>모든 데이터가 삭제됩니다.
DICOM 자르기를 실행하시겠습니까?</translation>
    </message>
    <message>
        <source>Warnning: Shortcut is duplication. Please change key</source>
        <translation>경고: 단축키가 중복됩니다. 키를 바꾸십시오</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>영상</translation>
    </message>
    <message>
        <source>Color Preset</source>
        <translation>색상 프리셋</translation>
    </message>
    <message>
        <source>None</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>MPR Thickness</source>
        <translation>MPR 두께</translation>
    </message>
    <message>
        <source>Mild</source>
        <translation>약하게</translation>
    </message>
    <message>
        <source>Hard</source>
        <translation>강하게</translation>
    </message>
    <message>
        <source>Shapen Filter</source>
        <translation>선명 필터</translation>
    </message>
    <message>
        <source>Use Default</source>
        <translation>기본값 사용</translation>
    </message>
    <message>
        <source>HU</source>
        <translation>HU</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>대비</translation>
    </message>
    <message>
        <source>Silce Width:</source>
        <translation>단면 폭:</translation>
    </message>
    <message>
        <source>Silce Thickness:</source>
        <translation>단면 두께:</translation>
    </message>
    <message>
        <source>Silice Interval:</source>
        <translation>단면 간격:</translation>
    </message>
    <message>
        <source>Implant</source>
        <translation>임플란트</translation>
    </message>
    <message>
        <source>MPR</source>
        <translation>MPR</translation>
    </message>
    <message>
        <source>Cross</source>
        <translation>단면</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>레이아웃</translation>
    </message>
    <message>
        <source>Tooth Numbering</source>
        <translation>치아 번호 체계</translation>
    </message>
    <message>
        <source>Tool Tip</source>
        <translation>도구 설명</translation>
    </message>
    <message>
        <source>Show Tool Tip</source>
        <translation>도구 설명 표시</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>언어</translation>
    </message>
    <message>
        <source>Clinic Name</source>
        <translation>병원 이름</translation>
    </message>
    <message>
        <source>Phone Number</source>
        <translation>전화번호</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>주소</translation>
    </message>
    <message>
        <source>Clinic Info</source>
        <translation>병원 정보</translation>
    </message>
    <message>
        <source>File</source>
        <translation>파일</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>열기</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>저장</translation>
    </message>
    <message>
        <source>Annotation</source>
        <translation>주석</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>화살표</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>원</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>텍스트</translation>
    </message>
    <message>
        <source>Measurement</source>
        <translation>측정</translation>
    </message>
    <message>
        <source>Polygon</source>
        <translation>다각형</translation>
    </message>
    <message>
        <source>Clip</source>
        <translation>자르기</translation>
    </message>
    <message>
        <source>Flip</source>
        <translation>뒤집기</translation>
    </message>
    <message>
        <source>2D Distance</source>
        <translation>2D 거리</translation>
    </message>
    <message>
        <source>2D Angle</source>
        <translation>2D 각도</translation>
    </message>
    <message>
        <source>Line Profile</source>
        <translation>라인 프로파일</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>캡처</translation>
    </message>
    <message>
        <source>Full Area</source>
        <translation>전체 영역</translation>
    </message>
    <message>
        <source>Free Area</source>
        <translation>자유 영역</translation>
    </message>
    <message>
        <source>Frame Area</source>
        <translation>프레임 영역</translation>
    </message>
    <message>
        <source>Thumbnail View</source>
        <translation>썸네일 보기</translation>
    </message>
    <message>
        <source>Etc</source>
        <translation>기타</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>Add Fixture</source>
        <translation>픽스처 추가</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>초기화</translation>
    </message>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>English</source>
        <translation>영어</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>한국어</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>it belongs to another user</source>
        <translation>다른 사용자의 것입니다</translation>
    </message>
    <message>
        <source>it is a folder with something in it</source>
        <translation>안에 무언가가 들어 있는 폴더입니다</translation>
    </message>
    <message>
        <source>it is no socket</source>
        <translation>소켓이 아닙니다</translation>
    </message>
</context>
<context>
    <name>SoftwareTeamPic</name>
    <message>
        <source>Software Team</source>
        <translation>소프트웨어 팀</translation>
    </message>
</context>
<context>
    <name>StlExport</name>
    <message>
        <source>Name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>.Stl</source>
        <translation>.Stl</translation>
    </message>
    <message>
        <source>STL Export</source>
        <translation>STL 내보내기</translation>
    </message>
    <message>
        <source>Select Export Directory</source>
        <translation>내보낼 폴더 선택</translation>
    </message>
    <message>
        <source>File name is empty</source>
        <translation>파일 이름이 비어 있습니다</translation>
    </message>
    <message>
        <source>Export complete</source>
        <translation>내보내기 완료</translation>
    </message>
    <message>
        <source>Export File: </source>
        <translation>내보낸 파일: </translation>
    </message>
    <message>
        <source>Error File : </source>
        <translation>오류 파일 : </translation>
    </message>
    <message>
        <source>Can not STL export</source>
        <translation>STL로 내보낼 수 없습니다</translation>
    </message>
    <message>
        <source>Export STL</source>
        <translation>STL 내보내기</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Coordinates in centimetres (1 unit = 1 cm)</source>
        <translation>좌표 단위: 센티미터 (1 단위 = 1 cm)</translation>
    </message>
</context>
<context>
    <name>VolumeMeasureDialog</name>
    <message>
        <source>Volume</source>
        <translation>부피</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>값</translation>
    </message>
    <message>
        <source>OR</source>
        <translation>또는</translation>
    </message>
    <message>
        <source>mm^3</source>
        <translation>mm^3</translation>
    </message>
    <message>
        <source>CC</source>
        <translation>CC</translation>
    </message>
    <message>
        <source>Lower Threshold</source>
        <translation>하한 임계값</translation>
    </message>
    <message>
        <source>Upper Threshold</source>
        <translation>상한 임계값</translation>
    </message>
    <message>
        <source>Volume Measure</source>
        <translation>부피 측정</translation>
    </message>
    <message>
        <source> HU</source>
        <translation> HU</translation>
    </message>
</context>
<context>
    <name>XmlBounds</name>
    <message>
        <source>the file holds a zero byte: it is not a text file of this program</source>
        <translation>파일에 0 바이트가 있습니다: 이 프로그램의 텍스트 파일이 아닙니다</translation>
    </message>
    <message>
        <source>the file declares a document type, which a file of this kind never does (line %1)</source>
        <translation>파일이 문서 유형을 선언합니다. 이 종류의 파일에는 없는 내용입니다 (%1행)</translation>
    </message>
    <message>
        <source>the element &quot;%1&quot; holds more than %2 values, more than any file of this kind (line %3)</source>
        <translation>&quot;%1&quot; 요소의 값이 %2개보다 많습니다. 이 종류의 파일에는 그만큼 있을 수 없습니다 (%3행)</translation>
    </message>
    <message>
        <source>the file holds more values than any file of this kind (line %1)</source>
        <translation>파일의 값이 이 종류의 어떤 파일보다도 많습니다 (%1행)</translation>
    </message>
</context>
<context>
    <name>ZipWriter</name>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1을(를) 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>the archive %1 cannot be created</source>
        <translation>압축 파일 %1을(를) 만들 수 없습니다</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>일반 파일이 아닙니다</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1을(를) 읽을 수 없습니다: %2</translation>
    </message>
    <message>
        <source>%1 cannot be added to the archive %2</source>
        <translation>%1을(를) 압축 파일 %2에 넣을 수 없습니다</translation>
    </message>
    <message>
        <source>the archive %1 cannot be written</source>
        <translation>압축 파일 %1을(를) 쓸 수 없습니다</translation>
    </message>
</context>
<context>
    <name>solvaneApp</name>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1이(가) 없습니다.</translation>
    </message>
    <message>
        <source>%1 cannot be read.</source>
        <translation>%1을(를) 읽을 수 없습니다.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 holds no DICOM files.</source>
        <translation>%1에 DICOM 파일이 없습니다.</translation>
    </message>
    <message>
        <source>%1: the value &quot;%2&quot; of %3 %4 is out of range; the file is damaged.</source>
        <translation>%1: %3 %4의 값 &quot;%2&quot;이(가) 범위를 벗어났습니다. 파일이 손상되었습니다.</translation>
    </message>
    <message>
        <source>%1: its pixel spacing and size give a volume too large to show; the file is damaged.</source>
        <translation>%1: 픽셀 간격과 크기로 인해 볼륨이 너무 커서 표시할 수 없습니다. 파일이 손상되었습니다.</translation>
    </message>
</context>
<context>
    <name>solvaneDialogs::LineProfileDialog</name>
    <message>
        <source>[H.U.]</source>
        <translation>[H.U.]</translation>
    </message>
    <message>
        <source>[Count.]</source>
        <translation>[개수]</translation>
    </message>
    <message>
        <source>[mm]</source>
        <translation>[mm]</translation>
    </message>
    <message>
        <source>Dis : %1, H.U. : %2</source>
        <translation>거리 : %1, H.U. : %2</translation>
    </message>
</context>
<context>
    <name>solvaneDialogs::TransferFunctionsDialog</name>
    <message>
        <source>File Write Error</source>
        <translation>파일 쓰기 오류</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>%1 is %2, not a number from %3 to %4</source>
        <translation>%1 값이 %2(으)로, %3에서 %4 사이의 숫자가 아닙니다</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>%1번째 줄: %2</translation>
    </message>
    <message>
        <source>&lt;%1&gt; is not a preset file</source>
        <translation>&lt;%1&gt;은(는) 프리셋 파일이 아닙니다</translation>
    </message>
    <message>
        <source>preset %1 holds more than %2 points</source>
        <translation>프리셋 %1의 점이 %2개를 넘습니다</translation>
    </message>
    <message>
        <source>no presets</source>
        <translation>프리셋 없음</translation>
    </message>
    <message>
        <source>the presets shipped with the program</source>
        <translation>프로그램에 포함된 기본 프리셋</translation>
    </message>
    <message>
        <source>Preset File Error</source>
        <translation>프리셋 파일 오류</translation>
    </message>
    <message>
        <source>The transfer-function presets cannot be used:
%1

The views show %2 instead. No preset file is changed until you save presets.</source>
        <translation>전달 함수 프리셋을 사용할 수 없습니다:
%1

대신 %2을(를) 표시합니다. 프리셋을 저장하기 전까지 프리셋 파일은 변경되지 않습니다.</translation>
    </message>
    <message>
        <source>the shipped presets</source>
        <translation>기본 프리셋</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The transfer-function presets cannot be used:
%1

The views show no transfer function.</source>
        <translation>전달 함수 프리셋을 사용할 수 없습니다:
%1

전달 함수 없이 표시합니다.</translation>
    </message>
    <message>
        <source>Can not Save File: </source>
        <translation>파일을 저장할 수 없습니다: </translation>
    </message>
    <message>
        <source>Reset Preset</source>
        <translation>프리셋 초기화</translation>
    </message>
    <message>
        <source>Do you want to initialize preset?</source>
        <translation>프리셋을 초기화하시겠습니까?</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#ffffff;&quot;&gt;Color / Opacity&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#ffffff;&quot;&gt;색상 / 불투명도&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>기본</translation>
    </message>
    <message>
        <source>Gray Scale</source>
        <translation>회색조</translation>
    </message>
    <message>
        <source>Soft Tissue1</source>
        <translation>연조직1</translation>
    </message>
    <message>
        <source>Bone</source>
        <translation>뼈</translation>
    </message>
    <message>
        <source>Soft Tissue + Bone1</source>
        <translation>연조직 + 뼈1</translation>
    </message>
    <message>
        <source>X-ray</source>
        <translation>X선</translation>
    </message>
    <message>
        <source>X-ray + Filling</source>
        <translation>X선 + 충전물</translation>
    </message>
    <message>
        <source>Bone density</source>
        <translation>골밀도</translation>
    </message>
    <message>
        <source>X-ray(2D)</source>
        <translation>X선(2D)</translation>
    </message>
    <message>
        <source>X-ray Filling(2D)</source>
        <translation>X선 충전물(2D)</translation>
    </message>
    <message>
        <source>SuperImposition(2D)</source>
        <translation>중첩(2D)</translation>
    </message>
    <message>
        <source>PRESET</source>
        <translation>프리셋</translation>
    </message>
    <message>
        <source>The backup presets cannot be used:
%1: %2

The presets were not reset.</source>
        <translation>백업 프리셋을 사용할 수 없습니다:
%1: %2

프리셋을 초기화하지 않았습니다.</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>초기화</translation>
    </message>
    <message>
        <source>(R:%1 G:%2 B:%3)</source>
        <translation>(R:%1 G:%2 B:%3)</translation>
    </message>
    <message>
        <source>the file is larger than any preset file (%1 bytes)</source>
        <translation>파일이 프리셋 파일로 보기에 너무 큽니다 (%1 바이트)</translation>
    </message>
    <message>
        <source>the file is larger than any preset file</source>
        <translation>파일이 프리셋 파일로 보기에 너무 큽니다</translation>
    </message>
    <message>
        <source>Transfer Function</source>
        <translation>전달 함수</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
</context>
<context>
    <name>solvaneViewer</name>
    <message>
        <source>2D Windowing</source>
        <translation>2D 윈도잉</translation>
    </message>
    <message>
        <source>Can NOT load the interlocked Orvisto inputfile.
It is failed to be interlocked by Image Management Program.
</source>
        <translation>연동된 Orvisto 입력 파일을 불러올 수 없습니다.
영상 관리 프로그램과 연동하지 못했습니다.
</translation>
    </message>
    <message>
        <source>Interlock Error</source>
        <translation>연동 오류</translation>
    </message>
    <message>
        <source>Can NOT load the interlocked Orvisto OutputFile.
It is failed to be interlocked by Image Management Program.
</source>
        <translation>연동된 Orvisto 출력 파일을 불러올 수 없습니다.
영상 관리 프로그램과 연동하지 못했습니다.
</translation>
    </message>
    <message>
        <source>ManipulatorError</source>
        <translation>조작 핸들 오류</translation>
    </message>
    <message>
        <source>LoadFileError</source>
        <translation>파일을 불러오지 못했습니다</translation>
    </message>
    <message>
        <source>project file</source>
        <translation>프로젝트 파일</translation>
    </message>
    <message>
        <source>Please load dicom file.</source>
        <translation>DICOM 파일을 불러오십시오.</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>종료</translation>
    </message>
    <message>
        <source>Do you want to save project file?</source>
        <translation>프로젝트 파일을 저장하시겠습니까?</translation>
    </message>
    <message>
        <source>Dicom file open</source>
        <translation>DICOM 파일 열기</translation>
    </message>
    <message>
        <source>(%1)</source>
        <translation>(%1)</translation>
    </message>
    <message>
        <source>Project Save</source>
        <translation>프로젝트 저장</translation>
    </message>
    <message>
        <source>Project save file open</source>
        <translation>저장된 프로젝트 열기</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>Create Nerve/Curve</source>
        <translation>신경/곡선 그리기</translation>
    </message>
    <message>
        <source>Please Nerve or Curve finish drawing</source>
        <translation>신경 또는 곡선 그리기를 먼저 마치십시오</translation>
    </message>
    <message>
        <source>Project Save(Ctrl+O)</source>
        <translation>프로젝트 저장(Ctrl+O)</translation>
    </message>
    <message>
        <source>Report Save</source>
        <translation>리포트 저장</translation>
    </message>
    <message>
        <source>File Write Error</source>
        <translation>파일 쓰기 오류</translation>
    </message>
    <message>
        <source>The view settings were not saved.
%1</source>
        <translation>보기 설정이 저장되지 않았습니다.
%1</translation>
    </message>
    <message>
        <source>The host&apos;s input file %1 lists no DICOM study that exists.</source>
        <translation>호스트 프로그램의 입력 파일 %1에 있는 DICOM 검사가 하나도 없습니다.</translation>
    </message>
    <message>
        <source>Dicom Crop</source>
        <translation>DICOM 자르기</translation>
    </message>
</context>
<context>
    <name>solvaneViewerClass</name>
    <message>
        <source>solvaneViewer</source>
        <translation>solvaneViewer</translation>
    </message>
    <message>
        <source>IMPLANT</source>
        <translation>임플란트</translation>
    </message>
    <message>
        <source>MPR</source>
        <translation>MPR</translation>
    </message>
    <message>
        <source>Cross</source>
        <translation>단면</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>리포트</translation>
    </message>
</context>
</TS>
