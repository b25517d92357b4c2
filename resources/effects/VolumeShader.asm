// Volume effect: lit view-aligned slicing of the study volume.
// Format as in solvaneViewer.asm; PASSES.md beside this file lists the pass.

@common
uniform mat4 matWorld;
uniform mat4 matView;
uniform mat4 matProj;
uniform mat4 matInvWVP;
uniform vec4 Range;
uniform vec4 CutRange;
uniform vec4 vecEye;
uniform vec4 vecLight;
uniform sampler3D TexVolume;
// Set by the effect to the bound volume's (scale, zero) so that 16-bit texels read as their values.
uniform vec2 TexVolumeDecode;
float volumeAt(vec3 p) { return (texture(TexVolume, p).r - TexVolumeDecode.y) * TexVolumeDecode.x; }
uniform sampler2D TexLegend;
uniform float fVolumeAlpha;
uniform float fWidth;
uniform float fHeight;
uniform float fDepth;
uniform float brightness;
uniform float contrast;
uniform bool bBonePreset;
uniform float light[7];
uniform float material[4];
uniform float ambientLight[4];
// Ray casting (pass 1): D3D clip space to unit-cube coordinates, the sweep's
// plane depth of a unit-cube point, (farthest plane depth, plane spacing,
// plane count, alpha exponent), depth of what was drawn before, and the
// coarse grid of blocks holding each block's distance, in blocks, to the
// nearest block that can show under the current inputs (block size, opacity
// that ends a ray).
uniform mat4 matRay;
uniform vec4 vecSlicePlane;
uniform vec4 vecSliceSteps;
uniform sampler2D TexDepth;
uniform bool bDepthTest;
uniform sampler3D TexOccupancy;
uniform vec4 vecBlock;
// Unit-cube coordinates back to D3D clip space, for the user clip planes
// tested inside the ray.
uniform mat4 matRayToClip;
// The view's target size and the size the rays are cast at (xy, zw): the
// drag frame casts through every plane at half size off screen (TexRayColor),
// drawn scaled up (pass 2): the full frame blurred.
uniform vec4 vecRayTarget;
uniform sampler2D TexRayColor;
// The drag frame's cells: rays a side (a power of two), the pixels from one
// cell to the next, and the power.
uniform vec4 vecRayCells;

// Legend colour of value v at p, shaded by the value gradient; alpha 0 when
// dropped: outside the cut, clear, or at an alpha (with fVolumeAlpha) below faint.
vec4 shadeSample(vec3 p, float v, float faint)
{
    if (CutRange.z != 0.0 && (v < CutRange.x || v > CutRange.y)) return vec4(0.0);
    vec4 c = texture(TexLegend, vec2(clamp((v - Range.x) * Range.z, 0.0, 1.0), 0.5));
    if (c.a <= 0.0 || c.a * fVolumeAlpha < faint) return vec4(0.0);
    // Gradient of the value, in texture space, as the surface normal.
    vec3 d = 1.0 / vec3(textureSize(TexVolume, 0));
    vec3 g = vec3(volumeAt(p + vec3(d.x, 0, 0)) - volumeAt(p - vec3(d.x, 0, 0)),
                  volumeAt(p + vec3(0, d.y, 0)) - volumeAt(p - vec3(0, d.y, 0)),
                  volumeAt(p + vec3(0, 0, d.z)) - volumeAt(p - vec3(0, 0, d.z)));
    vec3 rgb = c.rgb;
    float gl = length(g);
    if (gl > 0.0) {
        vec3 n = -g / gl;
        vec3 L = length(vecLight.xyz) > 0.0 ? normalize(vecLight.xyz) : vec3(0.577);
        float diff = abs(dot(n, L));
        if (bBonePreset) {
            vec3 dir = normalize(vec3(light[4], light[5], light[6]) + vec3(1e-6));
            float bd = abs(dot(n, dir));
            vec3 lc = vec3(light[0], light[1], light[2]);
            rgb = c.rgb * (vec3(ambientLight[0], ambientLight[1], ambientLight[2]) + lc * bd * vec3(material[0], material[1], material[2]));
        } else {
            rgb = c.rgb * (0.35 + 0.65 * diff);
        }
    }
    rgb = clamp((rgb - 0.5) * contrast + 0.5 + brightness, 0.0, 1.0);
    return vec4(rgb, c.a * fVolumeAlpha);
}

@default contrast 1
@default fVolumeAlpha 1

@vertex vsLit
out vec3 vTex;
out vec3 vModel;
void main()
{
    vTex = inTex0;
    vModel = inPosition;
    gfxEmit(mul(mul(mul(vec4(inPosition, 1.0), matWorld), matView), matProj));
}

@fragment fsLit
in vec3 vTex;
in vec3 vModel;
void main()
{
    vec4 c = shadeSample(vTex, volumeAt(vTex), 0.0);
    if (c.a <= 0.0) discard;
    fragColor = c;
}

@vertex vsRay
out vec2 vClip;
flat out vec3 vAtlas;
void main()
{
    vClip = inPosition.xy;
    vAtlas = vec3(0.0);
    gfxEmit(vec4(inPosition.xy, 0.0, 1.0));
    // The quad covers the target; the user clip planes act on the samples.
    for (int i = 0; i < 6; ++i)
        gl_ClipDistance[i] = 1.0;
}

// The drag frame's quads in the cells of its target (pass 3): each carries
// how far, in pixels, its cell lies from where its rays stand in the
// half-size picture, and (z) 1 where rays are cast, 2 where nothing can show.
// Every pixel of a cell is written, so the target is never cleared.
@vertex vsRayAtlas
out vec2 vClip;
flat out vec3 vAtlas;
void main()
{
    vClip = vec2(0.0);
    vAtlas = vec3(inTex0.xy, inTex0.z);
    gfxEmit(vec4(inPosition.xy, 0.0, 1.0));
    for (int i = 0; i < 6; ++i)
        gl_ClipDistance[i] = 1.0;
}

// The slicing's picture by one ray per pixel: the same sample points (where
// the ray meets the sweep's planes), front to back, ending near full opacity,
// jumping over blocks that cannot show and stopping where earlier geometry
// hides the volume as the slicing's depth test would.
@fragment fsRay
in vec2 vClip;
flat in vec3 vAtlas;
uniform vec4 gfxClipPlanes[6];
uniform int gfxClipMask;
// A sample on the cut side of an enabled user clip plane is not seen.
bool clippedAway(vec3 p)
{
    vec4 c = mul(vec4(p, 1.0), matRayToClip);
    for (int i = 0; i < 6; ++i)
        if (((gfxClipMask >> i) & 1) != 0 && dot(gfxClipPlanes[i], c) < 0.0)
            return true;
    return false;
}
// No ray: nothing drawn over the target, or a clear pixel of a cell.
void noRay()
{
    if (vAtlas.z == 0.0)
        discard;
    fragColor = vec4(0.0);
}
void main()
{
    if (vAtlas.z > 1.5) {
        noRay();
        return;
    }
    // The pixel of the picture the rays are cast at, and its clip position.
    vec2 frag = gl_FragCoord.xy, clip = vClip;
    if (vAtlas.z != 0.0) {
        frag -= vAtlas.xy;
        clip = vec2(2.0 * (frag.x - 0.5) / vecRayTarget.z - 1.0, 1.0 - 2.0 * (frag.y - 0.5) / vecRayTarget.w);
    }
    vec4 a = mul(vec4(clip, 0.0, 1.0), matRay);
    vec4 b = mul(vec4(clip, 1.0, 1.0), matRay);
    vec3 p0 = a.xyz / a.w;
    vec3 dir = b.xyz / b.w - p0;
    vec3 inv = 1.0 / mix(dir, vec3(1e-20), equal(dir, vec3(0.0)));
    vec3 ta = -p0 * inv, tb = (1.0 - p0) * inv;
    vec3 tlo = min(ta, tb), thi = max(ta, tb);
    float t0 = max(max(max(tlo.x, tlo.y), tlo.z), 0.0);
    float t1 = min(min(min(thi.x, thi.y), thi.z), 1.0);
    if (bDepthTest) {
        // The target's pixel whose ray this is (Direct3D centres: pixel i at i).
        vec2 at = floor((frag - 0.5) * vecRayTarget.xy / vecRayTarget.zw + 0.5);
        ivec2 last = textureSize(TexDepth, 0) - 1;
        float stored = texelFetch(TexDepth, clamp(ivec2(at), ivec2(0), last), 0).r;
        if (vecRayTarget.x != vecRayTarget.z) {
            // A half-size ray stands for two by two pixels: it stops at the
            // nearest of them, so a thin line in front shows whole, not dashed.
            for (int k = 1; k < 4; ++k)
                stored = min(stored, texelFetch(TexDepth, clamp(ivec2(at) + ivec2(k & 1, k >> 1), ivec2(0), last), 0).r);
        }
        vec4 s = mul(vec4(clip, stored, 1.0), matRay);
        t1 = min(t1, dot(s.xyz / s.w - p0, dir) / dot(dir, dir));
    }
    if (t1 <= t0) { noRay(); return; }
    // Plane k lies at depth D = far - k * spacing; D grows along the ray.
    float D0 = dot(p0, vecSlicePlane.xyz) + vecSlicePlane.w;
    float dD = dot(dir, vecSlicePlane.xyz);
    if (abs(dD) < 1e-12) { noRay(); return; }
    float far = vecSliceSteps.x, spacing = vecSliceSteps.y;
    float ka = (far - (D0 + t0 * dD)) / spacing, kb = (far - (D0 + t1 * dD)) / spacing;
    float kFirst = dD > 0.0 ? floor(ka) : ceil(ka);
    float kLast = dD > 0.0 ? ceil(kb) : floor(kb);
    kFirst = clamp(kFirst, 0.0, vecSliceSteps.z - 1.0);
    kLast = clamp(kLast, 0.0, vecSliceSteps.z - 1.0);
    float kStep = dD > 0.0 ? -1.0 : 1.0;
    int n = int((kLast - kFirst) * kStep) + 1;
    float dt = -kStep * spacing / dD; // t between neighbouring planes, > 0
    float tFirst = (far - kFirst * spacing - D0) / dD;
    vec3 voxels = vec3(textureSize(TexVolume, 0));
    ivec3 blocks = textureSize(TexOccupancy, 0);
    bool skip = vecBlock.x > 0.0;
    vec4 acc = vec4(0.0);
    int i = 0;
    while (i < n) {
        vec3 p = p0 + (tFirst + float(i) * dt) * dir;
        if (skip) {
            // Jump over what cannot show in a loop of its own: its steps are
            // cheap and must not pay for a sample each (lanes run in step).
            for (;;) {
                ivec3 blk = clamp(ivec3(floor(p * voxels / vecBlock.x)), ivec3(0), blocks - 1);
                int dist = int(texelFetch(TexOccupancy, blk, 0).r + 0.5);
                if (dist == 0) break;
                // No block closer than dist can show: leave the cube of them
                // around this one, at the first plane beyond its far face.
                vec3 lo = vec3(blk - (dist - 1)) * vecBlock.x / voxels;
                vec3 hi = vec3(blk + dist) * vecBlock.x / voxels;
                vec3 ex = max((lo - p0) * inv, (hi - p0) * inv);
                float tExit = min(min(ex.x, ex.y), ex.z);
                i = max(i + 1, int(ceil((tExit - tFirst) / dt - 1e-3)));
                if (i >= n) break;
                p = p0 + (tFirst + float(i) * dt) * dir;
            }
            if (i >= n) break;
        }
        if (gfxClipMask == 0 || !clippedAway(p)) {
            // A sample under half a level of an 8-bit target leaves the
            // slicing's blend unchanged: summed here, hundreds of them would
            // show as a haze the slicing never draws.
            vec4 c = shadeSample(p, volumeAt(p), 0.5 / 255.0);
            if (c.a > 0.0) {
                float alpha = clamp(c.a, 0.0, 1.0);
                if (vecSliceSteps.w != 1.0)
                    alpha = 1.0 - pow(1.0 - alpha, vecSliceSteps.w);
                acc.rgb += (1.0 - acc.a) * alpha * c.rgb;
                acc.a += (1.0 - acc.a) * alpha;
                if (acc.a >= vecBlock.y) break;
            }
        }
        ++i;
    }
    if (acc.a <= 0.0) { noRay(); return; }
    fragColor = acc;
}

// The rays cast at half size, scaled up over the target: each pixel reads
// where its own ray would have been cast among the half-size ones, filtered
// between the four nearest, each found in its cell.
@fragment fsRayScaled
ivec2 atlasTexel(ivec2 r)
{
    r = clamp(r, ivec2(0), ivec2(vecRayTarget.zw) - 1);
    int cell = int(vecRayCells.x), stride = int(vecRayCells.y), power = int(vecRayCells.z);
    return (r >> power) * stride + (r & (cell - 1));
}
void main()
{
    vec2 t = (gl_FragCoord.xy - 0.5) * vecRayTarget.zw / vecRayTarget.xy;
    vec2 f = fract(t);
    ivec2 i = ivec2(floor(t));
    vec4 c00 = texelFetch(TexRayColor, atlasTexel(i), 0);
    vec4 c10 = texelFetch(TexRayColor, atlasTexel(i + ivec2(1, 0)), 0);
    vec4 c01 = texelFetch(TexRayColor, atlasTexel(i + ivec2(0, 1)), 0);
    vec4 c11 = texelFetch(TexRayColor, atlasTexel(i + ivec2(1, 1)), 0);
    fragColor = mix(mix(c00, c10, f.x), mix(c01, c11, f.x), f.y);
}

@sampler TexVolume filter=linear address=border
@sampler TexLegend filter=linear address=clamp
@sampler TexDepth filter=point address=clamp
@sampler TexOccupancy filter=point address=clamp
@sampler TexRayColor filter=linear address=clamp

@technique VolumeRender
@pass 0 vertex=vsLit fragment=fsLit blend=srcalpha,invsrcalpha zwrite=0 cull=none
@pass 1 vertex=vsRay fragment=fsRay blend=one,invsrcalpha zenable=0 zwrite=0 cull=none
@pass 2 vertex=vsRay fragment=fsRayScaled blend=one,invsrcalpha zenable=0 zwrite=0 cull=none
@pass 3 vertex=vsRayAtlas fragment=fsRay blend=off zenable=0 zwrite=0 cull=none
