#version 440
// The animated backdrop: the picture drifting under a slow warp and two soft travelling
// lights, washed with the speaker's tint, cross-faded to the video-mode picture, with a
// little film grain so that the dark gradients do not band.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float pad0; float pad1; float pad2;
    vec2 viewSize; float clock; float tintAlpha;
    vec3 tintRgb; float reserved0;
    vec2 pictureScale; vec2 pictureOffset;
    float hasPicture; float grain; float videoMix; float reserved1;
    vec2 videoScale; vec2 videoOffset;
    float videoSoftness; float reserved2; float reserved3; float reserved4;
} ubuf;

layout(binding = 1) uniform sampler2D picture;
layout(binding = 2) uniform sampler2D videoPicture;

float hash(vec2 p)
{
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

// A dark violet field with moving blobs, for when there is no picture at all.
vec3 fallbackField(vec2 uv, float t)
{
    vec3 base = mix(vec3(0.03, 0.04, 0.10), vec3(0.10, 0.05, 0.18), uv.y);
    vec2 a = vec2(0.3 + 0.2 * sin(t * 0.07), 0.35 + 0.15 * cos(t * 0.05));
    vec2 b = vec2(0.7 + 0.2 * cos(t * 0.06), 0.65 + 0.15 * sin(t * 0.08));
    base += vec3(0.22, 0.10, 0.35) * exp(-8.0 * dot(uv - a, uv - a));
    base += vec3(0.05, 0.18, 0.30) * exp(-10.0 * dot(uv - b, uv - b));
    return base;
}

void main()
{
    float t = ubuf.clock;
    vec2 uv = v_uv;
    // Slow warp: a few pixels of drift, never a visible wobble.
    vec2 warp = 0.014 * vec2(sin(uv.y * 3.1 + t * 0.11), cos(uv.x * 2.7 - t * 0.09));
    vec2 p = clamp(uv + warp, 0.0, 1.0);

    vec3 color = ubuf.hasPicture > 0.5
        ? texture(picture, ubuf.pictureOffset + p * ubuf.pictureScale).rgb
        : fallbackField(p, t);

    vec3 video = texture(videoPicture, ubuf.videoOffset + p * ubuf.videoScale).rgb;
    float luma = dot(video, vec3(0.299, 0.587, 0.114));
    // The built-in video picture is softened and dimmed more than the user's own.
    video = mix(video, vec3(luma), 0.5 * ubuf.videoSoftness) * (1.0 - 0.45 * ubuf.videoSoftness);
    color = mix(color, video, clamp(ubuf.videoMix, 0.0, 1.0));

    // Two soft lights that travel across the picture.
    vec2 aspect = vec2(ubuf.viewSize.x / max(ubuf.viewSize.y, 1.0), 1.0);
    vec2 l1 = vec2(0.5 + 0.35 * sin(t * 0.045), 0.3 + 0.2 * cos(t * 0.038));
    vec2 l2 = vec2(0.5 + 0.4 * cos(t * 0.031 + 1.7), 0.7 + 0.2 * sin(t * 0.052));
    // Soft falloff without exp(): this runs for every pixel, on software GL too.
    vec2 d1 = (uv - l1) * aspect, d2 = (uv - l2) * aspect;
    float light = 1.0 / (1.0 + 6.0 * dot(d1, d1)) + 0.7 / (1.0 + 8.0 * dot(d2, d2));
    color += 0.04 * light;

    // The tint: the speaker's colour multiplies in and glows a little.
    vec3 tinted = color * (0.45 + 0.9 * ubuf.tintRgb) + 0.06 * ubuf.tintRgb * light;
    color = mix(color, tinted, 0.6 * clamp(ubuf.tintAlpha, 0.0, 1.0));

    float n = hash(floor(uv * ubuf.viewSize) + fract(t * 7.0) * 100.0) - 0.5;
    color += n * ubuf.grain * 0.25;

    // The vignette, drawn here while the shader runs (the view draws it itself otherwise):
    // clear within 250 points of the centre, darkening to 22 % black at 1100 (35 % without
    // a picture).
    float r = length((uv - 0.5) * ubuf.viewSize);
    float edge = clamp((r - 250.0) / 850.0, 0.0, 1.0);
    color *= 1.0 - edge * mix(0.35, 0.22, ubuf.hasPicture);

    fragColor = vec4(clamp(color, 0.0, 1.0), 1.0) * ubuf.qt_Opacity;
}
