<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR" sourcelanguage="en">
<context>
    <name>AboutDialog</name>
    <message>
        <source>AboutDialog</source>
        <translation>프로그램 정보</translation>
    </message>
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
</context>
<context>
    <name>LineProfileDialog</name>
    <message>
        <source>LineProfileDialog</source>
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
        <source>Haundsfield unit</source>
        <translation>하운스필드 단위(HU)</translation>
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
</context>
<context>
    <name>ProjectLoad</name>
    <message>
        <source>project file</source>
        <translation>프로젝트 파일</translation>
    </message>
    <message>
        <source>Loading a project is not available in this version.</source>
        <translation>이 버전에서는 프로젝트를 불러올 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>ProjectSaveDlg</name>
    <message>
        <source>project file</source>
        <translation>프로젝트 파일</translation>
    </message>
    <message>
        <source>Saving a project is not available in this version.</source>
        <translation>이 버전에서는 프로젝트를 저장할 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>solvaneViewer</source>
        <translation>solvaneViewer</translation>
    </message>
    <message>
        <source>Can NOT find file the Orvisto linterlocked input file.</source>
        <translation>연동된 Orvisto 입력 파일을 찾을 수 없습니다.</translation>
    </message>
    <message>
        <source>Can NOT parse the Orvisto linterlocked input file.</source>
        <translation>연동된 Orvisto 입력 파일을 해석할 수 없습니다.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>오류</translation>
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
    <name>ReportWidget</name>
    <message>
        <source>Report Save</source>
        <translation>리포트 저장</translation>
    </message>
    <message>
        <source>Saving the report is not available in this version.</source>
        <translation>이 버전에서는 리포트를 저장할 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>SettingDialog</name>
    <message>
        <source>Settings</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>About</source>
        <translation>프로그램 정보</translation>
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
