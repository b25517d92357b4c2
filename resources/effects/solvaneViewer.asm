// Main effect of the viewer: background, meshes and lines, slice and volume
// sampling, orientation glyph and the sharpen filter.
// Format: lines starting with '@' are directives, everything else is GLSL.
// Positions reach gfxEmit() in Direct3D clip space; mul(v, M) is a row vector times M.
// PASSES.md beside this file lists each pass with its callers, inputs and result.

@common
uniform mat4 matWorld;
uniform mat4 matView;
uniform mat4 matProj;
uniform mat4 matViewProj;
uniform mat4 matInvWVP;
uniform mat4 TexTransform;
uniform vec4 LineColor;
uniform vec4 Range;
uniform vec4 CutRange;
uniform vec4 vecEye;
uniform vec4 vecLight;
uniform sampler3D TexVolume;
// Set by the effect to the bound volume's (scale, zero) so that 16-bit texels read as their values.
uniform vec2 TexVolumeDecode;
float volumeAt(vec3 p) { return (texture(TexVolume, p).r - TexVolumeDecode.y) * TexVolumeDecode.x; }
uniform sampler2D TexLegend;
uniform sampler2D TexColor;
uniform sampler2D TexStage0;
uniform float fVolumeAlpha;
uniform float fVolumeLayers;
uniform float fWidth;
uniform float fHeight;
uniform float fDepth;
uniform float brightness;
uniform float contrast;
uniform float fPow;
uniform float fAmb;
uniform float _dx;
uniform float _dy;
uniform float fwidth;
uniform float fheight;
uniform float fTotalTexWidth;
uniform float fTotalTexHeight;
uniform float fMaxAlt;
uniform float fMinAlt;
uniform float fSylinderMin;
uniform float fSylinderMax;
uniform bool bBonePreset;
uniform float light[7];
uniform float material[4];
uniform float ambientLight[4];
// Slab by rays (Volume pass 10): clip space to unit-cube coordinates and
// back, the sweep's plane depth of a unit-cube point, (farthest plane depth,
// plane spacing, plane count, 0) and the two planes (unit-cube space, kept
// side non-negative) that bound the samples visited.
uniform mat4 matRay;
uniform mat4 matRayToClip;
uniform vec4 vecSlicePlane;
uniform vec4 vecSliceSteps;
uniform vec4 vecSlabPlane0;
uniform vec4 vecSlabPlane1;

vec4 toClip(vec3 p) { return mul(mul(mul(vec4(p, 1.0), matWorld), matView), matProj); }

// Volume value -> colour lookup, then brightness and contrast.
vec4 legendColor(float v)
{
    float u = (v - Range.x) * Range.z;
    vec4 c = texture(TexLegend, vec2(clamp(u, 0.0, 1.0), 0.5));
    c.rgb = clamp((c.rgb - 0.5) * contrast + 0.5 + brightness, 0.0, 1.0);
    return c;
}

// Two-sided headlight shading in model space.
vec3 shade(vec3 base, vec3 n, vec3 eye)
{
    vec3 N = normalize(n);
    vec3 L = length(eye) > 0.0 ? normalize(eye) : vec3(0.0, 0.0, -1.0);
    float d = abs(dot(N, L));
    float s = pow(d, max(fPow, 1.0));
    return clamp(base * (fAmb + (1.0 - fAmb) * d) + vec3(0.25 * s), 0.0, 1.0);
}

@default fPow 10
@default fAmb 0.1
@default contrast 1
@default fVolumeAlpha 1
@default fVolumeLayers 1
@default LineColor 1 1 1 1
@default fTotalTexWidth 255
@default fTotalTexHeight 255
@default fMaxAlt 30
@default fMinAlt 0
@default fSylinderMin -1000
@default fSylinderMax 2500

@vertex vsClipColor
out vec4 vColor;
void main() { vColor = inColor; gfxEmit(vec4(inPosition, 1.0)); }

@vertex vsColor
out vec4 vColor;
void main() { vColor = inColor; gfxEmit(toClip(inPosition)); }

@fragment fsColor
in vec4 vColor;
void main() { fragColor = vColor; }

@vertex vsPosition
void main() { gfxEmit(toClip(inPosition)); }

@vertex vsPositionPixels
// Overlay fills given in window pixels, y up from the bottom edge, through matViewProj.
void main() { gfxEmit(mul(toClip(inPosition), matViewProj)); }

@fragment fsLineColor
void main() { fragColor = LineColor; }

@vertex vsNormal
out vec3 vNormal;
void main() { vNormal = inNormal; gfxEmit(toClip(inPosition)); }

@fragment fsLit
in vec3 vNormal;
void main() { fragColor = vec4(shade(LineColor.rgb, vNormal, vecEye.xyz), LineColor.a); }

@vertex vsSurface
out vec3 vNormal;
out vec4 vColor;
void main() { vNormal = inNormal; vColor = inColor; gfxEmit(toClip(inPosition)); }

@fragment fsSurface
in vec3 vNormal;
in vec4 vColor;
void main() { fragColor = vec4(shade(vColor.rgb, vNormal, vecEye.xyz), vColor.a); }

@vertex vsTextured
out vec2 vTex;
void main() { vTex = inTex0.xy; gfxEmit(toClip(inPosition)); }

@fragment fsTextured
in vec2 vTex;
void main() { fragColor = texture(TexColor, vTex); }

@vertex vsClipPosition
// Quads whose positions already are device coordinates.
void main() { gfxEmit(vec4(inPosition, 1.0)); }

@fragment fsDensityCylinder
in vec2 vTex;
// A point's sample sits at its texel's centre, so that between points the
// samples blend; the legend runs from the densest bone at its start to the
// softest at its end.
void main()
{
    vec2 size = vec2(textureSize(TexColor, 0));
    float v = texture(TexColor, (vTex * (size - 1.0) + 0.5) / size).r;
    float f = clamp((v - fSylinderMin) / max(fSylinderMax - fSylinderMin, 1e-6), 0.0, 1.0);
    fragColor = vec4(texture(TexLegend, vec2(1.0 - f, 0.5)).rgb, 0.5);
}

@vertex vsClipTex
out vec2 vTex;
void main() { vTex = inTex0.xy; gfxEmit(vec4(inPosition, 1.0)); }

@fragment fsSharpen
in vec2 vTex;
// Sample at the texel centres of the copied frame.
vec3 at(float x, float y) { return texture(TexStage0, vTex + vec2((x + 0.5) * _dx, (y + 0.5) * _dy)).rgb; }
void main()
{
    vec3 c = 5.0 * at(0, 0) - at(-1, 0) - at(1, 0) - at(0, -1) - at(0, 1);
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}

@fragment fsSharpenHard
in vec2 vTex;
vec3 at(float x, float y) { return texture(TexStage0, vTex + vec2((x + 0.5) * _dx, (y + 0.5) * _dy)).rgb; }
void main()
{
    vec3 sum = vec3(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += at(float(x), float(y));
    vec3 c = 10.0 * at(0, 0) - sum;
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}

@vertex vsVolume
out vec3 vTex;
void main() { vTex = inTex0; gfxEmit(toClip(inPosition)); }

@vertex vsSlicing
out vec3 vTex;
void main() { vTex = inTex0; gfxEmit(mul(mul(vec4(inPosition, 1.0), TexTransform), matProj)); }

@fragment fsVolumeSlice
in vec3 vTex;
// fVolumeLayers coinciding layers at once: the coverage of that many blends.
void main()
{
    vec4 c = legendColor(volumeAt(vTex));
    float a = c.a * fVolumeAlpha;
    fragColor = vec4(c.rgb, fVolumeLayers == 1.0 ? a : 1.0 - pow(1.0 - a, fVolumeLayers));
}

// The slicing members' pass: as fsVolumeSlice, values outside CutRange
// dropped as the lit volume drops them. Every member that draws with it sets
// the range, so none inherits the cut another view left.
@fragment fsVolumeSliceCut
in vec3 vTex;
void main()
{
    float v = volumeAt(vTex);
    if (v < CutRange.x || v > CutRange.y) discard;
    vec4 c = legendColor(v);
    float a = c.a * fVolumeAlpha;
    fragColor = vec4(c.rgb, fVolumeLayers == 1.0 ? a : 1.0 - pow(1.0 - a, fVolumeLayers));
}

@vertex vsSlabRay
out vec2 vClip;
void main()
{
    vClip = inPosition.xy;
    gfxEmit(vec4(inPosition.xy, 0.0, 1.0));
    // The quad covers the target; the user clip planes act on the samples.
    for (int i = 0; i < 6; ++i)
        gl_ClipDistance[i] = 1.0;
}

// The windowed slab of pass 6 in one pass: where the ray meets the sweep's
// planes between the two slab planes (the planes the device's clip planes
// were set to), the samples the clipped slices would draw there, composited
// front to back. Blended one, inverse source alpha, this gives the slices'
// back-to-front picture; an opaque sample ends the ray.
@fragment fsSlabRay
in vec2 vClip;
// Narrows [t0, t1] to where plane q keeps the ray p0 + t dir.
void keepSide(vec4 q, vec3 p0, vec3 dir, inout float t0, inout float t1)
{
    float f0 = dot(q.xyz, p0) + q.w, f1 = dot(q.xyz, dir);
    if (f1 > 0.0) t0 = max(t0, -f0 / f1);
    else if (f1 < 0.0) t1 = min(t1, -f0 / f1);
    else if (f0 < 0.0) t1 = t0 - 1.0;
}
void main()
{
    vec4 a = mul(vec4(vClip, 0.0, 1.0), matRay);
    vec4 b = mul(vec4(vClip, 1.0, 1.0), matRay);
    vec3 p0 = a.xyz / a.w;
    vec3 dir = b.xyz / b.w - p0;
    vec3 inv = 1.0 / mix(dir, vec3(1e-20), equal(dir, vec3(0.0)));
    vec3 ta = -p0 * inv, tb = (1.0 - p0) * inv;
    vec3 tlo = min(ta, tb), thi = max(ta, tb);
    float t0 = max(max(max(tlo.x, tlo.y), tlo.z), 0.0);
    float t1 = min(min(min(thi.x, thi.y), thi.z), 1.0);
    keepSide(vecSlabPlane0, p0, dir, t0, t1);
    keepSide(vecSlabPlane1, p0, dir, t0, t1);
    float D0 = dot(p0, vecSlicePlane.xyz) + vecSlicePlane.w;
    float dD = dot(dir, vecSlicePlane.xyz);
    if (t1 < t0 || abs(dD) < 1e-12) discard;
    // Plane k lies at depth far - k * spacing; the planes met within [t0, t1].
    float far = vecSliceSteps.x, spacing = vecSliceSteps.y;
    float ka = (far - (D0 + t0 * dD)) / spacing, kb = (far - (D0 + t1 * dD)) / spacing;
    float kStep = dD > 0.0 ? -1.0 : 1.0;
    float kFirst = clamp(dD > 0.0 ? floor(ka) : ceil(ka), 0.0, vecSliceSteps.z - 1.0);
    float kLast = clamp(dD > 0.0 ? ceil(kb) : floor(kb), 0.0, vecSliceSteps.z - 1.0);
    int n = min(int((kLast - kFirst) * kStep) + 1, 4096);
    vec4 acc = vec4(0.0);
    for (int i = 0; i < n; ++i) {
        float t = (far - (kFirst + float(i) * kStep) * spacing - D0) / dD;
        vec3 p = p0 + t * dir;
        // Each sample as the clipped slice would have it: inside the box and both planes.
        if (any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0))) ||
            dot(vecSlabPlane0.xyz, p) + vecSlabPlane0.w < 0.0 || dot(vecSlabPlane1.xyz, p) + vecSlabPlane1.w < 0.0)
            continue;
        float v = volumeAt(p);
        if (v < CutRange.x || v > CutRange.y)
            continue;
        vec4 c = legendColor(v);
        float al = c.a * fVolumeAlpha;
        if (fVolumeLayers != 1.0)
            al = 1.0 - pow(1.0 - al, fVolumeLayers);
        al = clamp(al, 0.0, 1.0);
        acc.rgb += (1.0 - acc.a) * al * c.rgb;
        acc.a += (1.0 - acc.a) * al;
        // What lies behind can no longer change a stored 8-bit colour.
        if (acc.a >= 0.999) break;
    }
    if (acc.a <= 0.0) discard;
    fragColor = acc;
}

@fragment fsDensity
in vec3 vTex;
void main()
{
    float v = volumeAt(vTex);
    float u = (v - Range.x) * Range.z;
    if (u < 0.0 || u > 1.0) discard;
    vec4 c = texture(TexLegend, vec2(u, 0.5));
    fragColor = vec4(c.rgb, c.a * fVolumeAlpha);
}

@fragment fsMeasure
in vec3 vTex;
void main()
{
    float v = volumeAt(vTex);
    if (v < CutRange.x || v > CutRange.y) discard;
    // One legend colour for the whole range, shaded by the value gradient.
    // Coloured by value, the nearest slices cut the surface at partial-volume
    // values that change from column to column and painted the bone as
    // vertical bands.
    vec3 h = 1.5 / vec3(textureSize(TexVolume, 0)); // wide enough to smooth the voxel steps
    vec3 g = vec3(volumeAt(vTex + vec3(h.x, 0, 0)) - volumeAt(vTex - vec3(h.x, 0, 0)),
                  volumeAt(vTex + vec3(0, h.y, 0)) - volumeAt(vTex - vec3(0, h.y, 0)),
                  volumeAt(vTex + vec3(0, 0, h.z)) - volumeAt(vTex - vec3(0, 0, h.z)));
    // Per centimetre, as the light is: voxels need not be cubes.
    g /= max(vec3(fWidth, fHeight, fDepth) * h, vec3(1e-6));
    float diffuse = 1.0;
    if (dot(g, g) > 1e-6)
        diffuse = abs(dot(normalize(g), normalize(vecLight.xyz)));
    vec4 c = texture(TexLegend, vec2(1.0, 0.5));
    fragColor = vec4(c.rgb * (fAmb + (1.0 - fAmb) * diffuse), fVolumeAlpha);
}

@vertex vsPanorama2D
out vec3 vTex;
// Positions in image pixels of an fwidth x fheight picture, top-left origin.
void main()
{
    vTex = inTex0;
    gfxEmit(vec4(2.0 * inPosition.x / max(fwidth, 1.0) - 1.0, 1.0 - 2.0 * inPosition.y / max(fheight, 1.0), 0.5, 1.0));
}

@vertex vsBand
out vec3 vTex;
out vec3 vTex2;
void main() { vTex = inTex0; vTex2 = inTex1; gfxEmit(toClip(inPosition)); }

@fragment fsBandMean
in vec3 vTex;
in vec3 vTex2;
// The thick-slab panorama: the mean of 50 layers across the band between
// the two texture coordinates, through the legend.
void main()
{
    float sum = 0.0;
    for (int i = 0; i < 50; ++i)
        sum += volumeAt(mix(vTex, vTex2, float(i) / 49.0));
    vec4 c = legendColor(sum / 50.0);
    fragColor = vec4(c.rgb, clamp(c.a * fVolumeAlpha, 0.0, 1.0));
}

@fragment fsPicture
in vec2 vTex;
// A picture the processor drew for the whole viewport, one texel a pixel.
void main()
{
    ivec2 size = textureSize(TexColor, 0);
    fragColor = texelFetch(TexColor, clamp(ivec2(vTex * vec2(size)), ivec2(0), size - 1), 0);
}

@vertex vsPlane3D
out vec3 vTex;
void main() { vTex = inTex0; gfxEmit(toClip(inPosition)); }

@fragment fsPlane3D
in vec3 vTex;
void main()
{
    vec4 c = legendColor(volumeAt(vTex));
    fragColor = vec4(c.rgb, 1.0);
}

@sampler TexVolume filter=linear address=border
@sampler TexLegend filter=linear address=clamp
@sampler TexColor filter=linear address=clamp
@sampler TexStage0 filter=point address=clamp

@technique BackGround
@pass 0 vertex=vsClipColor fragment=fsColor zenable=0 zwrite=0 blend=off cull=none

@technique MiniAxis
@pass 0 vertex=vsColor fragment=fsColor zenable=0 zwrite=0 blend=srcalpha,invsrcalpha cull=none

@technique Tech
@pass 0 vertex=vsClipTex fragment=fsSharpen zenable=0 zwrite=0 blend=off cull=none
@pass 1 vertex=vsClipTex fragment=fsSharpenHard zenable=0 zwrite=0 blend=off cull=none

@technique Mesh
@pass 0 vertex=vsPosition fragment=fsLineColor blend=srcalpha,invsrcalpha cull=none
@pass 1 vertex=vsPositionPixels fragment=fsLineColor zenable=0 blend=srcalpha,invsrcalpha cull=none
@pass 2 vertex=vsPosition fragment=fsLineColor zenable=0 blend=srcalpha,invsrcalpha cull=none
@pass 3 vertex=vsNormal fragment=fsLit blend=off cull=none
@pass 4 vertex=vsPosition fragment=fsLineColor zenable=0 blend=srcalpha,invsrcalpha cull=none
@pass 5 vertex=vsClipPosition fragment=fsLineColor zenable=0 zwrite=0 blend=srcalpha,invsrcalpha cull=none
@pass 6 vertex=vsTextured fragment=fsDensityCylinder zfunc=lessequal zwrite=0 blend=srcalpha,invsrcalpha cull=none
@pass 7 vertex=vsPosition fragment=fsLineColor blend=srcalpha,invsrcalpha cull=none
@pass 8 vertex=vsPosition fragment=fsLineColor blend=srcalpha,invsrcalpha cull=none
@pass 9 vertex=vsTextured fragment=fsTextured blend=srcalpha,invsrcalpha cull=none
@pass 10 vertex=vsPosition fragment=fsLineColor blend=srcalpha,invsrcalpha cull=none
@pass 11 vertex=vsPosition fragment=fsLineColor blend=srcalpha,invsrcalpha cull=none
@pass 12 vertex=vsNormal fragment=fsLit blend=srcalpha,invsrcalpha cull=none
@pass 13 vertex=vsNormal fragment=fsLit blend=off cull=none
@pass 14 vertex=vsSurface fragment=fsSurface blend=off cull=none

@technique Volume
@pass 0 vertex=vsVolume fragment=fsVolumeSlice blend=srcalpha,invsrcalpha zfunc=lessequal zwrite=0 cull=none
@pass 1 vertex=vsSlicing fragment=fsDensity blend=srcalpha,invsrcalpha zwrite=0 cull=none
@pass 2 vertex=vsSlicing fragment=fsMeasure blend=srcalpha,invsrcalpha zwrite=0 cull=none
@pass 3 vertex=vsVolume fragment=fsVolumeSlice blend=srcalpha,invsrcalpha zfunc=lessequal cull=none
@pass 4 vertex=vsVolume fragment=fsVolumeSlice blend=srcalpha,invsrcalpha zfunc=lessequal cull=none
@pass 5 vertex=vsVolume fragment=fsVolumeSlice blend=srcalpha,invsrcalpha zfunc=lessequal cull=none
@pass 6 vertex=vsSlicing fragment=fsVolumeSliceCut blend=srcalpha,invsrcalpha zwrite=0 cull=none
@pass 7 vertex=vsBand fragment=fsBandMean blend=srcalpha,invsrcalpha zenable=0 zwrite=0 cull=none
@pass 8 vertex=vsPlane3D fragment=fsPlane3D blend=off cull=none
@pass 9 vertex=vsVolume fragment=fsVolumeSlice blend=srcalpha,invsrcalpha zenable=0 zwrite=0 cull=none
@pass 10 vertex=vsSlabRay fragment=fsSlabRay blend=one,invsrcalpha zenable=0 zwrite=0 cull=none
@pass 11 vertex=vsClipTex fragment=fsPicture blend=srcalpha,invsrcalpha zenable=0 zwrite=0 cull=none
