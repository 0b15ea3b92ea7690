#version 440
// The backdrop covers its item with one textured quad; the parameter block is shared with
// the fragment stage and laid out as BackdropParams on the C++ side.
layout(location = 0) in vec4 qt_VertexPosition;
layout(location = 1) in vec2 qt_VertexTexCoord;
layout(location = 0) out vec2 v_uv;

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

void main()
{
    v_uv = qt_VertexTexCoord;
    gl_Position = ubuf.qt_Matrix * qt_VertexPosition;
}
