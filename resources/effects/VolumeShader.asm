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
    float v = volumeAt(vTex);
    if (CutRange.z != 0.0 && (v < CutRange.x || v > CutRange.y)) discard;
    vec4 c = texture(TexLegend, vec2(clamp((v - Range.x) * Range.z, 0.0, 1.0), 0.5));
    if (c.a <= 0.0) discard;
    // Gradient of the value, in texture space, as the surface normal.
    vec3 d = 1.0 / vec3(textureSize(TexVolume, 0));
    vec3 g = vec3(volumeAt(vTex + vec3(d.x, 0, 0)) - volumeAt(vTex - vec3(d.x, 0, 0)),
                  volumeAt(vTex + vec3(0, d.y, 0)) - volumeAt(vTex - vec3(0, d.y, 0)),
                  volumeAt(vTex + vec3(0, 0, d.z)) - volumeAt(vTex - vec3(0, 0, d.z)));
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
    fragColor = vec4(rgb, c.a * fVolumeAlpha);
}

@sampler TexVolume filter=linear address=border
@sampler TexLegend filter=linear address=clamp

@technique VolumeRender
@pass 0 vertex=vsLit fragment=fsLit blend=srcalpha,invsrcalpha zwrite=0 cull=none
